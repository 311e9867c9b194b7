#include "modules/explore/propexplorerexporter.h"

#include "core/plsql/highlightmarkers.h"
#include "core/system/filewriting.h"
#include "core/system/runinterruption.h"
#include "core/text/stringcollection.h"
#include "model/canvas/modulecanvas.h"
#include "model/loader/moduleloader.h"
#include "model/tree/childorder.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "model/tree/transientvalues.h"
#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/templates/reportingsysteminfo.h"
#include "reporting/templates/reportspill.h"
#include "reporting/templates/reportxmlstream.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/settings/qvarsettings.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace {

const QString crlf = QStringLiteral("\r\n");
// The characters of text rows built before they go on to the report's spill.
constexpr qsizetype textPieceSize = 1 << 16;
const char utf8Mark[] = "\xEF\xBB\xBF";
const QString unnamedItem = QStringLiteral("<?\?\?>");

// An item without a name of its own ("<???>", or an empty name such as the
// coordinate object's) adds no row: its children take its place, as in the tree.
bool isUnnamed(const TOracleModuleBase *item)
{
    if (dynamic_cast<const TOracleModuleProperty *>(item))
        return false;
    const QString name = item->DisplayName();
    return name.isEmpty() || name == unnamedItem;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// An object with room for its keys: a key added to a full object copies every
// value held so far, and with them whole subtrees.
TJson newObject(size_t keys)
{
    TJson o = TJson::object();
    o.get_ref<TJson::object_t &>().reserve(keys);
    return o;
}

TTemplateManager &templateManager()
{
    if (!TemplateManager)
        throw EPropExplorerError(QStringLiteral("The report template manager is not running"));
    return *TemplateManager;
}

QStringList valueLines(const QString &value)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return value.split(lineBreak);
}

// A line's number as the reports show it: at least four digits, "0001".
QString lineNumber(qsizetype n)
{
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

// "0001:" and the line, wrapped at blanks into pieces of at most width - 5
// characters; the continuations start with five blanks. A width that leaves no
// room for text wraps nothing.
QString wrappedLines(const QStringList &lines, int width)
{
    const int room = width - 5;
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString number = lineNumber(i + 1) + QLatin1Char(':');
        const QString &line = lines.at(i);
        if (room <= 0 || line.size() <= room) {
            out << number + line;
            continue;
        }
        const QStringList pieces = WrapLineAtBlanks(line, room);
        out << number + pieces.constFirst();
        for (qsizetype k = 1; k < pieces.size(); ++k)
            out << QStringLiteral("     ") + pieces.at(k);
    }
    return out.join(crlf);
}

QString htmlLines(const QStringList &lines)
{
    QString out = QStringLiteral("<dl class=\"mlprop\">");
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QStringLiteral("<dt>") + lineNumber(i + 1) + QStringLiteral(":</dt><dd>") + TextToHTML(lines.at(i)) +
               QStringLiteral("&nbsp;</dd>") + crlf;
    return out + QStringLiteral("</dl>");
}

bool hasLineBreak(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); });
}

QString explorerImageTag(const QString &file)
{
    return file.isEmpty() ? QString() : QStringLiteral("<img src=\"") + file + QStringLiteral("\" />");
}

QString canvasPictureName(const QString &canvasName)
{
    if (canvasName == QLatin1String(".") || canvasName == QLatin1String(".."))
        return QStringLiteral("_");
    QString name = canvasName;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name;
}

// Text built in place: room() hands out space for at most a given number of
// bytes, done() keeps what was written into it. Unlike a std::string, the
// space handed out is neither cleared nor counted twice.
class TTextBuffer
{
public:
    explicit TTextBuffer(size_t capacity)
        : m_data(std::make_unique_for_overwrite<char[]>(capacity)), m_capacity(capacity)
    {
    }

    char *room(size_t most)
    {
        if (m_size + most > m_capacity)
            grow(m_size + most);
        return m_data.get() + m_size;
    }
    void done(const char *end) { m_size = size_t(end - m_data.get()); }

    void append(const char *s, size_t n) { done(std::copy_n(s, n, room(n))); }
    TTextBuffer &operator+=(const char *s)
    {
        append(s, std::strlen(s));
        return *this;
    }
    TTextBuffer &operator+=(char c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }

    const char *data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    void grow(size_t needed)
    {
        const size_t capacity = std::max(needed, 2 * m_capacity);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        std::copy_n(m_data.get(), m_size, data.get());
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity;
};

// Text written to a file in pieces by the one write rule: through a temporary
// file beside it, which replaces the file only when everything was written and
// no stop was asked for meanwhile. A refusal or failure raises FileWriteError.
class TChunkedReportFile
{
public:
    explicit TChunkedReportFile(const QString &fn) : m_buffer(chunkSize + chunkSize / 4) { m_file.emplace(fn); }

    TChunkedReportFile &operator+=(const char *s)
    {
        m_buffer += s;
        return *this;
    }
    TChunkedReportFile &operator+=(char c)
    {
        m_buffer += c;
        return *this;
    }
    void append(const char *s, size_t n)
    {
        m_buffer.append(s, n);
        flushFull();
    }
    // The text not written yet, for appending in place; flushFull writes it once it is large.
    TTextBuffer &buffer() { return m_buffer; }
    // Called between rows: a stop ends the report here, and the temporary file goes.
    void flushFull()
    {
        ThrowIfReportInterrupted();
        if (m_buffer.size() >= chunkSize)
            flush();
    }

    void commit()
    {
        flush();
        ThrowIfReportInterrupted();
        m_file->commit();
    }
    // The bytes written so far, whether or not they reached the file.
    size_t size() const { return m_flushed + m_buffer.size(); }

private:
    static constexpr size_t chunkSize = 1 << 20;

    void flush()
    {
        m_file->write(QByteArrayView(m_buffer.data(), qsizetype(m_buffer.size())));
        m_flushed += m_buffer.size();
        m_buffer.clear();
    }

    std::optional<FileWriter> m_file;
    TTextBuffer m_buffer;
    size_t m_flushed = 0;
};

// The UTF-8 of a run of UTF-16 units beyond ASCII.
char *writeUtf8Run(char *at, QStringView s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::copy_n(utf8.constData(), utf8.size(), at);
}

// Text as UTF-8: runs of ASCII are copied unit by unit, only the rest is converted.
void appendUtf8(TTextBuffer &out, QStringView s)
{
    const char16_t *units = s.utf16();
    const qsizetype n = s.size();
    char *at = out.room(size_t(n) * 3);
    for (qsizetype i = 0; i < n;) {
        // Four units at a time while all four are ASCII.
        std::uint64_t four;
        if (i + 4 <= n && (std::memcpy(&four, units + i, sizeof four), !(four & 0xFF80FF80FF80FF80ULL))) {
            at = std::copy_n(units + i, 4, at);
            i += 4;
            continue;
        }
        if (units[i] < 0x80) {
            *at++ = char(units[i++]);
            continue;
        }
        qsizetype end = i;
        while (end < n && units[end] >= 0x80)
            ++end;
        at = writeUtf8Run(at, s.sliced(i, end - i));
        i = end;
    }
    out.done(at);
}

// The ASCII units below 64 that TextToHTML escapes: "&", "<", ">", '"', tabs
// and carriage returns. The leading-blank mark U+1AFE is escaped too.
constexpr std::uint64_t htmlEscapedAscii = (1ULL << '&') | (1ULL << '<') | (1ULL << '>') | (1ULL << '"') |
                                           (1ULL << '\t') | (1ULL << '\r');

#if defined(__SSE2__)
// Loads eight units into block; whether all are ASCII that TextToHTML leaves
// as it is.
bool plainHtmlBlock(const char16_t *units, __m128i &block)
{
    block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    const __m128i zero = _mm_setzero_si128();
    __m128i stop = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(short(0xFF80))), zero);
    stop = _mm_xor_si128(stop, _mm_cmpeq_epi16(zero, zero));
    for (const char16_t escaped : {u'&', u'<', u'>', u'"', u'\t', u'\r'})
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(escaped))));
    return !_mm_movemask_epi8(stop);
}
#endif

// How many units, from the first, are ASCII that TextToHTML leaves as it is;
// eight at a time where the processor can. to, when given, takes those units
// as bytes, one a unit.
qsizetype plainHtmlAsciiRun(const char16_t *units, qsizetype n, char *to = nullptr)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const auto plainBlock = [&](qsizetype from) {
        __m128i block;
        if (!plainHtmlBlock(units + from, block))
            return false;
        if (to)
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + from), _mm_packus_epi16(block, block));
        return true;
    };
    while (i + 8 <= n && plainBlock(i))
        i += 8;
    // The last units as the last block of eight, over some looked at already.
    if (i < n && i + 8 > n && n >= 8 && plainBlock(n - 8))
        return n;
#endif
    for (; i < n && units[i] < 0x80 && !(units[i] < 64 && ((htmlEscapedAscii >> units[i]) & 1)); ++i)
        if (to)
            to[i] = char(units[i]);
    return i;
}

