#include "update/ImagePreload.h"

#include "framework/WorkerThread.h"

// The run's, lent to the reading thread until it ends: the run waits for
// the thread before it lets the slot go. The thread writes the result before
// it ends; the run reads it only after.
struct ImagePreload::Slot {
  std::string path;
  ImageBlock* block = nullptr;
  FileReads* reads = nullptr;
  // Set by the run to stop the read at its next piece.
  std::atomic<bool> letGo{false};
  DWORD size = 0;
  ImageTaken taken;
  bool read = false;
};

ImagePreload::ImagePreload(FileReads& reads) : m_reads(reads) {}

ImagePreload::~ImagePreload() { Abandon(); }

void ImagePreload::Start(const char* path, ImageBlock& block) {
  if (m_slot && m_slot->path == path && m_slot->block == &block) return;
  Abandon();
  auto slot = std::make_unique<Slot>();
  slot->path = path;
  slot->block = &block;
  slot->reads = &m_reads;
  m_thread = AfxBeginThread(ReadThread, slot.get());
  // Without a thread, the stage reads its file itself.
  if (!m_thread) return;
  m_slot = std::move(slot);
}

bool ImagePreload::Finish(const char* path, MessagePump& pump, const bool& stop) {
  if (!m_slot || m_slot->path != path) return !stop;
  bool ended = false;
  while (!ended && !stop) ended = pump.PumpOnce(m_thread.get(), INFINITE);
  if (!ended) Abandon();
  return ended;
}

bool ImagePreload::Take(const char* path, const ImageBlock& block,
                        const BYTE (&checked)[kHeaderCheckSize], DWORD& size, ImageTaken& taken) {
  if (!m_slot || m_slot->path != path || m_slot->block != &block ||
      ::WaitForSingleObject(m_thread.get(), 0) != WAIT_OBJECT_0) {
    Abandon();
    return false;
  }
  const std::unique_ptr<Slot> slot = std::move(m_slot);
  m_thread.reset();
  FileStamp now;
  if (!slot->read || !StampOfFile(path, now) || !SameStamp(now, slot->taken.stamp) ||
      !IsCheckedImage(block.Data(), slot->size, checked)) {
    return false;
  }
  size = slot->size;
  taken = std::move(slot->taken);
  return true;
}

void ImagePreload::Abandon() {
  if (m_slot && m_thread) {
    m_slot->letGo.store(true, std::memory_order_release);
    // The thread touches nothing of the dialog's: the wait cannot hold it.
    ::WaitForSingleObject(m_thread.get(), INFINITE);
  }
  m_thread.reset();
  m_slot.reset();
}

UINT __cdecl ImagePreload::ReadThread(LPVOID param) {
  Slot& slot = *static_cast<Slot*>(param);
  slot.read = ReadWholeFile(slot.path.c_str(), *slot.block, slot.size, slot.taken, *slot.reads,
                            &slot.letGo);
  return 0;
}
