/*
 * Turns what each canvas is drawn from into a byte string, so that two canvases can be compared by
 * comparing bytes. The part common to all canvases is written once and copied to the front of each
 * string, followed by the canvas's own tree and its pictures. A walk over the module's other
 * objects then appends each one that names a canvas to that canvas's string. Canvases whose
 * pictures could not be had are emptied last.
 */
#include "model/canvas/canvasinputs.h"

#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "model/tree/objecttypes.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <exception>

#include <vector>

namespace canvasinputs {

// The value after its type: numbers and flags as they are (cheaper than as text, and
// as exact), everything else as its text.
void writeValue(QDataStream &out, const QVariant &value)
{
    // The type goes first so that values with the same text stay apart: the number 1 and the text
    // "1" give different bytes.
    const int type = value.typeId();
    out << qint32(type);
    switch (type) {
    case QMetaType::QByteArray: out << value.toByteArray(); break;
    case QMetaType::Int: out << qint32(value.toInt()); break;
    case QMetaType::LongLong: out << qint64(value.toLongLong()); break;
    case QMetaType::Bool: out << value.toBool(); break;
    default: out << value.toString(); break;
    }
}

void writeOwn(QDataStream &out, const TOracleModuleObject &object)
{
    // A module's name is its file's, which nothing drawn shows: equal canvases of
    // modules in other files have equal inputs.
    const bool module = object.ObjectType() == ootD2FFO_FORM_MODULE;
    out << qint32(object.ObjectType()) << (module ? QString() : object.UniqueName());
    const auto &properties = object.Properties();
    // The count marks where the properties end, so they cannot run into the bytes that follow.
    out << quint32(properties.size());
    for (const auto &property : properties) {
        out << property->d2xp();
        writeValue(out, property->Value());
    }
}

// Writes the object, then its children depth first. The type and child count ahead of each node's
// children keep the nesting readable from the bytes: two siblings differ from a child with a child
// of its own.
void writeTree(QDataStream &out, const TOracleModuleObject &object)
{
    writeOwn(out, object);
    for (const auto &node : object.Nodes()) {
        out << qint32(node->ObjectType()) << quint32(node->Objects().size());
        for (const auto &child : node->Objects())
            writeTree(out, *child);
    }
}

// An image graphic is drawn from its picture, which the tree does not hold.
bool isImage(const TOracleModuleObject &object)
{
    // With a negative constant no graphic counts as an image, whatever its type property holds.
    if (D2FC_GRTY_IMAGE < 0)
        return false;
    const TOracleModuleProperty *type = object.GetProperty(D2FP_GRAPHICS_TYP);
    return type && type->Value().toInt() == D2FC_GRTY_IMAGE;
}

// The image graphics at and below the object, in tree order.
void collectImages(const TOracleModuleObject &object, std::vector<const TOracleModuleObject *> &images)
{
    if (isImage(object))
        images.push_back(&object);
    for (const auto &node : object.Nodes())
        for (const auto &child : node->Objects())
            collectImages(*child, images);
}

// The picture's size, format, colours and pixels; false for no picture.
bool writePicture(QDataStream &out, const QImage &picture)
{
    if (picture.isNull())
        return false;
    out << qint32(picture.width()) << qint32(picture.height()) << qint32(picture.format()) << picture.colorTable();
    // Only the bytes that hold pixels are written, since a scan line may end in padding that would
    // make equal pictures differ. Three pixels of 24 bits take (72 + 7) / 8 = 9 bytes of a 12-byte
    // line.
    const int lineBytes = (picture.width() * picture.depth() + 7) / 8;
    for (int y = 0; y < picture.height(); ++y)
        out.writeRawData(reinterpret_cast<const char *>(picture.constScanLine(y)), lineBytes);
    return true;
}

// Objects whose properties apply to what other objects draw.
bool isShared(TOracleObjectType type)
{
    // These go into the inputs of every canvas, so the walk leaves them out.
    return type == ootD2FFO_COORD || type == ootD2FFO_VIS_ATTR || type == ootD2FFO_PROP_CLASS;
}

struct Walk
{
    // Keyed by display name in upper case; lookups must convert their text the same way.
    QHash<QString, const TOracleModuleObject *> canvasesByName;
    // The lengths of the canvases' names: most texts are no name by their length alone
    // (a text of ASCII letters keeps its length in upper case).
    QSet<qsizetype> nameLengths;
    // Borrowed from CanvasDrawingInputs, which has made an entry for each canvas before the walk
    // starts.
    std::unordered_map<const TOracleModuleObject *, QByteArray> *inputs;

