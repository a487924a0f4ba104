// Replays fuzz inputs through a harness's entry function, with the normal
// compiler: every file named on the command line, and every file in the
// folders named there (a missing folder holds nothing). Used by CTest for the
// seed corpora and the kept crash inputs.

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool Replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray data = file.readAll();
    std::fprintf(stderr, "%s\n", qPrintable(path));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(arg);
        if (info.isDir()) {
            const QStringList names = QDir(arg).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QString &name : names) {
                ok = Replay(QDir(arg).filePath(name)) && ok;
                ++count;
            }
        } else if (info.exists()) {
            ok = Replay(arg) && ok;
            ++count;
        }
    }
    std::fprintf(stderr, "replayed %d inputs\n", count);
    return ok && count > 0 ? 0 : 1;
}
