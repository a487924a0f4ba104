#pragma once
// The service frame of a plug-in library: the three exports through which
// the host lists the library's services (GetServiceList), asks for a
// service's caption, description and icon (GetServiceAttribute) and opens
// its main window (InitServiceForm).
//
// A deliverable declares its service table and defines the exports in one of
// its own sources with the frame macro (an export left in this static library
// would not be linked):
//
//   const char *const ServiceIds[] = {"22334C9C-0ECB-4556-B1E9-114E8412406A", nullptr};
//   const TServiceAttrRecord ServiceAttrs[] = {{"Caption", "Caption", "ICON1"}};
//   const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "Qel_Pos"};
//   QEL_SERVICE_FRAME(ServiceTable, TFrm_Pos)
//
// Icons are Qt resources under the deliverable's prefix (":/Qel_Pos/ICON1"),
// since resource names are shared by the whole process.

#include "HostContract/QelHostContract.h"

#include "vcl/Forms.h"

#include <QString>

// Caption, description and icon resource name of one service (UTF-8).
struct TServiceAttrRecord {
    const char *Caption;
    const char *Description;
    const char *IconName;
};

// The library's services: the ids (text GUIDs without braces) closed by a
// null pointer, one attribute record per id, and the resource prefix.
struct TServiceTable {
    const char *const *Ids;
    const TServiceAttrRecord *Attributes;
    const char *ResourcePrefix;
};

// Makes the main window of a service (not shown): the window's constructor
// takes, in this order, the access string, the host callback, the service id
// and the icon resource name.
using TServiceWindowFactory = TCustomForm *(*)(const QString &access, THostCallback *callback, const char *serviceId,
                                               const char *iconName);

template <typename TWindow>
TCustomForm *CreateServiceWindow(const QString &access, THostCallback *callback, const char *serviceId,
                                 const char *iconName)
{
    return CreateForm<TWindow>(access, callback, serviceId, iconName);
}

// The position of the service in the table (ids compared without case), or
// -1 after an error box naming the id.
int FindServiceIndex(const TServiceTable &table, const char *serviceId);
// The icon of a resource name from the deliverable's own resources (null
// when it has none).
QIcon LoadServiceIcon(const TServiceTable &table, const char *iconName);

// The bodies of the three exports.
const char *const *ServiceFrameList(const TServiceTable &table);
void ServiceFrameAttribute(const TServiceTable &table, TServiceAttribute *attr, const char *serviceId);
TCustomForm *ServiceFrameInit(const TServiceTable &table, const char *serviceId, const QString &param,
                              THostCallback *hostCallback, TServiceWindowFactory factory);

// Defines the exports of the deliverable (C names, default visibility).
#define QEL_SERVICE_FRAME(table, WindowClass)                                                              \
    extern "C" __attribute__((visibility("default"))) const char *const *GetServiceList()                    \
    {                                                                                                        \
        return ServiceFrameList(table);                                                                      \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) void GetServiceAttribute(TServiceAttribute *attr,      \
                                                                              const char *serviceId)         \
    {                                                                                                        \
        ServiceFrameAttribute(table, attr, serviceId);                                                       \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) TCustomForm *InitServiceForm(                          \
        const char *serviceId, const QString &param, THostCallback *hostCallback)                            \
    {                                                                                                        \
        return ServiceFrameInit(table, serviceId, param, hostCallback, &CreateServiceWindow<WindowClass>);   \
    }
