/*
 * Keeps pictures by index, with a name stored beside each. Images are converted to ARGB32 as they
 * enter, and reading an index out of range gives a null image, which Draw skips.
 */
#include "shared_resources/imagelist.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>

QImage TImageList::Image(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images[index] : QImage();
}

QImage TImageList::DisabledImage(int index) const
{
    QImage image = Image(index);
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Light grey and half transparent, so the form reads as unavailable on
            // light and dark backgrounds.
            const int light = 128 + grey / 2;
            // The grey stays within a byte: 0 gives 128, and 255 gives 128 + 127 = 255. An opaque
            // pixel ends with alpha 127.
            line[x] = qRgba(light, light, light, qAlpha(line[x]) / 2);
        }
    }
    return image;
}

void TImageList::Add(const QImage &image, const QString &name)
{
    m_images.append(image.convertToFormat(QImage::Format_ARGB32));
    m_names.append(name);
}

void TImageList::Replace(int index, const QImage &image)
{
    if (index >= 0 && index < m_images.size())
        m_images[index] = image.convertToFormat(QImage::Format_ARGB32);
}

void TImageList::AddStrip(const QImage &strip)
{
    // Takes whole cells only: a strip 50 wide with cells of 16 gives three images and drops 2
    // columns. The width must be above zero, or the loop would not end.
    for (int x = 0; x + m_width <= strip.width(); x += m_width)
        Add(strip.copy(QRect(x, 0, m_width, m_height)));
}

void TImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    const QImage image = enabled ? Image(index) : DisabledImage(index);
    if (!image.isNull())
        painter.drawImage(x, y, image);
}

QList<QIcon> TImageList::Icons() const
{
    QList<QIcon> icons;
    icons.reserve(m_images.size());
    for (const QImage &image : m_images) {
        const QPixmap pixmap = QPixmap::fromImage(image);
        QIcon icon;
        icon.addPixmap(pixmap, QIcon::Normal);
        // Without its own Selected pixmap, Qt would derive a tinted one for selected items.
        icon.addPixmap(pixmap, QIcon::Selected);
        icons.append(icon);
    }
    return icons;
}
