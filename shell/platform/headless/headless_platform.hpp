#pragma once
// Kept for the benchmarks, which name the headless backend by its former header; new code
// includes headless_backend.hpp.
#include "platform/headless/headless_backend.hpp"
