/*
 * Turns a report module into a database report: it finds the main query, reads the user name and
 * emitent details for the header, and then counts data. Counting either builds an item list from
 * the data sets or uses a given one, and runs the main query once per item behind a progress
 * window that the user can cancel. CountFrame wraps both counting modes. It runs BeforeCount and
 * AfterCount, optional timing and error boxes, and cleanup on success or failure. The
 * IExlReportModule methods forward to the report base, and a Release that brings the count to zero
 * deletes the module.
 */
#include "EXLBaseQvComReport.h"

#include "Debug.h"

#include "uComFunctions.h"
#include "uItemID.h"
#include "uOraFunctions.h"
#include "uScrollComponents.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"

TEXLBaseQvComReportDM::TEXLBaseQvComReportDM(QObject *owner, TDataSet *dataSet, const QString &schema,
                                             TOraSession *session)
    : TEXLOraBaseReportDM(owner, schema, session), DataSet(dataSet)
{
}

TEXLBaseQvComReportDM::~TEXLBaseQvComReportDM() = default;

void TEXLBaseQvComReportDM::AfterConstruction()
{
    TEXLOraBaseReportDM::AfterConstruction();
    // Runs after the base construction so that the owned components exist when the search for the
    // main query happens.
    FindMainQuery();
}

void TEXLBaseQvComReportDM::DataModuleCreate()
{
    TEXLOraBaseReportDM::DataModuleCreate();
    m_emitentInfo = std::make_unique<TStringList>();
    m_ownItemList = std::make_unique<TDBItemListEx>();
    // OR-ing keeps any execute flag a descendant has already set; open mode is always added.
    QueryMode |= qmOpen;
    SetCountByItems(true);
    ProcessedCount = 0;
}

void TEXLBaseQvComReportDM::DataModuleDestroy()
{
    TEXLOraBaseReportDM::DataModuleDestroy();
    // ItemList may point at m_ownItemList, so it is cleared before that list is freed.
    ItemList = nullptr;
    m_ownItemList.reset();
    m_emitentInfo.reset();
}

void TEXLBaseQvComReportDM::Init()
{
    TEXLOraBaseReportDM::Init();
    // The keys are registered empty here, and Prepare fills them with this run's values.
    AddFieldToDict(QStringLiteral("Emitent"), QString());
    AddFieldToDict(QStringLiteral("UserName"), QString());
    m_queryComponents = ScrollList()->AddEvent(&TCustomOraQuery::staticMetaObject, TOnComponentsScrollEvent());
}

void TEXLBaseQvComReportDM::Done()
{
    TEXLOraBaseReportDM::Done();
    FreeObject(m_userProc.data());
    FreeObject(m_emitentProc.data());
}

void TEXLBaseQvComReportDM::FindMainQuery()
{
    // A search that finds nothing, or an empty class name, leaves MainQuery null, so GetMainProc
    // returns null and ProcessItem reports false unless AfterOpen answers.
    MainQuery = nullptr;
    const QString className = GetQueryClass();
    if (className.isEmpty())
        return;
    const std::vector<QObject *> owned = ComponentsOf(this);
    // Walks from the last owned component to the first, so the last match wins when several
    // queries qualify.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        if (InheritsFromClassName(*it, QStringLiteral("TCustomOraQuery")) && InheritsFromClassName(*it, className)) {
            MainQuery = static_cast<TCustomOraQuery *>(*it);
            return;
        }
    }
}

TOraStoredProc *TEXLBaseQvComReportDM::CreateProc(const QString &name)
{
    auto *proc = new TOraStoredProc(this);
    // Any failure while setting up or preparing deletes the proc and returns null, so callers see
    // no proc rather than an exception.
    try {
        proc->SetSession(Session());
        QString procName = name;
        fSetShemaName(procName, Schema());
        proc->SetStoredProcName(procName);
        proc->Prepare();
        return proc;
    } catch (...) {
        delete proc;
        return nullptr;
    }
}

TOraStoredProc *TEXLBaseQvComReportDM::InfEmitentProc()
{
    // Created lazily; if creation failed the pointer stays null and the next call tries again.
    if (!m_emitentProc)
        m_emitentProc = CreateProc(QStringLiteral("xxxx.PARAM_PACK.INF_EMITENT"));
    return m_emitentProc.data();
}

