#include "model/canvas/canvasexport.h"

#include "core/system/systemexception.h"

#include <QIODevice>
#include <QImageWriter>

#include <gif_lib.h>

#include <memory>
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

    int colours = 256;
    std::unique_ptr<ColorMapObject, ColorMapFree> map(GifMakeMapObject(colours, nullptr));
    if (!map)
        gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &colours, red.data(), green.data(), blue.data(),
                          indices.data(), map->Colors) == GIF_ERROR)
        gifFailed(E_GIF_ERR_NOT_ENOUGH_MEM);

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
