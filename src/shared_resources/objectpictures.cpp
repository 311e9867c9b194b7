#include "shared_resources/objectpictures.h"

#include "core/system/quelvarexception.h"
#include "shared_resources/formsharedcomponents.h"

#include <QDir>
#include <QSaveFile>

#include <array>
#include <map>
#include <utility>

namespace objectpictures {

constexpr int PictureSize = 16;
constexpr int SubclassOverlayIndex = SubclassOverlayImageIndex;

enum PaletteEntry : quint8 {
    peBackground,
    peOutline,
    peDigit,
    peBody,
    peShade,
    peSignFill,
    peSignOutline,
    peUnused,
};

// 3 x 5 digits, one row a string.
const std::array<const char *, 10 * 5> Digits = {
    "###", "#.#", "#.#", "#.#", "###",  // 0
    ".#.", "##.", ".#.", ".#.", "###",  // 1
    "###", "..#", "###", "#..", "###",  // 2
    "###", "..#", ".##", "..#", "###",  // 3
    "#.#", "#.#", "###", "..#", "..#",  // 4
    "###", "#..", "###", "..#", "###",  // 5
    "###", "#..", "###", "#.#", "###",  // 6
    "###", "..#", ".#.", ".#.", ".#.",  // 7
    "###", "#.#", "###", "#.#", "###",  // 8
    "###", "#.#", "###", "..#", "###",  // 9
};

quint32 rgb(double r, double g, double b)
{
    const auto channel = [](double v) { return quint32(v * 255.0 + 0.5) & 0xFF; };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A colour of fixed saturation and brightness whose hue walks the circle by the
// golden angle, so that neighbouring indexes look clearly different.
quint32 bodyColour(int imageindex, double value)
{
    const double hue = double((imageindex * 137) % 360) / 60.0;
    const double saturation = 0.55;
    const int sector = int(hue);
    const double f = hue - sector;
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    switch (sector % 6) {
    case 0: return rgb(value, t, p);
    case 1: return rgb(q, value, p);
    case 2: return rgb(p, value, t);
    case 3: return rgb(p, q, value);
    case 4: return rgb(t, p, value);
    default: return rgb(value, p, q);
    }
}

TPalettePicture emptyPicture(int imageindex)
{
    TPalettePicture picture;
    picture.Width = PictureSize;
    picture.Height = PictureSize;
    picture.Palette = {0x800080, 0x303030, 0xFFFFFF, bodyColour(imageindex, 0.72), bodyColour(imageindex, 0.55),
                       0xFFB000, 0x704000, 0x000000};
    picture.TransparentIndex = peBackground;
    picture.Pixels.assign(size_t(PictureSize * PictureSize), peBackground);
    return picture;
}

void setPixel(TPalettePicture &picture, int x, int y, quint8 entry)
{
    picture.Pixels[size_t(y * picture.Width + x)] = entry;
}

void drawDigit(TPalettePicture &picture, int digit, int left, int top)
{
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 3; ++column)
            if (Digits[size_t(digit * 5 + row)][column] == '#')
                setPixel(picture, left + column, top + row, peDigit);
}

// The subclass sign: a small framed square in the lower left corner, on nothing.
void drawSubclassSign(TPalettePicture &picture)
{
    for (int y = 10; y < PictureSize; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool edge = x == 0 || x == 5 || y == 10 || y == PictureSize - 1;
            setPixel(picture, x, y, edge ? peSignOutline : peSignFill);
        }
}

// A rounded tile with a shaded lower part and the index in white on it.
void drawTile(TPalettePicture &picture, int imageindex)
{
    const int first = 1;
    const int last = PictureSize - 2;
    for (int y = first; y <= last; ++y)
        for (int x = first; x <= last; ++x) {
            const bool cornerX = x == first || x == last;
            const bool cornerY = y == first || y == last;
            if (cornerX && cornerY)
                continue;
            const bool edge = cornerX || cornerY;
            setPixel(picture, x, y, edge ? peOutline : (y >= 11 ? peShade : peBody));
        }
    const QByteArray number = QByteArray::number(imageindex);
    const int width = int(number.size()) * 4 - 1;
    int left = (PictureSize - width) / 2;
    for (const char digit : number) {
        drawDigit(picture, digit - '0', left, 5);
        left += 4;
    }
}

// Packs variable-width codes into bytes, least significant bit first, as GIF's LZW stream wants.
class CodeWriter
{
public:
    void write(int code, int width)
    {
        m_buffer |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_buffer & 0xFF));
        m_buffer = 0;
        m_bits = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_bits = 0;
};

