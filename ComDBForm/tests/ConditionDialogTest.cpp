// The condition dialog on the demo database: objects of each kind selected by
// their activity and marked in the caller's rows (checked against a direct
// count over the servicing lines), the range edits' input rules, the lazy
// sending of the server lists in a call log, the card and client pickers'
// condition buttons, and the mended faults.

#include "uComFunctionsMarks.h"
#include "uFrmSelectCards.h"
#include "uFrmSelectClient.h"
#include "uPickerExports.h"
#include "uSelectXZ.h"
#include "uDastrelInt.h"
#include "uXZEdit.h"

#include "PickerTestSupport.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "ora/ProcRegistry.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/GridChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include <dlfcn.h>

namespace {

// Replaces server procedures by wrappers that log their calls (and may fail);
// the originals come back at the end of the scope.
class TCallLog {
public:
    // For each listed procedure of QEL_REPORT_TEMP_PACK, keeps its declaration and registers a
    // copy whose body logs the call's name. The copy fails the call when the name equals
    // m_failing, then runs the original body. A procedure not found in the registry fails the test
    // and is skipped.
    TCallLog()
    {
        auto &registry = TOraProcRegistry::Instance();
        for (const char *name : {"CLEAR_X$SERVICE", "INS_X$SERVICE", "CLEAR_X$POSGRPITEM", "INS_X$POSGRPITEM",
                                 "CLEAR_X$CARD", "INS_X$CARD", "CLEAR_X$METRICS", "INS_X$CARDS_METRICS",
                                 "INS_X$CLIENTS_METRICS", "INS_X$POS_METRICS", "GET_WHERE_METRICS"}) {
            const TProcDecl *decl = registry.Find(QStringLiteral("QEL_REPORT_TEMP_PACK"), QLatin1String(name));
            if (!decl) {
                ADD_FAILURE() << name;
                continue;
            }
            m_saved << *decl;
            TProcDecl logged = *decl;
            const TProcBody body = decl->Body;
            const QString call = QLatin1String(name);
            // The body captures this, so a TCallLog must live until its destructor puts the saved
            // declarations back.
            logged.Body = [this, body, call](TOraCall &c) {
                m_calls << call;
                if (m_failing == call)
                    c.Fail(QStringLiteral("ORA-03113: end-of-file on communication channel"));
                body(c);
            };
            registry.Register(logged);
        }
    }
    // Registers each saved declaration again, bringing back the original bodies.
    ~TCallLog()
    {
        for (const TProcDecl &decl : m_saved)
            TOraProcRegistry::Instance().Register(decl);
    }
    // Gives the calls logged since the last Take and empties the log, so each check sees only the
    // calls of its own step.
    QStringList Take() { return std::exchange(m_calls, {}); }
    // Only one procedure fails at a time; a later call replaces the name.
    void FailOn(const QString &call) { m_failing = call; }

private:
    QList<TProcDecl> m_saved;
    QStringList m_calls;
    QString m_failing;
};

class ConditionDialogTest : public PickerTest {
protected:
    // Takes the period from the first and last servicing day, so every search covers all the demo
    // servicing lines.
    void SetUp() override
    {
        PickerTest::SetUp();
        const QVariantList period =
            m_session->Select(QStringLiteral("SELECT MIN(date(DATEOF)), MAX(date(DATEOF)) FROM SERVICING_LINE"), {}).Rows.value(0);
        // The first ten characters hold the date in ISO form, which Keys binds as ?1 and ?2.
        m_fromDay = period.value(0).toString().left(10);
        m_toDay = period.value(1).toString().left(10);
        m_from = QDateTime(QDate::fromString(m_fromDay, Qt::ISODate), QTime(0, 0));
        // The windows send the end of their period as the last moment of its last day.
        m_to = QDateTime(QDate::fromString(m_toDay, Qt::ISODate), QTime(23, 59, 59));
    }

    // Decided by class name: forms opened by the dialog or by a picker are of other classes.
    static bool IsDialog(TCustomForm &form) { return form.inherits("TSelectXZ"); }

    // Sets a transaction-count range and gets the data.
    static void Search(TSelectXZ &dialog, const QString &from, const QString &to)
    {
        // Zero linger times for the progress and wait displays.
        dialog.SetProgressLinger(0);
        dialog.SetWaitLinger(0);
        // Switches on the card-transaction condition and fills its range: Edit3_To takes the lower
        // bound and Edit3_Do the upper.
        dialog.CB_SumTrnCard->SetChecked(true);
        dialog.Edit3_To->SetText(from);
        dialog.Edit3_Do->SetText(to);
        dialog.BitBtn1Click();
    }

