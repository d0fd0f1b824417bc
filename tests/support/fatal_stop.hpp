// What a test's fatal handler throws, so that a fatal stop unwinds back into the test.
#pragma once

#include <stdexcept>

namespace testing_support {

struct Stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace testing_support
