#include "vcl/Layouts.h"

#include "vcl/Controls.h"
#include "rtl/Exception.h"

#include <QEvent>
#include <QPointer>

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

// The place of a changing text in its row. The text's widget stays a child of
// the row's widget (beside the stand-in, above it) and is given the stand-in's
// geometry as its fixed size: a widget of fixed size asks for no new layout
// when its text changes, where a label in a layout has the whole row measured
// again at each new text.
class TChangingTextPlace : public QWidget {
public:
    explicit TChangingTextPlace(QWidget *text)
        : m_text(text)
    {
        setObjectName(text->objectName() + QStringLiteral("Place"));
        setSizePolicy(QSizePolicy::Ignored, text->sizePolicy().verticalPolicy());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setAutoFillBackground(true);
        text->installEventFilter(this);
    }

    QSize sizeHint() const override { return {0, m_text ? m_text->sizeHint().height() : 0}; }
    QSize minimumSizeHint() const override { return {0, m_text ? m_text->minimumSizeHint().height() : 0}; }

protected:
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        place();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_text)
            return QWidget::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // A hidden text takes no room in its row.
            setVisible(!m_text->isHidden());
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            updateGeometry();
            break;
        case QEvent::ParentChange:
            // Moved elsewhere: the text is no longer kept here.
            if (m_text->parentWidget() != parentWidget()) {
                m_text->removeEventFilter(this);
                m_text->setMinimumSize(0, 0);
                m_text->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                m_text = nullptr;
                hide();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        if (!m_text)
            return;
        m_text->setFixedSize(size());
        m_text->move(pos());
    }

    QPointer<QWidget> m_text;
};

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

void AddChangingText(QBoxLayout *layout, TControl *control, int stretch)
{
    QEL_ASSERT(control && control->Widget(), QStringLiteral("AddChangingText: no control"));
    QWidget *text = control->Widget();
    QEL_ASSERT(text->parentWidget(), QStringLiteral("AddChangingText: %1 has no parent").arg(control->Name()));
    auto *place = new TChangingTextPlace(text);
    place->setParent(text->parentWidget());
    place->setVisible(!text->isHidden());
    text->raise();
    layout->addWidget(place, stretch);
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
