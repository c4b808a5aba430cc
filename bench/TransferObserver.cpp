/*
 * Samples a running program from a background thread between Start and Stop. Each pass records the
 * process's private bytes, a timestamped reading of its processor time and of the host's busy
 * time, and how long the dialog takes to answer a WM_NULL sent to it. The readings are queried
 * afterwards by time range. Stop joins the thread, so the queries should follow it: they read the
 * same vectors the thread fills.
 */
#include "bench/TransferObserver.h"

#include "bench/Clock.h"
#include "bench/HostCpu.h"
#include "harness/session/ProcessGauge.h"

void TransferObserver::Start() {
  // Cleared before the thread starts, so a stop request from an earlier run does not end the new
  // loop at once.
  m_stop = false;
  m_thread = std::thread(&TransferObserver::Run, this);
}

void TransferObserver::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

void TransferObserver::Run() {
  ProcessGauge gauge(m_process);
  while (!m_stop) {
    const SIZE_T privateBytes = gauge.PrivateBytes();
    // Zero stands for "not yet read", so the first pass sets the baseline for FirstPrivateBytes.
    if (m_firstPrivate == 0) m_firstPrivate = privateBytes;
    if (privateBytes > m_peakPrivate) m_peakPrivate = privateBytes;
    m_cpu.push_back({bench::NowSeconds(), gauge.CpuSeconds(), HostCpu::BusySeconds()});

    DWORD_PTR result = 0;
    const double sent = bench::NowSeconds();
    // WM_NULL does nothing, so the round trip measures only how long the dialog's thread takes to
    // get to the message.
    const bool answered =
        ::SendMessageTimeoutA(m_dialog, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &result) != 0;
    if (answered) {
      m_latencies.push_back({sent, bench::NowSeconds() - sent});
    } else if (::IsWindow(m_dialog)) {
      m_latencies.push_back({sent, kAnswerTimeoutMs / bench::kMillisecondsPerSecond});
    }
    ::Sleep(kSampleEveryMs);
  }
  // The process's own peak, read once after the loop, catches a peak that fell between two
  // samples.
  const SIZE_T peak = gauge.PeakPrivateBytes();
  if (peak > m_peakPrivate) m_peakPrivate = peak;
}

Samples TransferObserver::LatenciesBetween(double from, double to) const {
  Samples samples;
  for (const Latency& latency : m_latencies) {
    if (latency.sent >= from && latency.sent <= to) samples.Add(latency.seconds);
  }
  return samples;
}

double TransferObserver::CoresBetween(double from, double to) const {
  return AverageCores(from, to, &CpuReading::cpuSeconds);
}

double TransferObserver::HostCoresBetween(double from, double to) const {
  return AverageCores(from, to, &CpuReading::hostBusySeconds);
}

// Uses the first usable reading at or after from and the last one at or before to. E.g. readings
// at 1.0 s with 0.2 processor seconds and at 3.0 s with 1.2 give 1.0 / 2.0 = 0.5 cores. Negative
// readings are skipped, and -1 is returned when there are fewer than two distinct moments in the
// range.
double TransferObserver::AverageCores(double from, double to, double CpuReading::*seconds) const {
  const CpuReading* first = nullptr;
  const CpuReading* last = nullptr;
  for (const CpuReading& reading : m_cpu) {
    if (reading.*seconds < 0) continue;
    if (!first && reading.at >= from) first = &reading;
    if (reading.at <= to) last = &reading;
  }
  if (!first || !last || last->at <= first->at) return -1;
  return (last->*seconds - first->*seconds) / (last->at - first->at);
}
