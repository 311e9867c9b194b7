#pragma once

#include "shared_resources/tcolor.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QWidget>

class QPainter;
class QPaintEvent;

// The base of every painted panel: the whole panel is drawn by DrawPanel into an
// image the size of the control and copied to the screen in one step; nothing is
// erased first, so nothing flickers. Descendants paint the parent's image under
// themselves (DrawParentImage) where they want to look see-through.
class TOwnerDrawPanel : public QWidget
{
    Q_OBJECT

public:
    enum TBorderStyle { bsNone, bsSingle };

    explicit TOwnerDrawPanel(QWidget *parent = nullptr);

    TColor Color1() const { return m_color1; }
    void setColor1(TColor value);
    TColor Color2() const { return m_color2; }
    void setColor2(TColor value);
    TColor Color3() const { return m_color3; }
    void setColor3(TColor value);
    TColor Color4() const { return m_color4; }
    void setColor4(TColor value);
    TColor BorderColor() const { return m_borderColor; }
    void setBorderColor(TColor value);
    quint8 Opacity() const { return m_opacity; }
    void setOpacity(quint8 value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle value);

    // The panel as it paints itself, without its children.
    QImage PanelImage();

    // A vertical gradient over the client from Color1 at the top to Color2 at the
    // bottom; the colours taken as stored, a system colour not looked up.
    void WinGradient(QPainter &canvas);
    // A gloss gradient from Color1 over Color2 (see GlassGradientColumn).
    void GlassGradient(QPainter &canvas);
    // A vertical gloss (Color1, Color2) blended with a horizontal gradient from
    // Color3 to Color4.
    void VistaGradient(QPainter &canvas);
    // The parent's image under the control, tinted toward Color1 (without src) or
    // blended with src, by Opacity; drawn at (0, 0) on dst.
    void Alpha(const QImage *src, QPainter &dst);

protected:
    // Paints the whole panel into canvas, an image of the control's size; the base
    // paints nothing.
    virtual void DrawPanel(QPainter &canvas);
    // Paints the parent's own painting (its background and its paint, not its other
    // children) under the control into canvas; nothing without a parent.
    void DrawParentImage(QPainter &canvas);

    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_color1 = 0xFFFFFF;
    TColor m_color2 = 0xC0C0C0;
    TColor m_color3 = 0x00FFFF;
    TColor m_color4 = 0x808000;
    TColor m_borderColor = 0x0000FF;
    quint8 m_opacity = 255;
    TBorderStyle m_borderStyle = bsNone;
};

// Paints the part of control's parent under the control into canvas: the parent's
// background and its own painting, not its children; nothing without a parent.
void PaintParentImage(QWidget &control, QPainter &canvas);

// The colour of a TColor value taken as stored: red from the low byte, even for a
// system colour.
QRgb StoredColorRgb(TColor color);

// The 1-pixel column that GlassGradient stretches over a client of clientHeight rows:
// clientHeight - 1 colours.
QList<QRgb> GlassGradientColumn(QRgb c1, QRgb c2, int clientHeight);
// The colours of VistaGradient's vertical gloss for a client of height rows.
QList<QRgb> VistaGradientColumn(QRgb c1, QRgb c2, int height);
// VistaGradient's image of a client of the given size.
QImage VistaGradientImage(QRgb c1, QRgb c2, QRgb c3, QRgb c4, int width, int height);
// Alpha's mix of one channel: toward a colour channel k, or with a source channel.
int AlphaChannel(int parent, int k, int opacity);

// Moves every pixel of the rectangle (edges included, clipped to the image) toward
// color by alpha of 255, rounding halves to even.
void BlendBitmapRect(QImage &bitmap, int left, int top, int right, int bottom, TColor color, int alpha);
// The same on the image a canvas paints on.
void BlendRect(QPainter &canvas, int left, int top, int right, int bottom, TColor color, int alpha);

// A dotted line in RGB 230,230,228 from one point to the other, the end point not drawn.
void DrawDottedLine(QPainter &canvas, QPoint from, QPoint to);
// The point of a circle at angle degrees, y growing downwards, rounded to whole pixels.
QPoint ArcPoint(int x, int y, int radius, double angle);
// The arc of the circle around (x, y) counter-clockwise from the radial through the
// point at angleA to the radial through the point at angleB.
void DrawArc(QPainter &canvas, int x, int y, int radius, double angleA, double angleB);
// The start and the span (degrees, counter-clockwise as the screen shows it) of that arc.
std::pair<double, double> ArcAngles(int x, int y, int radius, double angleA, double angleB);

// The compiled-in picture of a name; raises QuelvarException "Resource NAME not
// found" when there is none.
QImage LoadJPGImageFromResource(const QString &ResName);
