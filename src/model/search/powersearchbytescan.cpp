#include "model/search/powersearchbytescan.h"

#include "core/system/filereader.h"
#include "core/text/stringcollection.h"
#include "model/search/powersearchtextloader.h"
#include "model/tree/objecttypes.h"

#include <algorithm>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace powersearchscan {

// Characters a byte scan finds the same in every single-byte and UTF-8 file.
bool isPlainWordChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
           || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@');
}

// How often a folded byte stands in program text and in module files, roughly: rank 0
// is the most common. Bytes not listed count as rare.
int commonness(char folded)
{
    static constexpr char ranks[] = " _etaoinsrlcdump0123456789hgfbywvkxjqz$@";
    for (int r = 0; ranks[r] != 0; ++r)
        if (ranks[r] == folded)
            return r;
    return int(sizeof ranks);
}

// One pass serves every pattern. Thirty-two starts at a time are first tried on each
// pattern's rarest byte alone, so that most blocks are passed over after a compare or
// two a pattern; where one may start, the starts that also fit a second byte are
// compared in full.
bool containsAnyFolded(QByteArrayView bytes, const std::vector<QByteArray> &patterns)
{
    const qsizetype n = bytes.size();
    const char *data = bytes.data();
    const auto matchesAt = [&](const QByteArray &pattern, qsizetype at) {
        if (at + pattern.size() > n)
            return false;
        for (qsizetype k = 0; k < pattern.size(); ++k)
            if (char(uchar(data[at + k]) & ~0x20u) != pattern[k])
                return false;
        return true;
    };
    qsizetype longest = 0;
    for (const QByteArray &pattern : patterns) {
        if (pattern.isEmpty())
            return true;
        longest = std::max(longest, pattern.size());
    }
    qsizetype i = 0;
#if defined(__SSE2__)
    // Bytes are compared with bit 5 set on both sides: letters in either case meet.
    struct Anchors
    {
        __m128i rare;
        qsizetype rareOffset;
        __m128i other;
        qsizetype otherOffset;
    };
    std::vector<Anchors> anchors;
    for (const QByteArray &pattern : patterns) {
        qsizetype rare = 0;
        qsizetype other = pattern.size() - 1;
        for (qsizetype k = 0; k < pattern.size(); ++k)
            if (commonness(char(pattern[k] | 0x20)) > commonness(char(pattern[rare] | 0x20)))
                rare = k;
        // The second byte: the rarest of the others (the last byte of a one-byte pattern).
        for (qsizetype k = 0; k < pattern.size(); ++k)
            if (k != rare
                && (other == rare || commonness(char(pattern[k] | 0x20)) > commonness(char(pattern[other] | 0x20))))
                other = k;
        anchors.push_back({_mm_set1_epi8(char(pattern[rare] | 0x20)), rare, _mm_set1_epi8(char(pattern[other] | 0x20)),
                           other});
    }
    const __m128i bit5 = _mm_set1_epi8(0x20);
    const auto load = [&](qsizetype at) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at)), bit5);
    };
    const auto fits = [&](const __m128i &byte, qsizetype at, qsizetype offset) {
        return _mm_cmpeq_epi8(load(at + offset), byte);
    };
    for (; i + longest + 31 <= n; i += 32) {
        __m128i any = _mm_setzero_si128();
        for (const Anchors &a : anchors)
            any = _mm_or_si128(any, _mm_or_si128(fits(a.rare, i, a.rareOffset), fits(a.rare, i + 16, a.rareOffset)));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        for (size_t p = 0; p < anchors.size(); ++p) {
            const Anchors &a = anchors[p];
            const auto candidates = [&](qsizetype at) {
                return unsigned(_mm_movemask_epi8(
                    _mm_and_si128(fits(a.rare, at, a.rareOffset), fits(a.other, at, a.otherOffset))));
            };
            for (unsigned lanes = candidates(i) | (candidates(i + 16) << 16); lanes != 0; lanes &= lanes - 1)
                if (matchesAt(patterns[p], i + std::countr_zero(lanes)))
                    return true;
        }
    }
