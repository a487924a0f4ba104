#include "server/DemoCardNumbers.h"

#include "server/ServerError.h"
#include "server/SqlStatement.h"

#include <QStringList>

#include <array>

namespace {

// The demo's first card is kFirstCard + 1.
constexpr qint64 kFirstCard = 70000000;

struct TSchemeName {
    const char *Name;
    TDemoCardNumbers Scheme;
};
constexpr std::array<TSchemeName, 5> kSchemes = {{{"demo", TDemoCardNumbers::Demo},
                                                   {"batch16", TDemoCardNumbers::Batch16},
                                                   {"around2p53", TDemoCardNumbers::Around2p53},
                                                   {"digits19", TDemoCardNumbers::Digits19},
                                                   {"mixed", TDemoCardNumbers::Mixed}}};

// The number that demo card kFirstCard + k gets is base + k; every base ends in 0.
constexpr qint64 kBatch16Base = 7826010000000000LL;
constexpr qint64 kAround2p53Base = 9007199254740900LL; // card 92 is 2^53
constexpr qint64 kDigits19Base = 7826010000000000000LL;

qint64 BaseOf(TDemoCardNumbers scheme)
{
    switch (scheme) {
    case TDemoCardNumbers::Batch16: return kBatch16Base;
    case TDemoCardNumbers::Around2p53: return kAround2p53Base;
    case TDemoCardNumbers::Digits19: return kDigits19Base;
    default: return kFirstCard;
    }
}

// The three schemes that Mixed takes by turns, by k % 3.
constexpr std::array<TDemoCardNumbers, 3> kMixedTurns = {TDemoCardNumbers::Batch16, TDemoCardNumbers::Around2p53,
                                                         TDemoCardNumbers::Digits19};

// The tables and columns that name a card.
constexpr std::array<std::array<const char *, 2>, 5> kCardColumns = {{{"CARD", "NAME"},
                                                                      {"CARD_SUBGROUP_ITEM", "CARD"},
                                                                      {"SERVICING", "CARD"},
                                                                      {"SERVICING_LINE", "CARD"},
                                                                      {"BONUS_MOVE", "CARD"}}};

} // namespace

TDemoCardNumbers ParseDemoCardNumbers(const QString &text)
{
    for (const TSchemeName &scheme : kSchemes) {
        if (text.compare(QLatin1String(scheme.Name), Qt::CaseInsensitive) == 0)
            return scheme.Scheme;
    }
    throw EServerError(QStringLiteral("ParseDemoCardNumbers: \"%1\" is none of %2").arg(text, DemoCardNumberSchemes()));
}

QString DemoCardNumberSchemes()
{
    QStringList names;
    for (const TSchemeName &scheme : kSchemes)
        names << QLatin1String(scheme.Name);
    return names.join(QLatin1Char('|'));
}

qint64 DemoCardNumber(qint64 number, TDemoCardNumbers scheme)
{
    const qint64 k = number - kFirstCard;
    if (scheme == TDemoCardNumbers::Mixed)
        scheme = kMixedTurns[size_t(k % 3)];
    return BaseOf(scheme) + k;
}

void RenumberDemoCards(sqlite3 *db, TDemoCardNumbers scheme)
{
    if (scheme == TDemoCardNumbers::Demo)
        return;
    // One offset per turn of k % 3 (the same three for a single scheme).
    QVariantList offsets;
    for (qint64 turn = 0; turn < 3; ++turn)
        offsets << DemoCardNumber(kFirstCard + turn, scheme) - (kFirstCard + turn);
    InSavepoint(db, "demo_card_numbers", [&] {
        for (const auto &[table, column] : kCardColumns) {
            const QString col = QLatin1String(column);
            ExecSql(db,
                    QStringLiteral("UPDATE %1 SET %2 = %2 + CASE (%2 - %3) % 3 WHEN 0 THEN ?1 WHEN 1 THEN ?2 ELSE ?3 END")
                        .arg(QLatin1String(table), col)
                        .arg(kFirstCard),
                    offsets);
        }
    });
}
