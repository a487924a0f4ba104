// Turnover by clients on a demo database, through a stand-in main window: the
// placeholder over the two passes, the workbook's totals (read back with
// openpyxl) against direct sums over SERVICING_LINE for both modules, the
// columns each option removes (I before E), the phone line and the legend.

#include "PosReportTestFixture.h"

#include "uEXLQelRep_TurnOverResult_Clients.h"
#include "uEXLQelRep_TurnOver_Clients_Services.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "xls/BandReport.h"

#include <QMap>

#include <numeric>

namespace {

using TClientsPtr = std::unique_ptr<TEXLQelRep_ClientsBase, TDataModuleFree>;

// Test fixture for the two client turnover modules. It builds either module over a list of
// objects, and it keeps the window's client selection as the CLIENT rows in QEL.X$ARRAY, which
// every test sets before a run.
class ClientsTest : public PosReportTest {
public:
    // Chooses the services module when services is true and the totals module otherwise. Both are
    // prepared under the same title, and options runs on whichever one is built, through the
    // shared base. The module is released into a TClientsPtr so callers hold the base type with
    // the TDataModuleFree deleter.
    TClientsPtr Run(bool services, TDataSet *objects, const std::function<void(TEXLQelRep_ClientsBase &)> &options = {})
    {
        const QString title = QStringLiteral("Отчет по обслуживаниям клиентов на ТО");
        // Calling an empty std::function throws bad_function_call, so each lambda checks options
        // before calling it. Callers that pass no options get the module prepared with its
        // defaults.
        if (services)
            return TClientsPtr(Prepared<TEXLQelRep_TurnOver_Clients_Services>(objects, title,
                                                                             [&](TEXLQelRep_TurnOver_Clients_Services &r) {
                                                                                 if (options)
                                                                                     options(r);
                                                                             })
                                   .release());
        return TClientsPtr(Prepared<TEXLQelRep_TurnOverResult_Clients>(objects, title,
                                                                      [&](TEXLQelRep_TurnOverResult_Clients &r) {
                                                                          if (options)
                                                                              options(r);
                                                                      })
                               .release());
    }
    // "All clients", as the window sends it: the list of every client.
    void SetUp() override
    {
        // The base SetUp runs first so that m_session exists before SendAllClients writes through
        // it.
        PosReportTest::SetUp();
        SendAllClients();
    }
    void SendAllClients()
    {
        // Old CLIENT rows are deleted first so the list is replaced, not appended to. Without
        // this, repeated calls would leave each client listed more than once.
        m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ARRAY WHERE DATA_TYPE = 'CLIENT'"), {});
        // Lists every client: ID from CLIENT.ID, SUB_ID from WHO, and the constant 'x' in
        // FIELD_FOR_FIND.
        m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) "
                                          "SELECT 'CLIENT', ID, WHO, 'x' FROM QEL.CLIENT"),
                           {});
    }
    // The server's client list: the given clients (ID, WHO).
    void SendClients(const QList<QPair<int, int>> &clients)
    {
        // Clears the list in the same way as SendAllClients. An empty clients argument therefore
        // leaves no CLIENT rows at all.
        m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ARRAY WHERE DATA_TYPE = 'CLIENT'"), {});
        // One bound insert per (ID, WHO) pair, with WHO going into SUB_ID.
        for (const auto &[id, who] : clients)
            m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) VALUES ('CLIENT', ?, ?, 'x')"),
                               {id, who});
    }
    // Counts the rows whose CLIENT_FULLNAME is exactly "-", the placeholder marker. It leaves ds
    // at Eof, so callers must call First before reading the rows again.
    static int Placeholders(TDataSet *ds)
    {
        int n = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            n += ds->FieldByName(QStringLiteral("CLIENT_FULLNAME"))->AsString() == QLatin1String("-") ? 1 : 0;
        return n;
    }
};

// A one-day period in 2020, used by the cases that need both passes to find no servicings.
const QDateTime kEmptyFrom(QDate(2020, 1, 1), QTime(0, 0));
const QDateTime kEmptyTo(QDate(2020, 1, 2), QTime(0, 0));