// The text as UTF-8 at `at` when TextToHTML leaves it as it is (no character
// to escape, neither end a blank or control character), with room for three
// bytes a unit there; nullptr otherwise, what was written then not to be kept.
char *writePlainHtml(char *at, QStringView s)
{
    const qsizetype n = s.size();
    if (n == 0)
        return at;
    const char16_t *units = s.utf16();
    if (units[0] <= 32 || units[n - 1] <= 32)
        return nullptr;
    // The plain ASCII start, one byte a unit.
    qsizetype i = plainHtmlAsciiRun(units, n, at);
    at += i;
    while (i < n) {
        const char16_t u = units[i];
        if (u < 0x80) {
            if (u < 64 && ((htmlEscapedAscii >> u) & 1))
                return nullptr;
            *at++ = char(u);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && units[end] >= 0x80) {
            if (units[end] == 0x1AFE)
                return nullptr;
            ++end;
        }
        at = writeUtf8Run(at, s.sliced(i, end - i));
        i = end;
    }
    return at;
}

// Whether a blank follows a blank in the text. Values are mostly a few
// characters long: a plain loop takes less than a call to a general search.
bool hasDoubleBlank(QStringView s)
{
    const char16_t *units = s.utf16();
    for (qsizetype i = 1; i < s.size(); ++i)
        if (units[i] == u' ' && units[i - 1] == u' ')
            return true;
    return false;
}

// Whether the text is ASCII that TextToHTML leaves as it is: the empty text,
// or no character to escape and neither end a blank or control character.
bool isPlainHtmlAscii(QStringView s)
{
    const qsizetype n = s.size();
    if (n == 0)
        return true;
    const char16_t *units = s.utf16();
    return units[0] > 32 && units[n - 1] > 32 && plainHtmlAsciiRun(units, n) == n;
}

// The text as UTF-8 when TextToHTML leaves it as it is; false, with nothing
// written, otherwise.
bool appendPlainHtml(TTextBuffer &out, QStringView s)
{
    // Nothing written through room() is kept before done().
    char *end = writePlainHtml(out.room(size_t(s.size()) * 3), s);
    if (!end)
        return false;
    out.done(end);
    return true;
}

// The entity HTML text takes for a character of its markup ("&", "<", ">",
// '"'), or empty for any other unit.
std::string_view markupEntity(char16_t u)
{
    switch (u) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'"':
        return "&quot;";
    default:
        return {};
    }
}

// TextToHTML of the text as UTF-8 at `at`, with room for six bytes a unit
// there, when it changes no more of the text than its leading blanks (each
// "&nbsp;") and its "&", "<", ">" and '"': no control character at either
// end, no blank at its end, no tab, carriage return or leading-blank mark
// U+1AFE. The lines of program text nearly all are so. nullptr for any other
// text, what was written then not to be kept.
char *writeEscapedHtml(char *at, QStringView s)
{
    const char16_t *units = s.utf16();
    const qsizetype n = s.size();
    qsizetype blanks = 0;
    while (blanks < n && units[blanks] == u' ')
        ++blanks;
    if (blanks == n || units[blanks] <= 32 || units[n - 1] <= 32)
        return nullptr;
    const auto put = [&at](std::string_view text) { at = std::copy_n(text.data(), text.size(), at); };
    for (qsizetype i = 0; i < blanks; ++i)
        put("&nbsp;");
    for (qsizetype i = blanks; i < n;) {
        const char16_t u = units[i];
        if (u >= 0x80) {
            qsizetype end = i;
            while (end < n && units[end] >= 0x80) {
                if (units[end] == 0x1AFE)
                    return nullptr;
                ++end;
            }
            at = writeUtf8Run(at, s.sliced(i, end - i));
            i = end;
            continue;
        }
        if (const std::string_view entity = markupEntity(u); !entity.empty())
            put(entity);
        else if (u == u'\t' || u == u'\r')
            return nullptr;
        else
            *at++ = char(u);
        ++i;
    }
    return at;
}

// TextToHTML of the text, as UTF-8: most texts need no escape and are
// written in one pass, most others in a second one.
void appendHtml(TTextBuffer &out, const QString &s)
{
    if (appendPlainHtml(out, s))
        return;
    if (char *end = writeEscapedHtml(out.room(size_t(s.size()) * 6), s)) {
        out.done(end);
        return;
    }
    appendUtf8(out, TextToHTML(s));
}

// "<dt>0001:</dt><dd>" for a line's number: at least four digits, zeros before.
char *writeLineNumberTerm(char *at, qsizetype number)
{
    at = std::copy_n("<dt>", 4, at);
    char digits[24];
    int count = 0;
    for (auto n = static_cast<unsigned long long>(number); n > 0 || count < 4; n /= 10)
        digits[count++] = char('0' + n % 10);
    while (count > 0)
        *at++ = digits[--count];
    return std::copy_n(":</dt><dd>", 10, at);
}

// htmlLines of the lines as UTF-8.
void appendHtmlLines(TTextBuffer &out, const QStringList &lines)
{
    out += "<dl class=\"mlprop\">";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // lineNumber's digits: at least four, zeros before.
        out.done(writeLineNumberTerm(out.room(48), i + 1));
        appendHtml(out, lines.at(i));
        out += "&nbsp;</dd>\r\n";
    }
    out += "</dl>";
}

// The row tokens the explorer fills, in the order of TRowValues::text.
enum TRowSlot {
    rsRowLevelClass,
    rsObjectName,
    rsObjectImage,
    rsObjectImageUrl,
    rsRowClass,
    rsPropVal,
    rsPropInhImage,
    rsPropInhUrl,
    rsPropInh,
    rowSlotCount
};

const char *const rowSlotNames[rowSlotCount] = {"ROWLEVELCLASS", "OBJECTNAME", "OBJECTIMAGE",  "OBJECTIMAGEURL", "ROWCLASS",
                                                "PROPVAL",       "PROPINHIMAGE", "PROPINHURL", "PROPINH"};

// The values of one row, each with whether it is escaped as HTML. The texts
// are those of the row's maker, which keeps them while the row is written. A
// slot with bytes has them ready as UTF-8 (escaped where it is to be):
// written as they are where the token has no options.
struct TRowValues
{
    const QString *text[rowSlotCount] = {};
    bool encode[rowSlotCount] = {};
    std::string_view bytes[rowSlotCount];
    bool hasBytes[rowSlotCount] = {};
};

// A "CONTENTROW" part without text columns written as UTF-8 straight into a
// buffer, token by token: a report has a row per property, hundreds of
// thousands of them, and filling the part through named parameters and a
// QString costs many times the writing.
class THtmlRowWriter
{
public:
    explicit THtmlRowWriter(const TExportBuilderTextPart &part)
    {
        for (const TExportBuilderTextPart::Segment &segment : part.Segments()) {
            TPiece piece;
            if (!segment.isToken) {
                piece.literal = segment.literal.toStdString();
            } else {
                const auto named = std::find_if(std::begin(rowSlotNames), std::end(rowSlotNames),
                                                [&](const char *name) { return segment.token.fName == QLatin1String(name); });
                // A token the rows have no value for stays as written, as the builder leaves it.
                if (named == std::end(rowSlotNames)) {
                    piece.literal = (QStringLiteral("{#") + segment.token.fName + QLatin1Char('}')).toStdString();
                } else {
                    piece.slot = int(named - std::begin(rowSlotNames));
                    piece.token = segment.token;
                    piece.plain = !piece.token.fWidth && piece.token.fPrefix.isEmpty() &&
                                  piece.token.fPostfix.isEmpty() && piece.token.fNullValue.isEmpty() &&
                                  piece.token.fNotNullValue.isEmpty() && piece.token.fcharactercase == csNone;
                }
            }
            if (piece.slot >= 0 && !piece.plain)
                m_textNeeded[piece.slot] = true;
            if (piece.slot >= 0)
                m_allPlain = m_allPlain && piece.plain;
            else if (piece.literal.empty())
                continue;
            m_pieces.push_back(std::move(piece));
        }
        // Runs of literals and of slots whose values the rows share.
        for (size_t i = 0; i < m_pieces.size();) {
            TRun run;
            run.first = i;
            while (i < m_pieces.size() && (m_pieces[i].slot < 0 || sharedSlot(m_pieces[i].slot))) {
                if (m_pieces[i].slot >= 0)
                    run.sharedSlots.push_back(m_pieces[i].slot);
                ++i;
            }
            run.last = i;
            if (run.last == run.first) {
                // One slot of the row's own text.
                run.textSlot = m_pieces[i].slot;
                run.last = ++i;
            }
            m_runs.push_back(std::move(run));
        }
    }

    // Whether a token of the slot has options, which need its value as text
    // even where the row has its bytes ready.
    bool textNeeded(int slot) const { return m_textNeeded[slot]; }
    // Whether a slot's bytes are the same few for all rows, each kept unchanged
    // where it was made while the rows are written (level classes, images, row
    // classes): a run of literals and such slots is written once for each set
    // of them and copied after.
    static bool sharedSlot(int slot) { return slot != rsObjectName && slot != rsPropVal && slot != rsPropInh; }