#endif
    for (; i < n; ++i)
        for (const QByteArray &pattern : patterns)
            if (matchesAt(pattern, i))
                return true;
    return false;
}

} // namespace powersearchscan

using namespace powersearchscan;

TPowerSearchByteScan::TPowerSearchByteScan(const QStringList &words, bool modulesToo) : m_modulesToo(modulesToo)
{
    QStringList upper;
    for (const QString &word : words)
        upper << StringCollection->UpperCase(word);
    // Only words of plain characters are sure to stand in the file byte for byte.
    const bool plain = std::all_of(upper.begin(), upper.end(), [](const QString &word) {
        return !word.isEmpty() && std::all_of(word.begin(), word.end(), isPlainWordChar);
    });
    if (upper.isEmpty() || !plain)
        return;
    m_words = upper;
    m_shortest = std::min_element(upper.begin(), upper.end(), [](const QString &a, const QString &b) {
                     return a.size() < b.size();
                 })->size();
    for (const QString &word : upper) {
        QByteArray pattern = word.toLatin1();
        for (char &c : pattern)
            c = char(uchar(c) & ~0x20u);
        m_patterns.push_back(std::move(pattern));
    }
}

bool TPowerSearchByteScan::mayHold(const QString &filename, QByteArray *bytesRead) const
{
    if (m_words.isEmpty())
        return true;
    // Module values may come from elsewhere: inherited ones from the modules they
    // are inherited from, defaults from the library. The scan cannot see those.
    const TOracleModuleType kind = GetModuleTypeByFilename(filename);
    const bool module = kind == mtOracleForms || kind == mtOracleReports;
    if (module && !m_modulesToo)
        return true;

    // Only a regular file is opened here (FileReader opens nothing else). An
    // executable is not read: it is listed as passed over.
    if (IsCompiledExecutableFile(filename))
        return true;
    FileReader file(filename);
    if (!file.isOpen())
        return true; // the load reports what is wrong with the file
    if (file.size() < m_shortest)
        return true;
    // The file is read in blocks. The first tells a binary text file, which the
    // load passes over unread: the scan ends there.
    constexpr qint64 Block = qint64(1) << 20;
    QByteArray bytes(std::min(file.size(), Block), Qt::Uninitialized);
    qint64 got = file.read(bytes.data(), bytes.size());
    if (got < 0)
        return true;
    bytes.truncate(got);
    if (!module && powersearchtext::isBinaryStart(bytes))
        return true;
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!module || utf16) {
        // A text is needed whole (the load searches the bytes read here, and UTF-16
        // is decoded): the rest follows in one read.
        bytes.resize(std::max(file.size(), got));
        const qint64 rest = file.read(bytes.data() + got, bytes.size() - got);
        if (rest < 0)
            return true;
        bytes.truncate(got + rest);
        if (bytesRead && !module)
            *bytesRead = bytes;
        // UTF-16 text holds no single-byte words: decode it and look there.
        if (utf16) {
            const QString text = StringCollection->DecodeStr(bytes);
            return std::any_of(m_words.begin(), m_words.end(),
                               [&](const QString &word) { return StringCollection->ContainsIC(word, text); });
        }
        return containsAnyFolded(bytes, m_patterns);
    }
    // A module is scanned block by block, each with the end of the one before it
    // that a word may start in, and never held whole.
    qsizetype longest = 0;
    for (const QByteArray &pattern : m_patterns)
        longest = std::max(longest, pattern.size());
    for (;;) {
        if (containsAnyFolded(bytes, m_patterns))
            return true;
        const qsizetype carried = std::min(bytes.size(), longest - 1);
        if (got < Block)
            return false;
        bytes.remove(0, bytes.size() - carried);
        bytes.resize(carried + Block);
        got = file.read(bytes.data() + carried, Block);
        if (got < 0)
            return true;
        bytes.truncate(carried + got);
    }
}
