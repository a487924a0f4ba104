#pragma once
// The regional data module: sends the user's selections (clients, services,
// points of service, their groups, cards, schemes, service types) to the
// server's temporary lists through QEL_REPORT_TEMP_PACK, where the report
// procedures join them, remembers which lists it filled and clears them.
//
// Every sender answers true when the list was sent and false when the
// selection was empty and not allowed to be (a box told the user). Server
// errors pass to the caller. The module's destruction clears what is left,
// showing a server error of a clean-up in a box and going on.

#include "uBaseDM.h"
#include "uParamDMInt.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TDataSet;
class TDBItem;
class TDBItemList;
class TOraObject;
class TOraQuery;
class TOraStoredProc;
struct TResString;

class TQel_DataModule : public TBaseDM {
    Q_OBJECT
public:
    // The registered clean-ups.
    enum TCleanUp { cuClient, cuService, cuPOS, cuGroupPOS, cuCard, cuShem, cuWorkLine };

    TQel_DataModule(QObject *owner, TOraSession *session, const QString &schema);
    ~TQel_DataModule() override;

    void AfterCreate() override;

    // --- senders ---
    bool ToSendBaseClientList(TDBItemList *List, bool AllRecords);
    bool ToSendBaseServiceList(TDBItemList *List, bool AllRecords);
    bool ToSendBasePOSList(TDataSet *Query, bool AllRecords, const QString &KeyField);
    bool ToSendBaseGroupPOSList(TDataSet *Query, bool AllRecords, const QString &KeyField);
    bool ToSendBasePOSList(TDBItemList *List, bool AllRecords);
    bool ToSendBaseCardList(TDBItemList *List, bool AllRecords);
    bool ToSendBaseCardList(TDBItem *Card, bool AllRecords);
    bool ToSendBaseShemList(TDBItemList *List, bool AllRecords);
    bool ToSendBaseServiceTypeList(TDBItemList *List, bool AllRecords, const QString &DataType);
    // Fills the work lines of the points of service (or groups) sent before.
    void ToSendBaseWorkLineTrmList(bool IsGroup, const QDateTime &DateStart, const QDateTime &DateEnd);

    // --- clean-ups ---
    // Runs every registered clean-up; a server error passes to the caller
    // (the failing clean-up has left the list, the later ones stay).
    void ClearSentLists();
    void ClearOfDataType(const QString &DataType);
    void ClearClientList() { RunCleanUp(cuClient); }
    const std::vector<TCleanUp> &CleanUps() const { return m_cleanUps; }

    // The code of a scope name ("ALL_EM" ... "INT_FIL") without letter case;
    // empty when the name is unknown.
    static QString GetScopeCode(const QString &Name);

    IParamDMPtr ParamDM;
    QString dtCLIENT, dtSERVICE, dtPOS, dtGRPOS, dtCARD, dtSHEM;

    // Form resource.
    TOraStoredProc *SP_FilArrayTableService = nullptr;
    TOraStoredProc *SP_FilArrayTableClient = nullptr;
    TOraStoredProc *SP_FilArrayTablePOS = nullptr;
    TOraStoredProc *SP_FilArrayTableCard = nullptr;
    TOraStoredProc *SP_ClearOfDataType = nullptr;
    TOraStoredProc *SP_FilArrayTableINTPOS = nullptr;
    TOraStoredProc *SP_FilArrayTableGRPOS = nullptr;
    TOraStoredProc *SP_FilWorkLineTrm_Of_POS = nullptr;
    TOraStoredProc *SP_FilWorkLineTrm_Of_GrPOS = nullptr;
    TOraStoredProc *SP_ClearWorkLineTerminal = nullptr;
    TOraStoredProc *SP_FilArrayTableShem = nullptr;
    TOraStoredProc *SP_FilArrayTableSrvType = nullptr;
    TOraQuery *Q_XWorkLineTerm = nullptr;
    TOraQuery *Q_XArray = nullptr;

protected:
    void CreateComponents() override;
    void DoDestroy() override;

private:
    struct TListSend {
        TOraStoredProc *Proc;
        QString ObjectParam;
        const TResString *EmptyMessage;
        int SubParamPos;
        const char *SubParamCheck; // the assertion text when PosSubParam is needed and missing
        bool Registers;
        TCleanUp CleanUp;
        QString DataType;          // the service-type list's DATA_TYPE
    };
    bool SendList(TDBItemList *list, bool allRecords, const TListSend &send);
    bool SendMarked(TDataSet *query, bool allRecords, const QString &keyField, bool groups);
    void Execute(TOraStoredProc *proc, const QString &objectParam, const std::shared_ptr<TOraObject> &object,
                 bool allRecords, const QString &dataType = QString());
    void ShowEmptySelection(const TResString &message);
    TOraStoredProc *MakeProc(const char *name, const char *procedure);
    QString CodeOf(TCleanUp cleanUp) const;
    void RunCleanUp(TCleanUp cleanUp);
    void Register(TCleanUp cleanUp) { m_cleanUps.push_back(cleanUp); }
    bool Registered(TCleanUp cleanUp) const;

    std::vector<TCleanUp> m_cleanUps;
};
