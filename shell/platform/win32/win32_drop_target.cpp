/*
 * Connects OLE drag and drop to the window-event callback. FileDropTarget turns each drag
 * notification into a window event with the dropped file paths and the drop point in client
 * coordinates. install_file_drop_targets puts one target on each given window, and
 * revoke_file_drop_targets takes them off again; own_descendants picks out this process's child
 * windows to put them on.
 */
#include "platform/win32/win32_drop_target.hpp"

#include <shellapi.h>

namespace orvik::platform::win32 {
namespace {

// A null data object, or data without a file list, gives an empty list.
std::vector<std::filesystem::path> dropped_paths(IDataObject* data) {
  std::vector<std::filesystem::path> paths;
  if (data == nullptr) return paths;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return paths;
  if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // The index 0xFFFFFFFF asks for the number of files rather than a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      std::wstring path(length, L'\0');
      // The length excludes the terminator; the string's own terminator slot past its size
      // receives it, hence length + 1.
      DragQueryFileW(drop, i, path.data(), length + 1);
      paths.emplace_back(path);
    }
    GlobalUnlock(medium.hGlobal);
  }
  // The medium is released even when locking fails, since GetData handed it to the caller.
  ReleaseStgMedium(&medium);
  return paths;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class FileDropTarget final : public ComObject<IDropTarget, IID_IDropTarget> {
 public:
  FileDropTarget(HWND window, ReportWindowEvent report) : window_(window), report_(std::move(report)) {}

  // Only enter and drop read the paths; over reports just the position.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    report_(window_event::FileDragEntered{dropped_paths(data), client_point(point)});
    return accept(effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    report_(window_event::FileDragOver{client_point(point)});
    return accept(effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    report_(window_event::FileDragLeft{});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    report_(window_event::FileDropped{dropped_paths(data), client_point(point)});
    return accept(effect);
  }

 private:
  ~FileDropTarget() override = default;

  web::Position client_point(POINTL screen) const {
    POINT point{screen.x, screen.y};
    // OLE reports screen coordinates; they are made relative to window_'s client area.
    ScreenToClient(window_, &point);
    return web::Position{static_cast<double>(point.x), static_cast<double>(point.y)};
  }
  static HRESULT accept(DWORD* effect) {
    // Every drag is accepted as a copy, including one carrying no files.
    if (effect != nullptr) *effect = DROPEFFECT_COPY;
    return S_OK;
  }

  HWND window_;
  ReportWindowEvent report_;
};

#pragma GCC diagnostic pop

BOOL CALLBACK collect_own(HWND window, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Returning TRUE keeps the enumeration going through every descendant.
  if (process == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

ComPtr<IDropTarget> make_file_drop_target(HWND window, ReportWindowEvent report) {
  return ComPtr<IDropTarget>::adopt(new FileDropTarget(window, std::move(report)));
}

std::vector<HWND> install_file_drop_targets(const std::vector<HWND>& windows, const ReportWindowEvent& report) {
  std::vector<HWND> installed;
  for (HWND window : windows) {
    // This pointer drops its reference at the end of each pass; a successful registration holds
    // its own.
    auto target = make_file_drop_target(window, report);
    HRESULT code = RegisterDragDrop(window, target.get());
    // A window that already has a target gets it revoked, then one more registration attempt.
    if (code == DRAGDROP_E_ALREADYREGISTERED) {
      RevokeDragDrop(window);
      code = RegisterDragDrop(window, target.get());
    }
    if (SUCCEEDED(code)) installed.push_back(window);
  }
  return installed;
}

void revoke_file_drop_targets(const std::vector<HWND>& windows) {
  for (HWND window : windows) {
    // Windows destroyed since installation are skipped.
    if (IsWindow(window)) RevokeDragDrop(window);
  }
}

std::vector<HWND> own_descendants(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, collect_own, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace orvik::platform::win32
