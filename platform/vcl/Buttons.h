#pragma once
// Bitmap buttons (a kind sets caption, modal result and the default or
// cancel role) and speed buttons (flat, groupable, no focus).

#include "vcl/StdCtrls.h"

#include <QPixmap>

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
    Q_OBJECT
public:
    explicit TBitBtn(QObject *owner = nullptr, TWinControl *parent = nullptr);

    TBitBtnKind Kind() const { return m_kind; }
    // Sets the kind's modal result, its Default/Cancel role and, when the
    // caption is empty, the kind's caption.
    void SetKind(TBitBtnKind kind);
    QPixmap Glyph() const { return m_glyph; }
    // A glyph of NumGlyphs images side by side; the first one is shown.
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);

private:
    void applyGlyph();

    TBitBtnKind m_kind = bkCustom;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
};

class TSpeedButton : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TSpeedButton(QObject *owner = nullptr, TWinControl *parent = nullptr);

    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    // Buttons of one GroupIndex (> 0) under one parent stay down one at a time.
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return m_down; }
    void SetDown(bool down);

    void Click() override;

protected:
    void ApplyCaption(const QString &caption) override;
    // The tool tip is the hint, else the caption: a glyph-only button still
    // says what it does.
    void ApplyHint() override;

private:
    void applyGlyph();

    QPixmap m_glyph;
    int m_numGlyphs = 1;
    bool m_flat = false;
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_allowAllUp = false;
};

// The first of NumGlyphs images laid side by side in a glyph bitmap.
QPixmap FirstGlyph(const QPixmap &glyph, int numGlyphs);
