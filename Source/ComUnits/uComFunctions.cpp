#include "uComFunctions.h"

#include "uINIConfig.h"
#include "uOvxResLib.h"

#include "Dastrel/MailFolder.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "vcl/Buttons.h"
#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kForbiddenChars = QStringLiteral("\"*/:<>?[\\]|");

QWidget *ActiveWindow()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QApplication::activeWindow();
    return nullptr;
}

QWidget *BoxParent(TControl *window)
{
    if (window && window->Widget() && window->Widget()->isVisible())
        return window->Widget();
    return ActiveWindow();
}

void ShowBox(QWidget *parent, const QString &text, const QString &caption, TMsgIcon icon, bool topMost,
             bool taskModal)
{
    TMessageBoxRequest request;
    request.Parent = parent;
    request.Text = text;
    request.Caption = caption;
    request.Icon = icon;
    request.Buttons = TMsgButtons::OK;
    request.TopMost = topMost;
    request.TaskModal = taskModal;
    ShowMessageBox(request);
}

// Kinds 0 to 2 with the given caption; other kinds a plain error box.
void ShowBoxOfKind(QWidget *parent, const QString &text, const QString &caption, quint8 kind)
{
    switch (kind) {
    case mbkConfirmation:
        ShowBox(parent, text, caption, TMsgIcon::Warning, false, true);
        break;
    case mbkError:
        ShowBox(parent, text, caption, TMsgIcon::Error, true, true);
        break;
    case mbkNotification:
        ShowBox(parent, text, caption, TMsgIcon::Information, false, false);
        break;
    default:
        ShowBox(parent, text, caption, TMsgIcon::Error, false, false);
        break;
    }
}

void ShowKindBox(QWidget *parent, const QString &text, quint8 kind)
{
    switch (kind) {
    case mbkConfirmation:
        ShowBoxOfKind(parent, text, ResStr(rstrConfirmation), kind);
        break;
    case mbkError:
        ShowBoxOfKind(parent, text, ResStr(rstrError), kind);
        break;
    case mbkNotification:
        ShowBoxOfKind(parent, text, ResStr(rstrNotification), kind);
        break;
    case mbkTopMostConfirmation:
        ShowBox(parent, text, ResStr(rstrConfirmation), TMsgIcon::Information, true, true);
        break;
    default:
        ShowBox(parent, text, QString(), TMsgIcon::Error, false, false);
        break;
    }
}

std::unique_ptr<TIniFile> &ModuleSettings()
{
    static std::unique_ptr<TIniFile> settings;
    return settings;
}

} // namespace

// --- Message boxes ---------------------------------------------------------------

void ShowMessageBox(TControl *window, const QString &text, const QString &caption, quint8 kind)
{
    ShowBoxOfKind(BoxParent(window), text, caption, kind);
}

void ShowKindMessageBox(TControl *window, const QString &text, quint8 kind)
{
    ShowKindBox(BoxParent(window), text, kind);
}

void MsgBox(const QString &text, const QString &caption, quint8 kind)
{
    ShowBoxOfKind(ActiveWindow(), text, caption, kind);
}

void KindMsgBox(const QString &text, quint8 kind) { ShowKindBox(ActiveWindow(), text, kind); }

bool AskYesNo(const QString &text, const QString &caption)
{
    TMessageBoxRequest request;
    request.Parent = ActiveWindow(); // none: the application's own window
    request.Text = text;
    request.Caption = caption;
    request.Icon = TMsgIcon::Question;
    request.Buttons = TMsgButtons::YesNo;
    return ShowMessageBox(request) == IDYES;
}

// --- Exceptions --------------------------------------------------------------------

void RaiseIfNil(const void *pointer, const QString &text)
{
    if (!pointer)
        throw Exception(text);
}

void RaiseUserBreak() { throw Exception(QString::fromLatin1(UserBreakMessage)); }

bool IsUserBreak(const Exception &e)
{
    return e.message().compare(QLatin1String(UserBreakMessage), Qt::CaseInsensitive) == 0
           || e.className().compare(QLatin1String("ETerminated"), Qt::CaseInsensitive) == 0;
}

bool IsUserBreak(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return IsUserBreak(*own);
    return QString::fromUtf8(e.what()).compare(QLatin1String(UserBreakMessage), Qt::CaseInsensitive) == 0;
}

// --- Texts and file names ---------------------------------------------------------------

