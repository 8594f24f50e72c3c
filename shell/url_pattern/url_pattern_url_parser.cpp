// The basic URL parser's state machine.

#include <array>

#include "url_pattern/url_pattern_unicode.hpp"
#include "url_pattern/url_pattern_url.hpp"

namespace orvik::url_pattern::detail {
namespace {

// Passed to the states once the pointer is past the end of the input; it is above every Unicode
// code point.
constexpr char32_t kEof = 0xFFFFFFFF;

// The sets nest: Query is inside Path, Path inside Userinfo and Userinfo inside Component, and
// SpecialQuery adds the apostrophe to Query. C0 controls and every code point above '~', DEL and
// all non-ASCII included, belong to every set.
bool in_set(char32_t c, PercentEncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case PercentEncodeSet::C0Control:
      return false;
    case PercentEncodeSet::Fragment:
      return c == U' ' || c == U'"' || c == U'<' || c == U'>' || c == U'`';
    case PercentEncodeSet::Query:
      return c == U' ' || c == U'"' || c == U'#' || c == U'<' || c == U'>';
    case PercentEncodeSet::SpecialQuery:
      return in_set(c, PercentEncodeSet::Query) || c == U'\'';
    case PercentEncodeSet::Path:
      return in_set(c, PercentEncodeSet::Query) || c == U'?' || c == U'`' || c == U'{' ||
             c == U'}';
    case PercentEncodeSet::Userinfo:
      return in_set(c, PercentEncodeSet::Path) || c == U'/' || c == U':' || c == U';' ||
             c == U'=' || c == U'@' || (c >= U'[' && c <= U'^') || c == U'|';
    case PercentEncodeSet::Component:
      return in_set(c, PercentEncodeSet::Userinfo) || (c >= U'$' && c <= U'&') || c == U'+' ||
             c == U',';
  }
  return false;
}

// Only printable ASCII can fall outside a set, so a single byte suffices there. Encoded code
// points become their UTF-8 bytes as uppercase %XX: U+00E9 gives "%C3%A9".
void append_encoded(std::string& out, char32_t c, PercentEncodeSet set) {
  if (!in_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  std::string bytes;
  append_utf8(bytes, c);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char byte : bytes) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

// Matches "C:" or "C|". The overloads take raw code points or an already encoded segment.
bool is_windows_drive_letter(std::u32string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == U':' || text[1] == U'|');
}
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) &&
         (text[1] == ':' || text[1] == '|');
}
// Only the ':' form counts as normalised; path() rewrites '|' to ':' in the first segment of a
// file URL.
bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}
// The drive letter must stand alone or be followed by a path, query or fragment delimiter: "C:/x"
// qualifies, "C:x" does not.
bool starts_with_windows_drive_letter(std::u32string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char32_t third = text[2];
  return third == U'/' || third == U'\\' || third == U'?' || third == U'#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(a[i])) != ascii_lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}
// Percent-encoded dots count as dots, in any case: "%2E" is a single-dot segment and ".%2e" a
// double-dot one.
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
         equals_ignoring_ascii_case(s, "%2e%2e");
}

// Drops the last segment, except that a file URL whose only segment is a drive letter such as "C:"
// keeps it, so ".." cannot climb above the drive.
void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path.front())) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

class UrlParser {
 public:
  // With a state override the parser starts in that state and edits an existing record as a setter
  // would; without one it starts at the scheme.
  UrlParser(std::u32string input, UrlRecord& url, const UrlRecord* base,
            std::optional<UrlState> state_override)
      : input_(std::move(input)),
        url_(url),
        base_(base),
        override_(state_override),
        state_(state_override.value_or(UrlState::SchemeStart)) {}

  // False on failure. A "return" of the standard without failure is true.
  bool run() {
    // pointer_ is signed because states rewind it with --pointer_, or set it to -1 to restart,
    // before the loop increments it.
    for (pointer_ = 0;; ++pointer_) {
      const char32_t c = pointer_ < static_cast<std::ptrdiff_t>(input_.size())
                             ? input_[static_cast<std::size_t>(pointer_)]
                             : kEof;
      const Step step = dispatch(c);
      if (step == Step::Fail) return false;
      if (step == Step::Stop) return true;
      // When a state rewinds at the end of input, the next pass feeds kEof again to the new state.
      // Parsing ends only after an end-of-input step leaves the pointer at the end.
      if (c == kEof && pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return true;
    }
  }

 private:
  enum class Step { Continue, Stop, Fail };

  // The text after the current code point, used as one-code-point look-ahead for "//" and "/".
  std::u32string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? std::u32string_view(input_).substr(next) : std::u32string_view();
  }
  std::u32string_view from_pointer() const {
    const auto at = static_cast<std::size_t>(pointer_);
    return at < input_.size() ? std::u32string_view(input_).substr(at) : std::u32string_view();
  }
  bool special() const { return url_.is_special(); }
  bool has_credentials() const { return !url_.username.empty() || !url_.password.empty(); }

