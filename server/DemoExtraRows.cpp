#include "server/DemoExtraRows.h"

#include "server/DemoRandom.h"
#include "server/SqlStatement.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int kSale = 1;
constexpr int kReturn = 2;
constexpr int kAccrual = 1;
constexpr int kWriteOff = 2;
constexpr int kDayEnd = 23 * 3600 + 50 * 60;

struct TServiceInfo {
    int Id = 0;
    QString Type; // 'oil', 'good', 'srv'
};

struct TCardRow {
    qint64 Number = 0;
    qint64 Client = 0;
    int Type = 1;         // QEL_TYPE: 1 and 3 earn bonuses, 2 gives a discount
    double Percent = 0;   // DISCONT_PERCENT
    int Tariff = 0;       // ID_DTARIF, 0 for none
};

// A sale as made by the first generation, with its bonuses.
struct TSale {
    qint64 Id = 0;
    qint64 Card = 0;
    qint64 Client = 0;
    int Pos = 0;
    QDate Day;
    int Seconds = 0;
    int Payment = 1;
    double Accrued = 0;
    double WrittenOff = 0;
};

struct TNewCard {
    int Type;
    const char *Carrier;
};

enum class TServedAs { Regularly, AlsoTwiceOnFirstDay, OnlyReturnsAfterFirstDay };

struct TNewClient {
    TServedAs Served;
    const char *Name;
    int Who;
    const char *EMail;
    const char *Address;
    const char *Phone;
    std::vector<TNewCard> Cards;
};

class TDemoExtraRows {
public:
    TDemoExtraRows(sqlite3 *db, const TDemoScale &scale)
        : m_db(db), m_scale(scale), m_rnd(scale.Seed ^ 0x4558545241ULL),
          m_head(db, QStringLiteral(
                         "INSERT INTO SERVICING (ID, DATEOF, CARD, CLIENT_ID, ID_POS, TERMINAL, ID_WORKLINE, SHIFT_NUM, "
                         "CHECK_NUM, ID_OPERATION, ID_PAYMENT, ID_CAUSE) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)")),
          m_line(db, QStringLiteral(
                         "INSERT INTO SERVICING_LINE (ID, ID_SERVICING, DATEOF, ID_POS, CARD, ID_SERVICE, AMOUNT, BASE_PRICE, "
                         "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_SUMPRICE, DISCOUNT, DISCOUNT_PERCENT, DISCOUNT_TYPE, ID_DTARIF, "
                         "BONUS_ACCRUED, BONUS_WRITTEN_OFF) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")),
          m_move(db, QStringLiteral(
                         "INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING, TERMINAL) VALUES (?,?,?,?,?,?)"))
    {
    }

