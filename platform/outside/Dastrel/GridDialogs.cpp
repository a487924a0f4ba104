#include "Dastrel/GridDialogs.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QLocale>

namespace {

constexpr TModalResult kRemoveFilter = mrNo;

QList<TField *> OfferedFields(const TDataSet *dataSet, TGridFieldUse use)
{
    QList<TField *> out;
    for (TField *f : dataSet->Fields()) {
        if (f->Visible() && FieldOfferedFor(f, use))
            out << f;
    }
    return out;
}

TButton *AddButton(TForm *form, TWinControl *parent, const QString &name, const QString &caption, TModalResult result)
{
    auto *b = new TButton(form, parent);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetModalResult(result);
    return b;
}

// The caption of a control; it takes the focus to the control.
TLabel *AddCaption(TForm *form, const QString &name, const QString &caption, TControl *control)
{
    auto *l = new TLabel(form, form);
    l->SetName(name);
    l->SetCaption(caption);
    l->SetFocusControl(control);
    return l;
}

QString DialogCaption(const TResString &title, const QString &hint)
{
    return hint.trimmed().isEmpty() ? ResStr(title) : ResStr(title) + QStringLiteral(": ") + hint.trimmed();
}

// Runs the form modally and, on OK, the action. When either raises, the form
// is freed here; otherwise the caller frees it.
TModalResult RunModal(TForm *form, const std::function<void()> &onOk)
{
    TModalResult result = mrCancel;
    try {
        result = form->ShowModal();
        if (result == mrOk && onOk)
            onOk();
    } catch (...) {
        form->Free();
        throw;
    }
    return result;
}

// --- sort ----------------------------------------------------------------------

class TDastrelSortForm : public TForm {
public:
    explicit TDastrelSortForm(TDataSet *dataSet)
        : m_dataSet(dataSet)
    {
    }
    TListBox *Fields = nullptr;
    TListBox *Order = nullptr;
    QList<TField *> Offered;
    QList<QPair<TField *, bool>> Chosen; // field, descending

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelSortForm"));
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        Fields = new TListBox(this, this);
        Fields->SetName(QStringLiteral("lbFields"));
        Order = new TListBox(this, this);
        Order->SetName(QStringLiteral("lbOrder"));
        auto *fieldsCaption = AddCaption(this, QStringLiteral("lblFields"), RusEng(QStringLiteral("Поля"), QStringLiteral("Fields")), Fields);
        auto *orderCaption = AddCaption(this, QStringLiteral("lblOrder"), RusEng(QStringLiteral("Порядок сортировки"), QStringLiteral("Sort order")), Order);
        auto *add = AddButton(this, this, QStringLiteral("btnAdd"), RusEng(QStringLiteral("По возрастанию >"), QStringLiteral("Ascending >")), mrNone);
        auto *addDesc = AddButton(this, this, QStringLiteral("btnAddDesc"), RusEng(QStringLiteral("По убыванию >"), QStringLiteral("Descending >")), mrNone);
        m_remove = AddButton(this, this, QStringLiteral("btnRemove"), RusEng(QStringLiteral("< Убрать"), QStringLiteral("< Remove")), mrNone);
        m_clear = AddButton(this, this, QStringLiteral("btnClear"), ResStr(rstr_to_Clear), mrNone);
        add->OnClick = TNotifyEvent(this, [this](QObject *) { AddChosen(false); });
        addDesc->OnClick = TNotifyEvent(this, [this](QObject *) { AddChosen(true); });
        m_remove->OnClick = TNotifyEvent(this, [this](QObject *) { RemoveChosen(); });
        m_clear->OnClick = TNotifyEvent(this, [this](QObject *) { Chosen.clear(); ShowOrder(); });
        auto *ok = AddButton(this, this, QStringLiteral("btnOk"), ResStr(rstr_to_Apply), mrOk);
        ok->SetDefault(true);
        auto *cancel = AddButton(this, this, QStringLiteral("btnCancel"), ResStr(rstr_to_Cancel), mrCancel);
        cancel->SetCancel(true);

