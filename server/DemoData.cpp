#include "server/DemoData.h"

#include "server/DemoExtraRows.h"
#include "server/DemoRandom.h"
#include "server/ServerError.h"
#include "server/SqlStatement.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <vector>

namespace {

double Round2(double v) { return DemoRound2(v); }
double Round3(double v) { return DemoRound3(v); }

QString DateText(const QDate &day, int seconds = 0) { return DemoDateText(day, seconds); }

const std::array<const char *, 20> kLastNames = {
    "Иванов", "Петров", "Сидоров", "Смирнов", "Кузнецов", "Попов", "Васильев", "Соколов", "Михайлов", "Новиков",
    "Фёдоров", "Морозов", "Волков", "Алексеев", "Лебедев", "Семёнов", "Егоров", "Павлов", "Козлов", "Степанов"};
const std::array<const char *, 12> kFirstNames = {"Иван", "Пётр", "Алексей", "Сергей", "Андрей", "Дмитрий",
                                                 "Николай", "Михаил", "Владимир", "Олег", "Юрий", "Павел"};
const std::array<const char *, 10> kPatronymics = {"Иванович", "Петрович", "Сергеевич", "Андреевич", "Николаевич",
                                                  "Михайлович", "Владимирович", "Олегович", "Юрьевич", "Павлович"};
const std::array<const char *, 16> kFirmWords = {"Ромашка", "Вектор", "Гранит", "Северный путь", "Автотранс",
                                                "Логистик", "Стройресурс", "Меридиан", "Волга-Сервис", "Агроснаб",
                                                "Техноторг", "Сибирь", "Альянс", "Дорожник", "Промтех", "Восход"};
const std::array<const char *, 4> kFirmForms = {"ООО", "ЗАО", "ОАО", "ИП"};
const std::array<const char *, 10> kCities = {"Москва", "Тверь", "Клин", "Подольск", "Серпухов",
                                             "Коломна", "Дмитров", "Истра", "Можайск", "Кашира"};
const std::array<const char *, 10> kStreets = {"ул. Ленина", "Ленинградское ш.", "ул. Мира", "Каширское ш.",
                                              "ул. Советская", "Минское ш.", "ул. Гагарина", "пр. Победы",
                                              "ул. Заводская", "Ярославское ш."};

struct TServiceSeed {
    const char *Name;
    const char *Measure;
    const char *Type;
    double Price;
    double MinAmount;
    double MaxAmount;
};
const std::array<TServiceSeed, 11> kServices = {{
    {"АИ-92", "л", "oil", 52.30, 10, 60},
    {"АИ-95", "л", "oil", 57.10, 10, 60},
    {"АИ-98", "л", "oil", 68.40, 10, 50},
    {"ДТ", "л", "oil", 66.90, 20, 200},
    {"Газ пропан", "л", "oil", 28.50, 15, 60},
    {"Масло моторное 5W-40", "шт", "good", 2450.00, 1, 2},
    {"Жидкость омывающая", "шт", "good", 320.00, 1, 3},
    {"Кофе", "шт", "good", 150.00, 1, 2},
    {"Хот-дог", "шт", "good", 190.00, 1, 2},
    {"Мойка автомобиля", "усл", "srv", 600.00, 1, 1},
    {"Подкачка шин", "усл", "srv", 100.00, 1, 1},
}};
constexpr int kFuelCount = 5;

struct TCardInfo {
    qint64 Number;
    qint64 Client;
    int Type;          // QEL_TYPE
    double Percent;    // DISCONT_PERCENT
    int HomePos;       // index into the points of service
    int Tariff;
};

class TDemoBuilder {
public:
    TDemoBuilder(sqlite3 *db, const TDemoScale &scale) : m_db(db), m_scale(scale), m_rnd(scale.Seed) {}

    TDemoCounts Run()
    {
        Settings();
        Firms();
        Emitents();
        PointsOfService();
        Services();
        Discounts();
        Clients();
        Cards();
        CardGroups();
        Questionnaires();
        Users();
        Servicings();
        PrizeWriteOffs();
        IdleCards();
        // Rows added later in the project's life, each set from a generator of
        // its own, so that the rows above keep their values.
        const TDemoExtraCounts extra = AddDemoExtraRows(m_db, m_scale);
        m_counts.Servicings += extra.Servicings;
        m_counts.Lines += extra.Lines;
        // Balances last: they follow from every bonus move.
        CardBonuses();
        return m_counts;
    }

private:
    // The demo's quantities carry three decimals (litres to the millilitre):
    // the amount format of its reports shows all of them.
    void Settings()
    {
        TSqlStatement digits(m_db, QStringLiteral("UPDATE SRV_PARAM SET VALUE = ? WHERE NAME = 'DIGITS_AFTER_POINT_AMOUNT'"));
        digits.BindAll({QStringLiteral("3")});
        digits.Exec();
    }

