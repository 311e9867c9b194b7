#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;

// A list of equally sized images, each optionally named, as buttons, menus and trees
// draw them. Images are 32-bit with alpha; a disabled form is derived on demand.
class TImageList
{
public:
    TImageList() = default;
    TImageList(int width, int height) : m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }

    // The image at index, a null image outside the list.
    QImage Image(int index) const;
    // The greyed, faded form of an image, as disabled controls show it.
    QImage DisabledImage(int index) const;
    // Every image as an icon with its normal and selected forms, as item views
    // draw them (they draw no other state).
    QList<QIcon> Icons() const;
    QString Name(int index) const { return index >= 0 && index < m_names.size() ? m_names[index] : QString(); }
    int IndexOf(const QString &name) const { return int(m_names.indexOf(name)); }

    void Add(const QImage &image, const QString &name = QString());
    void Replace(int index, const QImage &image);
    // Adds the images of a horizontal strip of squares of the list's size.
    void AddStrip(const QImage &strip);

    // Draws an image with its transparency at (x, y); nothing outside the list.
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

private:
    int m_width = 16;
    int m_height = 16;
    QList<QImage> m_images;
    QStringList m_names;
};