        QGridLayout *grid = SetGridLayout(this);
        AddControl(grid, fieldsCaption, 0, 0);
        AddControl(grid, orderCaption, 0, 2);
        AddControl(grid, Fields, 1, 0);
        auto *moves = new QVBoxLayout;
        moves->setSpacing(kLayoutSpacing);
        for (TControl *b : {add, addDesc, m_remove, m_clear})
            AddControl(moves, b);
        moves->addStretch(1);
        grid->addLayout(moves, 1, 1);
        AddControl(grid, Order, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(1, 1);
        grid->addLayout(MakeRow({nullptr, ok, cancel}), 2, 0, 1, 3);
        FitToContent(this, 520, 300);
        Offered = OfferedFields(m_dataSet, TGridFieldUse::Sort);
        for (TField *f : Offered)
            Fields->Items()->Add(f->DisplayLabel());
        if (!Offered.isEmpty())
            Fields->SetItemIndex(0);
        ShowOrder();
    }

private:
    void AddChosen(bool descending)
    {
        const int i = Fields->ItemIndex();
        if (i < 0 || i >= Offered.size())
            return;
        for (const auto &c : Chosen) {
            if (c.first == Offered[i])
                return;
        }
        Chosen << qMakePair(Offered[i], descending);
        ShowOrder();
    }
    void RemoveChosen()
    {
        const int i = Order->ItemIndex();
        if (i >= 0 && i < Chosen.size())
            Chosen.removeAt(i);
        ShowOrder();
    }
    // "Remove" and "Clear" have nothing to act on while the order is empty.
    void ShowOrder()
    {
        Order->Items()->Clear();
        for (const auto &c : Chosen)
            Order->Items()->Add(c.first->DisplayLabel() + (c.second ? QStringLiteral(" \u2193") : QStringLiteral(" \u2191")));
        if (!Chosen.isEmpty())
            Order->SetItemIndex(static_cast<int>(Chosen.size()) - 1);
        m_remove->SetEnabled(!Chosen.isEmpty());
        m_clear->SetEnabled(!Chosen.isEmpty());
    }
    TDataSet *m_dataSet;
    TButton *m_remove = nullptr;
    TButton *m_clear = nullptr;
};

// --- find ----------------------------------------------------------------------

class TDastrelFindForm : public TForm {
public:
    explicit TDastrelFindForm(TDataSet *dataSet)
        : m_dataSet(dataSet)
    {
    }
    TComboBox *Field = nullptr;
    TEdit *Text = nullptr;
    TCheckBox *AnyPart = nullptr;
    TCheckBox *CaseSensitive = nullptr;
    QList<TField *> Offered;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelFindForm"));
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        Field = new TComboBox(this, this);
        Field->SetName(QStringLiteral("cbField"));
        Field->SetStyle(csDropDownList);
        Text = new TEdit(this, this);
        Text->SetName(QStringLiteral("edText"));
        AnyPart = new TCheckBox(this, this);
        AnyPart->SetName(QStringLiteral("chkAnyPart"));
        AnyPart->SetCaption(RusEng(QStringLiteral("В любой части поля"), QStringLiteral("Any part of the field")));
        AnyPart->SetChecked(true);
        CaseSensitive = new TCheckBox(this, this);
        CaseSensitive->SetName(QStringLiteral("chkCase"));
        CaseSensitive->SetCaption(RusEng(QStringLiteral("С учётом регистра"), QStringLiteral("Match case")));
        auto *ok = AddButton(this, this, QStringLiteral("btnOk"), ResStr(rstr_to_Search), mrOk);
        ok->SetDefault(true);
        auto *cancel = AddButton(this, this, QStringLiteral("btnCancel"), ResStr(rstr_to_Cancel), mrCancel);
        cancel->SetCancel(true);
        QVBoxLayout *column = SetColumnLayout(this);
        AddControl(column, AddCaption(this, QStringLiteral("lblField"), RusEng(QStringLiteral("Поле"), QStringLiteral("Field")), Field));
        AddControl(column, Field);
        AddControl(column, AddCaption(this, QStringLiteral("lblText"), RusEng(QStringLiteral("Искать"), QStringLiteral("Find what")), Text));
        AddControl(column, Text);
        column->addLayout(MakeRow({AnyPart, CaseSensitive, nullptr}));
        column->addStretch(1);
        column->addLayout(MakeRow({nullptr, ok, cancel}));
        FitToContent(this, 380, 0);
        Offered = OfferedFields(m_dataSet, TGridFieldUse::Find);
        for (TField *f : Offered)
            Field->Items()->Add(f->DisplayLabel());
        // The user opens the dialog to type what to find: the text takes the keys.
        SetActiveControl(Text);
    }

private:
    TDataSet *m_dataSet;
};

bool Matches(const TField *field, const QString &text, bool anyPart, Qt::CaseSensitivity cs)
{
    const QString value = field->DisplayText();
    return anyPart ? value.contains(text, cs) : value.startsWith(text, cs);
}

bool FindFrom(TDataSet *dataSet, TField *field, const QString &text, bool anyPart, Qt::CaseSensitivity cs)
{
    const int count = dataSet->RecordCount();
    const int start = dataSet->RecNo();
    for (int step = 1; step <= count; ++step) {
        const int recNo = (start - 1 + step) % count + 1;
        dataSet->SetRecNo(recNo);
        if (Matches(field, text, anyPart, cs))
            return true;
    }
    return false;
}