    // Appends the object once for each property that names a canvas, then goes on to its children
    // even after a match, as they may name a canvas themselves.
    void visit(const TOracleModuleObject &object)
    {
        for (const auto &property : object.Properties()) {
            if (property->Value().typeId() != QMetaType::QString)
                continue;
            const QString value = property->Value().toString();
            // Spares most texts the upper-case copy and the lookup. Texts with other than ASCII
            // characters are always looked up, because upper case can lengthen them: "ß" becomes
            // "SS".
            if (!nameLengths.contains(value.size())
                && std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; }))
                continue;
            const auto named = canvasesByName.constFind(value.toUpper());
            if (named == canvasesByName.constEnd())
                continue;
            QByteArray &bytes = (*inputs)[*named];
            // Append keeps the shared part and whatever earlier objects have added.
            QDataStream out(&bytes, QIODevice::Append);
            out << property->d2xp();
            // Only the owner's own properties are taken; its whole tree would bring in siblings
            // that may have nothing to do with this canvas.
            if (const TOracleModuleObject *owner = object.ParentObject())
                writeOwn(out, *owner);
            writeTree(out, object);
        }
        for (const auto &node : object.Nodes())
            for (const auto &child : node->Objects())
                visit(*child);
    }
};

} // namespace canvasinputs

std::unordered_map<const TOracleModuleObject *, QByteArray> CanvasDrawingInputs(const TOracleModuleObject &module)
{
    // The empty function gives no pictures, so each canvas with an image graphic ends with empty
    // inputs.
    return CanvasDrawingInputs(module, {});
}

std::unordered_map<const TOracleModuleObject *, QByteArray>
CanvasDrawingInputs(const TOracleModuleObject &module,
                    const std::function<QImage(const TOracleModuleObject &graphic)> &imageOf)
{
    using namespace canvasinputs;
    std::unordered_map<const TOracleModuleObject *, QByteArray> inputs;
    const TOracleModuleNode *canvasList = module.NodeByType(ootD2FFO_CANVAS);
    if (!canvasList)
        return inputs;
    QByteArray shared;
    {
        // The block ends the stream before the bytes are copied.
        QDataStream out(&shared, QIODevice::WriteOnly);
        writeOwn(out, module);
        for (const auto &node : module.Nodes())
            if (isShared(node->ObjectType()))
                for (const auto &object : node->Objects())
                    writeTree(out, *object);
    }
    Walk walk{{}, {}, &inputs};
    std::vector<const TOracleModuleObject *> withImages;
    for (const auto &canvas : canvasList->Objects()) {
        QByteArray &bytes = inputs[canvas.get()];
        // Must come before the stream is opened, which then writes on from the end of the shared
        // part.
        bytes = shared;
        QDataStream out(&bytes, QIODevice::Append);
        writeTree(out, *canvas);
        const QString name = canvas->GetDisplayName().toUpper();
        walk.canvasesByName.insert(name, canvas.get());
        walk.nameLengths.insert(name.size());
        std::vector<const TOracleModuleObject *> images;
        collectImages(*canvas, images);
        // Starts false without an image source. The first picture that is null or raises ends the
        // loop; what was written up to then is dropped with the rest of the canvas's bytes below.
        bool pictured = bool(imageOf);
        for (const TOracleModuleObject *image : images) {
            if (!pictured)
                break;
            try {
                pictured = writePicture(out, imageOf(*image));
            } catch (const std::exception &) {
                pictured = false;
            }
        }
        if (!pictured && !images.empty())
            withImages.push_back(canvas.get());
    }
    // Runs after the loop above because an object may name any canvas, so all names must be
    // registered first.
    for (const auto &node : module.Nodes())
        if (node.get() != canvasList && !isShared(node->ObjectType()))
            for (const auto &object : node->Objects())
                walk.visit(*object);
    // Clearing has to wait for the walk, which could otherwise append to an emptied entry and make
    // it look like usable inputs.
    for (const TOracleModuleObject *canvas : withImages)
        inputs[canvas].clear();
    return inputs;
}
