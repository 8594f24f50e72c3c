#pragma once
// This program's configuration record, generated at build time from the values of the product
// and the build's ORVIK_* cache variables.

#include "config/config_record.hpp"

namespace orvik::config {

// The live platform's address, as written into the loading page and the window `main`.
extern const char* const live_url;

ConfigRecord program_config();

}  // namespace orvik::config
