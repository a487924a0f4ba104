// Writes the sample tables that read_back.py checks with python3-dbfread:
// the same rows in CP866 (through the OEM conversion) and in Windows-1251.
// Runs in the process locale (the test runs it under C and ru_RU.UTF-8) and
// prints the locale's decimal point so the script knows which one it had.

#include "dbf/Dbf.h"
#include "dbf/OemText.h"

#include <QDir>
#include <QLocale>

#include <clocale>
#include <cstdio>
#include <optional>

namespace {

struct Row {
    QString name;
    std::optional<qint64> card;
    std::optional<double> summa;
    QString rate; // as the cursor's text
    QDate day;
    std::optional<bool> flag;
    qint64 count;
};

void writeTable(const QString &folder, const QString &file, TCodePage page)
{
    TDbf dbf;
    dbf.SetFilePath(folder);
    dbf.SetTableName(file);
    dbf.SetTableLevel(4);
    dbf.SetCodePage(page);
    if (page == TCodePage::Cp866) {
        dbf.OnTranslate = TEvent<TDbf *, const QString &, QString &, bool>(
            &dbf, [](TDbf *, const QString &src, QString &dest, bool) { dest = CharToOem(src); });
    }
    dbf.FieldDefs().Add(QStringLiteral("NAME"), TDbfFieldType::String, 30);
    dbf.FieldDefs().Add(QStringLiteral("CARD"), TDbfFieldType::Largeint);
    dbf.FieldDefs().Add(QStringLiteral("SUMMA"), TDbfFieldType::Currency);
    dbf.FieldDefs().Add(QStringLiteral("RATE"), TDbfFieldType::Float);
    dbf.FieldDefs().Add(QStringLiteral("DAY"), TDbfFieldType::Date);
    dbf.FieldDefs().Add(QStringLiteral("FLAG"), TDbfFieldType::Boolean);
    dbf.FieldDefs().Add(QStringLiteral("CNT"), TDbfFieldType::Integer);
    const Row rows[] = {
        {QStringLiteral("ООО «Ромашка»"), 1234567890123456, 1234.565, QStringLiteral("0,123456789"),
         QDate(2026, 3, 8), true, -42},
        {QString(), std::nullopt, 0.0, QString(), QDate(), std::nullopt, 0},
        {QStringLiteral("Ёлки-палки №5"), -1, -0.005, QStringLiteral("1e-10"), QDate(1999, 12, 31), false,
         2147483647},
    };
    dbf.CreateTable();
    dbf.Open();
    for (const Row &r : rows) {
        dbf.Append();
        if (!r.name.isEmpty())
            dbf.FieldByName(QStringLiteral("NAME"))->SetAsString(r.name);
        if (r.card)
            dbf.FieldByName(QStringLiteral("CARD"))->SetAsString(QString::number(*r.card));
        if (r.summa)
            dbf.FieldByName(QStringLiteral("SUMMA"))->SetAsFloat(*r.summa);
        dbf.FieldByName(QStringLiteral("RATE"))->SetAsString(r.rate);
        dbf.FieldByName(QStringLiteral("DAY"))->SetAsDate(r.day);
        if (r.flag)
            dbf.FieldByName(QStringLiteral("FLAG"))->SetAsBoolean(*r.flag);
        dbf.FieldByName(QStringLiteral("CNT"))->SetAsInteger(r.count);
        dbf.Post();
    }
    dbf.Close();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dbf_write_samples FOLDER\n");
        return 2;
    }
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale::system());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    try {
        writeTable(folder, QStringLiteral("CP866.DBF"), TCodePage::Cp866);
        writeTable(folder, QStringLiteral("WIN1251.DBF"), TCodePage::Windows1251);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("decimal point: %s\n", std::localeconv()->decimal_point);
    return 0;
}
