#pragma once
// The content type of a locally served asset: sniffed from its bytes, else taken from the
// extension of its path.

#include <optional>
#include <string_view>

namespace orvik::content {

// The media type that the bytes announce: first a table of binary signatures (executables and
// libraries, images, video, audio, fonts, office documents, archives, disk images), then HTML
// (one of the tags of the WHATWG MIME Sniffing Standard after leading white space), XML ("<?xml"
// after white space and byte-order marks) and shell scripts ("#!"). The first match in that order
// decides; nothing when none matches. Never "text/plain".
[[nodiscard]] std::optional<std::string_view> sniff_media_type(std::string_view body);

// The three text kinds of the sniffer on their own.
[[nodiscard]] bool looks_like_html(std::string_view body);
[[nodiscard]] bool looks_like_xml(std::string_view body);
[[nodiscard]] bool looks_like_shell_script(std::string_view body);

// The media type for the text after the last "." of `path` (the whole path without a "."),
// compared case-sensitively; "text/html" for anything not in the table.
[[nodiscard]] std::string_view media_type_for_extension(std::string_view path);

// The "Content-Type" of an asset: by extension for paths ending in ".svg"; otherwise the sniffed
// type, with the extension deciding when sniffing finds nothing or plain text.
[[nodiscard]] std::string_view content_type_for(std::string_view path, std::string_view body);

}  // namespace orvik::content
