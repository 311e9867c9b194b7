/*
 * Treats the size of m_items as the capacity and m_count as the part in use; index checks go by
 * m_count, so spare slots cannot be reached by index.
 */
#include "model/diff/intlist.h"

#include "model/diff/diffexception.h"

#include <QString>

#include <algorithm>

int TIntList::Add(qint32 Value)
{
    if (m_count >= Capacity())
        m_items.resize(size_t(m_count) + 1);
    m_items[size_t(m_count)] = Value;
    return m_count++;
}

void TIntList::checkIndex(int Index) const
{
    if (Index < 0 || Index >= m_count)
        throw DiffException(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

qint32 TIntList::GetItem(int Index) const
{
    checkIndex(Index);
    return m_items[size_t(Index)];
}

void TIntList::SetItem(int Index, qint32 Value)
{
    checkIndex(Index);
    m_items[size_t(Index)] = Value;
}

const qint32 *TIntList::ItemList() const
{
    return m_count > 0 ? m_items.data() : nullptr;
}

qint32 *TIntList::ItemList()
{
    return m_count > 0 ? m_items.data() : nullptr;
}

void TIntList::SetCount(int Value)
{
    // Lowering the count keeps the stored values, and raising it again within the capacity brings
    // them back.
    m_count = std::max(Value, 0);
    if (m_count > Capacity())
        m_items.resize(size_t(m_count));
}

void TIntList::SetCapacity(int Value)
{
    // This can also shrink the array: with count 3 and capacity 10, a Value of 5 cuts the capacity
    // to 5.
    if (Value > m_count)
        m_items.resize(size_t(Value));
}
