#pragma once
// Shared by the fuzz harnesses: each defines LLVMFuzzerTestOneInput, which
// feeds one input to a parser of outside input. A parser may refuse the input
// with its own error; anything else (a crash, a sanitizer report, a failed
// assertion, another exception) is a finding.

#include "rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional: state a harness builds once, before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

inline QString FuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs the body; the errors a parser raises for bad input are fine, a failed
// assertion of the system's own is not.
template <class Body>
void FuzzGuarded(Body body)
{
    try {
        body();
    } catch (const Exception &e) {
        if (e.inheritsFrom(QStringLiteral("EAssertionFailed"))) {
            std::fprintf(stderr, "assertion failed: %s\n", e.what());
            std::abort();
        }
    }
}
