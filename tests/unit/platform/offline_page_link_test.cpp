// What the offline page is told through its address, and the script that replaces a document.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "platform/offline/offline_page_link.hpp"
#include "support/text.hpp"

namespace orvik::platform {
namespace {

// Reads a fragment as the page's URLSearchParams does ("+" would be a space: it never occurs).
std::map<std::string, std::string> read_fragment(std::string_view fragment) {
  // Mirrors the page's own reading of its fragment. A '+' is checked never to appear, since the
  // page would read it as a space.
  EXPECT_TRUE(fragment.starts_with("#"));
  fragment.remove_prefix(1);
  std::map<std::string, std::string> fields;
  while (!fragment.empty()) {
    const auto end = fragment.find('&');
    const auto pair = fragment.substr(0, end);
    const auto equals = pair.find('=');
    EXPECT_EQ(pair.find('+'), std::string_view::npos) << pair;
    fields[std::string(pair.substr(0, equals))] = percent_decode_lossy(pair.substr(equals + 1));
    // The last pair has no '&' after it, which ends the loop.
    fragment = end == std::string_view::npos ? std::string_view{} : fragment.substr(end + 1);
  }
  return fields;
}

TEST(OfflinePageLink, FragmentCarriesEveryTextExactlyWhateverItHolds) {
  // The target and error carry characters that would otherwise split or end the fragment ('&',
  // '=', '#', '+', '%'), as well as markup and non-ASCII quotes.
  const OfflineNotice notice{
      .target = "https://korvantarivo.co.tz/?src=desktop&a=1#top",
      .error = "Error resolving \xE2\x80\x9C<script>alert('x')</script>\xE2\x80\x9D: a+b & c=d #e 100%",
      .retry_in = std::chrono::seconds(8),
  };
  const std::string fragment = offline_fragment(notice);
  // Nothing but unreserved characters, escapes and the three fields' own separators.
  for (const char c : fragment.substr(1)) {
    // Anything besides unreserved characters, '%' escapes and the '&' and '=' between fields would
    // change what the page reads.
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~%&=").find(c) != std::string_view::npos)
        << "unescaped '" << c << "' in " << fragment;
  }
  const auto fields = read_fragment(fragment);
  EXPECT_EQ(fields.at("url"), notice.target);
  EXPECT_EQ(fields.at("error"), notice.error);
  // The retry wait is given in whole seconds, as a decimal number.
  EXPECT_EQ(fields.at("retry"), "8");
}

// Quotes and backslashes are escaped in the JavaScript string. '<' and '>' become \x3C and \x3E so
// that "</script>" or "<!--" cannot end a surrounding script block. Spaces, line breaks and
// non-ASCII bytes are percent-encoded.
TEST(OfflinePageLink, ReplaceScriptQuotesTheAddress) {
  const struct {
    const char* address;
    const char* script;
  } cases[] = {
      {"https://korvantarivo.co.tz/?src=desktop", R"(location.replace("https://korvantarivo.co.tz/?src=desktop"))"},
      {"#url=x&retry=2", R"(location.replace("#url=x&retry=2"))"},
      {R"(http://h/"a\b)", R"(location.replace("http://h/\"a\\b"))"},
      {"http://h/</script><!--", R"(location.replace("http://h/\x3C/script\x3E\x3C!--"))"},
      {"http://h/a b\n\xC3\xBC", R"(location.replace("http://h/a%20b%0A%C3%BC"))"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.address);
    EXPECT_EQ(replace_location_script(test_case.address), test_case.script);
  }
}

}  // namespace
}  // namespace orvik::platform