  Step dispatch(char32_t c) {
    switch (state_) {
      case UrlState::SchemeStart:
        if (c != kEof && is_ascii_alpha(c)) {
          buffer_ += static_cast<char>(ascii_lower(c));
          state_ = UrlState::Scheme;
        } else if (!override_) {
          state_ = UrlState::NoScheme;
          --pointer_;
        } else {
          return Step::Fail;
        }
        return Step::Continue;
      case UrlState::Scheme:
        return scheme(c);
      case UrlState::NoScheme:
        // Input without a scheme needs a base. A base with an opaque path, such as "mailto:x",
        // accepts only a fragment and lends it everything else.
        if (base_ == nullptr || (base_->has_opaque_path && c != U'#')) return Step::Fail;
        if (base_->has_opaque_path && c == U'#') {
          url_.scheme = base_->scheme;
          url_.has_opaque_path = true;
          url_.opaque_path = base_->opaque_path;
          url_.query = base_->query;
          url_.fragment = "";
          state_ = UrlState::Fragment;
        } else {
          state_ = base_->scheme != "file" ? UrlState::Relative : UrlState::File;
          --pointer_;
        }
        return Step::Continue;
      case UrlState::SpecialRelativeOrAuthority:
        // For a special URL whose base has the same scheme, "//" starts a new authority; anything
        // else resolves against the base.
        if (c == U'/' && remaining().starts_with(U"/")) {
          state_ = UrlState::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = UrlState::Relative;
          --pointer_;
        }
        return Step::Continue;
      case UrlState::PathOrAuthority:
        if (c == U'/') {
          state_ = UrlState::Authority;
        } else {
          state_ = UrlState::Path;
          --pointer_;
        }
        return Step::Continue;
      case UrlState::Relative:
        return relative(c);
      case UrlState::RelativeSlash:
        // Backslash counts as a slash for special schemes. Otherwise the base authority is kept
        // and the path is parsed afresh, without the base path.
        if (special() && (c == U'/' || c == U'\\')) {
          state_ = UrlState::SpecialAuthorityIgnoreSlashes;
        } else if (c == U'/') {
          state_ = UrlState::Authority;
        } else {
          url_.username = base_->username;
          url_.password = base_->password;
          url_.host = base_->host;
          url_.port = base_->port;
          state_ = UrlState::Path;
          --pointer_;
        }
        return Step::Continue;
      case UrlState::SpecialAuthoritySlashes:
        // Missing slashes are tolerated: "http:example.com" still reaches the authority.
        if (c == U'/' && remaining().starts_with(U"/")) {
          ++pointer_;
        } else {
          --pointer_;
        }
        state_ = UrlState::SpecialAuthorityIgnoreSlashes;
        return Step::Continue;
      case UrlState::SpecialAuthorityIgnoreSlashes:
        if (c != U'/' && c != U'\\') {
          state_ = UrlState::Authority;
          --pointer_;
        }
        return Step::Continue;
      case UrlState::Authority:
        return authority(c);
      case UrlState::Host:
      case UrlState::Hostname:
        return host(c);
      case UrlState::Port:
        return port(c);
      case UrlState::File:
        return file(c);
      case UrlState::FileSlash:
        if (c == U'/' || c == U'\\') {
          state_ = UrlState::FileHost;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path.front())) {
              url_.path.push_back(base_->path.front());
            }
          }
          state_ = UrlState::Path;
          --pointer_;
        }
        return Step::Continue;
      case UrlState::FileHost:
        return file_host(c);
      case UrlState::PathStart:
        // For special URLs one leading slash or backslash is consumed; any other code point is
        // reparsed in Path.
        if (special()) {
          state_ = UrlState::Path;
          if (c != U'/' && c != U'\\') --pointer_;
        } else if (!override_ && c == U'?') {
          url_.query = "";
          state_ = UrlState::Query;
        } else if (!override_ && c == U'#') {
          url_.fragment = "";
          state_ = UrlState::Fragment;
        } else if (c != kEof) {
          state_ = UrlState::Path;
          if (c != U'/') --pointer_;
        } else if (override_ && !url_.host) {
          url_.path.emplace_back();
        }
        return Step::Continue;
      case UrlState::Path:
        return path(c);
      case UrlState::OpaquePath:
        if (c == U'?') {
          url_.query = "";
          state_ = UrlState::Query;
        } else if (c == U'#') {
          url_.fragment = "";
          state_ = UrlState::Fragment;
        } else if (c != kEof) {
          // Opaque paths encode only C0 controls and non-ASCII.
          append_encoded(url_.opaque_path, c, PercentEncodeSet::C0Control);
        }
        return Step::Continue;
      case UrlState::Query:
        // For a setter, '#' is query data. Query text is buffered raw and encoded in one pass at
        // its end, with the apostrophe also encoded for special schemes.
        if ((!override_ && c == U'#') || c == kEof) {
          const auto set = special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
          if (!url_.query) url_.query = "";
          for (char32_t q : query_buffer_) append_encoded(*url_.query, q, set);
          query_buffer_.clear();
          if (c == U'#') {
            url_.fragment = "";
            state_ = UrlState::Fragment;
          }
        } else {
          query_buffer_ += c;
        }
        return Step::Continue;
      case UrlState::Fragment:
        if (c != kEof) {
          if (!url_.fragment) url_.fragment = "";
          append_encoded(*url_.fragment, c, PercentEncodeSet::Fragment);
        }
        return Step::Continue;
    }
    return Step::Fail;
  }

  // Scheme code points are lowercased into buffer_.
  Step scheme(char32_t c) {
    if (c != kEof && (is_ascii_alphanumeric(c) || c == U'+' || c == U'-' || c == U'.')) {
      buffer_ += static_cast<char>(ascii_lower(c));
      return Step::Continue;
    }
    if (c == U':') {
      if (override_) {
        // As a setter, the record is left unchanged and success is reported when the new scheme
        // would change special-ness, when it would become "file" while credentials or a port
        // exist, or when the URL is a file URL with an empty host.
        if (url_.is_special() != is_special_scheme(buffer_)) return Step::Stop;
        if ((has_credentials() || url_.port) && buffer_ == "file") return Step::Stop;
        if (url_.scheme == "file" && url_.host && url_.host->empty()) return Step::Stop;
      }
      url_.scheme = buffer_;
      if (override_) {
        // After the scheme changes, a port equal to the new scheme's default is dropped.
        if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
        return Step::Stop;
      }
      // buffer_ is reused later for port digits and path segments, so it must be emptied here.
      buffer_.clear();
      if (url_.scheme == "file") {
        state_ = UrlState::File;
      } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
        state_ = UrlState::SpecialRelativeOrAuthority;
      } else if (special()) {
        state_ = UrlState::SpecialAuthoritySlashes;
      } else if (remaining().starts_with(U"/")) {
        state_ = UrlState::PathOrAuthority;
        ++pointer_;
      } else {
        url_.has_opaque_path = true;
        url_.opaque_path.clear();
        state_ = UrlState::OpaquePath;
      }
      return Step::Continue;
    }
    // Any other code point means there was no scheme: parsing restarts in NoScheme, and -1 becomes
    // 0 after the loop's increment.
    if (!override_) {
      buffer_.clear();
      state_ = UrlState::NoScheme;
      pointer_ = -1;
      return Step::Continue;
    }
    return Step::Fail;
  }

  Step relative(char32_t c) {
    url_.scheme = base_->scheme;
    if (c == U'/' || (special() && c == U'\\')) {
      state_ = UrlState::RelativeSlash;
      return Step::Continue;
    }
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == U'?') {
      url_.query = "";
      state_ = UrlState::Query;
    } else if (c == U'#') {
      url_.fragment = "";
      state_ = UrlState::Fragment;
    } else if (c != kEof) {
      url_.query.reset();
      shorten_path(url_);
      state_ = UrlState::Path;
      --pointer_;
    }
    return Step::Continue;
  }

  Step authority(char32_t c) {
    if (c == U'@') {
      // A later '@' shows that the earlier one was part of the userinfo, so it is kept encoded:
      // "a@b@host" gives username "a%40b", because '%' is outside the Userinfo set.
      if (at_sign_seen_) code_points_.insert(0, U"%40");
      at_sign_seen_ = true;
      for (char32_t point : code_points_) {
        // Only the first ':' splits username from password; any later one is encoded into the
        // password.
        if (point == U':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_encoded(password_token_seen_ ? url_.password : url_.username, point,
                       PercentEncodeSet::Userinfo);
      }
      code_points_.clear();
      return Step::Continue;
    }
    if (c == kEof || c == U'/' || c == U'?' || c == U'#' || (special() && c == U'\\')) {
      // "user@" with no host text fails.
      if (at_sign_seen_ && code_points_.empty()) return Step::Fail;
      // Rewinds to the first buffered code point so that Host reparses it. At the '/' of "host/"
      // the pointer moves back five places, and the increment lands on 'h'.
      pointer_ -= static_cast<std::ptrdiff_t>(code_points_.size()) + 1;
      code_points_.clear();
      state_ = UrlState::Host;
      return Step::Continue;
    }
    code_points_ += c;
    return Step::Continue;
  }

  Step host(char32_t c) {
    // For file URLs the host setter follows FileHost's rules.
    if (override_ && url_.scheme == "file") {
      --pointer_;
      state_ = UrlState::FileHost;
      return Step::Continue;
    }
    // Colons inside brackets belong to an IPv6 address, not a port.
    if (c == U':' && !inside_brackets_) {
      if (code_points_.empty()) return Step::Fail;
      if (override_ == UrlState::Hostname) return Step::Fail;
      auto parsed = parse_host(code_points_, !special());
      if (!parsed) return Step::Fail;
      url_.host = std::move(*parsed);
      code_points_.clear();
      state_ = UrlState::Port;
      return Step::Continue;
    }
    if (c == kEof || c == U'/' || c == U'?' || c == U'#' || (special() && c == U'\\')) {
      --pointer_;
      // Special URLs need a non-empty host, and a setter may not empty the host while credentials
      // or a port exist.
      if (special() && code_points_.empty()) return Step::Fail;
      if (override_ && code_points_.empty() && (has_credentials() || url_.port)) return Step::Fail;
      auto parsed = parse_host(code_points_, !special());
      if (!parsed) return Step::Fail;
      url_.host = std::move(*parsed);
      code_points_.clear();
      state_ = UrlState::PathStart;
      if (override_) return Step::Stop;
      return Step::Continue;
    }
    if (c == U'[') inside_brackets_ = true;
    if (c == U']') inside_brackets_ = false;
    code_points_ += c;
    return Step::Continue;
  }

  Step port(char32_t c) {
    if (c != kEof && is_ascii_digit(c)) {
      buffer_ += static_cast<char>(c);
      return Step::Continue;
    }
    // For a setter, any non-digit ends the port.
    if (c == kEof || c == U'/' || c == U'?' || c == U'#' || (special() && c == U'\\') || override_) {
      if (!buffer_.empty()) {
        std::uint32_t value = 0;
        for (char digit : buffer_) {
          value = value * 10 + static_cast<std::uint32_t>(digit - '0');
          // The value is checked after each digit, so a long digit string fails before the 32-bit
          // value can overflow.
          if (value > 65535) return Step::Fail;
        }
        const auto number = static_cast<std::uint16_t>(value);
        if (number == default_port(url_.scheme)) {
          url_.port.reset();
        } else {
          url_.port = number;
        }
        buffer_.clear();
        if (override_) return Step::Stop;
      }
      if (override_) return Step::Fail;
      state_ = UrlState::PathStart;
      --pointer_;
      return Step::Continue;
    }
    return Step::Fail;
  }

  Step file(char32_t c) {
    url_.scheme = "file";
    // File URLs always carry a host; it is empty unless one is parsed or inherited.
    url_.host = "";
    if (c == U'/' || c == U'\\') {
      state_ = UrlState::FileSlash;
    } else if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c == U'?') {
        url_.query = "";
        state_ = UrlState::Query;
      } else if (c == U'#') {
        url_.fragment = "";
        state_ = UrlState::Fragment;
      } else if (c != kEof) {
        url_.query.reset();
        // With a file base, a relative path that starts with a drive letter replaces the base path
        // entirely; any other relative path replaces only the base's last segment.
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path(url_);
        } else {
          url_.path.clear();
        }
        state_ = UrlState::Path;
        --pointer_;
      }
    } else {
      state_ = UrlState::Path;
      --pointer_;
    }
    return Step::Continue;
  }

  Step file_host(char32_t c) {
    if (c == kEof || c == U'/' || c == U'\\' || c == U'?' || c == U'#') {
      --pointer_;
      if (!override_ && is_windows_drive_letter(std::u32string_view(code_points_))) {
        // The "host" was a drive letter: the path state takes it from the buffer.
        buffer_ = to_utf8(code_points_);
        code_points_.clear();
        // Path then sees the delimiter, ends the segment held in buffer_, and stores "C|" as "C:".
        state_ = UrlState::Path;
      } else if (code_points_.empty()) {
        url_.host = "";
        if (override_) return Step::Stop;
        state_ = UrlState::PathStart;
      } else {
        auto parsed = parse_host(code_points_, !special());
        if (!parsed) return Step::Fail;
        // In file URLs "localhost" becomes the empty host.
        if (*parsed == "localhost") parsed->clear();
        url_.host = std::move(*parsed);
        if (override_) return Step::Stop;
        code_points_.clear();
        state_ = UrlState::PathStart;
      }
      return Step::Continue;
    }
    code_points_ += c;
    return Step::Continue;
  }

  // buffer_ holds the current segment, already percent-encoded. A segment ends at a slash, at the
  // end of input and, except for setters, at '?' or '#'.
  Step path(char32_t c) {
    const bool slash = c == U'/' || (special() && c == U'\\');
    if (c == kEof || slash || (!override_ && (c == U'?' || c == U'#'))) {
      // ".." drops the last segment. When no slash follows, an empty segment keeps the trailing
      // slash: "/a/b/.." gives path "/a/".
      if (is_double_dot_segment(buffer_)) {
        shorten_path(url_);
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(buffer_) && !slash) {
        url_.path.emplace_back();
      } else if (!is_single_dot_segment(buffer_)) {
        // Only the first segment of a file path is normalised, from "C|" to "C:".
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(std::string_view(buffer_))) {
          buffer_[1] = ':';
        }
        url_.path.push_back(buffer_);
      }
      buffer_.clear();
      if (c == U'?') {
        url_.query = "";
        state_ = UrlState::Query;
      }
      if (c == U'#') {
        url_.fragment = "";
        state_ = UrlState::Fragment;
      }
      return Step::Continue;
    }
    append_encoded(buffer_, c, PercentEncodeSet::Path);
    return Step::Continue;
  }

  std::u32string input_;
  UrlRecord& url_;
  const UrlRecord* base_;
  // Present while acting as a setter; states test it to stop early or to treat '?' and '#' as
  // data.
  std::optional<UrlState> override_;
  UrlState state_;
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;          // scheme, port digits and path segments (already encoded)
  std::u32string code_points_;  // authority and host text
  // Raw query code points, encoded when the query ends.
  std::u32string query_buffer_;
  // The authority flags persist across code points until the authority ends.
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }

}  // namespace

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

