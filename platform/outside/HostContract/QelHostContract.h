#pragma once
// The contract between the host console and a plug-in library: the console
// handshake messages and records, the host's callback object, the command
// interface of a service main window, and the functions every plug-in exports.
// Header only, so the host and the plug-ins share it without linking each
// other. Fields and operations keep the order both sides agree on.
//
// Texts that cross as zero-terminated char pointers are UTF-8.

#include "rtl/Interface.h"
#include "vcl/Messages.h"

#include <QIcon>
#include <QObject>
#include <QVariant>
#include <QString>

class TCustomForm;
class TOraSession;

// --- Console handshake -------------------------------------------------------
//
// The plug-in's hidden messaging window sends WM_CONSOLE_REQUEST to the
// application's main window (the host's): wParam = its own handle, lParam =
// WM_CONSOLE_REQUEST. Inside that call the host sends WM_CONSOLE_INFO (lParam:
// a TConsoleInfo *) and WM_CONSOLE_SESSION (lParam: a TConsoleSessionInfo *)
// to that handle, each with the host main window's handle as wParam. The
// plug-in answers both with ConsoleAccepted or ConsoleRefused (-1 when no
// request of its own is running); the host answers WM_CONSOLE_REQUEST with
// ConsoleAccepted when it accepts the plug-in.

inline constexpr UINT WM_CONSOLE_REQUEST = 2024;
inline constexpr UINT WM_CONSOLE_INFO = 2025;
inline constexpr UINT WM_CONSOLE_SESSION = 2026;

inline constexpr LRESULT ConsoleAccepted = 0x51454C41; // "QELA"
inline constexpr LRESULT ConsoleRefused = 0x51454C52;  // "QELR"
inline constexpr LRESULT ConsoleNotAsking = -1;

// The host executable's version record. The plug-in reads FileVersion and
// ProductVersion; the others travel along.
struct TFileVerInfo {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString ProductVersion;
    QString ProductName;
};

// Sent by the host with WM_CONSOLE_INFO. RequiredVersion and VersionOk are
// filled in by the plug-in; the host's values are not read.
struct TConsoleInfo {
    bool IsConsole = false;
    QString RequiredVersion;
    bool VersionOk = false;
    TFileVerInfo FileVerInfo;
};

// Sent by the host with WM_CONSOLE_SESSION. The plug-in keeps the Schema
// pointer itself: the host keeps that text valid while the library is loaded.
struct TConsoleSessionInfo {
    const char *Schema = nullptr;
    TOraSession *Session = nullptr;
};

// --- Host callback --------------------------------------------------------------

// Arguments the system passes to NotifyService when a service window is
// destroyed: (nullptr, service id, NotifyServiceClosed).
inline constexpr int NotifyServiceClosed = 1;
// Answers of NotifyService; any other value is an error of no named kind.
inline constexpr int NotifyServiceOk = 0;
inline constexpr int NotifyServiceLoadError = 1;
inline constexpr int NotifyServiceNotFound = 3;

// The host's object handed to InitServiceForm and on to the main window. The
// host owns it.
class THostCallback {
public:
    virtual int NotifyService(void *reserved, const char *serviceId, int code) = 0;
    virtual ~THostCallback() = default;
};

// --- Service window commands ------------------------------------------------------

inline constexpr const char *IID_IServiceFormCommands = "{E025F012-3FB5-11D6-B378-008048B74763}";

// The commands a service main window offers the host (QueryInterface on the
// window's interface with IID_IServiceFormCommands). Reference counting never
// frees the window.
class IServiceFormCommands : public virtual IInterface {
public:
    virtual void SetSession(TOraSession *session) = 0;
    virtual void Find() = 0;
    virtual void Sort() = 0;
    virtual void GridReport() = 0;
    virtual void Filter() = 0;
    virtual void RefreshData() = 0;
    virtual void SetShema(const QString &schema) = 0;

protected:
    ~IServiceFormCommands() override = default;
};

// The command interface of a service window: the window carries it in its
// dynamic property "IServiceFormCommands" (a void * to the interface), since
// host and plug-in identify classes by name, not by C++ type; nullptr for a
// window without it.
inline IServiceFormCommands *ServiceFormCommandsOf(const QObject *window)
{
    return window ? static_cast<IServiceFormCommands *>(window->property("IServiceFormCommands").value<void *>())
                  : nullptr;
}

// --- Plug-in exports -----------------------------------------------------------------

// Filled by GetServiceAttribute. Caption, Description and IconName point into
// the plug-in's own table (the host must not free them); Icon is loaded from
// the plug-in's resources by IconName.
struct TServiceAttribute {
    const char *Caption = nullptr;
    const char *Description = nullptr;
    QIcon Icon;
    const char *IconName = nullptr;
};

// One access right of GetAccessList's table; the table ends with a record
// whose Code is -1 and whose pointers are null.
struct AccessRight {
    int Code = -1;
    const char *const *ServiceIds = nullptr; // null-terminated list of service ids
    const char *Name = nullptr;
};

inline constexpr const char *GetServiceListName = "GetServiceList";
inline constexpr const char *GetServiceAttributeName = "GetServiceAttribute";
inline constexpr const char *InitServiceFormName = "InitServiceForm";
inline constexpr const char *GetAccessListName = "GetAccessList";

// The service ids of the library, ended by a null pointer.
using TGetServiceListFunc = const char *const *(*)();
// Fills attr for the service (the library's first service when the id is unknown).
using TGetServiceAttributeFunc = void (*)(TServiceAttribute *attr, const char *serviceId);
// Creates the service's main window (not shown), or null; param is the
// user's access string. Exceptions of the window's construction pass out.
using TInitServiceFormFunc = TCustomForm *(*)(const char *serviceId, const QString &param,
                                              THostCallback *hostCallback);
// The access rights of the service (only some libraries export it), or null.
using TGetAccessListFunc = const AccessRight *(*)(const char *serviceId);

// The exports as a plug-in defines them (default visibility; C names).
extern "C" {
__attribute__((visibility("default"))) const char *const *GetServiceList();
__attribute__((visibility("default"))) void GetServiceAttribute(TServiceAttribute *attr, const char *serviceId);
__attribute__((visibility("default"))) TCustomForm *InitServiceForm(const char *serviceId, const QString &param,
                                                                    THostCallback *hostCallback);
__attribute__((visibility("default"))) const AccessRight *GetAccessList(const char *serviceId);
}
