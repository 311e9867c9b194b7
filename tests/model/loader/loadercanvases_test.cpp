#include "loader_test_support.h"

#include "../canvas/canvasgolden.h"

#include "model/canvas/modulecanvas.h"
#include "model/tree/moduleproperty.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QRectF>

#include <gtest/gtest.h>

using namespace loadertest;

namespace loadercanvastest {

QStringList canvasNames(const TOracleModuleLoader &loader)
{
    QStringList names;
    for (const auto &canvas : loader.Canvases())
        names << canvas->DisplayName();
    return names;
}

} // namespace loadercanvastest

using namespace loadercanvastest;

// The sample form: an ordinary canvas, and a tab canvas that shows itself through
// its two pages.
TEST_F(LoaderTest, CanvasStepRendersEveryCanvasAndTabPageOfTheSampleForm)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    RecordedLoader r;
    r.loader.SetExtractCanvases(true);
    r.loader.SetDBConnection(QStringLiteral("scott/tiger@orcl"));
    r.loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    EXPECT_EQ(r.progress, (QStringList{QStringLiteral("0 Create API Context ... "),
                                       QStringLiteral("8 Connect to Database ... "),
                                       QStringLiteral("38 Loading orders.fmb"),
                                       QStringLiteral("54 Extracting objects and properties ... "),
                                       QStringLiteral("69 Extract canvases ... ")}));
    ASSERT_EQ(canvasNames(r.loader), (QStringList{QStringLiteral("MAIN_CANVAS"),
                                                  QStringLiteral("DETAIL_TABS_PAGE_LINES"),
                                                  QStringLiteral("DETAIL_TABS_PAGE_NOTES")}));

    const TOracleModuleCanvas &main = *r.loader.Canvases()[0];
    const TOracleModuleCanvas &notes = *r.loader.Canvases()[2];
    EXPECT_EQ(main.TabObject(), nullptr);
    ASSERT_NE(notes.TabObject(), nullptr);
    EXPECT_EQ(notes.TabObject()->GetDisplayName(), QLatin1String("PAGE_NOTES"));
    EXPECT_EQ(notes.CanvasObject(), r.loader.Canvases()[1]->CanvasObject());
    // Only an ordinary canvas carries its own properties and children; a tab page
    // picture stands for the page of a canvas that the tree already holds.
    EXPECT_NE(main.GetProperty(D2FP_WIDTH), nullptr);
    EXPECT_GT(main.Nodes().size(), 0u);
    EXPECT_TRUE(notes.Properties().empty());

    // The heading "Order lines" at (16, 216) and the two buttons of the radio group
    // PRIORITY at (300, 108), in points: dark text in each of their places.
    const auto darkPixels = [&main](const QRectF &points) {
        const QRect r(qRound(points.x() * 96 / 72), qRound(points.y() * 96 / 72), qRound(points.width() * 96 / 72),
                      qRound(points.height() * 96 / 72));
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(main.Image().pixel(x, y)) < 96 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkPixels(QRectF(16, 216, 200, 16)), 30) << "heading";
    EXPECT_GT(darkPixels(QRectF(300, 108, 160, 20)), 30) << "first radio button";
    EXPECT_GT(darkPixels(QRectF(300, 128, 160, 20)), 30) << "second radio button";

    canvastest::expectMatchesGolden(main.Image(), QStringLiteral("orders_main_canvas.png"));
    canvastest::expectMatchesGolden(notes.Image(), QStringLiteral("orders_page_notes.png"));
}

TEST_F(LoaderTest, CanvasesFollowTheLoadsOfTheirLoader)
{
    const QString orders = sample12c(QStringLiteral("orders.fmb"));
    TOracleModuleLoader loader;
    loader.Load(orders);
    EXPECT_TRUE(loader.Canvases().empty()) << "rendered without being asked";

    loader.SetExtractCanvases(true);
    loader.Clear();
    loader.Load(orders);
    const QImage first = loader.Canvases().front()->Image();
    // A second load of the same loader renders the same pictures instead of adding
    // a second set that points into the tree it replaced.
    loader.Load(orders);
    ASSERT_EQ(loader.Canvases().size(), 3u);
    EXPECT_FALSE(CanvasImagesDiffer(first, loader.Canvases().front()->Image()));
    EXPECT_EQ(loader.Canvases().front()->CanvasObject()->ModuleLoader(), &loader);

    // Freeing the module keeps the pictures; so does a reload of the same tree.
    loader.FreeModule();
    ASSERT_EQ(loader.Canvases().size(), 3u);
    EXPECT_EQ(loader.Canvases().front()->OracleObject(), 0);
    loader.ReLoad();
    EXPECT_EQ(loader.Canvases().size(), 3u);

    // Only form modules have canvases.
    loader.Clear();
    loader.Load(m_work.file(QStringLiteral("orders_menu.mmb")));
    EXPECT_TRUE(loader.Canvases().empty());
    loader.Clear();
    EXPECT_TRUE(loader.Canvases().empty());
}

