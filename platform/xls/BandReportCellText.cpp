#include "xls/BandReportCellText.h"

#include "data/DataSet.h"
#include "xls/BandReportBands.h"

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The end of the name that starts at `from` (== from when there is none).
qsizetype NameEnd(const QString &text, qsizetype from)
{
    qsizetype at = from;
    while (at < text.size() && IsNameChar(text[at]))
        ++at;
    return at;
}

class TParser {
public:
    TParser(const QString &text, QChar sign, const TDataSet *dataSet, const std::function<int(TField *)> &sumSlot)
        : m_text(text), m_sign(sign), m_dataSet(dataSet), m_sumSlot(sumSlot) {}

    TBandCellRecipe Run()
    {
        qsizetype at = 0;
        while (at < m_text.size()) {
            if (m_text[at] != m_sign) {
                m_literal += m_text[at++];
                continue;
            }
            at = Reference(at);
        }
        if (m_refs == 0)
            return {};
        FlushLiteral();
        m_recipe.alone = m_refs == 1 && m_blankLiterals;
        if (m_recipe.alone)
            m_recipe.parts.erase(std::remove_if(m_recipe.parts.begin(), m_recipe.parts.end(),
                                                [](const TBandCellPart &p) { return p.kind == TBandCellPart::Literal; }),
                                 m_recipe.parts.end());
        return m_recipe;
    }

private:
    bool IsOwnDataSet(const QString &name) const
    {
        return m_dataSet && !name.isEmpty() && name.compare(m_dataSet->Name(), Qt::CaseInsensitive) == 0;
    }

    TField *OwnField(const QString &dataSetName, const QString &fieldName) const
    {
        if (TField *field = m_dataSet->FindField(fieldName))
            return field;
        throw EBandReportError(QStringLiteral("TEXLReport.Build: field \"%1.%2\" of the template is not found")
                                   .arg(dataSetName, fieldName));
    }

    // The field named from `from` on, and where its name ends. When the sign
    // can stand inside a name ("_"), a name that is no field is cut back at
    // its signs: "_DS.NAME_" names NAME, followed by the text "_".
    TField *FieldFrom(const QString &dataSetName, qsizetype from, qsizetype &end) const
    {
        const QString longest = m_text.mid(from, end - from);
        for (qsizetype cut = end; cut > from;) {
            if (TField *field = m_dataSet->FindField(m_text.mid(from, cut - from))) {
                end = cut;
                return field;
            }
            if (!IsNameChar(m_sign))
                break;
            cut = m_text.lastIndexOf(m_sign, cut - 1);
            if (cut < 0)
                break;
        }
        return OwnField(dataSetName, longest);
    }

    // Parses the reference whose sign stands at `at`; answers where to go on.
    qsizetype Reference(qsizetype at)
    {
        const qsizetype nameStart = at + 1;
        if (m_text.mid(nameStart, 4).compare(u"SUM(", Qt::CaseInsensitive) == 0) {
            const qsizetype next = SumReference(at, nameStart + 4);
            if (next > 0)
                return next;
        }
        const qsizetype nameEnd = NameEnd(m_text, nameStart);
        if (nameEnd == nameStart) {
            m_literal += m_text[at];
            return at + 1;
        }
        const QString name = m_text.mid(nameStart, nameEnd - nameStart);
        if (nameEnd < m_text.size() && m_text[nameEnd] == u'.') {
            qsizetype fieldEnd = NameEnd(m_text, nameEnd + 1);
            if (fieldEnd > nameEnd + 1) {
                if (!IsOwnDataSet(name))
                    return NoReference(at, fieldEnd);
                TBandCellPart part;
                part.kind = TBandCellPart::Field;
                part.field = FieldFrom(name, nameEnd + 1, fieldEnd);
                Add(part);
                return fieldEnd;
            }
        }
        TBandCellPart part;
        part.kind = TBandCellPart::Dict;
        part.text = name;
        Add(part);
        return nameEnd;
    }

    // "#SUM(DS.FIELD)": answers the position after ")" or 0 when the text is no such reference.
    qsizetype SumReference(qsizetype at, qsizetype dsStart)
    {
        const qsizetype dsEnd = NameEnd(m_text, dsStart);
        if (dsEnd == dsStart || dsEnd >= m_text.size() || m_text[dsEnd] != u'.')
            return 0;
        const qsizetype fieldEnd = NameEnd(m_text, dsEnd + 1);
        if (fieldEnd == dsEnd + 1 || fieldEnd >= m_text.size() || m_text[fieldEnd] != u')')
            return 0;
        const QString dsName = m_text.mid(dsStart, dsEnd - dsStart);
        if (!IsOwnDataSet(dsName))
            return NoReference(at, fieldEnd + 1);
        TBandCellPart part;
        part.kind = TBandCellPart::Sum;
        part.field = OwnField(dsName, m_text.mid(dsEnd + 1, fieldEnd - dsEnd - 1));
        part.sumSlot = m_sumSlot(part.field);
        Add(part);
        return fieldEnd + 1;
    }

    // The text from `at` to `end` names another data set. With a sign that
    // can stand inside a name ("_"), a reference may still begin after the
    // sign ("text_DS.FIELD", "__DS.FIELD"): only the sign is taken as text.
    // With any other sign the whole reference is text.
    qsizetype NoReference(qsizetype at, qsizetype end)
    {
        if (IsNameChar(m_sign)) {
            m_literal += m_text[at];
            return at + 1;
        }
        m_literal += m_text.mid(at, end - at);
        return end;
    }

    void FlushLiteral()
    {
        if (m_literal.isEmpty())
            return;
        if (!m_literal.trimmed().isEmpty())
            m_blankLiterals = false;
        TBandCellPart part;
        part.text = m_literal;
        m_recipe.parts.push_back(part);
        m_literal.clear();
    }

    void Add(const TBandCellPart &part)
    {
        FlushLiteral();
        m_recipe.parts.push_back(part);
        ++m_refs;
    }

    const QString &m_text;
    QChar m_sign;
    const TDataSet *m_dataSet;
    const std::function<int(TField *)> &m_sumSlot;
    TBandCellRecipe m_recipe;
    QString m_literal;
    int m_refs = 0;
    bool m_blankLiterals = true;
};

} // namespace

TBandCellRecipe ParseBandCellText(const QString &text, QChar sign, const TDataSet *dataSet,
                                  const std::function<int(TField *)> &sumSlot)
{
    if (!text.contains(sign))
        return {};
    return TParser(text, sign, dataSet, sumSlot).Run();
}
