#pragma once

// Scans of UTF-16 text eight units at a time, for the passes over whole program texts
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
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        __m128i found = _mm_setzero_si128();
        ((found = _mm_or_si128(found, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(units))))), ...);
        if (const unsigned mask = unsigned(_mm_movemask_epi8(found)))
            return i + std::countr_zero(mask) / 2;
    }
#endif
    for (; i < n; ++i)
        if (((data[i] == char16_t(units)) || ...))
            return i;
    return -1;
}

// Calls visit(index) for every unit equal to `unit`, in order, until visit returns false.
template <typename Visit>
void forEachIndexOf(QStringView text, char16_t unit, Visit visit)
{
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        // Two mask bits a unit, both set for a unit that equals.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
        while (mask != 0) {
            const int bit = std::countr_zero(mask);
            if (!visit(i + bit / 2))
                return;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i < n; ++i)
        if (data[i] == unit && !visit(i))
            return;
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
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, range), surrogate)))
            return true;
    }
#endif
    for (; i < n; ++i)
        if ((data[i] & 0xF800) == 0xD800)
            return true;
    return false;
}

} // namespace unitscan