// --- filter ----------------------------------------------------------------------

class TDastrelFilterForm : public TForm {
public:
    explicit TDastrelFilterForm(TDataSet *dataSet)
        : m_dataSet(dataSet)
    {
    }
    TComboBox *Field = nullptr;
    TComboBox *Operator = nullptr;
    TEdit *Value = nullptr;
    QList<TField *> Offered;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelFilterForm"));
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        Field = new TComboBox(this, this);
        Field->SetName(QStringLiteral("cbField"));
        Field->SetStyle(csDropDownList);
        Operator = new TComboBox(this, this);
        Operator->SetName(QStringLiteral("cbOperator"));
        Operator->SetStyle(csDropDownList);
        Operator->SetItemsList({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                                QStringLiteral("<="), QStringLiteral(">="),
                                RusEng(QStringLiteral("начинается с"), QStringLiteral("begins with")),
                                RusEng(QStringLiteral("пусто"), QStringLiteral("is empty")),
                                RusEng(QStringLiteral("не пусто"), QStringLiteral("is not empty"))});
        Operator->SetItemIndex(0);
        Value = new TEdit(this, this);
        Value->SetName(QStringLiteral("edValue"));
        auto *ok = AddButton(this, this, QStringLiteral("btnOk"), ResStr(rstr_to_Apply), mrOk);
        ok->SetDefault(true);
        auto *removeFilter = AddButton(this, this, QStringLiteral("btnRemove"), RusEng(QStringLiteral("Снять фильтр"), QStringLiteral("Remove filter")), kRemoveFilter);
        auto *cancel = AddButton(this, this, QStringLiteral("btnCancel"), ResStr(rstr_to_Cancel), mrCancel);
        cancel->SetCancel(true);
        QGridLayout *grid = SetGridLayout(this);
        AddControl(grid, AddCaption(this, QStringLiteral("lblField"), RusEng(QStringLiteral("Поле"), QStringLiteral("Field")), Field), 0, 0);
        AddControl(grid, AddCaption(this, QStringLiteral("lblOperator"), RusEng(QStringLiteral("Условие"), QStringLiteral("Condition")), Operator), 0, 1);
        AddControl(grid, Field, 1, 0);
        AddControl(grid, Operator, 1, 1);
        AddControl(grid, AddCaption(this, QStringLiteral("lblValue"), RusEng(QStringLiteral("Значение"), QStringLiteral("Value")), Value), 2, 0, 1, 2);
        AddControl(grid, Value, 3, 0, 1, 2);
        grid->setRowStretch(4, 1);
        grid->addLayout(MakeRow({nullptr, ok, removeFilter, cancel}), 5, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        FitToContent(this, 420, 0);
        Offered = OfferedFields(m_dataSet, TGridFieldUse::Filter);
        for (TField *f : Offered)
            Field->Items()->Add(f->DisplayLabel());
        if (!Offered.isEmpty())
            Field->SetItemIndex(0);
    }

private:
    TDataSet *m_dataSet;
};

QString Quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

bool IsNumeric(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

QString Literal(const TField *field, const QString &value)
{
    const QString v = value.trimmed();
    if (IsNumeric(field->DataType())) {
        // Either decimal separator is accepted from the user; the filter text
        // always holds the invariant form.
        bool ok = false;
        const double number = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Dastrel.BuildFilterText: '%1' is not a valid number").arg(value));
        return QLocale::c().toString(number, 'g', 15);
    }
    if (field->DataType() == ftBoolean) {
        const QString lower = v.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("1") || lower == QLatin1String("+") ||
            lower == QStringLiteral("да"))
            return QStringLiteral("TRUE");
        if (lower == QLatin1String("false") || lower == QLatin1String("0") || lower == QLatin1String("-") ||
            lower == QStringLiteral("нет"))
            return QStringLiteral("FALSE");
        throw EConvertError(QStringLiteral("Dastrel.BuildFilterText: '%1' is not a valid Boolean").arg(value));
    }
    return Quoted(value);
}

} // namespace

bool FieldOfferedFor(const TField *field, TGridFieldUse use)
{
    const int tag = field->Tag();
    return tag == 0 || (tag & static_cast<int>(use)) != 0;
}

