/*
 * Keeps pairs of integers searchable from either side. An insertion puts the same pair into two
 * sorted vectors, so a lookup is a binary search while an insertion shifts the elements behind it.
 * A lookup that misses throws through one shared helper, so a caller unsure of a number tests for
 * it first. Single pairs are not removed; the content goes as a whole.
 */
#include "oracleapi/reports/integerlinklist.h"

#include "core/system/systemexception.h"

#include <algorithm>

namespace integerlinklist {

// First position whose key is not below the given key (equal keys go first).
template <typename Key>
std::vector<tdoubleinteger>::const_iterator lowerBound(const std::vector<tdoubleinteger> &list, qint32 key, Key keyOf)
{
    return std::lower_bound(list.begin(), list.end(), key,
                            [&](const tdoubleinteger &pair, qint32 value) { return keyOf(pair) < value; });
}

[[noreturn]] void notFound(qint32 value)
{
    throw SystemException(QStringLiteral("Index for #%1 in linked integer list not found!!!").arg(value));
}

} // namespace integerlinklist

void TIntegerLinkList::Clear()
{
    fCount = 0;
    va1.clear();
    va2.clear();
}

qint32 TIntegerLinkList::Add(qint32 val1, qint32 val2)
{
    using namespace integerlinklist;
    // Resolved before the pair is built, so both vectors store the final number: the third pair
    // added this way gets val2 = 2.
    if (val2 == NextIndex)
        val2 = fCount;
    const tdoubleinteger pair{val1, val2};
    va1.insert(lowerBound(va1, val1, [](const tdoubleinteger &p) { return p.val1; }), pair);
    va2.insert(lowerBound(va2, val2, [](const tdoubleinteger &p) { return p.val2; }), pair);
    ++fCount;
    return val2;
}

qint32 TIntegerLinkList::GetVal2(qint32 val1) const
{
    using namespace integerlinklist;
    const auto it = lowerBound(va1, val1, [](const tdoubleinteger &p) { return p.val1; });
    // The search stops at the next larger key when val1 is absent (5 in {3, 7} stops at 7), so the
    // key must be compared too.
    if (it == va1.end() || it->val1 != val1)
        notFound(val1);
    return it->val2;
}

qint32 TIntegerLinkList::GetVal1(qint32 val2) const
{
    using namespace integerlinklist;
    const auto it = lowerBound(va2, val2, [](const tdoubleinteger &p) { return p.val2; });
    if (it == va2.end() || it->val2 != val2)
        notFound(val2);
    return it->val1;
}

bool TIntegerLinkList::Val2Exists(qint32 val1) const
{
    using namespace integerlinklist;
    const auto it = lowerBound(va1, val1, [](const tdoubleinteger &p) { return p.val1; });
    return it != va1.end() && it->val1 == val1;
}
