#pragma once
// A plug-in library of the host folder: loaded with dlopen, kept when it
// exports the three frame functions (GetServiceList, GetServiceAttribute,
// InitServiceForm), unloaded otherwise. Its services are read once.

#include "HostContract/QelHostContract.h"
#include "rtl/Exception.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct THostService {
    QString Id;          // as the library lists it
    QString Caption;     // as the library gives it (Russian)
    QString Description;
    QString IconName;
    QIcon Icon;

    // The caption in the user's language, as the service's window shows it:
    // the language package's translation, or the caption as it is.
    QString UserCaption() const;
};

class TServiceLibrary {
public:
    ~TServiceLibrary();
    TServiceLibrary(const TServiceLibrary &) = delete;
    TServiceLibrary &operator=(const TServiceLibrary &) = delete;

    // Loads the file; nullptr when it is not a service library (it is
    // unloaded again). A file that cannot be loaded at all raises
    // EServiceLibraryError with the loader's text.
    static std::unique_ptr<TServiceLibrary> Load(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    // The file name without folder and ".so".
    QString Name() const;
    const std::vector<THostService> &Services() const { return m_services; }

    // The access string for a service: "1" and one "1" per right of the
    // library's access list that belongs to the service (ids compared
    // without case); "1" alone when the library exports no access list.
    QString AccessString(const QString &serviceId) const;

    // Opens the service's main window (not shown); exceptions of its
    // construction pass out; nullptr when the library refuses.
    TCustomForm *InitServiceForm(const QString &serviceId, const QString &access, THostCallback *callback) const;

private:
    TServiceLibrary(QString fileName, void *handle);
    void ReadServices();

    QString m_fileName;
    void *m_handle = nullptr;
    TGetServiceListFunc m_getServiceList = nullptr;
    TGetServiceAttributeFunc m_getServiceAttribute = nullptr;
    TInitServiceFormFunc m_initServiceForm = nullptr;
    TGetAccessListFunc m_getAccessList = nullptr;
    std::vector<THostService> m_services;
};

QEL_EXCEPTION_CLASS(EServiceLibraryError, Exception);

// The service libraries of a folder, in file-name order.
struct TServiceLibraries {
    std::vector<std::unique_ptr<TServiceLibrary>> Libraries;
    QStringList Errors; // "<file>: <loader's text>" per file that failed to load

    // The service whose id (without case) or caption equals the text, or the
    // only service of the library of that name ("Qel_Pos" or "Qel_Pos.so").
    // nullptr when none matches.
    const THostService *Find(const QString &text, const TServiceLibrary **library = nullptr) const;
    // One line per service: "<library>  <id>  <caption in the user's language>".
    QStringList Listing() const;
};

TServiceLibraries LoadServiceLibraries(const QString &folder);
