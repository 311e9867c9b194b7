#include "model/canvas/canvasinputs.h"

#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "model/tree/objecttypes.h"
#include "oracleapi/metadata/formsconstants.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <vector>

namespace canvasinputs {

// The value after its type: numbers and flags as they are (cheaper than as text, and
// as exact), everything else as its text.
void writeValue(QDataStream &out, const QVariant &value)
{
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
    out << qint32(object.ObjectType()) << object.UniqueName();
    const auto &properties = object.Properties();
    out << quint32(properties.size());
    for (const auto &property : properties) {
        out << property->d2xp();
        writeValue(out, property->Value());
    }
}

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
bool holdsImage(const TOracleModuleObject &object)
{
    if (D2FC_GRTY_IMAGE >= 0)
        if (const TOracleModuleProperty *type = object.GetProperty(D2FP_GRAPHICS_TYP);
            type && type->Value().toInt() == D2FC_GRTY_IMAGE)
            return true;
    for (const auto &node : object.Nodes())
        for (const auto &child : node->Objects())
            if (holdsImage(*child))
                return true;
    return false;
}

// Objects whose properties apply to what other objects draw.
bool isShared(TOracleObjectType type)
{
    return type == ootD2FFO_COORD || type == ootD2FFO_VIS_ATTR || type == ootD2FFO_PROP_CLASS;
}

struct Walk
{
    QHash<QString, const TOracleModuleObject *> canvasesByName;
    std::unordered_map<const TOracleModuleObject *, QByteArray> *inputs;

    void visit(const TOracleModuleObject &object)
    {
        for (const auto &property : object.Properties()) {
            if (property->Value().typeId() != QMetaType::QString)
                continue;
            const auto named = canvasesByName.constFind(property->Value().toString().toUpper());
            if (named == canvasesByName.constEnd())
                continue;
            QByteArray &bytes = (*inputs)[*named];
            QDataStream out(&bytes, QIODevice::Append);
            out << property->d2xp();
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
    using namespace canvasinputs;
    std::unordered_map<const TOracleModuleObject *, QByteArray> inputs;
    const TOracleModuleNode *canvasList = module.NodeByType(ootD2FFO_CANVAS);
    if (!canvasList)
        return inputs;
    QByteArray shared;
    {
        QDataStream out(&shared, QIODevice::WriteOnly);
        writeOwn(out, module);
        for (const auto &node : module.Nodes())
            if (isShared(node->ObjectType()))
                for (const auto &object : node->Objects())
                    writeTree(out, *object);
    }
    Walk walk{{}, &inputs};
    std::vector<const TOracleModuleObject *> withImages;
    for (const auto &canvas : canvasList->Objects()) {
        QByteArray &bytes = inputs[canvas.get()];
        bytes = shared;
        QDataStream out(&bytes, QIODevice::Append);
        writeTree(out, *canvas);
        walk.canvasesByName.insert(canvas->GetDisplayName().toUpper(), canvas.get());
        if (holdsImage(*canvas))
            withImages.push_back(canvas.get());
    }
    for (const auto &node : module.Nodes())
        if (node.get() != canvasList && !isShared(node->ObjectType()))
            for (const auto &object : node->Objects())
                walk.visit(*object);
    for (const TOracleModuleObject *canvas : withImages)
        inputs[canvas].clear();
    return inputs;
}
