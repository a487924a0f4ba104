#pragma once
// TFrmSelectClient: the picker of clients (GetClients). Items: [ID, WHO,
// QUILLOR_WHO]; PosSubParam 2. Local filters on the right; OK walks only the
// marked rows; the walk shows the library's wait window.

#include "uSelectBaseFrm.h"

#include <QDateTime>

class TDBGrid;
class TGIFFrm;
class TPanel;
class TRadioGroup;

class TFrmSelectClient : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;
    ~TFrmSelectClient() override;

    std::unique_ptr<TDBItem> GetDBItem() override;
    void BeforeAppendRows(int count) override;
    void AppendRowStep() override;
    void AfterAppendRows() override;

    // The local filter of the radio groups (while filter sync is on).
    void ApplyFilter();
    void SetFilterSync(bool on);
    // How long the wait window stays after the walk (ms).
    void SetWaitKeep(int ms) { m_waitKeep = ms; }

    TDBGrid *DBGrid1 = nullptr;
    TPanel *pnlFilter = nullptr;
    TRadioGroup *SelectionBoxWho = nullptr;
    TRadioGroup *SelectionBoxInWork = nullptr;
    TRadioGroup *SelectionBox = nullptr;
    TToolButton *ToolButtonFilterOn = nullptr;
    TAction *actGetClientsCondition = nullptr;
    TToolButton *ToolButtonCondition = nullptr;

    // The condition dialog over the client query (key FIELD_FOR_FIND); the
    // period it ends with stays for the next call.
    void GetClientsCondition();
    // The background of a client cell: an empty query the button face, a
    // selected cell the highlight, a client out of work beige, others the
    // window colour.
    TColor DBGrid1CellBrush(TGridDrawState state) const;

protected:
    void CreateComponents() override;
    void AfterCreate() override;
    void LoadGlyphs() override;
    void FormShow(QObject *sender) override;
    void OkBtnClick(QObject *sender);

private:
    void FilterClick(QObject *sender);
    void FreeWaitWindow();

    bool m_filterSync = true;
    QDateTime m_condBegin;
    QDateTime m_condEnd;
    int m_waitKeep = 800;
    int m_counter = 0;
    TGIFFrm *m_wait = nullptr;
};
