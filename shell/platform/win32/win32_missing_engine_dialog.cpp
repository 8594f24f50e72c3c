// The missing-engine task dialog.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "platform/win32/win32_missing_engine_dialog.hpp"

namespace orvik::platform::win32 {

namespace {

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

// Task-dialog markup gives '<', '>' and '&' meaning only inside link tags; the notice's texts
// hold none, and the link address is quoted, so nothing needs escaping but the quote.
std::wstring quoted(std::wstring text) {
  for (std::size_t at = 0; (at = text.find(L'"', at)) != std::wstring::npos; at += 6) text.replace(at, 1, L"&quot;");
  return text;
}

HRESULT CALLBACK dialog_callback(HWND, UINT message, WPARAM, LPARAM lparam, LONG_PTR) {
  if (message == TDN_HYPERLINK_CLICKED) {
    // The link opens in the user's default browser, as any link of the system's own dialogs.
    ::ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

std::wstring missing_engine_dialog_text(const MissingEngineNotice& notice) {
  return wide(notice.text_before_link) + L"<a href=\"" + quoted(wide(notice.link_address)) + L"\">" +
         wide(notice.link_text) + L"</a>" + wide(notice.text_after_link);
}

bool show_missing_engine_dialog(HWND owner) {
  const MissingEngineNotice& notice = missing_engine_notice();
  const std::wstring title = wide(notice.title);
  const std::wstring text = missing_engine_dialog_text(notice);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.pfCallback = dialog_callback;
  int button = 0;
  return SUCCEEDED(::TaskDialogIndirect(&config, &button, nullptr, nullptr));
}

}  // namespace orvik::platform::win32
