#pragma once
// The card main window on a demo database: a parameters module with the
// server constants, the console handshake of a fake host, a modal hook that
// accepts every dialog, and the report start of one catalogue entry.

#include "uFrm_Cards.h"

#include "../../QEL_FormReposit/tests/PluginWindowFixture.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"

#include <functional>

class CardsWindowFixture : public PluginWindowFixture {
protected:
    CardsWindowFixture() : PluginWindowFixture(QStringLiteral("{0EF61559-3F5C-47D1-8B69-6641EC49CD58}")) {}
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        UseBuildTemplates();
    }
    TFrm_Cards *Make()
    {
        auto *w = Create<TFrm_Cards>(QStringLiteral("1"), nullptr, "0EF61559-3F5C-47D1-8B69-6641EC49CD58", "ICON1");
        w->Show();
        return w;
    }
    static QVariant Param(TFrm_Cards *w, const char *name)
    {
        return w->Params()->ParamByName(QLatin1String(name))->GetValue();
    }
    QVariant Scalar(const QString &sql, const QVariantList &binds = {})
    {
        return m_session->Select(sql, binds).Rows.value(0).value(0);
    }
    // Visits one card of a run: its row of a card list, under a sub-group.
    using TCardVisit = std::function<void(TDataSet *cards, double groupId, const QString &groupName)>;
    // The objects of a run written as the window once wrote them, a card at a
    // time over the cards that `walk` visits: a table row from the list's
    // fields and an ins_x$array call per card (into the list "card_ref").
    // The run's own objects table and "card_sel" list must hold the same
    // values, of the same types, in the same order.
    void ExpectObjectsAsCardByCard(TFrm_Cards *w, const std::function<void(const TCardVisit &)> &walk)
    {
        TClientDataSet expected;
        for (const TField *field : w->vtTempDS->Fields())
            expected.FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
        expected.CreateDataSet();
        w->opReportTemp->CallProcedure(QStringLiteral("clear_of_datatype"), {QStringLiteral("card_ref")});
        walk([&](TDataSet *cards, double groupId, const QString &groupName) {
            QVariantList values;
            for (const TField *target : w->vtTempDS->Fields()) {
                const QString name = target->FieldName();
                TField *source = cards->FindField(name);
                if (name == QLatin1String("RCHECK"))
                    values << QStringLiteral("+");
                else if (name == QLatin1String("ID_GROUP"))
                    values << groupId;
                else if (name == QLatin1String("Group_Name"))
                    values << groupName;
                else if (source && name == QLatin1String("EXPIRY_DATE") && !source->IsNull())
                    values << source->AsDateTime().toString(QStringLiteral("dd.MM.yyyy"));
                else
                    values << (source ? source->AsVariant() : QVariant());
            }
            expected.AppendRecord(values);
            w->opReportTemp->CallProcedure(QStringLiteral("ins_x$array"),
                                           {cards->FieldByName(QStringLiteral("NAME"))->AsFloat(), groupId, groupName,
                                            QString(), QStringLiteral("card_ref")});
        });
        ASSERT_EQ(w->vtTempDS->RecordCount(), expected.RecordCount());
        for (int recNo = 1; recNo <= expected.RecordCount(); ++recNo)
            for (int i = 0; i < expected.FieldCount(); ++i)
                ASSERT_EQ(w->vtTempDS->FieldValueAt(recNo, w->vtTempDS->Fields().at(i)),
                          expected.FieldValueAt(recNo, expected.Fields().at(i)))
                    << "row " << recNo << " " << expected.Fields().at(i)->FieldName().toStdString();
        const auto list = [this](const char *dataType) {
            return m_session
                ->Select(QStringLiteral("SELECT ID, SUB_ID, NAME, CAPTION, FIELD_FOR_FIND, typeof(ID), typeof(SUB_ID), "
                                        "typeof(NAME), typeof(CAPTION) FROM QEL.X$ARRAY WHERE DATA_TYPE = ? ORDER BY rowid"),
                         {QLatin1String(dataType)})
                .Rows;
        };
        EXPECT_EQ(list("card_sel"), list("card_ref"));
        w->opReportTemp->CallProcedure(QStringLiteral("clear_of_datatype"), {QStringLiteral("card_ref")});
    }
    // The rows a card list shows, from the first.
    static void EveryShownCard(TDataSet *cards, const TCardVisit &visit)
    {
        for (cards->First(); !cards->Eof(); cards->Next())
            visit(cards, -1, QString());
    }
    IExlReportModulePtr RunEntry(TFrm_Cards *w, int catalogue)
    {
        TRepCaptionItem item;
        item.Name = QString::fromUtf8(CardsReportCatalogue()[catalogue].Name);
        item.Caption = QString::fromUtf8(CardsReportCatalogue()[catalogue].Caption);
        item.ItemIndex = catalogue;   // the window lists the whole catalogue in order
        IExlReportModulePtr report;
        w->FormReport_EXL(&item, report);
        return report;
    }
};
