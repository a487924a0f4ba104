#pragma once
// Page controls and tab sheets, tool bars and tool buttons, progress and
// status bars, date pickers and spin edits.

#include "vcl/StdCtrls.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

class QTabWidget;
class TImageList;
class TPageControl;

class TTabSheet : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TTabSheet(QObject *owner = nullptr);

    void SetPageControl(TPageControl *pageControl);
    void SetParent(TWinControl *parent) override;
    // A hidden tab is not shown in the tab row (the page stays in the control).
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool visible);
    int PageIndex() const;

protected:
    void ApplyCaption(const QString &caption) override;
    void updateWidgetVisibility() override {}

private:
    QPointer<TPageControl> m_pageControl;
    bool m_tabVisible = true;
};

class TPageControl : public TWinControl {
    Q_OBJECT
public:
    explicit TPageControl(QObject *owner = nullptr, TWinControl *parent = nullptr);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TTabSheet *Pages(int index) const;
    TTabSheet *ActivePage() const;
    // Shows that page; runs no OnChange (as a change from code).
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The tab sheets whose tabs are shown.
    int VisibleTabCount() const;
    // Switches page as the user clicking its tab: OnChanging may refuse,
    // then OnChange.
    bool SelectPage(TTabSheet *page);

    TNotifyEvent OnChange;
    TEvent<QObject *, bool &> OnChanging;

private:
    friend class TTabSheet;
    QTabWidget *tabs() const;
    void addPage(TTabSheet *page);
    void removePage(TTabSheet *page);

    std::vector<QPointer<TTabSheet>> m_pages;
    bool m_changingByCode = false;
    int m_lastIndex = -1;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// Edge bits of a tool bar.
using TEdgeBorders = unsigned;
constexpr TEdgeBorders ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8;

class TToolBar : public TWinControl {
    Q_OBJECT
public:
    explicit TToolBar(QObject *owner = nullptr, TWinControl *parent = nullptr);

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool show);
    void SetWrapable(bool wrap) { m_wrapable = wrap; }
    void SetEdgeBorders(TEdgeBorders borders);

    // Places the buttons left to right in the order they were added.
    void ArrangeButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every button (shown or not) takes its image again, then they are placed.
    void RefreshButtons();

    QPointer<TImageList> m_images;
    QMetaObject::Connection m_imagesChanged;
    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    bool m_flat = false;
    bool m_showCaptions = false;
    bool m_wrapable = true;
    TEdgeBorders m_edgeBorders = ebTop;
};

class TToolButton : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TToolButton(QObject *owner = nullptr, TToolBar *toolBar = nullptr);

    TToolButtonStyle Style() const { return m_style; }
    void SetStyle(TToolButtonStyle style);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool Grouped() const { return m_grouped; }
    TToolBar *ToolBar() const;
    void SetParent(TWinControl *parent) override;

    void Click() override;
    void UpdateLook();

protected:
    void ApplyCaption(const QString &caption) override;
    void ActionChanged() override;
    // The tool tip is the hint (the action's when it has one), else the
    // caption: an image-only button still says what it does.
    void ApplyHint() override;

private:
    TToolButtonStyle m_style = tbsButton;
    int m_imageIndex = -1;
    bool m_down = false;
    bool m_grouped = false;
};

class TProgressBar : public TWinControl {
    Q_OBJECT
public:
    explicit TProgressBar(QObject *owner = nullptr, TWinControl *parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    void SetMin(int min);
    void SetMax(int max);
    int Position() const { return m_position; }
    void SetPosition(int position);
    int Step() const { return m_step; }

private:
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
};

class TStatusBar : public TWinControl {
    Q_OBJECT
public:
    explicit TStatusBar(QObject *owner = nullptr, TWinControl *parent = nullptr);

    // Panels: text and width (the last one takes the rest).
    int PanelCount() const { return static_cast<int>(m_texts.size()); }
    int AddPanel(const QString &text = QString(), int width = 50);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);

private:
    void rebuild();

    std::vector<QString> m_texts;
    std::vector<int> m_widths;
    bool m_simplePanel = false;
    QString m_simpleText;
};

enum TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
public:
    explicit TDateTimePicker(QObject *owner = nullptr, TWinControl *parent = nullptr);

    QDate Date() const;
    void SetDate(const QDate &date);
    QTime Time() const;
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime &dateTime);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind kind);
    // Display format in Delphi's notation (dd.MM.yyyy, HH:mm); empty = locale.
    QString Format() const { return m_format; }
    void SetFormat(const QString &format);

    TNotifyEvent OnChange;

private:
    TDateTimeKind m_kind = dtkDate;
    QString m_format;
    bool m_settingValue = false;
};

class TSpinEdit : public TCustomEdit {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
public:
    explicit TSpinEdit(QObject *owner = nullptr, TWinControl *parent = nullptr);

    int Value() const;
    void SetValue(int value);
    int MinValue() const { return m_minValue; }
    int MaxValue() const { return m_maxValue; }
    // 0 and 0 mean no limits.
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetReadOnly(bool readOnly) override;
    void SelectAll() override;

protected:
    QString widgetText() const override;
    void setWidgetText(const QString &text) override;

private:
    void applyRange();

    int m_minValue = 0;
    int m_maxValue = 0;
};
