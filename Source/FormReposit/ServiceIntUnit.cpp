#include "ServiceIntUnit.h"

TReportObject::TReportObject(const QString &name, const QString &caption, const QString &title, int pageIndex,
                             const TReportTextsCallback &callback)
    : Name(name), Caption(caption), PageIndex(pageIndex)
{
    if (callback) {
        callback(2, caption, title, ListCaption, Title);
        DisplayCaption = ListCaption;
        return;
    }
    ListCaption = caption;
    DisplayCaption = caption;
    Title = title;
}

QString TRepCaptionItem::GetFullCaption() const
{
    return QStringLiteral("[%1] %2").arg(ItemIndex).arg(Caption);
}

TRepCaptionItem *TRepCaptionItemList::Add(std::unique_ptr<TRepCaptionItem> item)
{
    m_items.push_back(std::move(item));
    return m_items.back().get();
}
