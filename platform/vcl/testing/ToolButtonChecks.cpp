#include "vcl/testing/ToolButtonChecks.h"

#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The button's component name, else its widget's name, else its class.
QString ButtonName(const QAbstractButton *button)
{
    if (const TControl *control = FindControl(button); control && !control->Name().isEmpty())
        return control->Name();
    if (!button->objectName().isEmpty())
        return button->objectName();
    const QString tip = button->toolTip();
    return QString::fromLatin1(button->metaObject()->className()) + (tip.isEmpty() ? QString() : u' ' + tip);
}

QString WindowName(const QWidget *window)
{
    if (const TControl *control = FindControl(window); control && !control->Name().isEmpty())
        return control->Name();
    return window->objectName();
}

// Separators of a tool bar are drawn as gaps, not as buttons.
bool IsSeparator(const QToolButton *button)
{
    const auto *toolButton = qobject_cast<const TToolButton *>(FindControl(button));
    return toolButton && (toolButton->Style() == tbsSeparator || toolButton->Style() == tbsDivider);
}

// A push button whose caption holds no letter ("<", ">", "...", an image
// alone) does not say what it does: it needs a tool tip as a tool button does.
bool CaptionSaysNothing(const QPushButton *button)
{
    const QString text = button->text();
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

} // namespace

QStringList BlankToolButtons(QWidget *window)
{
    QStringList lines;
    if (!window)
        return lines;
    for (QToolButton *button : window->findChildren<QToolButton *>()) {
        if (!button->isVisibleTo(window) || IsSeparator(button))
            continue;
        const QString name = ButtonName(button);
        // An image-only button without an image shows its text instead.
        const bool hasIcon = !button->icon().isNull();
        const bool showsIcon = hasIcon && button->toolButtonStyle() != Qt::ToolButtonTextOnly;
        const bool showsText =
            !button->text().isEmpty() && (!hasIcon || button->toolButtonStyle() != Qt::ToolButtonIconOnly);
        if (!showsIcon && !showsText)
            lines << name + QStringLiteral(": no glyph and no text");
        if (button->toolTip().trimmed().isEmpty())
            lines << name + QStringLiteral(": no tool tip");
    }
    return lines;
}

QStringList UntippedSymbolButtons(QWidget *window)
{
    QStringList lines;
    if (!window)
        return lines;
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(window) || !CaptionSaysNothing(button))
            continue;
        if (button->toolTip().trimmed().isEmpty())
            lines << ButtonName(button) + QStringLiteral(": no tool tip");
    }
    return lines;
}

void ExpectEveryToolButtonShown(QWidget *window)
{
    ASSERT_NE(window, nullptr) << "ExpectEveryToolButtonShown: no window";
    for (const QString &line : BlankToolButtons(window) + UntippedSymbolButtons(window))
        ADD_FAILURE() << "button in " << WindowName(window).toStdString() << ": " << line.toStdString();
}

void ExpectEveryToolButtonShown(TControl *window)
{
    ASSERT_NE(window, nullptr) << "ExpectEveryToolButtonShown: no window";
    ExpectEveryToolButtonShown(window->Widget());
}
