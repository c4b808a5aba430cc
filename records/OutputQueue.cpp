#include "records/OutputQueue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "files/Utf8Path.h"
#include "framework/WorkerThread.h"

namespace {
// After the finish wait: how long a write that was told to give up may take
// to do so.
constexpr DWORD kCancelWaitMs = 500;

// One text to its output; the result is not looked at, a line that does not
// go out has nowhere else to go.
void WriteText(HANDLE output, OutputQueue::Kind kind, const std::string& text) {
  DWORD written = 0;
  if (kind == OutputQueue::Kind::kBytes) {
    ::WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  std::wstring wide;
  if (!WideFromUtf8(text.c_str(), wide)) return;
  ::WriteConsoleW(output, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
}  // namespace

struct OutputQueue::Shared {
  std::mutex lock;
  // Woken when a text is queued, when one has been written and at the end.
  std::condition_variable changed;
  std::deque<std::string> waiting;
  // The thread is writing the text it took off `waiting`.
  bool writing = false;
  bool stop = false;
  unsigned dropped = 0;
  HANDLE output = nullptr;
  Kind kind = Kind::kBytes;
  UniqueHandle owned;
};

OutputQueue::~OutputQueue() {
  if (!m_thread) return;
  Drain(kFinishWaitMs);
  {
    std::lock_guard<std::mutex> locked(m_shared->lock);
    m_shared->stop = true;
    m_shared->waiting.clear();
  }
  m_shared->changed.notify_all();
  if (::WaitForSingleObject(m_thread.get(), 0) == WAIT_OBJECT_0) return;
  // A write that waits for a reader who never comes.
  ::CancelSynchronousIo(m_thread.get());
  // Still stuck: the thread keeps what it shares and ends with the process.
  ::WaitForSingleObject(m_thread.get(), kCancelWaitMs);
}

bool OutputQueue::Start(HANDLE output, Kind kind, UniqueHandle owned) {
  if (m_thread) return true;
  m_shared = std::make_shared<Shared>();
  m_shared->output = output;
  m_shared->kind = kind;
  m_shared->owned = std::move(owned);
  // The thread's own reference, given back by WriterMain.
  auto* reference = new std::shared_ptr<Shared>(m_shared);
  m_thread = AfxBeginThread(WriterMain, reference);
  if (m_thread) return true;
  delete reference;
  m_shared.reset();
  return false;
}

UINT __cdecl OutputQueue::WriterMain(LPVOID parameter) {
  std::shared_ptr<Shared> shared = std::move(*static_cast<std::shared_ptr<Shared>*>(parameter));
  delete static_cast<std::shared_ptr<Shared>*>(parameter);
  for (;;) {
    std::string text;
    {
      std::unique_lock<std::mutex> locked(shared->lock);
      shared->writing = false;
      shared->changed.notify_all();
      shared->changed.wait(locked, [&] { return !shared->waiting.empty() || shared->stop; });
      if (shared->stop) return 0;
      text = std::move(shared->waiting.front());
      shared->waiting.pop_front();
      shared->writing = true;
    }
    WriteText(shared->output, shared->kind, text);
  }
}

void OutputQueue::Queue(std::string text) {
  if (!m_shared) {
    ++m_droppedWithoutThread;
    return;
  }
  {
    std::lock_guard<std::mutex> locked(m_shared->lock);
    if (m_shared->waiting.size() >= kMaxWaiting) {
      ++m_shared->dropped;
      return;
    }
    m_shared->waiting.push_back(std::move(text));
  }
  m_shared->changed.notify_all();
}

unsigned OutputQueue::Dropped() const {
  if (!m_shared) return m_droppedWithoutThread;
  std::lock_guard<std::mutex> locked(m_shared->lock);
  return m_shared->dropped + m_droppedWithoutThread;
}

size_t OutputQueue::Waiting() const {
  if (!m_shared) return 0;
  std::lock_guard<std::mutex> locked(m_shared->lock);
  return m_shared->waiting.size() + (m_shared->writing ? 1 : 0);
}

bool OutputQueue::Drain(DWORD timeoutMs) const {
  if (!m_shared) return true;
  std::unique_lock<std::mutex> locked(m_shared->lock);
  return m_shared->changed.wait_for(locked, std::chrono::milliseconds(timeoutMs), [&] {
    return m_shared->waiting.empty() && !m_shared->writing;
  });
}
