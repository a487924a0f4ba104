// The card report bases: the telephone text, the precedence of the period
// parameter names, the card item of a row with and without group fields, and
// the refusal of an owner that is not the card window.

#include "CardsServerTest.h"

#include "uEXLBaseQelRepCardsOthers.h"
#include "uEXLBaseQelRep_Card.h"
#include "uItemID.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "server/packages/PackageUtil.h"

// Each case pairs a raw number with the full text. An empty number gives an empty string, and a
// short one is padded on the left with spaces before the split. So 1234567 leaves the
// four-character area blank, and 8123 leaves both area and exchange blank.
TEST(QelCardsFormatPhoneNumber, PadsToElevenAndSplitsIntoAreaExchangeAndLine)
{
    const QString tel = ResStr(rstr_ShortTelephone);
    const struct {
        const char *In;
        QString Out;
    } cases[] = {
        {"", QString()},
        {"84951234567", tel + QStringLiteral(":(8495) 123-4567;")},
        {"1234567", tel + QStringLiteral(":(    ) 123-4567;")},
        {"8123", tel + QStringLiteral(":(    )    -8123;")},
        // A longer number is not cut: the line part takes up to ten characters.
        {"8495123456789", tel + QStringLiteral(":(8495) 123-456789;")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatPhoneNumber(QString::fromUtf8(c.In)), c.Out) << c.In;
}

TEST(QelCardsCardItem, ElevenElementsWithTheGroupOrMinusOne)
{
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "with ID_GROUP" : "without ID_GROUP");
        TClientDataSet data;
        data.FieldDefs().Add(QStringLiteral("NAME"), ftFloat);
        data.FieldDefs().Add(QStringLiteral("CLIENT_ID"), ftFloat);
        data.FieldDefs().Add(QStringLiteral("CARRIER"), ftString, 40);
        data.FieldDefs().Add(QStringLiteral("QEL_TYPE"), ftFloat);
        data.FieldDefs().Add(QStringLiteral("QEL_TYPE_NAME"), ftString, 40);
        for (const char *name : {"MAX_BONUS", "CURRENT_BONUS", "OLD_BONUS", "DISCONT_PERCENT"})
            data.FieldDefs().Add(QLatin1String(name), ftFloat);
        if (grouped) {
            data.FieldDefs().Add(QStringLiteral("ID_GROUP"), ftFloat);
            data.FieldDefs().Add(QStringLiteral("GROUP_NAME"), ftString, 100);
        }
        data.CreateDataSet();
        QVariantList row{1000123.0, 7.0, QStringLiteral("Иванов"), 2.0, QStringLiteral("Бонус"), 500.0, 120.5, 80.0, 3.0};
        if (grouped)
            row << 4.0 << QStringLiteral("Такси");
        data.AppendRecord(row);
        // The item is built with no owner straight from the current row, the only row appended.
        const auto item = TEXLBaseQelRep_Card::CreateCardItem(nullptr, &data);
        const QVariantList id = item->ID().toList();
        // Eleven positions whether or not the group fields exist; the checks read positions 0 to
        // 6, 8 and 10.
        ASSERT_EQ(id.size(), 11);
        EXPECT_EQ(item->GetID(), 1000123.0);
        EXPECT_EQ(id.at(1).toDouble(), 7.0);
        EXPECT_EQ(id.at(2).toString(), QStringLiteral("Иванов"));
        // QEL_TYPE, stored as the float 2.0, is read back as the text 2.
        EXPECT_EQ(id.at(3).toString(), QStringLiteral("2"));
        EXPECT_EQ(id.at(4).toString(), QStringLiteral("Бонус"));
        // Without ID_GROUP and GROUP_NAME in the dataset, position 5 is -1 and position 6 an empty
        // string; with them, it holds the row's 4.0 and its group name.
        EXPECT_EQ(id.at(5).toDouble(), grouped ? 4.0 : -1.0);
        EXPECT_EQ(id.at(6).toString(), grouped ? QStringLiteral("Такси") : QString());
        EXPECT_EQ(id.at(8).toDouble(), 120.5);
        EXPECT_EQ(id.at(10).toDouble(), 3.0);
        EXPECT_EQ(item->Name(), QStringLiteral("карта: 1000123"));
    }
}

