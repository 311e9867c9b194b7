// The buttons at the right end of the dark header band as a person sees them on
// a desktop: each page the command line opens shows its band buttons drawn (a
// picture or its caption), and Alt+F opens the "File Functions" menu. A run
// without XDG_RUNTIME_DIR prints nothing about it on standard error.
#include "quelvar_window_fixture.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using quelvarwindow::QuelvarWindow;

namespace {

// The band's background colour.
bool isBandColour(QRgb pixel)
{
    return qRed(pixel) == 71 && qGreen(pixel) == 71 && qBlue(pixel) == 70;
}

// The header band on the screen: its widest run of band-coloured rows, 80
// pixels high. None when the shot shows no band.
std::optional<QRect> findBand(const QImage &shot)
{
    for (int y = 0; y < shot.height(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < shot.width(); ++x) {
            if (isBandColour(shot.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0 && last - first > 600)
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
    QImage shot(const e2etest::VirtualDisplay &display, const QString &name) const
    {
        display.shot(name);
        return QImage(QStringLiteral(QUELVAR_BINARY_DIR "/screenshots/") + name);
    }

    // Waits for the page's band (up to 30 s of shots); the band, or none.
    std::optional<QRect> waitForBand(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &name,
                                     int buttons)
    {
        for (int round = 0; round < 60; ++round) {
            const QImage image = shot(display, name);
            if (const std::optional<QRect> band = findBand(image);
                band && brightPixels(image, buttonArea(*band, buttons)) > 0)
                return band;
            if (quelvar.waitForFinished(500))
                break;
        }
        return findBand(shot(display, name));
    }

    // The band's right end, where its buttons (80 pixels each) stand.
    static QRect buttonArea(const QRect &band, int buttons)
    {
        return QRect(band.right() - 8 - 80 * buttons, band.top(), 80 * buttons, band.height());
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
        const QString name = QStringLiteral("window-band-%1.png").arg(QLatin1String(c.page));
        const std::optional<QRect> band = waitForBand(quelvar, display, name, c.buttons);
        ASSERT_TRUE(band.has_value()) << "no header band on the screen";
        // Every button of the band draws something of its own at the right end.
        const QImage image = shot(display, name);
        for (int i = 0; i < c.buttons; ++i) {
            const QRect button(band->right() - 8 - 80 * (i + 1), band->top(), 80, band->height());
            EXPECT_GT(brightPixels(image, button), 20) << "button " << i << " from the right draws nothing";
        }

        // Alt+F opens the file menu below the band's right end.
        const QRect below(band->right() - 80 * (c.buttons + 2), band->bottom() + 1, 80 * (c.buttons + 2), 200);
        display.key(window, QStringLiteral("alt+f"));
        int changed = 0;
        for (int round = 0; round < 40 && changed < 500; ++round) {
            changed = changedPixels(image, shot(display, name + QStringLiteral("-menu.png")), below);
            if (quelvar.waitForFinished(250))
                break;
        }
        EXPECT_GE(changed, 500) << "Alt+F opened no menu";
        display.key(window, QStringLiteral("Escape"));

        display.close(window);
        EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
        const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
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
