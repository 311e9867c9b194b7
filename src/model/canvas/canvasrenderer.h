#pragma once

#include "model/canvas/canvasfonts.h"
#include "model/canvas/canvaspaint.h"
#include "model/canvas/canvassource.h"
#include "model/canvas/canvasunits.h"

#include <QFontMetrics>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <deque>
#include <utility>

class QPainter;
class TOracleModuleHost;

// Paints one canvas, or one tab page of a tab canvas, as the form looks at design
// time: the background, the boilerplate graphics, then the items with their prompts
// and the blocks' scroll bars, and for a tab page the tab strip around it. Every
// property is read through the host when it is needed; nothing is cached.
class TOracleCanvasRenderer
{
public:
    // tab is 0 for an ordinary canvas.
    TOracleCanvasRenderer(TOracleModuleHost &host, TOracleCanvasSource &source, const TOracleCanvasUnits &units,
                          qint64 canvas, qint64 tab);

    QImage Render();

private:
    // --- property reads; a property the Forms version lacks reads as empty
    QVariant value(qint64 obj, qint32 prop);
    int num(qint64 obj, qint32 prop) { return value(obj, prop).toInt(); }
    double real(qint64 obj, qint32 prop) { return value(obj, prop).toDouble(); }
    QString text(qint64 obj, qint32 prop) { return value(obj, prop).toString(); }
    bool flag(qint64 obj, qint32 prop) { return value(obj, prop).toBool(); }
    qint64 handle(qint64 obj, qint32 prop) { return value(obj, prop).toLongLong(); }
    // The palette colour a colour property names, else the default.
    quint32 color(qint64 obj, qint32 prop, quint32 defColor);
    QList<qint64> chain(qint64 obj, qint32 prop);
    // Scaled position and size.
    QRect rectOf(qint64 obj);
    // The font of one property family: prefix is "FONT", "GRA_FONT", "FRAME_TTL_FONT"
    // or "PRMPT_FONT"; the colour property and its default come with it.
    TOracleCanvasFont fontOf(qint64 obj, const char *prefix, qint32 colorProp);
    // The numbers of a family's name, size, style and weight properties, looked up by
    // name once per renderer.
    struct FontProperties
    {
        qint32 name;
        qint32 size;
        qint32 style;
        qint32 weight;
    };
    const FontProperties &fontProperties(const char *prefix);
    QFontMetrics metrics(const QFont &font) const;
    // The text in the colour at a base line, without background.
    void drawText(const QFont &font, quint32 color, const QPointF &baseline, const QString &s);
    // The text on one line, centred in the rectangle.
    void drawTextCentred(const QFont &font, quint32 color, const QRectF &r, const QString &s);
    // The rectangle cut at the picture's right and bottom edges.
    QRect cutToPicture(QRect r) const;

    // --- graphics
    struct Graphic
    {
        qint64 obj = 0;
        QRect rect;
        QPointF centre;
        double angle = 0;  // degrees
        int lineWidth = 1;
        QString dash;
        quint32 fill = 0;
        quint32 edge = 0;
    };
    Graphic graphicOf(qint64 obj);
    QPointF rotated(const Graphic &g, const QPointF &pt) const;
    QPolygonF rotated(const Graphic &g, const QPolygonF &pts) const;
    void fillAndOutline(const Graphic &g, const QPolygonF &fillPoints, const QPolygonF &outline, bool closed,
                        const QString &dash);
    void drawGraphic(qint64 obj);
    void drawLine(const Graphic &g);
    void drawArrowHead(const QPointF &tip, const QPointF &towards, quint32 color);
    void drawRect(const Graphic &g);
    void drawRoundRect(const Graphic &g);
    void drawArc(const Graphic &g);
    void drawPolygon(const Graphic &g);
    void drawImage(const Graphic &g);
    void drawFrame(const Graphic &g);
    void drawTextGraphic(const Graphic &g);
    void drawPlainGraphicText(const Graphic &g);

    // --- items, prompts and scroll bars
    void drawItem(qint64 item);
    void drawPrompt(qint64 item, const QRect &itemRect);
    void drawCheckLabel(const QRect &r, const TOracleCanvasFont &font, const QString &label, bool radio);
    void drawRadioGroup(qint64 group, const QRect &groupRect, int record, int step, bool horizontal);
    void drawTree(const QRect &r);
    void drawPlaceholder(const QRect &r, const char *resource);
    void drawScrollBar(qint64 block);

    // --- tab strip
    void drawTabStrip();

    TOracleModuleHost &m_host;
    TOracleCanvasSource &m_source;
    TOracleCanvasUnits m_units;
    qint64 m_canvas;
    qint64 m_tab;
    QImage m_image;
    QPainter *m_painter = nullptr;
    // By family prefix; a deque keeps the numbers handed out where they are.
    std::deque<std::pair<const char *, FontProperties>> m_fontProperties;
};
