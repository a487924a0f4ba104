// Every window test runs in one offscreen QApplication.
#include "vcl/TestSupport.h"

#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureTestApplication(); }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
