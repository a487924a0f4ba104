// The bulk append of the point-of-service report data set: records appended
// in bulk read back as AppendRecord stores them, over several appends of
// different sizes; a set with computed fields takes them record by record; a
// failed append leaves out only its own records; a cancel of the progress
// window ends a long append.

#include "uReportLinesDataSet.h"

#include "data/DB.h"
#include "data/Field.h"
#include "Dastrel/Progress.h"
#include "rtl/Exception.h"
#include "vcl/Forms.h"
#include "vcl/WindowDriver.h"

#include <QApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

void Define(TClientDataSet &set)
{
    set.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    set.FieldDefs().Add(QStringLiteral("NAME"), ftString, 5);
    set.FieldDefs().Add(QStringLiteral("DATEOF"), ftDateTime);
    set.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    set.FieldDefs().Add(QStringLiteral("CODE"), ftString, 20);
}

// Values of each definition as a cursor hands them over: numbers as texts,
// doubles or integers (also into a text field), long texts, empty and null ones, dates as texts and date-times.
QVariantList Row(int i)
{
    const QVariant id = i % 3 == 0 ? QVariant(double(i)) : QVariant(QString::number(i));
    const QVariant name = i % 4 == 0 ? QVariant() : i % 4 == 1 ? QVariant(QString()) : QVariant(QStringLiteral("точка %1").arg(i));
    const QVariant date = i % 2 ? QVariant(QStringLiteral("2026-11-0%1 12:30:00").arg(1 + i % 3))
                                : QVariant(QDateTime(QDate(2026, 11, 1 + i % 5), QTime(8, i % 60)));
    const QVariant amount = i % 5 == 0 ? QVariant() : i % 5 == 1 ? QVariant(QStringLiteral("1.25")) : QVariant(i * 0.1);
    const QVariant code = i % 7 == 0   ? QVariant(QStringLiteral("A-%1").arg(i))
                          : i % 7 == 3 ? QVariant(i * 0.5 - 3) // a float into a text field
                          : i % 7 == 5 ? QVariant(int(i))
                                       : QVariant(i * 1000003LL);
    return {id, name, date, amount, code};
}

// Appends `count` records in bulk, announcing `announced` of them (the same
// unless a test says otherwise).
void AppendInBulk(TReportLinesDataSet &set, int from, int count, int announced = -1)
{
    TReportLinesDataSet::TAppend rows(set, announced < 0 ? count : announced);
    for (int i = from; i < from + count; ++i) {
        const QVariantList values = Row(i);
        for (int def = 0; def < values.size(); ++def)
            rows.Set(def, values[def]);
        rows.Next();
    }
}

void ExpectSameRecords(TDataSet &bulk, TDataSet &single)
{
    ASSERT_EQ(bulk.RecordCount(), single.RecordCount());
    single.First();
    for (bulk.First(); !bulk.Eof(); bulk.Next(), single.Next()) {
        for (int f = 0; f < single.FieldCount(); ++f) {
            const TField *a = bulk.FieldByName(single.Fields()[f]->FieldName());
            const TField *b = single.Fields()[f];
            SCOPED_TRACE(QStringLiteral("record %1, %2").arg(single.RecNo()).arg(b->FieldName()).toStdString());
            EXPECT_EQ(a->IsNull(), b->IsNull());
            EXPECT_EQ(a->Value().typeId(), b->Value().typeId());
            EXPECT_EQ(a->Value(), b->Value());
        }
    }
}

TEST(ReportLinesDataSet, BulkAppendsStoreWhatAppendRecordStores)
{
    TReportLinesDataSet bulk;
    TClientDataSet single;
    Define(bulk);
    Define(single);
    bulk.CreateDataSet();
    single.CreateDataSet();
    // Appends of many sizes, an empty one among them, so that the room made
    // ahead runs out several times.
    int from = 0;
    for (const int count : {3, 0, 1, 40, 7, 200, 2, 500}) {
        AppendInBulk(bulk, from, count);
        for (int i = from; i < from + count; ++i)
            single.AppendRecord(Row(i));
        from += count;
    }
    ExpectSameRecords(bulk, single);
    EXPECT_EQ(bulk.FieldByName(QStringLiteral("NAME"))->AsString(), single.FieldByName(QStringLiteral("NAME"))->AsString());

    // Emptied and filled again, as each report run does.
    bulk.Close();
    bulk.CreateDataSet();
    AppendInBulk(bulk, 0, 3);
    EXPECT_EQ(bulk.RecordCount(), 3);
    bulk.First();
    EXPECT_EQ(bulk.FieldByName(QStringLiteral("ID"))->AsInteger(), 0);
}

