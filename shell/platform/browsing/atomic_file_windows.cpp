// Windows: the new content goes to a file beside the target, is flushed, and replaces the target
// in one MoveFileEx call with write-through, which readers see whole or not at all.
#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "platform/browsing/atomic_file.hpp"

namespace orvik::platform::browsing {

namespace {

// Formats a Win32 error code through the system category, so the message is the system's text for
// that code.
std::string system_text(const std::string& what, const std::filesystem::path& path, DWORD error) {
  return what + " " + path.string() + ": " + std::system_category().message(static_cast<int>(error));
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Failure{error.message() + ": " + path.parent_path().string()};

  static std::atomic<unsigned> counter{0};
  // The target's name plus the process id and a per-process counter, built as wide text so
  // non-ASCII paths survive.
  const std::filesystem::path temporary = path.wstring() + L".tmp-" + std::to_wstring(::GetCurrentProcessId()) +
                                          L"-" + std::to_wstring(counter++);
  // CREATE_NEW fails when the name exists, so no stray file is reused, and share mode 0 keeps
  // other handles off the file while it is written.
  HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failure{system_text("cannot create", temporary, ::GetLastError())};
  std::size_t written = 0;
  while (written < text.size()) {
    DWORD got = 0;
    // WriteFile takes a DWORD length, so the text goes in chunks of at most 2^30 bytes; for
    // example 3 GiB goes as three writes of 1 GiB.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
    if (!::WriteFile(file, text.data() + written, chunk, &got, nullptr)) {
      auto failure = system_text("cannot write", temporary, ::GetLastError());
      ::CloseHandle(file);
      ::DeleteFileW(temporary.c_str());
      return Failure{failure};
    }
    written += got;
  }
  const bool flushed = ::FlushFileBuffers(file) != 0;
  // Read at once, before CloseHandle can overwrite the thread's last error.
  const DWORD flush_error = ::GetLastError();
  ::CloseHandle(file);
  if (!flushed) {
    ::DeleteFileW(temporary.c_str());
    return Failure{system_text("cannot flush", temporary, flush_error)};
  }
  // MOVEFILE_REPLACE_EXISTING lets the temporary take the target's place; write-through makes the
  // call return only once the move is flushed.
  if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    auto failure = system_text("cannot replace", path, ::GetLastError());
    ::DeleteFileW(temporary.c_str());
    return Failure{failure};
  }
  return {};
}

boost::json::object read_json_object(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  boost::system::error_code error;
  auto value = boost::json::parse(text.str(), error);
  if (error || !value.is_object()) return {};
  return std::move(value.as_object());
}

// Appends a newline after the serialised object, as the POSIX file does.
Status write_json_object(const std::filesystem::path& path, const boost::json::object& object) {
  return replace_file_atomically(path, boost::json::serialize(object) + "\n");
}

}  // namespace orvik::platform::browsing
