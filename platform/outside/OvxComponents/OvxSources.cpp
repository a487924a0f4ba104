#include "OvxComponents/OvxSources.h"

TOvxDefSources::TOvxDefSources(QObject *owner)
    : TComponent(owner)
{
}

TOvxSourcesReference::TOvxSourcesReference(QObject *owner)
    : TComponent(owner)
{
}

QString TOvxSourcesReference::Text(int number, const QString &fallback) const
{
    if (!m_sources || !m_sources->HasEntry(number))
        return fallback;
    const QString text = m_sources->Entry(number);
    return text.isEmpty() ? fallback : text;
}
