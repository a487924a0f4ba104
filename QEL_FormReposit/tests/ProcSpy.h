#pragma once
// A spy on a server procedure for the report tests: the input arguments of
// every call, the real body still run.

#include "RegionalTestSupport.h"

#include <QList>
#include <QVariantMap>

#include <optional>

// Records the input arguments of a server procedure on every call and runs the
// real body.
class TProcSpy {
public:
    TProcSpy(const QString &package, const QString &name)
    {
        const TProcDecl *real = TOraProcRegistry::Instance().Find(package, name);
        TProcDecl decl = *real;
        decl.Body = [this, body = real->Body, params = real->Params](TOraCall &call) {
            QVariantMap args;
            for (const TProcParamDecl &p : params)
                if (p.Direction != TParamDirection::Out)
                    args.insert(p.Name, call.In(p.Name));
            Calls << args;
            body(call);
        };
        m_double.emplace(decl);
    }
    QList<QVariantMap> Calls;

private:
    std::optional<TProcDouble> m_double;
};
