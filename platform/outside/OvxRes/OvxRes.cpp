#include "OvxRes/OvxRes.h"

#include "OvxRes/Drawings.h"
#include "OvxRes/IconTheme.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

using namespace OvxResDrawings;

constexpr int kNoStandard = -1;
// The marking images (mark all, unmark all, invert) sit side by side on every
// list's tool bar: the theme gives them only when it has all three.
constexpr int kMarkGroup = 1;

// The data navigator's images (first, prior, next, last, refresh) name no
// theme or standard icon: the themes' and Qt's arrows are pale grey art that
// looks disabled on an enabled button, and the disabled look Qt derives from
// them is hardly paler. The library's own dark drawings read as enabled and
// fade clearly when the button is disabled.
struct TImageEntry {
    int Number;
    std::array<const char *, 2> ThemeNames; // freedesktop names, tried in order
    int Standard;                           // a QStyle::StandardPixmap or kNoStandard
    TDraw Draw;
    int Group = 0;
};

const TImageEntry kEntries[] = {
    {1, {"edit-find"}, kNoStandard, Magnifier},
    {2, {"view-sort-ascending"}, kNoStandard, SortArrows},
    {3, {"x-office-spreadsheet"}, kNoStandard, Sheet},
    {4, {"view-filter"}, kNoStandard, Funnel},
    {5, {}, kNoStandard, First},
    {6, {}, kNoStandard, Prior},
    {7, {}, kNoStandard, Next},
    {8, {}, kNoStandard, Last},
    {9, {}, kNoStandard, Refresh},
    {10, {"edit-select-all"}, kNoStandard, BoxChecked, kMarkGroup},
    {11, {"edit-select-none"}, kNoStandard, BoxEmpty, kMarkGroup},
    {12, {"edit-select-invert"}, kNoStandard, BoxInverted, kMarkGroup},
    {51, {"dialog-ok-apply", "emblem-default"}, QStyle::SP_DialogApplyButton, Check},
    {52, {"dialog-cancel", "process-stop"}, QStyle::SP_DialogCancelButton, Cross},
    {53, {"window-close", "application-exit"}, QStyle::SP_DialogCloseButton, Exit},
    {55, {"document-print-preview"}, QStyle::SP_FileDialogContentsView, Eye},
    {64, {"mail-send"}, kNoStandard, Envelope},
    {65, {"document-save"}, QStyle::SP_DialogSaveButton, Disk},
    {66, {"document-new"}, QStyle::SP_FileIcon, Pages},
    {101, {}, kNoStandard, First},
    {102, {}, kNoStandard, Prior},
    {103, {}, kNoStandard, Next},
    {104, {}, kNoStandard, Last},
    {105, {}, kNoStandard, Refresh},
    {106, {"list-add"}, kNoStandard, Plus},
    {107, {"document-edit", "accessories-text-editor"}, kNoStandard, Pencil},
    {108, {"list-remove"}, kNoStandard, Minus},
    {109, {"dialog-ok-apply", "emblem-default"}, QStyle::SP_DialogApplyButton, Check},
    {110, {"dialog-cancel", "process-stop"}, QStyle::SP_DialogCancelButton, Cross},
};

const std::array<int, std::size(kEntries)> kNumbers = [] {
    std::array<int, std::size(kEntries)> numbers{};
    std::transform(std::begin(kEntries), std::end(kEntries), numbers.begin(), [](const TImageEntry &e) { return e.Number; });
    return numbers;
}();

const TImageEntry *Entry(int number)
{
    const auto *found = std::find_if(std::begin(kEntries), std::end(kEntries),
                                     [number](const TImageEntry &e) { return e.Number == number; });
    return found == std::end(kEntries) ? nullptr : found;
}

QIcon ThemeIcon(const TImageEntry &entry)
{
    for (const char *name : entry.ThemeNames) {
        if (!name)
            break;
        const QIcon icon = QIcon::fromTheme(QLatin1String(name));
        if (!icon.isNull())
            return icon;
    }
    return {};
}

// The theme's icon, or none when the theme lacks it or one of its group.
QIcon ThemeIconOfGroup(const TImageEntry &entry)
{
    if (entry.Group != 0) {
        for (const TImageEntry &other : kEntries)
            if (other.Group == entry.Group && ThemeIcon(other).isNull())
                return {};
    }
    return ThemeIcon(entry);
}

QIcon StandardIcon(const TImageEntry &entry)
{
    // Standard icons come from the application's style, which only a widget
    // application has.
    if (entry.Standard == kNoStandard || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    return QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(entry.Standard));
}

// The icon at side x side pixels, centred when the icon has only smaller sizes.
QImage IconImage(const QIcon &icon, int side)
{
    if (icon.isNull())
        return {};
    const QPixmap pixmap = icon.pixmap(QSize(side, side), 1.0);
    if (pixmap.isNull())
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap((side - pixmap.width()) / 2, (side - pixmap.height()) / 2, pixmap);
    painter.end();
    return image;
}

QImage Drawn(const TImageEntry &entry, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    entry.Draw(painter);
    painter.end();
    return image;
}

} // namespace

extern "C" {

bool OvxResImage(int number, int size, QImage &image)
{
    const TImageEntry *entry = Entry(number);
    if (!entry)
        return false;
    const int side = size > 0 ? size : 16;
    OvxResTheme::Prepare();
    QImage answer = IconImage(ThemeIconOfGroup(*entry), side);
    if (answer.isNull())
        answer = IconImage(StandardIcon(*entry), side);
    if (answer.isNull())
        answer = Drawn(*entry, side);
    image = answer;
    return true;
}

const int *OvxResNumbers(int &count)
{
    count = static_cast<int>(kNumbers.size());
    return kNumbers.data();
}

} // extern "C"