class CardBasesTest : public CardsServerTest {};

// The smallest module of the base: a report component and nothing else.
class TCardsProbeReport : public TEXLBaseQelRep_OthersCards {
public:
    using TEXLBaseQelRep_OthersCards::TEXLBaseQelRep_OthersCards;
    // Init creates the report component with the module as parent and then runs the base's Init.
    // The probe lets the test below build a module of the base with any owner.
    void Init() override
    {
        ExlReport = new TEXLReport(this);
        TEXLBaseQelRep_OthersCards::Init();
    }
};

// Which parameter gets the period when a procedure declares several names.
TEST_F(CardBasesTest, ThePeriodGoesToTheFirstDeclaredNameOfEachBound)
{
    using namespace ServerPkg;
    // Begin and End name the parameters that must receive kReportFrom and kReportTo; null means
    // none does. In the second case each bound is declared under two spellings, and only
    // PDATEOFSTART and PDATEOFEND may take the dates.
    const struct {
        const char *Proc;
        QStringList Params;
        const char *Begin;
        const char *End;
    } cases[] = {
        {"TEST_PERIOD_BEGIN_END", {"P_DATE_BEGIN", "P_DATE_END"}, "P_DATE_BEGIN", "P_DATE_END"},
        {"TEST_PERIOD_BOTH", {"P_DATE_OF_START", "PDATEOFSTART", "P_DATE_OF_END", "PDATEOFEND"}, "PDATEOFSTART", "PDATEOFEND"},
        {"TEST_PERIOD_NONE", {"P_ORDER_BY"}, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Proc);
        QList<TProcParamDecl> params;
        for (const QString &name : c.Params)
            params << In(name, name.startsWith(QLatin1String("P_ORDER")) ? TOraDataType::String : TOraDataType::Date);
        // The double stands for QEL_CARD_PACK.<Proc> with just these parameters and a body that
        // does nothing, so the stored proc below sees exactly the declared names.
        TProcDouble proc({QStringLiteral("QEL_CARD_PACK"), QLatin1String(c.Proc), params, [](TOraCall &) {}});
        TOraStoredProc sp;
        sp.SetSession(m_session.get());
        sp.SetStoredProcName(kSchema + QStringLiteral(".QEL_CARD_PACK.") + QLatin1String(c.Proc));
        QelCards::SetPeriodParams(&sp, kReportFrom, kReportTo);
        for (const QString &name : c.Params) {
            const QVariant value = sp.ParamByName(name).Value();
            // Every declared name that is not the chosen bound must stay null, so a date given to
            // both spellings fails.
            if (c.Begin && name == QLatin1String(c.Begin))
                EXPECT_EQ(value.toDateTime(), kReportFrom);
            else if (c.End && name == QLatin1String(c.End))
                EXPECT_EQ(value.toDateTime(), kReportTo);
            else
                EXPECT_TRUE(value.isNull()) << name.toStdString();
        }
    }
}

TEST_F(CardBasesTest, AModuleOwnedByAnotherWindowStopsWhenItReadsAnOption)
{
    // A plain QObject owner stands for any window other than TFrm_Cards.
    QObject other;
    TDataModulePtr<TCardsProbeReport> report(Create<TCardsProbeReport>(&other, &m_objects, kSchema, m_session.get()));
    try {
        // Reading an option must throw; reaching the next line means it did not, and FAIL ends the
        // test.
        report->Option(QStringLiteral("chkUseIBSTrn"));
        FAIL() << "no assertion";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TEXLBaseQelRep_Others.GetMainForm: Owner<>TFrm_Cards")))
            << e.message().toStdString();
    }
}
