#include "core/text/ansicodepage.h"
#include "core/text/textkit.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QtGlobal>

#include <mutex>
#include <optional>

#include <langinfo.h>
#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/ucnv.h>

namespace textkit {

UConverter *openConverter(const QByteArray &name)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter *c = ucnv_open(name.constData(), &error);
    if (U_FAILURE(error)) {
        if (c)
            ucnv_close(c);
        return nullptr;
    }
    // As the Windows conversions do: unmappable characters become "?".
    ucnv_setSubstChars(c, "?", 1, &error);
    return c;
}

// Widens bytes that are all below 0x80 into out, which holds as many units; false at
// the first byte that is not, with out partly written. Checking and widening in one
// pass reads the bytes once: a search decodes every file it finds a hit in.
bool widenAscii(QByteArrayView bytes, char16_t *out)
{
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; i < n; ++i) {
        if (uchar(p[i]) >= 0x80)
            return false;
        out[i] = char16_t(uchar(p[i]));
    }
    return true;
}

// Whether the bytes below 0x80 stand for the same characters on their own. Only
// stateless code pages qualify: in the others a plain byte may switch the state.
bool decodesAsciiAlone(UConverter *c)
{
    switch (ucnv_getType(c)) {
    case UCNV_SBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
    case UCNV_UTF8: break;
    default: return false;
    }
    // A byte that decodes to itself on its own is no lead byte of a longer sequence.
    for (int byte = 0; byte < 0x80; ++byte) {
        const char in = char(byte);
        UChar out[4];
        UErrorCode error = U_ZERO_ERROR;
        ucnv_resetToUnicode(c);
        const int32_t n = ucnv_toUChars(c, out, 4, &in, 1, &error);
        if (U_FAILURE(error) || n != 1 || out[0] != UChar(byte))
            return false;
    }
    ucnv_resetToUnicode(c);
    return true;
}

} // namespace textkit

void CodePageConverter::Close::operator()(UConverter *c) const
{
    ucnv_close(c);
}

CodePageConverter::CodePageConverter(const QByteArray &icuName) : m_converter(textkit::openConverter(icuName))
{
    if (!m_converter)
        return;
    // Converters are made for every decoded file: the probe runs once per code page.
    static std::mutex mutex;
    static QHash<QByteArray, bool> probed;
    std::lock_guard lock(mutex);
    auto known = probed.constFind(icuName);
    if (known == probed.cend())
        known = probed.insert(icuName, textkit::decodesAsciiAlone(m_converter.get()));
    m_asciiCompatible = *known;
    m_utf8 = ucnv_getType(m_converter.get()) == UCNV_UTF8;
}

CodePageConverter::~CodePageConverter() = default;
CodePageConverter::CodePageConverter(CodePageConverter &&) noexcept = default;
CodePageConverter &CodePageConverter::operator=(CodePageConverter &&) noexcept = default;

QByteArray CodePageConverter::encode(QStringView text) const
{
    if (!m_converter || text.isEmpty())
        return QByteArray();
    UConverter *c = m_converter.get();
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    const auto srcLength = static_cast<int32_t>(text.size());
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(srcLength, ucnv_getMaxCharSize(c)), Qt::Uninitialized);
    for (;;) {
        ucnv_resetFromUnicode(c);
        UErrorCode error = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), src, srcLength, &error);
        if (error == U_BUFFER_OVERFLOW_ERROR && n > out.size()) {
            out.resize(n);
            continue;
        }
        if (U_FAILURE(error))
            return QByteArray();
        out.truncate(n);
        return out;
    }
}

namespace textkit {

// Runs an exact conversion: it stops at the first character without a
// round-trip mapping, and fallbacks (best fit) are off unless switched on, so
// what converts decodes back. The converter's own callback and fallback come
// back afterwards.
template <typename Convert>
UErrorCode convertExactly(UConverter *c, Convert convert)
{
    UConverterFromUCallback oldAction = nullptr;
    const void *oldContext = nullptr;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, &oldAction, &oldContext, &error);
    const bool fallback = ucnv_usesFallback(c);
    ucnv_setFallback(c, false);
    error = convert();
    UErrorCode restoreError = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, oldAction, oldContext, nullptr, nullptr, &restoreError);
    ucnv_setFallback(c, fallback);
    return error;
}

} // namespace textkit

std::optional<QByteArray> CodePageConverter::encodeExact(QStringView text) const
{
    if (!m_converter)
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    UConverter *c = m_converter.get();
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    const auto srcLength = static_cast<int32_t>(text.size());
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(srcLength, ucnv_getMaxCharSize(c)), Qt::Uninitialized);
    int32_t n = 0;
    const UErrorCode error = textkit::convertExactly(c, [&] {
        ucnv_resetFromUnicode(c);
        UErrorCode status = U_ZERO_ERROR;
        n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), src, srcLength, &status);
        return status;
    });
    if (U_FAILURE(error))
        return std::nullopt;
    out.truncate(n);
    return out;
}

