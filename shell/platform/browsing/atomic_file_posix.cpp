/*
 * Replaces a state file on POSIX by writing a uniquely named sibling, syncing it and renaming it
 * over the target, and reads a file back as a JSON object that falls back to empty on any failure.
 * write_json_object only serialises and hands the text to the replacer.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <boost/json/parse.hpp>

#include "platform/browsing/atomic_file.hpp"

namespace orvik::platform::browsing {

namespace {

std::string errno_text(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Failure{error.message() + ": " + path.parent_path().string()};

  // The process id plus this per-process counter keeps the temporaries of concurrent writers,
  // threads or processes, apart; O_EXCL below still refuses a name that already exists rather than
  // write into it.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temporary =
      path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // Mode 0600 is what the target ends up with, since rename keeps the temporary's permissions.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Failure{errno_text("cannot create", temporary)};
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t got = ::write(fd, text.data() + written, text.size() - written);
    // An interrupted write is retried; a short write is resumed from `written`.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      auto failure = errno_text("cannot write", temporary);
      ::close(fd);
      ::unlink(temporary.c_str());
      return Failure{failure};
    }
    written += static_cast<std::size_t>(got);
  }
  // fsync comes before rename, so the new name never points at data that is still only in memory.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    auto failure = errno_text("cannot flush", temporary);
    ::unlink(temporary.c_str());
    return Failure{failure};
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    auto failure = errno_text("cannot replace", path);
    ::unlink(temporary.c_str());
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

}  // namespace orvik::platform::browsing

#include <boost/json/serialize.hpp>

namespace orvik::platform::browsing {

Status write_json_object(const std::filesystem::path& path, const boost::json::object& object) {
  return replace_file_atomically(path, boost::json::serialize(object) + "\n");
}

}  // namespace orvik::platform::browsing
