// The installer's helper for the Start-menu shortcut: NSIS cannot give a shortcut an application
// user model id, which the taskbar needs to group the running window with the shortcut. Run from
// the installer's temporary folder only; not installed.
//   orvik_shortcut_tool create <shortcut.lnk> <target.exe> <app-user-model-id> <description>
//   orvik_shortcut_tool read <shortcut.lnk>      prints the target, then the id (for the tests);
//                                                status 3 when the system cannot read the id back
#include <windows.h>
#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Owns one COM interface pointer and releases it on leaving scope, so every early return in
// `create` and `read` lets go of what it got.
template <class Interface>
struct Held {
  Interface* pointer = nullptr;
  ~Held() {
    if (pointer != nullptr) pointer->Release();
  }
  // Hands the pointer's address to calls that fill it in, such as `CoCreateInstance` and
  // `QueryInterface`.
  Interface** out() { return &pointer; }
  Interface* operator->() const { return pointer; }
};

// Returns 1 so that callers can return its value straight as the exit status.
int fail(const wchar_t* what, HRESULT code) {
  std::fwprintf(stderr, L"orvik_shortcut_tool: %ls failed (0x%08lX)\n", what, static_cast<unsigned long>(code));
  return 1;
}

int create(const wchar_t* shortcut, const wchar_t* target, const wchar_t* id, const wchar_t* description) {
  Held<IShellLinkW> link;
  HRESULT code = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(link.out()));
  if (FAILED(code)) return fail(L"creating the shell link", code);
  link->SetPath(target);
  std::wstring folder = target;
  // The working folder is the target's folder. For example, "C:\Apps\orvik.exe" gives "C:\Apps"; a
  // target with no slash is kept whole.
  if (const auto slash = folder.find_last_of(L"\\/"); slash != std::wstring::npos) folder.resize(slash);
  link->SetWorkingDirectory(folder.c_str());
  link->SetDescription(description);
  link->SetIconLocation(target, 0);
  Held<IPropertyStore> properties;
  code = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(properties.out()));
  if (FAILED(code)) return fail(L"reading the link's properties", code);
  PROPVARIANT value;
  code = ::InitPropVariantFromString(id, &value);
  if (FAILED(code)) return fail(L"making the id property", code);
  // The id is held in the link's property store, apart from the path and description set above.
  code = properties->SetValue(PKEY_AppUserModel_ID, value);
  ::PropVariantClear(&value);
  if (FAILED(code)) return fail(L"setting the id", code);
  // Commit must come before Save, or the saved file lacks the id.
  code = properties->Commit();
  if (FAILED(code)) return fail(L"committing the properties", code);
  Held<IPersistFile> file;
  code = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()));
  if (FAILED(code)) return fail(L"opening the link as a file", code);
  code = file->Save(shortcut, TRUE);
  if (FAILED(code)) return fail(L"saving the shortcut", code);
  return 0;
}

int read(const wchar_t* shortcut) {
  Held<IShellLinkW> link;
  HRESULT code = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(link.out()));
  if (FAILED(code)) return fail(L"creating the shell link", code);
  Held<IPersistFile> file;
  code = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()));
  if (FAILED(code)) return fail(L"opening the link as a file", code);
  // Loading fills the same link object, so the path and property store read below are the file's.
  code = file->Load(shortcut, STGM_READ);
  if (FAILED(code)) return fail(L"loading the shortcut", code);
  // Starts empty, so a path that cannot be read prints an empty line.
  wchar_t target[MAX_PATH] = {};
  // SLGP_RAWPATH gives the path as stored, without expanding environment variables.
  link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  std::wprintf(L"%ls\n", target);
  Held<IPropertyStore> properties;
  code = link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(properties.out()));
  if (FAILED(code)) return fail(L"reading the link's properties", code);
  PROPVARIANT value;
  ::PropVariantInit(&value);
  code = properties->GetValue(PKEY_AppUserModel_ID, &value);
  if (code == E_NOTIMPL) {
    // Wine keeps no property store in its shortcuts.
    std::fflush(stdout);
    fail(L"reading the id", code);
    return 3;
  }
  if (FAILED(code)) return fail(L"reading the id", code);
  // An id that is missing or not a string prints an empty line.
  std::wprintf(L"%ls\n", value.vt == VT_LPWSTR && value.pwszVal != nullptr ? value.pwszVal : L"");
  ::PropVariantClear(&value);
  return 0;
}

}  // namespace

// COM is started in a single-threaded apartment for the shell link objects. Only exact argument
// counts are accepted, and any other use exits with status 2.
int wmain(int argc, wchar_t** argv) {
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int status = 2;
  if (argc == 6 && std::wcscmp(argv[1], L"create") == 0) {
    status = create(argv[2], argv[3], argv[4], argv[5]);
  } else if (argc == 3 && std::wcscmp(argv[1], L"read") == 0) {
    status = read(argv[2]);
  } else {
    std::fwprintf(stderr, L"usage: orvik_shortcut_tool create <lnk> <target> <id> <description> | read <lnk>\n");
  }
  ::CoUninitialize();
  return status;
}