    void Firms()
    {
        TSqlStatement ins(m_db, QStringLiteral(
            "INSERT INTO FIRM (ID, NAME, INN, KPP, OKPO, COUNTRY, CITY, ADDRESS, MANAGER, MANAGER_RP, MNG_JOB, "
            "MNG_JOB_RP, MNG_DGVR, BANK_NAME, SETT_ACC, CORR_ACC, BIK, DOGOVOR) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        m_firmCount = 6;
        for (int i = 1; i <= m_firmCount; ++i) {
            const QString name = i == 1 ? QStringLiteral("ООО \"Нефтекарт\"")
                                        : QStringLiteral("ООО \"%1\"").arg(QString::fromUtf8(kFirmWords[size_t(i)]));
            const QString last = QString::fromUtf8(kLastNames[size_t(i)]);
            ins.BindAll({i, name, QStringLiteral("77%1").arg(10000000 + i * 7919, 8, 10, QLatin1Char('0')),
                         QStringLiteral("7701%1").arg(1001 + i), QStringLiteral("%1").arg(40000000 + i * 37),
                         QStringLiteral("Россия"), QString::fromUtf8(kCities[size_t(i % 10)]),
                         QStringLiteral("%1, %2, д. %3").arg(QString::fromUtf8(kCities[size_t(i % 10)]),
                                                             QString::fromUtf8(kStreets[size_t(i % 10)]))
                             .arg(i * 3),
                         last + QStringLiteral(" И. П."), last + QStringLiteral("а И. П."),
                         QStringLiteral("Генеральный директор"), QStringLiteral("Генерального директора"),
                         QStringLiteral("Устава"), QStringLiteral("ПАО Сбербанк"),
                         QStringLiteral("40702810%1").arg(100000000000LL + i, 12, 10, QLatin1Char('0')),
                         QStringLiteral("30101810400000000225"), QStringLiteral("044525225"),
                         QStringLiteral("Д-%1/2026").arg(i)});
            ins.Exec();
            ins.Reset();
        }
    }

    void Emitents()
    {
        ExecSql(m_db, QStringLiteral("INSERT INTO EMITENT (ID, NAME, ID_FIRM, MARK) VALUES "
                                     "(1, 'Нефтекарт', 1, 1), (2, 'ТрансОйл', 2, 0)"));
        ExecSql(m_db, QStringLiteral("INSERT INTO FILIAL (EMITENT_ID, ID, NAME) VALUES "
                                     "(1, 1, 'Центральный'), (1, 2, 'Северный'), (2, 1, 'Основной')"));
    }

    void PointsOfService()
    {
        TSqlStatement pos(m_db, QStringLiteral(
            "INSERT INTO POS (ID, EMITENT_ID, FILIAL_ID, NAME, ADDRESS, PHONE, POS_DEPARTMENT, DISCOUNT_TYPE, "
            "DISCOUNT_PERSENT) VALUES (?,?,?,?,?,?,?,?,?)"));
        TSqlStatement terminal(m_db, QStringLiteral(
            "INSERT INTO TERMINAL (ID, NAME, ID_POS, PHONE, DATEOF, DATEOFINKAS, IS_PRIZE) VALUES (?,?,?,?,?,?,?)"));
        TSqlStatement workline(m_db, QStringLiteral("INSERT INTO WORKLINE (ID, ID_POS, NAME) VALUES (?,?,?)"));
        TSqlStatement served(m_db, QStringLiteral(
            "INSERT INTO WORKLINE_TERMINAL (ID_WORKLINE, TERMINAL, MOMENTOFSTART, MOMENTOFEND) VALUES (?,?,?,?)"));
        const QDate middle = m_scale.FirstDay.addDays(m_scale.Days / 2);
        for (int i = 1; i <= m_scale.Pos; ++i) {
            const bool own = i % 5 != 0;
            const int emitent = own ? 1 : 2;
            const int filial = own ? 1 + (i % 2) : 1;
            const QString city = QString::fromUtf8(kCities[size_t(m_rnd.Below(10))]);
            // Every contract discount type occurs: 0 and 1 percents, 2 and 3 sums.
            const int discountType = i % 7 == 0 ? 3 : i % 3;
            pos.BindAll({i, emitent, filial, QStringLiteral("АЗС №%1 %2").arg(i).arg(city),
                         QStringLiteral("%1, %2, д. %3").arg(city, QString::fromUtf8(m_rnd.Pick(kStreets))).arg(1 + m_rnd.Below(120)),
                         QStringLiteral("+7 495 %1").arg(1000000 + i * 131),
                         1 + i % 3, discountType,
                         discountType >= 2 ? QVariant(Round2(m_rnd.Between(0.5, 2.0))) : QVariant(double(m_rnd.Below(4)))});
            pos.Exec();
            pos.Reset();
            for (int t = 0; t < 2; ++t) {
                const int id = i * 10 + t + 1;
                terminal.BindAll({id, QStringLiteral("Терминал %1-%2").arg(i).arg(t + 1), i,
                                  QStringLiteral("+7 495 %1").arg(2000000 + id), DateText(QDate(2024, 1 + t, 10 + i % 18)),
                                  DateText(m_scale.FirstDay.addDays(-1)), (t == 1 && i % 4 == 0) ? 1 : 0});
                terminal.Exec();
                terminal.Reset();
            }
            for (int w = 1; w <= 4; ++w) {
                const int id = i * 10 + w;
                workline.BindAll({id, i, QStringLiteral("ТРК %1").arg(w)});
                workline.Exec();
                workline.Reset();
                // The first terminal serves the line until the middle of the period, the second after it.
                served.BindAll({id, i * 10 + 1, DateText(m_scale.FirstDay.addDays(-30)), DateText(middle)});
                served.Exec();
                served.Reset();
                served.BindAll({id, i * 10 + 2, DateText(middle), QVariant()});
                served.Exec();
                served.Reset();
            }
        }
        m_counts.Pos = m_scale.Pos;
        const int groups = std::max(1, (m_scale.Pos + 3) / 4);
        TSqlStatement group(m_db, QStringLiteral(
            "INSERT INTO POS_GROUP (ID, NAME, DESCRIPTION, ID_FIRM, AGENT_PERCENT) VALUES (?,?,?,?,?)"));
        TSqlStatement item(m_db, QStringLiteral("INSERT OR IGNORE INTO POS_GROUP_ITEM (ID_GROUP, ID_POS) VALUES (?,?)"));
        for (int g = 1; g <= groups; ++g) {
            // Every group has its agent firm and contract; every second one no agent percent.
            const bool withPercent = g % 2 == 1;
            group.BindAll({g, QStringLiteral("Сеть АЗС %1").arg(QString::fromUtf8(kCities[size_t(g % 10)])),
                           QStringLiteral("Группа ТО №%1").arg(g), QVariant(2 + g % 5),
                           withPercent ? QVariant(1.5 + 0.5 * (g % 3)) : QVariant()});
            group.Exec();
            group.Reset();
        }
        for (int i = 1; i <= m_scale.Pos; ++i) {
            item.BindAll({1 + (i - 1) / 4, i});
            item.Exec();
            item.Reset();
            if (i % 6 == 0) { // some points of service belong to a second group
                item.BindAll({1 + (i % groups), i});
                item.Exec();
                item.Reset();
            }
        }
    }

    void Services()
    {
        TSqlStatement service(m_db, QStringLiteral(
            "INSERT INTO SERVICE (ID, NAME, MEASUREMENT, SERVICE_TYPE, ACTIVNOST, NDS, IS_MAIN) VALUES (?,?,?,?,?,?,?)"));
        for (size_t s = 0; s < kServices.size(); ++s) {
            const TServiceSeed &seed = kServices[s];
            service.BindAll({int(s + 1), QString::fromUtf8(seed.Name), QString::fromUtf8(seed.Measure),
                             QString::fromUtf8(seed.Type), s == 4 ? 0 : 1, 20.0, s == 0 ? 1 : 0});
            service.Exec();
            service.Reset();
        }
        // Prices per point of service: a first price and a rise in the middle of the period.
        TSqlStatement price(m_db, QStringLiteral(
            "INSERT INTO SERVICE_PRICE (ID_SERVICE, ID_POS, DATE_FROM, PRICE) VALUES (?,?,?,?)"));
        const QDate middle = m_scale.FirstDay.addDays(m_scale.Days / 2);
        m_prices.assign(size_t(m_scale.Pos) * kServices.size() * 2, 0.0);
        for (int p = 0; p < m_scale.Pos; ++p) {
            for (size_t s = 0; s < kServices.size(); ++s) {
                const double first = Round2(kServices[s].Price * m_rnd.Between(0.97, 1.03));
                const double second = Round2(first * 1.02);
                m_prices[(size_t(p) * kServices.size() + s) * 2] = first;
                m_prices[(size_t(p) * kServices.size() + s) * 2 + 1] = second;
                price.BindAll({int(s + 1), p + 1, DateText(m_scale.FirstDay.addDays(-60)), first});
                price.Exec();
                price.Reset();
                price.BindAll({int(s + 1), p + 1, DateText(middle), second});
                price.Exec();
                price.Reset();
            }
        }
    }

    void Discounts()
    {
        ExecScript(m_db, QStringLiteral(
            "INSERT INTO LOYAL (ID_LOYAL, LOYAL_NAME, LOYAL_ACTIVE) VALUES "
            " (1, 'Программа \"Топливо+\"', 1), (2, 'Программа \"Семейная\"', 1), (3, 'Акция \"Лето 2025\"', 0);"
            "INSERT INTO DSCHEME (ID, DSCHEME_NAME, DESCRIPTION) VALUES "
            " (1, 'Скидка от объёма', 'Процент скидки растёт с объёмом за месяц'),"
            " (2, 'Фиксированная скидка', 'Постоянный процент по договору');"
            "INSERT INTO DSCHEME_ATTR (ID_DSCHEME, ID_ATTRIBUTE, DB_NAME, ABBREVIATION, DESCRIPTION) VALUES "
            " (1, 1, 'VOLUME_FROM', 'Объём от', 'Нижняя граница объёма, л'),"
            " (1, 2, 'VOLUME_TO', 'Объём до', 'Верхняя граница объёма, л'),"
            " (1, 3, 'PERCENT', 'Процент', 'Процент скидки'),"
            " (2, 3, 'PERCENT', 'Процент', 'Процент скидки'),"
            " (2, 4, 'SERVICE_TYPE', 'Тип услуг', 'Для каких услуг действует');"
            "INSERT INTO DTARIF (ID, DTARIF_NAME, DESCRIPTION, ID_DSCHEME) VALUES "
            " (1, 'Объёмный 1-3%', 'До 1000 л - 1%, до 3000 л - 2%, свыше - 3%', 1),"
            " (2, 'Договорной 2%', 'Постоянная скидка 2%', 2),"
            " (3, 'Договорной 5%', 'Постоянная скидка 5% на топливо', 2);"
            "INSERT INTO DTARIF_ATTR (ID_DTARIF, ID_ATTRIBUTE, VALUE) VALUES "
            " (1, 1, 0), (1, 2, 1000), (1, 3, 1), (2, 3, 2), (3, 3, 5), (3, 4, 1);"));
    }

    void Clients()
    {
        const int clients = std::max(1, m_scale.Cards / 3);
        m_firmClients = std::max(1, clients * 3 / 10);
        TSqlStatement ins(m_db, QStringLiteral(
            "INSERT INTO CLIENT (ID, WHO, NAME, ID_FIRM, CLIENTTYPE, IN_WORK, EXT_INFO, ADDRESS, PASSPORT, DESCRIPTION, "
            "E_MAIL, INN, OKPO, DOGOVOR) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int c = 1; c <= clients; ++c) {
            const bool firm = c <= m_firmClients;
            const QString city = QString::fromUtf8(m_rnd.Pick(kCities));
            const QString address = QStringLiteral("%1, %2, д. %3").arg(city, QString::fromUtf8(m_rnd.Pick(kStreets))).arg(1 + m_rnd.Below(200));
            QString name;
            if (firm) {
                name = QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(m_rnd.Pick(kFirmForms)),
                                                       QString::fromUtf8(m_rnd.Pick(kFirmWords)));
                if (c > int(kFirmWords.size()))
                    name += QStringLiteral(" %1").arg(c);
            } else {
                name = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(m_rnd.Pick(kLastNames)),
                                                      QString::fromUtf8(m_rnd.Pick(kFirstNames)),
                                                      QString::fromUtf8(m_rnd.Pick(kPatronymics)));
            }
            ins.BindAll({c, firm ? 1 : 0, name, QVariant(), firm ? m_rnd.Below(3) : 0, m_rnd.Chance(0.93) ? 1 : 0,
                         firm ? QStringLiteral("Договор №%1").arg(c) : QString(), address,
                         firm ? QString() : QStringLiteral("45 %1 %2").arg(10 + c % 90).arg(100000 + c, 6),
                         QString(), QStringLiteral("client%1@example.ru").arg(c),
                         firm ? QStringLiteral("50%1").arg(10000000 + c, 8) : QString(),
                         firm ? QStringLiteral("%1").arg(60000000 + c) : QString(),
                         firm ? QStringLiteral("К-%1").arg(c) : QString()});
            ins.Exec();
            ins.Reset();
        }
        m_counts.Clients = clients;
        // Phones and faxes follow from the client's number, without further draws,
        // so the rows made after them keep their values; some are left without.
        ExecScript(m_db, QStringLiteral(
            "UPDATE CLIENT SET PHONE = CASE WHEN ID % 5 = 0 THEN NULL "
            "  ELSE '+7 (8' || substr('0' || (10 + ID % 90), -2) || ') ' || (200 + ID % 700) || '-' || substr('0' || (ID % 100), -2) "
            "  || '-' || substr('0' || (ID * 7 % 100), -2) END, "
            "  FAX = CASE WHEN ID % 3 = 0 THEN '+7 (8' || substr('0' || (10 + ID % 90), -2) || ') ' || (300 + ID % 600) || '-00-' "
            "  || substr('0' || (ID % 100), -2) ELSE NULL END;"));
        ExecScript(m_db, QStringLiteral(
            "INSERT INTO CLIENT_GROUP (ID, WHO, NAME) VALUES (1, 1, 'Транспортные компании'), (2, 1, 'Строительные фирмы'),"
            " (1, 0, 'Постоянные клиенты'), (2, 0, 'Сотрудники');"
            "INSERT INTO CLIENT_GROUP_ITEM (ID_GROUP, WHO, CLIENT_ID) SELECT 1 + ID % 2, WHO, ID FROM CLIENT WHERE WHO = 1;"
            "INSERT INTO CLIENT_GROUP_ITEM (ID_GROUP, WHO, CLIENT_ID) SELECT 1 + ID % 2, WHO, ID FROM CLIENT "
            " WHERE WHO = 0 AND ID % 5 = 0;"));
    }

    void Cards()
    {
        const qint64 clients = m_counts.Clients;
        TSqlStatement ins(m_db, QStringLiteral(
            "INSERT INTO CARD (NAME, CLIENT_ID, CARRIER, QEL_TYPE, ID_CARD_STATE, ID_DTARIF, ID_LOYAL, DATE_DELIVERY, "
            "EXPIRY_DATE, DESCRIPTION, MAX_BONUS, CURRENT_BONUS, OLD_BONUS, DISCONT_PERCENT) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,0,0,?)"));
        m_cards.reserve(size_t(m_scale.Cards));
        for (int k = 0; k < m_scale.Cards; ++k) {
            // Every private person holds one card; firms hold the rest.
            qint64 client = 0;
            if (k < clients - m_firmClients)
                client = m_firmClients + 1 + k;
            else
                client = 1 + m_rnd.Below(m_firmClients);
            const int type = 1 + m_rnd.Below(3);
            const double percent = type == 2 ? double(1 + m_rnd.Below(5)) : 0.0;
            const int state = m_rnd.Chance(0.9) ? 1 : std::array<int, 4>{2, 3, 4, 100}[size_t(m_rnd.Below(4))];
            const qint64 number = 70000001 + k;
            const int tariff = type == 2 ? 2 + m_rnd.Below(2) : (m_rnd.Chance(0.3) ? 1 : 0);
            ins.BindAll({number, client,
                         client <= m_firmClients
                             ? QStringLiteral("%1 %2.").arg(QString::fromUtf8(m_rnd.Pick(kLastNames)),
                                                            QString::fromUtf8(m_rnd.Pick(kFirstNames)).left(1))
                             : QString(),
                         type, state, tariff ? QVariant(tariff) : QVariant(), m_rnd.Chance(0.5) ? QVariant(1 + m_rnd.Below(2)) : QVariant(),
                         DateText(QDate(2024, 1, 1).addDays(m_rnd.Below(600))),
                         DateText(QDate(2028, 12, 31)), QString(), type == 2 ? 0.0 : double(5000 + 1000 * m_rnd.Below(6)),
                         percent});
            ins.Exec();
            ins.Reset();
            m_cards.push_back({number, client, type, percent, m_rnd.Below(m_scale.Pos), tariff});
        }
        m_counts.Cards = m_scale.Cards;
    }

    void CardGroups()
    {
        ExecScript(m_db, QStringLiteral(
            "INSERT INTO CARD_SUPERGROUP (ID_SUPERGROUP, NAME, DESCRIPTION) VALUES "
            " (1, 'Корпоративные', 'Карты фирм'), (2, 'Частные', 'Карты частных лиц'), (3, 'Служебные', 'Карты сотрудников');"
            "INSERT INTO CARD_SUBGROUP (ID_SUBGROUP, ID_SUPERGROUP, NAME, DESCRIPTION) VALUES "
            " (11, 1, 'Грузовой транспорт', 'Дизельные карты'), (12, 1, 'Легковой транспорт', 'Бензиновые карты'),"
            " (21, 2, 'Золотые', 'Постоянные клиенты'), (22, 2, 'Стандарт', 'Остальные клиенты'),"
            " (31, 3, 'Водители', 'Служебный транспорт');"));
        TSqlStatement ins(m_db, QStringLiteral(
            "INSERT INTO CARD_SUBGROUP_ITEM (ID_SUBGROUP, CARD, DATE_FROM, DATE_TO) VALUES (?,?,?,?)"));
        const QString start = DateText(QDate(2024, 1, 1));
        const QString moved = DateText(m_scale.FirstDay.addDays(m_scale.Days / 3));
        for (const TCardInfo &card : m_cards) {
            const bool firm = card.Client <= m_firmClients;
            int group = firm ? (card.Number % 2 ? 11 : 12) : (card.Number % 7 == 0 ? 21 : 22);
            if (card.Number % 50 == 0)
                group = 31;
            if (!firm && card.Number % 11 == 0) {
                // A card that moved from "Стандарт" to "Золотые" during the period: membership history.
                ins.BindAll({22, card.Number, start, moved});
                ins.Exec();
                ins.Reset();
                ins.BindAll({21, card.Number, moved, QVariant()});
            } else {
                ins.BindAll({group, card.Number, start, QVariant()});
            }
            ins.Exec();
            ins.Reset();
        }
    }

    void Questionnaires()
    {
        ExecScript(m_db, QStringLiteral(
            "INSERT INTO QUESTION_FORM (ID_FORM, NAME) VALUES (1, 'Анкета клиента'), (2, 'Оценка качества обслуживания');"
            "INSERT INTO QUESTION (ID_QUESTION, ID_FORM, QUESTION_NUMBER, QUESTION) VALUES "
            " (1, 1, 1, 'Возраст'), (2, 1, 2, 'Марка автомобиля'), (3, 1, 3, 'Как часто вы заправляетесь?'),"
            " (4, 1, 4, 'Откуда вы узнали о программе?'),"
            " (1, 2, 1, 'Оцените работу персонала'), (2, 2, 2, 'Оцените чистоту на АЗС'),"
            " (3, 2, 3, 'Порекомендуете ли вы нас друзьям?');"));
        TSqlStatement ins(m_db, QStringLiteral(
            "INSERT INTO QUESTION_ANSWER (ID_FORM, ID_QUESTION, CLIENT_ID, DATEOF, ANSWER) VALUES (?,?,?,?,?)"));
        const std::array<const char *, 5> cars = {"Лада", "Kia", "Hyundai", "Renault", "Toyota"};
        const std::array<const char *, 3> often = {"Раз в неделю", "Два раза в неделю", "Раз в месяц"};
        const std::array<const char *, 3> source = {"Реклама", "Друзья", "На АЗС"};
        for (qint64 c = m_firmClients + 1; c <= m_counts.Clients; ++c) {
            if (!m_rnd.Chance(0.3))
                continue;
            const QString day = DateText(m_scale.FirstDay.addDays(m_rnd.Below(m_scale.Days)), 36000);
            const QStringList answers = {QString::number(18 + m_rnd.Below(50)), QString::fromUtf8(m_rnd.Pick(cars)),
                                         QString::fromUtf8(m_rnd.Pick(often)), QString::fromUtf8(m_rnd.Pick(source))};
            for (int q = 0; q < answers.size(); ++q) {
                ins.BindAll({1, q + 1, c, day, answers.at(q)});
                ins.Exec();
                ins.Reset();
            }
            for (int q = 1; q <= 3; ++q) {
                ins.BindAll({2, q, c, day, QString::number(3 + m_rnd.Below(3))});
                ins.Exec();
                ins.Reset();
            }
        }
    }

    void Users()
    {
        ExecScript(m_db, QStringLiteral(
            "INSERT INTO SRV_USER (USER_NAME, USER_ID, FULL_NAME) VALUES "
            " ('QEL', 1, 'Администратор отчётов'), ('OPERATOR', 2, 'Оператор Петрова А. С.');"
            "INSERT INTO SRV_REPORT_RIGHTS (USER_NAME, REPORT_NAME, ACTIVE) VALUES "
            " ('OPERATOR', '70E55863-C423-4495-A5A2-48CD8B3601D7', 0);"));
    }

    double Price(int pos, int service, int day) const
    {
        const bool second = day >= m_scale.Days / 2;
        return m_prices[(size_t(pos) * kServices.size() + size_t(service)) * 2 + (second ? 1 : 0)];
    }

    void Servicings()
    {
        TSqlStatement head(m_db, QStringLiteral(
            "INSERT INTO SERVICING (ID, DATEOF, CARD, CLIENT_ID, ID_POS, TERMINAL, ID_WORKLINE, SHIFT_NUM, CHECK_NUM, "
            "ID_OPERATION, ID_PAYMENT, ID_CAUSE) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)"));
        TSqlStatement line(m_db, QStringLiteral(
            "INSERT INTO SERVICING_LINE (ID, ID_SERVICING, DATEOF, ID_POS, CARD, ID_SERVICE, AMOUNT, BASE_PRICE, "
            "AFTER_PRICE, BEFORE_SUMPRICE, AFTER_SUMPRICE, DISCOUNT, DISCOUNT_PERCENT, DISCOUNT_TYPE, ID_DTARIF, "
            "BONUS_ACCRUED, BONUS_WRITTEN_OFF) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        TSqlStatement bonus(m_db, QStringLiteral(
            "INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING) VALUES (?,?,?,?,?)"));
        std::vector<int> checkNumbers(size_t(m_scale.Pos), 0);
        std::vector<double> balance(m_cards.size(), 0.0);
        qint64 servicingId = 0;
        qint64 lineId = 0;
        for (int day = 0; day < m_scale.Days; ++day) {
            const QDate date = m_scale.FirstDay.addDays(day);
            const bool secondTerminal = day >= m_scale.Days / 2;
            for (size_t k = 0; k < m_cards.size(); ++k) {
                if (!m_rnd.Chance(0.5))
                    continue;
                const TCardInfo &card = m_cards[k];
                const int pos = m_rnd.Chance(0.7) ? card.HomePos : m_rnd.Below(m_scale.Pos);
                const int seconds = 6 * 3600 + m_rnd.Below(16 * 3600);
                const QString when = DateText(date, seconds);
                const int posId = pos + 1;
                const int workline = posId * 10 + 1 + m_rnd.Below(4);
                const int terminal = posId * 10 + (secondTerminal ? 2 : 1);
                ++servicingId;
                head.BindAll({servicingId, when, card.Number, card.Client, posId, terminal, workline,
                               day * 2 + (seconds >= 14 * 3600 ? 2 : 1), ++checkNumbers[size_t(pos)], 1,
                               1 + (m_rnd.Chance(0.85) ? 0 : 1 + m_rnd.Below(2))});
                head.Exec();
                head.Reset();
                ++m_counts.Servicings;

                double accruedTotal = 0;
                double writtenOffTotal = 0;
                auto addLine = [&](int service) {
                    const TServiceSeed &seed = kServices[size_t(service)];
                    const double amount = seed.MaxAmount <= 1 ? 1.0
                                          : seed.MaxAmount <= 3 ? double(1 + m_rnd.Below(int(seed.MaxAmount)))
                                                                : Round3(m_rnd.Between(seed.MinAmount, seed.MaxAmount));
                    const double basePrice = Price(pos, service, day);
                    const double before = Round2(amount * basePrice);
                    double percent = card.Percent;
                    if (card.Tariff == 3 && service < kFuelCount)
                        percent = 5.0;
                    const double discount = Round2(before * percent / 100.0);
                    const double after = Round2(before - discount);
                    double accrued = 0;
                    double writtenOff = 0;
                    if (card.Type != 2) {
                        accrued = Round2(after * (card.Type == 1 ? 0.01 : 0.02));
                        if (balance[k] > 300 && m_rnd.Chance(0.1)) {
                            writtenOff = std::min(Round2(balance[k]), after);
                            balance[k] -= writtenOff;
                        }
                        balance[k] += accrued;
                    }
                    accruedTotal += accrued;
                    writtenOffTotal += writtenOff;
                    ++lineId;
                    line.BindAll({lineId, servicingId, when, posId, card.Number, service + 1, amount, basePrice,
                                  Round2(after / amount), before, after, discount, percent, percent > 0 ? 0 : 2,
                                  card.Tariff ? QVariant(card.Tariff) : QVariant(), accrued, writtenOff});
                    line.Exec();
                    line.Reset();
                    ++m_counts.Lines;
                };
                addLine(m_rnd.Below(kFuelCount));
                if (m_rnd.Chance(0.4))
                    addLine(kFuelCount + m_rnd.Below(4));
                if (m_rnd.Chance(0.1))
                    addLine(int(kServices.size()) - 2 + m_rnd.Below(2));
                if (accruedTotal > 0) {
                    bonus.BindAll({card.Number, when, 1, accruedTotal, servicingId});
                    bonus.Exec();
                    bonus.Reset();
                }
                if (writtenOffTotal > 0) {
                    bonus.BindAll({card.Number, when, 2, writtenOffTotal, servicingId});
                    bonus.Exec();
                    bonus.Reset();
                }
            }
        }
    }

    // Cards that no servicing touches, made after everything else without
    // random draws, so that the rows before them keep their values: two
    // handed-out cards that are their new private clients' only cards (one of
    // them black-listed), a lost card and two cards not handed out of the
    // first firm. The card register finds every card type and the unserved
    // cards report finds rows in any period.
    void IdleCards()
    {
        const qint64 firstCard = 70000001 + m_scale.Cards;
        const qint64 firstClient = QueryValue(m_db, QStringLiteral("SELECT MAX(ID) FROM CLIENT")).toLongLong() + 1;
        ExecSql(m_db, QStringLiteral(
            "INSERT INTO CLIENT (ID, WHO, NAME, CLIENTTYPE, IN_WORK, ADDRESS) VALUES "
            " (?, 0, 'Карпов Олег Ильич', 0, 1, 'Тверь, ул. Лесная, д. 4'),"
            " (?, 0, 'Лунина Анна Сергеевна', 0, 1, NULL)"),
            {firstClient, firstClient + 1});
        const QString delivered = DateText(QDate(2025, 6, 1));
        TSqlStatement ins(m_db, QStringLiteral(
            "INSERT INTO CARD (NAME, CLIENT_ID, CARRIER, QEL_TYPE, ID_CARD_STATE, DATE_DELIVERY, EXPIRY_DATE, "
            "MAX_BONUS, CURRENT_BONUS, OLD_BONUS, DISCONT_PERCENT) VALUES (?,?,?,?,?,?,?,5000,0,0,0)"));
        const struct {
            qint64 Client;
            const char *Carrier;
            int State;
            bool Delivered;
        } cards[] = {{firstClient, nullptr, 1, true}, {firstClient + 1, nullptr, 2, true}, {1, "Орлов В.", 3, true},
                     {1, nullptr, 1, false},          {1, nullptr, 1, false}};
        qint64 number = firstCard;
        for (const auto &card : cards) {
            ins.BindAll({number++, card.Client, card.Carrier ? QVariant(QString::fromUtf8(card.Carrier)) : QVariant(), 1,
                         card.State, card.Delivered ? QVariant(delivered) : QVariant(), DateText(QDate(2028, 12, 31))});
            ins.Exec();
            ins.Reset();
        }
    }

    // Prizes taken for bonuses: write-off moves without a servicing at the prize
    // terminals (the second terminal of every fourth point of service), never more
    // than the card's balance at that moment. A generator of their own keeps every
    // other demo row as it was.
    void PrizeWriteOffs()
    {
        const int prizePoints = m_scale.Pos / 4;
        if (prizePoints == 0)
            return;
        static const std::array<const char *, 4> prizes = {"Кружка", "Автомобильная аптечка", "Набор щёток",
                                                           "Термос"};
        TDemoRandom rnd(m_scale.Seed ^ 0x5052495A45ULL);
        TSqlStatement balance(m_db, QStringLiteral(
            "SELECT COALESCE(SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END), 0) FROM BONUS_MOVE "
            " WHERE CARD = ? AND DATEOF <= ?"));
        TSqlStatement move(m_db, QStringLiteral(
            "INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING, TERMINAL, PRIZE_NAME) "
            "VALUES (?,?,2,?,NULL,?,?)"));
        for (const TCardInfo &card : m_cards) {
            if (!rnd.Chance(0.3))
                continue;
            const QString when = DateText(m_scale.FirstDay.addDays(rnd.Below(m_scale.Days)), 8 * 3600 + rnd.Below(12 * 3600));
            balance.BindAll({card.Number, when});
            const double available = balance.Step() ? balance.Column(0).toDouble() : 0.0;
            balance.Reset();
            const double price = Round2(rnd.Between(5.0, 40.0));
            const int terminal = (1 + rnd.Below(prizePoints)) * 40 + 2;
            if (available < price)
                continue;
            move.BindAll({card.Number, when, price, terminal, QString::fromUtf8(rnd.Pick(prizes))});
            move.Exec();
            move.Reset();
        }
    }

    void CardBonuses()
    {
        // Current bonus: all accruals less all write-offs; previous-month bonus: the accruals of
        // the month before the last day of the period.
        const QDate last = m_scale.FirstDay.addDays(m_scale.Days - 1);
        const QDate monthStart(last.year(), last.month(), 1);
        const QDate previousStart = monthStart.addMonths(-1);
        ExecSql(m_db, QStringLiteral(
            "UPDATE CARD SET "
            " CURRENT_BONUS = COALESCE((SELECT ROUND(SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END), 2) "
            "   FROM BONUS_MOVE B WHERE B.CARD = CARD.NAME), 0),"
            " OLD_BONUS = COALESCE((SELECT ROUND(SUM(AMOUNT), 2) FROM BONUS_MOVE B "
            "   WHERE B.CARD = CARD.NAME AND B.KIND = 1 AND B.DATEOF >= ? AND B.DATEOF < ?), 0)"),
            {DateText(previousStart), DateText(monthStart)});
    }

    sqlite3 *m_db;
    TDemoScale m_scale;
    TDemoRandom m_rnd;
    TDemoCounts m_counts;
    int m_firmCount = 0;
    qint64 m_firmClients = 0;
    std::vector<TCardInfo> m_cards;
    std::vector<double> m_prices;
};

int ScaleValue(const QString &key, const QString &value, int low, int high)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        throw EServerError(QStringLiteral("ParseDemoScale: %1=%2 is not a whole number from %3 to %4")
                               .arg(key, value).arg(low).arg(high));
    return number;
}

} // namespace

TDemoScale ParseDemoScale(const QString &text)
{
    TDemoScale scale;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw EServerError(QStringLiteral("ParseDemoScale: \"%1\" is not key=value").arg(part));
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("cards"))
            scale.Cards = ScaleValue(key, value, 1, 100000);
        else if (key == QLatin1String("pos"))
            scale.Pos = ScaleValue(key, value, 1, 10000);
        else if (key == QLatin1String("days"))
            scale.Days = ScaleValue(key, value, 1, 3660);
        else if (key == QLatin1String("seed"))
            scale.Seed = quint64(ScaleValue(key, value, 0, 2147483647));
        else if (key == QLatin1String("from")) {
            scale.FirstDay = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!scale.FirstDay.isValid())
                throw EServerError(QStringLiteral("ParseDemoScale: from=%1 is not a date YYYY-MM-DD").arg(value));
        } else
            throw EServerError(QStringLiteral("ParseDemoScale: unknown key \"%1\"").arg(key));
    }
    return scale;
}

TDemoCounts GenerateDemoData(sqlite3 *db, const TDemoScale &scale)
{
    TDemoCounts counts;
    InSavepoint(db, "demo_data", [&] { counts = TDemoBuilder(db, scale).Run(); });
    return counts;
}
