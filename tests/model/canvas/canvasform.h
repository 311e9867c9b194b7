#pragma once

// A form for the rendering tests: a module tree with one canvas list, a fake host
// holding the property values and a fake canvas source listing what each canvas
// shows. Positions and sizes are given in the module's unit (pixels unless a test
// chooses another).

#include "../tree/fakemodulehost.h"
#include "model/canvas/canvascolors.h"
#include "model/canvas/modulecanvas.h"

#include <QImage>
#include <QRect>

#include <map>
#include <memory>

namespace canvastest {

using treetest::FakeModuleHost;

class FakeCanvasSource : public TOracleCanvasSource
{
public:
    TOracleObjectList GetCanvasItems(qint64 cnv, qint64 tab) override { return shown[{cnv, tab}]; }
    qint32 GetObjectType(qint64 obj) override { return types.at(obj); }
    TOracleBlockItemType GetItemType(qint64 itm) override { return kinds.at(itm); }
    QImage GetGraphicImage(qint64 graphic) override
    {
        const auto it = images.find(graphic);
        if (it == images.end())
            throw std::runtime_error("failed to export graphic");
        return it->second;
    }
    quint32 TryGetColorByName(const QString &name, quint32 defColor) override
    {
        const auto it = palette.find(name.toUpper());
        return it == palette.end() ? defColor : it->second;
    }

    std::map<std::pair<qint64, qint64>, TOracleObjectList> shown;
    std::map<qint64, qint32> types;
    std::map<qint64, TOracleBlockItemType> kinds;
    std::map<qint64, QImage> images;
    std::map<QString, quint32> palette{{QStringLiteral("RED"), 0x0000FF},     {QStringLiteral("GREEN"), 0x00FF00},
                                       {QStringLiteral("BLUE"), 0xFF0000},    {QStringLiteral("YELLOW"), 0x00FFFF},
                                       {QStringLiteral("BLACK"), 0x000000},   {QStringLiteral("WHITE"), 0xFFFFFF},
                                       {QStringLiteral("GRAY"), 0xC0C0C0},    {QStringLiteral("DARKBLUE"), 0x800000},
                                       {QStringLiteral("CYAN"), 0xFFFF00},    {QStringLiteral("MAGENTA"), 0xFF00FF}};
};

class CanvasForm
{
public:
    // A form whose coordinate object has the given unit, or a form without one.
    explicit CanvasForm(TOracleModuleCoordType unit = omcPixel, bool withCoordinateObject = true)
    {
        treetest::loadMetadata11g();
        root = std::make_unique<TOracleModuleFile>(&host, 1);
        root->SetObjectType(ootD2FFO_FORM_MODULE);
        if (withCoordinateObject)
            setUnit(unit);
        canvases = root->AddNode(ootD2FFO_CANVAS, D2FP_CANVAS);
    }

    // Sets the coordinate object's unit.
    void setUnit(TOracleModuleCoordType unit)
    {
        if (!coord) {
            TOracleModuleNode *node = root->AddNode(ootD2FFO_COORD, 0);
            coord = node->AddObject(2);
            coord->SetObjectType(ootD2FFO_COORD);
        }
        const std::map<TOracleModuleCoordType, qint32> units = {
            {omcPixel, D2FC_REUN_PIXEL}, {omcPoint, D2FC_REUN_POINT}, {omcInch, D2FC_REUN_INCH},
            {omcDeciPoint, D2FC_REUN_DECIPOINT}, {omcCentimeter, D2FC_REUN_CENTIMETER}};
        const bool character = unit == omcCharacter;
        set(2, D2FP_COORD_SYS, character ? TryGetConstantValue(QStringLiteral("D2FC_COSY_CHARACTER")) : D2FC_COSY_REAL);
        set(2, D2FP_REAL_UNIT, character ? D2FC_REUN_POINT : units.at(unit));
    }

    // Copies the coordinate object's values into the tree, as a loader extracts them.
    void extractCoordinates()
    {
        for (qint32 prop : {D2FP_COORD_SYS, D2FP_REAL_UNIT})
            coord->AddProperty(prop, host.values[{2, prop}]);
    }

    void set(qint64 obj, qint32 prop, const QVariant &value) { host.values[{obj, prop}] = value; }
    void setRect(qint64 obj, const QRectF &r)
    {
        set(obj, D2FP_X_POS, r.x());
        set(obj, D2FP_Y_POS, r.y());
        set(obj, D2FP_WIDTH, r.width());
        set(obj, D2FP_HEIGHT, r.height());
    }

    TOracleModuleObject *addCanvas(const QString &name, const QSizeF &size, const QString &background = QString())
    {
        TOracleModuleObject *canvas = addTreeObject(canvases, name);
        set(canvas->OracleObject(), D2FP_WIDTH, size.width());
        set(canvas->OracleObject(), D2FP_HEIGHT, size.height());
        if (!background.isEmpty())
            set(canvas->OracleObject(), D2FP_BACK_COLOR, background);
        return canvas;
    }

