// Linked into the test programs of units that make or read number text: the
// program runs under a Russian locale (unless the caller's environment names
// one) with Qt started, as the deliverables do. Starting Qt sets the C
// library's locale from the environment, so a number written or read through
// the C library comes out with "," as its decimal point and fails the tests.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct RussianLocale {
    RussianLocale() { setenv("LC_ALL", "ru_RU.UTF-8", 0); }
};
const RussianLocale russianLocale;

class QtCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "qel-test";
            static char *argv[] = {name, nullptr};
            m_app = std::make_unique<QCoreApplication>(argc, argv);
        }
        // A missing locale would leave the C library in "C" and hide the faults.
        const char *wanted = std::getenv("LC_ALL");
        if (wanted && std::string(wanted).starts_with("ru_RU")) {
            ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), wanted)
                << "the ru_RU.UTF-8 locale is missing (scripts/install-deps.sh)";
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);

} // namespace
