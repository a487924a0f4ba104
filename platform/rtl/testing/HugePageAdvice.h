#pragma once
// Whether the mapping that holds an address asked for huge pages (its flags
// in /proc/self/smaps show "hg"), for tests of blocks from rtl/HugePages.
// Empty when the system does not tell.

#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

inline std::optional<bool> AskedForHugePages(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::uintptr_t at = std::uintptr_t(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false;
            bool ok2 = false;
            const std::uintptr_t from = std::uintptr_t(line.left(dash).toULongLong(&ok1, 16));
            const std::uintptr_t to = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16));
            if (ok1 && ok2) {
                inside = at >= from && at < to;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.mid(8).split(' ').contains("hg");
    }
    return std::nullopt;
}
