// The buttons at the right end of the dark header band as a person sees them on
// a desktop: each page the command line opens shows its band buttons drawn (its
// picture with its caption inside the button), and Alt+F opens the "File
// Functions" menu. A run
// without XDG_RUNTIME_DIR prints nothing about it on standard error.
#include "quelvar_window_fixture.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

using quelvarwindow::QuelvarWindow;

namespace {

// The band's background colour.
bool isBandColour(QRgb pixel)
{
    return qRed(pixel) == 71 && qGreen(pixel) == 71 && qBlue(pixel) == 70;
}

// The header band on the screen: its first row of more than 600 band-coloured
// pixels, 80 pixels high. None when the shot shows no band. (A few pixels of the
// band's colour elsewhere, in the tab strip, make no band.)
std::optional<QRect> findBand(const QImage &shot)
{
    for (int y = 0; y < shot.height(); ++y) {
        int first = -1;
        int last = -1;
        int count = 0;
        for (int x = 0; x < shot.width(); ++x) {
            if (isBandColour(shot.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        }
        if (count > 600)
            return QRect(first, y, last - first + 1, 80);
    }
    return std::nullopt;
}

// Bright pixels (captions and pictures in light colours) inside the rectangle.
int brightPixels(const QImage &shot, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(shot.pixel(x, y)) > 160)
                ++count;
    return count;
}

// Pixels that differ between two shots inside the rectangle.
int changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++count;
    return count;
}

class BandButtonsWindow : public QuelvarWindow
{
protected:
    // The screen once it has come to rest, saved under the name.
    static QImage shot(const e2etest::VirtualDisplay &display, const QString &name)
    {
        display.shot(name);
        return saved(name);
    }
    // The screen as it is now, saved under the name.
    static QImage grabbed(const e2etest::VirtualDisplay &display, const QString &name)
    {
        display.grab(name);
        return saved(name);
    }
    static QImage saved(const QString &name)
    {
        return QImage(QStringLiteral(QUELVAR_BINARY_DIR "/screenshots/") + name);
    }

    // Waits for the page's band with every one of its buttons drawn (looking for up
    // to 30 s), then photographs the screen at rest under the name; the band on that
    // picture, or none.
    std::optional<QRect> waitForBand(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &name,
                                     int buttons)
    {
        for (int round = 0; round < 60; ++round) {
            const QImage image = grabbed(display, name);
            const std::optional<QRect> band = findBand(image);
            bool drawn = band.has_value();
            for (int i = 0; drawn && i < buttons; ++i)
                drawn = brightPixels(image, buttonArea(*band, i)) > 20;
            if (drawn || quelvar.waitForFinished(500))
                break;
        }
        return findBand(shot(display, name));
    }

    // The band's button i from the right end (80 pixels each).
    static QRect buttonArea(const QRect &band, int i)
    {
        return QRect(band.right() - 8 - 80 * (i + 1), band.top(), 80, band.height());
    }

    // The page's band as a person sees it: each of its buttons draws something
    // (a picture or its caption) at the band's right end, and each key opens a
    // menu below it that Escape closes again.
    void expectBandButtons(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window,
                           const QString &name, int buttons, const QStringList &keys)
    {
        const std::optional<QRect> band = waitForBand(quelvar, display, name, buttons);
        ASSERT_TRUE(band.has_value()) << "no header band on the screen";
        const QImage image = saved(name);
        for (int i = 0; i < buttons; ++i) {
            const QRect button = buttonArea(*band, i);
            EXPECT_GT(brightPixels(image, button), 20) << "button " << i << " from the right draws nothing";
            // The 48-pixel picture stands centred at the top, above where a caption
            // without a picture would be drawn.
            EXPECT_GT(brightPixels(image, QRect(button.left() + 20, button.top() + 10, 40, 22)), 30)
                << "button " << i << " from the right shows no picture";
            // Its caption stays inside the button: nothing at its sides or its bottom.
            const int outside = brightPixels(image, QRect(button.left(), button.top(), 2, button.height()))
                                + brightPixels(image, QRect(button.right() - 1, button.top(), 2, button.height()))
                                + brightPixels(image, QRect(button.left(), button.bottom() - 1, button.width(), 2));
            EXPECT_EQ(outside, 0) << "the caption of button " << i << " from the right leaves its frame";
        }

        const QRect below(band->right() - 80 * (buttons + 2), band->bottom() + 1, 80 * (buttons + 2), 200);
        const auto menuShown = [&](const QString &shotName) {
            return changedPixels(image, grabbed(display, shotName), below) >= 500;
        };
        for (const QString &key : keys) {
            const QString menuShot = QString(name).replace(QStringLiteral(".png"), QLatin1Char('-') + key + QStringLiteral(".png"));
            display.key(window, key);
            bool opened = false;
            for (int round = 0; round < 40 && !opened; ++round)
                opened = menuShown(menuShot) || quelvar.waitForFinished(250);
            EXPECT_TRUE(opened && quelvar.state() == QProcess::Running) << key.toStdString() << " opened no menu";
            display.key(window, QStringLiteral("Escape"));
            for (int round = 0; round < 40 && menuShown(menuShot); ++round)
                quelvar.waitForFinished(250);
        }
    }
};

} // namespace

