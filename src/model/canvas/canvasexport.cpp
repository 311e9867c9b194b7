#include "model/canvas/canvasexport.h"

#include "core/system/systemexception.h"

#include <QIODevice>
#include <QImageWriter>

#include <gif_lib.h>

#include <memory>
#include <unordered_map>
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
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    ColorMap map = makeColorMap(size);
    for (int k = 0; k < size; ++k)
        map->Colors[k] = k < int(colours.size()) ? colours[size_t(k)] : GifColorType{0, 0, 0};
    return map;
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

    // A canvas seldom has more than 256 colours: those are kept exactly. Only a
    // picture with more goes through the quantiser, which keeps five bits of each.
    ColorMap map = exactPalette(red, green, blue, indices);
    if (!map) {
        int colours = 256;
        map = makeColorMap(colours);
        if (GifQuantizeBuffer(unsigned(width), unsigned(height), &colours, red.data(), green.data(), blue.data(),
                              indices.data(), map->Colors) == GIF_ERROR)
            gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);
    }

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
