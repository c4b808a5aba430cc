#pragma once
// What Windows Installer, the Start menu and "Apps" know of the product, read
// the way a deployment tool's checks read them. Strings are UTF-16, as the
// installer's calls take them.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <string>
#include <vector>

#include "base/UniqueResource.h"

struct MsiHandleTraits {
  using Type = MSIHANDLE;
  static Type Invalid() { return 0; }
  static bool IsValid(Type h) { return h != 0; }
  static void Release(Type h) { ::MsiCloseHandle(h); }
};
using UniqueMsiHandle = UniqueResource<MsiHandleTraits>;

// A value of the package's Property table; empty when it has none.
std::wstring PackageProperty(const std::wstring& package, const wchar_t* name);

// The product codes installed under this upgrade code.
std::vector<std::wstring> InstalledProducts(const std::wstring& upgradeCode);

// The installed product's version, by its property name: the header spells
// it in the program's narrow or wide character set only.
constexpr wchar_t kProductVersionString[] = L"VersionString";

// A value Windows Installer keeps for an installed product (INSTALLPROPERTY_*).
std::wstring ProductInfo(const std::wstring& productCode, const wchar_t* property);

// A value of the product's entry in "Apps" (the Uninstall key); nullopt when
// the entry or the value is missing.
std::optional<std::wstring> AppsEntryValue(const std::wstring& productCode, const wchar_t* name);

// The file a shortcut starts; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& shortcut);

// A known folder by its CSIDL, without a trailing backslash.
std::wstring ShellFolder(int csidl);

// Runs msiexec with these arguments and waits; nullopt when it could not be
// started or did not end within the bound.
std::optional<DWORD> RunMsiexec(const std::wstring& arguments);
