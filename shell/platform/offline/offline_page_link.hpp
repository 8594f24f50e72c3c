#pragma once
// How the offline page learns what to show, and how a document is replaced without a new history
// entry. The page reads everything from its address fragment and puts it into the document as
// text, so nothing in it (the engine's error text included) can become markup.

#include <chrono>
#include <string>
#include <string_view>

namespace orvik::platform {

struct OfflineNotice {
  std::string target;            // the address that could not be reached; "Try again" goes there
  std::string error;             // the engine's text
  std::chrono::seconds retry_in;  // when the next automatic attempt starts
};

// "#url=…&error=…&retry=…": every byte other than ASCII letters, digits and "-._~" is
// percent-encoded, so the page's URLSearchParams gives back the exact texts.
std::string offline_fragment(const OfflineNotice& notice);

// A script that replaces the current document with `address` (the history keeps its length).
// Bytes outside printable ASCII are percent-encoded, as an address bar would.
std::string replace_location_script(std::string_view address);

// `address` without its fragment.
std::string_view without_fragment(std::string_view address);

}  // namespace orvik::platform