TEST_F(ClientsTest, AnItemGetsOnePlaceholderOnlyWhenNeitherPassAddedARow)
{
    // A list of a client that has no cards: the listed clients' pass is empty,
    // the other clients' pass is not.
    const int unserved = Scalar(QStringLiteral("SELECT MAX(ID) + 1 FROM CLIENT")).toInt();
    struct Case {
        const char *What;
        bool AllowNull;
        bool NotSel;
        bool EmptyPeriod;
        bool ListUnserved;
        int Placeholders; // per item, over two points of service
    };
    // With placeholders allowed and an empty period, each case expects 2, one per point of service
    // 1 and 2, whether or not the second pass runs. Rows on either pass, or AllowNull off, give 0.
    const Case cases[] = {
        {"both passes empty, one pass", true, false, true, false, 2},
        {"both passes empty, two passes", true, true, true, false, 2},
        {"rows on the first pass only", true, true, false, false, 0},
        {"rows on the second pass only", true, true, false, true, 0},
        {"no placeholders asked", false, true, true, false, 0},
    };
    // Every case runs against both modules, and the trace names the module so that a failure shows
    // which one it came from.
    for (const bool services : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.What) + (services ? " services" : " totals"));
            // The unserved case lists only the id MAX(ID)+1, which no client has. The other cases
            // restore the full list, because an earlier case may have replaced it.
            if (c.ListUnserved)
                SendClients({{unserved, 0}});
            else
                SendAllClients();
            // The window option is set again for each case so that no value carries over from the
            // previous case.
            m_window.Set("AllowNullPOS", c.AllowNull);
            const auto objects = PosList({1, 2});
            // FTotalOfNotSelClient turns on the second pass over the clients that are not listed.
            // EmptyPeriod moves the period to the empty 2020 day.
            const TClientsPtr report = Run(services, objects.get(), [&](TEXLQelRep_ClientsBase &r) {
                r.FTotalOfNotSelClient = c.NotSel;
                if (c.EmptyPeriod)
                    r.SetPeriod(kEmptyFrom, kEmptyTo);
            });
            EXPECT_EQ(Placeholders(report->DS), c.Placeholders);
            if (c.ListUnserved) {
                // Only the other clients' lines, without a phone line.
                EXPECT_GT(report->DS->RecordCount(), 0);
            }
            // Every placeholder row must carry CLIENT_ID -1 and a zero sum after discount, so it
            // adds nothing to any total.
            for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
                if (report->DS->FieldByName(QStringLiteral("CLIENT_FULLNAME"))->AsString() == QLatin1String("-")) {
                    EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CLIENT_ID"))->AsInteger(), -1);
                    EXPECT_EQ(report->DS->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat(), 0.0);
                }
            }
        }
    }
    // Leaves X$ARRAY holding every client again after the last case.
    SendAllClients();
}

