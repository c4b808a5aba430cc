#pragma once
// Ends a test program whose case has run past its time limit, after saying
// on standard error which case it was. A case that deadlocks would otherwise
// sit silent until ctest kills the whole program, and ctest's wrapper shows
// a program's output only once the program has ended: a killed program
// leaves no trace of where it hung.
//
// The limit holds from the start of each case (its set-up and tear-down
// included) and, between cases, from the end of the last one.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "base/UniqueResource.h"

class CaseWatchdog : public ::testing::EmptyTestEventListener {
 public:
  // The exit code of a program ended by its limit, as timeout(1) gives.
  static constexpr UINT kTimedOutExitCode = 124;
  // The environment variable that carries a case's limit in whole seconds
  // (quelvo_add_gtest sets it beside ctest's own, later, limit).
  static constexpr char kLimitVariable[] = "QUELVO_CASE_LIMIT_S";

  // The limit in kLimitVariable; 0 when it is unset or not a number.
  static DWORD LimitFromEnvironmentMs();

  // Watches from now on; a limit of 0 watches nothing.
  explicit CaseWatchdog(DWORD limitMs);
  ~CaseWatchdog() override;
  CaseWatchdog(const CaseWatchdog&) = delete;
  CaseWatchdog& operator=(const CaseWatchdog&) = delete;

  void OnTestStart(const ::testing::TestInfo& info) override;
  void OnTestEnd(const ::testing::TestInfo& info) override;

 private:
  static DWORD WINAPI Watch(LPVOID self);
  // The limit starts again from now, for `where`.
  void Rearm(const std::string& where);
  // Waits until the limit has passed (true) or the watchdog is stopped.
  bool AwaitExpiry();
  [[noreturn]] void EndTheProgram();

  const DWORD m_limitMs;
  std::mutex m_lock;
  ULONGLONG m_deadline = 0;
  std::string m_where;
  UniqueHandle m_stop;
  UniqueHandle m_thread;
};
