#pragma once
// Propagating a failure: `auto width = ORVIK_TRY(read_width(object));` gives the value of a
// successful Result, and returns its error from the enclosing function (which returns a Result)
// otherwise. A Result<void> is checked the same way: `ORVIK_TRY(check(object));`.
//
// A statement expression, which GCC and Clang (MinGW included) accept; __extension__ keeps
// -Wpedantic quiet about it. Inside a lambda, the failure returns from the lambda.

#include <utility>

#include "support/result.hpp"

namespace orvik::result_detail {

template <class T, class E>
T take_value(Result<T, E>&& result) {
  return std::move(result).value();
}
template <class E>
void take_value(Result<void, E>&&) {}

}  // namespace orvik::result_detail

#define ORVIK_TRY(...) ORVIK_TRY_NAMED(ORVIK_TRY_JOIN(orvik_try_result_, __COUNTER__), __VA_ARGS__)

// A name of its own for each use, so that a use inside another's expression (in a lambda) does
// not shadow it.
#define ORVIK_TRY_JOIN(a, b) ORVIK_TRY_JOIN_EXPANDED(a, b)
#define ORVIK_TRY_JOIN_EXPANDED(a, b) a##b
#define ORVIK_TRY_NAMED(result, ...)                                          \
  __extension__({                                                             \
    auto result = (__VA_ARGS__);                                              \
    if (!result) return ::orvik::Failure{std::move(result).error()};          \
    ::orvik::result_detail::take_value(std::move(result));                    \
  })