TEST_F(BandButtonsWindow, EveryCommandLinePageShowsItsBandButtonsAndAltFOpensTheFileMenu)
{
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/");
    const struct {
        const char *page;
        QStringList arguments;
        int buttons; // at least this many
    } cases[] = {
        {"explorer", {samples + QStringLiteral("orders.fmb")}, 2},
        {"compare",
         {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + samples + QStringLiteral("orders.fmb"),
          QStringLiteral("MODULE2=") + samples + QStringLiteral("customers.fmb")},
         2},
        {"search",
         {QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=order_total"), QStringLiteral("DIRECTORY=") + samples},
         3},
        {"batch",
         {QStringLiteral("BATCH"), QStringLiteral("MODE=CHECKVERSION"),
          QStringLiteral("FILES=") + samples + QStringLiteral("orders.fmb")},
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const e2etest::VirtualDisplay display;
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QProcess quelvar;
        start(quelvar, display, c.arguments);
        const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
        ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
        expectBandButtons(quelvar, display, window, QStringLiteral("window-band-%1.png").arg(QLatin1String(c.page)),
                          c.buttons, {QStringLiteral("alt+f")});

        display.close(window);
        EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
        const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
    }
}

// The pages a person opens from other pages: the property text and canvas
// viewers from the explorer's tree, the difference viewer of two files, the API
// selector and its detection log, the property search's condition list. One
// program per group of pages; each page shows its band buttons and opens the
// menus of its Alt keys.
TEST_F(BandButtonsWindow, EveryViewerSelectorAndEditorPageShowsItsBandButtonsAndAltKeysOpenTheirMenus)
{
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/");
    const QString before = m_work.write(QStringLiteral("before.sql"), "select 1 from dual;\nselect 2 from dual;\n");
    const QString after = m_work.write(QStringLiteral("after.sql"), "select 1 from dual;\nselect 3 from dual;\n");
    const QString criteria = QStringLiteral(
        "<PROPERTYSEARCH><ITEMS><ITEM PROPERTY=\"*ObjectType\" CONDITION=\"=\" RELATION=\"Self\">"
        "<VALUES><VALUE VAL=\"Item\"/></VALUES></ITEM></ITEMS></PROPERTYSEARCH>");
    using Reach = std::function<void(QProcess &, const e2etest::VirtualDisplay &, const QString &)>;
    // Clicks in the window of 1062 x 707 the pages open in.
    const auto click = [](std::initializer_list<QPoint> points) {
        return [points = QList<QPoint>(points)](QProcess &, const e2etest::VirtualDisplay &display, const QString &window) {
            for (const QPoint &at : points)
                display.click(window, at.x(), at.y());
        };
    };
    struct Page
    {
        const char *name;
        Reach reach;       // from the page before
        int pages;         // pages created once it is there
        int buttons;       // at least this many
        QStringList keys;  // each opens a menu
    };
    const struct
    {
        const char *group;
        QStringList arguments;
        const char *title;
        bool sixIToo; // the 6i home on the PATH besides the 12c home: the selector asks
        std::vector<Page> pages;
    } groups[] = {
        {"explorer",
         {samples + QStringLiteral("orders.fmb")},
         "^Quelvar V.* using Forms12c\\)$",
         false,
         {// "Console Window" among the module's properties, then Enter.
          {"property-viewer",
           [&](QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window) {
               ASSERT_TRUE(waitForBand(quelvar, display, QStringLiteral("window-band-explorer-tree.png"), 2));
               display.click(window, 200, 440);
               display.key(window, QStringLiteral("Return"));
           },
           2, 3, {QStringLiteral("alt+f"), QStringLiteral("alt+o")}},
          // Back to the explorer's tab; "Canvas", "MAIN_CANVAS" opened, a double
          // click on its picture.
          {"canvas-viewer", click({{100, 14}, {63, 244}, {83, 262}, {200, 400}, {200, 400}}), 3, 2,
           {QStringLiteral("alt+f"), QStringLiteral("alt+o")}}}},
        {"difference",
         {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + before, QStringLiteral("MODULE2=") + after},
         "^Quelvar V.* using Forms12c\\)$",
         false,
         {{"difference-viewer", click({}), 1, 3, {QStringLiteral("alt+f"), QStringLiteral("alt+o")}}}},
        {"selector",
         {},
         "^Quelvar V",
         true,
         {{"api-selector", click({}), 1, 1, {QStringLiteral("alt+h")}},
          // "API Detection Logs", the fourth entry of the help menu.
          {"api-detection-log",
           [](QProcess &, const e2etest::VirtualDisplay &display, const QString &window) {
               display.key(window, QStringLiteral("alt+h"));
               for (int i = 0; i < 4; ++i)
                   display.key(window, QStringLiteral("Down"));
               display.key(window, QStringLiteral("Return"));
           },
           2, 1, {QStringLiteral("alt+f")}}}},
        {"property-search",
         {},
         "^Quelvar V.* using Forms12c\\)$",
         false,
         // The search tile opens the property search, the last mode; "Edit"
         // below "Start Search" opens the condition list.
         {{"property-search-conditions",
           [&](QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window) {
               ASSERT_TRUE(openSearchTile(quelvar, display, window)) << testsupport::readAll(log()).toStdString();
               display.click(window, 937, 208);
           },
           1, 2, {QStringLiteral("alt+f")}}}},
    };
    saveSettings({{settingsKey(), QStringLiteral("PowerSearchLastSearchMode"), RegistryValue::fromInteger(4)},
                  {settingsKey(), QStringLiteral("PowerSearchPropertySearch"), RegistryValue::fromString(criteria)}});
    const QProcessEnvironment environment = m_env;
    for (const auto &g : groups) {
        SCOPED_TRACE(g.group);
        m_env = environment;
        if (g.sixIToo)
            m_env.insert(QStringLiteral("PATH"), e2etest::homeOf(QStringLiteral("6i")) + QStringLiteral("/bin:/usr/bin:/bin"));
        QFile::remove(log());
        const e2etest::VirtualDisplay display;
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QProcess quelvar;
        start(quelvar, display, g.arguments);
        const QString window = display.waitForWindow(QLatin1String(g.title));
        ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
        for (const Page &page : g.pages) {
            SCOPED_TRACE(page.name);
            page.reach(quelvar, display, window);
            waitForPagesCreated(quelvar, page.pages);
            ASSERT_GE(pagesCreated(), page.pages) << "the page did not open";
            expectBandButtons(quelvar, display, window, QStringLiteral("window-band-%1.png").arg(QLatin1String(page.name)),
                              page.buttons, page.keys);
        }
        display.close(window);
        EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
        e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
    }
}

TEST_F(BandButtonsWindow, AStartWithoutARuntimeFolderSaysNothingAboutIt)
{
    const e2etest::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());
    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar));
    const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
    EXPECT_FALSE(errors.contains(QLatin1String("XDG_RUNTIME_DIR"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("runtime directory"))) << errors.toStdString();
}

