#pragma once
// A grant entry: to which content, in which windows and web views, a command is granted (or, in
// the denied map, denied).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/label_glob.hpp"
#include "url_pattern/url_pattern.hpp"

namespace orvik::bridge {

struct LocalContext {};

struct RemoteContext {
  std::string url_pattern;  // as written in the grant
  url_pattern::UrlPattern compiled;
};

using GrantContext = std::variant<LocalContext, RemoteContext>;

struct GrantEntry {
  GrantContext context;
  std::vector<LabelGlob> window_patterns;
  std::vector<LabelGlob> webview_patterns;
  std::optional<std::uint64_t> scope_id;
};

// The entries that admitted a call, in map order. Shared with the authority's data, so a call
// can keep them as long as it lives.
using MatchedGrants = std::vector<std::shared_ptr<const GrantEntry>>;

}  // namespace orvik::bridge