bool HasHighChars(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 127; });
}

QString ReplaceForbiddenChars(const QString &text, bool keepDrive)
{
    QString result = text;
    for (qsizetype i = keepDrive ? 3 : 0; i < result.size(); ++i) {
        if (kForbiddenChars.contains(result.at(i)))
            result[i] = QLatin1Char('_');
    }
    return result;
}

QString EMailFolderKey(const QString &address)
{
    return MailFolderName(address);
}

QString SanitizeFileName(const QString &path)
{
    const QString folder = ExtractFilePath(path);
    QString name = ExtractFileName(path);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char(' ') || kForbiddenChars.contains(c))
            name[i] = QLatin1Char('_');
    }
    return folder + name;
}

QString ExcelFileExt(const QString &fileName)
{
    return ChangeFileExt(fileName, GetExportType() != 0 ? QStringLiteral(".xlsm") : QStringLiteral(".xlsx"));
}

void ShortenFilePath(QString &path)
{
    const auto size = [](const QString &s) { return int(s.size()); };
    // A path short enough is left alone: cutting it could only give it
    // another file's name.
    if (size(path) <= MaxShortPathLength)
        return;
    QString folder = ExtractFilePath(path);
    const QString fileName = ExtractFileName(path);
    const QString ext = ExtractFileExt(path);
    // The name is cut at its last extension only ("x.xls_old.xls" keeps
    // "x.xls_old"); a name without an extension is kept whole.
    const QString name = fileName.left(fileName.size() - ext.size());

    if (size(folder) < MaxShortPathLength - 1 - size(ext)) {
        path = folder + name.left(MaxShortPathLength - size(folder) - size(ext)) + ext;
        return;
    }
    if (size(name) + size(ext) > 215) {
        // The drive of the folder: none on this system, so the root.
        path = QLatin1Char('/') + name.left(215 - size(ext)) + ext;
        return;
    }
    path = folder + name + ext;
    while (size(path) > MaxShortPathLength) {
        const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2);
        if (cut < 0)
            break;
        folder.truncate(cut + 1);
        path = folder + name + ext;
    }
}

QStringList ParseCommaText(const QString &text)
{
    QStringList items;
    const auto isSeparator = [](QChar c) { return c.unicode() <= ' ' || c == QLatin1Char(','); };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).unicode() <= ' ')
        ++i;
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && !isSeparator(text.at(i)))
                item += text.at(i++);
        }
        items << item;
        while (i < n && text.at(i).unicode() <= ' ')
            ++i;
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            if (i == n)
                items << QString(); // a trailing comma ends with an empty item
            while (i < n && text.at(i).unicode() <= ' ')
                ++i;
        }
    }
    return items;
}

std::unique_ptr<TStringList> CommaTextToList(const QString &text)
{
    return std::make_unique<TStringList>(ParseCommaText(text));
}

void DeleteFileList(const TStrings *files)
{
    QEL_ASSERT(files, QStringLiteral("pFiles=nil"));
    for (int i = 0; i < files->Count(); ++i)
        QFile::remove(files->Get(i));
}

void DeleteFilesOfCommaText(const QString &text)
{
    const auto files = CommaTextToList(text);
    DeleteFileList(files.get());
}

bool DebugIniExists() { return QFile::exists(JoinPath({HostExeDir(), QStringLiteral("Debug.ini")})); }

// --- Access functions -----------------------------------------------------------------------

TAccessFunc TAccessList::GetItems(int index) const
{
    QEL_ASSERT(index >= 0 && index < m_count,
               QStringLiteral("uComFunctions;TAccessList.GetItems: Incorrect index: i = %1").arg(index));
    return m_items[size_t(index)];
}

void TAccessList::Add(const TAccessFunc &func)
{
    if (m_count == Capacity())
        m_items.resize(m_items.size() + 10);
    m_items[size_t(m_count)] = func;
    ++m_count;
}

// --- String set ---------------------------------------------------------------------------------

TSDF::TSDF(const QString &first) { Add(first); }

void TSDF::Add(const QString &text)
{
    if (text.isEmpty())
        return;
    const auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), text, less);
    if (it != m_items.end() && it->compare(text, Qt::CaseInsensitive) == 0)
        return;
    m_items.insert(it, text);
}

QString TSDF::GetCommaText() const
{
    TStringList list(m_items);
    return list.CommaText();
}

// --- Forms, grids and data sets ----------------------------------------------------------------

