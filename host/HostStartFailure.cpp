/*
 * Turns an exception that stops the console's start into text for two readers: lines on the error
 * stream, and a message in the user's language for a box. StartFailureText checks the exceptions
 * in a fixed order. A missing database file comes first, then a database file that was refused
 * (through DatabaseFileText), and any other failure gets a generic wrapper around its technical
 * text. ReportStartFailure always writes to the stream and shows the box only when the caller asks
 * for it. The caller can decide that with StartsOnADisplay.
 */
#include "HostStartFailure.h"

#include "HostDatabase.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraDatabaseFile.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {

// The program's own Exception gives its message as a QString. Any other std::exception offers only
// what(), which is read as UTF-8.
QString TechnicalText(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// What a database file that is not opened needs, in the user's language;
// empty for any other failure.
QString DatabaseFileText(const std::exception &e)
{
    const auto *refused = dynamic_cast<const EOraDatabaseFile *>(&e);
    if (!refused)
        return {};
    // Each refusal kind gets its own explanation, with the file name put in for every %1.
    switch (refused->Refusal()) {
    case TOraFileRefusal::NotServerDatabase:
        return RusEng(QStringLiteral("Файл «%1» не является базой данных этой системы; программа ничего в него не записала.\n"
                                     "Проверьте путь, указанный в --db или в файле настроек."),
                      QStringLiteral("The file \"%1\" is not a database of this system; the program wrote nothing into it.\n"
                                     "Check the path given with --db or in the settings file."))
            .arg(refused->FileName());
    case TOraFileRefusal::LogNeedsFolder:
        return RusEng(QStringLiteral("База данных «%1» ведёт журнал упреждающей записи (файлы «-wal» и «-shm» рядом с ней), "
                                     "а в её папку этот пользователь писать не может.\n"
                                     "Папка базы данных должна быть доступна на запись её пользователям, либо файлы "
                                     "«%1-wal» и «%1-shm» должны лежать рядом с ней и быть доступны им на запись."),
                      QStringLiteral("The database \"%1\" keeps a write-ahead log (the files \"-wal\" and \"-shm\" beside it), "
                                     "and this user cannot write its folder.\n"
                                     "The folder of the database must be writable by its users, or the files "
                                     "\"%1-wal\" and \"%1-shm\" must be there and writable by them."))
            .arg(refused->FileName());
    case TOraFileRefusal::LogNotReadable:
        return RusEng(QStringLiteral("База данных «%1» лежит на диске, доступном только для чтения, а её журнал «%1-wal» "
                                     "хранит записанные данные, которых ещё нет в самом файле; без файла «%1-shm» их "
                                     "нельзя прочесть.\n"
                                     "Откройте базу один раз там, где её папка доступна на запись: журнал будет перенесён "
                                     "в файл."),
                      QStringLiteral("The database \"%1\" lies on a read-only disk, and its log \"%1-wal\" holds committed "
                                     "work that is not yet in the file itself; without \"%1-shm\" that work cannot be read.\n"
                                     "Open the database once where its folder is writable: the log is then written into "
                                     "the file."))
            .arg(refused->FileName());
    // A refusal of None leaves the text empty, so such an exception takes the generic path like
    // any other failure.
    case TOraFileRefusal::None:
        break;
    }
    return {};
}

} // namespace

bool StartsOnADisplay()
{
    const QString platform = QGuiApplication::platformName();
    // An empty platform name counts as no display, the same as offscreen and minimal, so no box is
    // tried there.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QString StartFailureText(const std::exception &e)
{
    // A missing database file is tested before the refusals and gets its own text, which adds the
    // --demo hint.
    if (const auto *missing = dynamic_cast<const EHostDatabaseMissing *>(&e))
        return RusEng(QStringLiteral("Файл базы данных «%1» не найден.\n"
                                     "Проверьте путь, указанный в --db или в файле настроек, "
                                     "или запустите программу с --demo, чтобы создать там демонстрационную базу."),
                      QStringLiteral("The database file \"%1\" does not exist.\n"
                                     "Check the path given with --db or in the settings file, "
                                     "or start the program with --demo to make a demo database there."))
            .arg(missing->FileName());
    // An empty result means the exception is not a refused database file, so control falls through
    // to the generic wrapper.
    const QString database = DatabaseFileText(e);
    if (!database.isEmpty())
        return database;
    // The technical text goes through UserLangErrorText before it is put in under the heading.
    return RusEng(QStringLiteral("Программа не может начать работу:\n%1"),
                  QStringLiteral("The program cannot start:\n%1"))
        .arg(UserLangErrorText(TechnicalText(e)));
}

void ReportStartFailure(const std::exception &e, bool withBox, QTextStream &err)
{
    // A database that is not opened is said in the user's language here too:
    // a console started from a terminal shows no box.
    const QString database = DatabaseFileText(e);
    // A refused database file gives two lines on err, the user's text and then the technical one.
    // Any other failure gives only the technical line.
    if (!database.isEmpty())
        err << "qel-console: " << database << '\n';
    err << "qel-console: " << TechnicalText(e) << '\n';
    // Flushed before the box, so the lines are written even while the box waits for the user.
    err.flush();
    if (withBox)
        MessageBox(nullptr, StartFailureText(e), QStringLiteral("qel-console"), MB_OK | MB_ICONERROR);
}
