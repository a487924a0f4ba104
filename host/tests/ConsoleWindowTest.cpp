// The console window: its list of services, opening one, the Commands menu
// without an active service window.

#include "ConsoleHost.h"
#include "ConsoleWindow.h"
#include "HostTestFolder.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Dialogs.h"
#include "vcl/testing/LanguageChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QRegularExpression>
#include <QScrollBar>

#include <gtest/gtest.h>

TEST(ConsoleWindow, ListsOpensAndSendsCommands)
{
    // The recording sink takes the place of real message boxes, and answering IDOK means no box
    // waits for a user; the scope object puts the sink in use for this test.
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    THostTestFolder folder({QStringLiteral("QelTestPlain.so"), QStringLiteral("QelTestPlain2.so")});
    // Broken.so is a plain file, not a library: the list below still holds only the two real
    // services, and the load-errors label must exist, so one bad file is reported without stopping
    // the others from being listed.
    folder.Write(QStringLiteral("Broken.so"), "not a library");
    TConsoleHost host(folder.Settings(), folder.Path());
    TConsoleWindow window(host);

    auto *list = window.findChild<QListWidget *>(QStringLiteral("lstServices"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // A row reads as the service's title, two spaces, then the library name without its suffix in
    // parentheses; only row 0 is checked.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Проверочный сервис  (QelTestPlain)"));
    EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("labLoadErrors")), nullptr);

    // The plain test window offers no command interface: the menu says so.
    QMenu *menu = window.findChild<QMenu *>(QStringLiteral("menuCommands"));
    ASSERT_NE(menu, nullptr);
    // The fifth action (index 4) is the one the Refresh test below also triggers; here, with no
    // service window open yet, it can only answer with a message.
    ASSERT_EQ(menu->actions().size(), 5);
    menu->actions().at(4)->trigger();
    // Exactly one box is recorded, and its text must match the Russian or English version of the
    // no-active-window message.
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, RusEng(QStringLiteral("Нет активного окна сервиса."), QStringLiteral("No service window is active.")));

    // Opening row 1, the second service, adds one open service to the host, shows its window and
    // makes it the console's active service window.
    window.OpenRow(1);
    ASSERT_EQ(host.OpenServices().size(), 1u);
    TCustomForm *opened = host.OpenServices().front()->Window.data();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->Visible());
    EXPECT_EQ(window.ActiveServiceWindow(), opened);
    // The count is still 1: opening a service shows no message box.
    EXPECT_EQ(sink.Count(), 1);
}

// With a service main window active, the menu's Refresh reaches its command interface.
TEST(ConsoleWindow, RefreshReachesTheActiveServiceWindow)
{
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    THostTestFolder folder({QStringLiteral("QelTestMain.so")});
    TConsoleHost host(folder.Settings(), folder.Path());
    TConsoleWindow window(host);
    // Opening row 0, QelTestMain, gives the console an active service window, which the Plain test
    // above lacked.
    window.OpenRow(0);
    ASSERT_NE(window.ActiveServiceWindow(), nullptr);
    // The same fifth Commands action now reaches the open window, whose refresh shows one box with
    // the text checked below; on failure every recorded text is printed.
    window.findChild<QMenu *>(QStringLiteral("menuCommands"))->actions().at(4)->trigger();
    ASSERT_EQ(sink.Count(), 1) << sink.Texts().join('\n').toStdString();
    EXPECT_EQ(sink.Last().Text, QStringLiteral("TMainBaseForm.RefreshData!"));
}

