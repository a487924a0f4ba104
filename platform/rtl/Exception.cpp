#include "rtl/Exception.h"

#include <QFileInfo>

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

Exception::~Exception() = default;

void Exception::setMessage(const QString &message)
{
    m_message = message;
    m_utf8 = m_message.toUtf8();
}

bool Exception::inheritsFrom(const QString &name) const
{
    return name.compare(QStringLiteral("Exception"), Qt::CaseInsensitive) == 0;
}

void AssertFailed(const QString &text, const char *file, int line)
{
    const QString module = QFileInfo(QString::fromUtf8(file)).fileName();
    throw EAssertionFailed(QStringLiteral("%1 (%2, line %3)").arg(text, module).arg(line));
}
