// The question-set picker: questions move between the questionnaire's list
// and the set kept on the server, the set outlives Cancel, and OK gives it
// as items in questionnaire and question order.

#include "uFrmSel_Question.h"
#include "uPickerExports.h"

#include "PickerTestSupport.h"

#include "Pelmora/Pelmora.h"
#include "vcl/ActnList.h"
#include "vcl/testing/GridChecks.h"
#include "vcl/testing/WindowChecks.h"

namespace {

// Tests that drive the question picker through TModalHookScope, whose callback runs on the modal
// form, executes its actions, records the row counts of its queries and returns the modal result
// that closes it. GetQuestionsList returns false when the callback answers Cancel and true on OK,
// when it also fills the TDBItemList. ServerSet reads the set as stored in X$ARRAY, apart from
// anything the form shows. The second test opens the picker twice and relies on the first call's
// Cancel leaving its set on the server for the second call to show and return.
class QuestionPickerTest : public PickerTest {
protected:
    int ServerSet() const
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM X$ARRAY WHERE DATA_TYPE = ?"), {ServerConst::dtQUESTIONS}).toInt();
    }
};

TEST_F(QuestionPickerTest, AddingMovesAQuestionIntoTheSetAndRemovingMovesItBack)
{
    int questionsBefore = 0, questionsAfterAdd = 0, setAfterAdd = 0, questionsAfterDel = 0, setAfterDel = 0;
    // The callback runs while the form is modal; the counts captured by reference are checked only
    // after GetQuestionsList has returned.
    TModalHookScope hook([&](TCustomForm &form) {
        auto &picker = static_cast<TFrmSel_Question &>(form);
        questionsBefore = picker.oqQuestions->RecordCount();
        picker.actAddQuestion->Execute();
        questionsAfterAdd = picker.oqQuestions->RecordCount();
        setAfterAdd = picker.OraQuery1->RecordCount();
        picker.actDelQuestion->Execute();
        questionsAfterDel = picker.oqQuestions->RecordCount();
        setAfterDel = picker.OraQuery1->RecordCount();
        return mrCancel;
    });
    TDBItemList list;
    EXPECT_FALSE(GetQuestionsList(m_session.get(), kSchema, &list));
    // At least two questions are needed so that moving one into the set still leaves the list with
    // rows and the difference of one shows.
    ASSERT_GT(questionsBefore, 1);
    EXPECT_EQ(questionsAfterAdd, questionsBefore - 1);
    EXPECT_EQ(setAfterAdd, 1);
    EXPECT_EQ(questionsAfterDel, questionsBefore);
    EXPECT_EQ(setAfterDel, 0);
    EXPECT_EQ(ServerSet(), 0);
    EXPECT_EQ(list.PosSubParam(), -1);
}

TEST_F(QuestionPickerTest, CancelKeepsTheSetAndOkGivesItInOrder)
{
    TModalHookScope add([&](TCustomForm &form) {
        auto &picker = static_cast<TFrmSel_Question &>(form);
        // Adding the whole last questionnaire and then one question of the first gives a set
        // spanning two questionnaires, so the ordering check below compares across them.
        picker.oqForms->Last();
        picker.actAddForm->Execute();
        picker.oqForms->First();
        picker.actAddQuestion->Execute();
        return mrCancel;
    });
    TDBItemList list;
    EXPECT_FALSE(GetQuestionsList(m_session.get(), kSchema, &list));
    const int kept = ServerSet();
    ASSERT_GT(kept, 1) << "Cancel leaves the set on the server";

    int shown = 0;
    // The second opening has no actions of its own: OraQuery1 shows the set reloaded from the
    // server, and OK returns it unchanged.
    TModalHookScope confirm([&](TCustomForm &form) {
        shown = static_cast<TFrmSel_Question &>(form).OraQuery1->RecordCount();
        return mrOk;
    });
    EXPECT_TRUE(GetQuestionsList(m_session.get(), kSchema, &list));
    EXPECT_EQ(shown, kept);
    ASSERT_EQ(list.Count(), kept);
    EXPECT_FALSE(list.AllSelected());
    QList<QPair<int, int>> order;
    for (int i = 0; i < list.Count(); ++i) {
        // Each item's ID is a four-value list: the first two are bound as question and
        // questionnaire ids below, and the fourth must equal the item's FieldForFind.
        const QVariantList ids = list.GetItem(i)->ID().toList();
        ASSERT_EQ(ids.size(), 4);
        // QPair compares the questionnaire id first and the question number second, so is_sorted
        // holds only for sequences like (3,2), (3,5), (4,1).
        order << qMakePair(ids[1].toInt(), Scalar(QStringLiteral("SELECT QUESTION_NUMBER FROM QUESTION WHERE ID_QUESTION = ? AND ID_FORM = ?"),
                                                  {ids[0], ids[1]}).toInt());
        EXPECT_EQ(list.GetItem(i)->FieldForFind(), ids[3].toString());
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(QuestionPickerTest, AnEmptySetRefusesOk)
{
    bool refused = false;
    TModalHookScope hook([&](TCustomForm &form) {
        // With an empty set the form is expected to turn the requested mrOk back into mrNone and
        // show a message instead of closing.
        form.SetModalResult(mrOk);
        refused = form.ModalResult() == mrNone;
        return mrCancel;
    });
    TDBItemList list;
    EXPECT_FALSE(GetQuestionsList(m_session.get(), kSchema, &list));
    EXPECT_TRUE(refused);
    EXPECT_EQ(m_sink.Texts(), QStringList{ResStr(rstrNoRecords)});
}

TEST_F(QuestionPickerTest, NothingClippedInEitherLanguage)
{
    // Each language run opens a fresh picker; the result of GetQuestionsList is ignored because
    // only the layout checks matter here.
    ForEachUserLanguage([&] {
        TModalHookScope hook([&](TCustomForm &form) {
            ExpectNothingClipped(&form);
            ExpectReadableGridTitles(&form);
            ExpectMarkColumnsInView(&form);
            return mrCancel;
        });
        TDBItemList list;
        GetQuestionsList(m_session.get(), kSchema, &list);
    });
}

} // namespace
