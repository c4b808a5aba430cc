/*
 * Keeps the stream a good run sends, beginning with the request, plus each write's end offset and
 * each stage's begin and end. AddImage appends one image's wire bytes and its write ends, which
 * stay ascending only while images are appended in the order sent; EndOfWriteHolding relies on
 * that order for its binary search.
 */
#include "tests/faults/WireLayout.h"

#include <algorithm>

#include "harness/session/WireReference.h"

WireLayout::WireLayout() : m_stream(wire::Request()), m_writeEnds{m_stream.size()} {}

void WireLayout::AddImage(int stage, const Bytes& image) {
  m_stageBegin[stage] = m_stream.size();
  const Bytes sent = wire::OnTheWire(image);
  m_stream.insert(m_stream.end(), sent.begin(), sent.end());
  size_t end = m_stageBegin[stage];
  for (size_t size : wire::WriteSizes(image)) {
    end += size;
    m_writeEnds.push_back(end);
  }
  m_stageEnd[stage] = m_stream.size();
}

size_t WireLayout::EndOfWriteHolding(size_t offset) const {
  // Takes the first end past `offset`: with ends {10, 30}, offset 10 gives 30, since byte 10 opens
  // the second write; past the last end it gives the stream size.
  auto end = std::upper_bound(m_writeEnds.begin(), m_writeEnds.end(), offset);
  return end == m_writeEnds.end() ? m_stream.size() : *end;
}

int WireLayout::StageHolding(size_t offset) const {
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (offset >= m_stageBegin[stage] && offset < m_stageEnd[stage]) return stage;
  }
  return -1;
}

void WireLayout::RepeatRuns(int runs) {
  const Bytes one = m_stream;
  const std::vector<size_t> ends = m_writeEnds;
  for (int run = 1; run < runs; ++run) {
    const size_t base = m_stream.size();
    m_stream.insert(m_stream.end(), one.begin(), one.end());
    for (size_t end : ends) m_writeEnds.push_back(base + end);
  }
}
