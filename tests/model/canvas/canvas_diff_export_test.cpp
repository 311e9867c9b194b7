// Difference maps, overlays, stretched drawing and the picture exports.

#include "canvasform.h"
#include "test_support.h"
#include "model/canvas/canvasdiff.h"
#include "model/canvas/canvasexport.h"
#include "model/canvas/canvasresample.h"
#include "core/system/systemexception.h"

#include <QBuffer>
#include <QPainter>

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace canvastest {

// An opaque picture with a few colours, so that every export keeps it recognisable.
QImage sample(int width = 30, int height = 20)
{
    // At the default 30 x 20 the blue covers x 0 to 14 and y 0 to 9, the red x 15 to 29 and y 10
    // to 19, and the other two quarters stay grey. The tests below pick their points by this
    // layout.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(240, 240, 240));
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::blue);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::red);
    return image;
}

int countPixels(const QImage &image, QRgb value)
{
    // The comparison takes in alpha as well, so a value of 0 counts only wholly transparent
    // pixels.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == value)
                ++count;
    return count;
}

TEST(CanvasDiff, IdenticalPicturesHaveNoDifference)
{
    // Each call of sample() paints a new picture, so equality has to come from the pixels and not
    // from shared image data.
    const QImage a = sample();
    EXPECT_FALSE(CanvasImagesDiffer(a, sample()));
    const QImage map = CanvasDiffMap(a, sample());
    EXPECT_EQ(map.size(), a.size());
    // Without a difference the map is transparent throughout: all 30 * 20 = 600 pixels are 0.
    EXPECT_EQ(countPixels(map, 0), a.width() * a.height());
    EXPECT_FALSE(CanvasImagesDiffer(CanvasCompareTo(a, sample()), a));
}

TEST(CanvasDiff, SizesAndSinglePixels)
{
    struct Case
    {
        const char *what;
        QImage other;
        // The map takes the larger width and the larger height of the two pictures, so a 20 x 20
        // picture against 30 x 20 still gives 30 x 20.
        QSize mapSize;
        int marked;
        QRect markedArea;  // every marked pixel lies here
    };
    QImage onePixel = sample();
    onePixel.setPixel(7, 3, qRgb(1, 2, 3));
    QImage alphaOnly = sample();
    alphaOnly.setPixel(4, 4, qRgba(240, 240, 240, 254));
    const Case cases[] = {
        {"ten pixels wider", sample(40, 20), {40, 20}, 10 * 20, QRect(30, 0, 10, 20)},
        {"five pixels higher", sample(30, 25), {30, 25}, 30 * 5, QRect(0, 20, 30, 5)},
        // The other side: this picture's pixels without a counterpart are marked too.
        {"ten pixels narrower", sample(20, 20), {30, 20}, 10 * 20, QRect(20, 0, 10, 20)},
        {"one changed pixel", onePixel, {30, 20}, 1, QRect(7, 3, 1, 1)},
        {"alpha only", alphaOnly, {30, 20}, 1, QRect(4, 4, 1, 1)},
    };
    // The wider and higher samples repeat the first picture's quarters at other
    // places; compare against a plain picture so that only the sizes count.
    for (const Case &c : cases) {
        // The single-pixel cases keep the 30 x 20 size and are compared with sample() itself; the
        // others are repainted in one colour along with the base.
        const bool sizeCase = c.other.size() != QSize(30, 20);
        QImage base(30, 20, QImage::Format_ARGB32);
        base.fill(qRgb(9, 9, 9));
        QImage other = c.other;
        if (sizeCase)
            other.fill(qRgb(9, 9, 9));
        // One branch is a named image and the other a temporary, so the expression yields a
        // temporary image. Binding it to the const reference keeps it alive until the end of this
        // pass of the loop.
        const QImage &self = sizeCase ? base : sample();
        EXPECT_TRUE(CanvasImagesDiffer(self, other)) << c.what;
        const QImage map = CanvasDiffMap(self, other);
        EXPECT_EQ(map.size(), c.mapSize) << c.what;
        EXPECT_EQ(countPixels(map, CanvasDefaultDiffColor), c.marked) << c.what;
        // The count over the whole map and the count inside the area must both equal the expected
        // number. Together they prove that no marked pixel lies outside the area.
        EXPECT_EQ(countPixels(map.copy(c.markedArea), CanvasDefaultDiffColor), c.marked) << c.what;
    }
}

