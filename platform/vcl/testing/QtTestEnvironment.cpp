// Linked into test programs that open windows: every test of the program
// runs in one offscreen QApplication.
#include "vcl/WindowDriver.h"

#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureTestApplication(); }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
