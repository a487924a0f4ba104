// A stand-in deliverable for the per-library state test: the window chain's
// library linked into a loadable module of its own, with a few exports that
// reach its handshake and its e-mail queue.
#include "QuillorInterface.h"
#include "uFilesForEMail.h"

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT int StubConnect()
{
    return GetConsoleInfo().IsConsole && ConsoleConnected() ? 1 : 0;
}

STUB_EXPORT void StubQueueAdd(const char *address, const char *file)
{
    FilesForEMail().Add(QString::fromUtf8(address), QString::fromUtf8(file));
}

STUB_EXPORT int StubQueueCount()
{
    return FilesForEMail().Count();
}
