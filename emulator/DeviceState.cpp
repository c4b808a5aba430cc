/*
 * Holds the emulated device's state shared by its pipe threads, with one mutex guarding all of it.
 * Each pipe thread registers a WorkerSlot. A change raises the generation in m_now, signals each
 * slot's wake event, and waits on m_changed until the other slots acknowledge that generation or
 * five seconds pass. Whole host writes to PIPE00 enter through OnWriteReceived, which advances the
 * byte count, fires armed unplug and stall thresholds, and queues the identification reply. PIPE01
 * threads fetch that reply with PendingReply and retire it with ReplyTaken. Open admission, PIPE00
 * turns and the counters share the same lock, and the counter waits sleep on m_changed.
 */
#include "emulator/DeviceState.h"

#include <algorithm>
#include <chrono>

namespace {
// A pipe thread acts on a change within microseconds; this only keeps a
// wedged thread from hanging the caller.
constexpr auto kAcknowledgeTimeout = std::chrono::seconds(5);
constexpr unsigned char kIdentificationRequest = '!';

// A device configured present but with a nonzero attach delay starts unplugged, so present and
// answering both begin false; for example, present with attachAfterMs 200 gives false.
bool PresentAtStart(const DeviceEmulatorConfig& config) {
  return config.present && config.attachAfterMs == 0;
}
}  // namespace

// The braced values follow Snapshot's field order: present, answering, stalled, stopping,
// readDelayMs, startDelayMs, generation starting at 1, and replugs starting at 0.
DeviceState::DeviceState(const DeviceEmulatorConfig& config)
    : m_now{PresentAtStart(config),
            PresentAtStart(config),
            config.stalled,
            false,
            config.readDelayMs,
            config.startDelayMs,
            1,
            0},
      m_pipeBufferBytes(config.pipeBufferBytes),
      m_smallPipeBufferBytes(config.smallPipeBufferBytes),
      m_reply(config.reply),
      m_emptyReply(config.emptyReply),
      m_replyDelayMs(config.replyDelayMs),
      m_unplugAt(config.unplugAfterBytes),
      m_stallAt(config.stallAfterBytes),
      m_holdAt(config.holdAfterBytes),
      m_holdMs(config.holdMs) {
  // Open attempts start at 0 and the first attempt makes them 1, so a configured value of 1
  // refuses or breaks the first open, and 0 never matches.
  m_refuseAt[static_cast<int>(DevicePipe::kOut)] = config.refusePipe00Open;
  m_refuseAt[static_cast<int>(DevicePipe::kIn)] = config.refusePipe01Open;
  m_breakAt[static_cast<int>(DevicePipe::kOut)] = config.breakPipe00Open;
  m_breakAt[static_cast<int>(DevicePipe::kIn)] = config.breakPipe01Open;
}

DeviceState::Snapshot DeviceState::Read() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_now;
}

// Any of a stall, a read or start delay, or an armed stall or hold threshold selects the small
// size; an armed unplug threshold does not. For example, nothing stalled, both delays 0, m_stallAt
// 0 and m_holdAt 0 give m_pipeBufferBytes.
DWORD DeviceState::OutBufferBytes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool small = m_now.stalled || m_now.readDelayMs > 0 || m_now.startDelayMs > 0 || m_stallAt != 0 ||
               m_holdAt != 0;
  return small ? m_smallPipeBufferBytes : m_pipeBufferBytes;
}

void DeviceState::Register(WorkerSlot& slot) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_workers.push_back(&slot);
}

// The notify comes after the slot is removed, so a ChangeAndWait still waiting on this worker
// re-checks and stops counting it.
void DeviceState::Unregister(WorkerSlot& slot) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_workers.erase(std::remove(m_workers.begin(), m_workers.end(), &slot), m_workers.end());
  }
  m_changed.notify_all();
}

// A repeated acknowledgement of the generation already recorded returns without notifying; only a
// new value wakes ChangeAndWait.
void DeviceState::Acknowledge(WorkerSlot& slot, unsigned long long generation) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot.seenGeneration == generation) return;
    slot.seenGeneration = generation;
  }
  m_changed.notify_all();
}

// Only signals each slot's event and does not wait; the caller's lock keeps m_workers from
// changing during the loop.
void DeviceState::WakeAll() {
  for (WorkerSlot* worker : m_workers) ::SetEvent(worker->wake.get());
}

// wait_for releases the lock while sleeping, so workers can Read and Acknowledge. `self` is
// skipped because a calling pipe thread cannot acknowledge while it waits here. For example, with
// workers at seenGeneration 4 and 5 and the generation raised to 5, it waits for the first one
// only. A timeout returns silently.
void DeviceState::ChangeAndWait(std::unique_lock<std::mutex>& lock, const WorkerSlot* self) {
  unsigned long long generation = ++m_now.generation;
  WakeAll();
  m_changed.wait_for(lock, kAcknowledgeTimeout, [&] {
    for (const WorkerSlot* worker : m_workers) {
      if (worker != self && worker->seenGeneration < generation) return false;
    }
    return true;
  });
}