    void write(TTextBuffer &out, const TRowValues &row)
    {
        if (!m_allPlain) {
            writeWithOptions(out, row);
            return;
        }
        for (TRun &run : m_runs) {
            if (run.textSlot >= 0) {
                writeText(out, row, run.textSlot);
                continue;
            }
            const std::string &bytes = runBytes(run, row);
            out.append(bytes.data(), bytes.size());
        }
    }

private:
    struct TPiece
    {
        std::string literal;
        int slot = -1;
        bool plain = true;
        TExportBuilderToken token;
    };

    // A run of pieces as written for one set of its slots' bytes, told by where they are.
    struct TRunCopy
    {
        std::vector<const char *> key;
        std::string bytes;
    };

    struct TRun
    {
        size_t first = 0;
        size_t last = 0;
        // The slot of a run that is one slot of the row's own text, else -1.
        int textSlot = -1;
        std::vector<int> sharedSlots;
        std::vector<TRunCopy> copies;
        size_t lastUsed = 0;
        size_t replace = 0;
    };

    // The most sets of a run's bytes kept: rows of a report alternate between a few.
    static constexpr size_t runCopies = 16;

    // The bytes of a shared slot are told by where they are: each set is kept
    // unchanged where it was made.
    static bool sameKey(const TRun &run, const TRunCopy &copy, const TRowValues &row)
    {
        const int *slot = run.sharedSlots.data();
        for (const char *key : copy.key)
            if (key != row.bytes[*slot++].data())
                return false;
        return true;
    }

    const std::string &runBytes(TRun &run, const TRowValues &row)
    {
        // Rows in a row mostly share their runs: the copy used last is tried first.
        if (run.lastUsed < run.copies.size() && sameKey(run, run.copies[run.lastUsed], row))
            return run.copies[run.lastUsed].bytes;
        for (size_t i = 0; i < run.copies.size(); ++i) {
            if (sameKey(run, run.copies[i], row)) {
                run.lastUsed = i;
                return run.copies[i].bytes;
            }
        }
        TRunCopy made;
        for (const int slot : run.sharedSlots)
            made.key.push_back(row.bytes[slot].data());
        for (size_t i = run.first; i < run.last; ++i) {
            const TPiece &piece = m_pieces[i];
            if (piece.slot < 0)
                made.bytes += piece.literal;
            else
                made.bytes += row.bytes[piece.slot];
        }
        if (run.copies.size() < runCopies) {
            run.lastUsed = run.copies.size();
            run.copies.push_back(std::move(made));
        } else {
            run.lastUsed = run.replace;
            run.replace = (run.replace + 1) % runCopies;
            run.copies[run.lastUsed] = std::move(made);
        }
        return run.copies[run.lastUsed].bytes;
    }

    // A slot of the row's own text (or its bytes).
    static void writeText(TTextBuffer &out, const TRowValues &row, int slot)
    {
        if (row.hasBytes[slot]) {
            out.append(row.bytes[slot].data(), row.bytes[slot].size());
            return;
        }
        const QString *value = row.text[slot];
        if (!value)
            return;
        if (row.encode[slot])
            appendHtml(out, *value);
        else
            appendUtf8(out, *value);
    }

    // A part with token options, piece by piece.
    void writeWithOptions(TTextBuffer &out, const TRowValues &row) const
    {
        static const QString none;
        for (const TPiece &piece : m_pieces) {
            if (piece.slot < 0) {
                out.append(piece.literal.data(), piece.literal.size());
                continue;
            }
            const QString &value = row.text[piece.slot] ? *row.text[piece.slot] : none;
            const bool encode = row.encode[piece.slot];
            if (piece.plain && row.hasBytes[piece.slot]) {
                const std::string_view bytes = row.bytes[piece.slot];
                out.append(bytes.data(), bytes.size());
                continue;
            }
            if (piece.plain) {
                if (encode)
                    appendHtml(out, value);
                else
                    appendUtf8(out, value);
                continue;
            }
            // Token options as the builder applies them; a part with columns never comes here.
            QString v = piece.token.ProcessToken(encode ? TextToHTML(value) : value);
            if (piece.token.fWidth < 0)
                v = v.leftJustified(-piece.token.fWidth, QLatin1Char(' '), true);
            appendUtf8(out, v);
        }
    }

    std::vector<TPiece> m_pieces;
    std::vector<TRun> m_runs;
    bool m_textNeeded[rowSlotCount] = {};
    bool m_allPlain = true;
};

// The kinds of rows, by their "ROWCLASS".
enum TRowKind { rkNode, rkObject, rkProperty, rowKindCount };

// The rows of one export-builder export of the tree. HTML rows go as UTF-8
// to htmlOut when given and the part has no text columns; all other rows are
// added to the builder.
class TTreeRows
{
public:
    TTreeRows(TExportBuilder &builder, TOraclePropertyFilterMode mode, bool html, TTextBuffer *htmlOut = nullptr)
        : m_builder(builder), m_mode(mode), m_html(html)
    {
        int width = 0;
        if (!html && m_builder.GetTokenWidth(QStringLiteral("CONTENTROW"), QStringLiteral("PROPVAL"), width) &&
            width > 0)
            m_propvalWidth = width;
        if (html && htmlOut && m_builder.HasTextPart(QStringLiteral("CONTENTROW"))) {
            const TExportBuilderTextPart &part = m_builder.GetTextPart(QStringLiteral("CONTENTROW"));
            if (!part.HasColumns()) {
                m_htmlRow.emplace(part);
                m_htmlOut = htmlOut;
            }
        }
        const QString kinds[rowKindCount] = {QStringLiteral("nod"), QStringLiteral("obj"), QStringLiteral("prop")};
        for (int kind = 0; kind < rowKindCount; ++kind)
            m_rowClasses[kind] = {kinds[kind], kinds[kind].toStdString()};
    }
    // HTML rows into the file's buffer, which is written out between rows:
    // its flush is the rows' check for a stop.
    TTreeRows(TExportBuilder &builder, TOraclePropertyFilterMode mode, TChunkedReportFile &htmlFile)
        : TTreeRows(builder, mode, true, &htmlFile.buffer())
    {
        m_htmlFile = &htmlFile;
    }

    // Called after each row, to pass on what has piled up.
    std::function<void()> onRow;

    void addItem(const TOracleModuleBase *item, int level)
    {
        if (const auto *node = dynamic_cast<const TOracleModuleNode *>(item)) {
            const bool row = !isUnnamed(node);
            if (row)
                addRow(item, level, rkNode);
            for (const auto &object : node->Objects())
                addItem(object.get(), row ? level + 1 : level);
        } else if (const auto *object = dynamic_cast<const TOracleModuleObject *>(item)) {
            const bool row = !isUnnamed(object);
            if (row)
                addRow(item, level, rkObject);
            const int below = row ? level + 1 : level;
            for (const auto &node : object->Nodes())
                addItem(node.get(), below);
            TOracleTransientValues transient;
            transient.enter(object);
            for (TOracleModuleProperty *property : object->GetFilteredProperties(m_mode))
                addRow(property, below, rkProperty, property);
        } else if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(item)) {
            addRow(item, level, rkProperty, property);
        } else {
            throw EPropExplorerError(QStringLiteral("unhandled TOracleModuleObjectXXX type!"));
        }
    }

