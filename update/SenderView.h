#pragma once
// What the image sender shows on the dialog while it works; the dialog
// implements it and chooses the words. The calls come from the sender's
// thread and complete while the dialog's thread pumps messages, except
// ShowProgress, which returns at once and is shown in order before the calls
// that follow it.
class SenderView {
 public:
  virtual void DisableUpdateButton() = 0;
  virtual void ShowProgress(int position) = 0;
  // Every byte of the image went out; the result line says so.
  virtual void ShowImageSent() = 0;

 protected:
  ~SenderView() = default;
};