TEST(CanvasDiff, OverlayTintsOnlyChangedPixels)
{
    const QImage a = sample();
    QImage b = a;
    b.setPixel(20, 15, qRgb(0, 0, 0));  // on the red quarter
    b.setPixel(2, 2, qRgb(0, 0, 0));    // on the blue quarter
    // The tint goes over the first picture's pixels, not over the black ones set in b. At (2, 2)
    // red becomes 255 * 80 / 255 = 80 and blue 255 * 175 / 255 = 175; over black, blue would be 0.
    // The margin of 1 allows for rounding.
    const QImage overlay = CanvasCompareTo(a, b);
    // Red at 80/255 over the picture's own colour.
    auto blend = [](int over, int under) { return (over * 80 + under * 175) / 255; };
    const QRgb tintedBlue = overlay.pixel(2, 2);
    EXPECT_NEAR(qRed(tintedBlue), blend(255, 0), 1);
    EXPECT_NEAR(qBlue(tintedBlue), blend(0, 255), 1);
    EXPECT_EQ(qAlpha(tintedBlue), 255);
    EXPECT_NEAR(qGreen(overlay.pixel(20, 15)), 0, 1);
    for (const QPoint &pt : {QPoint(0, 0), QPoint(29, 19), QPoint(3, 2)})
        EXPECT_EQ(overlay.pixel(pt), a.pixel(pt));

    // Beyond the first picture the overlay is the colour alone on transparency.
    const QImage wider = CanvasCompareTo(a, sample(32, 20), qRgba(0, 255, 0, 128));
    // Column 31 exists only in the 32-pixel-wide picture. Its grey must not show through: the
    // result is exactly the colour passed in, with its alpha of 128.
    EXPECT_EQ(wider.pixel(31, 0), qRgba(0, 255, 0, 128));
}

// Reads a GIF from memory with giflib.
int readFromBuffer(GifFileType *gif, GifByteType *data, int length)
{
    // UserData is the pointer that decodeGif hands to DGifOpen, so it has to be a QBuffer.
    auto *buffer = static_cast<QBuffer *>(gif->UserData);
    return int(buffer->read(reinterpret_cast<char *>(data), length));
}

QImage decodeGif(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, since QBuffer ignores setData while it is
    // open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType *gif = DGifOpen(&buffer, readFromBuffer, &error);
    if (!gif)
        return QImage();
    QImage image;
    // Anything but a readable GIF with exactly one frame leaves the image null, which the callers
    // notice as a null image or a wrong size.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage &frame = gif->SavedImages[0];
        // A frame's own colour table takes precedence over the one shared by the whole file.
        const ColorMapObject *map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        image = QImage(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
        for (int y = 0; y < gif->SHeight; ++y)
            for (int x = 0; x < gif->SWidth; ++x) {
                // RasterBits holds one palette index per pixel. Stepping by the screen width is
                // right only for a frame that covers the whole screen.
                const GifColorType &c = map->Colors[frame.RasterBits[y * gif->SWidth + x]];
                image.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
    }
    // Closing also frees the frames and colour tables, so the pixels have to be copied into the
    // image before this.
    DGifCloseFile(gif, &error);
    return image;
}

TEST(CanvasExport, EveryFormatWritesAtTheStreamPositionAndReadsBack)
{
    const QImage picture = sample();
    struct Case
    {
        const char *format;
        void (*save)(const QImage &, QIODevice &);
        int tolerance;  // per channel: GIF keeps five bits of each, JPEG loses a little
    };
    const Case cases[] = {{"BMP", SaveCanvasAsBMP, 0},
                          {"PNG", SaveCanvasAsPNG, 0},
                          {"GIF", SaveCanvasAsGIF, 8},
                          {"JPG", SaveCanvasAsJPG, 40}};
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // Four bytes ahead of the picture show that an export starts at the current position and
        // leaves earlier data alone. What follows them must decode as a complete file by itself.
        buffer.write("HEAD");
        c.save(picture, buffer);
        // The device belongs to the caller, so an export must not close it.
        EXPECT_TRUE(buffer.isOpen()) << c.format;
        const QByteArray bytes = buffer.data();
        ASSERT_TRUE(bytes.startsWith("HEAD")) << c.format;
        const QByteArray file = bytes.mid(4);
        const QImage back = QLatin1String(c.format) == QLatin1String("GIF")
                                ? decodeGif(file)
                                : QImage::fromData(file, c.format);
        ASSERT_FALSE(back.isNull()) << c.format;
        EXPECT_EQ(back.size(), picture.size()) << c.format;
        EXPECT_FALSE(back.hasAlphaChannel()) << c.format;
        // These points lie inside the blue, the red and a grey quarter, away from the borders
        // where JPEG would smear the colours.
        for (const QPoint &pt : {QPoint(2, 2), QPoint(27, 17), QPoint(27, 2)}) {
            const QRgb want = picture.pixel(pt);
            const QRgb got = back.pixel(pt);
            EXPECT_NEAR(qRed(got), qRed(want), c.tolerance) << c.format;
            EXPECT_NEAR(qGreen(got), qGreen(want), c.tolerance) << c.format;
            EXPECT_NEAR(qBlue(got), qBlue(want), c.tolerance) << c.format;
        }
        if (QLatin1String(c.format) == QLatin1String("BMP")) {
            EXPECT_EQ(file.left(2), QByteArray("BM"));
            // The BMP header stores this as a 16-bit little-endian number at offset 28: low byte
            // 24 and high byte 0 give 24.
            EXPECT_EQ(quint8(file[28]) | quint8(file[29]) << 8, 24) << "bits per pixel";
        }
    }
}

