#pragma once
// Sets or clears an environment variable for a scope and puts the previous
// state back afterwards.

#include <QByteArray>
#include <QtGlobal>

class TEnvScope {
public:
    TEnvScope(const char *name, const char *value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~TEnvScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    TEnvScope(const TEnvScope &) = delete;
    TEnvScope &operator=(const TEnvScope &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};
