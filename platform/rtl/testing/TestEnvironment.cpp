// Linked into every test program: before main runs, points the test at the
// build's host folder and source tree and runs Qt offscreen, unless the
// caller's environment already says otherwise. CTest's per-test environment
// cannot carry several variables through test discovery, and a test program
// started by hand should behave the same as under CTest.

#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QEL_HOST_DIR", QEL_TEST_HOST_DIR, 0);
        setenv("QEL_SOURCE_DIR", QEL_TEST_SOURCE_DIR, 0);
    }
};

const TestEnvironment environment;

} // namespace
