/*
 * Turns RTF text into the content of a QTextDocument in one forward pass. LoadRtfDocument hands
 * the text to a Reader, whose run loop splits it into braces, control sequences and plain
 * characters. Braces push and pop a GroupState, which holds the formatting in force and the
 * destination that receives the characters. Bytes in a code page gather in m_bytes and decoded
 * text in m_pending until flush writes them to the document. A flush has to precede a change of
 * group or formatting, because text is formatted by the state in force when it is written.
 */
#include "script/suite/rtfreader.h"

#include "core/text/ansicodepage.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace rtfreader {

// Decides what becomes of a group's characters: Text goes to the document, FieldInstruction to the
// string of its field, ColourTable heeds only the semicolons, FontTable and Skip drop them.
enum class Destination { Text, Skip, FontTable, ColourTable, FieldInstruction };

// What a group inherits from its parent and may change for itself.
struct GroupState
{
    // Inherited like the rest, so groups nested in a skipped group are skipped as well.
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // 0: the document's own size
    int colour = 0;     // index into the colour table; 0 is the automatic colour
    int font = -1;      // -1: the default font
    int unicodeSkip = 1;
    // An index into Reader::m_fields, or -1 outside a field. Nested groups inherit it, which is
    // how fldinst and fldrslt find the same string.
    int field = -1; // the field whose groups these are
    // Set by fldrslt and inherited by the groups inside it, so differently formatted pieces of one
    // link keep the same target.
    QString link;
};

// Deeper nesting is read as if it were flat, so that a hostile text cannot
// grow the state stack without bound.
constexpr std::size_t MaxGroupDepth = 1024;
// Longer control words are no word this reader knows.
constexpr int MaxWordLength = 32;

// What the reader does for a control word, not the word itself: several RTF words can share one
// entry, such as the many underline styles.
enum class Word {
    Unknown,
    // destinations
    FontTable,
    ColourTable,
    Field,
    FieldInstruction,
    FieldResult,
    // Destinations dropped with all they hold, even without a leading \*.
    SkippedDestination,
    // character formatting
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    FontSize,
    Colour,
    Font,
    Plain,
    // text
    Paragraph,
    Line,
    Tab,
    Cell,
    Unicode,
    UnicodeSkip,
    Binary,
    // document and tables
    AnsiCodePage,
    CharSet,
    DefaultFont,
    FontCodePage,
    Red,
    Green,
    Blue,
    Symbol,
};

// What the table knows of a control word. A default-constructed one means an unknown word, which
// is what a failed lookup returns.
struct WordInfo
{
    Word word = Word::Unknown;
    QChar symbol; // for Word::Symbol
    int value = 0; // the code page of a character set word
};

