// The report start of the card window on a demo database, as one table: the
// catalogue entry and its options give the report module's class, the server
// calls in their order (the lists sent, the report's own procedures, the
// lists cleared), the options copied into the module and its title.

#include "CardsWindowFixture.h"

#include "EXLReestrCardRep.h"
#include "uEXLQelCrdOth_TrnResult.h"
#include "uEXLQelCrd_Trn.h"
#include "uEXLQelCrd_TrnNotFlat.h"
#include "uEXLQelCrd_TurnOver_Services.h"
#include "udmexlUnservedCards.h"

#include "Pelmora/Pelmora.h"
#include "ora/ProcRegistry.h"
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <functional>

namespace {

// Replaces the list senders and the card report procedures by wrappers that
// log their calls; the originals come back at the end of the scope.
class TServerCallLog {
public:
    // Wraps each listed procedure: it looks up the declaration, keeps a copy for the destructor
    // and registers a replacement that logs the call and then runs the original body. A name the
    // registry lacks adds a test failure and is skipped, so the names after it are still wrapped.
    TServerCallLog()
    {
        // Only these procedures reach the log, so a case's expected calls can name nothing outside
        // this list.
        const QList<QPair<const char *, QStringList>> packages = {
            {"QEL_REPORT_TEMP_PACK",
             {"GET_SELECT_POSLIST", "GET_SELECT_SERVICELIST", "GET_SELECT_SHEM_LIST", "GET_SELECT_SERVICELIST_TYPE",
              "GET_SELECT_CARDLIST", "CLEAR_OF_DATATYPE"}},
            {"QEL_CARD_PACK",
             {"GET_CARD_TURN_GOODS_AND_OIL", "GET_CARDS_BONUS", "WRITTEN_OF_BONUS", "GET_CARD_TRN", "GET_CARD_BALANSE",
              "GET_CARD_TRN_1", "GET_CARD_SERVICE_BONUS_BLNS", "GET_CARD_SERVICE_BALANSE", "GET_CARD_POS_BONUS_BLNS",
              "GET_CARD_POS_BALANSE", "GET_CARD_POSSERVICE_BONUS_BLNS", "GET_CARD_POSSERVICE_BALANSE",
              "GET_CARD_DISCOUNT_BALANSE", "GET_CARD_DISCOUNT_BALANSE_1", "CARD_MONTH_TURNOVER_SERVICES",
              "get_cards_groups_history", "get_not_served_cards", "GET_CARDS_LIST", "WRITTEN_BONUS_TRN"}}};
        auto &registry = TOraProcRegistry::Instance();
        for (const auto &[package, names] : packages) {
            for (const QString &name : names) {
                const TProcDecl *decl = registry.Find(QLatin1String(package), name);
                if (!decl) {
                    ADD_FAILURE() << package << "." << name.toStdString();
                    continue;
                }
                m_saved << *decl;
                TProcDecl logged = *decl;
                // The body is copied out by value before the declaration is registered again, so
                // the wrapper still calls the original procedure and not itself.
                const TProcBody body = decl->Body;
                // Captures this, so the log must stay alive while the wrappers are registered; the
                // destructor restoring the originals keeps that true within the log's scope.
                logged.Body = [this, body, name](TOraCall &call) {
                    // A cleared list is logged with its data type.
                    m_calls << (name == QLatin1String("CLEAR_OF_DATATYPE")
                                    ? name + u' ' + call.In(QStringLiteral("PDATA_TYPE")).toString()
                                    : name);
                    // The name is logged before the original runs, so a call that then fails still
                    // shows in the log.
                    body(call);
                };
                registry.Register(logged);
            }
        }
    }
    // Registers every saved declaration again, so later code calls the unwrapped procedures.
    ~TServerCallLog()
    {
        for (const TProcDecl &decl : m_saved)
            TOraProcRegistry::Instance().Register(decl);
    }
    // Returns the calls logged so far and empties the log, so a second Take sees only later calls.
    QStringList Take() { return std::exchange(m_calls, {}); }

private:
    QList<TProcDecl> m_saved;
    QStringList m_calls;
};

// The options the report start copies into a module, as "name=0|1" texts.
QStringList CopiedFlags(QObject *module)
{
    const auto flag = [](const char *name, bool value) {
        // For example, flag("UseIBSTrn", true) gives "UseIBSTrn=1".
        return QString::fromLatin1(name) + (value ? QStringLiteral("=1") : QStringLiteral("=0"));
    };
    // The casts are tried in this order and the first match decides the result. A module of any
    // other class gives an empty list, which is what the cases without flags expect.
    if (auto *m = qobject_cast<TEXLQelCrd_Trn *>(module))
        return {flag("UseIBSTrn", m->FUseIBSTrn)};
    if (auto *m = qobject_cast<TEXLQelCrdOth_TrnResult *>(module))
        return {flag("ShowHolders", m->FShowHolders)};
    if (auto *m = qobject_cast<TEXLQelCrd_TrnNotFlat *>(module))
        return {flag("ShowHolders", m->FShowHolders), flag("ShowPOSAddress", m->FShowPOSAddress)};
    if (auto *m = qobject_cast<TEXLQelCrd_TurnOver_Services *>(module))
        return {flag("ShowTotalOfService", m->FShowTotalOfService), flag("UseIBSTrn", m->FUseIBSTrn)};
    if (auto *m = qobject_cast<TEXLReestrCard *>(module))
        return {flag("ShowINN", m->FShowINN), flag("ShowFax", m->FShowFax)};
    if (auto *m = qobject_cast<TdmexlUnservedCards *>(module))
        return {flag("ShowFax", m->FShowFax)};
    return {};
}

class CardsReportStartTest : public CardsWindowFixture {};

TEST_F(CardsReportStartTest, EveryEntryCreatesItsModuleWithItsListsOptionsAndTitle)
{
    // One report start: the catalogue entry, the options set before it, the expected module class,
    // the calls left after trailing clears are dropped, the copied flags, and the kind of title.
    struct TCase {
        int Entry;
        // Option controls switched on and off before the start; "SRVDetail" is the parameter.
        QStringList On, Off;
        const char *Module;
        QStringList Calls;
        QStringList Flags;
        // The title: the entry's caption and, in parentheses, the chosen card
        // type (register) or the translated "client cards".
        bool CardTypeTitle;
    };
    // The logger joins a cleared list's data type with a single space, so this prefix with its
    // trailing space matches those entries exactly.
    const QString cleared = QStringLiteral("CLEAR_OF_DATATYPE ");
    // Entries 0, 1, 3 and 9 appear twice with an option flipped, so its effect is seen both ways.
    // Entry 3 gives TEXLQelCrd_TurnOver_POS without SRVDetail and TEXLQelCrd_TurnOver_POS_Services
    // with it.
    const TCase cases[] = {
        {0, {"chkUseIBSTrn"}, {}, "TEXLQelCrd_Trn", {"GET_CARD_TRN"}, {"UseIBSTrn=1"}, false},
        {0, {}, {"chkUseIBSTrn"}, "TEXLQelCrd_Trn", {"GET_CARD_TRN"}, {"UseIBSTrn=0"}, false},
        {1, {"ChBoxTurnOverTotal", "chbShowHolders"}, {}, "TEXLQelCrdOth_TrnResult", {"GET_CARD_BALANSE"},
         {"ShowHolders=1"}, false},
        {1, {"chbTurnOverByServicingShowPOSAddress"}, {"ChBoxTurnOverTotal", "chbShowHolders"},
         "TEXLQelCrd_TrnNotFlat", {"GET_CARD_TRN"}, {"ShowHolders=0", "ShowPOSAddress=1"}, false},
        {2, {"chkShowTotalOfService"}, {"chkUseIBSTrn2"}, "TEXLQelCrd_TurnOver_Services",
         {"GET_CARD_SERVICE_BALANSE"}, {"ShowTotalOfService=1", "UseIBSTrn=0"}, false},
        {3, {}, {"SRVDetail"}, "TEXLQelCrd_TurnOver_POS", {"GET_SELECT_POSLIST", "GET_CARD_POS_BALANSE"}, {}, false},
        {3, {"SRVDetail"}, {}, "TEXLQelCrd_TurnOver_POS_Services",
         {"GET_SELECT_POSLIST", "GET_CARD_POSSERVICE_BALANSE"}, {}, false},
        {4, {}, {}, "TEXLQelCrd_CurrentBonus", {"GET_CARDS_BONUS"}, {}, false},
        {5, {}, {}, "TEXLQelCrd_DiscountPercent", {"GET_SELECT_SERVICELIST", "GET_CARD_DISCOUNT_BALANSE"}, {}, false},
        {6, {}, {}, "TEXLQelCrd_TrnOfLevelDiscount", {"GET_CARD_DISCOUNT_BALANSE_1"}, {}, false},
        {7, {"chkShowINN"}, {"chbCardRegisterShowFAX"}, "TEXLReestrCard", {"GET_SELECT_CARDLIST", "GET_CARDS_LIST"},
         {"ShowINN=1", "ShowFax=0"}, true},
        {8, {}, {}, "TEXLWrittenOfBonus", {"WRITTEN_OF_BONUS"}, {}, false},
        {9, {}, {"chbDetailServices"}, "TdmEXLQelCrd_MonthTurnoverSRV",
         {"GET_SELECT_POSLIST", "CARD_MONTH_TURNOVER_SERVICES"}, {}, false},
        {9, {"chbDetailServices"}, {}, "TdmEXLQelCrd_MonthTurnoverSRV",
         {"GET_SELECT_POSLIST", "GET_SELECT_SERVICELIST", "CARD_MONTH_TURNOVER_SERVICES"}, {}, false},
        {10, {}, {}, "TdmEXLQelCrd_CardGroupHistory", {"get_cards_groups_history"}, {}, false},
        {11, {"chbNotServedCardsShowFax"}, {}, "TdmexlUnservedCards", {"get_not_served_cards"}, {"ShowFax=1"}, false},
        {12, {}, {}, "TEXLQelCrd_TrnFlat", {"GET_SELECT_SHEM_LIST", "GET_CARD_TRN_1"}, {}, false},
        {13, {}, {}, "TEXLQelCrd_TurnOilGoods",
         {cleared + "good", cleared + "oil", "GET_SELECT_SERVICELIST_TYPE", "GET_SELECT_SERVICELIST_TYPE",
          "GET_CARD_TURN_GOODS_AND_OIL"},
         {}, false},
    };
    auto *w = Make();
    // Marks every card in the card grid before any start.
    w->CheckAllRecords(w->DBGridCards);
    w->MainPageControl->SetActivePageIndex(1);
    // SRVDetail is a report parameter and not a check box, so it goes through Params. Any other
    // name is found as a check box by object name, and its OnClick runs as a user click would. A
    // failed ASSERT returns only from this lambda.
    const auto setOption = [w](const QString &name, bool on) {
        if (name == QLatin1String("SRVDetail")) {
            w->Params()->ParamByName(name)->SetAsBoolean(on);
            return;
        }
        auto *box = w->findChild<TCheckBox *>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        box->SetChecked(on);
        box->OnClick(box);
    };
    // Options are never reset between cases, so each case sees what the earlier cases left plus
    // its own On and Off lists; reordering the cases can change their results.
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.Entry << " on " << c.On.join(u',').toStdString());
        for (const QString &name : c.On)
            setOption(name, true);
        for (const QString &name : c.Off)
            setOption(name, false);
        // Sends every marked card before the log exists, so the calls made while sending stay out
        // of the expected lists.
        w->GetObjectsDataSet(w->OraQuery1, 1);
        // Built anew for each case; the wrappers are restored at the end of each iteration.
        TServerCallLog log;
        const IExlReportModulePtr report = RunEntry(w, c.Entry);
        ASSERT_TRUE(report);
        QObject *module = report->GetReportObject();
        EXPECT_STREQ(module->metaObject()->className(), c.Module);
        // Every list sent is cleared after the module has prepared (the goods
        // and oil lists are cleared before they are sent instead).
        const QStringList calls = log.Take();
        QStringList sent = calls;
        // Drops only the trailing clears. Entry 5 logs GET_SELECT_SERVICELIST,
        // GET_CARD_DISCOUNT_BALANSE and then its clears, which leaves the first two. Entry 13's
        // clears come first and stay in the list.
        while (!sent.isEmpty() && sent.last().startsWith(cleared))
            sent.removeLast();
        EXPECT_EQ(sent, c.Calls);
        // A case sends a list when it calls a GET_SELECT_ procedure other than
        // GET_SELECT_SERVICELIST_TYPE. Trailing clears must exist exactly in those cases, so entry
        // 13, which only calls the _TYPE form, must end without them.
        const bool sendsList = std::any_of(c.Calls.begin(), c.Calls.end(), [](const QString &call) {
            return call.startsWith(QLatin1String("GET_SELECT_")) && call != QLatin1String("GET_SELECT_SERVICELIST_TYPE");
        });
        EXPECT_EQ(calls.size() > sent.size(), sendsList) << calls.join(u',').toStdString();
        EXPECT_EQ(CopiedFlags(module), c.Flags);
        QString title;
        report->GetTitle(title);
        // The catalogue title, not the list caption ("Список не предъявленных к
        // обслуживанию карт клиента" for the unserved cards).
        const QString catalogueTitle = IsUserLangRussian() ? QString::fromUtf8(CardsReportCatalogue()[c.Entry].Title)
                                                           : w->ReportObject(c.Entry)->Title;
        // Only entry 7 puts the card type combo's text in the parentheses; every other entry puts
        // the translated client cards text there.
        EXPECT_EQ(title, catalogueTitle + QStringLiteral(" (")
                             + (c.CardTypeTitle ? w->CmBoxTypeCard->Text() : ResStr(rstr_ClientCards)) + QStringLiteral(")"));
    }
    // Frees the window that Make created.
    w->Free();
}

} // namespace