private:
    // A text and its UTF-8, made once for many rows.
    struct TRowText
    {
        QString text;
        std::string bytes;
    };

    void addRow(const TOracleModuleBase *item, int level, TRowKind kind,
                const TOracleModuleProperty *property = nullptr)
    {
        if (!m_htmlFile)
            ThrowIfReportInterrupted();
        TRowValues &r = m_row;
        setSlot(rsRowLevelClass, levelClass(level));
        // The texts of the row stay here until it is written.
        const QString name =
            m_html ? item->DisplayName() : QString(2 * level, QLatin1Char(' ')) + item->DisplayName();
        r.text[rsObjectName] = &name;
        r.encode[rsObjectName] = m_html;
        const TImage &image = imageOf(item->ImageIndex());
        setSlot(rsObjectImage, image.tag);
        setSlot(rsObjectImageUrl, image.file);
        setSlot(rsRowClass, m_rowClasses[kind]);
        QString inhText;
        QString value = item->DisplayValue();
        bool encodeValue = m_html;
        const TImage *inhImage = &m_noImage;
        r.hasBytes[rsPropVal] = false;
        if (property) {
            inhImage = &imageOf(property->ImageIndexValue());
            inhText = property->ImageValueText();
            QStringList lines;
            if (property->HasLines()) {
                for (const auto &line : property->Lines())
                    lines << line->Text();
            } else if (hasLineBreak(value)) {
                lines = valueLines(value);
            }
            if (lines.size() > 1) {
                encodeValue = false;
                if (m_html && m_htmlRow && !m_htmlRow->textNeeded(rsPropVal)) {
                    // Written straight as UTF-8, as htmlLines would make it.
                    m_valueBytes.clear();
                    appendHtmlLines(m_valueBytes, lines);
                    r.bytes[rsPropVal] = std::string_view(m_valueBytes.data(), m_valueBytes.size());
                    r.hasBytes[rsPropVal] = true;
                    value.clear();
                } else if (m_html) {
                    value = htmlLines(lines);
                } else if (m_propvalWidth > 0) {
                    value = wrappedLines(lines, m_propvalWidth);
                } else {
                    value = lines.join(crlf);
                }
            }
        }
        r.text[rsPropVal] = &value;
        r.encode[rsPropVal] = encodeValue;
        setSlot(rsPropInhImage, inhImage->tag);
        setSlot(rsPropInhUrl, inhImage->file);
        r.text[rsPropInh] = &inhText;
        r.encode[rsPropInh] = m_html;
        if (m_htmlRow) {
            m_htmlRow->write(*m_htmlOut, r);
        } else {
            TExportBuilderParameters p;
            for (int slot = 0; slot < rowSlotCount; ++slot)
                p.AddParameter(QLatin1String(rowSlotNames[slot]), *r.text[slot], r.encode[slot]);
            m_builder.AddPart(QStringLiteral("CONTENTROW"), p);
        }
        if (m_htmlFile)
            m_htmlFile->flushFull();
        else if (onRow)
            onRow();
    }

    // A slot of a value that is never escaped: HTML rows written straight
    // take its UTF-8, made once, and its text only where a token needs it.
    void setSlot(TRowSlot slot, const TRowText &value)
    {
        m_row.text[slot] = &value.text;
        if (m_htmlRow) {
            m_row.bytes[slot] = value.bytes;
            m_row.hasBytes[slot] = !m_htmlRow->textNeeded(slot);
        }
    }

    // Kept where it was made: rows point at it.
    const TRowText &levelClass(int level)
    {
        while (qsizetype(m_levelClasses.size()) <= level) {
            const QString name = QStringLiteral("lvl") + QString::number(m_levelClasses.size());
            m_levelClasses.push_back(std::make_unique<TRowText>(TRowText{name, name.toStdString()}));
        }
        return *m_levelClasses[size_t(level)];
    }

    // An image's file and its tag, as text and as UTF-8.
    struct TImage
    {
        TRowText file;
        TRowText tag;
    };

    // The rows name few distinct images, by their index in the shared
    // image list: each file name and tag is made once, and kept where it was
    // made while the list grows, for the rows point at it.
    const TImage &imageOf(int index)
    {
        if (index < 0)
            return m_noImage;
        if (size_t(index) >= m_images.size())
            m_images.resize(size_t(index) + 1);
        std::unique_ptr<TImage> &image = m_images[size_t(index)];
        if (!image) {
            const QString file = FormSharedComponents().GetImageFilename(index);
            const QString tag = explorerImageTag(file);
            image = std::make_unique<TImage>(TImage{{file, file.toStdString()}, {tag, tag.toStdString()}});
        }
        return *image;
    }

    std::vector<std::unique_ptr<TImage>> m_images;
    const TImage m_noImage;
    std::vector<std::unique_ptr<TRowText>> m_levelClasses;
    TRowText m_rowClasses[rowKindCount];
    TExportBuilder &m_builder;
    TOraclePropertyFilterMode m_mode;
    bool m_html;
    int m_propvalWidth = 0;
    TRowValues m_row;
    std::optional<THtmlRowWriter> m_htmlRow;
    TTextBuffer *m_htmlOut = nullptr;
    TChunkedReportFile *m_htmlFile = nullptr;
    // The UTF-8 of the row's multi-line value.
    TTextBuffer m_valueBytes{1 << 12};
};

} // namespace

QString PropExplorerFilterModeText(TOraclePropertyFilterMode mode)
{
    switch (mode) {
    case efmAll:
        return QStringLiteral("All Properties");
    case efmChangedPropsOnly:
        return QStringLiteral("Changed properties only");
    case efmObjectsOnly:
        return QStringLiteral("Objects only");
    }
    throw EPropExplorerError(QStringLiteral("unknown filtermode"));
}

QString GetCanvasFilename(const QString &filenm, const QString &canvasName)
{
    const QFileInfo info(filenm);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? filenm : filenm.left(filenm.size() - suffix.size() - 1);
    // "orders_MAIN_CANVAS.png": the separator keeps the report's name apart from the canvas's.
    return base + QLatin1Char('_') + canvasPictureName(canvasName) + QStringLiteral(".png");
}

QStringList GetCanvasFilenames(const QString &filenm, const QStringList &canvasNames)
{
    QStringList files;
    QStringList taken;
    for (const QString &name : canvasNames) {
        const QString safe = canvasPictureName(name);
        QString unique = safe;
        for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n)
            unique = safe + QStringLiteral("_%1").arg(n);
        taken << unique;
        files << GetCanvasFilename(filenm, unique);
    }
    return files;
}

TPropExplorerExporter::TPropExplorerExporter(TFormsAPI *api) : m_loader(std::make_unique<TOracleModuleLoader>())
{
    if (api)
        m_loader->SetAPI(api);
    // The reports list the lines of multi-line values.
    m_loader->SetExtractMultiLineProperties(true);
}

TPropExplorerExporter::~TPropExplorerExporter() = default;

QString TPropExplorerExporter::Filename() const
{
    if (m_loader->ModuleObject() && !m_loader->Filename().isEmpty())
        return m_loader->Filename();
    return m_filename;
}

void TPropExplorerExporter::SetExtractCanvasesFor(const QString &filenm)
{
    const QString ext = QFileInfo(filenm).suffix().toLower();
    m_loader->SetExtractCanvases(ext == QLatin1String("json") || ext == QLatin1String("xml"));
}

void TPropExplorerExporter::LoadModule()
{
    const QString file = m_filename.isEmpty() ? m_loader->Filename() : m_filename;
    m_canvasPictures.clear();
    m_loader->SetDBConnection(m_dbConnection);
    m_loader->Load(file);
    if (!m_loader->ModuleObject() || m_loader->LoadStatus() == mlsFailed) {
        const QString reason = m_loader->LoadError();
        throw EPropExplorerError(reason.isEmpty()
                                     ? QStringLiteral("The module \"%1\" could not be loaded").arg(file)
                                     : QStringLiteral("The module \"%1\" could not be loaded: %2").arg(file, reason));
    }
}

void TPropExplorerExporter::ExportTo(const QString &filenm)
{
    const QString suffix = QFileInfo(filenm).suffix();
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("xml"))
        ExportToXML(filenm);
    else if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        ExportToHTML(filenm);
    else if (ext == QLatin1String("txt"))
        ExportToTEXT(filenm);
    else if (ext == QLatin1String("json"))
        ExportToJSON(filenm);
    else if (ext == QLatin1String("xlsx"))
        ExportToEXCEL(filenm);
    else
        throw EPropExplorerError(QStringLiteral("[%1] is an unhandled file extension for exporting the result!")
                                     .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

void TPropExplorerExporter::ExportToHTML(const QString &filenm)
{
    exportText(filenm, true);
}

void TPropExplorerExporter::ExportToTEXT(const QString &filenm)
{
    exportText(filenm, false);
}

void TPropExplorerExporter::ExportToJSON(const QString &filenm)
{
    writeReportJson(filenm, false);
}

void TPropExplorerExporter::ExportToXML(const QString &filenm)
{
    writeReportJson(filenm, true);
}

namespace {

TJson lazyItemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth,
                     TOracleChildOrder &order);
bool expandChildrenMarker(const TJson &found, TJson &made, TOraclePropertyFilterMode mode, TOracleChildOrder &order);

} // namespace

