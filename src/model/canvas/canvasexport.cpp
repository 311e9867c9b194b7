#include "model/canvas/canvasexport.h"

#include "core/system/systemexception.h"

#include <QIODevice>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace canvasexport {

void writeWithQt(const QImage &picture, QIODevice &st, const char *format)
{
    QImageWriter writer(&st, format);
    if (!writer.write(picture))
        throw SystemException(QStringLiteral("Cannot write the %1 picture: %2")
                                  .arg(QString::fromLatin1(format).toUpper(), writer.errorString()));
}

int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

[[noreturn]] void gifFailed(int error)
{
    const char *text = GifErrorString(error);
    throw SystemException(QStringLiteral("Cannot write the GIF picture: %1")
                              .arg(text ? QString::fromLatin1(text) : QString::number(error)));
}

struct GifCloser
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct ColorMapFree
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

using ColorMap = std::unique_ptr<ColorMapObject, ColorMapFree>;

ColorMap makeColorMap(int colours)
{
    ColorMap map(GifMakeMapObject(colours, nullptr));
    if (!map)
        gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);
    return map;
}

// The GIF colour map of the colours, padded with black to the power of two
// (at least 2) that GIF asks for.
ColorMap colourMapOf(const std::vector<GifColorType> &colours)
{
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    ColorMap map = makeColorMap(size);
    for (int k = 0; k < size; ++k)
        map->Colors[k] = k < int(colours.size()) ? colours[size_t(k)] : GifColorType{0, 0, 0};
    return map;
}

// A palette of the picture's own colours when it has at most 256 of them, each
// pixel its colour's index; nullptr for a picture with more. A colour map's size
// is a power of two: the entries past the colours used stay black.
ColorMap exactPalette(const std::vector<GifByteType> &red, const std::vector<GifByteType> &green,
                      const std::vector<GifByteType> &blue, std::vector<GifByteType> &indices)
{
    std::unordered_map<quint32, GifByteType> index;
    std::vector<GifColorType> colours;
    for (size_t i = 0; i < red.size(); ++i) {
        const quint32 key = quint32(red[i]) << 16 | quint32(green[i]) << 8 | blue[i];
        const auto found = index.find(key);
        if (found != index.end()) {
            indices[i] = found->second;
            continue;
        }
        if (colours.size() == 256)
            return nullptr;
        indices[i] = GifByteType(colours.size());
        index.emplace(key, indices[i]);
        colours.push_back({red[i], green[i], blue[i]});
    }
    return colourMapOf(colours);
}

// A palette for a picture of more than 256 colours: its most frequent colours
// exactly (a canvas's background, white, the grey of its controls), the rest of the
// entries from the quantiser over the whole picture; each pixel the index of the
// nearest entry.
ColorMap mixedPalette(int width, int height, std::vector<GifByteType> &red, std::vector<GifByteType> &green,
                      std::vector<GifByteType> &blue, std::vector<GifByteType> &indices)
{
    constexpr size_t exactEntries = 64;
    const auto keyOf = [&](size_t i) { return quint32(red[i]) << 16 | quint32(green[i]) << 8 | blue[i]; };
    std::unordered_map<quint32, size_t> counts;
    for (size_t i = 0; i < red.size(); ++i)
        ++counts[keyOf(i)];
    std::vector<std::pair<quint32, size_t>> frequent(counts.begin(), counts.end());
    const size_t exact = std::min(exactEntries, frequent.size());
    std::partial_sort(frequent.begin(), frequent.begin() + qsizetype(exact), frequent.end(),
                      [](const auto &a, const auto &b) {
                          return a.second != b.second ? a.second > b.second : a.first < b.first;
                      });
    std::vector<GifColorType> colours;
    std::unordered_map<quint32, GifByteType> index;
    const auto add = [&](quint32 key) {
        if (colours.size() < 256 && index.emplace(key, GifByteType(colours.size())).second)
            colours.push_back({GifByteType(key >> 16), GifByteType(key >> 8), GifByteType(key)});
    };
    for (size_t k = 0; k < exact; ++k)
        add(frequent[k].first);
    int quantised = int(256 - colours.size());
    std::vector<GifColorType> quantisedColours(256);
    std::vector<GifByteType> scratch(indices.size());
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &quantised, red.data(), green.data(), blue.data(),
                          scratch.data(), quantisedColours.data()) == GIF_ERROR)
        gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);
    for (int k = 0; k < quantised && k < 256; ++k) {
        const GifColorType &c = quantisedColours[size_t(k)];
        add(quint32(c.Red) << 16 | quint32(c.Green) << 8 | c.Blue);
    }
    // Each colour of the picture goes to its nearest entry, found once.
    std::unordered_map<quint32, GifByteType> nearest;
    for (const auto &[key, count] : counts) {
        const int r = int(key >> 16 & 0xff);
        const int g = int(key >> 8 & 0xff);
        const int b = int(key & 0xff);
        size_t best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (size_t k = 0; k < colours.size() && bestDistance > 0; ++k) {
            const int dr = r - colours[k].Red;
            const int dg = g - colours[k].Green;
            const int db = b - colours[k].Blue;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        nearest.emplace(key, GifByteType(best));
    }
    for (size_t i = 0; i < red.size(); ++i)
        indices[i] = nearest[keyOf(i)];
    return colourMapOf(colours);
}

} // namespace canvasexport

void SaveCanvasAsBMP(const QImage &picture, QIODevice &st)
{
    canvasexport::writeWithQt(picture.convertToFormat(QImage::Format_RGB888), st, "bmp");
}

void SaveCanvasAsJPG(const QImage &picture, QIODevice &st)
{
    canvasexport::writeWithQt(picture.convertToFormat(QImage::Format_RGB888), st, "jpg");
}

void SaveCanvasAsPNG(const QImage &picture, QIODevice &st)
{
    canvasexport::writeWithQt(picture.convertToFormat(QImage::Format_RGB32), st, "png");
}

void SaveCanvasAsGIF(const QImage &picture, QIODevice &st)
{
    using namespace canvasexport;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = std::max(1, rgb.width());
    const int height = std::max(1, rgb.height());
    const size_t count = size_t(width) * size_t(height);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }

    // A canvas seldom has more than 256 colours: those are kept exactly. A picture
    // with more (an image on the canvas) keeps its most frequent colours exactly and
    // the others as near as the quantiser's entries come.
    ColorMap map = exactPalette(red, green, blue, indices);
    if (!map)
        map = mixedPalette(width, height, red, green, blue, indices);

    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&st, writeToDevice, &error));
    if (!gif)
        gifFailed(error);
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        gifFailed(gif->Error);
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(gif.get(), indices.data() + size_t(y) * size_t(width), width) == GIF_ERROR)
            gifFailed(gif->Error);
    GifFileType *raw = gif.release();
    if (EGifCloseFile(raw, &error) == GIF_ERROR)
        gifFailed(error);
}

void LoadPictureWriters()
{
    // Listing the formats written loads every plug-in to ask what it writes.
    QImageWriter::supportedImageFormats();
}
