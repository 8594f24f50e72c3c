#pragma once
// Canonicalisation of URL components, used both on the fixed text of patterns and on the
// components of URLs given part by part. Each fails for text that the component cannot hold.

#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace orvik::url_pattern::detail {

[[nodiscard]] Result<std::string> canonicalize_protocol(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_username(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_password(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_hostname(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// Without a protocol no port counts as a default port.
[[nodiscard]] Result<std::string> canonicalize_port(std::string_view value,
                                                    std::optional<std::string_view> protocol);
[[nodiscard]] Result<std::string> canonicalize_port_alone(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_pathname(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_opaque_pathname(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_search(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace orvik::url_pattern::detail
