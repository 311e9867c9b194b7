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
