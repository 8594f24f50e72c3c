// The program on a machine without the web engine runtime: the real loader fails to make the
// environment, the user sees the task dialog, then the program reports the failure on standard
// error and ends with status 101. The test plays the user: it finds the dialog and presses OK.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.hpp"

namespace {

using namespace std::chrono_literals;

// Standard error of the child, read on a thread of its own so the child never blocks on it.
class ErrorPipe {
 public:
  ErrorPipe() {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    ::CreatePipe(&read_, &write_, &inherit, 0);
    ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
  }
  ~ErrorPipe() {
    close_write_end();
    if (reader_.joinable()) reader_.join();
    ::CloseHandle(read_);
  }
  HANDLE write_end() const { return write_; }
  void close_write_end() {
    if (write_ != nullptr) ::CloseHandle(write_);
    write_ = nullptr;
  }
  void start() {
    reader_ = std::thread([this] {
      char buffer[4096];
      DWORD got = 0;
      while (::ReadFile(read_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard lock(mutex_);
        text_.append(buffer, got);
      }
    });
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void finish() {
    close_write_end();
    if (reader_.joinable()) reader_.join();
  }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::string text_;
};

struct Found {
  DWORD process = 0;
  HWND dialog = nullptr;
};

std::wstring window_text(HWND window) {
  wchar_t text[2048] = {};
  ::GetWindowTextW(window, text, 2048);
  return text;
}

std::wstring class_name(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

BOOL CALLBACK find_dialog(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == found->process && ::IsWindowVisible(window) && class_name(window) == L"#32770" &&
      window_text(window) == L"Error") {
    found->dialog = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collect_texts(HWND window, LPARAM data) {
  auto* texts = reinterpret_cast<std::vector<std::pair<std::wstring, std::wstring>>*>(data);
  texts->emplace_back(class_name(window), window_text(window));
  return TRUE;
}

TEST(MissingEngine, DialogThenErrorAndStatus101) {
  ErrorPipe errors;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = errors.write_end();
  startup.hStdError = errors.write_end();
  PROCESS_INFORMATION child{};
  std::wstring command = L"\"" + program_path() + L"\"";
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
      << "cannot start " << narrow(program_path()) << ": error " << ::GetLastError();
  errors.close_write_end();
  errors.start();

  Found found{child.dwProcessId, nullptr};
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (found.dialog == nullptr && std::chrono::steady_clock::now() < deadline) {
    if (::WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) break;
    ::EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&found));
    if (found.dialog == nullptr) std::this_thread::sleep_for(100ms);
  }
  if (found.dialog == nullptr) {
    ::TerminateProcess(child.hProcess, 1);
    errors.finish();
    FAIL() << "no dialog titled Error; the program wrote: " << errors.text();
  }

  // While the dialog is up the failure has not been reported yet.
  EXPECT_EQ(errors.text().find("Failed to setup app"), std::string::npos);
  std::vector<std::pair<std::wstring, std::wstring>> parts;
  ::EnumChildWindows(found.dialog, collect_texts, reinterpret_cast<LPARAM>(&parts));
  std::wstring all;
  bool has_ok = false;
  for (const auto& [kind, text] : parts) {
    all += text + L"\n";
    if (kind == L"Button" && text == L"OK") has_ok = true;
  }
  EXPECT_TRUE(has_ok) << narrow(all);
  for (const wchar_t* expected :
       {L"Could not find the WebView2 Runtime.", L"Make sure it is installed or download it from ",
        L"You may have it installed on another user account, but it is not available for this one."}) {
    EXPECT_NE(all.find(expected), std::wstring::npos) << narrow(expected) << " in:\n" << narrow(all);
  }

  ::PostMessageW(found.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_EQ(::WaitForSingleObject(child.hProcess, 60'000), WAIT_OBJECT_0) << "the program did not end after OK";
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  errors.finish();
  EXPECT_EQ(status, 101u);
  // Standard error is in text mode on Windows: the line ends in CR LF.
  EXPECT_NE(errors.text().find("Failed to setup app: Could not find the webview runtime, make sure it is installed\r\n"),
            std::string::npos)
      << errors.text();
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
}

}  // namespace
