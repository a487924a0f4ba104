/*
 * Wraps a QGroupBox as a windowed control, with a default size and a top margin that leaves room
 * for the title, which takes the caption.
 */
#include "vcl/StdCtrls.h"

#include <QGroupBox>

// --- Group box ---------------------------------------------------------------

TGroupBox::TGroupBox(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *box = new QGroupBox;
    box->resize(185, 105);
    box->setContentsMargins(2, 15, 2, 2);
    SetWidget(box);
    SetParent(parent);
}

void TGroupBox::ApplyCaption(const QString &caption)
{
    if (auto *box = qobject_cast<QGroupBox *>(Widget()))
        box->setTitle(caption);
}
