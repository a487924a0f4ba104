#pragma once
// Translation sources of the component package: a table of texts by number
// (TOvxDefSources) that a window fills with translated resource strings, and
// the link a component holds to such a table (TOvxSourcesReference). The
// package's components read their captions and messages from the table by
// number, with their own Russian/English text when an entry is missing.

#include "vcl/Component.h"

#include <QMap>
#include <QPointer>
#include <QString>

class TOvxDefSources : public TComponent {
    Q_OBJECT
public:
    explicit TOvxDefSources(QObject *owner = nullptr);

    QString Entry(int number) const { return m_entries.value(number); }
    bool HasEntry(int number) const { return m_entries.contains(number); }
    void SetEntry(int number, const QString &text) { m_entries.insert(number, text); }
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    QList<int> Numbers() const { return m_entries.keys(); }

private:
    QMap<int, QString> m_entries;
};

class TOvxSourcesReference : public TComponent {
    Q_OBJECT
public:
    explicit TOvxSourcesReference(QObject *owner = nullptr);

    TOvxDefSources *Sources() const { return m_sources; }
    void SetSources(TOvxDefSources *sources) { m_sources = sources; }
    // The entry's text, or `fallback` when there is no table or no entry.
    QString Text(int number, const QString &fallback) const;

private:
    QPointer<TOvxDefSources> m_sources;
};

// Entry numbers the package's components read (see the window roots, which
// fill the table).
namespace OvxSource {
constexpr int ErrorText = 101, FolderNotExists = 102, CreateFolderQuestion = 103, FolderNotExistsFmt = 104,
              FolderNotCreated = 105, CheckName = 106, ValueRange = 107, AutoPrint = 108, InCopies = 109,
              Printer = 110, UseCurrentRecord = 111, FormUnderNewName = 112, SaveUnderNewName = 113,
              SaveFolder = 114, SendFolder = 115, ChangeSendFolderQuestion = 116, ChangeSendFolder = 117,
              AtFixedAddress = 118, AddresseeSubFolder = 119, IncorrectSymbols = 121,
              IncorrectSymbolsInTitle = 122, Open = 123, Create = 124, Minimize = 125, Maximize = 126, View = 127,
              SavingInFile = 128, SendingEMail = 129, OpenCreateFolder = 130, Clear = 131, Choice = 132,
              SelectFolderAction = 133, SelectFolder = 134, DeselectFolder = 135, Search = 136,
              SearchImpossible = 137, SearchFieldNotSelected = 138, Day = 139, Month = 140, Year = 141,
              SendingSubFolder = 142, AddresseeSubFolderName = 143, SavedSubFolder = 144, Quarter = 145;
}
