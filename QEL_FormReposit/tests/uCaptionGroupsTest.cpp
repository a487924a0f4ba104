// The table of caption keys and the rules that pick and build their texts.

#include "uCaptionGroups.h"

#include "Pelmora/Pelmora.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest show QString values as quoted UTF-8 text in failure messages instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The dictionary as ApplyCaptionGroups leaves it: add replaces a key's text.
QMap<QString, QString> Added(quint32 mask, quint32 registered, const QString &currency = QStringLiteral("CUR"))
{
    // Keys arrive in table order, so a name met again under a later group overwrites the earlier
    // text, and the map keeps the last one. The lookup hands back the resource name itself, so
    // values are names such as "rrstrFrom" rather than translated texts.
    QMap<QString, QString> dictionary;
    ForEachCaptionKey(mask, registered, [&](const TCaptionKey &key) {
        dictionary[key.KeyName()] = CaptionKeyText(key, currency, [](const QString &name) { return name; });
    });
    return dictionary;
}

// One bit per listed index, e.g. Bits({1, 4}) is 2 + 16 = 18.
constexpr quint32 Bits(std::initializer_list<int> bits)
{
    quint32 mask = 0;
    for (int bit : bits)
        mask |= 1u << bit;
    return mask;
}

// Swaps the global caption key set for one scope and puts the previous set back on destruction, so
// a failing expectation cannot leave a later test on the export or cards set.
class TKeySetScope {
public:
    explicit TKeySetScope(TCaptionKeySet set) : m_previous(CaptionKeySet()) { SetCaptionKeySet(set); }
    ~TKeySetScope() { SetCaptionKeySet(m_previous); }

private:
    TCaptionKeySet m_previous;
};

TEST(CaptionGroupsTest, TableHoldsEveryEntryOfEveryGroup)
{
    const auto &table = CaptionKeyTable();
    // 1008 entries against 943 distinct names: 65 entries repeat a name already carried by another
    // group or sub-switch.
    EXPECT_EQ(table.size(), 1008u);
    QSet<QString> distinct;
    for (const TCaptionKey &key : table)
        distinct.insert(key.KeyName());
    EXPECT_EQ(distinct.size(), 943);

    // (plain keys, keys under sub-switches) per bit
    const QMap<int, QPair<int, int>> counts = {
        {1, {160, 28}}, {2, {66, 3}},  {3, {86, 12}}, {4, {40, 8}}, {5, {20, 4}}, {6, {5, 0}},   {7, {4, 4}},
        {9, {11, 0}},   {10, {11, 2}}, {11, {134, 0}}, {12, {165, 0}}, {13, {53, 0}}, {14, {30, 0}}, {15, {14, 0}},
        {16, {35, 0}},  {17, {6, 0}},  {18, {7, 0}},  {19, {11, 0}}, {20, {27, 0}}, {21, {9, 0}},  {22, {7, 0}},
        {23, {12, 0}},  {24, {4, 0}},  {25, {7, 0}},  {26, {3, 0}},  {27, {19, 0}}, {0, {1, 0}}};
    // Counts per bit, first plain keys and then keys under a sub-switch. The map
    // default-constructs (0, 0) on first access. The expected plain counts add up to 947 and the
    // sub-switch counts to 61, which together give the 1008 checked above.
    QMap<int, QPair<int, int>> found;
    for (const TCaptionKey &key : table) {
        auto &count = found[key.Bit];
        (key.SubSwitch == scNone ? count.first : count.second)++;
    }
    EXPECT_EQ(found, counts);
    // Bit 8 has no entries of its own, though it is read as a sub-switch (see TotalPOSGroup and
    // fmtTotal_Emitent below).
    EXPECT_FALSE(found.contains(8));

    // Groups in handling order, each group's entries together.
    QList<int> order;
    for (const TCaptionKey &key : table) {
        // A bit is recorded only when it differs from the previous entry's, so a group whose
        // entries were split would show up twice and fail the comparison.
        if (order.isEmpty() || order.back() != key.Bit)
            order << key.Bit;
    }
    // Handling order is not numeric: 11 and 12 come before 9 and 10, and 0 sits between 25 and 26.
    EXPECT_EQ(order, (QList<int>{1, 2, 3, 4, 5, 6, 7, 11, 12, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                 24, 25, 0, 26, 27}));
}