    TDemoExtraCounts Run()
    {
        Load();
        const std::vector<TSale> sales = FirstSales();
        RepeatedServicings(sales);
        Clients();
        LooseAccruals();
        Returns(sales);
        NamesakesAndSharedAddress();
        return m_counts;
    }

private:
    void Load()
    {
        for (const QVariantList &row : QueryRows(m_db, QStringLiteral("SELECT ID, SERVICE_TYPE FROM SERVICE ORDER BY ID")))
            m_services.push_back({row.at(0).toInt(), row.at(1).toString()});
        for (const QVariantList &row : QueryRows(m_db, QStringLiteral(
                 "SELECT ID_SERVICE, ID_POS, DATE_FROM, PRICE FROM SERVICE_PRICE ORDER BY ID_SERVICE, ID_POS, DATE_FROM")))
            m_prices[{row.at(1).toInt(), row.at(0).toInt()}].append({row.at(2).toString(), row.at(3).toDouble()});
        for (const QVariantList &row : QueryRows(m_db, QStringLiteral(
                 "SELECT NAME, CLIENT_ID, QEL_TYPE, DISCONT_PERCENT, COALESCE(ID_DTARIF, 0) FROM CARD ORDER BY NAME")))
            m_cards.insert(row.at(0).toLongLong(), {row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toInt(),
                                                    row.at(3).toDouble(), row.at(4).toInt()});
        for (const QVariantList &row : QueryRows(m_db, QStringLiteral("SELECT ID_POS, MAX(CHECK_NUM) FROM SERVICING GROUP BY ID_POS")))
            m_checks.insert(row.at(0).toInt(), row.at(1).toInt());
        m_nextServicing = QueryValue(m_db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM SERVICING")).toLongLong();
        m_nextLine = QueryValue(m_db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM SERVICING_LINE")).toLongLong();
    }

    // The sales made so far, with what each accrued and wrote off, in the order made.
    std::vector<TSale> FirstSales() const
    {
        std::vector<TSale> sales;
        TSqlStatement query(m_db, QStringLiteral(
            "SELECT S.ID, S.CARD, S.CLIENT_ID, S.ID_POS, S.DATEOF, S.ID_PAYMENT, SUM(L.BONUS_ACCRUED), SUM(L.BONUS_WRITTEN_OFF) "
            "  FROM SERVICING S JOIN SERVICING_LINE L ON L.ID_SERVICING = S.ID "
            " WHERE S.ID_OPERATION = 1 GROUP BY S.ID ORDER BY S.ID"));
        while (query.Step()) {
            const QString when = query.Column(4).toString();
            sales.push_back({query.Column(0).toLongLong(), query.Column(1).toLongLong(), query.Column(2).toLongLong(),
                             query.Column(3).toInt(), QDate::fromString(when.left(10), QStringLiteral("yyyy-MM-dd")),
                             QTime::fromString(when.mid(11, 8), QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay() / 1000,
                             query.Column(5).toInt(), query.Column(6).toDouble(), query.Column(7).toDouble()});
        }
        return sales;
    }

    // Some sales are followed, the same day at the same point of service, by one
    // or two more servicings of the same card.
    void RepeatedServicings(const std::vector<TSale> &sales)
    {
        for (const TSale &sale : sales) {
            if (!m_rnd.Chance(0.04))
                continue;
            const int repeats = 1 + m_rnd.Below(2);
            int seconds = sale.Seconds;
            for (int r = 0; r < repeats; ++r) {
                seconds += 1200 + m_rnd.Below(5400);
                if (seconds > kDayEnd)
                    break;
                AddSale(m_cards.value(sale.Card), sale.Pos, sale.Day, seconds);
            }
        }
    }

    // Clients of their own, made after the last client and card.
    void Clients()
    {
        const std::vector<TNewClient> clients = {
            {TServedAs::AlsoTwiceOnFirstDay, DemoExtraClients::TwoAddresses, 1, DemoExtraClients::TwoAddressesEMail, "Москва, ул. Складская, д. 12",
             "+7 (495) 640-12-12", {{1, "Громов А."}, {3, "Титов С."}}},
            {TServedAs::Regularly, DemoExtraClients::NoAddress, 1, nullptr, "Клин, ул. Речная, д. 3", nullptr, {{1, "Осипов Д."}}},
            {TServedAs::Regularly, DemoExtraClients::TwoCardsFirst, 0, "belova@example.ru", "Тверь, ул. Мира, д. 8", "+7 (822) 411-08-08",
             {{1, nullptr}, {3, nullptr}}},
            {TServedAs::Regularly, DemoExtraClients::TwoCardsSecond, 0, "gusev@example.ru", "Истра, ул. Советская, д. 21", nullptr,
             {{3, nullptr}, {2, nullptr}}},
            {TServedAs::OnlyReturnsAfterFirstDay, DemoExtraClients::OnlyReturns, 0, "zaitsev@example.ru", "Дмитров, ул. Гагарина, д. 5", nullptr, {{1, nullptr}}},
        };
        for (const TNewClient &c : clients) {
            const std::vector<TCardRow> cards = AddClient(c);
            if (c.Served == TServedAs::OnlyReturnsAfterFirstDay)
                OnlyReturns(cards.front());
            else
                Served(cards, c.Served == TServedAs::AlsoTwiceOnFirstDay);
        }
    }

    // Clients as real bases hold them, made last from a stream of their own so
    // that every row before them keeps its values: two private persons of one
    // name, both served at the first point of service, and two private persons
    // sharing one e-mail address.
    void NamesakesAndSharedAddress()
    {
        m_rnd = TDemoRandom(m_scale.Seed ^ 0x4e414d4553414b45ULL);
        const std::vector<TNewClient> namesakes = {
            {TServedAs::Regularly, DemoExtraClients::Namesake, 0, "sokolov.av@example.ru", "Тула, ул. Пушкина, д. 7", nullptr, {{1, nullptr}}},
            {TServedAs::Regularly, DemoExtraClients::Namesake, 0, "sokolov.a@example.ru", "Калуга, ул. Ленина, д. 30", nullptr, {{3, nullptr}}},
        };
        for (size_t i = 0; i < namesakes.size(); ++i) {
            const TCardRow card = AddClient(namesakes[i]).front();
            for (int day = int(i); day < m_scale.Days; day += 2)
                AddSale(card, 1, m_scale.FirstDay.addDays(day), 9 * 3600 + m_rnd.Below(8 * 3600));
        }
        const std::vector<TNewClient> sharing = {
            {TServedAs::Regularly, DemoExtraClients::SharedEMailFirst, 0, DemoExtraClients::SharedEMail, "Клин, ул. Мира, д. 2", nullptr, {{1, nullptr}}},
            {TServedAs::Regularly, DemoExtraClients::SharedEMailSecond, 0, DemoExtraClients::SharedEMail, "Клин, ул. Мира, д. 2", nullptr, {{1, nullptr}}},
        };
        for (const TNewClient &c : sharing)
            Served(AddClient(c), false);
    }

    // One client after the last client, with its cards after the last card.
    std::vector<TCardRow> AddClient(const TNewClient &c)
    {
        const qint64 clientId = QueryValue(m_db, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM CLIENT")).toLongLong();
        qint64 cardNumber = QueryValue(m_db, QStringLiteral("SELECT COALESCE(MAX(NAME), 70000000) + 1 FROM CARD")).toLongLong();
        TSqlStatement client(m_db, QStringLiteral(
            "INSERT INTO CLIENT (ID, WHO, NAME, CLIENTTYPE, IN_WORK, ADDRESS, PASSPORT, E_MAIL, PHONE) VALUES (?,?,?,0,1,?,?,?,?)"));
        TSqlStatement card(m_db, QStringLiteral(
            "INSERT INTO CARD (NAME, CLIENT_ID, CARRIER, QEL_TYPE, ID_CARD_STATE, ID_DTARIF, DATE_DELIVERY, EXPIRY_DATE, "
            "MAX_BONUS, CURRENT_BONUS, OLD_BONUS, DISCONT_PERCENT) VALUES (?,?,?,?,1,?,?,?,?,0,0,?)"));
        auto text = [](const char *value) { return value ? QVariant(QString::fromUtf8(value)) : QVariant(); };
        const bool person = c.Who == 0;
        client.BindAll({clientId, c.Who, QString::fromUtf8(c.Name), text(c.Address),
                        person ? QVariant(QStringLiteral("46 %1 %2").arg(10 + clientId % 90).arg(200000 + clientId, 6))
                               : QVariant(),
                        text(c.EMail), text(c.Phone)});
        client.Exec();
        std::vector<TCardRow> cards;
        for (const TNewCard &k : c.Cards) {
            const TCardRow row{cardNumber++, clientId, k.Type, k.Type == 2 ? 3.0 : 0.0, k.Type == 2 ? 2 : 0};
            card.BindAll({row.Number, row.Client, text(k.Carrier), row.Type, row.Tariff ? QVariant(row.Tariff) : QVariant(),
                          DemoDateText(QDate(2025, 3, 1)), DemoDateText(QDate(2028, 12, 31)),
                          row.Type == 2 ? 0.0 : 5000.0, row.Percent});
            card.Exec();
            card.Reset();
            m_cards.insert(row.Number, row);
            cards.push_back(row);
        }
        return cards;
    }

    int HomePos(qint64 cardNumber) const { return 1 + int(cardNumber % m_scale.Pos); }

    // Every card served every second or third day at its home point of service;
    // with `twiceAtFirst` the first card is served twice more on the first day,
    // and gets an accrual without a servicing.
    void Served(const std::vector<TCardRow> &cards, bool twiceAtFirst)
    {
        for (size_t j = 0; j < cards.size(); ++j) {
            const TCardRow &card = cards[j];
            const int pos = HomePos(card.Number);
            for (int day = int(j % 2); day < m_scale.Days; day += 2 + int(j % 2))
                AddSale(card, pos, m_scale.FirstDay.addDays(day), 9 * 3600 + m_rnd.Below(8 * 3600));
            if (j == 0 && twiceAtFirst) {
                AddSale(card, pos, m_scale.FirstDay, 18 * 3600);
                AddSale(card, pos, m_scale.FirstDay, 20 * 3600);
                AddMove(card.Number, DemoDateText(m_scale.FirstDay, 21 * 3600), kAccrual, 50.0, QVariant(), pos * 10 + 1);
            }
        }
    }

    // Two sales on the first day and their returns on the next two days (the
    // last day of a shorter period): from the second day on the card's
    // servicings are all returns.
    void OnlyReturns(const TCardRow &card)
    {
        const int pos = HomePos(card.Number);
        const QDate first = m_scale.FirstDay;
        const QDate last = first.addDays(m_scale.Days - 1);
        for (int k = 0; k < 2; ++k) {
            const qint64 id = AddSale(card, pos, first, 8 * 3600 + k * 2400);
            const TSale sale{id, card.Number, card.Client, pos, first, 8 * 3600 + k * 2400, 1, SaleAccrued(id), 0.0};
            AddReturn(sale, std::min(first.addDays(1 + k), last), 10 * 3600 + k * 3600, sale.Accrued);
        }
    }

    // Accruals without a servicing (a campaign's gift): at the first terminal of
    // a point of service, which is never a prize terminal, for some bonus cards
    // of the first generation.
    void LooseAccruals()
    {
        const qint64 firstGenerationEnd = 70000001LL + m_scale.Cards;
        for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
            const TCardRow &card = it.value();
            if (card.Number >= firstGenerationEnd || card.Type == 2 || !m_rnd.Chance(0.08))
                continue;
            const QString when = DemoDateText(m_scale.FirstDay.addDays(m_rnd.Below(m_scale.Days)), 9 * 3600 + m_rnd.Below(11 * 3600));
            const int pos = 1 + m_rnd.Below(m_scale.Pos);
            AddMove(card.Number, when, kAccrual, DemoRound2(m_rnd.Between(20.0, 150.0)), QVariant(), pos * 10 + 1);
        }
    }

    // Returns of some of the first generation's sales that wrote off nothing:
    // one to three days later (the same day, later, near the period's end), at
    // the same point of service, when the card's balance then and at every later
    // move still holds the bonus that the sale accrued.
    void Returns(const std::vector<TSale> &sales)
    {
        const QDate last = m_scale.FirstDay.addDays(m_scale.Days - 1);
        for (const TSale &sale : sales) {
            if (!m_rnd.Chance(0.02))
                continue;
            const int later = 1 + m_rnd.Below(3);
            int seconds = 8 * 3600 + m_rnd.Below(12 * 3600);
            QDate day = sale.Day.addDays(later);
            if (day > last) {
                day = sale.Day;
                seconds = sale.Seconds + 3600 + m_rnd.Below(3600);
            }
            if (sale.Accrued <= 0 || sale.WrittenOff > 0 || seconds > kDayEnd)
                continue;
            if (LowestBalanceFrom(sale.Card, DemoDateText(day, seconds)) < sale.Accrued - 0.005)
                continue;
            AddReturn(sale, day, seconds, sale.Accrued);
        }
    }

    // The card's balance at `when` or after any later move, whichever is lowest.
    double LowestBalanceFrom(qint64 card, const QString &when) const
    {
        const double at = QueryValue(m_db, QStringLiteral(
            "SELECT COALESCE(SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END), 0) FROM BONUS_MOVE WHERE CARD = ? AND DATEOF <= ?"),
            {card, when}).toDouble();
        const QVariant after = QueryValue(m_db, QStringLiteral(
            "SELECT MIN(RUN) FROM (SELECT DATEOF, SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END) "
            "   OVER (ORDER BY DATEOF, ID) AS RUN FROM BONUS_MOVE WHERE CARD = ?) WHERE DATEOF > ?"),
            {card, when});
        return after.isNull() ? at : std::min(at, after.toDouble());
    }

    double SaleAccrued(qint64 servicing) const
    {
        return QueryValue(m_db, QStringLiteral("SELECT COALESCE(SUM(BONUS_ACCRUED), 0) FROM SERVICING_LINE WHERE ID_SERVICING = ?"),
                          {servicing})
            .toDouble();
    }

    int Terminal(int pos, const QDate &day) const
    {
        return pos * 10 + (m_scale.FirstDay.daysTo(day) >= m_scale.Days / 2 ? 2 : 1);
    }

    qint64 AddHead(const TCardRow &card, int pos, const QDate &day, int seconds, int operation, int payment)
    {
        const qint64 id = m_nextServicing++;
        const qint64 dayIndex = m_scale.FirstDay.daysTo(day);
        m_head.BindAll({id, DemoDateText(day, seconds), card.Number, card.Client, pos, Terminal(pos, day),
                        pos * 10 + 1 + m_rnd.Below(4), dayIndex * 2 + (seconds >= 14 * 3600 ? 2 : 1), ++m_checks[pos],
                        operation, payment});
        m_head.Exec();
        m_head.Reset();
        ++m_counts.Servicings;
        return id;
    }

    double Price(int pos, int service, const QString &when) const
    {
        const QList<QPair<QString, double>> prices = m_prices.value({pos, service});
        double price = prices.isEmpty() ? 100.0 : prices.first().second;
        for (const auto &p : prices)
            if (p.first <= when)
                price = p.second;
        return price;
    }

    double Amount(const TServiceInfo &service)
    {
        if (service.Type == QLatin1String("oil"))
            return DemoRound3(m_rnd.Between(10.0, 60.0));
        if (service.Type == QLatin1String("good"))
            return double(1 + m_rnd.Below(2));
        return 1.0;
    }

    // A sale of a fuel and sometimes a good, priced and discounted as the first
    // generation does; a bonus card accrues 1 or 2 percent and writes off nothing.
    qint64 AddSale(const TCardRow &card, int pos, const QDate &day, int seconds)
    {
        const qint64 id = AddHead(card, pos, day, seconds, kSale, 1 + (m_rnd.Chance(0.85) ? 0 : 1 + m_rnd.Below(2)));
        const QString when = DemoDateText(day, seconds);
        std::vector<const TServiceInfo *> fuels, goods;
        for (const TServiceInfo &s : m_services)
            (s.Type == QLatin1String("oil") ? fuels : goods).push_back(&s);
        std::vector<const TServiceInfo *> chosen;
        if (!fuels.empty())
            chosen.push_back(fuels[size_t(m_rnd.Below(int(fuels.size())))]);
        if (!goods.empty() && m_rnd.Chance(0.4))
            chosen.push_back(goods[size_t(m_rnd.Below(int(goods.size())))]);
        double accruedTotal = 0;
        for (const TServiceInfo *service : chosen) {
            const double amount = Amount(*service);
            const double basePrice = Price(pos, service->Id, when);
            const double before = DemoRound2(amount * basePrice);
            const double percent = card.Tariff == 3 && service->Type == QLatin1String("oil") ? 5.0 : card.Percent;
            const double discount = DemoRound2(before * percent / 100.0);
            const double after = DemoRound2(before - discount);
            const double accrued = card.Type == 2 ? 0.0 : DemoRound2(after * (card.Type == 1 ? 0.01 : 0.02));
            accruedTotal += accrued;
            m_line.BindAll({m_nextLine++, id, when, pos, card.Number, service->Id, amount, basePrice, DemoRound2(after / amount),
                            before, after, discount, percent, percent > 0 ? 0 : 2,
                            card.Tariff ? QVariant(card.Tariff) : QVariant(), accrued, 0.0});
            m_line.Exec();
            m_line.Reset();
            ++m_counts.Lines;
        }
        if (accruedTotal > 0)
            AddMove(card.Number, when, kAccrual, accruedTotal, id, QVariant());
        return id;
    }

    // A return: the sale's lines with negated quantities and sums, and the
    // bonus the sale accrued written off by the cancellation.
    void AddReturn(const TSale &sale, const QDate &day, int seconds, double cancelled)
    {
        const TCardRow card = m_cards.value(sale.Card);
        const qint64 id = AddHead(card, sale.Pos, day, seconds, kReturn, sale.Payment);
        const QString when = DemoDateText(day, seconds);
        const QList<QVariantList> lines = QueryRows(m_db, QStringLiteral(
            "SELECT ID_SERVICE, AMOUNT, BASE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE, AFTER_SUMPRICE, DISCOUNT, DISCOUNT_PERCENT, "
            "DISCOUNT_TYPE, ID_DTARIF FROM SERVICING_LINE WHERE ID_SERVICING = ? ORDER BY ID"),
            {sale.Id});
        for (const QVariantList &l : lines) {
            m_line.BindAll({m_nextLine++, id, when, sale.Pos, sale.Card, l.at(0), -l.at(1).toDouble(), l.at(2), l.at(3),
                            -l.at(4).toDouble(), -l.at(5).toDouble(), -l.at(6).toDouble(), l.at(7), l.at(8), l.at(9), 0.0, 0.0});
            m_line.Exec();
            m_line.Reset();
            ++m_counts.Lines;
        }
        if (cancelled > 0)
            AddMove(sale.Card, when, kWriteOff, cancelled, id, QVariant());
    }

    void AddMove(qint64 card, const QString &when, int kind, double amount, const QVariant &servicing, const QVariant &terminal)
    {
        m_move.BindAll({card, when, kind, DemoRound2(amount), servicing, terminal});
        m_move.Exec();
        m_move.Reset();
    }

    sqlite3 *m_db;
    TDemoScale m_scale;
    TDemoRandom m_rnd;
    TSqlStatement m_head;
    TSqlStatement m_line;
    TSqlStatement m_move;
    TDemoExtraCounts m_counts;
    std::vector<TServiceInfo> m_services;
    QHash<QPair<int, int>, QList<QPair<QString, double>>> m_prices; // (pos, service) -> (from, price) by date
    QMap<qint64, TCardRow> m_cards;
    QHash<int, int> m_checks; // last check number per point of service
    qint64 m_nextServicing = 1;
    qint64 m_nextLine = 1;
};

} // namespace

TDemoExtraCounts AddDemoExtraRows(sqlite3 *db, const TDemoScale &scale)
{
    return TDemoExtraRows(db, scale).Run();
}