void TPropExplorerExporter::ExportToEXCEL(const QString &filenm)
{
    TTemplateManager &manager = templateManager();
    // The data of GetReportData(false), each item's children made when the
    // workbook reaches them: a large module never stands in memory as one document.
    const TOracleModuleFile &root = reportRoot();
    TJson data = reportHead(false);
    const auto order = std::make_shared<TOracleChildOrder>();
    data["ModuleObject"] = lazyItemObject(&root, m_filterMode, 0, *order);
    const TOraclePropertyFilterMode mode = m_filterMode;
    const TReportDataExpander expand = [mode, order](const TJson &found, TJson &made) {
        return expandChildrenMarker(found, made, mode, *order);
    };
    // A workbook named as the template fills the workbook export; a text
    // template serves the HTML and text exports only.
    if (QFileInfo(m_template).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        manager.SaveReportXLSDataFromFile(std::move(data), m_template, filenm, expand);
    else
        manager.SaveReportXLSData(ttExplorer, std::move(data), filenm, m_reportTemplate, expand);
}

void TPropExplorerExporter::writeReportJson(const QString &filenm, bool xml)
{
    // The shipped templates' folder is no part of these reports; the manager must run all the same.
    templateManager();
    try {
        SaveCanvasSnapshots(filenm);
        // Both are written item by item: a large module never stands in memory as one document.
        if (xml)
            writeReportXmlFile(filenm, true);
        else
            writeReportJsonFile(filenm, true);
    } catch (...) {
        // Pictures without their report are left-overs of a failed (or stopped)
        // export; they were all made by it, under names no other file had.
        for (const TPropExplorerCanvasPicture &picture : m_canvasPictures) {
            try {
                DeleteFileChecked(picture.filename);
            } catch (const FileWriteError &) {
                // The report's failure is what the user is told.
            }
        }
        m_canvasPictures.clear();
        throw;
    }
}

QString TPropExplorerExporter::filterModeText() const
{
    return PropExplorerFilterModeText(m_filterMode);
}

void TPropExplorerExporter::exportText(const QString &filenm, bool html)
{
    const TOracleModuleFile *root = m_loader->ModuleObject();
    if (!root)
        throw EPropExplorerError(QStringLiteral("No module is loaded"));
    TExportBuilder builder;
    if (!m_template.isEmpty())
        builder.LoadTemplate(m_template);
    else
        builder.LoadDefaultTemplate(html ? QStringLiteral("PropExplorer.htm") : QStringLiteral("PropExplorer.txt"));

    TExportBuilderParameters header;
    header.AddParameter(QStringLiteral("BASEDIRECTORY"), GetExportHTMLBaseLocation(), html);
    header.AddParameter(QStringLiteral("TITLE"), m_title, html);
    header.AddParameter(QStringLiteral("FILENAME"), Filename(), html);
    header.AddParameter(QStringLiteral("FILEDATE"), StringCollection->DateTimeShortOracle(m_loader->FileDate()), html);
    header.AddParameter(QStringLiteral("FILESIZE"), QString::number(m_loader->FileSize()), html);
    header.AddParameter(QStringLiteral("CURRENTDATE"),
                        StringCollection->DateTimeShortOracle(QDateTime::currentDateTime()), html);
    header.AddParameter(QStringLiteral("FILTERMODE"), filterModeText(), html);

    if (!html) {
        // A text report's encoding depends on the whole text: the rows wait in
        // a spill (on disk once they grow) until the end says what they hold.
        builder.AddPart(QStringLiteral("HEADER"), header);
        const QString head = builder.TakeText();
        TReportSpill spill;
        TTreeRows rows(builder, m_filterMode, false);
        rows.onRow = [&builder, &spill] {
            if (builder.GetText().size() >= textPieceSize)
                spill.Append(QStringView(builder.TakeText()));
        };
        rows.addItem(root, 0);
        spill.Append(QStringView(builder.TakeText()));
        builder.AddPart(QStringLiteral("FOOTER"), header);
        SaveSpilledReportText(filenm, emAutodetect, head, spill, builder.TakeText());
        return;
    }

    // An HTML report is UTF-8 with its byte-order mark whatever it holds: it is
    // written as it is built, the rows straight as UTF-8.
    TChunkedReportFile file(filenm);
    TTextBuffer &out = file.buffer();
    out.append(utf8Mark, sizeof utf8Mark - 1);
    builder.AddPart(QStringLiteral("HEADER"), header);
    const QString head = builder.GetText();
    appendUtf8(out, head);
    TTreeRows rows(builder, m_filterMode, file);
    rows.addItem(root, 0);
    builder.AddPart(QStringLiteral("FOOTER"), header);
    appendUtf8(out, QStringView(builder.GetText()).sliced(head.size()));
    // An empty text makes an empty file, without the mark.
    if (file.size() == sizeof utf8Mark - 1)
        out.clear();
    file.commit();
}

const std::vector<TPropExplorerCanvasPicture> &TPropExplorerExporter::SaveCanvasSnapshots(const QString &filenm)
{
    m_canvasPictures.clear();
    // Edits not drawn yet (their drawing waits for the event loop) are drawn now.
    m_loader->RedrawCanvasesIfEdited();
    const QStringList files = CanvasFilenames(filenm);
    const std::vector<const TOracleModuleCanvas *> canvases = ExportedCanvases();
    for (size_t i = 0; i < canvases.size(); ++i) {
        const TOracleModuleCanvas &canvas = *canvases[i];
        // A file of the picture's name that this export did not make (the
        // user's own, an earlier export's) stays: the picture takes the next
        // free name, which the report then names.
        const QString file = freePictureName(files.at(qsizetype(i)), files);
        try {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            canvas.SaveAsPNGToStream(buffer);
            WriteReportFile(file, png);
            m_canvasPictures.push_back({canvas.DisplayName(), file});
        } catch (const RunInterruptedException &) {
            throw;
        } catch (const std::exception &) {
            // A picture that cannot be written is left out; the report lists only those written.
        }
    }
    return m_canvasPictures;
}

QString TPropExplorerExporter::freePictureName(const QString &wanted, const QStringList &planned) const
{
    const auto taken = [&](const QString &name) {
        const QFileInfo info(name);
        if (info.exists() || info.isSymLink())
            return true;
        if (name != wanted && planned.contains(name, Qt::CaseInsensitive))
            return true;
        return std::any_of(m_canvasPictures.begin(), m_canvasPictures.end(), [&](const TPropExplorerCanvasPicture &p) {
            return p.filename.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    if (!taken(wanted))
        return wanted;
    const QString stem = wanted.left(wanted.size() - 4); // without ".png"
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral("_%1.png").arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

QStringList TPropExplorerExporter::CanvasFilenames(const QString &filenm) const
{
    QStringList names;
    for (const TOracleModuleCanvas *canvas : ExportedCanvases())
        names << canvas->DisplayName();
    return GetCanvasFilenames(filenm, names);
}

std::vector<const TOracleModuleCanvas *> TPropExplorerExporter::ExportedCanvases() const
{
    std::vector<const TOracleModuleCanvas *> canvases;
    for (const auto &canvas : m_loader->Canvases())
        if (!canvas->IsDetached())
            canvases.push_back(canvas.get());
    return canvases;
}

bool TPropExplorerExporter::FilterObject(const TOracleModuleBase *obj) const
{
    return PropExplorerFilterObject(obj, m_filterMode);
}

bool PropExplorerFilterObject(const TOracleModuleBase *obj, TOraclePropertyFilterMode mode)
{
    switch (mode) {
    case efmAll:
        return true;
    case efmChangedPropsOnly:
        if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(obj))
            return property->ChangeType() != opctDefault;
        return true;
    case efmObjectsOnly:
        return !dynamic_cast<const TOracleModuleProperty *>(obj) && !dynamic_cast<const TOracleModuleLine *>(obj);
    }
    throw EPropExplorerError(QStringLiteral("unknown filtermode for propexplorer"));
}

void PropExplorerAddRows(TExportBuilder &builder, const TOracleModuleBase *root, TOraclePropertyFilterMode mode,
                         bool html)
{
    if (!html) {
        TTreeRows(builder, mode, false).addItem(root, 0);
        return;
    }
    TTextBuffer out(1 << 16);
    TTreeRows(builder, mode, true, &out).addItem(root, 0);
    builder.Add(QString::fromUtf8(out.data(), qsizetype(out.size())));
}

namespace {

// A child of a report item, with the property it is (nullptr for any other
// item): told once, for the walk asks it at every step.
struct TReportChild
{
    const TOracleModuleBase *item;
    const TOracleModuleProperty *property;
};
using TReportChildren = std::vector<TReportChild>;

// The item as a property, or nullptr. Most items of a report are properties
// of exactly that class, told by their type alone without a search of the
// class tree; any other item is cast.
const TOracleModuleProperty *asProperty(const TOracleModuleBase *item)
{
    if (typeid(*item) == typeid(TOracleModuleProperty))
        return static_cast<const TOracleModuleProperty *>(item);
    return dynamic_cast<const TOracleModuleProperty *>(item);
}

// Whether a tree item passes the filter mode, its property told already.
bool passesFilter(const TOracleModuleBase *item, const TOracleModuleProperty *property, TOraclePropertyFilterMode mode)
{
    switch (mode) {
    case efmAll:
        return true;
    case efmChangedPropsOnly:
        return !property || property->ChangeType() != opctDefault;
    case efmObjectsOnly:
        return !property && !dynamic_cast<const TOracleModuleLine *>(item);
    }
    return PropExplorerFilterObject(item, mode);
}

// The direct children of a report item, sorted and filtered, with every "<???>"
// child replaced by its own children at the end of the list. The default values
// read for them are deferred again when transient goes, after they were written.
TReportChildren reportChildren(const TOracleModuleBase *item, TOraclePropertyFilterMode mode,
                               TOracleTransientValues &transient, TOracleChildOrder &order)
{
    TReportChildren children;
    const auto addFiltered = [&](const TOracleModuleBase *parent) {
        transient.enter(parent);
        const QList<TOracleModuleBase *> sorted = order.sorted(parent);
        children.reserve(children.size() + size_t(sorted.size()));
        for (const TOracleModuleBase *child : sorted) {
            const TOracleModuleProperty *property = asProperty(child);
            if (passesFilter(child, property, mode))
                children.push_back({child, property});
        }
    };
    addFiltered(item);
    for (size_t i = 0; i < children.size();) {
        // A property always has a name of its own.
        if (!children[i].property && isUnnamed(children[i].item)) {
            const TOracleModuleBase *unnamed = children[i].item;
            children.erase(children.begin() + std::ptrdiff_t(i));
            addFiltered(unnamed);
        } else {
            ++i;
        }
    }
    return children;
}

// The keys of an item's report object up to its children: a property's whole
// object; for any other item everything but "children" and "HasChildren",
// which follow the keys given here. children receives its report children.
TJson itemHead(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth,
               TReportChildren &children, TOracleTransientValues &transient, TOracleChildOrder &order)
{
    TJson o = newObject(12);
    const QString name = item->DisplayName();
    o["Index"] = depth;
    o["Name"] = utf8(name);
    o["NameIndented"] = utf8(QString(2 * depth, QLatin1Char(' ')) + name);
    o["IMG"] = utf8(item->ImageFilename());
    o["ValueIMG"] = utf8(item->ImageValueFilename());
    o["ValueIMGTXT"] = utf8(item->ImageValueText());
    if (const auto *property = dynamic_cast<const TOracleModuleProperty *>(item)) {
        o["bold"] = false;
        o["HasChildren"] = false;
        if (property->HasLines() && mode != efmObjectsOnly) {
            o["Value"] = "";
            o["ValueHTML"] = "";
            TJson lines = TJson::array();
            int pos = 1;
            for (const auto &line : property->Lines()) {
                TJson l = newObject(3);
                l["Pos"] = pos++;
                l["Text"] = utf8(line->Text());
                l["HTML"] = utf8(HighlightMarkersToHTML(line->TextHL()));
                lines.push_back(std::move(l));
            }
            o["Lines"] = std::move(lines);
            o["HasLines"] = true;
        } else {
            o["Value"] = utf8(property->DisplayValue());
            o["ValueHTML"] = utf8(HighlightMarkersToHTML(property->DisplayValueHL()));
            o["HasLines"] = false;
        }
        return o;
    }
    o["bold"] = true;
    children = reportChildren(item, mode, transient, order);
    return o;
}

TJson itemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth, TOracleChildOrder &order)
{
    ThrowIfReportInterrupted();
    TReportChildren children;
    TOracleTransientValues transient;
    TJson o = itemHead(item, mode, depth, children, transient, order);
    if (dynamic_cast<const TOracleModuleProperty *>(item))
        return o;
    if (children.empty()) {
        o["HasChildren"] = false;
        return o;
    }
    TJson list = TJson::array();
    for (const TReportChild &child : children)
        list.push_back(itemObject(child.item, mode, depth + 1, order));
    o["children"] = std::move(list);
    o["HasChildren"] = true;
    return o;
}

// The key of the marker that stands in place of an item's "children" in report
// data made as the template reaches it: [the item, the children's depth].
const char *const childrenMarker = "\x01" "children of";

// itemObject with the children left as a marker for expandChildrenMarker: the
// workbook report makes one item's children at a time, as it writes them.
TJson lazyItemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth,
                     TOracleChildOrder &order)
{
    ThrowIfReportInterrupted();
    TReportChildren children;
    TJson o;
    {
        TOracleTransientValues transient;
        o = itemHead(item, mode, depth, children, transient, order);
    }
    if (dynamic_cast<const TOracleModuleProperty *>(item))
        return o;
    if (children.empty()) {
        o["HasChildren"] = false;
        return o;
    }
    TJson place = TJson::array();
    place.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item)));
    place.push_back(depth + 1);
    TJson marker = TJson::object();
    marker[childrenMarker] = std::move(place);
    o["children"] = std::move(marker);
    o["HasChildren"] = true;
    return o;
}