// While the loader keeps the pictures of image graphics, a picture changed in the
// library meanwhile reads as it was read first; turned off, it reads as it stands.
TEST_F(LoaderTest, KeptGraphicImagesAreReadOnceAndForgottenWhenTurnedOff)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    TOracleModuleLoader loader;
    loader.Load(m_work.file(QStringLiteral("orders.fmb")));
    TOracleModuleObject *logo = objectNamed(loader, ootD2FFO_GRAPHIC, QStringLiteral("LOGO"));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(loader.API(), nullptr);
    const QImage first = loader.GetGraphicImage(logo->OracleObject());
    ASSERT_FALSE(first.isNull());

    loader.SetKeepGraphicImages(true);
    EXPECT_EQ(loader.GetGraphicImage(logo->OracleObject()), first);
    QImage red(first.size(), QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString bmp = m_work.file(QStringLiteral("red.bmp"));
    ASSERT_TRUE(red.save(bmp, "BMP"));
    loader.API()->Graphic_ImportImage(logo->OracleObject(), bmp, D2FC_IMFM_BMP);
    EXPECT_EQ(loader.GetGraphicImage(logo->OracleObject()), first);

    loader.SetKeepGraphicImages(false);
    const QImage now = loader.GetGraphicImage(logo->OracleObject());
    EXPECT_NE(now, first);
    EXPECT_EQ(now.pixelColor(0, 0), QColor(Qt::red));
}

// An image graphic whose BMP ends in its first row of pixels draws the same picture
// at every load, the one of an image that does not decode at all: the reader's
// unfilled rows never reach the canvas.
TEST_F(LoaderTest, AnImageThatEndsEarlyDrawsAsAnImageThatDoesNotDecode)
{
    activate(QStringLiteral("12c"));
    copySamples(QStringLiteral("12c"));
    const QString form = m_work.file(QStringLiteral("orders.fmb"));
    // The logo replaced by the bytes, saved as the form of the name.
    const auto formWithLogo = [&](const QString &name, const QByteArray &bytes) {
        TOracleModuleLoader loader;
        loader.Load(form);
        TOracleModuleObject *logo = objectNamed(loader, ootD2FFO_GRAPHIC, QStringLiteral("LOGO"));
        EXPECT_NE(logo, nullptr);
        const QString bmp = m_work.file(name + QStringLiteral(".bmp"));
        QFile file(bmp);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (logo && loader.API())
            loader.API()->Graphic_ImportImage(logo->OracleObject(), bmp, D2FC_IMFM_BMP);
        loader.SaveAs(m_work.file(name + QStringLiteral(".fmb")));
        return m_work.file(name + QStringLiteral(".fmb"));
    };
    const auto mainCanvas = [](const QString &file) {
        TOracleModuleLoader loader;
        loader.SetExtractCanvases(true);
        loader.Load(file);
        EXPECT_FALSE(loader.Canvases().empty());
        return loader.Canvases().empty() ? QImage() : loader.Canvases().front()->Image();
    };

    QImage whole(64, 48, QImage::Format_RGB32);
    whole.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(whole.save(&buffer, "BMP"));
    // 54 bytes of headers, then the pixels.
    const QString damaged = formWithLogo(QStringLiteral("damaged"), bytes.left(54 + 10));
    const QString undecodable = formWithLogo(QStringLiteral("undecodable"), QByteArray("not a picture"));

    const QImage first = mainCanvas(damaged);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(mainCanvas(damaged), first);
    EXPECT_EQ(mainCanvas(undecodable), first);
}
