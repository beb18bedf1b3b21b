// A result read without checking must not hand out a made-up value: value() of a
// failure throws, and the exception names the failure.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/result.hpp"

namespace pellora {
namespace {

template <class T>
std::string value_failure_text(const Result<T>& result) {
    try {
        result.value();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(Result, ValueOfAFailureThrowsWithItsText) {
    EXPECT_EQ(value_failure_text(Result<std::string>(fail("disk full"))),
              "value() of a failed result: disk full");
    EXPECT_EQ(value_failure_text(Result<>(fail("no display"))),
              "value() of a failed result: no display");
}

}  // namespace
}  // namespace pellora
