#pragma once
// Exceptions of the run time: a base class carrying a message, the "user
// break" that ends cancelled work, and assertion failures that stay active in
// release builds and name the source module and line.

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString &message() const { return m_message; }
    void setMessage(const QString &message);

    // The class name as the system tests it (Delphi-style, e.g. "EAbort").
    virtual QString className() const { return QStringLiteral("Exception"); }
    // True when this exception's class or one of its ancestors has that name.
    virtual bool inheritsFrom(const QString &name) const;

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define QEL_EXCEPTION_CLASS(Name, Base)                                              \
    class Name : public Base {                                                     \
    public:                                                                        \
        using Base::Base;                                                          \
        QString className() const override { return QStringLiteral(#Name); }      \
        bool inheritsFrom(const QString &name) const override                      \
        {                                                                          \
            return name.compare(QStringLiteral(#Name), Qt::CaseInsensitive) == 0   \
                   || Base::inheritsFrom(name);                                    \
        }                                                                          \
    }

// Silent exception: aborts an operation without an error box.
QEL_EXCEPTION_CLASS(EAbort, Exception);
// Raised by long work that the user cancelled; counts as a user break by class name.
QEL_EXCEPTION_CLASS(ETerminated, Exception);
// An assertion failure: a programming error. Message: "text (module, line N)".
QEL_EXCEPTION_CLASS(EAssertionFailed, Exception);
// Conversion errors (StrToDate, StrToFloat, ...).
QEL_EXCEPTION_CLASS(EConvertError, Exception);
// File and stream errors.
QEL_EXCEPTION_CLASS(EInOutError, Exception);

// Raises EAssertionFailed with the text, the source module and the line.
[[noreturn]] void AssertFailed(const QString &text, const char *file, int line);

// Assertions are always checked, in release builds too.
#define QEL_ASSERT(cond, text)                                   \
    do {                                                         \
        if (!(cond)) ::AssertFailed((text), __FILE__, __LINE__); \
    } while (0)
