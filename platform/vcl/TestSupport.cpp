#include "vcl/TestSupport.h"

#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QPixmap>

QApplication *EnsureTestApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qel-test";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

QObject *FindChild(const QObject *root, const QString &name)
{
    QObject *found = FindComponentDeep(root, name);
    if (!found)
        throw EComponentError(QStringLiteral("FindChild: no component named %1 below %2")
                                  .arg(name, root ? root->objectName() : QStringLiteral("nil")));
    return found;
}

void ClickButton(const QObject *root, const QString &name)
{
    QObject *found = FindChild(root, name);
    if (auto *control = qobject_cast<TControl *>(found)) {
        control->Click();
        return;
    }
    if (auto *item = qobject_cast<TMenuItem *>(found)) {
        item->Click();
        return;
    }
    if (auto *action = qobject_cast<TAction *>(found)) {
        action->Execute();
        return;
    }
    throw EComponentError(QStringLiteral("ClickButton: %1 (%2) cannot be clicked").arg(name, ClassNameOf(found)));
}

void SetEditText(const QObject *root, const QString &name, const QString &text)
{
    QObject *found = FindChild(root, name);
    if (auto *control = qobject_cast<TControl *>(found)) {
        control->SetText(text);
        return;
    }
    throw EComponentError(QStringLiteral("SetEditText: %1 (%2) has no text").arg(name, ClassNameOf(found)));
}

bool SaveWindowPng(QWidget *widget, const QString &path)
{
    if (!widget)
        return false;
    widget->ensurePolished();
    const QPixmap image = widget->grab();
    return !image.isNull() && image.save(path, "PNG");
}

bool SaveWindowPng(TControl *control, const QString &path)
{
    return control && SaveWindowPng(control->Widget(), path);
}
