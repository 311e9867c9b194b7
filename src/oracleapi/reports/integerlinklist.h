#pragma once

#include <QtGlobal>

#include <vector>

// One pair of the two-way map.
struct tdoubleinteger
{
    qint32 val1 = 0;
    qint32 val2 = 0;
};

// A two-way map of integer pairs: va1 is kept sorted by val1 and va2 by val2, so
// both directions are binary searches. In a report, val1 is an item id and val2
// the object's index in the report's object table.
class TIntegerLinkList
{
public:
    // Passed as val2 to Add: the pair takes the current Count as its val2.
    static constexpr qint32 NextIndex = -43545643;

    int Count() const { return fCount; }
    void Clear();
    // Inserts the pair into both arrays at its sorted place, an equal key going
    // before the existing ones. Returns val2.
    qint32 Add(qint32 val1, qint32 val2);
    // The val2 of the first pair with that val1; a plain exception when absent.
    qint32 GetVal2(qint32 val1) const;
    // The val1 of the first pair with that val2; a plain exception when absent.
    qint32 GetVal1(qint32 val2) const;
    // Whether the number occurs as a val1 (callers pass item ids).
    bool Val2Exists(qint32 val1) const;

private:
    int fCount = 0;
    std::vector<tdoubleinteger> va1;
    std::vector<tdoubleinteger> va2;
};