TEST(ReportLinesDataSet, SetWithComputedFieldsTakesRecordsOneByOne)
{
    TReportLinesDataSet set;
    TField *id = set.AddField(QStringLiteral("ID"), ftInteger);
    set.AddField(QStringLiteral("NAME"), ftString, 10);
    TField *caption = set.AddField(QStringLiteral("Caption"), ftString, 30, fkCalculated);
    set.OnCalcFields = TEvent<TDataSet *>(nullptr, [id, caption](TDataSet *) {
        caption->SetAsString(QStringLiteral("[%1]").arg(id->AsInteger()));
    });
    set.CreateDataSet();
    {
        TReportLinesDataSet::TAppend rows(set, 2);
        for (int i = 1; i <= 2; ++i) {
            rows.Set(1, QStringLiteral("n%1").arg(i));
            rows.Set(0, i * 10);
            rows.Next();
        }
    }
    ASSERT_EQ(set.RecordCount(), 2);
    set.Last();
    EXPECT_EQ(caption->AsString(), QLatin1String("[20]"));
    EXPECT_EQ(set.FieldByName(QStringLiteral("NAME"))->AsString(), QLatin1String("n2"));
}

TEST(ReportLinesDataSet, FailedAppendLeavesOutOnlyItsOwnRecords)
{
    TReportLinesDataSet set;
    Define(set);
    set.CreateDataSet();
    AppendInBulk(set, 0, 4);
    EXPECT_THROW(
        {
            TReportLinesDataSet::TAppend rows(set, 3);
            rows.Set(0, 1);
            rows.Next();
            rows.Set(0, QStringLiteral("not a number"));
        },
        EConvertError);
    EXPECT_EQ(set.RecordCount(), 4);
    AppendInBulk(set, 4, 2);
    ASSERT_EQ(set.RecordCount(), 6);
    set.Last();
    EXPECT_EQ(set.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
}

TEST(ReportLinesDataSet, RecordsPastTheAnnouncedCountAreAnErrorNotLost)
{
    TReportLinesDataSet set;
    Define(set);
    set.CreateDataSet();
    EXPECT_THROW(AppendInBulk(set, 0, 3, 2), EDatabaseError);
    EXPECT_EQ(set.RecordCount(), 0);
}

// "Отменить" pressed while a long bulk append of a report's lines runs ends
// it soon after with the user break; the append's records are left out, the
// lines appended before stay. The cursor double presses the button at a row.
TEST(ReportLinesDataSet, CancelOfTheProgressWindowEndsALongAppend)
{
    EnsureTestApplication();
    TReportLinesDataSet set;
    Define(set);
    set.CreateDataSet();
    AppendInBulk(set, 0, 4);
    TInterfacePtr<IProgress_001> progress;
    GetIProgressEx(progress, QStringLiteral("Загрузка"), QStringLiteral("Подсчёт"), 1, 5);
    const auto pressCancel = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (TCustomForm *form = FormOfWidget(w); form && form->Name() == QLatin1String("DastrelProgressForm"))
                ClickButton(form, QStringLiteral("btnCancel"));
    };
    constexpr int kRows = 200000, kPressAt = 1000;
    int given = 0;
    try {
        TReportLinesDataSet::TAppend rows(set, kRows);
        for (int i = 0; i < kRows; ++i, ++given) {
            if (i == kPressAt)
                pressCancel();
            rows.Set(0, i);
            rows.Next();
        }
        ADD_FAILURE() << "no user break";
    } catch (const ETerminated &e) {
        EXPECT_EQ(e.message(), QStringLiteral("user break"));
    }
    EXPECT_LT(given, kPressAt + 8192) << "ended soon after the press";
    EXPECT_EQ(set.RecordCount(), 4);
    EXPECT_FALSE(progress->Step(QStringLiteral("next"))) << "the cancel holds for the rest of the run";
}

} // namespace
