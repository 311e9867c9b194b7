#pragma once

// Scans of UTF-16 text sixteen units at a time, for the passes over whole program texts
// that a search makes (line starts, comment markers, surrogates).

#include <QStringView>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace unitscan {

// The index of the first unit at or after `from` that is one of `units`; -1 when none.
template <typename... Units>
qsizetype indexOfAny(QStringView text, qsizetype from, Units... units)
{
    static_assert(sizeof...(Units) > 0);
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    const auto found = [&](qsizetype at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(units))))), ...);
        return any;
    };
    // Sixteen units a step: the two blocks' marks packed to one bit a unit.
    for (; i + 16 <= n; i += 16)
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(found(i), found(i + 8)))))
            return i + std::countr_zero(mask);
    for (; i + 8 <= n; i += 8)
        if (const unsigned mask = unsigned(_mm_movemask_epi8(found(i))))
            return i + std::countr_zero(mask) / 2;
#endif
    for (; i < n; ++i)
        if (((data[i] == char16_t(units)) || ...))
            return i;
    return -1;
}

// Calls visit(index) for every unit that is one of `units`, in order, until visit
// returns false.
template <typename Visit, typename... Units>
void forEachIndexOfAny(QStringView text, Visit visit, Units... units)
{
    static_assert(sizeof...(Units) > 0);
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const auto marks = [&](qsizetype at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(units))))), ...);
        return any;
    };
    // Sixteen units a step, the two blocks' marks packed to one bit a unit.
    for (; i + 16 <= n; i += 16)
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(marks(i), marks(i + 8)))); mask != 0;
             mask &= mask - 1)
            if (!visit(i + std::countr_zero(mask)))
                return;
#endif
    for (; i < n; ++i)
        if (((data[i] == char16_t(units)) || ...) && !visit(i))
            return;
}

// Calls visit(index) for every unit equal to `unit`, in order, until visit returns false.
template <typename Visit>
void forEachIndexOf(QStringView text, char16_t unit, Visit visit)
{
    forEachIndexOfAny(text, visit, unit);
}

// The number of bits set in a 16-bit mask. Without a target that has the instruction,
// std::popcount is a library call: this is a handful of operations inline.
constexpr int bitCount16(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return int((mask + (mask >> 8)) & 0x1Fu);
}

// How many units of text[from, to) equal `unit`: eight units a step, the matches added
// up in the lanes of a register and not looked at one by one, so that a count of line
// breaks costs a fraction of a visit to each.
inline qsizetype countOf(QStringView text, qsizetype from, qsizetype to, char16_t unit)
{
    const char16_t *data = text.utf16();
    qsizetype i = std::max<qsizetype>(from, 0);
    const qsizetype n = std::min(to, text.size());
    qsizetype count = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    // Each lane counts up to 0x7FFF steps before the lanes are added up.
    const auto total = [](__m128i lanes) {
        const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
        const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
        return qsizetype(_mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)))));
    };
    while (i + 8 <= n) {
        __m128i lanes = _mm_setzero_si128();
        const qsizetype stop = std::min(n - 7, i + qsizetype(8) * 0x7FFF);
        for (; i < stop; i += 8)
            lanes = _mm_sub_epi16(
                lanes, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i)), wanted));
        count += total(lanes);
    }
#endif
    for (; i < n; ++i)
        count += data[i] == unit ? 1 : 0;
    return count;
}

// Counts the units of text[from, to) equal to `unit`, as countOf does, and calls
// visit(index) for every unit of the range that is one of `others`, in order: one pass
// for a caller that counts line breaks and looks for a few rarer units on the way.
template <typename Visit, typename... Others>
qsizetype countOfVisitingAny(QStringView text, qsizetype from, qsizetype to, char16_t unit, Visit visit,
                             Others... others)
{
    static_assert(sizeof...(Others) > 0);
    const char16_t *data = text.utf16();
    qsizetype i = std::max<qsizetype>(from, 0);
    const qsizetype n = std::min(to, text.size());
    qsizetype count = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    const auto total = [](__m128i lanes) {
        const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
        const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
        return qsizetype(_mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)))));
    };
    const auto marks = [&](__m128i block) {
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(others))))), ...);
        return any;
    };
    while (i + 16 <= n) {
        // Each lane gains at most 2 a step: added up before it passes 0x7FFF.
        __m128i lanes = _mm_setzero_si128();
        const qsizetype stop = std::min(n - 15, i + qsizetype(16) * 0x3FFF);
        for (; i < stop; i += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 8));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(low, wanted));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(high, wanted));
            for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(marks(low), marks(high)))); mask != 0;
                 mask &= mask - 1)
                visit(i + std::countr_zero(mask));
        }
        count += total(lanes);
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == unit)
            ++count;
        else if (((data[i] == char16_t(others)) || ...))
            visit(i);
    }
    return count;
}

// The index of the n-th (n >= 1) unit equal to `unit` at or after `from`; -1 when the
// text holds fewer. Skips whole blocks of sixteen units by their counts.
inline qsizetype indexOfNth(QStringView text, qsizetype from, qsizetype n, char16_t unit)
{
    if (n < 1)
        return -1;
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    const auto marks = [&](qsizetype at) {
        return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at)), wanted);
    };
    for (; i + 16 <= size; i += 16) {
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(marks(i), marks(i + 8))));
        if (mask == 0)
            continue;
        const int found = bitCount16(mask);
        if (found < n) {
            n -= found;
            continue;
        }
        for (; n > 1; --n)
            mask &= mask - 1;
        return i + std::countr_zero(mask);
    }
#endif
    for (; i < size; ++i)
        if (data[i] == unit && --n == 0)
            return i;
    return -1;
}

// Whether the text holds a surrogate unit, paired or not.
inline bool hasSurrogates(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i range = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    const auto marks = [&](qsizetype at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        return _mm_cmpeq_epi16(_mm_and_si128(block, range), surrogate);
    };
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_or_si128(marks(i), marks(i + 8))))
            return true;
#endif
    for (; i < n; ++i)
        if ((data[i] & 0xF800) == 0xD800)
            return true;
    return false;
}

} // namespace unitscan
