#pragma once
// The factory the windows build their controls with: a control of the given
// class, owned by `owner`, placed on `parent` under its component name and
// stacked at the parent's top; a caption, when given, goes to the controls
// that show one. A window that wants another alignment sets it afterwards.

#include "vcl/Controls.h"

#include <QString>

template <typename T>
T *MakeControl(QObject *owner, TWinControl *parent, const char *name, const QString &caption = QString())
{
    auto *control = new T(owner, parent);
    control->setObjectName(QLatin1String(name));
    if constexpr (requires { control->SetCaption(caption); }) {
        if (!caption.isNull())
            control->SetCaption(caption);
    }
    control->SetAlign(alTop);
    return control;
}
