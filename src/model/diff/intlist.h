#pragma once

#include <QtGlobal>

#include <vector>

// A growable list of 32-bit integers with a separate count and capacity. Add grows
// the capacity by exactly one element when it is full; the storage underneath still
// grows geometrically, so appending stays linear.
class TIntList
{
public:
    // Appends Value and answers its index.
    int Add(qint32 Value);
    // The element at Index; DiffException for an index outside 0 to Count - 1.
    qint32 GetItem(int Index) const;
    void SetItem(int Index, qint32 Value);
    qint32 operator[](int Index) const { return GetItem(Index); }

    // The first element, nullptr when the list is empty.
    const qint32 *ItemList() const;
    qint32 *ItemList();

    int Count() const { return m_count; }
    // A count above the capacity enlarges the array with zeros, so that every
    // counted element exists; a negative count counts as 0.
    void SetCount(int Value);
    int Capacity() const { return int(m_items.size()); }
    // Enlarges the array to Value only when Value exceeds Count.
    void SetCapacity(int Value);

private:
    void checkIndex(int Index) const;

    std::vector<qint32> m_items;
    int m_count = 0;
};