// The children list of a marker of lazyItemObject; false for any other value.
bool expandChildrenMarker(const TJson &found, TJson &made, TOraclePropertyFilterMode mode, TOracleChildOrder &order)
{
    if (!found.is_object() || found.size() != 1)
        return false;
    const auto place = found.find(childrenMarker);
    if (place == found.end())
        return false;
    const auto *item = reinterpret_cast<const TOracleModuleBase *>(
        static_cast<std::uintptr_t>(place->at(0).get<std::uint64_t>()));
    const int depth = place->at(1).get<int>();
    // The item's values read for its children are deferred again once they are made.
    TOracleTransientValues transient;
    const TReportChildren children = reportChildren(item, mode, transient, order);
    made = TJson::array();
    for (const TReportChild &child : children)
        made.push_back(lazyItemObject(child.item, mode, depth, order));
    return true;
}

std::string dumped(const TJson &json)
{
    return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// Compact JSON text, as dumped() writes it, appended key by key without
// building a document first: a report holds hundreds of thousands of items.
class TJsonText
{
public:
    explicit TJsonText(TTextBuffer &out) : m_out(out) {}

    void open() { m_out += '{'; m_first = true; }
    void close() { m_out += '}'; }
    // Keys are literals: their length is known here.
    template <size_t N>
    void key(const char (&name)[N])
    {
        char *at = room(N + 3);
        at = writeKey(at, name);
        done(at);
    }
    void value(QStringView s)
    {
        char *at = room(textRoom(s) + 2);
        *at++ = '"';
        at = writeText(at, s);
        *at++ = '"';
        done(at);
    }
    void value(const QString &s) { value(QStringView(s)); }
    // A value written before as JSON text.
    void rawValue(std::string_view json)
    {
        char *at = room(json.size());
        done(std::copy_n(json.data(), json.size(), at));
    }
    // Where the next byte goes: values written between two marks can be
    // written again by copyValue without escaping them a second time.
    size_t mark() const { return m_out.size(); }
    void copyValue(size_t from, size_t to)
    {
        char *at = room(to - from);
        done(std::copy_n(m_out.data() + from, to - from, at));
    }
    // The text after the given number of blanks, the text as written before between two marks.
    template <size_t N>
    void indentedCopy(const char (&name)[N], int blanks, size_t from, size_t to)
    {
        const size_t indent = size_t(std::max(blanks, 0));
        // The quotes around the text written before are in the copy.
        char *at = room(N + 3 + indent + (to - from));
        at = writeKey(at, name);
        *at++ = '"';
        at = std::fill_n(at, indent, ' ');
        at = std::copy_n(m_out.data() + from + 1, to - from - 1, at);
        done(at);
    }
    // The HTML of highlighted text, with the text written before between two
    // marks when the HTML is that same text: most values have no marks and nothing to escape.
    template <size_t N>
    void htmlItem(const char (&name)[N], const QString &highlighted, const QString &text, size_t from, size_t to)
    {
        key(name);
        htmlValue(highlighted, text, from, to);
    }
    void htmlValue(const QString &highlighted, const QString &text, size_t from, size_t to)
    {
        // Text without marks whose HTML is the text itself (nothing to escape,
        // no blank after a blank, which is "&nbsp;") is copied as written
        // before; plain ASCII is told without making the HTML.
        if ((highlighted.isSharedWith(text) || highlighted == text) && !hasDoubleBlank(highlighted)
            && (isPlainHtmlAscii(highlighted)
                || (!HasHighlightMarkers(highlighted) && TextToHTML(highlighted).isSharedWith(highlighted)))) {
            copyValue(from, to);
            return;
        }
        highlightedHtml(highlighted);
    }
    void value(bool b) { m_out += b ? "true" : "false"; }
    void value(int i) { done(writeNumber(room(16), i)); }
    template <size_t N, typename T>
    void item(const char (&name)[N], const T &v)
    {
        key(name);
        value(v);
    }

    // The most bytes a text takes: "\u00XX" for a control character, three
    // bytes of UTF-8 for any other UTF-16 unit.
    static size_t textRoom(QStringView s) { return size_t(s.size()) * 6; }
    // The text as a JSON string's content at `at`, which has textRoom bytes.
    static char *writeString(char *at, QStringView s) { return writeText(at, s); }
    static char *writeNumber(char *at, int i) { return std::to_chars(at, at + 16, i).ptr; }

private:
    // The text grows by at most `most` bytes, written through the returned
    // pointer; done() keeps what was written. One size change per piece
    // rather than one call per character.
    char *room(size_t most) { return m_out.room(most); }
    void done(const char *end) { m_out.done(end); }

    template <size_t N>
    char *writeKey(char *at, const char (&name)[N])
    {
        if (!m_first)
            *at++ = ',';
        m_first = false;
        *at++ = '"';
        at = std::copy_n(name, N - 1, at);
        *at++ = '"';
        *at++ = ':';
        return at;
    }

    // HighlightMarkersToHTML of the text as one value: a hit over several
    // tokens needs the whole text to nest its elements.
    void highlightedHtml(const QString &highlighted)
    {
        m_out += '"';
        if (!writeHighlightedHtml(highlighted)) {
            const QString html = HighlightMarkersToHTML(highlighted);
            done(writeText(room(textRoom(html)), html));
        }
        m_out += '"';
    }

    // The number of blanks a text starts with when TextToHTML changes no more
    // of it than those blanks (each "&nbsp;") and its "&", "<", ">" and '"':
    // no control character at either end, no blank at its end, no tab,
    // carriage return or leading-blank mark U+1AFE; -1 for any other text.
    // The lines of program text nearly all are so. Texts with surrogates are
    // left to the whole HTML too: a marker between the two halves of a pair
    // would part them here.
    static qsizetype leadingBlanksOnly(QStringView s)
    {
        const char16_t *units = s.utf16();
        const qsizetype n = s.size();
        qsizetype blanks = 0;
        while (blanks < n && units[blanks] == u' ')
            ++blanks;
        if (blanks == n || units[blanks] <= 32 || units[n - 1] <= 32)
            return -1;
        const bool plain = std::none_of(units, units + n, [](char16_t u) {
            return u == u'\t' || u == u'\r' || u == 0x1AFE || (u >= 0xD800 && u <= 0xDFFF);
        });
        return plain ? blanks : -1;
    }

    // HighlightMarkersToHTML of a text of which TextToHTML escapes only its
    // leading blanks and entities, written straight as the JSON string's text without making the
    // HTML first; false, with nothing written, for any other text. The elements
    // open and close as that function's nesting has them; a blank after a
    // blank is "&nbsp;".
    bool writeHighlightedHtml(QStringView s)
    {
        const qsizetype blanks = leadingBlanksOnly(s);
        if (blanks < 0)
            return false;
        using namespace HighlightMarker;
        const char16_t *units = s.utf16();
        const qsizetype n = s.size();
        // Every unit gives at most six bytes of text and, at a marker, the
        // elements closed and opened there.
        char *at = room(size_t(n) * 64 + 64);
        const auto put = [&at](std::string_view text) { at = std::copy_n(text.data(), text.size(), at); };
        // The blanks a line starts with keep their columns; no element is open yet.
        for (qsizetype i = 0; i < blanks; ++i)
            put("&nbsp;");
        highlight_markers::NestedMarkup<decltype(put), highlight_markers::JsonHtmlTags> markup(put);
        bool afterBlank = false;
        for (qsizetype i = blanks; i < n;) {
            const char16_t u = units[i];
            if (highlight_markers::opensOrCloses(u)) {
                markup.marker(u);
                ++i;
                continue;
            }
            markup.sync();
            if (u >= 0x80) {
                // A run beyond ASCII up to the next marker that opens or closes
                // an element; the markers between are text, and leave the
                // blank before them as it was.
                qsizetype end = i;
                bool marksOnly = true;
                while (end < n && units[end] >= 0x80 && !highlight_markers::opensOrCloses(units[end])) {
                    marksOnly = marksOnly && isMarker(units[end]);
                    ++end;
                }
                const QByteArray utf8 = s.sliced(i, end - i).toUtf8();
                at = std::copy_n(utf8.constData(), utf8.size(), at);
                if (!marksOnly)
                    afterBlank = false;
                i = end;
                continue;
            }
            if (u == u' ')
                put(afterBlank ? "&nbsp;" : " ");
            else if (const std::string_view entity = markupEntity(u); !entity.empty())
                put(entity);
            else if (u < 0x20 || u == u'\\')
                at = writeEscaped(at, char(u));
            else
                *at++ = char(u);
            afterBlank = u == u' ';
            ++i;
        }
        markup.finish();
        done(at);
        return true;
    }

    // Whether four UTF-16 units (one in each 16-bit lane) are all ASCII that
    // JSON takes as it is: no control character, quote or backslash. Every
    // lane is below 0x80 once the first test passes, so adding to a lane never
    // carries into the next.
    static bool plainJsonAscii(std::uint64_t four)
    {
        constexpr std::uint64_t lanes = 0x0001000100010001ULL;
        constexpr std::uint64_t high = 0x80 * lanes;
        if (four & (0xFF80 * lanes))
            return false;
        const auto nonZero = [](std::uint64_t x) { return ((x + 0x7F * lanes) & high) == high; };
        return ((four + 0x60 * lanes) & high) == high && nonZero(four ^ ('"' * lanes)) &&
               nonZero(four ^ ('\\' * lanes));
    }

    // The text as UTF-8, escaped: runs of plain ASCII are copied as they are,
    // and UTF-8 is made only for the runs beyond ASCII.
    static char *writeText(char *at, QStringView s)
    {
        const char16_t *units = s.utf16();
        const qsizetype n = s.size();
        qsizetype i = 0;
#if defined(__SSE2__)
        // Eight units at `from` written to `to` when all are plain ASCII. Units
        // from 0x8000 on compare as negative: below 0x20, as control characters do.
        const auto plainBlock = [units](qsizetype from, char *to) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + from));
            __m128i stop = _mm_or_si128(_mm_cmplt_epi16(block, _mm_set1_epi16(0x20)),
                                        _mm_cmpgt_epi16(block, _mm_set1_epi16(0x7F)));
            stop = _mm_or_si128(stop, _mm_cmpeq_epi16(block, _mm_set1_epi16(short('"'))));
            stop = _mm_or_si128(stop, _mm_cmpeq_epi16(block, _mm_set1_epi16(short('\\'))));
            if (_mm_movemask_epi8(stop))
                return false;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(block, block));
            return true;
        };
        for (; i + 8 <= n; i += 8, at += 8)
            if (!plainBlock(i, at))
                break;
        // The last units as the last block of eight, over some written already.
        if (i + 8 > n && i < n && n >= 8 && plainBlock(n - 8, at - (i - (n - 8))))
            return at + (n - i);
