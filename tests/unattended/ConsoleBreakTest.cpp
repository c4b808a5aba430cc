// The console's events as the system hands them to the handler, on a thread
// of their own: Ctrl+C and Ctrl+Break become a close request posted to the
// dialog and the process goes on; the console's close is posted too, and the
// handler does not return (which lets the system end the process) until the
// program has recorded its end. Wine sends no close event, so it is called
// here as the system calls it.
#include "unattended/ConsoleBreak.h"

#include <gtest/gtest.h>

#include <ostream>

#include "base/UniqueResource.h"

namespace {

constexpr DWORD kStillHeldMs = 300;
constexpr DWORD kLetGoMs = 5000;

struct WindowTraits {
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Release(Type h) { ::DestroyWindow(h); }
};
using UniqueWindow = UniqueResource<WindowTraits>;

// A window that only receives messages: the dialog's stand-in.
UniqueWindow MessageWindow() {
  return UniqueWindow(
      ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

// The event of the close request waiting for `window`, or -1 for none.
long long PostedEvent(HWND window) {
  MSG msg;
  if (!::PeekMessageW(&msg, window, ConsoleBreak::kMessage, ConsoleBreak::kMessage, PM_REMOVE)) {
    return -1;
  }
  return static_cast<long long>(msg.wParam);
}

struct EventCase {
  const char* name;
  DWORD event;
  BOOL handled;
  bool posted;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

const EventCase kEvents[] = {
    {"CtrlC", CTRL_C_EVENT, TRUE, true},
    {"CtrlBreak", CTRL_BREAK_EVENT, TRUE, true},
    // A session's end reaches the dialog as WM_QUERYENDSESSION.
    {"LogOff", CTRL_LOGOFF_EVENT, FALSE, false},
    {"Shutdown", CTRL_SHUTDOWN_EVENT, FALSE, false},
};

class ConsoleEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ConsoleEvents, BreaksArePostedAsACloseAndTheProcessGoesOn) {
  const EventCase& c = GetParam();
  const UniqueWindow window = MessageWindow();
  ASSERT_TRUE(window);
  ConsoleBreak consoleBreak;
  ASSERT_TRUE(consoleBreak.Begin());
  consoleBreak.SendTo(window.get());
  EXPECT_EQ(ConsoleBreak::Handle(c.event), c.handled);
  EXPECT_EQ(PostedEvent(window.get()), c.posted ? static_cast<long long>(c.event) : -1);
}

TEST(ConsoleEvents, OneBeforeTheWindowIsPostedOnceItIsThere) {
  const UniqueWindow window = MessageWindow();
  ASSERT_TRUE(window);
  ConsoleBreak consoleBreak;
  ASSERT_TRUE(consoleBreak.Begin());
  EXPECT_TRUE(ConsoleBreak::Handle(CTRL_C_EVENT));
  consoleBreak.SendTo(window.get());
  EXPECT_EQ(PostedEvent(window.get()), static_cast<long long>(CTRL_C_EVENT));
  EXPECT_EQ(PostedEvent(window.get()), -1);
}

INSTANTIATE_TEST_SUITE_P(Each, ConsoleEvents, ::testing::ValuesIn(kEvents),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                           return std::string(info.param.name);
                         });

DWORD WINAPI HandleClose(void* result) {
  *static_cast<BOOL*>(result) = ConsoleBreak::Handle(CTRL_CLOSE_EVENT);
  return 0;
}

TEST(ConsoleClose, IsPostedAndHeldUntilTheProgramHasRecordedItsEnd) {
  const UniqueWindow window = MessageWindow();
  ASSERT_TRUE(window);
  ConsoleBreak consoleBreak;
  ASSERT_TRUE(consoleBreak.Begin());
  consoleBreak.SendTo(window.get());
  BOOL result = FALSE;
  const UniqueHandle system(::CreateThread(nullptr, 0, HandleClose, &result, 0, nullptr));
  ASSERT_TRUE(system);
  EXPECT_EQ(::WaitForSingleObject(system.get(), kStillHeldMs), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(PostedEvent(window.get()), static_cast<long long>(CTRL_CLOSE_EVENT));
  consoleBreak.ProgramEnded();
  EXPECT_EQ(::WaitForSingleObject(system.get(), kLetGoMs), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(result);
}

}  // namespace
