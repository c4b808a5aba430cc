#pragma once
// Small file helpers for tests. Paths are UTF-8, as in the program.
#include <string>
#include <vector>

// The folder of the running test program: build/bin, where every built
// program, library and the sample lang.ini lie.
std::string BinFolder();
std::string BinPath(const std::string& name);

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::vector<unsigned char> ReadBytes(const std::string& path);
// The file's bytes as they are, no decoding; empty when it cannot be read.
std::string ReadText(const std::string& path);
// The UTF-16 form of a UTF-8 text; empty when it is no UTF-8.
std::wstring Wide(const std::string& utf8);
// The long form of a path ("\\?\" before it), which the wide calls take
// past the classic path limit.
std::wstring LongForm(const std::string& path);
// Moves the file's last write `seconds` on: a rewrite that the file system's
// time resolution could otherwise hide.
bool MoveWriteTime(const std::string& path, long long seconds);
bool CopyInto(const std::string& sourcePath, const std::string& folder, const std::string& name);
bool FileExists(const std::string& path);
bool MakeFolder(const std::string& path);
