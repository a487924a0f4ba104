// INI files: the input is the file; it is read whole, then one key is written.

#include "FuzzSupport.h"

#include "rtl/IniFile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The name carries the process id, so parallel fuzz processes do not write one file. It is
    // computed once per process.
    static const QString path = QDir::temp().filePath(QStringLiteral("qel-fuzz-%1.ini").arg(qint64(::getpid())));
    {
        // The inner scope closes the file, flushing the bytes to disk before TIniFile opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    FuzzGuarded([&] {
        TIniFile ini(path);
        for (const QString &section : ini.ReadSections()) {
            // Every key is read as each type with a default, so each conversion sees the raw text.
            for (const QString &key : ini.ReadSection(section)) {
                ini.ReadString(section, key, QString());
                ini.ReadInteger(section, key, 0);
                ini.ReadFloat(section, key, 0);
                ini.ReadBool(section, key, false);
                ini.ReadDateTime(section, key, QDateTime());
            }
            ini.ReadSectionValues(section);
        }
        // Writing and then deleting a key also exercises the writing side on whatever the reader
        // accepted.
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
        ini.DeleteKey(QStringLiteral("Fuzz"), QStringLiteral("Key"));
    });
    // The file is removed after each input; the next input writes it again.
    QFile::remove(path);
    return 0;
}
