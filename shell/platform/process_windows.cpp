// Windows implementation of the process services.
#include <windows.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process.hpp"

namespace orvik::platform {

namespace {

std::string system_text(DWORD error) {
  return std::system_category().message(static_cast<int>(error)) + " (os error " + std::to_string(error) + ")";
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

}  // namespace

Result<std::filesystem::path> executable_dir() {
  // The path can be longer than MAX_PATH; grow the buffer until it fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Failure{system_text(::GetLastError())};
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    buffer.resize(buffer.size() * 2);
  }
}

Result<std::string> current_dir() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  if (error) return Failure{error.message() + " (os error " + std::to_string(error.value()) + ")"};
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

Status set_environment_variable(const std::string& name, const std::string& value) {
  // The wide environment is the one the web engine's loader and child processes read; the C
  // runtime's copy is kept in step for code that reads getenv.
  if (!::SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str())) return Failure{system_text(::GetLastError())};
  if (::_wputenv_s(wide(name).c_str(), wide(value).c_str()) != 0) return Failure{"cannot set " + name};
  return {};
}

namespace {
struct ThreadStart {
  std::wstring name;
  std::function<void()> work;
};

DWORD WINAPI thread_main(void* argument) {
  auto* start = static_cast<ThreadStart*>(argument);
  // SetThreadDescription exists from Windows 10 1607; older systems simply keep the thread unnamed.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
    if (auto set = reinterpret_cast<SetDescription>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")))) {
      set(::GetCurrentThread(), start->name.c_str());
    }
  }
  start->work();
  return 0;
}
}  // namespace

Status run_on_dedicated_thread(const std::string& name, std::size_t stack_size,
                               std::function<void()> work) {
  ThreadStart start{wide(name), std::move(work)};
  // The size is reserved, not committed, as a thread's stack is everywhere else.
  HANDLE thread = ::CreateThread(nullptr, stack_size, thread_main, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return Failure{system_text(::GetLastError())};
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return {};
}

}  // namespace orvik::platform
