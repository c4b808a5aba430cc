/*
 * Stands in for the dialog in tests. Each call from the code under test is recorded under one
 * mutex, optional hooks let the test react, and preset answers decide the questions. Calls posted
 * from another thread run on the thread that owns a message-only window, once that thread
 * dispatches messages. The getters return copies, so a test can read them while another thread
 * still calls in.
 */
#include "harness/fakes/FakeDialog.h"

#include <utility>

#include "text/LangKeys.h"

namespace {
const char kWindowClass[] = "QuelvoFakeDialog";
constexpr UINT kRunPostedCalls = WM_APP;
}  // namespace

// Marks a looked-up text: key "x" becomes "[x]", so a test can tell which text was meant.
std::string Keyed(const char* key) { return std::string("[") + key + "]"; }

FakeDialog::FakeDialog() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &FakeDialog::WindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kWindowClass;
  // A second registration fails harmlessly: the class is already there.
  ::RegisterClassA(&windowClass);
  // A message-only window is never shown and only receives the posted calls' messages, on the
  // thread that creates it; its user data then points WindowProc at this object.
  m_window = ::CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
  ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakeDialog::~FakeDialog() { ::DestroyWindow(m_window); }

void FakeDialog::PostCall(std::function<void()> call) {
  {
    // Each call is queued under the lock and announced by its own message; such a message may find
    // that its call was already run by an earlier one.
    std::lock_guard<std::mutex> hold(m_lock);
    m_posted.push_back(std::move(call));
  }
  ::PostMessageA(m_window, kRunPostedCalls, 0, 0);
}

LRESULT CALLBACK FakeDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunPostedCalls) {
    auto* self = reinterpret_cast<FakeDialog*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) self->RunPostedCalls();
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

void FakeDialog::RunPostedCalls() {
  // The whole queue is taken at once, so calls posted meanwhile wait for their own message. The
  // calls run outside the lock, so they may call back into this object.
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    calls.swap(m_posted);
  }
  for (const std::function<void()>& call : calls) call();
}

std::vector<ShownBox> FakeDialog::Boxes() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_boxes;
}

std::vector<std::string> FakeDialog::StageTexts() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_stageTexts;
}

std::string FakeDialog::LastStageText() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_stageTexts.empty() ? std::string() : m_stageTexts.back();
}

std::vector<std::string> FakeDialog::StatusTexts() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_statusTexts;
}

std::vector<UINT> FakeDialog::TimerPeriods() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_timerPeriods;
}

int FakeDialog::CloseCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_closes;
}

int FakeDialog::ExitCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_exits;
}

int FakeDialog::EnableCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_enables;
}

void FakeDialog::DisableUpdateButton() {
  // Records nothing; only the test's hook runs.
  if (onSenderStart) onSenderStart();
}

void FakeDialog::ShowProgress(int position) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_positions.push_back(position);
  // Every position is kept in order for Positions, and the last one for ProgressPosition;
  // ResetProgress changes only the latter.
  m_position = position;
}

void FakeDialog::ResetProgress() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_position = 0;
}

int FakeDialog::ProgressPosition() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_position;
}

std::vector<int> FakeDialog::Positions() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_positions;
}

void FakeDialog::SetStageText(const char* text) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stageTexts.push_back(text);
  }
  // Hooks run after the lock is released, since a hook may call a getter that takes the lock
  // again.
  if (onStageText) onStageText(text);
}

void FakeDialog::CloseDialog() {
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_closes;
}

void FakeDialog::ExitProgram() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_exits;
  }
  if (onExit) onExit();
}

void FakeDialog::ExitAfterFatalBox() { ExitProgram(); }

void FakeDialog::EnableUpdateButton() {
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_enables;
}

void FakeDialog::ShowBox(const char* text, UINT type) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_boxes.push_back({text, type});
  }
  if (onBox) onBox();
}

const char* FakeDialog::MessageText(const char* key) {
  // The returned pointer stays valid until the next MessageText call replaces the text.
  m_lookedUp = Keyed(key);
  return m_lookedUp.c_str();
}

void FakeDialog::SetPresenceTimer(UINT periodMs) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_timerPeriods.push_back(periodMs);
}

void FakeDialog::ShowDeviceStatus(bool attached) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_statusTexts.push_back(Keyed(attached ? lang::kDeviceAttached : lang::kDeviceNotAttached));
}

void FakeDialog::ShowLibraryUnloaded() { ShowBox(Keyed(lang::kBoxLibraryUnloaded).c_str(), MB_OK); }

void FakeDialog::ShowDeviceLost() { ShowBox(Keyed(lang::kBoxDownloadFailed).c_str(), MB_ICONSTOP); }

bool FakeDialog::AskToStartInstaller(const char* path) {
  // The recorded text holds the question's key, two line breaks and the installer path; the answer
  // is the preset answerYes.
  ShowBox((Keyed(lang::kInstallerQuestion) + "\n\n" + path).c_str(), MB_YESNO);
  return answerYes;
}

bool FakeDialog::AskToGoOn(const char* text) {
  ShowBox(text, MB_YESNO | MB_DEFBUTTON2);
  return answerGoOn;
}

void FakeDialog::ProbeDeviceNow() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_probes;
  }
  if (onProbe) onProbe();
}

int FakeDialog::ProbeCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_probes;
}
