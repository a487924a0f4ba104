// QEL_CLIENT_PACK: the client window's own server calls (the e-mail addresses
// of a client).

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"

namespace ServerPkg {
namespace {

// The longest address text the E_MAIL column keeps.
constexpr int kEMailLength = 100;

// Replaces the client's address text; an unknown client or a text over the
// column's length is an error (nothing changes).
void UpdEmail(TOraCall &call)
{
    const QVariant id = call.In(QStringLiteral("PID_CLIENT"));
    const QVariant email = call.In(QStringLiteral("PEMAIL"));
    const QString text = email.toString();
    if (text.size() > kEMailLength)
        call.Fail(QStringLiteral("%1: the address text has %2 characters, at most %3 fit")
                      .arg(call.ProcName())
                      .arg(text.size())
                      .arg(kEMailLength));
    if (id.isNull())
        call.Fail(QStringLiteral("%1: no client number").arg(call.ProcName()));
    call.Exec(QStringLiteral("UPDATE CLIENT SET E_MAIL = ? WHERE ID = ?"),
              {text.isEmpty() ? QVariant() : QVariant(text), id});
    if (call.RowsAffected() == 0)
        call.Fail(QStringLiteral("%1: client %2 is not found").arg(call.ProcName(), id.toString()));
}

} // namespace

void RegisterQelClientPacks()
{
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_CLIENT_PACK");
    r.Register({pack, QStringLiteral("UPD_EMAIL"),
                {In(QStringLiteral("PID_CLIENT"), TOraDataType::Float), In(QStringLiteral("PEMAIL"), TOraDataType::String)},
                UpdEmail});
}

} // namespace ServerPkg