    // The caller: every object of a kind, keyed as the dialog finds it.
    void FillCaller(const QString &sql, TFieldType keyType)
    {
        // Rebuilds the caller with a KEY field of keyType (40-character text or a number) and an
        // all-unmarked RCHECK. Numeric keys are stored as doubles.
        m_caller.Close();
        m_caller.FieldDefs().Clear();
        m_caller.FieldDefs().Add(QStringLiteral("KEY"), keyType, keyType == ftString ? 40 : 0);
        m_caller.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        m_caller.CreateDataSet();
        for (const QVariantList &row : m_session->Select(sql, {}).Rows)
            m_caller.AppendRecord({keyType == ftString ? QVariant(row[0].toString()) : QVariant(row[0].toDouble()),
                                   QStringLiteral("-")});
    }
    // Keys go through KeyText, so numeric and text keys can be compared with the server's as text.
    QSet<QString> MarkedKeys()
    {
        QSet<QString> keys;
        for (m_caller.First(); !m_caller.Eof(); m_caller.Next())
            if (m_caller.FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                keys << KeyText(m_caller.FieldByName(QStringLiteral("KEY"))->AsVariant());
        return keys;
    }
    // Binds the period days as ?1 and ?2. Non-text values go through a double first, as the caller
    // stores them, so both sides give the same KeyText.
    QSet<QString> Keys(const QString &sql)
    {
        QSet<QString> keys;
        for (const QVariantList &row : m_session->Select(sql, {m_fromDay, m_toDay}).Rows)
            keys << KeyText(row[0].typeId() == QMetaType::QString ? row[0] : QVariant(row[0].toDouble()));
        return keys;
    }

    QString m_fromDay, m_toDay;
    QDateTime m_from, m_to;
    TClientDataSet m_caller;
};

// A whole double is written in plain digits, without exponent or decimal point. 7000000100000001
// is below 2^53, so the double holds it exactly and every digit must come back. Text and qint64
// keys pass through, and a null key gives empty text.
TEST(ConditionKeys, WholeFloatsAreWrittenAsPlainDigits)
{
    EXPECT_EQ(KeyText(7000000100000001.0), QStringLiteral("7000000100000001"));
    EXPECT_EQ(KeyText(7e15), QStringLiteral("7000000000000000"));
    EXPECT_EQ(KeyText(70000001.0), QStringLiteral("70000001"));
    EXPECT_EQ(KeyText(QStringLiteral("12-7")), QStringLiteral("12-7"));
    EXPECT_EQ(KeyText(qint64(42)), QStringLiteral("42"));
    EXPECT_TRUE(KeyText(QVariant()).isEmpty());
}

// Each kind: the objects with at least two servicings in the period, marked in
// the caller, as a direct count over the servicing lines gives them.
TEST_F(ConditionDialogTest, SelectsEachKindByTransactionsAndMarksTheCaller)
{
    struct TCase {
        TConditionObjectKind Kind;
        const char *Caller;
        TFieldType KeyType;
        const char *Expected;
        // The lowest servicing count; the dialog is given it as the lower bound of the range.
        int Least; // servicings at least
    };
    // The period filter for templates that read SERVICING_LINE by its plain alias; ?1 and ?2 are
    // the period days.
    const QString lines = QStringLiteral(" FROM SERVICING_LINE L WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 ");
    const TCase cases[] = {
        {ckCards, "SELECT NAME FROM CARD", ftFloat, "SELECT L.CARD %1 GROUP BY L.CARD HAVING COUNT(DISTINCT L.ID_SERVICING) >= %2", 2},
        {ckCardGroups, "SELECT ID_SUBGROUP FROM CARD_SUBGROUP", ftFloat,
         "SELECT X.ID_SUBGROUP FROM SERVICING_LINE L JOIN V_QEL_CARD_SUBGROUP_ITEMS X ON X.NAME = L.CARD "
         "WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 GROUP BY X.ID_SUBGROUP HAVING COUNT(DISTINCT L.ID_SERVICING) >= %2", 2},
        {ckClients, "SELECT FIELD_FOR_FIND FROM V_QEL_CLIENT", ftString,
         "SELECT C.FIELD_FOR_FIND FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN V_QEL_CLIENT C ON C.ID = K.CLIENT_ID "
         "WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 GROUP BY C.ID HAVING COUNT(DISTINCT L.ID_SERVICING) >= %2", 2},
        {ckPOS, "SELECT FIELD_FOR_FIND FROM V_QEL_POS", ftString,
         "SELECT P.FIELD_FOR_FIND FROM SERVICING_LINE L JOIN V_QEL_POS P ON P.ID = L.ID_POS "
         "WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 GROUP BY P.ID HAVING COUNT(DISTINCT L.ID_SERVICING) >= %2", 8},
        {ckPOSGroups, "SELECT FIELD_FOR_FIND FROM V_QEL_POSGROUP", ftString,
         "SELECT G.FIELD_FOR_FIND FROM SERVICING_LINE L JOIN POS_GROUP_ITEM I ON I.ID_POS = L.ID_POS "
         "JOIN V_QEL_POSGROUP G ON G.ID = I.ID_GROUP WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 GROUP BY G.ID "
         "HAVING COUNT(DISTINCT L.ID_SERVICING) >= %2", 20}, // above the smaller group's, namesakes' servicings included
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        FillCaller(QLatin1String(c.Caller), c.KeyType);
        QString sql = QString::fromLatin1(c.Expected);
        // With %1 present, arg fills %1 with the period fragment and %2 with Least. Without %1,
        // arg(c.Least) fills the lowest placeholder left, %2: for card groups, 2 replaces %2.
        sql = sql.contains(QLatin1String("%1")) ? sql.arg(lines, QString::number(c.Least)) : sql.arg(c.Least);
        const QSet<QString> expected = Keys(sql);
        ASSERT_FALSE(expected.isEmpty());
        // The expected set must be smaller than the caller, so a marking that simply marked
        // everything would fail.
        ASSERT_LT(expected.size(), m_caller.RecordCount()) << "the condition must narrow";
        int found = -1;
        TModalHookScope hook([&](TCustomForm &form) {
            if (!IsDialog(form))
                return mrCancel;
            auto &dialog = static_cast<TSelectXZ &>(form);
            // The service panel opens showing "all".
            EXPECT_EQ(dialog.EditPanelServ->Text(), ResStr(rstrAll));
            Search(dialog, QString::number(c.Least), QStringLiteral("999999999"));
            // An inactive result table counts as no rows found.
            found = dialog.VT_Get_Rcheck->Active() ? dialog.VT_Get_Rcheck->RecordCount() : 0;
            ClickButton(&form, QStringLiteral("OkBtn"));
            return mrCancel;
        });
        QDateTime begin = m_from, end = m_to;
        EXPECT_TRUE(SelectByCondition(c.Kind, m_session.get(), kSchema, &m_caller, QStringLiteral("KEY"), begin, end));
        EXPECT_EQ(found, expected.size());
        EXPECT_EQ(MarkedKeys(), expected);
        // OK leaves the caller's period as it was given.
        EXPECT_EQ(begin, m_from);
        EXPECT_EQ(end, m_to);
    }
}

// The result's fields are tagged for the grid dialogs and the grid report at
// every search (the table makes new fields each time it opens): data fields
// for every use, the mark column for the narrow use only, a hidden field with
// a plain label not at all, a hidden one with a Russian label (the group
// name) like a shown one.
TEST_F(ConditionDialogTest, ResultFieldsAreTaggedForGridReportsAtEverySearch)
{
    // Tag 0xFF marks a field for every use and 0xFC for the narrow use only, as the asserts pin
    // down.
    const int everyUse = GridFieldTag(gfoOption1 | gfoOption2 | gfoOption3);
    const int narrowUse = GridFieldTag(gfoOption3);
    ASSERT_EQ(everyUse, 0xFF);
    ASSERT_EQ(narrowUse, 0xFC);
    auto *dialog = Create<TSelectXZ>(nullptr, kSchema, m_session.get());
    dialog->SetKind(ckPOS);
    dialog->SetPeriod(m_from, m_to);
    for (TEditPanel *panel : {dialog->EditPanelServ, dialog->edpaPOSGroup, dialog->edpaCardGroup})
        panel->SetText(ResStr(rstrAll));
    // The second search differs only in its upper bound, so the result table is opened again and
    // gets new fields. The tags are checked after each search.
    for (const char *to : {"999999999", "999999998"}) {
        Search(*dialog, QStringLiteral("1"), QLatin1String(to));
        TDataSet *result = dialog->VT_Get_Rcheck;
        ASSERT_TRUE(result->Active());
        const struct {
            const char *Field;
            int Tag;
        } cases[] = {{"RCHECK", narrowUse},        {"Caption", everyUse},     {"TRN_CARD", everyUse},
                     {"SUM_AFTER_SUMPRISE", everyUse}, {"GROUPNAME", everyUse}, {"FIELD_FOR_FIND", 0}};
        for (const auto &c : cases)
            EXPECT_EQ(result->FieldByName(QLatin1String(c.Field))->Tag(), c.Tag) << c.Field << " after " << to;
    }
    dialog->Free();
}

// OkBtn adds the rows still marked in the result to the caller's earlier mark. OkBtnClearAdd
// clears the earlier mark first. Rows unmarked in the result are left out either way.
TEST_F(ConditionDialogTest, ReplaceClearsEarlierMarksAddKeepsThemUnmarkedRowsStayOut)
{
    FillCaller(QStringLiteral("SELECT FIELD_FOR_FIND FROM V_QEL_POS ORDER BY ID"), ftString);
    m_caller.First();
    const QString earlier = m_caller.FieldByName(QStringLiteral("KEY"))->AsString();
    for (const char *button : {"OkBtn", "OkBtnClearAdd"}) {
        for (m_caller.First(); !m_caller.Eof(); m_caller.Next())
            SetCheckFldValue(m_caller.FieldByName(QStringLiteral("RCHECK")), m_caller.RecNo() == 1);
        QSet<QString> chosen;
        TModalHookScope hook([&](TCustomForm &form) {
            if (!IsDialog(form))
                return mrCancel;
            auto &dialog = static_cast<TSelectXZ &>(form);
            Search(dialog, QStringLiteral("1"), QStringLiteral("999999999"));
            TDataSet *result = dialog.VT_Get_Rcheck;
            // The first result row unmarked: it stays out of the caller.
            result->First();
            // The first result row is unmarked before the marked keys are gathered, so it is left
            // out of `chosen`.
            SetCheckFldValue(result->FieldByName(QStringLiteral("RCHECK")), false);
            for (result->First(); !result->Eof(); result->Next())
                if (result->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                    chosen << result->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString();
            ClickButton(&form, QLatin1String(button));
            return mrCancel;
        });
        QDateTime begin = m_from, end = m_to;
        EXPECT_TRUE(SelectByCondition(ckPOS, m_session.get(), kSchema, &m_caller, QStringLiteral("KEY"), begin, end));
        QSet<QString> expected = chosen;
        if (QLatin1String(button) == QLatin1String("OkBtn"))
            expected << earlier;
        EXPECT_EQ(MarkedKeys(), expected) << button;
    }
}

// None of the chosen points is in the caller, so one extra window lists the missing rows. OK still
// returns true, and nothing is marked.
TEST_F(ConditionDialogTest, MissingCallerRowsAreListedAndOkStillCounts)
{
    // A caller without any point of service: every chosen row is missing.
    m_caller.FieldDefs().Add(QStringLiteral("KEY"), ftString, 40);
    // The only caller row, "none", matches no point of service.
    m_caller.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    m_caller.CreateDataSet();
    m_caller.AppendRecord({QStringLiteral("none"), QStringLiteral("-")});
    QStringList listed;
    TModalHookScope hook([&](TCustomForm &form) {
        if (!IsDialog(form)) {
            // Every form other than the dialog is counted by its caption and closed.
            listed << form.Caption();
            return mrCancel;
        }
        Search(static_cast<TSelectXZ &>(form), QStringLiteral("1"), QStringLiteral("999999999"));
        ClickButton(&form, QStringLiteral("OkBtn"));
        return mrCancel;
    });
    QDateTime begin = m_from, end = m_to;
    EXPECT_TRUE(SelectByCondition(ckPOS, m_session.get(), kSchema, &m_caller, QStringLiteral("KEY"), begin, end));
    EXPECT_EQ(listed.size(), 1);
    EXPECT_TRUE(MarkedKeys().isEmpty());
}

// Cancel hands the period set in the dialog back to the caller. Without a caller data set, only
// the report button is shown and both OK buttons are hidden.
TEST_F(ConditionDialogTest, CancelReturnsTheDialogsPeriodAndNoCallerOffersOnlyTheReport)
{
    const QDateTime newBegin = m_from.addDays(1);
    bool reportOnly = false;
    TModalHookScope hook([&](TCustomForm &form) {
        auto &dialog = static_cast<TSelectXZ &>(form);
        dialog.SetPeriod(newBegin, m_to);
        reportOnly = dialog.BitBtnReport->Visible() && !dialog.OkBtn->Visible() && !dialog.OkBtnClearAdd->Visible();
        return mrCancel;
    });
    QDateTime begin = m_from, end = m_to;
    EXPECT_FALSE(GetPosCondition(m_session.get(), kSchema, nullptr, QStringLiteral("KEY"), begin, end));
    EXPECT_TRUE(reportOnly);
    EXPECT_EQ(begin, newBegin);
}

// Under LC_ALL=ru_RU.UTF-8 the separator is the comma of the process format.
TEST_F(ConditionDialogTest, RangeEditsTakeDigitsAndOneSeparatorAndRefusePaste)
{
    // Checked only when the process runs under a Russian locale.
    if (qgetenv("LC_ALL").startsWith("ru_RU")) {
        EXPECT_EQ(XZDecimalSeparator(), QLatin1Char(','));
    }
    const QChar sep = XZDecimalSeparator();
    // Whichever of comma and point is not the separator; the decimal edit must refuse it.
    const QChar other = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    TXZEdit integer(nullptr, nullptr, false);
    TXZEdit decimal(nullptr, nullptr, true);
    struct TCase {
        TXZEdit *Edit;
        QString Text;
        int SelStart;
        int SelLength;
        QChar Ch;
        bool Accepted;
    };
    // Digits and backspace pass; letters and minus do not. One separator is allowed, but not at
    // the start and not a second one. A separator replacing the selected one passes: in "1,2" with
    // start 1 and length 1 the selection covers it. The integer edit refuses the separator.
    const TCase cases[] = {
        {&decimal, QStringLiteral("12"), 2, 0, QLatin1Char('7'), true},
        {&decimal, QStringLiteral("12"), 2, 0, QLatin1Char('\b'), true},
        {&decimal, QStringLiteral("12"), 2, 0, QLatin1Char('a'), false},
        {&decimal, QStringLiteral("12"), 2, 0, QLatin1Char('-'), false},
        {&decimal, QStringLiteral("12"), 2, 0, sep, true},
        {&decimal, QStringLiteral("12"), 2, 0, other, false},
        {&decimal, QStringLiteral("12"), 0, 0, sep, false},
        {&decimal, QStringLiteral("1") + sep + QStringLiteral("2"), 3, 0, sep, false},
        {&decimal, QStringLiteral("1") + sep + QStringLiteral("2"), 1, 1, sep, true},
        {&integer, QStringLiteral("12"), 2, 0, sep, false},
        {&integer, QStringLiteral("12"), 2, 0, QLatin1Char('5'), true},
    };
    for (const TCase &c : cases) {
        c.Edit->SetText(c.Text);
        c.Edit->SetSelStart(c.SelStart);
        c.Edit->SetSelLength(c.SelLength);
        EXPECT_EQ(c.Edit->AcceptsChar(c.Ch), c.Accepted) << c.Text.toStdString() << " '" << QString(c.Ch).toStdString() << "'";
    }
    // Typed through the widget: refused characters never reach the text.
    decimal.SetText(QString());
    // The QLineEdit is either a child of the edit's widget or the widget itself.
    auto *line = decimal.Widget()->findChild<QLineEdit *>();
    if (!line)
        line = qobject_cast<QLineEdit *>(decimal.Widget());
    ASSERT_NE(line, nullptr);
    // Typing "1a", separator, "5", separator, "x" keeps only "1", the first separator and "5"; the
    // letters and the second separator are refused.
    for (QChar ch : QString(QStringLiteral("1a") + sep + QStringLiteral("5") + sep + QStringLiteral("x"))) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(line, &press);
    }
    EXPECT_EQ(decimal.Text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    QApplication::clipboard()->setText(QStringLiteral("999"));
    // Both the Ctrl+V and Shift+Insert paste keys must leave the text as it was.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
        QKeyEvent paste(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(line, &paste);
    }
    EXPECT_EQ(decimal.Text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    // Without a context menu, there is no menu paste either.
    EXPECT_EQ(line->contextMenuPolicy(), Qt::NoContextMenu);
    // The value reads 1.5 whichever separator the locale uses.
    EXPECT_EQ(decimal.NumberValue().toDouble(), 1.5);
}

// Leaving an edit rewrites its text. In the transaction count, empty text or 0 becomes 1. In the
// amount, empty text becomes 0, a trailing separator is dropped, and sixteen nines are cut to the
// largest amount with two decimals. A reversed range and an empty service panel are refused before
// the search.
TEST_F(ConditionDialogTest, LeavingEditsMendsTheirTextsAndRangesAreChecked)
{
    const QChar sep = XZDecimalSeparator();
    TModalHookScope hook([&](TCustomForm &form) {
        auto &dialog = static_cast<TSelectXZ &>(form);
        dialog.SetProgressLinger(0);
        for (const auto &[text, shown] : {std::pair{QString(), QStringLiteral("1")}, std::pair{QStringLiteral("0"), QStringLiteral("1")},
                                          std::pair{QStringLiteral("25"), QStringLiteral("25")}}) {
            dialog.Edit3_To->SetText(text);
            // The exit handler is called directly, as leaving the edit would call it.
            dialog.Edit3_To->OnExit(dialog.Edit3_To);
            EXPECT_EQ(dialog.Edit3_To->Text(), shown);
        }
        for (const auto &[text, shown] :
             {std::pair{QString(), QStringLiteral("0")}, std::pair{QStringLiteral("12") + sep, QStringLiteral("12")},
              std::pair{QStringLiteral("9999999999999999"), QStringLiteral("999999999999999") + sep + QStringLiteral("99")}}) {
            dialog.Edit2_To->SetText(text);
            dialog.Edit2_To->OnExit(dialog.Edit2_To);
            EXPECT_EQ(dialog.Edit2_To->Text(), shown);
        }
        // "от" 5 above "до" 3 is refused before anything reaches the server.
        dialog.CB_CountService->SetChecked(true);
        dialog.Edit4_To->SetText(QStringLiteral("5"));
        dialog.Edit4_Do->SetText(QStringLiteral("3"));
        m_sink.Clear();
        dialog.BitBtn1Click();
        EXPECT_EQ(m_sink.Count(), 1);
        EXPECT_EQ(m_sink.Last().Caption, ResStr(rrstr_fmt_IncorrectSpan));
        // The result table stays closed, so nothing was searched.
        EXPECT_FALSE(dialog.VT_Get_Rcheck->Active());
        // An empty service panel refuses the search.
        dialog.CB_CountService->SetChecked(false);
        dialog.EditPanelServ->SetText(QString());
        m_sink.Clear();
        dialog.BitBtn1Click();
        EXPECT_EQ(m_sink.Texts(), QStringList{ResStr(rstr_NotSelectTypesOfServices)});
        return mrCancel;
    });
    QDateTime begin = m_from, end = m_to;
    EXPECT_FALSE(GetPosCondition(m_session.get(), kSchema, nullptr, QStringLiteral("KEY"), begin, end));
}

// Lists go to the server only when their text changed; the metrics base is
// rebuilt when its inputs (the services among them) changed.
TEST_F(ConditionDialogTest, ListsAndTheMetricsBaseAreSentLazily)
{
    // The first search sends every list and builds the metrics base. A changed range alone only
    // gets the condition again. A changed service list is sent again and rebuilds the base. A
    // changed period only rebuilds the base. Closing clears the server tables in the order listed
    // last.
    TCallLog log;
    const QStringList first{"CLEAR_X$SERVICE", "INS_X$SERVICE", "CLEAR_X$POSGRPITEM", "INS_X$POSGRPITEM",
                            "CLEAR_X$CARD", "INS_X$CARD", "CLEAR_X$METRICS", "INS_X$POS_METRICS", "GET_WHERE_METRICS"};
    // Only the first row's ID and NAME are used.
    const QVariantList services = m_session->Select(QStringLiteral("SELECT ID, NAME FROM SERVICE ORDER BY ID LIMIT 2"), {}).Rows.value(0);
    TModalHookScope hook([&](TCustomForm &form) {
        auto &dialog = static_cast<TSelectXZ &>(form);
        Search(dialog, QStringLiteral("1"), QStringLiteral("999999999"));
        EXPECT_EQ(log.Take(), first);
        dialog.Edit3_To->SetText(QStringLiteral("2"));
        dialog.BitBtn1Click();
        EXPECT_EQ(log.Take(), QStringList{"GET_WHERE_METRICS"}) << "a range alone rebuilds nothing";
        // A chosen service: sent, and the base built again with it.
        dialog.RBServSel->SetChecked(true);
        // Replaces "all services" by one chosen service. ShowListText then puts its name in the
        // panel, whose text the dialog compares with what it sent.
        dialog.Services().Clear();
        dialog.Services().SetAllSelected(false);
        dialog.Services().Add(std::make_unique<TDBItem>(services.value(0).toDouble(), services.value(1).toString()));
        dialog.ShowListText(dialog.EditPanelServ, dialog.Services());
        dialog.BitBtn1Click();
        EXPECT_EQ(log.Take(), (QStringList{"CLEAR_X$SERVICE", "INS_X$SERVICE", "CLEAR_X$METRICS", "INS_X$POS_METRICS",
                                           "GET_WHERE_METRICS"}));
        dialog.SetPeriod(m_from.addDays(1), m_to);
        dialog.BitBtn1Click();
        EXPECT_EQ(log.Take(), (QStringList{"CLEAR_X$METRICS", "INS_X$POS_METRICS", "GET_WHERE_METRICS"}));
        return mrCancel;
    });
    QDateTime begin = m_from, end = m_to;
    GetPosCondition(m_session.get(), kSchema, nullptr, QStringLiteral("KEY"), begin, end);
    EXPECT_EQ(log.Take(), (QStringList{"CLEAR_X$METRICS", "CLEAR_X$SERVICE", "CLEAR_X$POSGRPITEM", "CLEAR_X$CARD"}));
}

// An exception from the failing procedure leaves the search button enabled, the progress bar at 0
// and OK disabled.
TEST_F(ConditionDialogTest, AServerErrorLeavesTheButtonEnabledAndTheBarAtZero)
{
    TCallLog log;
    log.FailOn(QStringLiteral("GET_WHERE_METRICS"));
    TModalHookScope hook([&](TCustomForm &form) {
        auto &dialog = static_cast<TSelectXZ &>(form);
        EXPECT_ANY_THROW(Search(dialog, QStringLiteral("1"), QStringLiteral("999999999")));
        EXPECT_TRUE(dialog.BitBtn1->Enabled());
        EXPECT_EQ(dialog.ProgressBar1->Position(), 0);
        EXPECT_FALSE(dialog.OkBtn->Enabled());
        return mrCancel;
    });
    QDateTime begin = m_from, end = m_to;
    GetPosCondition(m_session.get(), kSchema, nullptr, QStringLiteral("KEY"), begin, end);
}

TEST_F(ConditionDialogTest, AFailedClearingAtCloseIsShownNotThrown)
{
    TCallLog log;
    log.FailOn(QStringLiteral("CLEAR_X$METRICS"));
    // The dialog is cancelled at once, so only its clearing at close calls the server.
    TModalHookScope hook([](TCustomForm &) { return mrCancel; });
    m_sink.Clear();
    QDateTime begin = m_from, end = m_to;
    EXPECT_NO_THROW(GetPosCondition(m_session.get(), kSchema, nullptr, QStringLiteral("KEY"), begin, end));
    // The error comes as one message box carrying the server's error text.
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("ORA-03113")));
}

// The card and client pickers open the dialog over their own rows.
TEST_F(ConditionDialogTest, CardAndClientPickersMarkTheirRowsByCondition)
{
    // Each picker's condition action opens the dialog over the picker's own rows. After OK, the
    // picker's marked rows must be exactly the cards, then the clients, with at least two
    // servicings in the period.
    const QSet<QString> cards = Keys(QStringLiteral(
        "SELECT L.CARD FROM SERVICING_LINE L WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 GROUP BY L.CARD "
        "HAVING COUNT(DISTINCT L.ID_SERVICING) >= 2"));
    QSet<QString> marked;
    bool shown = false;
    TModalHookScope hook([&](TCustomForm &form) {
        // The hook runs for both the picker and the dialog the action opens from inside it.
        if (IsDialog(form)) {
            auto &dialog = static_cast<TSelectXZ &>(form);
            dialog.SetPeriod(m_from, m_to);
            Search(dialog, QStringLiteral("2"), QStringLiteral("999999999"));
            ClickButton(&form, QStringLiteral("OkBtn"));
            return mrCancel;
        }
        auto &picker = static_cast<TFrmSelectCards &>(form);
        shown = picker.ToolButtonCondition->Visible() && picker.actGetCardsCondition->Enabled();
        // Execute shows the dialog while the picker's hook is still running.
        picker.actGetCardsCondition->Execute();
        TDataSet *t = picker.vtCards;
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                marked << KeyText(t->FieldByName(QStringLiteral("NAME"))->AsVariant());
        return mrCancel;
    });
    TDBItemList list;
    GetCardList(m_session.get(), kSchema, &list);
    EXPECT_TRUE(shown);
    EXPECT_EQ(marked, cards);

    const QSet<QString> clients = Keys(QStringLiteral(
        "SELECT C.FIELD_FOR_FIND FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN V_QEL_CLIENT C ON C.ID = K.CLIENT_ID "
        "WHERE date(L.DATEOF) BETWEEN ?1 AND ?2 GROUP BY C.ID HAVING COUNT(DISTINCT L.ID_SERVICING) >= 2"));
    marked.clear();
    shown = false;
    TModalHookScope clientHook([&](TCustomForm &form) {
        if (IsDialog(form)) {
            auto &dialog = static_cast<TSelectXZ &>(form);
            dialog.SetPeriod(m_from, m_to);
            Search(dialog, QStringLiteral("2"), QStringLiteral("999999999"));
            ClickButton(&form, QStringLiteral("OkBtn"));
            return mrCancel;
        }
        auto &picker = static_cast<TFrmSelectClient &>(form);
        picker.SetWaitKeep(0);
        shown = picker.ToolButtonCondition->Visible() && picker.actGetClientsCondition->Enabled();
        picker.actGetClientsCondition->Execute();
        TDataSet *q = picker.Query();
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                marked << q->FieldByName(QStringLiteral("FIELD_FOR_FIND"))->AsString();
        return mrCancel;
    });
    GetClients(m_session.get(), kSchema, &list);
    EXPECT_TRUE(shown);
    EXPECT_EQ(marked, clients);
}

// As the user meets the dialog: shown first, then "Получить данные", which
// enables the metrics report (its action's change showed the panel's report
// button over "Добавить").
TEST_F(ConditionDialogTest, NothingClippedInEitherLanguage)
{
    // For three kinds of object, no control is clipped when the dialog is first shown, after its
    // data is got, or with the report-only layout. After a search the metrics report is enabled
    // while its report button stays hidden; report-only mode shows it.
    ForEachUserLanguage([&] {
        for (TConditionObjectKind kind : {ckCards, ckCardGroups, ckPOS}) {
            SCOPED_TRACE(int(kind));
            auto *dialog = Create<TSelectXZ>(nullptr, kSchema, m_session.get());
            dialog->SetKind(kind);
            dialog->SetPeriod(m_from, m_to);
            for (TEditPanel *panel : {dialog->EditPanelServ, dialog->edpaPOSGroup, dialog->edpaCardGroup})
                panel->SetText(ResStr(rstrAll));
            dialog->Show();
            ExpectNothingClipped(dialog, QStringLiteral("first"));
            Search(*dialog, QStringLiteral("1"), QStringLiteral("999999999"));
            ASSERT_TRUE(dialog->GetMetricsReport->Enabled());
            EXPECT_FALSE(dialog->BitBtnReport->Visible());
            ExpectNothingClipped(dialog, QStringLiteral("data"));
            ExpectReadableGridTitles(dialog);
            ExpectMarkColumnsInView(dialog);
            dialog->SetReportOnly(true);
            EXPECT_TRUE(dialog->BitBtnReport->Visible());
            ExpectNothingClipped(dialog, QStringLiteral("report"));
            ExpectReadableGridTitles(dialog);
            ExpectMarkColumnsInView(dialog);
            dialog->Free();
        }
    });
}

// The five condition entry points must be exported by name. A cancelled GetGroupPosCondition
// returns false and leaves the end of the period unchanged.
TEST_F(ConditionDialogTest, ConditionExportsResolveInTheLibrary)
{
    void *library = dlopen(QEL_TEST_HOST_DIR "/ComDBForm_QEL.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name :
         {"GetCardCondition", "GetCardGroupCondition", "GetClientCondition", "GetPosCondition", "GetGroupPosCondition"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    using TCondition = bool (*)(TOraSession *, const QString &, TDataSet *, const QString &, QDateTime &, QDateTime &);
    auto byCondition = reinterpret_cast<TCondition>(dlsym(library, "GetGroupPosCondition"));
    ASSERT_NE(byCondition, nullptr);
    TModalHookScope hook([](TCustomForm &) { return mrCancel; });
    QDateTime begin = m_from, end = m_to;
    EXPECT_FALSE(byCondition(m_session.get(), kSchema, nullptr, QStringLiteral("KEY"), begin, end));
    EXPECT_EQ(end, m_to);
    dlclose(library);
}

} // namespace
