/*
 * Keeps the table of caption keys, the key set this deliverable carries, and a reader that turns a
 * key's text rule into its text. ForEachCaptionKey walks the table in order and passes on an entry
 * when it is ungrouped or its group bit is in the mask, its sub-switch holds in the registered
 * bits, and the current key set has it. CaptionKeyText parses the entry's rule with TRuleReader.
 * Resource strings come from the lookup when one is given and from the language package otherwise.
 * The key set is process-wide state that only SetCaptionKeySet changes.
 */
#include "uCaptionGroups.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Exception.h"

namespace {

// Each QEL_CAPTION_KEY line of the include file becomes one entry, so the table keeps the
// include's order, which is the order ForEachCaptionKey hands entries out.
const std::vector<TCaptionKey> kTable = {
#define QEL_CAPTION_KEY(bit, key, sub, text, lacking) {bit, key, sub, text, lacking},
#include "uCaptionGroupKeys.inc"
#undef QEL_CAPTION_KEY
};

// Stays Full until SetCaptionKeySet is called, and is read on every ForEachCaptionKey call.
TCaptionKeySet g_keySet = TCaptionKeySet::Full;

// Example: registered 0x500 (bits 8 and 10) satisfies every sub-switch, while registered 0x200
// (bit 9 only) satisfies just scNone and scBit9Or10.
bool SubSwitchHolds(TCaptionSubSwitch sub, quint32 registered)
{
    const bool bit8 = registered & (1u << 8);
    const bool bit9 = registered & (1u << 9);
    const bool bit10 = registered & (1u << 10);
    switch (sub) {
    case scNone:
        return true;
    case scBit8:
        return bit8;
    case scBit10:
        return bit10;
    case scBit8And10:
        return bit8 && bit10;
    case scBit9Or10:
        return bit9 || bit10;
    }
    // Reached only for a value outside the enum, and such an entry is never taken.
    return false;
}

// Reads a build rule: parts joined by " + "; a part is a resource name, a
// "literal" (\n stands for a line feed), $cur, or lower(parts).
class TRuleReader {
public:
    TRuleReader(const QString &rule, const QString &currency, const TCaptionResLookup &lookup)
        : m_rule(rule), m_currency(currency), m_lookup(lookup)
    {
    }

    // The whole rule must be consumed, so trailing text after the last part, such as a stray ")",
    // raises an error instead of being dropped.
    QString Read()
    {
        const QString text = Sum();
        SkipBlanks();
        if (m_pos != m_rule.size())
            Fail(QStringLiteral("unexpected text"));
        return text;
    }

private:
    // Parts are joined left to right by plain concatenation, with blanks around "+" skipped.
    // Example: Total + " " + $cur, with Total giving "Total" and currency "EUR", yields "Total
    // EUR".
    QString Sum()
    {
        QString text = Part();
        for (;;) {
            SkipBlanks();
            if (m_pos >= m_rule.size() || m_rule[m_pos] != QLatin1Char('+'))
                return text;
            ++m_pos;
            text += Part();
        }
    }

    // The "lower(" and "$cur" prefixes are tested before a resource name is read. "$" is not a
    // name character, and "lower" read as a name would stop at "(" and fail in Read.
    QString Part()
    {
        SkipBlanks();
        if (m_rule.mid(m_pos, 6) == QLatin1String("lower(")) {
            m_pos += 6;
            const QString inner = Sum();
            Expect(QLatin1Char(')'));
            // Lower-cases the whole joined inner text, including literals and the currency.
            return inner.toLower();
        }
        if (m_rule.mid(m_pos, 4) == QLatin1String("$cur")) {
            m_pos += 4;
            return m_currency;
        }
        if (m_pos < m_rule.size() && m_rule[m_pos] == QLatin1Char('"'))
            return Literal();
        return Resource();
    }

