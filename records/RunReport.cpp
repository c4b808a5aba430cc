#include "records/RunReport.h"

#include "base/FixedText.h"
#include "files/Utf8Path.h"
#include "records/JsonWriter.h"

namespace {
constexpr char kProgramName[] = "Quelvo";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
constexpr int kSecondsDecimals = 3;
constexpr char kLineEnd[] = "\n";

std::string Hex(const std::vector<unsigned char>& bytes) {
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0x0F];
  }
  return hex;
}

// The reply as text when every byte is printable ASCII (zeros at its end,
// the reply buffer's fill, left out).
bool PrintableText(const std::vector<unsigned char>& bytes, std::string& text) {
  size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == 0) --end;
  if (end == 0) return false;
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] < kFirstPrintable || bytes[i] > kLastPrintable) return false;
  }
  text.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}
}  // namespace

LogFileRefusal RunReport::Open(const std::string& path) {
  return OpenLogFile(path, m_file, LogFileUse::kAppendAndCutBack);
}

std::string RunReport::LineOf(const RunRecord& record) {
  JsonWriter json;
  json.BeginObject();
  json.Key("program").String(kProgramName);
  json.Key("version").String(record.version);
  json.Key("start").String(record.started);
  json.Key("end").String(record.ended);
  json.Key("folder").String(record.folder);
  json.Key("device_reply");
  if (record.reply.empty()) {
    json.Null();
  } else {
    json.BeginObject().Key("hex").String(Hex(record.reply));
    std::string text;
    if (PrintableText(record.reply, text)) json.Key("text").String(text);
    json.EndObject();
  }
  if (!record.power.empty()) json.Key("power").String(record.power);
  // Left out when the run ended before its files were checked.
  if (!record.checksums.empty()) {
    json.Key("checksums").BeginObject().Key("list_used").Bool(record.checksumListUsed);
    json.Key("said").String(record.checksums).EndObject();
  }
  json.Key("stages").BeginArray();
  for (const StageRecord& stage : record.stages) {
    json.BeginObject();
    json.Key("file").String(stage.fileName);
    json.Key("size").Number(stage.fileBytes);
    json.Key("sha256");
    if (stage.imageRead && stage.image.Hashed()) {
      json.String(stage.image.sha256);
    } else {
      json.Null();
    }
    json.Key("bytes_taken").Number(stage.bytesTaken);
    json.Key("seconds").Number(stage.seconds, kSecondsDecimals);
    json.Key("outcome").String(stage.outcome);
    json.EndObject();
  }
  json.EndArray();
  json.Key("outcome").String(record.outcomeText);
  json.Key("exit_code").Number(record.exitCode);
  json.EndObject();
  return json.Text();
}

bool RunReport::WriteWhole(const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    const DWORD rest = static_cast<DWORD>(line.size() - done);
    DWORD written = 0;
    // A write that fails or takes nothing will not take the rest either.
    if (!m_calls->Write(m_file.get(), line.data() + done, rest, written) || written == 0 ||
        written > rest) {
      return false;
    }
    done += written;
  }
  return true;
}

bool RunReport::Append(const RunRecord& record) {
  if (!m_file) return false;
  const std::string line = LineOf(record) + kLineEnd;
  // The end of the last whole line; the file is held with no other writer.
  LARGE_INTEGER zero = {};
  LARGE_INTEGER end;
  if (!::SetFilePointerEx(m_file.get(), zero, &end, FILE_END)) return false;
  if (!WriteWhole(line)) {
    // A file that cannot be cut back takes no more lines.
    if (!m_calls->CutBack(m_file.get(), static_cast<unsigned long long>(end.QuadPart))) {
      m_file.reset();
    }
    return false;
  }
  // On the disk before the next device is attached: a bench that loses
  // power keeps every finished run.
  return m_calls->Flush(m_file.get());
}