QByteArray lzwCompress(const std::vector<quint8> &pixels, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    CodeWriter writer;
    std::map<std::pair<int, quint8>, int> table;
    int codeSize = minCodeSize + 1;
    int lastCode = endCode;
    const auto reset = [&] {
        writer.write(clearCode, codeSize);
        table.clear();
        codeSize = minCodeSize + 1;
        lastCode = endCode;
    };
    reset();
    if (pixels.empty()) {
        writer.write(endCode, codeSize);
        return writer.finish();
    }
    int prefix = pixels.front();
    for (size_t i = 1; i < pixels.size(); ++i) {
        const quint8 next = pixels[i];
        const auto found = table.find({prefix, next});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.write(prefix, codeSize);
        table[{prefix, next}] = ++lastCode;
        // The reader widens its codes once its table reaches the current width.
        if (lastCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        if (lastCode == 4095)
            reset();
        prefix = next;
    }
    writer.write(prefix, codeSize);
    writer.write(endCode, codeSize);
    return writer.finish();
}

void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void savePicture(const QString &fn, const TPalettePicture &picture)
{
    QSaveFile file(fn);
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodeGif(picture)) < 0 || !file.commit())
        throw QuelvarException(QStringLiteral("Cannot write %1: %2").arg(fn, file.errorString()));
}

} // namespace objectpictures

QByteArray EncodeGif(const TPalettePicture &picture)
{
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 0xFFFF || picture.Height > 0xFFFF
        || picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height) || picture.Palette.empty()
        || picture.Palette.size() > 256)
        throw QuelvarException(QStringLiteral("Invalid picture for a GIF file"));
    // The colour table holds a power of two entries, at least 4 (LZW needs a code size of 2 or more).
    int tableBits = 2;
    while ((size_t(1) << tableBits) < picture.Palette.size())
        ++tableBits;
    for (const quint8 pixel : picture.Pixels)
        if (pixel >= picture.Palette.size())
            throw QuelvarException(QStringLiteral("Invalid picture for a GIF file"));

    QByteArray out("GIF89a");
    objectpictures::appendWord(out, picture.Width);
    objectpictures::appendWord(out, picture.Height);
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));  // global table, its size
    out.append(char(0));  // background entry
    out.append(char(0));  // no aspect ratio
    for (int i = 0; i < (1 << tableBits); ++i) {
        const quint32 colour = size_t(i) < picture.Palette.size() ? picture.Palette[size_t(i)] : 0;
        out.append(char((colour >> 16) & 0xFF));
        out.append(char((colour >> 8) & 0xFF));
        out.append(char(colour & 0xFF));
    }
    if (picture.TransparentIndex >= 0) {
        out.append("\x21\xF9\x04\x01", 4);  // graphic control: transparent entry given
        objectpictures::appendWord(out, 0);
        out.append(char(picture.TransparentIndex));
        out.append(char(0));
    }
    out.append(char(0x2C));
    objectpictures::appendWord(out, 0);
    objectpictures::appendWord(out, 0);
    objectpictures::appendWord(out, picture.Width);
    objectpictures::appendWord(out, picture.Height);
    out.append(char(0));  // no local table, not interlaced
    out.append(char(tableBits));
    const QByteArray data = objectpictures::lzwCompress(picture.Pixels, tableBits);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

TPalettePicture ObjectTypePicture(int imageindex)
{
    TPalettePicture picture = objectpictures::emptyPicture(imageindex);
    if (imageindex == objectpictures::SubclassOverlayIndex)
        objectpictures::drawSubclassSign(picture);
    else
        objectpictures::drawTile(picture, imageindex);
    return picture;
}

TPalettePicture SubclassedObjectTypePicture(int imageindex)
{
    TPalettePicture picture = ObjectTypePicture(imageindex);
    const TPalettePicture sign = ObjectTypePicture(objectpictures::SubclassOverlayIndex);
    for (size_t i = 0; i < picture.Pixels.size(); ++i)
        if (sign.Pixels[i] != sign.TransparentIndex)
            picture.Pixels[i] = sign.Pixels[i];
    return picture;
}

void WriteObjectTypePictures(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw QuelvarException(QStringLiteral("Cannot create folder %1").arg(folder));
    const TFormSharedComponents &components = FormSharedComponents();
    const int count = components.ImageListFormsReportsSubclassIndex();
    const QDir dir(folder);
    for (int i = 0; i < count; ++i) {
        objectpictures::savePicture(dir.filePath(components.GetImageFilename(i)), ObjectTypePicture(i));
        objectpictures::savePicture(dir.filePath(components.GetImageFilename(i + count)),
                                    SubclassedObjectTypePicture(i));
    }
}
