#pragma once
// The shared packages and functions of the server schema, registered in the
// Oracle stand-in's procedure registry, and the per-session set-up that makes
// each session's temporary lists.
//
// Packages: TEMP_SELECT_PACK, QEL_REPORT_TEMP_PACK, PARAM_PACK, PC_PARAM_PACK,
// QEL_PARAM_PACK, MENUPACK, POSGROUPPACK, QEL_R_DTARIF_PACK,
// QEL_EXPORT_DATA_PACK; functions GET_USER
// and REQUEST.

#include <QString>

// Registers everything once per process; later calls do nothing. Loading the
// library runs it too.
//
// Adding a procedure: one declaration and one function in a file under
// server/packages (see ora/ProcRegistry.h), registered from that file's
// registration function called here, or from a static initialiser of its own.
// Bodies use the schema's tables without a prefix and X$ lists of the session.
void RegisterServerPackages();

// Values of the package constants the windows read and send back.
namespace ServerConst {
// QEL_PARAM_PACK: data types of the lists in X$ARRAY.
inline const QString dtCLIENT = QStringLiteral("CLIENT");
inline const QString dtSERVICE = QStringLiteral("SERVICE");
inline const QString dtPOS = QStringLiteral("POS");
inline const QString dtGRPOS = QStringLiteral("GRPOS");
inline const QString dtCARD = QStringLiteral("CARD");
inline const QString dtSHEM = QStringLiteral("SHEM");
inline const QString dtQUESTIONS = QStringLiteral("QUESTIONS");
// TEMP_SELECT_PACK: marking kinds of RCHECK_ALL and the act selection lists.
inline const QString cnstALL = QStringLiteral("ALL");
inline const QString cnstNOT = QStringLiteral("NOT");
inline const QString cnstINVERT = QStringLiteral("INVERT");
inline const QString cstPOS_QEL_CLIENTS = QStringLiteral("ACT_CLNT");
inline const QString cstPOS_QEL_CARDS = QStringLiteral("ACT_CARD");
} // namespace ServerConst