// The pages a person reaches from the command line, each as a picture below
// "screenshots/" of the build folder ("page-*.png"), drawn by the program on a
// desktop: the start page, the explorer, compare, search and batch result
// pages and a script page with its side bar.
TEST_F(BandButtonsWindow, EveryCommandLinePageAsAPicture)
{
    const QString samples = QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/");
    const QString script = m_work.write(QStringLiteral("job.p2s"), "LogAdd('hello');");
    const struct {
        const char *page;
        QStringList arguments;
        const char *shownWhen; // in the debug log
    } cases[] = {
        {"start", {}, "TNewApplicationModule"},
        {"explorer", {samples + QStringLiteral("orders.fmb")}, "TFramePropExplorer.create"},
        {"compare",
         {QStringLiteral("COMPARE"), QStringLiteral("MODULE1=") + samples + QStringLiteral("orders.fmb"),
          QStringLiteral("MODULE2=") + samples + QStringLiteral("customers.fmb")},
         "TFrameDevCompare.create"},
        {"search",
         {QStringLiteral("SEARCH"), QStringLiteral("SEARCHTERM=order_total"), QStringLiteral("DIRECTORY=") + samples},
         "TFramePowerSearch.searchEnded"},
        {"batch",
         {QStringLiteral("BATCH"), QStringLiteral("MODE=CHECKVERSION"),
          QStringLiteral("FILES=") + samples + QStringLiteral("orders.fmb")},
         "TFrameBatchAdmin.create"},
        {"script", {script}, "TFrameScript.create"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const e2etest::VirtualDisplay display;
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        QProcess quelvar;
        start(quelvar, display, c.arguments);
        const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
        ASSERT_FALSE(window.isEmpty()) << "no main window appeared";
        waitForLog(quelvar, c.shownWhen);
        const QString name = QStringLiteral("page-%1.png").arg(QLatin1String(c.page));
        // The band is painted once the page is in place.
        EXPECT_TRUE(waitForBand(quelvar, display, name, 1).has_value()) << "no header band";
        display.close(window);
        EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
        e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
    }
}

// The pages a person reaches from the start page, each as a picture below
// "screenshots/" of the build folder ("page-*.png"): every entry of each
// module's side bar (the parameter pages), the settings and the API selector.
// One program: the start page's tiles, the side-bar entries and "Back to main
// screen ..." at their places in the window of 1062 x 707.
TEST_F(BandButtonsWindow, EveryPageOfTheStartPageAsAPicture)
{
    const e2etest::VirtualDisplay display;
    QProcess quelvar;
    const QString window = startMainWindow(quelvar, display);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(waitForBand(quelvar, display, QStringLiteral("page-start.png"), 1).has_value());

    // Photographs the window once it changed from the last picture: looked at as it
    // is until it changed, then photographed at rest so that the page has drawn
    // itself whole.
    const auto windowShot = [&](const QString &name) {
        display.shot(name, window);
        return saved(name);
    };
    const auto windowNow = [&](const QString &name) {
        display.grab(name, window);
        return saved(name);
    };
    QImage last = windowShot(QStringLiteral("page-start.png"));
    const auto photograph = [&](const QString &name) {
        for (int round = 0; round < 60 && windowNow(name) == last; ++round) {
            if (quelvar.waitForFinished(200))
                break;
        }
        last = windowShot(name);
    };
    const auto openFromOptions = [&](int entry) {
        display.key(window, QStringLiteral("alt+o"));
        for (int i = 0; i <= entry; ++i)
            display.key(window, QStringLiteral("Down"));
        display.key(window, QStringLiteral("Return"));
    };
    const struct
    {
        const char *module;
        std::function<void()> open;
        int entries; // of its side bar, 40 pixels apart from 143 down
    } modules[] = {
        {"script", [&] { display.click(window, 190, 295); }, 4},
        {"compare", [&] { display.click(window, 530, 295); }, 3},
        {"search", [&] { display.click(window, 870, 295); }, 5},
        {"explore", [&] { display.click(window, 360, 433); }, 2},
        {"batch", [&] { display.click(window, 700, 433); }, 5},
        {"settings", [&] { openFromOptions(0); }, 5},
    };
    for (const auto &m : modules) {
        SCOPED_TRACE(m.module);
        m.open();
        for (int entry = 0; entry < m.entries; ++entry) {
            display.click(window, 85, 143 + 40 * entry);
            photograph(QStringLiteral("page-%1-%2.png").arg(QLatin1String(m.module)).arg(entry + 1));
        }
        display.click(window, 100, 687);
        photograph(QStringLiteral("page-start.png"));
        ASSERT_EQ(quelvar.state(), QProcess::Running) << "the program ended on the way";
    }
    // "Select Forms/Reports API", the second entry of the start page's options.
    openFromOptions(1);
    photograph(QStringLiteral("page-api-selector.png"));

    display.close(window);
    EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
    e2etest::expectNoSanitizerReport(QString::fromUtf8(quelvar.readAllStandardError()));
}