void TEXLBaseQvComReportDM::ReadUserName()
{
    if (!m_userProc)
        m_userProc = CreateProc(QStringLiteral("xxxx.GET_USER"));
    // Without GET_USER the report goes on without a user name.
    UserName.clear();
    if (!m_userProc)
        return;
    m_userProc->ExecProc();
    // The cursor goes back to default after the call so the screen does not keep a busy cursor.
    Screen()->SetCursor(crDefault);
    UserName = m_userProc->ParamByName(QStringLiteral("RESULT")).AsString();
}

void TEXLBaseQvComReportDM::ReadEmitentInfo()
{
    // Refilled at each Prepare: a lookup must see this run's values.
    m_emitentInfo->Clear();
    TOraStoredProc *proc = InfEmitentProc();
    if (!proc)
        return;
    try {
        proc->Close();
        proc->Prepare();
        proc->Open();
        // With no rows, FirmName, EmitentCode and Mark keep their earlier values and the lookup
        // list stays empty.
        if (proc->IsEmpty()) {
            ModuleMsgBox(ResStr(rstrNoRecords), QStringLiteral("InfEmitentProc"), mbkConfirmation);
            return;
        }
        FirmName = proc->FieldByName(QStringLiteral("FIRM_NAME"))->AsString();
        EmitentCode = proc->FieldByName(QStringLiteral("EMITENT"))->AsInteger();
        Mark = proc->FieldByName(QStringLiteral("MARK"))->AsInteger();
        for (TField *field : proc->Fields())
            m_emitentInfo->Add(field->FieldName() + u'=' + field->AsString());
    } catch (const Exception &e) {
        ModuleMsgBox(QStringLiteral("\r\n") + UserLangErrorText(e.message()).trimmed(),
                     Name() + QStringLiteral(": ") + proc->StoredProcName() + QStringLiteral(".Open"), mbkConfirmation);
        // The error box is shown here, and the rethrow lets Prepare stop before the header is
        // built.
        throw;
    }
}

QString TEXLBaseQvComReportDM::GetEmitentValue(const QString &name) const
{
    // The name is upper-cased, so "firm_name" looks for "FIRM_NAME=". The entry "FIRM_NAME=X" then
    // returns "X", and no match returns an empty string.
    const QString key = name.toUpper() + u'=';
    for (int i = 0; i < m_emitentInfo->Count(); ++i)
        if (m_emitentInfo->Get(i).startsWith(key))
            return m_emitentInfo->Get(i).mid(key.size());
    return QString();
}

void TEXLBaseQvComReportDM::Prepare()
{
    ReadUserName();
    ReadEmitentInfo();
    // The code is zero-padded to four digits: EmitentCode 37 gives "[0037]" followed by FirmName.
    const QString emitent =
        u'[' + QStringLiteral("%1").arg(EmitentCode, 4, 10, QChar(u'0')) + u']' + FirmName;
    QString header = ResStr(rrstr_fmt_Emitent);
    // The resource text's "%s" placeholder takes the bracketed code and name.
    header.replace(QStringLiteral("%s"), emitent);
    AddFieldToDict(QStringLiteral("Emitent"), header);
    AddFieldToDict(QStringLiteral("UserName"), UserName);
    // The base Prepare (legend, then dictionary) runs last so it sees the Emitent and UserName
    // values just set.
    TEXLOraBaseReportDM::Prepare();
}

void TEXLBaseQvComReportDM::FillLegend()
{
    TEXLOraBaseReportDM::FillLegend();
}

void TEXLBaseQvComReportDM::SetPeriod(const QDateTime &dt1, const QDateTime &dt2)
{
    TEXLOraBaseReportDM::SetPeriod(dt1, dt2);
}

void TEXLBaseQvComReportDM::SetMasterDataSet(TDataSet *dataSet)
{
    MasterDataSet = dataSet;
    // UseMaster follows whether a master is given, through the virtual setter that descendants may
    // override.
    SetUseMaster(dataSet != nullptr);
}

// --- counting ---

void TEXLBaseQvComReportDM::SetCountByItems(bool value)
{
    m_countByItems = value;
}