void RunSortDialog(TDataSet *dataSet, const QString &hint)
{
    QEL_ASSERT(dataSet, "Dastrel._SortDBGridB: DataSet = nil");
    auto *form = CreateForm<TDastrelSortForm>(dataSet);
    form->SetCaption(DialogCaption(rstr_to_Sort, hint));
    RunModal(form, [&] {
        QStringList fields;
        QStringList desc;
        for (const auto &c : form->Chosen) {
            fields << c.first->FieldName();
            if (c.second)
                desc << c.first->FieldName();
        }
        if (fields.isEmpty()) {
            dataSet->SetIndexName(QString());
            return;
        }
        const QString name = QStringLiteral("DastrelSort");
        if (dataSet->IndexDefs().IndexOf(name) >= 0)
            dataSet->DeleteIndex(name);
        dataSet->AddIndex(name, fields.join(QLatin1Char(';')), {}, desc.join(QLatin1Char(';')));
        dataSet->SetIndexName(name);
    });
    form->Free();
}

void RunFindDialog(TDataSet *dataSet, const QString &hint, int &fieldIndex)
{
    QEL_ASSERT(dataSet, "Dastrel._FindByDBGridExB: DataSet = nil");
    auto *form = CreateForm<TDastrelFindForm>(dataSet);
    form->SetCaption(DialogCaption(rstrSearch, hint));
    if (fieldIndex >= 0 && fieldIndex < dataSet->FieldCount())
        form->Field->SetItemIndex(static_cast<int>(form->Offered.indexOf(dataSet->Fields().at(fieldIndex))));
    if (form->Field->ItemIndex() < 0 && !form->Offered.isEmpty())
        form->Field->SetItemIndex(0);
    RunModal(form, [&] {
        const int i = form->Field->ItemIndex();
        if (i < 0 || i >= form->Offered.size()) {
            MessageBox(nullptr, ResStr(rstr_msg_SearchFieldIsNotSelected), ResStr(rstrSearch), MB_OK | MB_ICONWARNING);
            return;
        }
        TField *field = form->Offered[i];
        if (!dataSet->Active() || dataSet->IsEmpty() || form->Text->Text().isEmpty())
            return;
        const TBookmark start = dataSet->GetBookmark();
        const Qt::CaseSensitivity cs = form->CaseSensitive->Checked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (FindFrom(dataSet, field, form->Text->Text(), form->AnyPart->Checked(), cs)) {
            fieldIndex = static_cast<int>(dataSet->Fields().indexOf(field));
            return;
        }
        dataSet->GotoBookmark(start);
        MessageBox(nullptr, ResStr(rstr_msg_RecordNotFound), ResStr(rstrSearch), MB_OK | MB_ICONINFORMATION);
    });
    form->Free();
}

QString BuildFilterText(const TField *field, TFilterOperator op, const QString &value)
{
    const QString name = QLatin1Char('[') + field->FieldName() + QLatin1Char(']');
    switch (op) {
    case TFilterOperator::Equal:
        return name + QStringLiteral(" = ") + Literal(field, value);
    case TFilterOperator::NotEqual:
        return name + QStringLiteral(" <> ") + Literal(field, value);
    case TFilterOperator::Less:
        return name + QStringLiteral(" < ") + Literal(field, value);
    case TFilterOperator::Greater:
        return name + QStringLiteral(" > ") + Literal(field, value);
    case TFilterOperator::LessEqual:
        return name + QStringLiteral(" <= ") + Literal(field, value);
    case TFilterOperator::GreaterEqual:
        return name + QStringLiteral(" >= ") + Literal(field, value);
    case TFilterOperator::BeginsWith: {
        QString text = value;
        text.remove(QLatin1Char('*'));
        return name + QStringLiteral(" = ") + Quoted(text + QLatin1Char('*'));
    }
    case TFilterOperator::IsEmpty:
        return name + QStringLiteral(" IS NULL");
    case TFilterOperator::IsNotEmpty:
        return name + QStringLiteral(" IS NOT NULL");
    }
    return QString();
}

void RunFilterDialog(TDataSet *dataSet, int &filterState, const QString &hint)
{
    QEL_ASSERT(dataSet, "Dastrel._FilterByDBGridD: DataSet = nil");
    auto *form = CreateForm<TDastrelFilterForm>(dataSet);
    form->SetCaption(DialogCaption(rstr_to_Filter, hint));
    const TModalResult result = RunModal(form, [&] {
        const int i = form->Field->ItemIndex();
        if (i < 0 || i >= form->Offered.size())
            return;
        const auto op = static_cast<TFilterOperator>(qMax(0, form->Operator->ItemIndex()));
        dataSet->SetFilter(BuildFilterText(form->Offered[i], op, form->Value->Text()));
        dataSet->SetFiltered(true);
        filterState = 1;
    });
    if (result == kRemoveFilter) {
        dataSet->SetFiltered(false);
        dataSet->SetFilter(QString());
        filterState = 0;
    }
    form->Free();
}
