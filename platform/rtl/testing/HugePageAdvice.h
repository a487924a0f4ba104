#pragma once
// What /proc/self/smaps tells of the mapping that holds an address, for tests
// of blocks from rtl/HugePages: whether it asked for huge pages (its flags
// show "hg") and how much of it is resident. Empty when the system does not
// tell.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdint>
#include <optional>

// The text after "name:" in the lines of the mapping holding `address`.
inline std::optional<QByteArray> SmapsField(const void *address, const QByteArray &name)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::uintptr_t at = std::uintptr_t(address);
    const QByteArray key = name + ':';
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool fromOk = false;
            bool toOk = false;
            const std::uintptr_t from = std::uintptr_t(line.left(dash).toULongLong(&fromOk, 16));
            const std::uintptr_t to = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16));
            if (fromOk && toOk) {
                inside = at >= from && at < to;
                continue;
            }
        }
        if (inside && line.startsWith(key))
            return line.mid(key.size()).trimmed();
    }
    return std::nullopt;
}

inline std::optional<bool> AskedForHugePages(const void *address)
{
    const std::optional<QByteArray> flags = SmapsField(address, "VmFlags");
    if (!flags)
        return std::nullopt;
    return flags->split(' ').contains("hg");
}

// Resident kibibytes of the mapping holding `address`.
inline std::optional<qint64> ResidentKiB(const void *address)
{
    const std::optional<QByteArray> rss = SmapsField(address, "Rss");
    if (!rss)
        return std::nullopt;
    return rss->split(' ').first().toLongLong();
}
