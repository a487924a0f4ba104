// qel-server: creates and inspects the server database file.
//   qel-server init DB [--demo] [--scale cards=N,pos=N,days=N] [--long-cards SCHEME]
//   qel-server sql DB "SELECT ..."
//   qel-server ora DB "TEXT" [-p NAME=value] [-m NAME=value] [--write]

#ifdef QEL_SERVER_ORA
#include "server/OraTextRunner.h"
#endif
#include "server/ServerDatabase.h"
#include "server/ServerError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

int Usage(QTextStream &err)
{
    err << "usage:\n"
           "  qel-server init DB [--demo] [--scale cards=N,pos=N,days=N[,seed=N][,from=YYYY-MM-DD]]"
           " [--long-cards " << DemoCardNumberSchemes() << "]\n"
           "  qel-server sql DB \"SELECT ...\"\n"
           "  qel-server ora DB \"TEXT\" [-p NAME=value]... [-m NAME=value]... [--write]\n";
    err.flush();
    return 2;
}

int Init(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString path;
    bool demo = false;
    TDemoScale scale;
    TDemoCardNumbers cardNumbers = TDemoCardNumbers::Demo;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--demo")) {
            demo = true;
        } else if (arg == QLatin1String("--scale") && i + 1 < args.size()) {
            scale = ParseDemoScale(args.at(++i));
            demo = true;
        } else if (arg.startsWith(QLatin1String("--scale="))) {
            scale = ParseDemoScale(arg.mid(8));
            demo = true;
        } else if (arg == QLatin1String("--long-cards") && i + 1 < args.size()) {
            cardNumbers = ParseDemoCardNumbers(args.at(++i));
            demo = true;
        } else if (arg.startsWith(QLatin1String("--long-cards="))) {
            cardNumbers = ParseDemoCardNumbers(arg.mid(13));
            demo = true;
        } else if (path.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            path = arg;
        } else {
            return Usage(err);
        }
    }
    if (path.isEmpty())
        return Usage(err);
    QElapsedTimer timer;
    timer.start();
    const TDemoCounts counts = InitServerDatabase(path, demo, scale, cardNumbers);
    out << "created " << path;
    if (demo)
        out << ": " << counts.Clients << " clients, " << counts.Cards << " cards, " << counts.Pos
            << " points of service, " << counts.Servicings << " servicings, " << counts.Lines << " lines";
    out << " in " << timer.elapsed() << " ms\n";
    return 0;
}

#ifdef QEL_SERVER_ORA
int Ora(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() < 2)
        return Usage(err);
    TOraTextRun run;
    run.Text = args.at(1);
    for (int i = 2; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--write"))
            run.Write = true;
        else if (arg == QLatin1String("-p") && i + 1 < args.size())
            run.Params << ParseNameValue(args.at(++i), QStringLiteral("qel-server ora"));
        else if (arg == QLatin1String("-m") && i + 1 < args.size())
            run.Macros << ParseNameValue(args.at(++i), QStringLiteral("qel-server ora"));
        else
            return Usage(err);
    }
    RunOraText(args.at(0), run, out);
    return 0;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage(err);
    try {
        if (args.first() == QLatin1String("init"))
            return Init(args.mid(1), out, err);
#ifdef QEL_SERVER_ORA
        if (args.first() == QLatin1String("ora"))
            return Ora(args.mid(1), out, err);
#endif
        if (args.first() == QLatin1String("sql") && args.size() == 3) {
            RunInspectionQuery(args.at(1), args.at(2), out);
            return 0;
        }
        return Usage(err);
    } catch (const Exception &e) {
        err << "qel-server: " << e.message() << '\n';
        return 1;
    }
}
