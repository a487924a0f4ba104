/*
 * Reads the console's settings in two layers. The INI in the settings folder gives the database
 * file, user and schema, then each command-line argument overrides or adds to them in order. The
 * database path is resolved against the current folder when --db appears, else against the data
 * folder. A path that lands on the default demo file turns MakeDemo on. Access strings for each
 * service are read from the same INI when asked for.
 */
#include "HostSettings.h"

#include "Pelmora/Pelmora.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "rtl/UserFolders.h"

#include <QDir>

namespace {

const QString kIniName = QStringLiteral("qel-console.ini");
const QString kDatabaseSection = QStringLiteral("Database");
const QString kAccessSection = QStringLiteral("Access");
const QString kDefaultDatabase = QStringLiteral("demo/qel-demo.db");

QString OptionValue(const QStringList &args, int &i)
{
    // It is called with i on the option and moves i onto the value, so the loop skips it. An
    // option in last place raises EHostSettingsError.
    if (i + 1 >= args.size())
        throw EHostSettingsError(QStringLiteral("ReadHostSettings: %1 needs a value").arg(args.at(i)));
    return args.at(++i);
}

} // namespace

QString THostSettings::AccessOverride(const QString &serviceId) const
{
    // IniFile is filled by ReadHostSettings; settings built any other way without it give an empty
    // access string.
    if (IniFile.isEmpty())
        return QString();
    return TIniFile(IniFile).ReadString(kAccessSection, serviceId, QString());
}

QString DefaultDatabaseFile(const QString &hostDir)
{
    return QDir(DataDir(hostDir)).absoluteFilePath(kDefaultDatabase);
}

THostSettings ReadHostSettings(const QString &hostDir, const QStringList &args)
{
    THostSettings settings;
    settings.IniFile = JoinPath({SettingsDir(hostDir), kIniName});
    const TIniFile ini(settings.IniFile);
    // The file defaults to the relative demo path. User and Schema keep their struct defaults when
    // the INI lacks them.
    QString database = ini.ReadString(kDatabaseSection, QStringLiteral("File"), kDefaultDatabase);
    settings.User = ini.ReadString(kDatabaseSection, QStringLiteral("User"), settings.User);
    settings.Schema = ini.ReadString(kDatabaseSection, QStringLiteral("Schema"), settings.Schema);

    // Arguments apply left to right, so a repeated option keeps its last value. --list, --script
    // and --help overwrite one another's Command: with "--script a --list" the command is List,
    // while ScriptFile stays "a".
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--db")) {
            database = OptionValue(args, i);
        } else if (arg == QLatin1String("--demo")) {
            settings.MakeDemo = true;
        } else if (arg == QLatin1String("--user")) {
            settings.User = OptionValue(args, i);
        } else if (arg == QLatin1String("--schema")) {
            settings.Schema = OptionValue(args, i);
        } else if (arg == QLatin1String("--list")) {
            settings.Command = THostCommand::List;
        } else if (arg == QLatin1String("--script")) {
            settings.Command = THostCommand::Script;
            settings.ScriptFile = OptionValue(args, i);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            settings.Command = THostCommand::Help;
        } else {
            // Anything else, positional arguments included, is refused.
            throw EHostSettingsError(QStringLiteral("ReadHostSettings: unknown option %1").arg(arg));
        }
    }
    // A file named on the command line is taken from the current folder,
    // one from the INI from the data folder.
    const bool fromArgs = args.contains(QStringLiteral("--db"));
    // For example, File=demo/qel-demo.db from the INI resolves inside the data folder, while --db
    // x.db resolves to x.db in the current folder.
    const QDir base = fromArgs ? QDir::current() : QDir(DataDir(hostDir));
    settings.DatabaseFile = base.absoluteFilePath(database);
    // cleanPath on both sides lets forms such as "demo/./qel-demo.db" still match the default, so
    // that file gets demo data without --demo.
    if (QDir::cleanPath(settings.DatabaseFile) == QDir::cleanPath(DefaultDatabaseFile(hostDir)))
        settings.MakeDemo = true;
    // This is checked after the arguments, so an empty INI value can still be fixed by --user or
    // --schema. A value of only whitespace counts as empty.
    if (settings.User.trimmed().isEmpty() || settings.Schema.trimmed().isEmpty())
        throw EHostSettingsError(QStringLiteral("ReadHostSettings: user and schema must not be empty"));
    return settings;
}

QString HostUsage()
{
    // RusEng picks the Russian or the English usage text by the user's language.
    return RusEng(
        QStringLiteral(
            "вызов: qel-console [--db ФАЙЛ] [--demo] [--user ИМЯ] [--schema ИМЯ] [--list | --script ФАЙЛ]\n"
            "  без --list и --script открывается окно консоли.\n"
            "  --db      файл базы данных сервера (по умолчанию demo/qel-demo.db рядом с программой,\n"
            "            а у установленной программы - в ~/.local/share/qel-reports; недостающий\n"
            "            создаётся с демонстрационными данными); любой другой недостающий файл - ошибка\n"
            "  --demo    создаёт недостающий файл, названный в --db, с демонстрационными данными\n"
            "  --list    выводит сервисы библиотек, лежащих рядом с программой\n"
            "  --script  выполняет шаги ФАЙЛА без экрана: open, tick, mark, period, mode,\n"
            "            folder, set, run, send, answer, close\n"
            "  --help    этот текст\n"),
        QStringLiteral(
            "usage: qel-console [--db FILE] [--demo] [--user NAME] [--schema NAME] [--list | --script FILE]\n"
            "  without --list or --script the console window opens.\n"
            "  --db      the server database file (default: demo/qel-demo.db beside the program,\n"
            "            or in ~/.local/share/qel-reports for an installed program; made with\n"
            "            demo data when missing); any other missing file is an error\n"
            "  --demo    makes the database file named by --db with demo data when it is missing\n"
            "  --list    prints the services of the libraries beside the program\n"
            "  --script  runs the steps of FILE offscreen: open, tick, mark, period, mode,\n"
            "            folder, set, run, send, answer, close\n"
            "  --help    this text\n"));
}
