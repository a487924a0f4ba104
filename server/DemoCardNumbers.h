#pragma once
// Long card numbers for the demo database. The demo's cards are numbered from
// 70000001 on; a card base of an issuer holds numbers of 16 to 19 digits, cards
// of one batch sharing their first 12 digits or more. Renumbering the demo's
// cards after they are made gives such a base while every other value of every
// row stays as it was: each card keeps its own lines, bonuses and groups.
//
// Each scheme adds a whole multiple of ten to a number, so a card keeps its last
// digit and with it its emitent and filial (CARD.EMITENT_ID, FILIAL_ID).

#include <QString>

struct sqlite3;

enum class TDemoCardNumbers {
    Demo,       // 8 digits, as made: 70000001, 70000002, ...
    Batch16,    // 16 digits sharing their first 12: 7826010000000001, ...
    Around2p53, // 16 digits on both sides of 2^53 = 9007199254740992: ...990, 991, 992, 993, ...
    Digits19,   // 19 digits: 7826010000000000001, ...
    Mixed,      // the three above by turns: card k takes Batch16, Around2p53, Digits19 by k % 3
};

// "demo", "batch16", "around2p53", "digits19" or "mixed"; EServerError for any other text.
TDemoCardNumbers ParseDemoCardNumbers(const QString &text);
// The names ParseDemoCardNumbers takes, separated by "|", for a usage text.
QString DemoCardNumberSchemes();

// The number that the demo card `number` gets under `scheme`.
qint64 DemoCardNumber(qint64 number, TDemoCardNumbers scheme);

// Renumbers every card of the demo data (the card table and every table that
// names a card) under `scheme`, in one savepoint; nothing for Demo.
void RenumberDemoCards(sqlite3 *db, TDemoCardNumbers scheme);
