// The GIF pictures of object-type images that HTML reports show: each file reads
// back, through an independent GIF reader, as exactly the picture that was drawn.

#include "core/system/quelvarexception.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/objectpictures.h"
#include "test_support.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <array>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// Decodes GIF bytes and checks every pixel against the picture's palette entry.
void expectReadsBackAs(const QByteArray &gif, const TPalettePicture &picture, const std::string &what)
{
    // The buffer is handed over unopened; QImageReader opens a closed device for reading by
    // itself.
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "gif");
    // Converting a null image gives another null image, so a failed read still reaches the check
    // below, which prints the reader's error.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << what << ": " << reader.errorString().toStdString();
    // The loop takes its ranges from the picture, so a size mismatch has to stop here. ASSERT
    // leaves only this helper; the caller's loop goes on with its next picture.
    ASSERT_EQ(image.width(), picture.Width) << what;
    ASSERT_EQ(image.height(), picture.Height) << what;
    int wrong = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const quint8 entry = picture.Pixels[size_t(y * picture.Width + x)];
            const QRgb pixel = image.pixel(x, y);
            const bool transparent = entry == picture.TransparentIndex;
            // For the transparent entry only alpha 0 counts, whatever colour lies under it. Other
            // pixels must be fully opaque and match the palette's colour in the low 24 bits.
            const bool same = transparent ? qAlpha(pixel) == 0
                                          : qAlpha(pixel) == 255 && (pixel & 0xFFFFFF) == picture.Palette[entry];
            // Each bad pixel is counted but only the first three are printed, so a broken encoder
            // does not flood the log.
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// A picture whose pixels follow a pseudo-random walk over the palette, so that the
// compressor meets many new sequences.
TPalettePicture noisePicture(int width, int height, int colours)
{
    TPalettePicture picture;
    picture.Width = width;
    picture.Height = height;
    // Entry 2 becomes 0x020406. Entry 255 comes to 0x010100FD, and the mask cuts it to 0x0100FD so
    // that it stays a 24-bit colour.
    for (int i = 0; i < colours; ++i)
        picture.Palette.push_back(quint32(i * 0x010203) & 0xFFFFFF);
    // The fixed seed makes every run produce the same picture, so a failure can be repeated.
    quint32 state = 12345;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the lowest bit of such a generator merely alternates.
        // The first state shifted down is 54236, which gives entry 1 of 5 colours or entry 220 of
        // 256.
        picture.Pixels.push_back(quint8((state >> 16) % quint32(colours)));
    }
    return picture;
}

} // namespace

TEST(ObjectPictures, EncodedPicturesReadBackPixelForPixel)
{
    TPalettePicture single;
    single.Width = 1;
    single.Height = 1;
    single.Palette = {0x123456};
    single.Pixels = {0};
    TPalettePicture flat = noisePicture(40, 30, 2);
    // Overwriting the noise leaves a palette of two colours with all 1200 pixels on entry 1.
    std::fill(flat.Pixels.begin(), flat.Pixels.end(), quint8(1));
    const std::pair<const char *, TPalettePicture> cases[] = {
        {"one pixel, one colour", single},
        {"one colour over many pixels (long runs)", flat},
        {"two colours", noisePicture(17, 9, 2)},
        {"code width grows to 12 bits and the table restarts", noisePicture(256, 200, 256)},
        {"odd palette size", noisePicture(64, 64, 5)},
        {"object-type picture", ObjectTypePicture(42)},
        {"subclassed object-type picture", SubclassedObjectTypePicture(7)},
    };
    for (const auto &[what, picture] : cases)
        expectReadsBackAs(EncodeGif(picture), picture, what);
}

