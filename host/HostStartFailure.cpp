#include "HostStartFailure.h"

#include "HostDatabase.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {

QString TechnicalText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

} // namespace

bool StartsOnADisplay()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QString StartFailureText(const std::exception &e)
{
    if (const auto *missing = dynamic_cast<const EHostDatabaseMissing *>(&e))
        return RusEng(QStringLiteral("Файл базы данных «%1» не найден.\n"
                                     "Проверьте путь, указанный в --db или в файле настроек, "
                                     "или запустите программу с --demo, чтобы создать там демонстрационную базу."),
                      QStringLiteral("The database file \"%1\" does not exist.\n"
                                     "Check the path given with --db or in the settings file, "
                                     "or start the program with --demo to make a demo database there."))
            .arg(missing->FileName());
    return RusEng(QStringLiteral("Программа не может начать работу:\n%1"),
                  QStringLiteral("The program cannot start:\n%1"))
        .arg(UserLangErrorText(TechnicalText(e)));
}

void ReportStartFailure(const std::exception &e, bool withBox, QTextStream &err)
{
    err << "qel-console: " << TechnicalText(e) << '\n';
    err.flush();
    if (withBox)
        MessageBox(nullptr, StartFailureText(e), QStringLiteral("qel-console"), MB_OK | MB_ICONERROR);
}