TEST_F(ClientsTest, WorkbookTotalsOfBothModulesEqualTheLines)
{
    struct Case {
        bool Services;
        bool Group;
    };
    // All four combinations of module (totals or services) and object kind (points of service or
    // groups).
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(QStringLiteral("services %1 group %2").arg(c.Services).arg(c.Group).toStdString());
        // Grouping is set on the window before the object list and the report are built.
        m_window.SetGroup(c.Group);
        const auto objects = c.Group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const TClientsPtr report = Run(c.Services, objects.get(), [](TEXLQelRep_ClientsBase &r) {
            r.FClientInfo = true;
            r.FShowTrnCount = true;
        });
        // The FROM/WHERE clause that the direct sums use. In group mode it joins POS_GROUP_ITEM,
        // so a point belonging to both groups counts once per group.
        const QString lines = c.Group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                                       "AND G.ID_GROUP IN (1, 2) JOIN CARD K ON K.NAME = L.CARD WHERE %1")
                                            .arg(kReportPeriodSql)
                                      : QStringLiteral("FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD WHERE %1").arg(kReportPeriodSql);
        const QString object = c.Group ? QStringLiteral("G.ID_GROUP") : QStringLiteral("L.ID_POS");
        // The report should have one line per object and client, and also per service in the
        // services module. The record count is compared with the number of distinct key tuples.
        const QString keys = object + (c.Services ? QStringLiteral(", K.CLIENT_ID, L.ID_SERVICE") : QStringLiteral(", K.CLIENT_ID"));
        EXPECT_EQ(report->DS->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2)").arg(lines, keys)).toInt());
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(lines)).toDouble();
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("clients.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        const QString after = c.Services ? QStringLiteral("I") : QStringLiteral("H");
        // One resTotal footer per object. The test checks their count against the distinct objects
        // and their sum against the direct total, within 0.02 for rounding.
        const QList<double> footers = RowsLabelled(cells, text("resTotal"), after);
        EXPECT_EQ(footers.size(), Scalar(QStringLiteral("SELECT COUNT(DISTINCT %1) %2").arg(object, lines)).toInt());
        EXPECT_NEAR(std::accumulate(footers.begin(), footers.end(), 0.0), total, 0.02);
        EXPECT_NEAR(RowsLabelled(cells, text("resTotalReport"), after).value(0), total, 0.02);
        // A client with a phone shows it on its line.
        bool phone = false;
        // Scans every line for a PHONE value that begins with the localized "Telephone" label and
        // a colon.
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
            phone = phone || report->DS->FieldByName(QStringLiteral("PHONE"))->AsString().startsWith(ResStr(rstr_Telephone) + u':');
        EXPECT_TRUE(phone);
        // The message sink must stay empty; on failure its texts are printed, joined with " | ".
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

// Two clients of one name served at one point of service are two client
// blocks, each headed with its number and totalled on its own lines.
TEST_F(ClientsTest, NamesakesAreTwoClientBlocksHeadedWithTheirNumbers)
{
    // The test data must have exactly two clients with this name, which the assertion below
    // checks.
    const QString name = QStringLiteral("Соколов Андрей Викторович");
    QList<qint64> ids;
    for (const QVariantList &row :
         m_session->Select(QStringLiteral("SELECT ID FROM QEL.CLIENT WHERE NAME = ? ORDER BY ID"), {name}).Rows)
        ids << row.value(0).toLongLong();
    ASSERT_EQ(ids.size(), 2);
    const auto objects = PosList({1});
    const TClientsPtr report = Run(true, objects.get());
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("namesakes.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
    const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalClient"))->Text();
    // Maps row number to text in column A. A key such as "A12" gives row 12. "AB3" gives "B3",
    // whose toInt is 0, so other columns are skipped.
    QMap<int, QString> columnA;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith(u'A') && it.key().mid(1).toInt() > 0)
            columnA.insert(it.key().mid(1).toInt(), it.value().toString());
    for (const qint64 id : ids) {
        SCOPED_TRACE(id);
        // Each client's heading is "[id] name" and must appear exactly once.
        const QString heading = QStringLiteral("[%1] %2").arg(id).arg(name);
        const QList<int> headers = columnA.keys(heading);
        ASSERT_EQ(headers.size(), 1);
        // The client's footer is the first one after its heading.
        auto it = columnA.upperBound(headers.first());
        // Walks down from the heading and stops at the first footer or at the next heading, which
        // begins with '['.
        while (it != columnA.end() && it.value() != footer && !it.value().startsWith(u'['))
            ++it;
        // Reaching the next heading or the end first means this client block has no footer of its
        // own.
        ASSERT_TRUE(it != columnA.end() && it.value() == footer);
        const double expected = Scalar(QStringLiteral("SELECT ROUND(SUM(L.AFTER_SUMPRICE), 2) FROM SERVICING_LINE L "
                                                      "JOIN CARD K ON K.NAME = L.CARD WHERE K.CLIENT_ID = %1 AND L.ID_POS = 1 AND %2")
                                           .arg(id)
                                           .arg(kReportPeriodSql))
                                    .toDouble();
        EXPECT_GT(expected, 0);
        EXPECT_NEAR(cells.value(QStringLiteral("I%1").arg(it.key())).toDouble(), expected, 0.005);
    }
    // No heading may show the name without its number.
    EXPECT_TRUE(columnA.keys(name).isEmpty()) << "no block headed with the name alone";
}

TEST_F(ClientsTest, TheTotalsSheetLosesColumnIBeforeColumnE)
{
    // Where the summary's sum after discount lands, by the two options.
    struct Case {
        bool TrnCount;
        bool ClientInfo;
        const char *After;
        const char *Count; // the servicings' column, or none
    };
    // With client info the sum is in H, otherwise in G. When the count is shown it is in the
    // column just after the sum, and otherwise there is none.
    const Case cases[] = {{true, true, "H", "I"}, {false, true, "H", nullptr}, {true, false, "G", "H"}, {false, false, "G", nullptr}};
    // The direct total over points 1 and 2 for the report period, with no card join.
    const double total = Scalar(QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE L WHERE L.ID_POS IN (1, 2) AND %1")
                                    .arg(kReportPeriodSql))
                             .toDouble();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("count %1 info %2").arg(c.TrnCount).arg(c.ClientInfo).toStdString());
        const auto objects = PosList({1, 2});
        const TClientsPtr report = Run(false, objects.get(), [&](TEXLQelRep_ClientsBase &r) {
            r.FShowTrnCount = c.TrnCount;
            r.FClientInfo = c.ClientInfo;
        });
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("clients.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        const QString label = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        EXPECT_NEAR(RowsLabelled(cells, label, QLatin1String(c.After)).value(0), total, 0.02);
        if (c.Count) {
            // When the count column exists, the report total row must show a positive count there.
            EXPECT_GT(RowsLabelled(cells, label, QLatin1String(c.Count)).value(0), 0);
        }
    }
    // The services sheet only hides its count column and, without details, its
    // client header is one row.
    const auto objects = PosList({1});
    // The services module with default options.
    const TClientsPtr services = Run(true, objects.get());
    // The client header band spans one row, A12:L12.
    EXPECT_EQ(services->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2"))->Range(), QStringLiteral("A12:L12"));
    QStringList legend;
    services->GetLegendLines(legend);
    // The last legend line must name the clients, beginning with the localized emitent-clients
    // label and " - [".
    EXPECT_TRUE(legend.last().startsWith(ResStr(rstr_EmitentClients) + QStringLiteral(" - [")));
}

} // namespace