    TOracleModuleObject *addTabPage(TOracleModuleObject *canvas, const QString &name, const QString &label)
    {
        TOracleModuleNode *node = canvas->Nodes().empty() ? canvas->AddNode(ootD2FFO_TAB_PAGE, D2FP_TAB_PAGE)
                                                           : canvas->Nodes().front().get();
        TOracleModuleObject *page = addTreeObject(node, name);
        set(page->OracleObject(), D2FP_LABEL, label);
        host.subObjects[{canvas->OracleObject(), D2FP_TAB_PAGE}].append({name, page->OracleObject()});
        return page;
    }

    // A graphic shown on the canvas (or tab page) with its type and rectangle.
    qint64 addGraphic(qint64 shownOn, qint32 graphicsType, const QRectF &r, qint64 canvas = 0)
    {
        const qint64 g = show(shownOn, D2FFO_GRAPHIC, canvas);
        set(g, D2FP_GRAPHICS_TYP, graphicsType);
        setRect(g, r);
        return g;
    }

    // A block with its record count and orientation.
    qint64 addBlock(int records = 1, bool horizontal = false, double distance = 0)
    {
        const qint64 b = next++;
        source.types[b] = D2FFO_BLOCK;
        set(b, D2FP_RECS_DISP_COUNT, records);
        set(b, D2FP_REC_ORNT, horizontal ? D2FC_REOR_HORIZONTAL : D2FC_REOR_VERTICAL);
        set(b, D2FP_DIST_BTWN_RECS, distance);
        return b;
    }

    // A visible item of the block shown on the canvas (or tab page).
    qint64 addItem(qint64 shownOn, qint64 block, TOracleBlockItemType kind, const QRectF &r, qint64 canvas = 0)
    {
        const qint64 i = show(shownOn, D2FFO_ITEM, canvas);
        source.kinds[i] = kind;
        set(i, D2FP_OWNER, block);
        set(i, D2FP_VISIBLE, true);
        set(i, D2FP_BEVEL, D2FC_BEST_LOWERED);
        setRect(i, r);
        return i;
    }

    // A prompt on the edge of an item.
    void setPrompt(qint64 item, const QString &text, qint32 edge, qint32 align = D2FC_ALIG_START,
                   qint32 display = D2FC_PRDI_FIRST, double attachOffset = 2, double alignOffset = 0)
    {
        set(item, D2FP_PRMPT, text);
        set(item, D2FP_PRMPT_ATT_EDGE, edge);
        set(item, D2FP_PRMPT_ALIGN, align);
        set(item, D2FP_PRMPT_DISP_STY, display);
        set(item, D2FP_PRMPT_ATT_OFST, attachOffset);
        set(item, D2FP_PRMPT_ALIGN_OFST, alignOffset);
        set(item, D2FP_PRMPT_JST, D2FC_HOJU_LEFT);
    }

    // A radio button of a radio group item.
    qint64 addRadioButton(qint64 group, const QString &label, const QRectF &r)
    {
        const qint64 rb = next++;
        set(rb, D2FP_LABEL, label);
        set(rb, D2FP_OWNER, group);
        set(rb, D2FP_FILL_PAT, QStringLiteral("solid"));
        setRect(rb, r);
        host.subObjects[{group, D2FP_RAD_BUT}].append({label, rb});
        return rb;
    }

    // A chain entry (text line, text segment, polygon point) under its owner.
    qint64 addChild(qint64 owner, qint32 chainProp)
    {
        const qint64 child = next++;
        host.subObjects[{owner, chainProp}].append({QString(), child});
        return child;
    }

    std::unique_ptr<TOracleModuleCanvas> render(TOracleModuleObject *canvas, TOracleModuleObject *tab = nullptr)
    {
        return std::make_unique<TOracleModuleCanvas>(canvas, tab, source);
    }

    FakeModuleHost host;
    FakeCanvasSource source;
    std::unique_ptr<TOracleModuleFile> root;
    TOracleModuleObject *coord = nullptr;
    TOracleModuleNode *canvases = nullptr;
    qint64 next = 1000;

private:
    TOracleModuleObject *addTreeObject(TOracleModuleNode *node, const QString &name)
    {
        TOracleModuleObject *object = node->AddObject(next++);
        object->SetObjectType(node->ObjectType());
        host.names[object->OracleObject()] = name;
        set(object->OracleObject(), D2FP_NAME, name);
        object->AddProperty(D2FP_NAME, name);
        return object;
    }

    // An object listed among what the canvas shows: on an ordinary canvas shownOn is
    // the canvas and tab 0; on a tab page shownOn is the page and canvas its canvas.
    qint64 show(qint64 shownOn, qint32 type, qint64 canvas)
    {
        const qint64 obj = next++;
        source.types[obj] = type;
        const std::pair<qint64, qint64> key = canvas ? std::pair{canvas, shownOn} : std::pair{shownOn, qint64(0)};
        source.shown[key].append({QString(), obj});
        return obj;
    }
};

// The canvas background of the fixed system colours.
inline constexpr QRgb ButtonFace = 0xF0F0F0;

// The colour of a pixel without its alpha, as 0xRRGGBB.
inline QRgb rgbAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace canvastest