    QString Literal()
    {
        ++m_pos;
        // There is no escape for a quote, so the first quote that follows ends the literal.
        const qsizetype end = m_rule.indexOf(QLatin1Char('"'), m_pos);
        if (end < 0)
            Fail(QStringLiteral("unterminated literal"));
        QString text = m_rule.mid(m_pos, end - m_pos);
        // Only the two-character sequence backslash-n is translated, and any other backslash stays
        // as written.
        text.replace(QLatin1String("\\n"), QStringLiteral("\n"));
        m_pos = end + 1;
        return text;
    }

    QString Resource()
    {
        const qsizetype start = m_pos;
        // A name is a run of letters, digits and underscores, so it stops at a blank, "+", ")" or
        // any other character.
        while (m_pos < m_rule.size() && (m_rule[m_pos].isLetterOrNumber() || m_rule[m_pos] == QLatin1Char('_')))
            ++m_pos;
        const QString name = m_rule.mid(start, m_pos - start);
        if (name.isEmpty())
            Fail(QStringLiteral("a resource name is expected"));
        // A non-empty lookup answers every name with no existence check, while an empty one falls
        // through to the language package.
        if (m_lookup)
            return m_lookup(name);
        if (!FindResString(name))
            Fail(QStringLiteral("the language package has no resource string \"%1\"").arg(name));
        return ResStrByName(name);
    }

    void Expect(QChar c)
    {
        SkipBlanks();
        if (m_pos >= m_rule.size() || m_rule[m_pos] != c)
            Fail(QStringLiteral("\"%1\" is expected").arg(c));
        ++m_pos;
    }

    void SkipBlanks()
    {
        while (m_pos < m_rule.size() && m_rule[m_pos] == QLatin1Char(' '))
            ++m_pos;
    }

    // The position reported is the character offset where parsing stopped.
    [[noreturn]] void Fail(const QString &what) const
    {
        throw Exception(QStringLiteral("uCaptionGroups.CaptionKeyText: %1 at %2 of the rule \"%3\"")
                            .arg(what)
                            .arg(m_pos)
                            .arg(m_rule));
    }

    // These are references, not copies. CaptionKeyText builds and reads the reader in one full
    // expression, so the temporary rule string lives long enough.
    const QString &m_rule;
    const QString &m_currency;
    const TCaptionResLookup &m_lookup;
    qsizetype m_pos = 0;
};

} // namespace

// A plain resource name contains no "+", "(" or "$", so any of them marks a built rule. A lone
// literal counts as not built.
bool TCaptionKey::IsBuilt() const
{
    const QString rule = QString::fromUtf8(TextRule);
    return rule.contains(QLatin1Char('+')) || rule.contains(QLatin1Char('(')) || rule.contains(QLatin1Char('$'));
}

const std::vector<TCaptionKey> &CaptionKeyTable()
{
    return kTable;
}

TCaptionKeySet CaptionKeySet()
{
    return g_keySet;
}

void SetCaptionKeySet(TCaptionKeySet set)
{
    g_keySet = set;
}

// An entry is left out when its Lacking bits include the set's bit, and Full ignores Lacking.
bool KeySetHas(TCaptionKeySet set, const TCaptionKey &key)
{
    switch (set) {
    case TCaptionKeySet::Full:
        return true;
    case TCaptionKeySet::ExportData:
        return !(key.Lacking & lkExportSet);
    case TCaptionKeySet::CardsAmount:
        return !(key.Lacking & lkCardsSet);
    }
    return true;
}

void ForEachCaptionKey(quint32 mask, quint32 registered, const std::function<void(const TCaptionKey &)> &action)
{
    for (const TCaptionKey &key : kTable) {
        // Entries with Bit 0 pass whatever the mask holds. Example: mask 16387 takes those plus
        // the groups with bits 1 and 14.
        const bool inMask = key.Bit == 0 || (mask & (1u << key.Bit));
        if (inMask && SubSwitchHolds(key.SubSwitch, registered) && KeySetHas(g_keySet, key))
            action(key);
    }
}

// Each call reparses the rule and fetches the resource strings afresh.
QString CaptionKeyText(const TCaptionKey &key, const QString &currency, const TCaptionResLookup &lookup)
{
    return TRuleReader(QString::fromUtf8(key.TextRule), currency, lookup).Read();
}