void TEXLBaseQvComReportDM::CountData()
{
    // DataModuleCreate turns counting by items on; the single mode runs ProcessItem once with a
    // null item.
    if (m_countByItems)
        CountDataByItems();
    else
        CountDataSingle();
}

void TEXLBaseQvComReportDM::CountFrame(const std::function<void()> &steps)
{
    BeforeCount();
    std::unique_ptr<TTickInfo> watch;
    if (NeedTiming()) {
        watch = std::make_unique<TTickInfo>();
        watch->Start();
        Application()->Beep();
    }
    // Shared by the normal and the failing path, so progress is closed, AfterCount runs and the
    // timing box appears either way.
    const auto finish = [&] {
        CloseProgress();
        AfterCount();
        Screen()->SetCursor(crDefault);
        if (!watch)
            return;
        watch->Stop();
        ModuleKindMsgBox(QStringLiteral("Class: ") + ClassName() + QStringLiteral("\r\nReport: \"") + GetTitle()
                             + QStringLiteral("\"\r\nTime creation: \r\n") + watch->ElapsedText(),
                         mbkNotification);
    };
    try {
        steps();
    } catch (const std::exception &e) {
        // A user cancel closes quietly; any other error shows a box, and both are rethrown after
        // cleanup.
        if (!IsUserBreak(e)) {
            const QString message =
                dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message() : QString::fromUtf8(e.what());
            ModuleMsgBox(QStringLiteral("\r\n") + UserLangErrorText(message).trimmed(), QStringLiteral("TEXLBaseQvComReportDM.CountData:"),
                         mbkConfirmation);
        }
        finish();
        throw;
    }
    finish();
}

void TEXLBaseQvComReportDM::CountItem(TDBItem *item)
{
    // A null item gets the generic counting caption.
    const QString caption = item ? item->GetCaption() : ResStr(rstr_act_DataCounting);
    SetProgressText(caption);
    ++ProcessedCount;
    ProcessItem(item);
    // StepProgress returning false means the user cancelled: the window closes and UserBreak ends
    // the count.
    if (!StepProgress(caption)) {
        CloseProgress();
        UserBreak();
    }
}

void TEXLBaseQvComReportDM::CountDataByItems()
{
    CountFrame([this] {
        // A list given from outside is used as it is. Otherwise the module's own list is filled
        // and adopted, and later counts reuse it because ItemList stays set.
        if (ItemList) {
            StartProgress(ResStr(rstr_act_DataCounting), ItemList->Count());
        } else {
            StartProgress(ResStr(rstr_act_DataLoading) + QStringLiteral("..."), 0);
            FillList(m_ownItemList.get());
            ItemList = m_ownItemList.get();
            RestartProgress(ResStr(rstr_act_DataCounting), ItemList->Count());
        }
        // In current-record mode only the list's current item is counted, if there is one;
        // otherwise every item is counted.
        if (UseCurrentRecord && ItemList->CurrentItem()) {
            CountItem(ItemList->CurrentItem());
            return;
        }
        for (int i = 0; i < ItemList->Count(); ++i) {
            TDBItem *item = ItemList->GetItem(i);
            // A null entry stops the whole count, and CountFrame reports it.
            if (!item)
                throw Exception(QStringLiteral("CountData: item = nil"));
            CountItem(item);
        }
    });
}

void TEXLBaseQvComReportDM::CountDataSingle()
{
    CountFrame([this] {
        StartProgress(ResStr(rstr_act_DataCounting), 0);
        ++ProcessedCount;
        ProcessItem(nullptr);
        if (!StepProgress(ResStr(rstr_act_DataCounting))) {
            CloseProgress();
            UserBreak();
        }
    });
}

void TEXLBaseQvComReportDM::StepLoading()
{
    if (!StepProgress(ResStr(rstr_act_DataLoading))) {
        CloseProgress();
        UserBreak();
    }
}

