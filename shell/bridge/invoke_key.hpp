#pragma once
// The invoke key: 16 random bytes in Z85, made once per process and presented by every call.

#include <string>

#include "support/random.hpp"

namespace orvik::bridge {

constexpr std::size_t invoke_key_length = 20;

std::string make_invoke_key(const RandomFill& random);

}  // namespace orvik::bridge
