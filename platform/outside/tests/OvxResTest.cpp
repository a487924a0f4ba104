// The image library answers every number with the desktop theme's icon for
// what the number is used for, also under a platform that names no theme,
// and still answers (the style's standard icon, its own drawing) when the
// theme lacks the name. The data navigator's images are always its own.

#include "OutsideLib.h"
#include "OvxRes/OvxRes.h"
#include "vcl/DBCtrls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

QImage Normalised(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The icon at 16 x 16, centred as the library gives it.
QImage Expected(const QIcon &icon)
{
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), 1.0);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap((16 - pixmap.width()) / 2, (16 - pixmap.height()) / 2, pixmap);
    painter.end();
    return image;
}

int PaintedPixels(const QImage &image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

// The mean grey value of the pixels that are more opaque than not (what the
// eye takes for the image's colour); 255 when there are none.
int MeanGray(const QImage &image)
{
    int sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = qUnpremultiply(image.pixel(x, y));
            if (qAlpha(pixel) <= 128)
                continue;
            sum += qGray(pixel);
            ++count;
        }
    return count == 0 ? 255 : sum / count;
}

// A theme of our own in a temporary folder: 16 x 16 icons of one colour each.
class TTestTheme {
public:
    TTestTheme(const QString &name, const QList<std::pair<const char *, QColor>> &icons) : m_name(name)
    {
        const QDir root(m_dir.path());
        root.mkpath(name + QStringLiteral("/16x16/actions"));
        QFile index(root.filePath(name + QStringLiteral("/index.theme")));
        index.open(QIODevice::WriteOnly);
        index.write(QStringLiteral("[Icon Theme]\nName=%1\nDirectories=16x16/actions\n\n"
                                   "[16x16/actions]\nSize=16\nType=Fixed\n")
                        .arg(name)
                        .toUtf8());
        for (const auto &[icon, colour] : icons) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(colour);
            image.save(root.filePath(name + QStringLiteral("/16x16/actions/") + QLatin1String(icon) + QStringLiteral(".png")));
        }
    }
    QString Folder() const { return m_dir.path(); }
    const QString &Name() const { return m_name; }

private:
    QTemporaryDir m_dir;
    QString m_name;
};

class OvxResImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_lib.Load(QStringLiteral(QEL_TEST_HOST_DIR "/") + QLatin1String(OvxResFileName)))
            << m_lib.Error().toStdString();
        m_image = m_lib.Proc<OvxResImageProc>("OvxResImage");
        m_numbers = m_lib.Proc<OvxResNumbersProc>("OvxResNumbers");
        ASSERT_TRUE(m_image && m_numbers);
        // What the offscreen platform gives: no theme, Qt's own folder only.
        UseTheme({QStringLiteral(":/icons")}, QString(), QString());
    }
    void TearDown() override { UseTheme(m_paths, m_theme, m_fallback); }

    static void UseTheme(const QStringList &paths, const QString &theme, const QString &fallback)
    {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(fallback);
    }
    QImage Image(int number)
    {
        QImage image;
        EXPECT_TRUE(m_image(number, 16, image)) << number;
        return Normalised(image);
    }
    QList<int> Numbers()
    {
        int count = 0;
        const int *numbers = m_numbers(count);
        return QList<int>(numbers, numbers + count);
    }

    TOutsideLibrary m_lib;
    OvxResImageProc m_image = nullptr;
    OvxResNumbersProc m_numbers = nullptr;

private:
    const QStringList m_paths = QIcon::themeSearchPaths();
    const QString m_theme = QIcon::themeName();
    const QString m_fallback = QIcon::fallbackThemeName();
};

// --- the desktop's theme, found without the platform's help -------------------------------------

struct TThemeCase {
    int Number;
    const char *Icon; // the desktop theme's (Adwaita's) icon for it
};

void PrintTo(const TThemeCase &c, std::ostream *os) { *os << c.Number << " " << c.Icon; }

class OvxResDesktopTheme : public OvxResImages, public ::testing::WithParamInterface<TThemeCase> {};

