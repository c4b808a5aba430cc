#pragma once
// Paths are UTF-8 inside the program and UTF-16 at every call to the system,
// so a folder in any script is reached, and never another folder that the
// PC's code page would spell the same. A conversion fails rather than guess
// a character or cut a path short.
#include <windows.h>

#include <string>

#include "base/FixedText.h"

// `utf8` as UTF-16; false, with `wide` empty, when it is not valid UTF-8.
bool WideFromUtf8(const char* utf8, std::wstring& wide);

// The first `length` characters of `wide` as UTF-8; false, with `utf8`
// empty, when they hold a lone surrogate.
bool Utf8FromWide(const wchar_t* wide, size_t length, std::string& utf8);

// `wide` as UTF-8 in a fixed buffer; false, with `utf8` empty, when it cannot
// be converted or does not fit whole.
bool Utf8FromWide(const std::wstring& wide, FixedText& utf8);

// The current folder, as GetCurrentDirectoryA reports it: its length in
// bytes; kFixedTextSize or more when it does not fit (`folder` is then
// empty); 0 when there is none or it cannot be converted.
DWORD CurrentFolderUtf8(FixedText& folder);

// The current folder whatever its length; false when there is none or it
// cannot be converted.
bool CurrentFolderUtf8(std::string& folder);

// `path` as UTF-16 for a wide call: a full path too long for the classic
// limit gets the "\\?\" form, which the wide calls take up to 32767
// characters. False, with `wide` empty, when it is not valid UTF-8.
bool WidePathFromUtf8(const char* path, std::wstring& wide);

// `path` made absolute against the current folder into `full`, both UTF-8,
// of any length; false when it is empty or cannot be converted.
bool FullPathOf(const std::string& path, std::string& full);

// The full path of the running program; false when there is none.
bool ProgramPathUtf8(std::string& path);

// The short (8.3) form of the existing `path`; false when it has none.
bool ShortPathUtf8(const char* path, std::string& shortPath);

// The calls below take paths of any length (WidePathFromUtf8).

// GetFileAttributesW of `path`; a path that is not UTF-8 names nothing
// (INVALID_FILE_ATTRIBUTES, last error ERROR_NO_UNICODE_TRANSLATION).
DWORD FileAttributesUtf8(const char* path);

// The size of the file at `path`; false when it names nothing (or is not
// UTF-8).
bool FileSizeUtf8(const char* path, unsigned long long& size);

// CreateFileW of `path` without security attributes or template; a path
// that is not UTF-8 opens nothing (INVALID_HANDLE_VALUE, last error
// ERROR_NO_UNICODE_TRANSLATION).
HANDLE CreateFileUtf8(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
