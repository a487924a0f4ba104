#pragma once
// TDesignForm: the small OK/Cancel dialog on the window root (the edit
// dialogs that need no database session derive from it).

#include "uComBaseForm.h"

class TBevel;
class TBitBtn;
class TPanel;

class TDesignForm : public TComBaseForm {
    Q_OBJECT
public:
    explicit TDesignForm(QObject *owner = nullptr);

    // Clears the button's glyph, loads image `number` (two glyphs) and sets
    // its caption.
    void SetButtonGlyph(TBitBtn *button, const QString &caption, int number);

    TPanel *pnlButtons = nullptr;
    TBevel *BaseBevelDlg = nullptr;
    TBitBtn *OkBtn = nullptr;
    TBitBtn *CancelBtn = nullptr;

protected:
    void CreateComponents() override;
    void LoadGlyphs() override;
    void SetCaptions() override;
};