TEST(CaptionGroupsTest, BuiltKeysAndResourcesInBothLanguages)
{
    QSet<QString> built;
    for (const TCaptionKey &key : CaptionKeyTable()) {
        if (key.IsBuilt())
            built.insert(key.KeyName());
        // Every resource name of every rule is in the package, in both languages.
        QStringList names;
        // The lookup collects every resource name the key's rule asks for and returns the name
        // unchanged, so only the names are being gathered here.
        CaptionKeyText(key, QStringLiteral("CUR"), [&names](const QString &name) {
            names << name;
            return name;
        });
        // A rule may ask for no resource only when its TextRule is exactly "$cur".
        ASSERT_FALSE(names.isEmpty() && QString::fromUtf8(key.TextRule) != QLatin1String("$cur")) << key.Key;
        for (const QString &name : names) {
            // Each requested name must resolve, and its Russian and English texts must both be
            // non-empty.
            const TResString *res = FindResString(name);
            ASSERT_NE(res, nullptr) << key.Key << " " << name.toStdString();
            EXPECT_FALSE(ResStrRu(*res).isEmpty()) << name.toStdString();
            EXPECT_FALSE(ResStrEn(*res).isEmpty()) << name.toStdString();
        }
        // The overload without a lookup must build every key's text without throwing.
        EXPECT_NO_THROW(CaptionKeyText(key, QStringLiteral("CUR"))) << key.Key;
    }
    EXPECT_EQ(built.size(), 67);
}

TEST(CaptionGroupsTest, KeySetsLackTheirKeys)
{
    // Lists "bit:name" for each entry whose Lacking flags share a bit with the given set, in table
    // order.
    const auto lacking = [](quint8 set) {
        QStringList keys;
        for (const TCaptionKey &key : CaptionKeyTable()) {
            if (key.Lacking & set)
                keys << QStringLiteral("%1:%2").arg(key.Bit).arg(key.KeyName());
        }
        return keys;
    };
    EXPECT_EQ(lacking(lkExportSet),
              (QStringList{"3:VCNumber", "3:CardVCGNum", "11:CostAtDscntTermPrice", "11:CostAtDscntClntPrice",
                           "13:DiscountVAT", "20:DateRealized"}));
    // The cards set lacks everything the export set lacks plus four more keys, two under bit 1 and
    // two under bit 3.
    EXPECT_EQ(lacking(lkCardsSet),
              (QStringList{"1:AdditionalDiscountShort", "1:IncludingAddDiscountShort", "3:CardsInWork",
                           "3:CardsNotInWork", "3:VCNumber", "3:CardVCGNum", "11:CostAtDscntTermPrice",
                           "11:CostAtDscntClntPrice", "13:DiscountVAT", "20:DateRealized"}));

    const quint32 all = CaptionGroupBits;
    EXPECT_TRUE(Added(all, all).contains(QStringLiteral("VCNumber")));
    {
        // Under the export set VCNumber goes, while CardsInWork, which that set does not list,
        // stays.
        TKeySetScope scope(TCaptionKeySet::ExportData);
        const auto dictionary = Added(all, all);
        EXPECT_FALSE(dictionary.contains(QStringLiteral("VCNumber")));
        EXPECT_TRUE(dictionary.contains(QStringLiteral("CardsInWork")));
    }
    {
        TKeySetScope scope(TCaptionKeySet::CardsAmount);
        // Bit 3 lacks CardsInWork; bit 2 still carries it.
        EXPECT_FALSE(Added(Bits({3}), Bits({3})).contains(QStringLiteral("CardsInWork")));
        EXPECT_TRUE(Added(Bits({2, 3}), Bits({2, 3})).contains(QStringLiteral("CardsInWork")));
    }
}

TEST(CaptionGroupsTest, SubSwitchesAreReadFromTheRegisteredGroups)
{
    // With the default groups, Title and MiddleDiscount come in but TotalClient does not.
    const auto defaults = Added(DefaultCaptionGroups, DefaultCaptionGroups);
    EXPECT_FALSE(defaults.contains(QStringLiteral("TotalClient")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("Title")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("MiddleDiscount")));

    // Bits 4 and 10 bring TotalPOS and fmtTotal_Terminal, but TotalPOSGroup needs bit 1 in the
    // mask or bit 8 registered.
    const quint32 posTotals = Bits({4, 10});
    const auto pos = Added(posTotals, posTotals);
    EXPECT_TRUE(pos.contains(QStringLiteral("TotalPOS")));
    EXPECT_TRUE(pos.contains(QStringLiteral("fmtTotal_Terminal")));
    EXPECT_FALSE(pos.contains(QStringLiteral("TotalPOSGroup")));
    EXPECT_TRUE(Added(posTotals | Bits({1}), posTotals | Bits({1})).contains(QStringLiteral("TotalPOSGroup")));
    // A sub-switch counts when registered, whether or not it is in the mask.
    EXPECT_TRUE(Added(Bits({4}), Bits({4, 8, 10})).contains(QStringLiteral("TotalPOSGroup")));

    // Bits 7 and 9 together bring all four service totals.
    const auto services = Added(Bits({7, 9}), Bits({7, 9}));
    for (const char *key : {"TotalService", "fmtTotal_Service", "TotalServices", "TotalIncServices"})
        EXPECT_TRUE(services.contains(QLatin1String(key))) << key;

    // With nothing in the mask or registered, MiddleDiscount is still added, and it is the only
    // key.
    const auto none = Added(0, 0);
    EXPECT_EQ(none.keys(), QStringList{QStringLiteral("MiddleDiscount")});
}

