#pragma once
// TMainBaseForm: the base of every plug-in main window. Its constructor
// checks that the host is the standard console of a sufficient version,
// takes the host's session and schema from the console handshake, builds the
// base form with the host's access string and remembers the service and the
// host's callback. The window owns itself when the host made it, commits the
// host's session when it closes and tells the host when it is destroyed. The
// host drives it through IServiceFormCommands.

#include "uBaseForm.h"

#include "HostContract/QelHostContract.h"

class TBitBtn;
class TOraPackage;
class TPanel;

class TMainBaseForm : public TBaseForm, public IServiceFormCommands {
    Q_OBJECT
public:
    TMainBaseForm(const QString &accessMode, THostCallback *hostCallback, const char *serviceId,
                  const char *iconName);
    ~TMainBaseForm() override;

    void BeforeDestruction() override;

    // Raises unless the host passed the handshake as the standard console
    // with an accepted version.
    static void CheckConsole();

    const QString &ServiceId() const { return m_serviceId; }
    THostCallback *HostCallback() const { return m_hostCallback; }
    bool HostCreated() const { return m_hostCreated; }

    // Digits of amounts and costs from PARAM_PACK (2 when the read fails).
    int GetDigitsAfterPointAmount();
    int GetDigitsAfterPointCost();
    QString GetAmountFormat();
    QString GetCostFormat();

    // IServiceFormCommands; reference counting never frees the window.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IInterface *QueryInterface(const QString &guid) override;
    void SetSession(TOraSession *session) override { TBaseForm::SetSession(session); }
    void Find() override { TBaseForm::Find(); }
    void Sort() override { TBaseForm::Sort(); }
    void GridReport() override { TBaseForm::GridReport(); }
    void Filter() override { TBaseForm::Filter(); }
    void RefreshData() override;
    void SetShema(const QString &schema) override { TBaseForm::SetShema(schema); }

    TPanel *Panel1 = nullptr;
    TBitBtn *OkBtn = nullptr;
    TOraPackage *PARAM_PACK = nullptr;

protected:
    void CreateComponents() override;
    void AfterFormCreated() override;
    void LoadGlyphs() override;
    void SetCaptions() override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void OkBtnClick(QObject *sender);

private:
    int ReadDigits(const QString &variable);
    void NotifyHost();

    QString m_serviceId;
    THostCallback *m_hostCallback = nullptr;
    bool m_hostCreated = false;
    QString m_iconName;
};

// "#,##0." with at least `digits` zeros; "#,##0" for no digits.
QString DigitsFormat(int digits);
