#pragma once
// The report list entries of a report main window: how a plug-in declares a
// report (TReportDecl), the list entry's report object (TReportObject), and
// one ticked report of a run (TRepCaptionItem).

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A plug-in declares its reports as an array of these.
struct TReportDecl {
    const char *Name = nullptr;    // identifier of the report (a GUID text)
    const char *Caption = nullptr; // shown in the list
    const char *Title = nullptr;   // the report's title
};

// Fills the report object's title and list caption from the declaration
// (kind 2: report texts).
using TReportTextsCallback = std::function<void(int kind, const QString &caption, const QString &title,
                                                QString &listCaption, QString &outTitle)>;

class TReportObject {
public:
    TReportObject(const QString &name, const QString &caption, const QString &title, int pageIndex,
                  const TReportTextsCallback &callback);

    QString Name;
    QString Caption;        // untranslated
    QString DisplayCaption; // shown as the page caption
    QString ListCaption;    // shown in the check-list
    QString Title;
    int PageIndex = 0;
};

class TRepCaptionItem {
public:
    QString ObjectCaption;
    int ItemIndex = 0;
    int ReportIndex = 0;
    QString Name;
    QString Caption;
    // "[ItemIndex] Caption"
    QString GetFullCaption() const;
};

class TRepCaptionItemList {
public:
    TRepCaptionItem *Add(std::unique_ptr<TRepCaptionItem> item);
    int Count() const { return static_cast<int>(m_items.size()); }
    TRepCaptionItem *Items(int index) const { return m_items.at(index).get(); }

private:
    std::vector<std::unique_ptr<TRepCaptionItem>> m_items;
};
