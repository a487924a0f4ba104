#pragma once
// Small components the base windows put on grids and panels: the button that
// shows while a grid's query carries a server-side filter, the caption strip
// that collapses a panel, and enabling an input control with matching
// colours.

#include "Dastrel/DBGridIntf.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"

#include <QPointer>

#include <vector>

class TBaseForm;
class TSpeedButton;

// The server-filter button of a grid, owned by the window.
class TDBGridOfQuery : public TComponent {
    Q_OBJECT
public:
    TDBGridOfQuery(TBaseForm *window, IDBGrid *grid);
    ~TDBGridOfQuery() override;

    TSpeedButton *Button() const { return m_button; }
    // Shows the button when the watched query carries a filter, hides it otherwise.
    void UpdateButton();

private:
    void Watch(TDataSet *dataSet);

    QPointer<TBaseForm> m_window;
    TInterfacePtr<IDBGrid> m_grid;
    QPointer<TSpeedButton> m_button;
    TDBGridDataSetChangeEvent m_previousDataSetChange;
    QPointer<TDataSet> m_dataSet;
    TEvent<TDataSet *> m_previousAfterOpen;
    TEvent<TDataSet *> m_previousAfterClose;
};

// The caption strip of a panel; its button collapses and expands the panel.
// While collapsed, the panel's other controls are hidden (a collapsed panel
// shows none of its content); expanding shows those that were shown.
class TTopControlPanel : public TCustomPanel {
    Q_OBJECT
public:
    TTopControlPanel(QObject *owner, TCustomPanel *panel);

    TCustomPanel *InspectedPanel() const { return m_panel; }
    TSpeedButton *ControlButton = nullptr;
    bool Expanded() const { return m_expanded; }
    void SetExpandedTop(int top) { m_expandedTop = top; }
    void Toggle();
    void Collapse();

    TNotifyEvent OnToggle;

private:
    QPointer<TCustomPanel> m_panel;
    bool m_expanded = false;
    TBevelCut m_stripOuter = bvNone, m_stripInner = bvNone, m_panelOuter = bvNone, m_panelInner = bvNone;
    int m_panelHeight = 0;
    int m_panelTop = 0;
    int m_expandedTop = -1;
    std::vector<QPointer<TControl>> m_hiddenContent;
};

TTopControlPanel *CreateTopControlPanel(TCustomPanel *panel, const QString &caption, const QString &hint);

// Enables or disables an input control with the colours that go with it.
void SetControlEnabled(TControl *control, bool enabled, bool recursive);
