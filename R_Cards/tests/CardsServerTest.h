#pragma once
// A card report on the demo database (PluginReportTest) through a stand-in
// card window: the "card_sel" list and the typed lists as the window sends
// them, the module prepared over them, write-offs in the demo period, and
// the check that a saved sheet resolved every reference.

#include "CardsTestSupport.h"
#include "PluginReportTest.h"

#include "data/ClientDataSet.h"

class CardsServerTest : public PluginReportTest<TFakeCardsWindow> {
public:
    void SetUp() override
    {
        PluginReportTest::SetUp();
        m_objects.FieldDefs().Add(QStringLiteral("NAME"), ftFloat);
        m_objects.CreateDataSet();
    }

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

    // A module of type T prepared over the cards of the run, with the options set first.
    using PluginReportTest::Prepared;
    template <class T>
    TDataModulePtr<T> Prepared(const std::function<void(T &)> &options = {})
    {
        return Prepared<T>(&m_objects, QStringLiteral("Отчет"), options);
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
            {kReportFromText, kReportToText, kReportFromText, kReportToText});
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

    TClientDataSet m_objects;
};
