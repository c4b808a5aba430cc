#include "update/ImagePreload.h"

#include "framework/WorkerThread.h"

// Shared by the run and the reading thread, so that either may let go first.
// The thread writes the result before it ends; the run reads it only after.
struct ImagePreload::Slot {
  std::string path;
  UniqueHeapBlock image;
  DWORD size = 0;
  ImageTaken taken;
  bool read = false;
};

void ImagePreload::Start(const char* path) {
  if (m_slot && m_slot->path == path) return;
  Abandon();
  auto slot = std::make_shared<Slot>();
  slot->path = path;
  auto* shared = new std::shared_ptr<Slot>(slot);
  m_thread = AfxBeginThread(ReadThread, shared);
  // Without a thread, the stage reads its file itself.
  if (!m_thread) {
    delete shared;
    return;
  }
  m_slot = std::move(slot);
}

bool ImagePreload::Finish(const char* path, MessagePump& pump, const bool& stop) {
  if (!m_slot || m_slot->path != path) return !stop;
  bool ended = false;
  while (!ended && !stop) ended = pump.PumpOnce(m_thread.get(), INFINITE);
  if (!ended) Abandon();
  return ended;
}

bool ImagePreload::Take(const char* path, const BYTE (&checked)[kHeaderCheckSize],
                        UniqueHeapBlock& image, DWORD& size, ImageTaken& taken) {
  if (!m_slot || m_slot->path != path ||
      ::WaitForSingleObject(m_thread.get(), 0) != WAIT_OBJECT_0) {
    Abandon();
    return false;
  }
  const std::shared_ptr<Slot> slot = std::move(m_slot);
  m_thread.reset();
  FileStamp now;
  if (!slot->read || !StampOfFile(path, now) || !SameStamp(now, slot->taken.stamp) ||
      !IsCheckedImage(static_cast<const BYTE*>(slot->image.get()), slot->size, checked)) {
    return false;
  }
  image = std::move(slot->image);
  size = slot->size;
  taken = std::move(slot->taken);
  return true;
}

void ImagePreload::Abandon() {
  m_slot.reset();
  m_thread.reset();
}

UINT __cdecl ImagePreload::ReadThread(LPVOID param) {
  // The thread's share of the slot, let go as it returns.
  const std::unique_ptr<std::shared_ptr<Slot>> shared(static_cast<std::shared_ptr<Slot>*>(param));
  Slot& slot = **shared;
  slot.read = ReadWholeFile(slot.path.c_str(), slot.image, slot.size, slot.taken);
  return 0;
}
