/*
 * Loads plug-in libraries with dlopen and looks up their entry points by name with dlsym, keeping
 * a library only when the list, attribute and form functions are all present. Load builds the
 * object before that check, so a rejected library is unloaded by the destructor; a kept one has
 * ReadServices copy each listed service's attributes into THostService records. TServiceLibraries
 * gathers one folder's libraries and finds services across them, while AccessString and
 * InitServiceForm pass a service id on to the library's own functions.
 */
#include "ServiceLibrary.h"

#include "Pelmora/Pelmora.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// dlsym gives null for a name the library does not export; the constructor keeps that null, which
// is how a library without an access list is told apart.
template <typename T>
T Resolve(void *handle, const char *name)
{
    return reinterpret_cast<T>(dlsym(handle, name));
}

QString FromText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// ids is a null-terminated array of C strings; a null array lists nothing.
bool ListsService(const char *const *ids, const QString &serviceId)
{
    for (; ids && *ids; ++ids) {
        if (serviceId.compare(QString::fromUtf8(*ids), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString THostService::UserCaption() const
{
    const QString translated = TranslateAppText(Caption);
    return translated.isEmpty() ? Caption : translated;
}

TServiceLibrary::TServiceLibrary(QString fileName, void *handle) : m_fileName(std::move(fileName)), m_handle(handle)
{
    m_getServiceList = Resolve<TGetServiceListFunc>(handle, GetServiceListName);
    m_getServiceAttribute = Resolve<TGetServiceAttributeFunc>(handle, GetServiceAttributeName);
    m_initServiceForm = Resolve<TInitServiceFormFunc>(handle, InitServiceFormName);
    m_getAccessList = Resolve<TGetAccessListFunc>(handle, GetAccessListName);
}

// The service records, whose icons came from the library, are released before dlclose unmaps the
// library.
TServiceLibrary::~TServiceLibrary()
{
    m_services.clear();
    if (m_handle)
        dlclose(m_handle);
}

std::unique_ptr<TServiceLibrary> TServiceLibrary::Load(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    // RTLD_NOW resolves every symbol at once, so a library with unresolved symbols fails here with
    // the loader's text rather than later; RTLD_LOCAL keeps its symbols from serving other
    // libraries.
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EServiceLibraryError(QStringLiteral("TServiceLibrary.Load: %1").arg(QString::fromLocal8Bit(dlerror())));
    std::unique_ptr<TServiceLibrary> library(new TServiceLibrary(fileName, handle));
    // Returning nullptr drops the unique_ptr, whose destructor closes the handle.
    if (!library->m_getServiceList || !library->m_getServiceAttribute || !library->m_initServiceForm)
        return nullptr;
    library->ReadServices();
    return library;
}

QString TServiceLibrary::Name() const
{
    QString name = QFileInfo(m_fileName).fileName();
    if (name.endsWith(QLatin1String(".so")))
        name.chop(3);
    return name;
}

void TServiceLibrary::ReadServices()
{
    for (const char *const *id = m_getServiceList(); id && *id; ++id) {
        TServiceAttribute attr;
        m_getServiceAttribute(&attr, *id);
        THostService service;
        service.Id = QString::fromUtf8(*id);
        service.Caption = FromText(attr.Caption);
        service.Description = FromText(attr.Description);
        service.IconName = FromText(attr.IconName);
        service.Icon = attr.Icon;
        m_services.push_back(service);
    }
}

// Example: an access list of three rights before the -1 end marker, two of which list the service,
// gives "111"; a null list gives "1".
QString TServiceLibrary::AccessString(const QString &serviceId) const
{
    QString access = QStringLiteral("1");
    if (!m_getAccessList)
        return access;
    const QByteArray id = serviceId.toUtf8();
    for (const AccessRight *right = m_getAccessList(id.constData()); right && right->Code != -1; ++right) {
        if (ListsService(right->ServiceIds, serviceId))
            access += QLatin1Char('1');
    }
    return access;
}

TCustomForm *TServiceLibrary::InitServiceForm(const QString &serviceId, const QString &access,
                                              THostCallback *callback) const
{
    const QByteArray id = serviceId.toUtf8();
    return m_initServiceForm(id.constData(), access, callback);
}

const THostService *TServiceLibraries::Find(const QString &text, const TServiceLibrary **library) const
{
    QString libraryName = text;
    if (libraryName.endsWith(QLatin1String(".so")))
        libraryName.chop(3);
    for (const auto &lib : Libraries) {
        for (const THostService &service : lib->Services()) {
            // The library-name match counts only for a library with exactly one service; ids match
            // without case but captions only exactly, and the first match in library order, then
            // service order, wins.
            const bool byLibrary = lib->Services().size() == 1 && lib->Name() == libraryName;
            if (byLibrary || service.Id.compare(text, Qt::CaseInsensitive) == 0 || service.Caption == text ||
                service.UserCaption() == text) {
                if (library)
                    *library = lib.get();
                return &service;
            }
        }
    }
    return nullptr;
}

QStringList TServiceLibraries::Listing() const
{
    QStringList lines;
    for (const auto &lib : Libraries) {
        for (const THostService &service : lib->Services())
            lines << QStringLiteral("%1  %2  %3").arg(lib->Name(), service.Id, service.UserCaption());
    }
    return lines;
}

TServiceLibraries LoadServiceLibraries(const QString &folder)
{
    TServiceLibraries result;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        try {
            if (auto library = TServiceLibrary::Load(file.absoluteFilePath()))
                result.Libraries.push_back(std::move(library));
        } catch (const EServiceLibraryError &e) {
            result.Errors << QStringLiteral("%1: %2").arg(file.fileName(), e.message());
        }
    }
    return result;
}