std::optional<QByteArray> CodePageConverter::encodeExactPiece(QStringView text, bool first, bool last) const
{
    if (!m_converter)
        return std::nullopt;
    UConverter *c = m_converter.get();
    if (first)
        ucnv_resetFromUnicode(c);
    if (text.isEmpty() && !last)
        return QByteArray();
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *const srcEnd = src + text.size();
    // Room for the piece and for what the converter kept from the one before.
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(static_cast<int32_t>(text.size()) + 4, ucnv_getMaxCharSize(c)),
                   Qt::Uninitialized);
    qsizetype used = 0;
    const UErrorCode error = textkit::convertExactly(c, [&] {
        for (;;) {
            char *target = out.data() + used;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_fromUnicode(c, &target, out.data() + out.size(), &src, srcEnd, nullptr, last, &status);
            used = target - out.data();
            if (status != U_BUFFER_OVERFLOW_ERROR)
                return status;
            out.resize(out.size() * 2);
        }
    });
    if (U_FAILURE(error))
        return std::nullopt;
    out.truncate(used);
    return out;
}

bool CodePageConverter::piecesClosed() const
{
    if (!m_converter)
        return true;
    UErrorCode error = U_ZERO_ERROR;
    return ucnv_fromUCountPending(m_converter.get(), &error) <= 0;
}

QString CodePageConverter::decode(QByteArrayView bytes) const
{
    if (!m_converter || bytes.isEmpty())
        return QString();
    const auto srcLength = static_cast<int32_t>(bytes.size());
    // Single-byte code pages give one unit per byte; others say when they need more.
    QString out(srcLength, Qt::Uninitialized);
    if (m_asciiCompatible && textkit::widenAscii(bytes, reinterpret_cast<char16_t *>(out.data())))
        return out;
    UConverter *c = m_converter.get();
    for (;;) {
        ucnv_resetToUnicode(c);
        UErrorCode error = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                                        bytes.data(), srcLength, &error);
        if (error == U_BUFFER_OVERFLOW_ERROR && n > out.size()) {
            out.resize(n);
            continue;
        }
        if (U_FAILURE(error))
            return QString();
        out.truncate(n);
        return out;
    }
}

namespace textkit {

const QByteArray windows1252("windows-1252");

// The character set of the locale the environment names, read without
// changing the process's own locale.
QByteArray localeCharacterSet()
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (!locale)
        return QByteArray();
    const char *codeset = nl_langinfo_l(CODESET, locale);
    QByteArray name(codeset ? codeset : "");
    freelocale(locale);
    return name;
}

// The locale's character set as an ICU name. The plain C locale says nothing of
// the bytes above 0x7F: Windows-1252 keeps every byte readable there.
QByteArray localeCodePage()
{
    static const QByteArray name = [] {
        const QByteArray codeset = localeCharacterSet();
        if (codeset.isEmpty() || ucnv_compareNames(codeset.constData(), "ANSI_X3.4-1968") == 0
            || ucnv_compareNames(codeset.constData(), "US-ASCII") == 0
            || ucnv_compareNames(codeset.constData(), "ASCII") == 0)
            return windows1252;
        return CodePageConverter(codeset).isValid() ? codeset : windows1252;
    }();
    return name;
}

// The code page QUELVAR_ANSI_CODEPAGE names, else fallback.
QByteArray configuredCodePage(const QByteArray &fallback)
{
    const QByteArray wanted = qgetenv("QUELVAR_ANSI_CODEPAGE").trimmed();
    if (wanted.isEmpty())
        return fallback;
    bool numeric = false;
    wanted.toUInt(&numeric);
    const QList<QByteArray> candidates =
        numeric ? QList<QByteArray>{"windows-" + wanted, "cp" + wanted, "ibm-" + wanted} : QList<QByteArray>{wanted};
    for (const QByteArray &name : candidates) {
        if (CodePageConverter(name).isValid())
            return name;
    }
    return windows1252;
}

} // namespace textkit

QByteArray AnsiCodePageName()
{
    return textkit::configuredCodePage(textkit::localeCodePage());
}

QByteArray ModuleCodePageName()
{
    return textkit::configuredCodePage(textkit::windows1252);
}

CodePageConverter ModuleCodePage()
{
    return CodePageConverter(ModuleCodePageName());
}

bool AnsiCodePageIsUtf8()
{
    return ThreadAnsiCodePage().isUtf8();
}

QByteArray LegacyCodePageName()
{
    return AnsiCodePageIsUtf8() ? textkit::windows1252 : AnsiCodePageName();
}

CodePageConverter AnsiCodePage()
{
    return CodePageConverter(AnsiCodePageName());
}

namespace textkit {

// The calling thread's converter for the code page, kept until the name changes.
const CodePageConverter &threadConverter(std::optional<CodePageConverter> &converter, QByteArray &codePage,
                                         const QByteArray &name)
{
    if (!converter || name != codePage) {
        converter.emplace(name);
        codePage = name;
    }
    return *converter;
}

} // namespace textkit

const CodePageConverter &ThreadAnsiCodePage()
{
    thread_local QByteArray codePage;
    thread_local std::optional<CodePageConverter> converter;
    return textkit::threadConverter(converter, codePage, AnsiCodePageName());
}

const CodePageConverter &ThreadModuleCodePage()
{
    thread_local QByteArray codePage;
    thread_local std::optional<CodePageConverter> converter;
    return textkit::threadConverter(converter, codePage, ModuleCodePageName());
}

const CodePageConverter &ThreadLegacyCodePage()
{
    thread_local QByteArray codePage;
    thread_local std::optional<CodePageConverter> converter;
    const CodePageConverter &ansi = ThreadAnsiCodePage();
    if (!ansi.isUtf8())
        return ansi;
    return textkit::threadConverter(converter, codePage, textkit::windows1252);
}
