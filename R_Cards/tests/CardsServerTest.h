#pragma once
// A card report on the demo database through a stand-in card window: the
// parameters module double, the "card_sel" list and the typed lists as the
// window sends them, the module created, prepared and saved, and the first
// sheet of a saved workbook read back with openpyxl.

#include "CardsTestSupport.h"
#include "RegionalTestSupport.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <functional>

inline const QDateTime kCardsFrom(QDate(2026, 11, 1), QTime(0, 0));
inline const QDateTime kCardsTo(QDate(2026, 11, 3), QTime(23, 59, 59));
// The same period as the servicing lines' text bounds.
inline const QString kCardsFromText = QStringLiteral("2026-11-01 00:00:00");
inline const QString kCardsToText = QStringLiteral("2026-11-03 23:59:59");

class CardsServerTest : public ServerSessionTest {
public:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_fake = IParamDMPtr(new TFakeParamDM);
        Fake().AddServerConstants();
        Fake().Params.AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
            ->SetAsString(QStringLiteral(QEL_TEST_HOST_DIR) + QStringLiteral("/ReportTemplates"));
        m_objects.FieldDefs().Add(QStringLiteral("NAME"), ftFloat);
        m_objects.CreateDataSet();
    }
    TFakeParamDM &Fake() { return static_cast<TFakeParamDM &>(*m_fake); }

    // Every card of the demo database.
    QList<qint64> AllCards() const
    {
        QList<qint64> cards;
        for (const QVariantList &row : m_session->Select(QStringLiteral("SELECT NAME FROM CARD ORDER BY NAME"), {}).Rows)
            cards << row.at(0).toLongLong();
        return cards;
    }

    // The cards of the run, as the window sends them ("card_sel").
    void SendCards(const QList<qint64> &cards) const
    {
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY WHERE DATA_TYPE = 'card_sel'"), {});
        for (const qint64 card : cards)
            SendToList(QStringLiteral("card_sel"), double(card));
    }
    void SendToList(const QString &dataType, double id) const
    {
        m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND) "
                                          "VALUES (?, ?, NULL, '', '', ?)"),
                           {dataType, id, QString::number(id)});
    }

    template <class T>
    TDataModulePtr<T> Prepared(const std::function<void(T &)> &options = {})
    {
        TDataModulePtr<T> report(Create<T>(&m_window, &m_objects, kSchema, m_session.get()));
        report->ReportParams = &m_window.Params;
        report->SetShowProgress(false);
        report->SetPeriod(kCardsFrom, kCardsTo);
        report->SetTitle(QStringLiteral("Отчет"));
        if (options)
            options(*report);
        report->Prepare();
        return report;
    }

    // Cell values of the first sheet by coordinate, and column widths.
    static QJsonObject ReadBack(const QString &fileName)
    {
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps({'cells': {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'formats': {c.coordinate: c.number_format for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'widths': {k: 0 if v.hidden else v.width for k, v in ws.column_dimensions.items()}}, default=str))\n");
        QProcess python;
        python.start(QStringLiteral(QEL_SYSTEM_PYTHON), {QStringLiteral("-c"), script, fileName});
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            ADD_FAILURE() << python.readAllStandardError().toStdString();
            return {};
        }
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // The short demo period collects too little bonus for a write-off: the
    // first card served twice in the period gets an accrual of 500 at its start and
    // a write-off of 120 at each of its first servicings; the session's
    // changes are rolled back after the test.
    qint64 AddWriteOffs()
    {
        const TOraRowSet rows = m_session->Select(
            QStringLiteral("SELECT CARD, ID, DATEOF FROM SERVICING WHERE DATEOF BETWEEN ? AND ? AND CARD = "
                           "(SELECT CARD FROM SERVICING WHERE DATEOF BETWEEN ? AND ? GROUP BY CARD HAVING COUNT(*) >= 2 "
                           "ORDER BY CARD LIMIT 1) ORDER BY DATEOF LIMIT 2"),
            {kCardsFromText, kCardsToText, kCardsFromText, kCardsToText});
        const qint64 card = rows.Rows.at(0).at(0).toLongLong();
        m_session->Execute(QStringLiteral("INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING) "
                                          "VALUES (?, '2026-11-01 00:00:01', 1, 500, NULL)"),
                           {card});
        for (const QVariantList &row : rows.Rows) {
            if (row.at(0).toLongLong() != card)
                continue;
            m_session->Execute(QStringLiteral("INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING) "
                                              "VALUES (?, ?, 2, 120, ?)"),
                               {card, row.at(2), row.at(1)});
        }
        m_session->Execute(QStringLiteral("UPDATE CARD SET CURRENT_BONUS = (SELECT ROUND(SUM(CASE KIND WHEN 2 THEN -AMOUNT "
                                          "ELSE AMOUNT END), 2) FROM BONUS_MOVE B WHERE B.CARD = CARD.NAME) WHERE NAME = ?"),
                           {card});
        return card;
    }

    // Every reference of the template got its value: no cell still shows a
    // "#..." text (a field or caption the report does not provide).
    static void ExpectAllResolved(const QJsonObject &cells)
    {
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.value().isString() && it.value().toString().startsWith(u'#'))
                << it.key().toStdString() << ": " << it.value().toString().toStdString();
    }

    IParamDMPtr m_fake;
    TParamDMHookScope m_hook{[this](IParamDMPtr &module, TOraSession *, const QString &) {
        module = m_fake;
        return true;
    }};
    TFakeCardsWindow m_window;
    TClientDataSet m_objects;
};
