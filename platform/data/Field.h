#pragma once
// Fields and field definitions. A data set turns its field definitions into
// TField objects when it opens (default fields), or uses fields created before
// it opens (persistent fields: data, calculated, lookup and aggregate ones).
// A field reads and writes the data set's current record.

#include "data/DB.h"
#include "rtl/Event.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class TDataSet;
class TAggregate;

// One column's definition: name, type, size (characters of a text field),
// required flag and, for BCD types, the precision.
class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false)
        : m_name(name), m_dataType(type), m_size(size), m_required(required) {}

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    bool Required() const { return m_required; }
    int Precision() const { return m_precision; }

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    int m_size = 0;
    bool m_required = false;
    int m_precision = 0;
};

// The ordered definitions of a data set's columns; names compare without case.
class TFieldDefs {
public:
    // Adds a definition; a duplicate name raises EDatabaseError.
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_items.clear(); }
    void Delete(int index) { m_items.removeAt(index); }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const TFieldDef &Items(int index) const { return m_items.at(index); }
    TFieldDef &Items(int index) { return m_items[index]; }
    const TFieldDef &operator[](int index) const { return m_items.at(index); }
    int IndexOf(const QString &name) const;           // -1 when absent
    const TFieldDef *Find(const QString &name) const; // nullptr when absent

    QList<TFieldDef>::const_iterator begin() const { return m_items.cbegin(); }
    QList<TFieldDef>::const_iterator end() const { return m_items.cend(); }

private:
    QList<TFieldDef> m_items;
};

class TField : public QObject {
    Q_OBJECT
public:
    // Creates a persistent field of a closed data set (the data set owns it).
    // A data field must match a field definition by name when the set opens.
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size = 0,
           TFieldKind kind = fkData);
    ~TField() override;

    TDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    int Size() const { return m_size; }
    TFieldKind FieldKind() const { return m_kind; }
    bool Calculated() const { return m_kind == fkCalculated; }
    bool Lookup() const { return m_kind == fkLookup; }
    // Position in the data set's Fields() (0-based); setting it moves the field.
    int Index() const;
    void SetIndex(int index);
    // 1-based number of the field definition behind a data field, 0 for others.
    int FieldNo() const { return m_fieldNo; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int width);
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Required() const { return m_required; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Lookup fields: KeyFields of this set are looked up as LookupKeyFields in
    // LookupDataSet, giving its LookupResultField.
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet *dataSet) { m_lookupDataSet = dataSet; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &fields) { m_lookupKeyFields = fields; }
    const QString &LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &field) { m_lookupResultField = field; }
    const QString &KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &fields) { m_keyFields = fields; }

    // Values of the current record. Reading a null gives "", 0, false or an
    // invalid date; writing needs the set in edit or insert state (calculated
    // fields: inside OnCalcFields). Text longer than a text field's size is cut.
    virtual QVariant AsVariant() const;
    void SetAsVariant(const QVariant &value);
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    QString AsString() const;
    void SetAsString(const QString &value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    bool IsNull() const;
    void Clear() { SetAsVariant(QVariant()); }
    // The value as it was before the current edit (the current value otherwise).
    QVariant OldValue() const;
    bool CanModify() const;

    // Text for showing: the value through DisplayFormat (numbers with
    // FormatFloat, dates with FormatDateTime), empty for null.
    QString DisplayText() const { return FormatDisplayText(AsVariant()); }
    // The same for any value of this field (grids show rows that are not current).
    QString FormatDisplayText(const QVariant &value) const;
    // The value converted to this field's type; raises EConvertError for text
    // that is no number or date, cuts long text to Size.
    QVariant ConvertValue(const QVariant &value) const;

    TEvent<TField *> OnChange;
    TEvent<TField *> OnValidate;

private:
    friend class TDataSet;
    friend class TDataSetPrivate;

    // A default field nobody changed since the open that made it: one made
    // anew from the same definition would be the same.
    bool AsMade() const;

    TDataSet *m_dataSet = nullptr;
    QString m_fieldName;
    TFieldType m_dataType = ftUnknown;
    int m_size = 0;
    TFieldKind m_kind = fkData;
    int m_fieldNo = 0;
    QString m_displayLabel;
    int m_displayWidth = -1;
    QString m_displayFormat;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    int m_tag = 0;
    QPointer<TDataSet> m_lookupDataSet;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    QString m_keyFields;
    int m_column = -1;          // column of the data set's record store, -1 when none
    bool m_persistent = true;   // false: made from a field definition at open
};

// A field whose value is an aggregate over the current record's group
// (Expression "SUM(F)", "AVG(F)", "COUNT(F)", "COUNT(*)", "MIN(F)", "MAX(F)").
// It is found by FieldByName but is not part of Fields().
class TAggregateField : public TField {
    Q_OBJECT
public:
    TAggregateField(TDataSet *dataSet, const QString &fieldName, const QString &expression = QString(),
                    int groupingLevel = 0, const QString &indexName = QString());
    ~TAggregateField() override;

    QString Expression() const;
    void SetExpression(const QString &expression);
    int GroupingLevel() const;
    void SetGroupingLevel(int level);
    QString IndexName() const;
    void SetIndexName(const QString &name);
    bool Active() const;
    void SetActive(bool active);

    QVariant AsVariant() const override;
    TAggregate *Aggregate() const { return m_aggregate; }

private:
    TAggregate *m_aggregate = nullptr; // owned; not part of the data set's Aggregates()
};
