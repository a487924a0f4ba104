/*
 * Implements the bodies of the plug-in exports over one service table. Each export finds the id by
 * a case-insensitive walk of the null-closed id list, then reads the attribute record at the same
 * index. An unknown id shows an error box; after it, the attribute export falls back to the first
 * record and the window export returns null.
 */
#include "uServiceFrame.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"
#include "vcl/Dialogs.h"

#include <QFile>

namespace {

void ShowServiceNotFound(const char *serviceId)
{
    TMessageBoxRequest request;
    // A null id is shown as an empty one.
    request.Text = Format(ResStr(rstr_fmtmsg_ServiceIsNotFound), {QString::fromUtf8(serviceId ? serviceId : "")});
    request.Icon = TMsgIcon::Error;
    request.Buttons = TMsgButtons::OK;
    ShowMessageBox(request);
}

} // namespace

int FindServiceIndex(const TServiceTable &table, const char *serviceId)
{
    const QString wanted = QString::fromUtf8(serviceId ? serviceId : "");
    // The walk ends at the null pointer that closes the ids.
    for (int i = 0; table.Ids[i]; ++i) {
        if (wanted.compare(QString::fromUtf8(table.Ids[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    ShowServiceNotFound(serviceId);
    return -1;
}

QIcon LoadServiceIcon(const TServiceTable &table, const char *iconName)
{
    // The prefix "Qel_Amount" and the name "ICON1" give ":/Qel_Amount/ICON1".
    const QString path = QStringLiteral(":/%1/%2").arg(QString::fromUtf8(table.ResourcePrefix), QString::fromUtf8(iconName));
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

const char *const *ServiceFrameList(const TServiceTable &table)
{
    return table.Ids;
}

void ServiceFrameAttribute(const TServiceTable &table, TServiceAttribute *attr, const char *serviceId)
{
    int index = FindServiceIndex(table, serviceId);
    // After the box, an unknown id gets the first service's caption, description and icon.
    if (index < 0)
        index = 0;
    const TServiceAttrRecord &record = table.Attributes[index];
    attr->Caption = record.Caption;
    attr->Description = record.Description;
    attr->Icon = LoadServiceIcon(table, record.IconName);
    attr->IconName = record.IconName;
}

TCustomForm *ServiceFrameInit(const TServiceTable &table, const char *serviceId, const QString &param,
                              THostCallback *hostCallback, TServiceWindowFactory factory)
{
    const int index = FindServiceIndex(table, serviceId);
    if (index < 0)
        return nullptr;
    // The access string is the frame's own copy for the whole call.
    const QString access = param;
    TCustomForm *window = factory(access, hostCallback, table.Ids[index], table.Attributes[index].IconName);
    // The caption from the table replaces whatever caption the window's constructor set.
    window->SetCaption(QString::fromUtf8(table.Attributes[index].Caption));
    return window;
}
