#include "OvxComponents/MenuOpener.h"

#include "vcl/Controls.h"
#include "vcl/Menus.h"

bool OpenMenuBelow(TPopupMenu *menu, TControl *control)
{
    if (!menu || !control || !control->Widget())
        return false;
    QWidget *widget = control->Widget();
    const QPoint below = widget->mapToGlobal(QPoint(0, widget->height()));
    return menu->Popup(below, control);
}