// The table is built on the first call and shared afterwards. Names stand without the backslash
// and are matched with their case, so \B is not \b.
const QHash<QString, WordInfo> &words()
{
    static const QHash<QString, WordInfo> table = [] {
        QHash<QString, WordInfo> t;
        const auto add = [&t](const char *name, Word word, QChar symbol = QChar(), int value = 0) {
            t.insert(QString::fromLatin1(name), WordInfo{word, symbol, value});
        };
        add("fonttbl", Word::FontTable);
        add("colortbl", Word::ColourTable);
        add("field", Word::Field);
        add("fldinst", Word::FieldInstruction);
        add("fldrslt", Word::FieldResult);
        for (const char *name : {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
                                 "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
                                 "atnauthor", "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "listtable",
                                 "listoverridetable", "revtbl", "rsidtbl", "generator", "themedata",
                                 "colorschememapping", "datastore", "latentstyles", "filetbl", "pgdsctbl",
                                 "nonshppict", "template", "userprops", "xmlnstbl", "fchars", "lchars", "pn"})
            add(name, Word::SkippedDestination);
        add("b", Word::Bold);
        add("i", Word::Italic);
        // The document gets one plain underline for each of these styles.
        for (const char *name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                                 "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                                 "ulwave"})
            add(name, Word::Underline);
        add("ulnone", Word::UnderlineNone);
        add("fs", Word::FontSize);
        add("cf", Word::Colour);
        add("f", Word::Font);
        add("plain", Word::Plain);
        // Sections, pages and table rows have no counterpart here; each just starts a new
        // paragraph.
        for (const char *name : {"par", "sect", "page", "row"})
            add(name, Word::Paragraph);
        add("line", Word::Line);
        add("tab", Word::Tab);
        add("cell", Word::Cell);
        add("u", Word::Unicode);
        add("uc", Word::UnicodeSkip);
        add("bin", Word::Binary);
        add("ansicpg", Word::AnsiCodePage);
        add("ansi", Word::CharSet, QChar(), 1252);
        add("mac", Word::CharSet, QChar(), 10000);
        add("pc", Word::CharSet, QChar(), 437);
        add("pca", Word::CharSet, QChar(), 850);
        add("deff", Word::DefaultFont);
        add("fcharset", Word::FontCodePage);
        // The -1 tells controlWord that the parameter of \cpg is already a code page, while that
        // of \fcharset must first go through charsetCodePage.
        add("cpg", Word::FontCodePage, QChar(), -1);
        add("red", Word::Red);
        add("green", Word::Green);
        add("blue", Word::Blue);
        add("emdash", Word::Symbol, QChar(0x2014));
        add("endash", Word::Symbol, QChar(0x2013));
        add("emspace", Word::Symbol, QChar(0x2003));
        add("enspace", Word::Symbol, QChar(0x2002));
        add("qmspace", Word::Symbol, QChar(0x2005));
        add("bullet", Word::Symbol, QChar(0x2022));
        add("lquote", Word::Symbol, QChar(0x2018));
        add("rquote", Word::Symbol, QChar(0x2019));
        add("ldblquote", Word::Symbol, QChar(0x201C));
        add("rdblquote", Word::Symbol, QChar(0x201D));
        return t;
    }();
    return table;
}

// The Windows code page of a font's character set; 0 for the document's own.
int charsetCodePage(int charset)
{
    // For example, \fcharset204 gives 1251. A result of 0 makes controlWord store nothing for the
    // font, so currentCodePage falls back to the document's code page.
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// The text of a link field ("HYPERLINK "url" \l "anchor""): the address, the
// anchor after "#"; empty for any other field.
QString hyperlinkTarget(const QString &instruction)
{
    // The instruction is cut into arguments first and the switches are sorted out afterwards.
    // HYPERLINK "guide.htm" \l "setup" yields guide.htm, \l and setup, and from these
    // guide.htm#setup.
    const QString text = instruction.trimmed();
    const QLatin1String keyword("HYPERLINK");
    if (!text.startsWith(keyword, Qt::CaseInsensitive))
        return {};
    struct Argument
    {
        QString text;
        bool quoted = false;
    };
    QList<Argument> arguments;
    qsizetype i = keyword.size();
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        Argument argument;
        if (text[i] == QLatin1Char('"')) {
            argument.quoted = true;
            ++i;
            while (i < text.size() && text[i] != QLatin1Char('"')) {
                // A backslash protects only a following backslash or quote; before another
                // character it is kept as it stands.
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size()
                    && (text[i + 1] == QLatin1Char('\\') || text[i + 1] == QLatin1Char('"')))
                    ++i;
                argument.text += text[i++];
            }
            // Steps over the closing quote. With no closing quote this leaves i one past the size,
            // which the loop condition still ends on.
            ++i;
        } else {
            while (i < text.size() && !text[i].isSpace())
                argument.text += text[i++];
        }
        arguments.append(argument);
    }
    QString address;
    QString anchor;
    for (qsizetype a = 0; a < arguments.size(); ++a) {
        const Argument &argument = arguments[a];
        // Quoted text is never a switch, so a quoted \l counts as an address or a switch's
        // argument.
        const bool isSwitch = !argument.quoted && argument.text.size() == 2 && argument.text[0] == QLatin1Char('\\');
        if (isSwitch) {
            const QChar name = argument.text[1].toLower();
            // These switches take the next argument as theirs.
            if (name == QLatin1Char('l') || name == QLatin1Char('o') || name == QLatin1Char('t')) {
                if (a + 1 < arguments.size()) {
                    if (name == QLatin1Char('l'))
                        anchor = arguments[a + 1].text;
                    // Without this step the argument of \o or \t, such as a tooltip, could be
                    // taken for the address.
                    ++a;
                }
            }
        } else if (address.isEmpty()) {
            // Only the first free argument is the address; later ones are ignored.
            address = argument.text;
        }
    }
    // A link within the document has an anchor but no address and comes out as "#setup".
    if (!anchor.isEmpty())
        address += QLatin1Char('#') + anchor;
    return address;
}

