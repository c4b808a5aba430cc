/*
 * Waits out a start that the program refuses. If a box is expected, it waits for the box, records
 * its text and whether the main dialog was open beside it, and presses OK. It then polls until the
 * process ends, and reads the exit code. A missing box, or a failed press, returns at once with
 * ended still false.
 */
#include "harness/uidriver/RefusedStart.h"

#include <optional>

namespace uidriver {

RefusedStart AwaitRefusedStart(const AppProcess& app, bool boxExpected, DWORD timeoutMs) {
  RefusedStart end;
  if (boxExpected) {
    MessageBoxWindow box = app.WaitForMessageBox();
    if (!box) return end;
    end.sawBox = true;
    end.boxText = box.Text().value_or("");
    end.dialogBesideBox = bool(app.MainDialog());
    if (!box.PressOk()) return end;
  }
  end.ended = WaitUntil(
      [&] {
        // Boxes that show up while waiting for the exit are noted too, so a box that was not
        // expected still sets sawBox.
        end.sawBox = end.sawBox || bool(app.FindMessageBox());
        return !app.IsRunning();
      },
      timeoutMs);
  // The process has already ended, so a zero wait suffices; STILL_ACTIVE is kept when no exit code
  // comes back.
  if (end.ended) end.exitCode = app.WaitForExit(0).value_or(STILL_ACTIVE);
  return end;
}

}  // namespace uidriver