void TEXLBaseQvComReportDM::FillList(TDBItemListEx *list)
{
    // The cases are: master with current record means all detail rows; master alone means detail
    // rows under each master row marked "+"; current record alone means one item; neither means
    // marked rows only.
    if (UseMaster && UseCurrentRecord) {
        FillFromDataSet(list, true);
        return;
    }
    if (UseMaster) {
        if (!MasterDataSet)
            throw Exception(QStringLiteral("TEXLFenmarReportDM.FillList:\r\nMasterDataSet = nil"));
        TDataSet *master = MasterDataSet.data();
        // Positions of the master and each detail set are saved so that the user's cursor returns
        // after the walk, whether it ends normally or by an exception.
        const TBookmark masterPos = master->GetBookmark();
        const QList<TDataSet *> details = master->DetailDataSets();
        QList<TBookmark> detailPos;
        for (TDataSet *detail : details)
            detailPos.append(detail->GetBookmark());
        const auto restore = [&] {
            if (master->BookmarkValid(masterPos))
                master->GotoBookmark(masterPos);
            for (qsizetype i = 0; i < details.size(); ++i)
                if (details.at(i)->BookmarkValid(detailPos.at(i)))
                    details.at(i)->GotoBookmark(detailPos.at(i));
        };
        try {
            master->First();
            const int count = master->RecordCount();
            // Counts rows instead of testing Eof. Next is skipped on the last row, and loading
            // steps at rows 1, 21, 41 and so on.
            for (int row = 1; row <= count; ++row) {
                TField *mark = master->FindField(QStringLiteral("RCHECK"));
                if (mark && mark->AsString() == QStringLiteral("+"))
                    FillFromDataSet(list, true);
                if (row < count)
                    master->Next();
                if (row % 20 == 1)
                    StepLoading();
            }
        } catch (...) {
            restore();
            throw;
        }
        restore();
        return;
    }
    if (UseCurrentRecord) {
        list->Add(CreateClientItem(MasterDataSet.data(), DataSet.data()));
        return;
    }
    FillFromDataSet(list, false);
}