#endif
        while (i < n) {
            std::uint64_t four;
            if (i + 4 <= n && (std::memcpy(&four, units + i, sizeof four), plainJsonAscii(four))) {
                at = std::copy_n(units + i, 4, at);
                i += 4;
                continue;
            }
            const char16_t u = units[i];
            if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
                *at++ = char(u);
                ++i;
                continue;
            }
            if (u < 0x80) {
                at = writeEscaped(at, char(u));
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && units[end] >= 0x80)
                ++end;
            const QByteArray utf8 = s.sliced(i, end - i).toUtf8();
            at = std::copy_n(utf8.constData(), utf8.size(), at);
            i = end;
        }
        return at;
    }

    static char *writeEscaped(char *at, char c)
    {
        const auto pair = [&at](char second) {
            *at++ = '\\';
            *at++ = second;
            return at;
        };
        switch (c) {
        case '"':
            return pair('"');
        case '\\':
            return pair('\\');
        case '\b':
            return pair('b');
        case '\f':
            return pair('f');
        case '\n':
            return pair('n');
        case '\r':
            return pair('r');
        case '\t':
            return pair('t');
        default:
            break;
        }
        // The other control characters, as \u00XX in lower-case hex digits.
        static const char hex[] = "0123456789abcdef";
        at = std::copy_n("\\u00", 4, at);
        *at++ = hex[(c >> 4) & 0xF];
        *at++ = hex[c & 0xF];
        return at;
    }

    TTextBuffer &m_out;
    bool m_first = true;
};

// The file names of the shared images as JSON strings, each written once:
// a report names few distinct images, by their index in the shared list.
class TJsonImages
{
public:
    std::string_view quoted(int index)
    {
        if (index < 0)
            return emptyString;
        if (size_t(index) >= m_quoted.size())
            m_quoted.resize(size_t(index) + 1);
        std::unique_ptr<std::string> &text = m_quoted[size_t(index)];
        if (!text) {
            TTextBuffer json(64);
            TJsonText(json).value(FormSharedComponents().GetImageFilename(index));
            text = std::make_unique<std::string>(json.data(), json.size());
        }
        return *text;
    }

private:
    static constexpr std::string_view emptyString = "\"\"";
    // Each text stays where it was made while the list grows: callers hold several at once.
    std::vector<std::unique_ptr<std::string>> m_quoted;
};

template <size_t N>
char *putLiteral(char *at, const char (&text)[N])
{
    return std::copy_n(text, N - 1, at);
}

