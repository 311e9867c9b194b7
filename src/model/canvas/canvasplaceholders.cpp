#include "model/canvas/canvasplaceholders.h"

#include "model/canvas/canvasresample.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <mutex>
#include <utility>

namespace canvasplaceholders {

const QColor Ink(60, 60, 60);

// The fill is needed because a new QImage starts with undefined pixels.
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QImage bean()
{
    QImage img = blank(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The move has to come before the turn, so that the bean turns about the middle of the
    // picture; the coordinates below are relative to that point.
    p.translate(24, 24);
    p.rotate(-30);
    p.setPen(QPen(QColor(70, 40, 20), 2));
    p.setBrush(QColor(150, 90, 45));
    p.drawEllipse(QRectF(-14, -20, 28, 40));
    QPainterPath groove;
    groove.moveTo(0, -18);
    groove.cubicTo(-7, -6, 7, 6, 0, 18);
    p.setBrush(Qt::NoBrush);
    p.drawPath(groove);
    return img;
}

QImage picture()
{
    QImage img = blank(48, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 2));
    p.setBrush(QColor(200, 225, 250));
    p.drawRect(QRectF(2, 2, 44, 36));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 40));
    p.drawEllipse(QRectF(30, 7, 9, 9));
    p.setBrush(QColor(70, 140, 70));
    p.drawPolygon(QPolygonF({QPointF(3, 37), QPointF(18, 16), QPointF(28, 28), QPointF(34, 22), QPointF(45, 37)}));
    return img;
}

QImage chart()
{
    QImage img = blank(48, 48);
    QPainter p(&img);
    p.fillRect(QRect(4, 4, 2, 40), Ink);
    p.fillRect(QRect(4, 42, 40, 2), Ink);
    const QColor colours[] = {QColor(70, 110, 190), QColor(200, 80, 60), QColor(90, 160, 80), QColor(220, 170, 50)};
    const int heights[] = {18, 30, 12, 24};
    // The bars stand on the axis at y 42, 7 wide with gaps of 2: the third starts at x 27 and y
    // 30. Both arrays need an entry for each bar.
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(9 + i * 9, 42 - heights[i], 7, heights[i]), colours[i]);
    return img;
}

QImage control()
{
    QImage img = blank(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 2));
    // A box seen from above the front left corner.
    p.setBrush(QColor(235, 215, 160));
    // The three faces share their corners, such as (30, 16), so a corner has to be moved in each
    // face that uses it.
    p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(30, 16), QPointF(30, 42), QPointF(6, 42)}));
    p.setBrush(QColor(210, 185, 120));
    p.drawPolygon(QPolygonF({QPointF(30, 16), QPointF(42, 6), QPointF(42, 32), QPointF(30, 42)}));
    p.setBrush(QColor(245, 232, 195));
    p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(18, 6), QPointF(42, 6), QPointF(30, 16)}));
    return img;
}

QImage sound()
{
    QImage img = blank(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 2));
    p.setBrush(QColor(120, 120, 120));
    p.drawPolygon(QPolygonF({QPointF(6, 18), QPointF(14, 18), QPointF(24, 8), QPointF(24, 40), QPointF(14, 30),
                             QPointF(6, 30)}));
    p.setBrush(Qt::NoBrush);
    // The arcs run from -50 to 50 degrees, opening to the right, and their rectangles are all
    // centred on y 24, the middle of the speaker.
    p.drawArc(QRectF(20, 16, 12, 16), -50 * 16, 100 * 16);
    p.drawArc(QRectF(18, 10, 22, 28), -50 * 16, 100 * 16);
    p.drawArc(QRectF(16, 4, 30, 40), -50 * 16, 100 * 16);
    return img;
}

QImage tree()
{
    // A tree list of eight rows: nodes with connecting lines.
    QImage img = blank(48, 64);
    QPainter p(&img);
    const int indents[] = {0, 1, 2, 2, 1, 2, 0, 1};
    for (int row = 0; row < 8; ++row) {
        // The third row, with indent 2, has its node at x 24 and y 18 and its text line from 32.
        // The text lines all end at 46, so deeper rows have shorter ones.
        const int x = 4 + indents[row] * 10;
        const int y = 2 + row * 8;
        if (indents[row] > 0)
            p.fillRect(QRect(x - 6, y + 3, 6, 1), Ink);
        p.fillRect(QRect(x, y, 6, 6), QColor(230, 190, 80));
        p.fillRect(QRect(x + 8, y + 2, 46 - (x + 8), 2), Ink);
    }
    p.fillRect(QRect(8, 8, 1, 52), QColor(150, 150, 150));
    return img;
}

} // namespace canvasplaceholders

QImage CanvasPlaceholderPicture(const QString &name)
{
    using namespace canvasplaceholders;
    static std::mutex lock;
    static QHash<QString, QImage> cache;
    // Taken before the emptiness test, so that two threads cannot fill the cache at once.
    const std::lock_guard<std::mutex> guard(lock);
    if (cache.isEmpty()) {
        cache.insert(QStringLiteral("VIVERER_JAVABEAN"), bean());
        cache.insert(QStringLiteral("VIVERER_IMAGE"), picture());
        cache.insert(QStringLiteral("VIVERER_CHART"), chart());
        cache.insert(QStringLiteral("VIVERER_OCXOLE"), control());
        cache.insert(QStringLiteral("VIVERER_SOUND"), sound());
        cache.insert(QStringLiteral("VIVERER_TREE"), tree());
    }
    return cache.value(name);
}

QImage CanvasPlaceholderPictureSized(const QString &name, const QSize &size)
{
    // Few names and sizes come up; a run that somehow asks for many starts over
    // rather than grow without bound.
    constexpr qsizetype keptPictures = 256;
    static std::mutex lock;
    static QHash<std::pair<QString, std::pair<int, int>>, QImage> cache;
    const auto key = std::pair(name, std::pair(size.width(), size.height()));
    {
        // Held just for the lookup, so other threads need not wait for the resampling. Two threads
        // may then both make the same picture, and the later insert replaces an equal one.
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto found = cache.constFind(key); found != cache.constEnd())
            return *found;
    }
    const QImage picture = CanvasPlaceholderPicture(name);
    const QImage sized = picture.isNull() ? QImage() : LanczosResample(picture, size);
    const std::lock_guard<std::mutex> guard(lock);
    // Images already handed out stay valid after the clear, since QImage shares its pixels by
    // reference count.
    if (cache.size() >= keptPictures)
        cache.clear();
    cache.insert(key, sized);
    return sized;
}
