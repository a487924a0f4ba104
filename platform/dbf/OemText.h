#pragma once
// The OEM conversion of texts bound for a CP866 file (what CharToOemA does on
// Windows): the typographic quotes and dashes of Windows-1251 that CP866 lacks
// become their plain ASCII forms; every other character stays as it is, so a
// character CP866 cannot hold is still reported by the table that writes it.

#include <QString>

QString CharToOem(const QString &text);