// The console speaks the user's language, opens wide enough to show every
// service line whole, and gives every service a glyph.
TEST(ConsoleWindow, TextsFollowTheUsersLanguageAndTheListShowsWhole)
{
    THostTestFolder folder({QStringLiteral("QelTestPlain.so"), QStringLiteral("QelTestPlain2.so")});
    TConsoleHost host(folder.Settings(), folder.Path());
    QStringList titles;
    // The body runs once per user language; each run adds one title, and the checks after the loop
    // expect two runs with different titles.
    ForEachUserLanguage([&] {
        TConsoleWindow window(host);
        titles << window.windowTitle();
        const bool russian = IsUserLangRussian();
        // The texts checked are the title, the Open button, every top-level menu title and every
        // Commands entry.
        QStringList texts{window.windowTitle(), window.findChild<QPushButton *>(QStringLiteral("btnOpen"))->text()};
        for (QAction *action : window.menuBar()->actions())
            texts << action->text();
        for (QAction *action : window.findChild<QMenu *>(QStringLiteral("menuCommands"))->actions())
            texts << action->text();
        for (const QString &text : texts) {
            EXPECT_FALSE(text.startsWith(u'?')) << text.toStdString();
            // A text counts as Russian when it holds a letter in the range А to я; Ё and ё lie
            // outside that range and do not count on their own.
            const bool cyrillic = text.contains(QRegularExpression(QStringLiteral("[А-Яа-я]")));
            // Cyrillic must appear exactly when the language is Russian, so a text left in the
            // other language fails in either run.
            EXPECT_EQ(cyrillic, russian) << text.toStdString();
        }

        auto *list = window.findChild<QListWidget *>(QStringLiteral("lstServices"));
        // The services are named as their libraries name them.
        TreatAsData(list);
        window.show();
        // Processing events lets the shown window lay itself out before its sizes are measured.
        QApplication::processEvents();
        ExpectNothingClipped(&window);
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            // A row is whole when its left edge plus the text width plus the icon width fits the
            // viewport; spacing between icon and text is not added.
            EXPECT_LE(row.left() + list->fontMetrics().horizontalAdvance(list->item(i)->text()) + list->iconSize().width(),
                      list->viewport()->width())
                << list->item(i)->text().toStdString();
            EXPECT_FALSE(list->item(i)->icon().isNull());
        }
        // A horizontal scroll maximum of 0 means the list never needs scrolling sideways.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    });
    EXPECT_EQ(titles.size(), 2);
    EXPECT_NE(titles.value(0), titles.value(1));
}

// Each plug-in gives the console a glyph of its own: four different pictures,
// none of them a plain square of one colour.
TEST(ConsoleWindow, EveryPluginHasAGlyphOfItsOwn)
{
    // Each glyph's raw pixel bytes go into the set; equal pictures give equal keys, so four keys
    // at the end mean four different glyphs.
    QSet<QByteArray> seen;
    for (const char *plugin : {"R_Amount", "R_Cards", "R_Export", "R_Pos"}) {
        SCOPED_TRACE(plugin);
        // The glyph is read from the plug-in's source folder as <plugin>/icons/ICON1.png, not from
        // the build.
        const QString path = QStringLiteral(QEL_PLUGIN_SOURCE_DIR "/%1/icons/ICON1.png").arg(QLatin1String(plugin));
        QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        // Converting to ARGB32 puts every image in one format, so the pixel reads, the alpha test
        // and the byte keys all compare alike.
        image = image.convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        bool seeThrough = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                seeThrough = seeThrough || qAlpha(image.pixel(x, y)) == 0;
            }
        // At least two colours and at least one fully transparent pixel are needed; a filled
        // square of one colour has neither.
        EXPECT_TRUE(colours.size() >= 2 && seeThrough) << "a drawn glyph, not a plain square";
        // The key spans sizeInBytes, so glyphs of different sizes never collide.
        seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), 4);
}

// The console opens tall enough to show every one of four services whole,
// in either language.
TEST(ConsoleWindow, OpensShowingEveryService)
{
    THostTestFolder folder({QStringLiteral("QelTestPlain.so"), QStringLiteral("QelTestPlain2.so"),
                            QStringLiteral("QelTestMain.so"), QStringLiteral("QelTestClients.so")});
    TConsoleHost host(folder.Settings(), folder.Path());
    ForEachUserLanguage([&] {
        TConsoleWindow window(host);
        window.show();
        QApplication::processEvents();
        auto *list = window.findChild<QListWidget *>(QStringLiteral("lstServices"));
        ASSERT_EQ(list->count(), 4);
        // Every row's rectangle must lie wholly inside the viewport; the failure message gives the
        // window's size.
        for (int i = 0; i < list->count(); ++i)
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i))))
                << list->item(i)->text().toStdString() << " below the fold in a window of " << window.width() << "x"
                << window.height();
        // A vertical scroll maximum of 0 means no row is below the fold.
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    });
}

// "Cancel" on a service window's close question keeps the console open with
// it; closing then goes through.
TEST(ConsoleWindow, AServiceWindowThatStaysKeepsTheConsoleOpen)
{
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    THostTestFolder folder({QStringLiteral("QelTestPlain.so")});
    TConsoleHost host(folder.Settings(), folder.Path());
    TConsoleWindow window(host);
    window.show();
    window.OpenRow(0);
    // QPointer turns null if the form is destroyed, which is why the checks below test service
    // before calling Visible.
    QPointer<TCustomForm> service = host.OpenServices().front()->Window.data();
    ASSERT_NE(service, nullptr);
    bool stay = true;
    int asked = 0;
    // The window's question answered "Cancel", then "Yes".
    service->OnCloseQuery = TCloseQueryEvent(&asked, [&](QObject *, bool &canClose) {
        ++asked;
        canClose = !stay;
    });
    // With stay true the service window refuses, so close() returns false, the handler has been
    // asked once, and both the console and the service window stay visible.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(service && service->Visible());

    stay = false;
    // With stay false the same close goes through: the handler is asked a second time and neither
    // window is left visible.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(service && service->Visible());
}