void TEXLBaseQvComReportDM::FillFromDataSet(TDBItemListEx *list, bool all)
{
    TDataSet *data = DataSet.data();
    if (!data)
        throw Exception(QStringLiteral("TEXLBaseQvComReportDM.FillFromDataSet: DataSet = nil"));
    // The user's position in DataSet is restored afterwards, also when an error or cancel
    // interrupts the walk.
    const TBookmark kept = data->GetBookmark();
    const auto restore = [&] {
        if (data->BookmarkValid(kept))
            data->GotoBookmark(kept);
    };
    try {
        data->First();
        const int count = data->RecordCount();
        int i = 0;
        while (!data->Eof()) {
            // With all set, or with any master data set present, every row becomes an item;
            // otherwise only rows whose RCHECK field is "+".
            if (all || MasterDataSet) {
                list->Add(CreateClientItem(MasterDataSet.data(), data));
            } else {
                TField *mark = data->FindField(QStringLiteral("RCHECK"));
                if (mark && mark->AsString() == QStringLiteral("+"))
                    list->Add(CreateClientItem(MasterDataSet.data(), data));
            }
            ++i;
            if (i % 20 == 0)
                StepLoading();
            // Without a master the walk stops after RecordCount rows; with one it runs until Eof.
            if (!UseMaster && i == count)
                break;
            data->Next();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

std::unique_ptr<TDBItem> TEXLBaseQvComReportDM::CreateClientItem(TDataSet *, TDataSet *data)
{
    // Requires ID and NAME fields in the data set; FieldByName on a missing one fails the fill.
    // The ID is carried as a double.
    return std::make_unique<TDBItem>(double(data->FieldByName(QStringLiteral("ID"))->AsLargeInt()),
                                     data->FieldByName(QStringLiteral("NAME"))->AsString());
}

bool TEXLBaseQvComReportDM::ProcessItem(TDBItem *item)
{
    TCustomOraQuery *query = GetMainProc();
    bool result = query != nullptr;
    // Without BeforeOpen the query is not reopened and the result only says whether a query
    // exists. With it, the query is closed and unprepared so the callback can change it, then
    // prepared and opened again.
    if (BeforeOpen && query) {
        query->Close();
        query->Unprepare();
        BeforeOpen(item, query);
        query->Prepare();
        result = OpenQuery(query);
    }
    // AfterOpen, when set, decides the result and is called even with a null query.
    if (AfterOpen)
        result = AfterOpen(item, query);
    return result;
}

bool TEXLBaseQvComReportDM::OpenQuery(TCustomOraQuery *query)
{
    const bool open = QueryMode & qmOpen;
    const bool execute = QueryMode & qmExecute;
    // With both flags on a stored procedure, one without cursor parameters is executed and one
    // with a cursor is opened for its rows.
    if (open && execute && InheritsFromClassName(query, QStringLiteral("TOraStoredProc"))) {
        bool hasCursor = false;
        for (int i = 0; i < query->Params().Count(); ++i)
            hasCursor = hasCursor || query->Params().Items(i).DataType() == TOraDataType::Cursor;
        if (!hasCursor) {
            query->ExecSQL();
            return true;
        }
    }
    if (execute && !open) {
        query->ExecSQL();
        return true;
    }
    // With neither flag nothing runs and the item counts as done.
    if (!open)
        return true;
    query->Open();
    return query->Active();
}

// --- the report interface ---

bool TEXLBaseQvComReportDM::Execute(int, int)
{
    // The index and count arguments are ignored.
    Show();
    return true;
}

bool TEXLBaseQvComReportDM::SaveReport(const QString &fileName)
{
    try {
        return TEXLBaseReportDM::Save(fileName);
    } catch (const std::exception &e) {
        // The callback learns of the failure first, and the exception still reaches the caller.
        CallOnSaveError(e);
        throw;
    }
}

bool TEXLBaseQvComReportDM::SaveNew(const TNameChooser &choose)
{
    try {
        return TEXLBaseReportDM::SaveNew(choose);
    } catch (const std::exception &e) {
        CallOnSaveError(e);
        throw;
    }
}

void TEXLBaseQvComReportDM::CallOnSaveError(const std::exception &e)
{
    if (!OnSaveError)
        return;
    const QString message =
        dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).message() : QString::fromUtf8(e.what());
    OnSaveError(UserLangErrorText(message), this);
}

bool TEXLBaseQvComReportDM::SaveToFolder(const QString &folder, const QString &ext)
{
    // The file name comes from the title under the folder; Save goes through SaveReport, so errors
    // also reach OnSaveError.
    return Save(FolderFileName(folder, ext));
}

void TEXLBaseQvComReportDM::Trace(const QString &text) const
{
    DebugTrace(text);
}

int TEXLBaseQvComReportDM::AddRef()
{
    Trace(Name() + QStringLiteral("\r\n$$ before ") + ClassName() + QStringLiteral("._Addref  RefCount=")
          + QString::number(m_refCount));
    ++m_refCount;
    Trace(Name() + QStringLiteral("$$ after ") + ClassName() + QStringLiteral("._AddRef  RefCount=")
          + QString::number(m_refCount));
    // The count is tracked in m_refCount, but the returned value is -1 either way.
    return -1;
}

int TEXLBaseQvComReportDM::Release()
{
    Trace(Name() + QStringLiteral("\r\n$$ Before ") + ClassName() + QStringLiteral("._Release  RefCount=")
          + QString::number(m_refCount));
    --m_refCount;
    Trace(QStringLiteral("_Release: RefCount=%1 result=%2").arg(m_refCount).arg(-1));
    if (m_refCount != 0) {
        Trace(Name() + QStringLiteral("$$ After ") + ClassName() + QStringLiteral("._Release:  RefCount=")
              + QString::number(m_refCount));
        return -1;
    }
    Trace(Name() + QStringLiteral(": RefCount=0, deleting object..."));
    // Destruction runs once: a failing destruction step is traced, and the
    // module and what it owns are freed all the same.
    try {
        BeforeDestruction();
    } catch (const std::exception &e) {
        Trace(Name() + QStringLiteral(": destruction step failed: ") + QString::fromUtf8(e.what()));
    }
    // Nothing of the module is used after this point; only a free trace function runs.
    delete this;
    DebugTrace(QStringLiteral("object: deleted"));
    return 0;
}

IInterface *TEXLBaseQvComReportDM::QueryInterface(const QString &guid)
{
    // The GUID text is compared without regard to case; a match adds a reference that the caller
    // must release.
    if (guid.compare(QLatin1String(IID_IExlReportModule), Qt::CaseInsensitive) != 0)
        return nullptr;
    AddRef();
    return static_cast<IExlReportModule *>(this);
}
