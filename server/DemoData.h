#pragma once
// Deterministic demo data for the server schema: the same scale and seed always
// give the same rows, whatever the date or the machine.

#include <QDate>
#include <QString>

struct sqlite3;

struct TDemoScale {
    int Cards = 200;          // cards (clients are about a third of that)
    int Pos = 12;             // points of service
    int Days = 61;            // days of servicings, from FirstDay on
    quint64 Seed = 20261101;  // seed of the generator
    QDate FirstDay = QDate(2026, 11, 1);
};

// Parses "cards=N,pos=N,days=N[,seed=N][,from=YYYY-MM-DD]"; raises EServerError on
// an unknown key or a value out of range (cards 1..100000, pos 1..10000, days 1..3660).
TDemoScale ParseDemoScale(const QString &text);

struct TDemoCounts {
    qint64 Clients = 0;
    qint64 Cards = 0;
    qint64 Pos = 0;
    qint64 Servicings = 0;
    qint64 Lines = 0;
};

// Fills an empty schema (CreateServerSchema) with demo rows, in one transaction.
TDemoCounts GenerateDemoData(sqlite3 *db, const TDemoScale &scale);