TCustomForm *GetActiveForm()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return Screen()->ActiveForm();
}

bool InheritsFromClassName(const QObject *object, const QMetaObject &metaClass)
{
    return InheritsFromClassName(object, QString::fromLatin1(metaClass.className()));
}

void fResizeColumn(TCustomDBGrid *grid, int index, int minWidth)
{
    TDBGridColumns *columns = grid->Columns();
    if (index < 0 || index >= columns->Count()) {
        const QString text = grid->Name() + QStringLiteral("\nColumns.Count = ") + QString::number(columns->Count())
                             + QStringLiteral("\nColumn №") + QString::number(index) + QStringLiteral(" is not exists");
        ShowBox(nullptr, text, QStringLiteral("uComFunctions.fResizeColumn"), TMsgIcon::Error, false, false);
        return;
    }
    int width = grid->Width() - ((grid->Options() & dgIndicator) ? 38 : 25);
    for (int i = 0; i < columns->Count(); ++i) {
        if (i != index)
            width -= columns->Items(i)->Width();
    }
    columns->Items(index)->SetWidth(std::max(width, minWidth));
}

void RestoreRecordPos(TDataSet *dataSet, const TBookmark *bookmark, int recNo)
{
    if (bookmark && !bookmark->IsNull() && dataSet->BookmarkValid(*bookmark))
        dataSet->GotoBookmark(*bookmark);
    if (recNo != dataSet->RecNo() && recNo < dataSet->RecordCount())
        dataSet->SetRecNo(recNo);
}

namespace {

// The image and its disabled (grey) form side by side: a glyph of two images.
QPixmap TwoImageGlyph(const QImage &image)
{
    QImage glyph(image.width() * 2, image.height(), QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QColor c = grey.pixelColor(x, y);
            const int g = qGray(c.rgb());
            grey.setPixelColor(x, y, QColor(g, g, g, c.alpha()));
        }
    }
    QPainter painter(&glyph);
    painter.drawImage(0, 0, image);
    painter.drawImage(image.width(), 0, grey);
    painter.end();
    return QPixmap::fromImage(glyph);
}

const int kNavNumbers[] = {101, 102, 103, 104, 106, 108, 107, 109, 110, 105};

QImage NavImage(int number)
{
    const QImage image = uOvxResLib::OvxResImage(number);
    if (image.isNull())
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(number));
    return image;
}

// The data navigator draws its ten buttons itself, in its declared order.
void LoadNavigatorIcons(TDBNavigator *navigator)
{
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        const QImage image = NavImage(kNavNumbers[i]);
        navigator->Button(static_cast<TNavigateBtn>(i))->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

} // namespace

void LoadNavButtonGlyphs(TWinControl *panel)
{
    if (auto *navigator = qobject_cast<TDBNavigator *>(panel)) {
        LoadNavigatorIcons(navigator);
        return;
    }
    size_t next = 0;
    for (int i = 0; i < panel->ControlCount() && next < std::size(kNavNumbers); ++i) {
        TControl *control = panel->Controls(i);
        if (!control || !InheritsFromClassName(control, QStringLiteral("TSpeedButton")))
            continue;
        auto *button = static_cast<TSpeedButton *>(control);
        const int number = kNavNumbers[next++];
        button->SetGlyph(QPixmap());
        button->SetNumGlyphs(2);
        button->SetGlyph(TwoImageGlyph(NavImage(number)));
    }
}

// --- Values -----------------------------------------------------------------------------------------------

void OrderPair(QDateTime &a, QDateTime &b)
{
    if (b < a)
        std::swap(a, b);
}

void OrderPair(QDate &a, QDate &b)
{
    if (b < a)
        std::swap(a, b);
}

TEvent<const QString &> &TraceHook()
{
    static TEvent<const QString &> hook;
    return hook;
}

void DebugTrace(const QString &text)
{
    if (TraceHook().Assigned())
        TraceHook()(text);
}

// --- Module state ---------------------------------------------------------------------------------------

TIniFile &ComFunctionsSettingsIni()
{
    auto &settings = ModuleSettings();
    if (!settings)
        settings = std::make_unique<TIniFile>(SettingsIniFileName(), TIniFileMode::OwnerOnly);
    return *settings;
}

void FinalizeComFunctions()
{
    ModuleSettings().reset();
    TraceHook() = TEvent<const QString &>();
}
