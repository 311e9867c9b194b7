/*
 * Builds and reads the two forms of variant array. New arrays pass through the makeVariantArray
 * that takes items and a low bound, which picks the form, and the readers tell the forms apart by
 * the type stored in the variant.
 */
#include "script/engine/variantarray.h"

namespace script {

namespace {

// QVariant::toList() and conversions to a list of a bounded array give its
// elements, so code that does not care for the bounds keeps working.
void registerArrayConversions()
{
    static const bool registered = [] {
        QMetaType::registerConverter<VariantArray, QVariantList>([](const VariantArray &a) { return a.items; });
        return true;
    }();
    (void)registered;
}

bool isBoundedArray(const QVariant &v)
{
    return v.typeId() == qMetaTypeId<VariantArray>();
}

// Recurses one dimension per call and returns the element itself past the last one. Bounds (1, 2)
// and (0, 1) give a bounded array of two items, each a plain list of two elements.
QVariant makeArrayDimension(const QList<std::pair<qint64, qint64>> &bounds, qsizetype at, const QVariant &element)
{
    if (at >= bounds.size())
        return element;
    QVariantList items;
    for (qint64 i = bounds.at(at).first; i <= bounds.at(at).second; ++i)
        items.append(makeArrayDimension(bounds, at + 1, element));
    return makeVariantArray(std::move(items), bounds.at(at).first);
}

} // namespace

bool isVariantArray(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList || isBoundedArray(v);
}

QVariantList variantArrayItems(const QVariant &v)
{
    if (isBoundedArray(v))
        return static_cast<const VariantArray *>(v.constData())->items;
    if (v.typeId() == QMetaType::QVariantList)
        return v.toList();
    return {};
}

qint64 variantArrayLowBound(const QVariant &v)
{
    return isBoundedArray(v) ? static_cast<const VariantArray *>(v.constData())->lowBound : 0;
}

// Taking the data for writing detaches the variant from its copies, so a write does not reach
// them. The pointer belongs to v and must not be used after v is reassigned or destroyed.
QVariantList *variantArrayItemsForWrite(QVariant &v)
{
    if (isBoundedArray(v))
        return &static_cast<VariantArray *>(v.data())->items;
    if (v.typeId() == QMetaType::QVariantList)
        return static_cast<QVariantList *>(v.data());
    return nullptr;
}

QVariant makeVariantArray(QVariantList items, qint64 lowBound)
{
    if (lowBound == 0)
        return QVariant(std::move(items));
    registerArrayConversions();
    return QVariant::fromValue(VariantArray{std::move(items), lowBound});
}

QVariant withVariantArrayItems(const QVariant &array, QVariantList items)
{
    return makeVariantArray(std::move(items), variantArrayLowBound(array));
}

QVariant makeVariantArray(const QList<std::pair<qint64, qint64>> &bounds, const QVariant &element)
{
    return makeArrayDimension(bounds, 0, element);
}

} // namespace script
