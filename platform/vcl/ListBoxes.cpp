/*
 * Implements the list box over a QListWidget. ListItems exposes the widget's rows as TStrings and
 * keeps item data in Qt::UserRole and the image index in kImageRole. ListDelegate hands painting
 * to OnDrawItem for owner-draw styles. Two event filters on the viewport pass wheel turns to
 * OnMouseWheel and left-button press, move and release to the drag state machine: dragPress arms a
 * drag, dragMove starts it past the drag distance and reports OnDragOver, and dragRelease ends it.
 * DragItem and DblClickItem send synthetic mouse events through that same path.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Graphics.h"
#include "vcl/Translation.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// The item's image index in its image list, stored next to the item data in Qt::UserRole; -1 means
// no image.
constexpr int kImageRole = Qt::UserRole + 1;

// Items of a list box; item data in Qt::UserRole.
class ListItems : public TStrings {
public:
    ListItems(QObject *owner, QListWidget *list, const bool *checkable)
        : m_owner(owner), m_list(list), m_checkable(checkable)
    {
    }
    int Count() const override { return m_list ? m_list->count() : 0; }
    QString Get(int index) const override
    {
        checkIndex(index, "Get");
        return m_list->item(index)->text();
    }
    void Put(int index, const QString &text) override
    {
        checkIndex(index, "Put");
        // Passes the text through TranslateIncoming in the same way as Insert.
        m_list->item(index)->setText(TranslateIncoming(m_owner, TTextKind::Item, text));
    }
    QVariant GetObject(int index) const override
    {
        checkIndex(index, "GetObject");
        return m_list->item(index)->data(Qt::UserRole);
    }
    void PutObject(int index, const QVariant &object) override
    {
        checkIndex(index, "PutObject");
        m_list->item(index)->setData(Qt::UserRole, object);
    }
    void Insert(int index, const QString &text, const QVariant &object) override
    {
        // Unlike the accessors, index may equal Count(), which appends.
        QEL_ASSERT(index >= 0 && index <= Count(), QStringLiteral("TStrings.Insert: List index out of bounds (%1)").arg(index));
        // The list's signals are blocked so that inserting, deleting or clearing by code does not
        // report current-item or selection changes.
        const QSignalBlocker block(m_list);
        auto *item = new QListWidgetItem(TranslateIncoming(m_owner, TTextKind::Item, text));
        item->setData(Qt::UserRole, object);
        item->setData(kImageRole, -1);
        // The flag is read through the pointer at each insert, so only items inserted while it is
        // true get a check box.
        if (*m_checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_list->insertItem(index, item);
    }
    void Delete(int index) override
    {
        checkIndex(index, "Delete");
        const QSignalBlocker block(m_list);
        delete m_list->takeItem(index);
    }
    void Clear() override
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }

private:
    QObject *m_owner;
    QPointer<QListWidget> m_list;
    const bool *m_checkable;
};

// Draws list items through the owner-draw event, or with their image. The
// list widget owns it: the delegate is made before the box has its widget.
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(TCustomListBox *box, QListWidget *list)
        : QStyledItemDelegate(list), m_box(box)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_box)
            return;
        // Both owner-draw styles go to the handler, but only when one is set; otherwise the item
        // is drawn the standard way with its icon.
        if (m_box->Style() != lbStandard && m_box->OnDrawItem) {
            TOwnerDrawState state = 0;
            if (option.state & QStyle::State_Selected)
                state |= odSelected;
            if (option.state & QStyle::State_HasFocus)
                state |= odFocused;
            if (!(option.state & QStyle::State_Enabled))
                state |= odDisabled;
            if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                state |= odChecked;
            // The painter state is saved and restored so that pens, brushes or clipping set by the
            // handler do not affect the next item.
            painter->save();
            m_box->OnDrawItem(m_box, painter, index.row(), option.rect, state);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Owner-draw items all take ItemHeight, and only the width comes from the standard size
        // hint.
        if (m_box && m_box->Style() != lbStandard)
            size.setHeight(m_box->ItemHeight());
        return size;
    }

private:
    QPointer<TCustomListBox> m_box;
};

} // namespace

// --- List box ----------------------------------------------------------------

namespace {
// The plain list box passes this flag, so its items never get check boxes.
const bool kNotCheckable = false;

// A wheel turned over the items reaches the list's viewport, which the control's own
// event handling does not see: it is handed to OnMouseWheel here.
class ViewportWheelFilter : public QObject {
public:
    ViewportWheelFilter(TCustomListBox *box, QObject *parent) : QObject(parent), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // When no handler is set, or the handler leaves handled false, the wheel event goes on to
        // the list and scrolls it. The delta is angleDelta's vertical part, 120 per usual wheel
        // notch.
        if (event->type() != QEvent::Wheel || !m_box->OnMouseWheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        bool handled = false;
        RunUserEvent([&] {
            m_box->OnMouseWheel(m_box, ModifiersToShift(wheel->modifiers()), wheel->angleDelta().y(),
                                wheel->position().toPoint(), handled);
        });
        return handled;
    }

private:
    TCustomListBox *m_box;
};
}

// The viewport's mouse events drive the list's dragging.
class ListDragFilter : public QObject {
public:
    ListDragFilter(TCustomListBox *box, QObject *parent) : QObject(parent), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        bool used = false;
        RunUserEvent([&] {
            // Only the left button takes part in a drag. Returning true from dragMove or
            // dragRelease keeps the event from the list.
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                used = m_box->dragPress(pos);
            else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
                used = m_box->dragMove(pos);
            else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
                used = m_box->dragRelease(pos);
        });
        return used;
    }

private:
    TCustomListBox *m_box;
};

TCustomListBox::TCustomListBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *list = new QListWidget;
    list->resize(121, 97);
    // The delegate is parented to the list widget and can be made before SetWidget because it
    // reaches the box only through the pointer it stores.
    list->setItemDelegate(new ListDelegate(this, list));
    SetWidget(list);
    // Filters are installed on the viewport because it, not the list widget, receives the mouse
    // events over the items.
    list->viewport()->installEventFilter(new ViewportWheelFilter(this, list->viewport()));
    list->viewport()->installEventFilter(new ListDragFilter(this, list->viewport()));
    m_items = std::make_unique<ListItems>(this, list, &kNotCheckable);
    // Clicks and double clicks reach OnClick and OnDblClick only from the user, not from
    // SetItemIndex.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { RunUserEvent([this] { OnClick(this); }); });
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *) { RunUserEvent([this] { OnDblClick(this); }); });
    SetTabStop(true);
    SetParent(parent);
}

TCustomListBox::~TCustomListBox() = default;

QListWidget *TCustomListBox::list() const { return qobject_cast<QListWidget *>(Widget()); }

int TCustomListBox::ItemIndex() const
{
    QListWidget *l = list();
    return l ? l->currentRow() : -1;
}

void TCustomListBox::SetItemIndex(int index)
{
    if (QListWidget *l = list()) {
        const QSignalBlocker block(l);
        // An index out of range, including -1, clears the current row instead of being rejected.
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
    }
}

void TCustomListBox::SetMultiSelect(bool multi)
{
    m_multiSelect = multi;
    // Multi-select uses extended selection, where Shift and Ctrl extend the selection.
    if (QListWidget *l = list())
        l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int index) const
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCustomListBox.Selected: index %1 out of range").arg(index));
    return l->item(index)->isSelected();
}

void TCustomListBox::SetSelected(int index, bool selected)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(), QStringLiteral("TCustomListBox.SetSelected: index %1 out of range").arg(index));
    l->item(index)->setSelected(selected);
}

void TCustomListBox::SetStyle(TListBoxStyle style)
{
    m_style = style;
    if (QListWidget *l = list()) {
        // Uniform item sizes apply only to lbOwnerDrawFixed. doItemsLayout makes the list ask the
        // delegate's sizeHint again, so a change of style or ItemHeight takes effect at once.
        l->setUniformItemSizes(style == lbOwnerDrawFixed);
        l->doItemsLayout();
    }
}

void TCustomListBox::SetItemHeight(int height)
{
    m_itemHeight = height;
    if (QListWidget *l = list())
        l->doItemsLayout();
}

void TCustomListBox::SetImages(TImageList *images)
{
    m_images = images;
    // Each item's stored image index is applied again, so the icons come from the new list; with
    // no list the icons are cleared and the indices are kept.
    for (int i = 0; i < Count(); ++i)
        SetItemImageIndex(i, ItemImageIndex(i));
}

int TCustomListBox::ItemImageIndex(int index) const
{
    QListWidget *l = list();
    if (!l || index < 0 || index >= l->count())
        return -1;
    const QVariant value = l->item(index)->data(kImageRole);
    return value.isValid() ? value.toInt() : -1;
}

void TCustomListBox::SetItemImageIndex(int index, int imageIndex)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(),
               QStringLiteral("TCustomListBox.SetItemImageIndex: index %1 out of range").arg(index));
    QListWidgetItem *item = l->item(index);
    item->setData(kImageRole, imageIndex);
    item->setIcon(m_images && imageIndex >= 0 ? m_images->Icon(imageIndex) : QIcon());
}

int TCustomListBox::ItemAtPos(const QPoint &pos, bool existing) const
{
    QListWidget *l = list();
    if (!l)
        return -1;
    const QModelIndex index = l->indexAt(pos);
    if (index.isValid())
        return index.row();
    // A point over no item gives -1 when existing is true, and otherwise Count(), the index at
    // which to append. For example, with 3 items a point below the last one gives -1 or 3.
    if (existing)
        return -1;
    return l->count();
}

QRect TCustomListBox::ItemRect(int index) const
{
    QListWidget *l = list();
    if (!l || index < 0 || index >= l->count())
        return {};
    return l->visualItemRect(l->item(index));
}

bool TCustomListBox::dragPress(const QPoint &pos)
{
    // Any leftover drag state is cleared first, so each press starts from a clean state.
    endDrag();
    if (m_dragMode != dmAutomatic || ItemAtPos(pos, true) < 0)
        return false;
    m_dragPending = true;
    m_dragStart = pos;
    // The drag is only armed here; returning false lets the list select the pressed item as usual.
    return false; // the list selects the pressed item
}

bool TCustomListBox::dragMove(const QPoint &pos)
{
    if (!m_dragPending)
        return false;
    if (!m_dragging) {
        // Moves inside the drag distance are swallowed without starting the drag. For example,
        // with a distance of 10, a move of (4, 3) is 7 and stays pending.
        if ((pos - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_dragging = true;
    }
    bool accept = false;
    // The first OnDragOver of a drag reports dsDragEnter and the later ones dsDragMove. The
    // handler's answer sets the cursor and decides the drop.
    const TDragState state = m_dragEntered ? dsDragMove : dsDragEnter;
    m_dragEntered = true;
    OnDragOver(this, this, pos.x(), pos.y(), state, accept);
    m_dragAccepted = accept;
    if (QListWidget *l = list())
        l->viewport()->setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    return true;
}

bool TCustomListBox::dragRelease(const QPoint &pos)
{
    // A press that never became a drag returns false, so the list handles the release as a normal
    // click.
    if (!m_dragging) {
        endDrag();
        return false;
    }
    // The answer is read before endDrag clears it. OnDragDrop runs only for an accepted drop, and
    // OnEndDrag gets a null target for a refused one.
    const bool accepted = m_dragAccepted;
    endDrag();
    if (accepted)
        OnDragDrop(this, this, pos.x(), pos.y());
    OnEndDrag(this, accepted ? this : nullptr, pos.x(), pos.y());
    return true;
}

void TCustomListBox::endDrag()
{
    m_dragPending = m_dragging = m_dragEntered = m_dragAccepted = false;
    if (QListWidget *l = list())
        l->viewport()->unsetCursor();
}

namespace {

void SendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position is mapped from the viewport point. sendEvent delivers the event
    // synchronously, so it passes through the viewport's filters before the call returns.
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void TCustomListBox::DragItem(int fromIndex, int toIndex)
{
    QListWidget *l = list();
    // The assert on fromIndex also guarantees at least one item for the fallback target below.
    QEL_ASSERT(l && fromIndex >= 0 && fromIndex < l->count(),
               QStringLiteral("TCustomListBox.DragItem: index %1 out of range").arg(fromIndex));
    const QPoint from = ItemRect(fromIndex).center();
    const QRect toRect = ItemRect(toIndex);
    // Past the last item when there is no such item.
    const QPoint to = toRect.isValid() ? toRect.center()
                                       : QPoint(from.x(), l->visualItemRect(l->item(l->count() - 1)).bottom() + 20);
    QWidget *viewport = l->viewport();
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The drag begins along the pressed line, then moves to the target.
    const QPoint step(QApplication::startDragDistance() + 1, 0);
    SendMouse(viewport, QEvent::MouseMove, from + step, Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void TCustomListBox::DblClickItem(int index)
{
    QListWidget *l = list();
    QEL_ASSERT(l && index >= 0 && index < l->count(),
               QStringLiteral("TCustomListBox.DblClickItem: index %1 out of range").arg(index));
    const QPoint at = ItemRect(index).center();
    QWidget *viewport = l->viewport();
    // Sends the events in the order the list gets them from a real double click: press, release,
    // double click, release.
    SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