TEST_P(OvxResDesktopTheme, AnswersTheThemesIconForWhatTheNumberIsUsedFor)
{
    const QImage image = Image(GetParam().Number);
    ASSERT_EQ(QIcon::themeName(), QStringLiteral("Adwaita")) << "the installed desktop theme is taken";
    const QIcon icon = QIcon::fromTheme(QLatin1String(GetParam().Icon));
    ASSERT_FALSE(icon.isNull()) << GetParam().Icon << " is not in the desktop theme";
    EXPECT_EQ(image, Normalised(Expected(icon)));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, OvxResDesktopTheme,
    ::testing::Values(TThemeCase{1, "edit-find"}, TThemeCase{2, "view-sort-ascending"},
                      TThemeCase{3, "x-office-spreadsheet"}, TThemeCase{51, "emblem-default"},
                      TThemeCase{52, "process-stop"}, TThemeCase{53, "window-close"},
                      TThemeCase{55, "document-print-preview"}, TThemeCase{64, "mail-send"},
                      TThemeCase{65, "document-save"}, TThemeCase{66, "document-new"}, TThemeCase{106, "list-add"},
                      TThemeCase{107, "accessories-text-editor"}, TThemeCase{108, "list-remove"},
                      TThemeCase{109, "emblem-default"}, TThemeCase{110, "process-stop"}),
    [](const ::testing::TestParamInfo<TThemeCase> &info) {
        std::string name = std::to_string(info.param.Number) + "_" + info.param.Icon;
        for (char &c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// The data navigator's images (first, prior, next, last, refresh) are the
// library's own dark drawings whatever the theme: the themes' pale grey arrows
// look disabled on an enabled button, and a disabled button must look unlike
// an enabled one.
class OvxResNavigation : public OvxResImages, public ::testing::WithParamInterface<std::pair<int, TNavigateBtn>> {};

TEST_P(OvxResNavigation, ImagesAreDarkAndTheDisabledButtonLooksOtherwise)
{
    const auto [number, which] = GetParam();
    const QImage image = Image(number);
    ASSERT_EQ(QIcon::themeName(), QStringLiteral("Adwaita")) << "the installed desktop theme is taken";
    EXPECT_LT(MeanGray(image), 100) << "image " << number << " is pale";

    TDBNavigator navigator;
    QToolButton *button = navigator.Button(which);
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    const QImage enabled = button->icon().pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
    const QImage disabled = button->icon().pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    EXPECT_LT(MeanGray(enabled), 100) << "image " << number << " is pale on an enabled button";
    EXPECT_GE(MeanGray(disabled) - MeanGray(enabled), 60)
        << "image " << number << ": enabled " << MeanGray(enabled) << ", disabled " << MeanGray(disabled);
}

INSTANTIATE_TEST_SUITE_P(Numbers, OvxResNavigation,
                         ::testing::Values(std::pair{5, nbFirst}, std::pair{6, nbPrior}, std::pair{7, nbNext},
                                           std::pair{8, nbLast}, std::pair{9, nbRefresh}, std::pair{101, nbFirst},
                                           std::pair{102, nbPrior}, std::pair{103, nbNext}, std::pair{104, nbLast},
                                           std::pair{105, nbRefresh}),
                         [](const ::testing::TestParamInfo<std::pair<int, TNavigateBtn>> &info) {
                             return std::to_string(info.param.first);
                         });

// The theme chosen for Qt stays usable after the library is unloaded (the
// windows' tests load and unload it once per test).
TEST_F(OvxResImages, TheChosenThemeOutlivesTheLibrary)
{
    Image(1);
    m_lib.Unload();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("Adwaita"));
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("view-refresh")).isNull());
    EXPECT_FALSE(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).isNull());
}

// --- a theme of our own ------------------------------------------------------------------------

TEST_F(OvxResImages, EveryNumberAnswersWhenTheThemeLacksItsName)
{
    const TTestTheme empty(QStringLiteral("QelEmptyTheme"), {});
    UseTheme({empty.Folder()}, empty.Name(), empty.Name());
    for (int number : Numbers()) {
        const QImage image = Image(number);
        ASSERT_EQ(image.size(), QSize(16, 16)) << number;
        EXPECT_GT(PaintedPixels(image), 10) << "image " << number << " is blank";
    }
    // The style's standard icon comes before the library's own drawing.
    EXPECT_EQ(Image(52), Normalised(Expected(QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton))));
    QImage none;
    EXPECT_FALSE(m_image(54, 16, none));
    EXPECT_TRUE(none.isNull());
}

TEST_F(OvxResImages, TheThreeMarksComeFromTheThemeOnlyWhenItHasAllThree)
{
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue);
    {
        const TTestTheme partial(QStringLiteral("QelPartialTheme"), {{"edit-find", red}, {"edit-select-all", green}});
        UseTheme({partial.Folder()}, partial.Name(), partial.Name());
        EXPECT_EQ(Image(1).pixelColor(8, 8), red);
        EXPECT_NE(Image(10).pixelColor(8, 8), green) << "mark all alone from the theme, unmark and invert drawn";
    }
    const TTestTheme full(QStringLiteral("QelFullTheme"),
                          {{"edit-select-all", red}, {"edit-select-none", green}, {"edit-select-invert", blue}});
    UseTheme({full.Folder()}, full.Name(), full.Name());
    EXPECT_EQ(Image(10).pixelColor(8, 8), red);
    EXPECT_EQ(Image(11).pixelColor(8, 8), green);
    EXPECT_EQ(Image(12).pixelColor(8, 8), blue);
}

TEST_F(OvxResImages, ADesktopsOwnThemeStaysAndTheInstalledOneFillsItsGaps)
{
    const TTestTheme own(QStringLiteral("QelDesktopTheme"), {{"edit-find", Qt::red}});
    UseTheme({QStringLiteral(":/icons"), own.Folder()}, own.Name(), QString());
    EXPECT_EQ(Image(1).pixelColor(8, 8), QColor(Qt::red));
    const QImage mail = Image(64);
    EXPECT_EQ(QIcon::themeName(), own.Name());
    EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("Adwaita"));
    EXPECT_EQ(mail, Normalised(Expected(QIcon::fromTheme(QStringLiteral("mail-send")))));
}

} // namespace
