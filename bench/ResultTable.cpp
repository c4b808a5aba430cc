/*
 * Turns samples into formatted rows and renders them as Markdown. Each row's median, min and max
 * are scaled and formatted once, when the row is added, so the stored rows hold only text.
 * Markdown then joins them under a line naming the machine and a header whose number columns are
 * right-aligned.
 */
#include "bench/ResultTable.h"

#include <cstdio>

namespace {
constexpr size_t kNumberText = 64;
}  // namespace

// Formats into a fixed stack buffer with a runtime precision; e.g. Fixed(3.14159, 2) gives "3.14".
std::string Fixed(double value, int decimals) {
  char text[kNumberText];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void ResultTable::Add(const std::string& figure, const std::string& measure, const Samples& samples,
                      double scale, int decimals, const std::string& goal) {
  // The variant set at this moment is prefixed to the measure, so a later SetVariant changes only
  // rows added after it.
  Add(ResultRow{figure, m_variant.empty() ? measure : m_variant + ": " + measure,
                Fixed(samples.Median() * scale, decimals), Fixed(samples.Min() * scale, decimals),
                Fixed(samples.Max() * scale, decimals), goal});
}

std::string ResultTable::Markdown() const {
  std::string text = "Measured on: " + m_machine + "\n\n";
  text += "| figure | measure | median | min | max | goal |\n";
  text += "|---|---|--:|--:|--:|---|\n";
  for (const ResultRow& row : m_rows) {
    text += "| " + row.figure + " | " + row.measure + " | " + row.median + " | " + row.min + " | " +
            row.max + " | " + row.goal + " |\n";
  }
  return text;
}

bool ResultTable::Write(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const std::string text = Markdown();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose is checked too, because buffered data may fail to reach the file only at close. The
  // file is closed even when the write fell short.
  return std::fclose(file) == 0 && written;
}