// Characters a QTextDocument reserves or that do not belong in its text:
// lone surrogates, the frame markers and control characters (but the tab and
// the line separator).
QString sanitized(const QString &text)
{
    // Works on whole stretches of text, not single characters, since a surrogate pair can only be
    // judged with both halves at hand. Forbidden characters become U+FFFD, while control
    // characters are dropped without a trace.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
        } else if (c.isSurrogate() || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1 || c.unicode() == 0xFFFC) {
            result += QChar(QChar::ReplacementCharacter);
        } else if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) {
            result += c;
        }
    }
    return result;
}

// Holds the state of one pass over one text. Formatting lives on the group stack; the colour
// table, font code pages and field strings belong to the whole document and outlast the group that
// set them.
class Reader
{
public:
    // Keeps a reference to the text, which must outlive the reader. The state pushed here stands
    // for the document itself and is never popped, so state() always has an entry to return.
    Reader(QTextDocument &document, const QString &rtf) : m_text(rtf), m_cursor(&document)
    {
        m_stack.emplace_back();
    }

    void run()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('{')) {
                flush();
                m_skip = 0;
                m_ignorable = false;
                openGroup();
            } else if (c == QLatin1Char('}')) {
                flush();
                m_skip = 0;
                m_ignorable = false;
                closeGroup();
            } else if (c == QLatin1Char('\\')) {
                control();
            } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                plainCharacter(c);
            }
        }
        // Writes what is left when the text ends without its closing braces.
        flush();
    }

