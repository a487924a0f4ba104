#pragma once
// The data-module base of the shared layers: a data module bound to the host's
// session and schema the way a base window is, with creation and destruction
// hooks and a message box.
//
// Construction (through Create<T>(owner, session, schema)): the form resource
// (CreateComponents), SetSession, SetShema, the component registry,
// AfterCreate, then the creation handler (OnCreate). Destruction through
// Free(): BeforeDestroy, then OnDestroy, then the module and its components go.

#include "ora/OraSession.h"
#include "vcl/Forms.h"

#include <QPointer>
#include <QString>

#include <memory>

class TOraQuery;
class TScrollComponentList;

class TBaseDM : public TDataModule {
    Q_OBJECT
public:
    TBaseDM(QObject *owner, TOraSession *session, const QString &schema);
    ~TBaseDM() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Stores the schema and applies it to every component of the module.
    virtual void SetShema(const QString &schema);
    // Stores the session and points every data component of the module at it.
    virtual void SetSession(TOraSession *session);
    // Hook at the end of construction (before OnCreate); nothing here.
    virtual void AfterCreate() {}
    // Hook at the start of destruction; nothing here.
    virtual void BeforeDestroy() {}

    // A message box of that kind on the active window.
    void ShowMsgCaption(const QString &text, const QString &caption, quint8 kind);

    TOraSession *Session() const { return m_session.data(); }
    const QString &Shema() const { return m_schema; }
    TScrollComponentList *ScrollList() const { return m_scrollList.get(); }

    // Form resource: the module's own session (never connects by itself) and
    // a sample query over V_CLIENTTRN that descendants may use.
    TOraSession *MainSession = nullptr;
    TOraQuery *OraQuery1 = nullptr;

protected:
    void CreateComponents() override;

private:
    QPointer<TOraSession> m_session;
    QString m_schema;
    std::unique_ptr<TScrollComponentList> m_scrollList;
};

// Frees a data module through Free() (its destruction steps first).
struct TDataModuleFree {
    void operator()(TDataModule *module) const
    {
        if (module)
            module->Free();
    }
};
template <typename T>
using TDataModulePtr = std::unique_ptr<T, TDataModuleFree>;
