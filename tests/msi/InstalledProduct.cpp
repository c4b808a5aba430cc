/*
 * Implements the helpers that read what Windows Installer, the registry and the shell record about
 * the product, and that run msiexec with a time bound. Each helper gives an empty string, nullopt
 * or an empty list when a call fails, and reports no error code. Handles and COM interfaces are
 * held in UniqueResource-style wrappers as soon as they are obtained, so the early returns release
 * them. ReadSized holds the two-call length protocol that PackageProperty and ProductInfo share.
 */
#include "tests/msi/InstalledProduct.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "harness/uidriver/AppProcess.h"
#include "harness/uidriver/DialogWindow.h"

namespace {
// A silent install under Wine takes a few seconds; this only stops a hung one.
constexpr DWORD kMsiexecBoundMs = 180000;
// MSIDBOPEN_READONLY, which the header types for the narrow character set.
const LPCWSTR kOpenReadOnly = nullptr;
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Lets UniqueRegistryKey close an opened HKEY with RegCloseKey; a null key is the empty state and
// is not closed.
struct RegistryKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Release(Type h) { ::RegCloseKey(h); }
};
using UniqueRegistryKey = UniqueResource<RegistryKeyTraits>;

// MsiGetProductInfoW and MsiRecordGetStringW: ask for the length, then the text.
template <class Read>
std::wstring ReadSized(Read read) {
  DWORD length = 0;
  wchar_t none[1] = {};
  // The first call offers no room, so the API reports the needed length without the terminator. A
  // zero length with any result other than ERROR_MORE_DATA means an empty value or a failure, and
  // both give an empty string.
  if (read(none, &length) != ERROR_MORE_DATA && length == 0) return std::wstring();
  std::wstring text(length + 1, L'\0');
  // Capacity counts the terminator. On success the API sets it to the characters copied, so the
  // resize drops the terminator: length 5 gives a 6-character buffer, capacity 6 in and 5 out.
  DWORD capacity = length + 1;
  if (read(&text[0], &capacity) != ERROR_SUCCESS) return std::wstring();
  text.resize(capacity);
  return text;
}
}  // namespace

std::wstring PackageProperty(const std::wstring& package, const wchar_t* name) {
  MSIHANDLE raw = 0;
  if (::MsiOpenDatabaseW(package.c_str(), kOpenReadOnly, &raw) != ERROR_SUCCESS) {
    return std::wstring();
  }
  UniqueMsiHandle database(raw);
  const std::wstring query =
      std::wstring(L"SELECT `Value` FROM `Property` WHERE `Property`='") + name + L"'";
  if (::MsiDatabaseOpenViewW(database.get(), query.c_str(), &raw) != ERROR_SUCCESS) {
    return std::wstring();
  }
  UniqueMsiHandle view(raw);
  if (::MsiViewExecute(view.get(), 0) != ERROR_SUCCESS) return std::wstring();
  // Only the first matching row is read. A property the table lacks makes the fetch fail, which
  // gives an empty string.
  if (::MsiViewFetch(view.get(), &raw) != ERROR_SUCCESS) return std::wstring();
  UniqueMsiHandle record(raw);
  return ReadSized([&](wchar_t* text, DWORD* length) {
    return ::MsiRecordGetStringW(record.get(), 1, text, length);
  });
}

std::vector<std::wstring> InstalledProducts(const std::wstring& upgradeCode) {
  std::vector<std::wstring> products;
  wchar_t code[39] = {};  // a GUID in braces and its terminator
  // Indexes count up from 0 until the call returns anything but ERROR_SUCCESS, so the end of the
  // list and an error both stop the loop.
  for (DWORD index = 0;
       ::MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, index, code) == ERROR_SUCCESS; ++index) {
    products.push_back(code);
  }
  return products;
}

std::wstring ProductInfo(const std::wstring& productCode, const wchar_t* property) {
  return ReadSized([&](wchar_t* text, DWORD* length) {
    return ::MsiGetProductInfoW(productCode.c_str(), property, text, length);
  });
}

std::optional<std::wstring> AppsEntryValue(const std::wstring& productCode, const wchar_t* name) {
  HKEY raw = nullptr;
  // The 64-bit view: a per-machine x64 package registers there.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kUninstallKey + productCode).c_str(), 0,
                      KEY_READ | KEY_WOW64_64KEY, &raw) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  UniqueRegistryKey key(raw);
  wchar_t value[512] = {};
  // One wchar_t is held back so the zeroed buffer keeps a terminator, even when the stored string
  // has none.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  // Values of any type other than REG_SZ, REG_EXPAND_SZ included, count as missing.
  if (::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  return std::wstring(value);
}

std::wstring ShortcutTarget(const std::wstring& shortcut) {
  IShellLinkW* rawLink = nullptr;
  // COM must already be initialised on this thread; the install fixture calls CoInitialize in
  // SetUp.
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink)))) {
    return std::wstring();
  }
  UniqueComInterface<IShellLinkW> link(rawLink);
  IPersistFile* rawFile = nullptr;
  if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) {
    return std::wstring();
  }
  UniqueComInterface<IPersistFile> file(rawFile);
  wchar_t target[MAX_PATH] = {};
  if (FAILED(file.get()->Load(shortcut.c_str(), STGM_READ)) ||
      FAILED(link.get()->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) {
    return std::wstring();
  }
  return target;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // SHGFP_TYPE_CURRENT asks for the folder's present location rather than its default one.
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return std::wstring();
  }
  return path;
}

std::optional<DWORD> RunMsiexec(const std::wstring& arguments) {
  wchar_t system[MAX_PATH] = {};
  // msiexec is started by its full path in the system folder rather than found by a search.
  if (!::GetSystemDirectoryW(system, MAX_PATH)) return std::nullopt;
  uidriver::LaunchOptions options;
  options.program = uidriver::Utf8Of(std::wstring(system) + L"\\msiexec.exe");
  options.arguments = uidriver::Utf8Of(arguments);
  uidriver::AppProcess msiexec;
  if (!msiexec.Start(options)) return std::nullopt;
  return msiexec.WaitForExit(kMsiexecBoundMs);
}
