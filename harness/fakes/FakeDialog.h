#pragma once
// A stand-in for the main dialog as the update run and the presence watch
// see it: it records what they show and ask for, and lets a test act at the
// moments the real dialog's message loop would (while a box is open, while
// the run pumps). Texts looked up by key come back as "[key]".
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/PresenceHost.h"
#include "update/UpdateRunHost.h"

// What the stand-in dialog shows for the text of `key`: "[key]".
std::string Keyed(const char* key);

struct ShownBox {
  std::string text;
  UINT type;
};

class FakeDialog : public UpdateRunHost, public PresenceHost {
 public:
  FakeDialog();
  ~FakeDialog();
  FakeDialog(const FakeDialog&) = delete;
  FakeDialog& operator=(const FakeDialog&) = delete;

  // Runs `call` on this thread once a message loop, such as the update
  // run's pump, dispatches it. May be called from any thread.
  void PostCall(std::function<void()> call);

  // Run on the caller's thread while a box is shown, as a box's modal loop
  // would dispatch a click or a tick.
  std::function<void()> onBox;
  // Run on the sender's thread as it starts, before its first write.
  std::function<void()> onSenderStart;
  // Run on the run's thread as it sets the stage line, which a stage does
  // once its file's header has passed.
  std::function<void(const std::string& text)> onStageText;
  // Run as the program would end.
  std::function<void()> onExit;
  // Run when the run asks for a probe of the device now.
  std::function<void()> onProbe;

  std::vector<ShownBox> Boxes() const;
  std::vector<std::string> StageTexts() const;
  // The stage line's last text; empty when the run set none.
  std::string LastStageText() const;
  std::vector<std::string> StatusTexts() const;
  std::vector<UINT> TimerPeriods() const;
  int CloseCount() const;
  int ExitCount() const;
  int EnableCount() const;
  int ProbeCount() const;

  // UpdateRunHost and its SenderView.
  void DisableUpdateButton() override;
  void ShowProgress(int position) override;
  void ShowImageSent() override {}
  void ShowResult(const char*) override {}
  void ResetProgress() override;
  int ProgressPosition() const override;
  // Every position the sender showed, in order.
  std::vector<int> Positions() const;
  void SetStageText(const char* text) override;
  void CloseDialog() override;
  void ExitProgram() override;
  void ProbeDeviceNow() override;
  bool HandleDialogMessage(MSG&) override { return false; }
  void MoveFocusFromUpdateButton() override {}
  void ShowBox(const char* text, UINT type) override;
  const char* MessageText(const char* key) override;
  // DialogHost, for both.
  void EnableUpdateButton() override;
  void SetPresenceTimer(UINT periodMs) override;
  void UpdateControls() override {}
  // PresenceHost, kept in the words the dialog chooses for what the watch
  // tells: a status text or box by its key, the installer's question as a
  // box of type MB_YESNO with the path on a line of its own, answered with
  // `answerYes`. The program folder is `programFolder`.
  void ShowDeviceStatus(bool attached) override;
  void ShowLibraryUnloaded() override;
  void ShowDeviceLost() override;
  bool AskToStartInstaller(const char* path) override;
  void ExitAfterFatalBox() override;
  const char* ProgramFolder() override { return programFolder.c_str(); }

  bool answerYes = false;
  // The update run's gates: the list it checks against, the power it finds
  // (mains unless set), /allow-battery, and the answer to its question, which
  // is kept as a box of type MB_YESNO | MB_DEFBUTTON2.
  ChecksumRule checksums;
  PowerReading power{PowerReading::Source::kMains, 100, false};
  bool allowBattery = false;
  bool answerGoOn = false;
  ChecksumRule Checksums() override { return checksums; }
  PowerReading ReadPower() override { return power; }
  bool BatteryAllowed() override { return allowBattery; }
  bool AskToGoOn(const char* text) override;
  std::string programFolder;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void RunPostedCalls();

  mutable std::mutex m_lock;
  std::vector<ShownBox> m_boxes;
  std::vector<std::string> m_stageTexts;
  std::vector<std::string> m_statusTexts;
  std::vector<UINT> m_timerPeriods;
  std::vector<int> m_positions;
  int m_position = 0;
  int m_closes = 0;
  int m_exits = 0;
  int m_enables = 0;
  int m_probes = 0;
  std::string m_lookedUp;
  std::vector<std::function<void()>> m_posted;
  HWND m_window = nullptr;
};
