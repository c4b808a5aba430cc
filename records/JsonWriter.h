#pragma once
// A JSON text built value by value: the writer places the commas and colons,
// escapes every string and keeps the output valid UTF-8 whatever it is given
// (a byte that does not begin a whole, shortest UTF-8 sequence becomes
// U+FFFD). Nesting is the caller's to balance; Text() is complete once every
// object and array begun has been ended.
//
//   JsonWriter json;
//   json.BeginObject();
//   json.Key("file").String("firmware.qv9");
//   json.Key("bytes").Number(1028u);
//   json.EndObject();
//   json.Text();  // {"file":"firmware.qv9","bytes":1028}
#include <cstddef>
#include <string>
#include <vector>

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // In an object: the name of the value that follows.
  JsonWriter& Key(const char* name);
  // UTF-8; null writes null.
  JsonWriter& String(const char* text);
  JsonWriter& String(const std::string& text) { return String(text.data(), text.size()); }
  JsonWriter& String(const char* text, size_t size);
  JsonWriter& Number(unsigned long long value);
  JsonWriter& Number(long long value);
  JsonWriter& Number(int value) { return Number(static_cast<long long>(value)); }
  JsonWriter& Number(unsigned value) { return Number(static_cast<unsigned long long>(value)); }
  // With `decimals` places; NaN and the infinities, which JSON lacks, as null.
  JsonWriter& Number(double value, int decimals);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  const std::string& Text() const { return m_text; }

 private:
  // Before any value or key: the comma that parts it from the one before.
  void Separate();
  void Open(char bracket);
  void Close(char bracket);
  void AppendEscaped(const char* text, size_t size);

  std::string m_text;
  // Per open object or array: whether it has a member yet.
  std::vector<bool> m_hasMember;
  // A key was written; its value takes no comma.
  bool m_afterKey = false;
};