void DeviceState::SetPresent(bool present, const WorkerSlot* self) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Unplugging empties the device's IN endpoint.
  if (present != m_now.present) m_pendingReplyId = 0;
  // Unplugged: the names go before the open pipes break, so that a host that
  // sees its pipe break and probes at once finds the device gone. A pipe
  // that breaks while the device still answers is Replug's.
  if (!present && m_now.answering) {
    m_now.answering = false;
    ChangeAndWait(lock, self);
  }
  m_now.present = present;
  m_now.answering = present;
  ChangeAndWait(lock, self);
}

// present and answering are left as they are. The raised replugs count, acknowledged by every
// worker since no `self` is passed, is what marks earlier opens for breaking.
void DeviceState::Replug() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_pendingReplyId = 0;
  ++m_now.replugs;
  ChangeAndWait(lock, nullptr);
}

void DeviceState::SetStalled(bool stalled, const WorkerSlot* self) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_now.stalled = stalled;
  ChangeAndWait(lock, self);
}

void DeviceState::Synchronize() {
  std::unique_lock<std::mutex> lock(m_mutex);
  ChangeAndWait(lock, nullptr);
}

void DeviceState::SetReadDelay(DWORD readDelayMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_now.readDelayMs = readDelayMs;
  ChangeAndWait(lock, nullptr);
}

void DeviceState::SetStartDelay(DWORD startDelayMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_now.startDelayMs = startDelayMs;
  ChangeAndWait(lock, nullptr);
}

// Unlike the setters, Stop raises the generation and wakes the threads without waiting for any
// acknowledgement.
void DeviceState::Stop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_now.stopping = true;
  ++m_now.generation;
  WakeAll();
}

// For example, now 100 and more 50 give 150, while more 0 gives 0, which every threshold check
// treats as disarmed.
unsigned long long DeviceState::Threshold(unsigned long long now, unsigned long long more) {
  return more == 0 ? 0 : now + more;
}

void DeviceState::UnplugAfterBytes(unsigned long long bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_unplugAt = Threshold(m_bytesReceived, bytes);
}

void DeviceState::StallAfterBytes(unsigned long long bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_stallAt = Threshold(m_bytesReceived, bytes);
}

void DeviceState::HoldAfterBytes(unsigned long long bytes, DWORD holdMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_holdAt = Threshold(m_bytesReceived, bytes);
  m_holdMs = holdMs;
}

// For example, 1000 bytes received, m_holdAt 1500 and inWrite 200 give arrived 1200 and a result
// of 300. Once arrived reaches 1500 the result is 0, the same as with no hold armed.
unsigned long long DeviceState::BytesBeforeHold(unsigned long long inWrite) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const unsigned long long arrived = m_bytesReceived + inWrite;
  return m_holdAt == 0 || arrived >= m_holdAt ? 0 : m_holdAt - arrived;
}

// Clearing m_holdAt makes the hold fire once; a second call with the same inWrite returns 0.
DWORD DeviceState::TakeHold(unsigned long long inWrite) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_holdAt == 0 || m_bytesReceived + inWrite < m_holdAt) return 0;
  m_holdAt = 0;
  return m_holdMs;
}

// m_bytesReceived grows only by whole writes reported here, so unplug and stall thresholds crossed
// mid-write fire when the write ends. For example, m_unplugAt 10 with 8 received and a 4-byte
// write gives 12: the unplug fires and true is returned. Thresholds are disarmed under the lock,
// which is released before SetStalled and SetPresent take it themselves.
bool DeviceState::OnWriteReceived(const unsigned char* data, size_t size, const WorkerSlot& self) {
  bool request = IsIdentificationRequest(data, size);
  bool unplug = false;
  bool stall = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bytesReceived += size;
    unplug = m_unplugAt != 0 && m_bytesReceived >= m_unplugAt;
    stall = m_stallAt != 0 && m_bytesReceived >= m_stallAt;
    if (unplug) m_unplugAt = 0;
    if (stall) m_stallAt = 0;
  }
  // Faults take hold before the reply shows, so a host that has the reply
  // meets the faulty device.
  if (stall) SetStalled(true, &self);
  if (unplug) SetPresent(false, &self);
  // After an unplug the request goes unanswered, since the device is gone and SetPresent already
  // dropped any waiting reply.
  if (request && !unplug) QueueReply();
  return unplug;
}

bool DeviceState::IsIdentificationRequest(const unsigned char* data, size_t size) {
  return size == 1 && data[0] == kIdentificationRequest;
}

// With no reply set and no empty reply chosen, nothing is queued. A new request replaces any
// waiting reply with a new id, so ReplyTaken for the old id is then ignored.
void DeviceState::QueueReply() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_reply.empty() && !m_emptyReply) return;
  m_pendingReply = m_emptyReply ? std::vector<unsigned char>() : m_reply;
  m_pendingReplyId = ++m_lastReplyId;
  m_pendingReplyDueMs = ::GetTickCount64() + m_replyDelayMs;
  WakeAll();
}