private:
    GroupState &state() { return m_stack.back(); }

    // The new group begins as a copy of its parent. At the depth limit nothing is pushed;
    // m_flattened counts the brace instead, and the group shares the state on top of the stack.
    void openGroup()
    {
        if (m_stack.size() >= MaxGroupDepth) {
            ++m_flattened;
            return;
        }
        // Copied out first, so that the stack can grow without the source of the copy moving.
        GroupState copy = state();
        m_stack.push_back(std::move(copy));
    }

    // Flattened groups are the innermost, so they are closed first, which keeps the later braces
    // paired with their own states. A surplus closing brace leaves the base state alone.
    void closeGroup()
    {
        if (m_flattened > 0)
            --m_flattened;
        else if (m_stack.size() > 1)
            m_stack.pop_back();
    }

    // Also takes the escaped braces and backslash from controlSymbol, so these count as fallback
    // characters too.
    void plainCharacter(QChar c)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (state().destination) {
        case Destination::ColourTable:
            if (c == QLatin1Char(';'))
                endColour();
            return;
        case Destination::FontTable:
        case Destination::Skip:
            return;
        case Destination::Text:
        case Destination::FieldInstruction:
            // Bytes read earlier must be decoded before this character is added, or they would end
            // up behind it.
            flushBytes();
            appendText(QString(c));
            return;
        }
    }

    // Called with m_pos just behind the backslash. Reads letters, an optional signed number and
    // one delimiting space: "\fs24 x" gives the word fs, the parameter 24, and leaves x as text.
    void control()
    {
        const qsizetype n = m_text.size();
        if (m_pos >= n)
            return;
        const qsizetype start = m_pos;
        while (m_pos < n && m_text[m_pos].isLetter() && m_text[m_pos].unicode() < 0x80)
            ++m_pos;
        if (m_pos == start) {
            controlSymbol(m_text[m_pos++]);
            return;
        }
        // An overlong word becomes an empty name, which the table does not know; its parameter is
        // still consumed.
        const QString word = m_pos - start <= MaxWordLength ? m_text.mid(start, m_pos - start) : QString();
        bool negative = false;
        // A hyphen is a sign only before a digit; otherwise it stays in the text.
        if (m_pos + 1 < n && m_text[m_pos] == QLatin1Char('-') && m_text[m_pos + 1].isDigit()
            && m_text[m_pos + 1].unicode() < 0x80)
            negative = true, ++m_pos;
        bool hasParameter = false;
        qint64 value = 0;
        while (m_pos < n && m_text[m_pos].unicode() >= '0' && m_text[m_pos].unicode() <= '9') {
            hasParameter = true;
            // Further digits are read but no longer counted once the value passes INT_MAX, so the
            // 64-bit value cannot overflow; the clamp below brings it into the range of int.
            if (value < qint64(INT_MAX) + 1)
                value = value * 10 + (m_text[m_pos].unicode() - '0');
            ++m_pos;
        }
        // One space belongs to the control word as its end; a second one is text.
        if (m_pos < n && m_text[m_pos] == QLatin1Char(' '))
            ++m_pos;
        value = negative ? -value : value;
        const int parameter = int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
        controlWord(word, hasParameter, parameter);
    }

    void controlSymbol(QChar symbol)
    {
        if (symbol == QLatin1Char('\'')) {
            hexCharacter();
            return;
        }
        if (symbol == QLatin1Char('{') || symbol == QLatin1Char('}') || symbol == QLatin1Char('\\')) {
            plainCharacter(symbol);
            return;
        }
        // Applies to the next control word, which decides whether the group is skipped.
        if (symbol == QLatin1Char('*')) {
            m_ignorable = true;
            return;
        }
        flush();
        if (symbol == QLatin1Char('~'))
            character(QChar(0x00A0));
        else if (symbol == QLatin1Char('_'))
            character(QChar(0x2011));
        else if (symbol == QLatin1Char('\r') || symbol == QLatin1Char('\n'))
            paragraph();
        // "\-" (an optional hyphen) and the rest show nothing.
    }

    // Reads up to two hexadecimal digits: \'e9 gives 14 * 16 + 9 = 233. The byte is not decoded
    // here but collected, because in code pages such as 932 one character may take two of them.
    void hexCharacter()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_text.size()) {
            const int digit = hexDigit(m_text[m_pos]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++digits;
            ++m_pos;
        }
        if (digits == 0)
            return;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (state().destination) {
        case Destination::Text:
        case Destination::FieldInstruction: {
            const int codePage = currentCodePage();
            // Bytes of one run must share a code page, so a change of it decodes the earlier ones
            // first.
            if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
                flushBytes();
            m_bytesCodePage = codePage;
            m_bytes.append(char(value));
            return;
        }
        case Destination::ColourTable:
        case Destination::FontTable:
        case Destination::Skip:
            return;
        }
    }

    static int hexDigit(QChar c)
    {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    void controlWord(const QString &name, bool hasParameter, int parameter)
    {
        const WordInfo info = words().value(name);
        // Taken and cleared at once, since \* concerns only the word directly behind it.
        const bool ignorable = std::exchange(m_ignorable, false);
        // Handled without a flush so that a surrogate pair written as two words stays together in
        // m_pending. Flushed apart, each half would become a replacement character.
        if (info.word == Word::Unicode) {
            unicodeCharacter(parameter);
            return;
        }
        // A word that stands for a character, such as \emdash, counts as one fallback character.
        if (info.word == Word::Symbol && m_skip > 0) {
            --m_skip;
            return;
        }
        flush();
        GroupState &s = state();
        // Must come before the return for skipped groups: the data of a skipped picture may hold
        // braces, which would upset the nesting if they were read. The jump is limited to what is
        // left of the text.
        if (info.word == Word::Binary) {
            // Binary data is never text: its characters are passed over.
            if (hasParameter && parameter > 0)
                m_pos += std::min<qsizetype>(parameter, m_text.size() - m_pos);
            return;
        }
        if (s.destination == Destination::Skip)
            return;
        // An unknown word behind \* skips its group; without \* only the word is ignored and the
        // group's text is shown.
        if (ignorable && (info.word == Word::Unknown || info.word == Word::SkippedDestination)) {
            s.destination = Destination::Skip;
            return;
        }
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParameter || parameter != 0;
        switch (info.word) {
        case Word::Unknown:
        case Word::Unicode:
        case Word::Binary:
            return;
        case Word::SkippedDestination:
            s.destination = Destination::Skip;
            return;
        case Word::FontTable:
            s.destination = Destination::FontTable;
            return;
        case Word::ColourTable:
            s.destination = Destination::ColourTable;
            m_colours.clear();
            m_colourSet = false;
            return;
        // Opens an empty string for the instruction. Strings are not removed again, so the index
        // kept in the groups stays valid.
        case Word::Field:
            m_fields.append(QString());
            s.field = int(m_fields.size()) - 1;
            return;
        case Word::FieldInstruction:
            s.destination = s.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
            return;
        // Uses the instruction gathered so far, so fldinst has to come before fldrslt, or the
        // result is ordinary text.
        case Word::FieldResult:
            s.destination = Destination::Text;
            if (s.field >= 0)
                s.link = hyperlinkTarget(m_fields[s.field]);
            return;
        case Word::Bold: s.bold = on; return;
        case Word::Italic: s.italic = on; return;
        case Word::Underline: s.underline = on; return;
        case Word::UnderlineNone: s.underline = false; return;
        case Word::FontSize: s.halfPoints = hasParameter ? std::clamp(parameter, 0, 3276) : 0; return;
        case Word::Colour: s.colour = hasParameter ? parameter : 0; return;
        // The same word names the entry being described inside the font table and selects a font
        // elsewhere.
        case Word::Font:
            if (s.destination == Destination::FontTable)
                m_tableFont = parameter;
            else
                s.font = parameter;
            return;
        // Resets the character formatting only; link, field, destination and fallback count stay.
        case Word::Plain:
            s.bold = s.italic = s.underline = false;
            s.halfPoints = 0;
            s.colour = 0;
            s.font = m_defaultFont;
            return;
        case Word::Paragraph: paragraph(); return;
        case Word::Line: character(QChar(QChar::LineSeparator)); return;
        // Table cells are separated by tabs, and \row then starts the next paragraph, so a table
        // reads as tabbed lines.
        case Word::Tab:
        case Word::Cell: character(QLatin1Char('\t')); return;
        case Word::UnicodeSkip: s.unicodeSkip = std::clamp(parameter, 0, 16); return;
        case Word::AnsiCodePage:
            if (hasParameter && parameter > 0)
                m_documentCodePage = parameter;
            return;
        case Word::CharSet: m_documentCodePage = info.value; return;
        case Word::DefaultFont: m_defaultFont = parameter; return;
        case Word::FontCodePage:
            if (s.destination == Destination::FontTable && hasParameter) {
                const int codePage = info.value < 0 ? parameter : charsetCodePage(parameter);
                if (codePage > 0)
                    m_fontCodePages[m_tableFont] = codePage;
            }
            return;
        case Word::Red: m_colour.setRed(std::clamp(parameter, 0, 255)), m_colourSet = true; return;
        case Word::Green: m_colour.setGreen(std::clamp(parameter, 0, 255)), m_colourSet = true; return;
        case Word::Blue: m_colour.setBlue(std::clamp(parameter, 0, 255)), m_colourSet = true; return;
        case Word::Symbol: character(info.symbol); return;
        }
    }

    void unicodeCharacter(int parameter)
    {
        const GroupState &s = state();
        m_skip = 0;
        if (s.destination != Destination::Text && s.destination != Destination::FieldInstruction)
            return;
        flushBytes();
        // Values above 32767 are written as negative 16-bit numbers.
        qint64 code = parameter;
        // For example, -10179 becomes 55357, the high surrogate 0xD83D, and a following -8704
        // becomes 0xDE00; side by side in m_pending they form U+1F600.
        if (code < 0)
            code += 65536;
        QString text;
        if (code >= 0 && code <= 0xFFFF)
            text = QChar(char16_t(code));
        else if (code > 0 && code <= 0x10FFFF) {
            const char32_t point = char32_t(code);
            text = QString::fromUcs4(&point, 1);
        }
        else
            text = QChar(QChar::ReplacementCharacter);
        appendText(text);
        m_skip = s.unicodeSkip;
    }

    // Each semicolon ends one entry. An entry with no components, as the first usually is, is
    // stored as an invalid colour, which keeps the indexes right and leaves the text in its
    // default colour. The reset to black makes a missing component count as 0.
    void endColour()
    {
        m_colours.append(m_colourSet ? m_colour : QColor());
        m_colour = QColor(0, 0, 0);
        m_colourSet = false;
    }

    void character(QChar c)
    {
        const Destination d = state().destination;
        if (d == Destination::Text || d == Destination::FieldInstruction)
            appendText(QString(c));
    }

    void paragraph()
    {
        if (state().destination != Destination::Text)
            return;
        flush();
        // Both formats are given empty so that the new block does not take over those of the block
        // before.
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }

    void appendText(const QString &text)
    {
        GroupState &s = state();
        if (s.destination == Destination::FieldInstruction) {
            if (s.field >= 0)
                m_fields[s.field] += text;
        } else {
            m_pending += text;
        }
    }

    // The font's own code page wins, if the font table gave one; before any \f the default font is
    // asked.
    int currentCodePage() const
    {
        const GroupState &s = m_stack.back();
        const auto it = m_fontCodePages.find(s.font >= 0 ? s.font : m_defaultFont);
        return it != m_fontCodePages.end() ? it->second : m_documentCodePage;
    }

    // Converters are made once for each code page. The names tried are, for 437, windows-437 and
    // then cp437, with AnsiCodePage() as the last resort. The reference stays valid, since a
    // std::map does not move its entries.
    const CodePageConverter &converter(int codePage)
    {
        auto it = m_converters.find(codePage);
        if (it == m_converters.end()) {
            CodePageConverter made(codePage == 10000 ? QByteArray("macintosh")
                                                     : QByteArray("windows-") + QByteArray::number(codePage));
            if (!made.isValid())
                made = CodePageConverter(QByteArray("cp") + QByteArray::number(codePage));
            if (!made.isValid())
                made = AnsiCodePage();
            it = m_converters.emplace(codePage, std::move(made)).first;
        }
        return it->second;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Empties the buffer before the text is passed on, so the same bytes are not decoded
        // twice.
        const QByteArray bytes = std::exchange(m_bytes, QByteArray());
        appendText(converter(m_bytesCodePage).decode(bytes));
    }

    // Builds the format from the top group alone; what is not set is left out, so the document's
    // own defaults show through.
    QTextCharFormat charFormat() const
    {
        const GroupState &s = m_stack.back();
        QTextCharFormat format;
        if (s.bold)
            format.setFontWeight(QFont::Bold);
        if (s.italic)
            format.setFontItalic(true);
        if (s.underline)
            format.setFontUnderline(true);
        if (s.halfPoints > 0)
            format.setFontPointSize(s.halfPoints / 2.0);
        // Index 0 and indexes beyond the table leave the colour open.
        if (s.colour > 0 && s.colour < m_colours.size() && m_colours[s.colour].isValid())
            format.setForeground(m_colours[s.colour]);
        if (!s.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(s.link);
            format.setFontUnderline(true);
            // Links are blue unless the text brought a colour of its own.
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                format.setForeground(QColor(0, 0, 0xFF));
        }
        return format;
    }

    // Writes the text read so far in the formatting it was read with; called
    // before anything that may change that formatting.
    void flush()
    {
        flushBytes();
        if (m_pending.isEmpty())
            return;
        const QString text = sanitized(std::exchange(m_pending, QString()));
        if (!text.isEmpty() && state().destination == Destination::Text)
            m_cursor.insertText(text, charFormat());
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    std::size_t m_flattened = 0;
    // True between a \* and the next control word or brace.
    bool m_ignorable = false;
    int m_skip = 0;
    QString m_pending;
    QByteArray m_bytes;
    // The code page m_bytes was collected in, kept apart because the font may have changed by the
    // time the bytes are decoded.
    int m_bytesCodePage = 0;
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    // The font table entry that \fcharset and \cpg currently describe.
    int m_tableFont = 0;
    std::map<int, int> m_fontCodePages;
    std::map<int, CodePageConverter> m_converters;
    QList<QColor> m_colours;
    QColor m_colour{0, 0, 0};
    bool m_colourSet = false;
    QStringList m_fields;
};

} // namespace rtfreader

void LoadRtfDocument(QTextDocument &document, const QString &rtf)
{
    // Loading leaves no undo steps behind; the former setting is restored afterwards, though
    // switching undo off has already emptied the document's undo history.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    rtfreader::Reader(document, rtf).run();
    document.setUndoRedoEnabled(undo);
}
