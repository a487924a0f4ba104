#pragma once
// Demo rows added after the first generation (DemoData.cpp), from a random
// stream of their own, so that every row made before them keeps its values:
// - cards served again at the same point of service on the same day;
// - returns (SERVICING.ID_OPERATION 2) of earlier sales: lines that negate the
//   sale's lines, and the bonus that the sale accrued written off by the
//   cancellation as a KIND 2 move tied to the return;
// - bonus accruals without a servicing, at an ordinary terminal;
// - clients that the client reports need: a firm with two e-mail addresses
//   (comma text), a firm without one, two private persons with two cards each
//   and a private person whose servicings after the first day are all returns;
// - last, two private persons of one name served at the first point of service
//   and two private persons sharing one e-mail address.
// Card balances are not touched here: the caller recomputes them from all moves.

#include "server/DemoData.h"

struct TDemoExtraCounts {
    qint64 Servicings = 0;
    qint64 Lines = 0;
};

TDemoExtraCounts AddDemoExtraRows(sqlite3 *db, const TDemoScale &scale);

// Names of the added clients, which tests and the demo scripts look up.
namespace DemoExtraClients {
inline constexpr const char *TwoAddresses = "ООО \"Вектор-Транс\"";
inline constexpr const char *TwoAddressesEMail = "buh@vektor-trans.ru,office@vektor-trans.ru";
inline constexpr const char *NoAddress = "ООО \"Тихая гавань\"";
inline constexpr const char *TwoCardsFirst = "Белова Ирина Петровна";
inline constexpr const char *TwoCardsSecond = "Гусев Максим Олегович";
inline constexpr const char *OnlyReturns = "Зайцев Роман Андреевич";
inline constexpr const char *Namesake = "Соколов Андрей Викторович";
inline constexpr const char *SharedEMailFirst = "Морозова Елена Николаевна";
inline constexpr const char *SharedEMailSecond = "Морозов Павел Сергеевич";
inline constexpr const char *SharedEMail = "morozovy@example.ru";
} // namespace DemoExtraClients