TEST(CaptionGroupsTest, LaterGroupsOverwriteTexts)
{
    struct TCase {
        quint32 Mask;
        const char *Key;
        const char *Text;
    };
    // Each case uses the mask as both mask and registered groups. The later group in handling
    // order wins, e.g. From is rrstrFrom under bit 1 alone but rrstrDateFrom once bit 4 joins. A
    // registered bit 8 picks the group text for fmtTotal_Emitent even when bit 10 is also present.
    const TCase cases[] = {
        {Bits({1}), "From", "rrstrFrom"},
        {Bits({1, 4}), "From", "rrstrDateFrom"},
        {Bits({1}), "Act", "rrstrAct"},
        {Bits({1, 4}), "Act", "rrstr_ActOfSmartCard"},
        {Bits({1, 4}), "TotalRealized", "rrstr_TotalRealized"},
        {Bits({3}), "Return", "rrstrReturn"},
        {Bits({3, 12}), "Return", "rrstr_Return"},
        {Bits({12}), "Expense", "rrstr_Expense"},
        {Bits({12, 13}), "Expense", "rrstrExpense"},
        {Bits({5, 10}), "fmtTotal_Emitent", "rrstr_fmt_TotalEmitent"},
        {Bits({5, 8}), "fmtTotal_Emitent", "rrstr_fmt_TotalGroup"},
        {Bits({5, 8, 10}), "fmtTotal_Emitent", "rrstr_fmt_TotalGroup"},
        {Bits({5}), "FilialNum", "rrstrEmitent"},
        {Bits({1}), "INN", "rrstrVATNumber"},
        {Bits({10}), "TotalServe", "rrstrTotalService"},
        {Bits({19}), "ShCards", "rrstrCards1"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Added(c.Mask, c.Mask).value(QLatin1String(c.Key)), QLatin1String(c.Text)) << c.Key << " " << c.Mask;
    // Bit 5 alone gives no fmtTotal_Emitent; it needs bit 8 or 10 beside it.
    EXPECT_FALSE(Added(Bits({5}), Bits({5})).contains(QStringLiteral("fmtTotal_Emitent")));
}

TEST(CaptionGroupsTest, PhraseKeysBeginWithCyrillicEr)
{
    const auto phrases = Added(Bits({18}), Bits({18}));
    EXPECT_FALSE(phrases.contains(QStringLiteral("Phrase_0")));
    // The key's first letter is U+0420, which looks like a Latin P; the Latin spelling checked
    // above is absent.
    const QString key = QChar(0x0420) + QStringLiteral("hrase_0");
    ASSERT_TRUE(phrases.contains(key));
    EXPECT_EQ(phrases.value(key), QStringLiteral("rrstrPhrase_0"));
}

TEST(CaptionGroupsTest, BuiltTextsJoinLowerAndTakeTheCurrency)
{
    // Resolves to the Russian text, or to an empty string for an unknown name.
    const auto lookup = [](const QString &name) {
        const TResString *res = FindResString(name);
        return res ? ResStrRu(*res) : QString();
    };
    // Builds the text of the first table entry bearing that name with currency "CUR"; "?" marks a
    // name the table lacks.
    const auto textOf = [&](const char *key) {
        for (const TCaptionKey &entry : CaptionKeyTable()) {
            if (entry.KeyName() == QLatin1String(key))
                return CaptionKeyText(entry, QStringLiteral("CUR"), lookup);
        }
        return QStringLiteral("?");
    };
    // Expected rules, traced: lowered single text, " (CUR)" suffix, currency alone, newline join,
    // space join lowered, lowered part in parentheses, ", %" suffix and ", " thousands plus "
    // CUR".
    EXPECT_EQ(textOf("TitleSmall"), ResStrRu(rrstrTitle1).toLower());
    EXPECT_EQ(textOf("CompensationCurrency"), ResStrRu(rrstrCompensation) + QStringLiteral(" (CUR)"));
    EXPECT_EQ(textOf("FDefaultCurrency"), QStringLiteral("CUR"));
    EXPECT_EQ(textOf("CardsHolder"), ResStrRu(rrstrCard) + QLatin1Char('\n') + ResStrRu(rrstrHolder));
    EXPECT_EQ(textOf("totalSumma"), (ResStrRu(rrstrTotal) + QLatin1Char(' ') + ResStrRu(rrstrSum)).toLower());
    EXPECT_EQ(textOf("IndexActivityCardCounts"), ResStrRu(rrstrIndexActivityCard) + QLatin1Char('(')
                                                     + ResStrRu(rrstrCountOfServices).toLower() + QLatin1Char(')'));
    EXPECT_EQ(textOf("VATRateWithPrcnt"), ResStrRu(rrstrVATrate) + QStringLiteral(", %"));
    EXPECT_EQ(textOf("DiscountThous"),
              ResStrRu(rrstrDscnt) + QStringLiteral(", ") + ResStrRu(rrstrThous) + QStringLiteral(" CUR"));
}

} // namespace
