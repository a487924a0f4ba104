#pragma once
// TComBaseForm: the root of every window of the system. It translates the
// window once, at its first showing, through the language package and the
// translation component; gives button images from the image library; fills
// the default source table that the outside components read their texts
// from; and offers the developer's phrase harvest (Ctrl+Shift+F12).
//
// Creation steps (see vcl/Forms.h): CreateComponents builds this class's
// resource (descendants call it first, then add theirs); InitForm runs
// LoadGlyphs (only with the image library loaded) and SetCaptions.

#include "VariantForm.h"

#include "OvxComponents/OvxSources.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class TAction;
class TActionList;
class TCustomDBGrid;
class TCustomRadioGroup;
class TOvxDefSources;
class TOvxSourcesReference;

// Translation flags of a window.
enum : int {
    tfAppTexts = 2, // application texts need translating for the user's language
    tfRepTexts = 4, // report texts need translating
};

class TComBaseForm : public TVariantForm {
    Q_OBJECT
public:
    explicit TComBaseForm(QObject *owner = nullptr);
    ~TComBaseForm() override;

    // The translated copy of an application text (see the .cpp for the rules).
    QString TranslateText(const QString &text) const;
    // The same for report texts.
    QString TranslateRepText(const QString &text) const;
    // Registers a component for the first translation pass (nothing when
    // the window is not translated).
    void AddTranslatedComponent(QObject *component);
    // Takes a component off the first translation pass again: it shows data
    // (a name the window is given), which translation must never touch.
    void LeaveUntranslated(QObject *component);
    // The translation pass walks in mode 5 instead of 1.
    void SetExtendedTranslation() { m_extendedTranslation = true; }
    // The window's translation pass; runs once.
    void TranslateForm();
    // Runs the translation component over a component tree with the window's
    // list and text callback, in the given mode (application translation only).
    void TranslateComponent(QObject *component, int mode);
    // Fills the entries of a default source table.
    static void InitSources(TOvxDefSources *sources);

    bool AppTranslation() const { return (m_translationFlags & tfAppTexts) != 0; }
    bool RepTranslation() const { return (m_translationFlags & tfRepTexts) != 0; }
    bool Closing() const { return m_closing; }
    // Texts the window adds for the phrase harvest (report titles, ...).
    QStringList &PhraseList() { return m_phrases; }
    // True while components wait for the first translation pass.
    bool HasTranslationList() const { return m_translateList != nullptr; }
    TOvxDefSources *DefSources() const { return m_defSources; }

    // The phrases of the window for the harvest: caption, texts of its
    // controls, grid titles, the phrase list; trimmed, sorted, unique.
    QStringList CollectPhrases() const;

    TOvxSourcesReference *OvxSourcesReference = nullptr;
    TActionList *ActionList1 = nullptr;
    TAction *acTrelbyExist = nullptr;

protected:
    void CreateComponents() override;
    void InitForm() override;
    void DoShow() override;

    // Virtual operations of the window roots, in slot order.
    virtual void AfterTranslate() {}
    virtual void LoadGlyphs() {}
    virtual void SetCaptions();

    // Published handlers.
    virtual void FormCreate(QObject *sender);
    virtual void FormClose(QObject *sender, TCloseAction &action);
    virtual void FormDestroy(QObject *sender);
    virtual void FormShow(QObject *sender);
    void acTrelbyExistExecute(QObject *sender);

private:
    void applyToControls(TWinControl *parent);
    void TranslateRadioItems(TCustomRadioGroup *group) const;
    void TranslateGridTitles(TCustomDBGrid *grid) const;

    int m_translationFlags = 0;
    std::unique_ptr<std::vector<QPointer<QObject>>> m_translateList;
    QStringList m_phrases;
    QPointer<TOvxDefSources> m_defSources;
    bool m_closing = false;
    bool m_extendedTranslation = false;
};

// The same rules as functions (for code without a window).
QString TranslateAppTextOf(const QString &text);
QString TranslateRepTextOf(const QString &text);