// A property's report object without lines (itemHead's keys) as compact JSON,
// written in one piece: a report has an object per property.
void writePropertyObject(TTextBuffer &out, TJsonImages &images, const TOracleModuleProperty &property, int depth)
{
    const QString name = property.DisplayName();
    const QString stateText = property.ImageValueText();
    const QString value = property.DisplayValue();
    const std::string_view image = images.quoted(property.ImageIndex());
    const std::string_view valueImage = images.quoted(property.ImageIndexValue());
    const size_t indent = size_t(std::max(2 * depth, 0));
    // The keys, the number and the quotes take fewer than 256 bytes.
    const size_t most = 256 + indent + image.size() + valueImage.size() + 2 * TJsonText::textRoom(name) +
                        TJsonText::textRoom(stateText) + 2 * TJsonText::textRoom(value);
    char *at = out.room(most);
    at = putLiteral(at, "{\"Index\":");
    at = TJsonText::writeNumber(at, depth);
    at = putLiteral(at, ",\"Name\":\"");
    char *const nameFrom = at;
    at = TJsonText::writeString(at, name);
    const size_t nameBytes = size_t(at - nameFrom);
    at = putLiteral(at, "\",\"NameIndented\":\"");
    at = std::fill_n(at, indent, ' ');
    at = std::copy_n(nameFrom, nameBytes, at);
    at = putLiteral(at, "\",\"IMG\":");
    at = std::copy_n(image.data(), image.size(), at);
    at = putLiteral(at, ",\"ValueIMG\":");
    at = std::copy_n(valueImage.data(), valueImage.size(), at);
    at = putLiteral(at, ",\"ValueIMGTXT\":\"");
    at = TJsonText::writeString(at, stateText);
    at = putLiteral(at, "\",\"bold\":false,\"HasChildren\":false,\"Value\":");
    // The value with its quotes, which the HTML may copy.
    const size_t valueFrom = size_t(at - out.data());
    *at++ = '"';
    at = TJsonText::writeString(at, value);
    *at++ = '"';
    const size_t valueTo = size_t(at - out.data());
    at = putLiteral(at, ",\"ValueHTML\":");
    out.done(at);
    TJsonText o(out);
    o.htmlValue(property.DisplayValueHL(), value, valueFrom, valueTo);
    out.done(putLiteral(out.room(32), ",\"HasLines\":false}"));
}

// The keys of itemHead as JSON text, the object left open for the keys that
// follow; a property's object is closed. property: the item when it is one.
void writeItemHead(TTextBuffer &out, TJsonImages &images, const TOracleModuleBase *item,
                   const TOracleModuleProperty *property, TOraclePropertyFilterMode mode, int depth,
                   TReportChildren &children, TOracleTransientValues &transient, TOracleChildOrder &order)
{
    if (property && !(property->HasLines() && mode != efmObjectsOnly)) {
        writePropertyObject(out, images, *property, depth);
        return;
    }
    TJsonText o(out);
    o.open();
    const QString name = item->DisplayName();
    o.item("Index", depth);
    o.key("Name");
    const size_t nameFrom = o.mark();
    o.value(name);
    o.indentedCopy("NameIndented", 2 * depth, nameFrom, o.mark());
    o.key("IMG");
    o.rawValue(images.quoted(item->ImageIndex()));
    o.key("ValueIMG");
    o.rawValue(images.quoted(item->ImageIndexValue()));
    o.item("ValueIMGTXT", item->ImageValueText());
    if (property) {
        // A property with lines.
        o.item("bold", false);
        o.item("HasChildren", false);
        o.item("Value", QString());
        o.item("ValueHTML", QString());
        o.key("Lines");
        out += '[';
        int pos = 1;
        for (const auto &line : property->Lines()) {
            if (pos > 1)
                out += ',';
            TJsonText l(out);
            l.open();
            l.item("Pos", pos++);
            l.key("Text");
            const size_t textFrom = l.mark();
            const QString text = line->Text();
            l.value(text);
            l.htmlItem("HTML", line->TextHL(), text, textFrom, l.mark());
            l.close();
        }
        out += ']';
        o.item("HasLines", true);
        o.close();
        return;
    }
    o.item("bold", true);
    children = reportChildren(item, mode, transient, order);
}

// The report object of itemObject appended to out as compact JSON, written
// item by item: a large module never stands in memory as one document.
// property: the item when it is one.
void writeItemObject(TChunkedReportFile &out, TJsonImages &images, TOracleChildOrder &order,
                     const TOracleModuleBase *item, const TOracleModuleProperty *property,
                     TOraclePropertyFilterMode mode, int depth)
{
    TReportChildren children;
    if (property) {
        TOracleTransientValues none;
        writeItemHead(out.buffer(), images, item, property, mode, depth, children, none, order);
        out.flushFull();
        return;
    }
    TOracleTransientValues transient;
    writeItemHead(out.buffer(), images, item, nullptr, mode, depth, children, transient, order);
    out.flushFull();
    if (children.empty()) {
        out += R"(,"HasChildren":false})";
        return;
    }
    out += R"(,"children":[)";
    for (size_t i = 0; i < children.size(); ++i) {
        if (i > 0)
            out += ',';
        writeItemObject(out, images, order, children[i].item, children[i].property, mode, depth + 1);
    }
    out += R"(],"HasChildren":true})";
}

// The report object of itemObject appended to out as XML, as the whole
// document's writer writes it at the given depth: written item by item.
void writeItemXml(TChunkedReportFile &out, std::string &piece, TOracleChildOrder &order, const TOracleModuleBase *item,
                  TOraclePropertyFilterMode mode, int depth, std::string_view element, unsigned xmlDepth)
{
    ThrowIfReportInterrupted();
    TReportChildren children;
    TOracleTransientValues transient;
    TJson head = itemHead(item, mode, depth, children, transient, order);
    piece.clear();
    const bool isProperty = dynamic_cast<const TOracleModuleProperty *>(item) != nullptr;
    if (isProperty || children.empty()) {
        if (!isProperty)
            head["HasChildren"] = false;
        AppendJSONAsXMLElement(piece, element, head, xmlDepth);
        out.append(piece.data(), piece.size());
        return;
    }
    // "HasChildren" follows "children" in the object, but as an attribute it is in the start tag.
    head["HasChildren"] = true;
    AppendJSONAsXMLStartTag(piece, element, head, xmlDepth);
    AppendJSONAsXMLStartTag(piece, "children", TJson::object(), xmlDepth + 1);
    out.append(piece.data(), piece.size());
    for (const TReportChild &child : children)
        writeItemXml(out, piece, order, child.item, mode, depth + 1, "item", xmlDepth + 2);
    piece.clear();
    AppendXMLEndTag(piece, "children", xmlDepth + 1);
    AppendXMLEndTag(piece, element, xmlDepth);
    out.append(piece.data(), piece.size());
}

} // namespace

namespace {

void checkFilterMode(TOraclePropertyFilterMode mode)
{
    if (mode != efmAll && mode != efmChangedPropsOnly && mode != efmObjectsOnly)
        throw EPropExplorerError(QStringLiteral("unknown filter mode"));
}

} // namespace

TJson PropExplorerItemObject(const TOracleModuleBase *item, TOraclePropertyFilterMode mode, int depth)
{
    checkFilterMode(mode);
    TOracleChildOrder order;
    return itemObject(item, mode, depth, order);
}

const TOracleModuleFile &TPropExplorerExporter::reportRoot() const
{
    const TOracleModuleFile *root = m_loader->ModuleObject();
    if (!root)
        throw EPropExplorerError(QStringLiteral("No module is loaded"));
    checkFilterMode(m_filterMode);
    return *root;
}

TJson TPropExplorerExporter::reportHead(bool withCanvases) const
{
    TJson data = newObject(5);
    data["ModuleInfo"] = TTemplateManager::ObjectToJSON(m_loader->ModuleInfo());
    const TReportingSystemInfo systemInfo;
    data["SystemInfo"] = TTemplateManager::ObjectToJSON(&systemInfo);
    if (withCanvases && m_loader->ExtractCanvases() && !m_canvasPictures.empty()) {
        data["HasCanvases"] = true;
        TJson canvases = TJson::array();
        for (const TPropExplorerCanvasPicture &picture : m_canvasPictures) {
            TJson c = newObject(3);
            c["name"] = utf8(picture.name);
            c["filename"] = utf8(picture.filename);
            c["filenameshort"] = utf8(QFileInfo(picture.filename).fileName());
            canvases.push_back(std::move(c));
        }
        data["Canvases"] = std::move(canvases);
    }
    return data;
}

TJson TPropExplorerExporter::GetReportData(bool withCanvases) const
{
    const TOracleModuleFile &root = reportRoot();
    TJson data = reportHead(withCanvases);
    TOracleChildOrder order;
    data["ModuleObject"] = itemObject(&root, m_filterMode, 0, order);
    return data;
}

void TPropExplorerExporter::writeReportJsonFile(const QString &filenm, bool withCanvases) const
{
    const TOracleModuleFile &root = reportRoot();
    const std::string head = dumped(reportHead(withCanvases));
    TChunkedReportFile json(filenm);
    json.append(head.data(), head.size() - 1);
    json += R"(,"ModuleObject":)";
    TJsonImages images;
    TOracleChildOrder order;
    writeItemObject(json, images, order, &root, nullptr, m_filterMode, 0);
    json += '}';
    json.commit();
}

void TPropExplorerExporter::writeReportXmlFile(const QString &filenm, bool withCanvases) const
{
    const TOracleModuleFile &root = reportRoot();
    // The document around the module object, which is the last element of the root.
    const TXMLFrame frame = XMLFrameAroundLastElement(reportHead(withCanvases));
    TChunkedReportFile xml(filenm);
    xml.append(frame.head.constData(), size_t(frame.head.size()));
    std::string piece;
    TOracleChildOrder order;
    writeItemXml(xml, piece, order, &root, m_filterMode, 0, "ModuleObject", 1);
    xml.append(frame.foot.constData(), size_t(frame.foot.size()));
    xml.commit();
}
