#pragma once
// Translates the visible texts of a window once, when it is created:
// captions, texts, hints, menu and action captions, field display labels and
// the items of list and combo boxes. Every piece of text goes to the owner's
// OnTranslate; this unit finds the texts, cuts them into pieces, keeps what
// must not be translated (surrounding blanks, the accelerator "&", "//"
// comment parts, component names) and puts the translations back through
// each control's own path: the control's texts are set again while vcl's
// translation hook sends the ones meant for that control through TLang.

#include "rtl/Event.h"
#include "vcl/Translation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TLang;
class TLangItem;

// Translation flags of an item.
enum TLangFlag : quint8 {
    lfMultiLine = 1,  // every line translated by itself
    lfParts = 2,      // " | " separates parts translated one by one
    lfComment = 8,    // a part beginning with "//" is shown without them, untranslated
    lfReserved = 16,  // no effect
    lfAccel = 32,     // an "&" among the first 10 characters kept out of translation
};

// Walk flags of TLang::AddComponents.
enum TLangWalkFlag : int {
    lwOwned = 1,    // visit the owned components
    lwNotRoot = 4,  // do not add the root itself
};

// Working record of one piece of text.
struct TTextDfnInfo {
    int AmpPos = 0;       // 1-based position of the removed "&", 0 when none
    QString Leading;      // characters below code 33 cut from the front
    QString Trailing;     // and from the end
    bool Skip = false;
};

using TStrList = QStringList;

// (sender, item, text in and out)
using TLangTranslateEvent = TEvent<TLang *, TLangItem *, QString &>;
// (component, skip out, walk flags in and out)
using TLangFilterEvent = TEvent<QObject *, bool &, int &>;

// --- Text adapters ----------------------------------------------------------

class TComponentExt {
public:
    using TTranslateFn = std::function<QString(const QString &)>;

    TComponentExt(QObject *component, TTranslateFn translate);
    virtual ~TComponentExt();
    TComponentExt(const TComponentExt &) = delete;
    TComponentExt &operator=(const TComponentExt &) = delete;

    static bool Accepts(QObject *component);
    virtual QString GetText() const { return {}; }
    virtual void Apply() = 0;
    // Flags changed by this adapter class (from the item's start flags).
    virtual quint8 AdjustFlags(quint8 flags) const { return flags; }

    QObject *Component() const { return m_component; }
    qint64 Tag() const { return m_tag; }

protected:
    QString translate(const QString &text) const { return m_translate ? m_translate(text) : text; }
    // Reads a text property, translates it and writes it back when it changed.
    void translateProperty(const char *name);

    QPointer<QObject> m_component;
    TTranslateFn m_translate;
    qint64 m_tag = 0;
    bool m_hasHint = false;
    bool m_hasCaption = false;
    bool m_hasText = false;
};

class TFieldExt : public TComponentExt {
public:
    using TComponentExt::TComponentExt;
    QString GetText() const override;
    void Apply() override;
};

class TMenuItemExt : public TComponentExt {
public:
    using TComponentExt::TComponentExt;
    QString GetText() const override;
    void Apply() override;
};

class TCustomActionExt : public TComponentExt {
public:
    using TComponentExt::TComponentExt;
    QString GetText() const override;
    void Apply() override;
};

class TCustomcxCheckBoxExt : public TComponentExt {
public:
    using TComponentExt::TComponentExt;
    void Apply() override;
};

// Controls: while the adapter translates, texts set into its control pass
// through HandleMessage on their way in.
class TConrolExt : public TComponentExt {
public:
    TConrolExt(QObject *component, TTranslateFn translate);
    ~TConrolExt() override;

    // A text on its way into the control (the set-text and add-string path).
    virtual QString HandleMessage(TTextKind kind, const QString &text);
    void Unhook() { m_hooked = false; }
    void Apply() override;

protected:
    void applyHint();
    // Runs `action` with the control's incoming texts passing through HandleMessage.
    void withHook(const std::function<void()> &action);
    virtual void applyTexts() {}

    bool m_hooked = true;
    bool m_translating = false;
};

class TConrolTxtExt : public TConrolExt {
public:
    TConrolTxtExt(QObject *component, TTranslateFn translate);
    virtual bool HasText() const;
    QString GetText() const override;

protected:
    void applyTexts() override;
};

class TCustomLabelExt : public TConrolTxtExt {
public:
    using TConrolTxtExt::TConrolTxtExt;
    quint8 AdjustFlags(quint8 flags) const override { return flags | lfParts; }
};

class TButtonControlExt : public TConrolTxtExt {
public:
    using TConrolTxtExt::TConrolTxtExt;
};

class TCustomEditExt : public TConrolTxtExt {
public:
    using TConrolTxtExt::TConrolTxtExt;
    quint8 AdjustFlags(quint8 flags) const override { return flags & ~lfAccel; }
};

class TCustomMemoExt : public TCustomEditExt {
public:
    using TCustomEditExt::TCustomEditExt;
    bool HasText() const override;
    quint8 AdjustFlags(quint8 flags) const override { return (flags & ~lfAccel) | lfMultiLine | lfParts; }
    QString HandleMessage(TTextKind kind, const QString &text) override;
};

class TCustomComboBoxExt : public TCustomEditExt {
public:
    using TCustomEditExt::TCustomEditExt;

protected:
    void applyTexts() override;
};

class TCustomListBoxExt : public TConrolExt {
public:
    using TConrolExt::TConrolExt;

protected:
    void applyTexts() override;
};

// --- Items and the collection -------------------------------------------------

class TLangItem {
public:
    TLangItem(TLang *lang, QObject *component);
    ~TLangItem();

    QObject *Component() const { return m_component; }
    TComponentExt *Adapter() const { return m_adapter.get(); }
    quint8 Flags() const { return m_flags; }
    // Makes the adapter the table chooses; false when there is none.
    bool CreateAdapter();

private:
    TLang *m_lang;
    QPointer<QObject> m_component;
    std::unique_ptr<TComponentExt> m_adapter;
    quint8 m_flags = lfComment | lfAccel | lfReserved;
};

class TLang {
public:
    TLang();
    ~TLang();
    TLang(const TLang &) = delete;
    TLang &operator=(const TLang &) = delete;

    // Walks root (see TLangWalkFlag) and adds an item for every component with
    // an adapter; returns the last item added, or nullptr.
    TLangItem *AddComponents(QObject *root, const QList<QObject *> &exclusions, int walkFlags);
    // Applies every item in the order added.
    void TranslateAll();
    // The translation of one text of an item.
    void TranslateText(TLangItem *item, QString &text);

    // Adds an item for the component; nullptr when no adapter takes it.
    TLangItem *AddItem(QObject *component);
    int IndexOfComponent(const QObject *component) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    TLangItem *GetItem(int index) const { return m_items.at(index).get(); }

    TLangTranslateEvent OnTranslate;
    TLangFilterEvent OnFilter;

private:
    bool refused(QObject *component, const QList<QObject *> &exclusions, int &flags);
    bool relatedRefused(QObject *component, const QList<QObject *> &exclusions);
    void walk(QObject *component, const QList<QObject *> &exclusions, int flags, TLangItem *&last);
    QString translatePart(TLangItem *item, const QString &part, quint8 &flags);

    std::vector<std::unique_ptr<TLangItem>> m_items;
};