void DeviceState::SetReply(const std::vector<unsigned char>& reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_reply = reply;
  m_emptyReply = false;
}

void DeviceState::SetEmptyReply() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_emptyReply = true;
}

void DeviceState::SetReplyDelay(DWORD replyDelayMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_replyDelayMs = replyDelayMs;
}

// The reply is copied out and stays waiting until ReplyTaken, so several PIPE01 handles can offer
// the same one.
bool DeviceState::PendingReply(std::vector<unsigned char>& reply, unsigned long long& id) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pendingReplyId == 0 || ::GetTickCount64() < m_pendingReplyDueMs) return false;
  reply = m_pendingReply;
  id = m_pendingReplyId;
  return true;
}

DWORD DeviceState::ReplyDueInMs() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const ULONGLONG now = ::GetTickCount64();
  if (m_pendingReplyId == 0 || now >= m_pendingReplyDueMs) return 0;
  // The due time was set to the tick count at queueing plus a DWORD delay, so the remaining time
  // never exceeds that delay and fits the cast.
  return static_cast<DWORD>(m_pendingReplyDueMs - now);
}

unsigned long long DeviceState::PendingReplyId() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pendingReplyId;
}

void DeviceState::ReplyTaken(unsigned long long id) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Id 0 or a stale id changes nothing, so repliesTaken counts only the reply actually waiting.
    if (id == 0 || id != m_pendingReplyId) return;
    m_pendingReplyId = 0;
    ++m_repliesTaken;
    // Other PIPE01 handles that offered the same reply withdraw it.
    WakeAll();
  }
  m_changed.notify_all();
}

// Turns only grow, so the set's first element is the oldest live open. For example, with turns 1,
// 2 and 3 live only 1 may read, and ending 1 passes the turn to 2.
unsigned long long DeviceState::TakeOutTurn() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_liveOutTurns.insert(++m_lastOutTurn);
  return m_lastOutTurn;
}

bool DeviceState::IsOutTurn(unsigned long long turn) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_liveOutTurns.empty() && *m_liveOutTurns.begin() == turn;
}

void DeviceState::EndOutTurn(unsigned long long turn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_liveOutTurns.erase(turn);
  // The next open in line may read now.
  WakeAll();
}

// For example, after 3 attempts nth 2 gives 5, so the second attempt from now is refused.
void DeviceState::RefuseOpen(DevicePipe pipe, unsigned nth) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const int index = static_cast<int>(pipe);
  m_refuseAt[index] = Threshold(m_openAttempts[index], nth);
}

void DeviceState::BreakOpen(DevicePipe pipe, unsigned nth) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const int index = static_cast<int>(pipe);
  m_breakAt[index] = Threshold(m_openAttempts[index], nth);
}

// A refused open counts as an attempt but not as an open or a connection, and it returns before
// notifying. For example, with m_refuseAt 0 and m_breakAt 4, the fourth attempt is admitted,
// counted, and reported as kAdmittedToBreak.
DeviceState::Admission DeviceState::AdmitOpen(DevicePipe pipe) {
  const int index = static_cast<int>(pipe);
  Admission admission = Admission::kAdmitted;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_openAttempts[index];
    if (m_openAttempts[index] == m_refuseAt[index]) {
      m_refuseAt[index] = 0;
      return Admission::kRefused;
    }
    if (m_openAttempts[index] == m_breakAt[index]) {
      m_breakAt[index] = 0;
      admission = Admission::kAdmittedToBreak;
    }
    ++m_opens[index];
    ++m_connected[index];
  }
  m_changed.notify_all();
  return admission;
}

void DeviceState::CountClose(DevicePipe pipe) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_connected[static_cast<int>(pipe)];
  }
  m_changed.notify_all();
}

unsigned DeviceState::OpenCount(DevicePipe pipe) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_opens[static_cast<int>(pipe)];
}

unsigned DeviceState::ConnectedCount(DevicePipe pipe) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connected[static_cast<int>(pipe)];
}

unsigned DeviceState::RepliesTaken() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_repliesTaken;
}

template <class Condition>
bool DeviceState::WaitUntil(Condition condition, DWORD timeoutMs) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), condition);
}

// wait_for with a predicate checks it first, so a count already reached returns true at once.
// Opens use >=, while connections use == so a caller can also wait for them to drop.
bool DeviceState::WaitForOpenCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const {
  return WaitUntil([&] { return m_opens[static_cast<int>(pipe)] >= count; }, timeoutMs);
}

bool DeviceState::WaitForConnectedCount(DevicePipe pipe, unsigned count, DWORD timeoutMs) const {
  return WaitUntil([&] { return m_connected[static_cast<int>(pipe)] == count; }, timeoutMs);
}

bool DeviceState::WaitForRepliesTaken(unsigned count, DWORD timeoutMs) const {
  return WaitUntil([&] { return m_repliesTaken >= count; }, timeoutMs);
}
