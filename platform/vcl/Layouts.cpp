#include "vcl/Layouts.h"

#include "vcl/Controls.h"
#include "rtl/Exception.h"

namespace {

QWidget *ClientOf(TWinControl *control)
{
    QWidget *client = control ? control->ClientWidget() : nullptr;
    QEL_ASSERT(client, QStringLiteral("Layouts: the control has no client widget"));
    QEL_ASSERT(!client->layout(), QStringLiteral("Layouts: %1 has a layout already").arg(control->Name()));
    return client;
}

template <typename L>
L *SetLayout(TWinControl *control, int margin)
{
    auto *layout = new L(ClientOf(control));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kLayoutSpacing);
    // A child panel with a layout asks for its content's room too.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    return layout;
}

} // namespace

QVBoxLayout *SetColumnLayout(TWinControl *control, int margin) { return SetLayout<QVBoxLayout>(control, margin); }

QGridLayout *SetGridLayout(TWinControl *control, int margin) { return SetLayout<QGridLayout>(control, margin); }

QHBoxLayout *MakeRow(std::initializer_list<TControl *> controls)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLayoutSpacing);
    for (TControl *control : controls) {
        if (control)
            AddControl(row, control);
        else
            row->addStretch(1);
    }
    return row;
}

void AddControl(QBoxLayout *layout, TControl *control, int stretch)
{
    QEL_ASSERT(control && control->Widget(), QStringLiteral("AddControl: no control"));
    layout->addWidget(control->Widget(), stretch);
}

void AddControl(QGridLayout *layout, TControl *control, int row, int column, int rowSpan, int columnSpan)
{
    QEL_ASSERT(control && control->Widget(), QStringLiteral("AddControl: no control"));
    layout->addWidget(control->Widget(), row, column, rowSpan, columnSpan);
}

void FitToContent(TWinControl *window, int minClientWidth, int minClientHeight)
{
    QWidget *widget = window ? window->Widget() : nullptr;
    if (!widget)
        return;
    if (QLayout *layout = widget->layout())
        layout->activate();
    const QSize content = widget->sizeHint().expandedTo(widget->minimumSizeHint());
    window->SetClientSize(std::max(content.width(), minClientWidth), std::max(content.height(), minClientHeight));
}
