#pragma once

// Variant arrays in the language. An array whose indexes start at 0 is a plain
// list of variants; one created with another low bound keeps that bound beside
// its elements, as its own kind of variant. An array of several dimensions is
// a list of lists, each list with the bound of its dimension. Code that only
// wants the elements reads either kind through QVariant::toList().

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QVariantList>

#include <utility>

namespace script {

struct VariantArray
{
    QVariantList items;
    qint64 lowBound = 0;
    friend bool operator==(const VariantArray &a, const VariantArray &b)
    {
        return a.lowBound == b.lowBound && a.items == b.items;
    }
};

// Whether the variant holds a variant array of either kind.
bool isVariantArray(const QVariant &v);
// The elements of the array's first dimension; none when it is not an array.
QVariantList variantArrayItems(const QVariant &v);
// The low bound of the array's first dimension; 0 when it is not an array.
qint64 variantArrayLowBound(const QVariant &v);
// The array's elements for writing one in place; nullptr when it is not an array.
QVariantList *variantArrayItemsForWrite(QVariant &v);
// An array of the elements whose first index is lowBound.
QVariant makeVariantArray(QVariantList items, qint64 lowBound);
// The same array, its elements replaced and its low bound kept.
QVariant withVariantArrayItems(const QVariant &array, QVariantList items);
// A new array with one dimension per pair of bounds (low, high), every
// element a copy of `element`. The bounds must be in order.
QVariant makeVariantArray(const QList<std::pair<qint64, qint64>> &bounds, const QVariant &element);

} // namespace script

Q_DECLARE_METATYPE(script::VariantArray)