std::string UrlRecord::serialize_path() const {
  // An opaque path is returned as stored, without a leading slash.
  if (has_opaque_path) return opaque_path;
  std::string out;
  for (const std::string& segment : path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string UrlRecord::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    // Credentials appear only when non-empty, and ':' only together with a password.
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  }
  // Without a host, a path that begins with an empty segment would start with "//" and read back
  // as an authority. "/." prevents that: path ["", "x"] gives "scheme:/.//x".
  if (!host && !has_opaque_path && path.size() > 1 && path.front().empty()) out += "/.";
  out += serialize_path();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

// Works on whole code points, so each encoded code point becomes all of its UTF-8 bytes.
std::string percent_encode(std::string_view utf8, PercentEncodeSet set) {
  std::string out;
  for (char32_t c : to_code_points(utf8)) append_encoded(out, c, set);
  return out;
}

// Leading and trailing C0 controls and spaces are trimmed, and tabs and newlines are removed
// everywhere, before the state machine runs. A failed run yields nothing.
std::optional<UrlRecord> parse_url(std::string_view input, const UrlRecord* base) {
  std::u32string text = to_code_points(input);
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_c0_control_or_space(text[first])) ++first;
  while (last > first && is_c0_control_or_space(text[last - 1])) --last;
  std::u32string cleaned;
  cleaned.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    if (text[i] != U'\t' && text[i] != U'\n' && text[i] != U'\r') cleaned += text[i];
  }
  UrlRecord url;
  UrlParser parser(std::move(cleaned), url, base, std::nullopt);
  if (!parser.run()) return std::nullopt;
  return url;
}

// Unlike parse_url, nothing is trimmed; only tabs and newlines are removed. There is no base, and
// the record is edited in place.
bool parse_url_component(std::string_view input, UrlRecord& url, UrlState state_override) {
  std::u32string text;
  for (char32_t c : to_code_points(input)) {
    if (c != U'\t' && c != U'\n' && c != U'\r') text += c;
  }
  UrlParser parser(std::move(text), url, nullptr, state_override);
  return parser.run();
}

}  // namespace orvik::url_pattern::detail