// A GIF keeps every colour exactly while the picture has no more than its
// palette holds (white stays white); only a picture with more is quantised.
TEST(CanvasExport, GifKeepsTheExactColoursThatFitItsPalette)
{
    // 256 colours just fill a palette and must come back exactly; 257 * 4 = 1028 are too many, so
    // an error of up to 32 per channel is allowed.
    const struct
    {
        int colours;
        int tolerance;
    } cases[] = {{1, 0}, {3, 0}, {256, 0}, {257 * 4, 32}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colours);
        // White first, then greys and colours a quantiser would merge or move.
        QImage picture(64, (c.colours + 63) / 64, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Every k gives a new colour. Since 37 is odd, green alone differs for all k below 256,
        // and k % 7 in red separates the larger ones. For 1028 colours the picture has (1028 + 63)
        // / 64 = 17 rows, and the 60 pixels left over stay white.
        for (int k = 1; k < c.colours; ++k)
            picture.setPixel(k % 64, k / 64, qRgb(255 - k % 7, (k * 37) % 256, (k * 11) % 256));
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        SaveCanvasAsGIF(picture, buffer);
        const QImage back = decodeGif(buffer.data());
        ASSERT_EQ(back.size(), picture.size());
        int worst = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb want = picture.pixel(x, y);
                const QRgb got = back.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                  std::abs(qBlue(got) - qBlue(want))});
            }
        EXPECT_LE(worst, c.tolerance);
        if (c.tolerance == 0) {
            EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
        }
    }
}

// A canvas with an image has more colours than a palette holds: its frequent
// colours (white, the grey of its controls) stay exact, the image's as near as the
// quantiser comes.
TEST(CanvasExport, GifKeepsTheFrequentColoursOfAPictureWithMoreThanItsPaletteExact)
{
    // Of the 9600 pixels 2400 turn grey and 1200 become gradient colours that occur once each,
    // which leaves 6000 white. That makes 1202 colours, far more than the 256 of a palette.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, y, qRgb(192, 192, 192));
    // The image: 40 x 30 colours of a gradient.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(70 + x, 5 + y, qRgb(x * 6, y * 8, 255 - x * 3));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveCanvasAsGIF(picture, buffer);
    const QImage back = decodeGif(buffer.data());
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(back.pixel(119, 79), qRgb(255, 255, 255));
    EXPECT_EQ(back.pixel(10, 60), qRgb(192, 192, 192));
    // Only the gradient's rectangle, x 70 to 109 and y 5 to 34, is measured with a tolerance;
    // white and grey were checked for equality above.
    int worst = 0;
    for (int y = 5; y < 35; ++y)
        for (int x = 70; x < 110; ++x) {
            const QRgb want = picture.pixel(x, y);
            const QRgb got = back.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                              std::abs(qBlue(got) - qBlue(want))});
        }
    EXPECT_LE(worst, 32);
}

TEST(CanvasExport, AFailedWriteRaises)
{
    testsupport::TempDir dir;
    QFile readOnly(dir.write(QStringLiteral("picture"), "old"));
    // A device opened only for reading refuses every write, which makes each exporter fail without
    // needing a full disk or special permissions.
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    for (auto save : {SaveCanvasAsBMP, SaveCanvasAsGIF, SaveCanvasAsJPG, SaveCanvasAsPNG})
        EXPECT_THROW(save(sample(), readOnly), SystemException);
    // The failed exports must also leave the old content as it was.
    EXPECT_EQ(testsupport::readAll(readOnly.fileName()), QByteArray("old"));
}

TEST(CanvasStretch, OneToOneOrResampled)
{
    CanvasForm f;
    const auto canvas = f.render(f.addCanvas(QStringLiteral("C"), QSizeF(20, 10), QStringLiteral("blue")));
    QImage target(60, 40, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        // The inner block ends the painter before the target's pixels are read below.
        QPainter p(&target);
        canvas->DrawStretchedTo(p, QRect(0, 0, 20, 10));
        // This rectangle is twice as wide and three times as high as the canvas, so it cannot be
        // copied one to one as the first can.
        canvas->DrawStretchedTo(p, QRect(20, 10, 40, 30));
    }
    EXPECT_FALSE(CanvasImagesDiffer(target.copy(0, 0, 20, 10), canvas->Image()));
    // A plain picture stays plain when resampled: no ringing at its edges.
    for (const QPoint &pt : {QPoint(20, 10), QPoint(59, 39), QPoint(40, 25)})
        EXPECT_EQ(rgbAt(target, pt.x(), pt.y()), 0x0000FFu);
    // This point lies left of the second rectangle and below the first, so it shows that drawing
    // stays within the given rectangles.
    EXPECT_EQ(rgbAt(target, 19, 39), 0xFFFFFFu);
    // A default QSize is invalid, and resampling to it yields a null image.
    EXPECT_TRUE(LanczosResample(canvas->Image(), QSize()).isNull());
}

} // namespace canvastest
