/*
 * Tests how the bridge decides whether a caller's address is the program's own content or a remote
 * site, and how it admits a call by its invoke key. OriginClassifier is built from a platform
 * flavour and the front-end setting. A directory front end makes the app's own scheme and host
 * local, a URL front end makes its scheme, host and port local, and registered custom schemes add
 * further local origins. Addresses first pass through parse_absolute_url, whose normalisation the
 * CallerAddress test pins down. admit checks the key, classifies the origin and writes one
 * diagnostic line when it refuses.
 */
#include "bridge/call_origin.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "web/absolute_url.hpp"

namespace orvik::bridge {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Bundled files from a folder: only the app's own origin for the flavour counts as local.
const config::FrontendDist folder_frontend{config::FrontendDist::Kind::directory, "www"};

// Parses as a caller's address; a failed parse records a test failure and yields an empty URL so
// the loop goes on.
boost::urls::url url(std::string_view text) {
  auto parsed = web::parse_absolute_url(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : boost::urls::url();
}

struct ClassificationCase {
  std::string address;
  bool local;
};

// Each mismatch names the address that was misjudged.
void expect_classification(const OriginClassifier& classifier, const std::vector<ClassificationCase>& cases) {
  for (const auto& [address, local] : cases) {
    EXPECT_EQ(classifier.is_local(url(address)), local) << address;
  }
}

// Scheme and host are compared without regard to case, but the host must be exactly
// orvik.localhost: no subdomain, suffix or trailing dot, and loopback addresses do not count.
TEST(OriginClassifier, WindowsFlavourTreatsHttpAndHttpsOnTheAppHostAsLocal) {
  const OriginClassifier classifier(web::windows_flavour(), folder_frontend);
  expect_classification(classifier, {
                                        {"http://orvik.localhost", true},
                                        {"http://orvik.localhost/index.html?x=1", true},
                                        {"https://orvik.localhost", true},
                                        {"https://orvik.localhost:8443/a", true},  // the port is not compared
                                        {"http://orvik.localhost:1", true},
                                        {"HTTP://ORVIK.LOCALHOST/", true},
                                        {"https://korvantarivo.co.tz/?src=desktop", false},
                                        {"https://korvantarivo.co.tz", false},
                                        {"http://ipc.localhost", false},  // the bridge host is no custom scheme
                                        {"http://sub.orvik.localhost", false},
                                        {"http://orvik.localhost.example.com", false},
                                        {"http://orvik.localhost.", false},
                                        {"ftp://orvik.localhost", false},
                                        {"orvik://localhost", false},  // the unix address form
                                        {"http://127.0.0.1", false},
                                        {"http://[::1]", false},
                                        {"http://localhost", false},
                                        {"file:///C:/orvik.localhost/index.html", false},
                                        {"data:text/html,x", false},
                                    });
}

// The scheme must be orvik with an authority whose host is exactly localhost; "orvik:localhost"
// has no host and stays remote.
TEST(OriginClassifier, UnixFlavourTreatsTheAppSchemeOnLocalhostAsLocal) {
  const OriginClassifier classifier(web::unix_flavour(), folder_frontend);
  expect_classification(classifier, {
                                        {"orvik://localhost", true},
                                        {"orvik://localhost/index.html", true},
                                        {"ORVIK://LOCALHOST/x", true},
                                        {"orvik://localhost:9/x", true},
                                        {"orvik://other/", false},
                                        {"orvik:localhost", false},
                                        {"ipc://localhost", false},
                                        {"http://orvik.localhost", false},  // the windows address form
                                        {"https://korvantarivo.co.tz/", false},
                                        {"orvik://127.0.0.1/", false},
                                    });
}

// Scheme, host and port must all equal the front end's address, and only the path may differ.
// Loopback names are not equated, so localhost differs from 127.0.0.1.
TEST(OriginClassifier, AFrontEndAddressIsLocalWithItsSchemeHostAndPort) {
  const config::FrontendDist dev_server{config::FrontendDist::Kind::url, "http://127.0.0.1:5173/app/"};
  for (const auto* flavour : {&web::windows_flavour(), &web::unix_flavour()}) {
    const OriginClassifier classifier(*flavour, dev_server);
    expect_classification(classifier, {
                                          {"http://127.0.0.1:5173", true},
                                          {"http://127.0.0.1:5173/other/path?q", true},  // the path does not matter
                                          {"http://127.0.0.1:5174/", false},
                                          {"http://127.0.0.1/", false},
                                          {"https://127.0.0.1:5173/", false},
                                          {"http://localhost:5173/", false},
                                      });
  }
  // A default port is the same as none.
  const OriginClassifier site(web::windows_flavour(),
                              config::FrontendDist{config::FrontendDist::Kind::url, "https://Example.com/"});
  // The configured host Example.com is compared in lower case, and 443 is the https default, so it
  // matches; 8443 does not.
  expect_classification(site, {{"https://example.com:443/x", true}, {"https://example.com:8443/", false}});
}

// Custom scheme names can be added after construction and become local only on that scheme's own
// origin for the flavour: http or https on <name>.localhost for windows, and <name>://localhost
// for unix.
TEST(OriginClassifier, RegisteredCustomSchemesAreLocalOnTheirOwnOrigin) {
  OriginClassifier windows(web::windows_flavour(), folder_frontend);
  OriginClassifier unix(web::unix_flavour(), folder_frontend);
  expect_classification(windows, {{"http://media.localhost/", false}});
  expect_classification(unix, {{"media://localhost/", false}});

  windows.register_custom_scheme_name("media");
  unix.register_custom_scheme_name("media");
  expect_classification(windows, {
                                     {"http://media.localhost/a", true},
                                     {"https://media.localhost:4/a", true},
                                     {"ws://media.localhost/", false},
                                     {"http://x.media.localhost/", false},
                                     {"http://ipc.localhost/", false},
                                 });
  expect_classification(unix, {{"media://localhost/a", true}, {"media://other/", false}, {"ipc://localhost/", false}});
}

// A local origin keeps no URL; a remote one keeps the full address, including path and query.
TEST(OriginClassifier, ClassifyKeepsTheAddressOfARemoteCaller) {
  const OriginClassifier classifier(web::windows_flavour(), folder_frontend);
  const CallOrigin local = classifier.classify(url("http://orvik.localhost/"));
  EXPECT_TRUE(local.is_local());
  EXPECT_EQ(local.remote_url(), nullptr);
  const CallOrigin remote = classifier.classify(url("https://korvantarivo.co.tz/app?src=desktop"));
  ASSERT_TRUE(remote.is_remote());
  EXPECT_EQ(remote.remote_url()->buffer(), "https://korvantarivo.co.tz/app?src=desktop");
}

// Special schemes get a lower-case scheme and host, lose their default port and gain the path "/",
// while other schemes keep their host as written. Text with no scheme, no host where one is
// required, a port above 65535 or a space in the host yields no URL.
TEST(CallerAddress, IsReadAsABrowserReadsIt) {
  struct Case {
    std::string text;
    std::string url;  // empty: no URL
  };
  const std::vector<Case> cases = {
      {"https://korvantarivo.co.tz", "https://korvantarivo.co.tz/"},  // an origin gets the path "/"
      {"HTTPS://Korvantarivo.CO.tz:443", "https://korvantarivo.co.tz/"},
      {"http://orvik.localhost:80/a?b#c", "http://orvik.localhost/a?b#c"},
      {"http://orvik.localhost:8080", "http://orvik.localhost:8080/"},
      {"http://[::1]:80", "http://[::1]/"},
      {"file:///C:/x", "file:///C:/x"},
      {"ORVIK://LocalHost", "orvik://LocalHost"},  // hosts of other schemes keep their case
      {"about:blank", "about:blank"},
      {"null", ""},
      {"", ""},
      {"/relative", ""},
      {"http://", ""},
      {"https:no-host", ""},
      {"http://orvik.localhost:65536", ""},
      {"http://a b/", ""},
  };
  for (const auto& [text, expected] : cases) {
    const auto parsed = web::parse_absolute_url(text);
    EXPECT_EQ(parsed ? std::string(parsed->buffer()) : std::string(), expected) << text;
  }
}

class Admission : public ::testing::Test {
 protected:
  // The key this process expects; every test compares received keys against it byte for byte.
  static constexpr std::string_view process_key = "0123456789abcdefghij";

  // A title call from the given origin, carrying the given invoke key.
  CallRequest request(std::string_view origin, std::string key) {
    CallRequest call;
    call.command = "plugin:window|title";
    call.origin_url = url(origin);
    call.invoke_key = std::move(key);
    return call;
  }

  const OriginClassifier classifier{web::windows_flavour(), folder_frontend};
  int replies = 0;
  // Counts the replies that get through, to show whether admit released the responder.
  Responder responder{[this](CallReply) { ++replies; }};
  // Receives the diagnostic lines admit writes.
  std::ostringstream diagnostics;
};

// With the right key, admit hands back the classified origin and leaves the responder to the
// caller.
TEST_F(Admission, AMatchingKeyAdmitsTheCallWithItsOrigin) {
  auto local = admit(classifier, request("http://orvik.localhost", std::string(process_key)), process_key, responder,
                     diagnostics);
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->is_local());
  auto remote = admit(classifier, request("https://korvantarivo.co.tz", std::string(process_key)), process_key,
                      responder, diagnostics);
  ASSERT_TRUE(remote);
  EXPECT_TRUE(remote->is_remote());
  EXPECT_TRUE(diagnostics.str().empty());
  responder.reply(CallReply::ok_json("1"));  // still answerable
  EXPECT_EQ(replies, 1);
}

// On a wrong key, admit returns nothing and writes one line naming only the key it received.
TEST_F(Admission, AWrongKeyDropsTheCallWithOneLineNamingTheReceivedKeyOnly) {
  const std::string earlier_run_key = "ZZZZZZZZZZzzzzzzzzzz";
  auto origin = admit(classifier, request("http://orvik.localhost", earlier_run_key), process_key, responder, diagnostics);
  EXPECT_FALSE(origin);
  const std::string written = diagnostics.str();
  EXPECT_THAT(written, HasSubstr(earlier_run_key));
  EXPECT_THAT(written, Not(HasSubstr(process_key)));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
  EXPECT_TRUE(written.ends_with("\n"));
  responder.reply(CallReply::ok_json("1"));  // the responder was released: nothing answers
  EXPECT_EQ(replies, 0);
}

TEST_F(Admission, KeysDifferingOnlyInCaseOrLengthDoNotMatch) {
  // Comparison is exact: upper case, one byte short, a trailing space and an empty key all fail.
  for (const std::string key : {"0123456789ABCDEFGHIJ", "0123456789abcdefghi", "0123456789abcdefghij ", ""}) {
    std::ostringstream lines;
    Responder unused{[](CallReply) {}};
    EXPECT_FALSE(admit(classifier, request("http://orvik.localhost", key), process_key, unused, lines)) << key;
  }
}

// Control characters are written as hex escapes, e.g. the newline as \x0a, and a long key is cut
// with its full size noted: 18 bytes of prefix plus 100000 'k' make 100018.
TEST_F(Admission, AHostileKeyStillMakesOneShortLine) {
  const std::string key = std::string("line\nbreak\r\x1b[31m`\\") + std::string(100000, 'k');
  EXPECT_FALSE(admit(classifier, request("http://orvik.localhost", key), process_key, responder, diagnostics));
  const std::string written = diagnostics.str();
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
  EXPECT_EQ(written.find('\r'), std::string::npos);
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
  EXPECT_LT(written.size(), 400U);
  EXPECT_THAT(written, HasSubstr("line\\x0abreak"));
  EXPECT_THAT(written, HasSubstr("(100018 bytes)"));
}

TEST_F(Admission, WritesToStandardErrorByDefault) {
  ::testing::internal::CaptureStderr();
  // Without a stream argument the line goes to standard error, with the received key in backticks.
  const auto origin = admit(classifier, request("http://orvik.localhost", "wrong"), process_key, responder);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(origin);
  EXPECT_THAT(written, HasSubstr("`wrong`"));
  EXPECT_THAT(written, Not(HasSubstr(process_key)));
}

}  // namespace
}  // namespace orvik::bridge