TEST(ObjectPictures, InvalidPicturesAreRefused)
{
    // Three colours allow entries 0 to 2, so 3 is the first value outside. The other bad picture
    // has 15 pixels where 4 x 4 needs 16.
    TPalettePicture outOfPalette = noisePicture(4, 4, 3);
    outOfPalette.Pixels[5] = 3;
    TPalettePicture shortPixels = noisePicture(4, 4, 3);
    shortPixels.Pixels.pop_back();
    const std::pair<const char *, TPalettePicture> cases[] = {
        {"empty", TPalettePicture()},
        {"pixel outside the palette", outOfPalette},
        {"fewer pixels than the size", shortPixels},
    };
    for (const auto &c : cases)
        testsupport::expectRaises<QuelvarException>([&] { EncodeGif(c.second); },
                                                    QStringLiteral("Invalid picture for a GIF file"), c.first);
}

TEST(ObjectPictures, EveryImageAndSubclassedCopyIsWrittenAndDiffers)
{
    const testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("HTMLPictures"));
    WriteObjectTypePictures(folder);
    const TFormSharedComponents &components = FormSharedComponents();
    // The first 99 indexes are the plain images and the next 99 their subclassed copies, so index
    // 100 is the copy of image 1. The file names and the loop below both follow this split.
    const int count = components.ImageListFormsReportsSubclassIndex();
    EXPECT_EQ(count, 99);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2 * count);
    QSet<QByteArray> distinct;
    for (int i = 0; i < 2 * count; ++i) {
        const QString name = components.GetImageFilename(i);
        const QByteArray gif = testsupport::readAll(QDir(folder).filePath(name));
        const TPalettePicture picture = i < count ? ObjectTypePicture(i) : SubclassedObjectTypePicture(i - count);
        expectReadsBackAs(gif, picture, name.toStdString());
        // Whole files are compared, so the set ends up with 197 entries for 198 files.
        distinct.insert(gif);
    }
    // The overlay image is its own subclassed copy; every other picture is unique.
    EXPECT_EQ(distinct.size(), 2 * count - 1);
}

namespace {

// The hue that most of a picture's strongly coloured pixels have, -1 when none.
int dominantHue(const TPalettePicture &picture)
{
    std::array<int, 36> buckets{};
    for (const quint8 entry : picture.Pixels) {
        if (entry == picture.TransparentIndex)
            continue;
        const QColor colour = QColor::fromRgb(QRgb(picture.Palette[entry]));
        // Grey, pale and very dark pixels have no vote. This also keeps out colours without a hue,
        // for which hsvHue() gives -1 and the division would land in bucket 0.
        if (colour.hsvSaturation() >= 100 && colour.value() >= 80)
            ++buckets[size_t(colour.hsvHue() / 10)];
    }
    const auto most = std::max_element(buckets.begin(), buckets.end());
    // The answer is the middle of a ten-degree bucket: hue 127 falls in bucket 12 and is returned
    // as 125. On a tie the lower hue wins.
    return *most == 0 ? -1 : int(most - buckets.begin()) * 10 + 5;
}

} // namespace

TEST(ObjectPictures, TheStatePicturesShowWhatTheyMean)
{
    // Batch items and compared files show these: error, success, warning, processing.
    const struct
    {
        int index;
        const char *meaning;
        int lowHue;
        int highHue;
    } states[] = {
        {89, "error (red)", 350, 370},
        {90, "success (green)", 90, 150},
        {91, "warning (yellow)", 35, 65},
        {92, "processing (blue)", 190, 250},
    };
    QSet<QByteArray> distinct;
    for (const auto &state : states) {
        const TPalettePicture picture = ObjectTypePicture(state.index);
        int hue = dominantHue(picture);
        // Red lies on both sides of 0 degrees. Lifting 5 to 365 lets one range, 350 to 370, accept
        // it together with 355. A result of -1 is left alone and fails the lower bound.
        if (hue >= 0 && hue < 20)
            hue += 360;
        EXPECT_GE(hue, state.lowHue) << state.meaning;
        EXPECT_LE(hue, state.highHue) << state.meaning;
        distinct.insert(EncodeGif(picture));
    }
    EXPECT_EQ(distinct.size(), qsizetype(std::size(states)));
}
