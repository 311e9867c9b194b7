/*
 * Colours P2S source in a QScintilla editor by running a scanner over whole lines. Each line
 * starts in the range the previous one ended in, token kinds are turned into style numbers, and
 * the styles are gathered in a buffer that is handed to the editor in one call. The end range
 * stored per line lets a later call start in the middle of the document. Names, colours and fonts
 * of the styles come from one table.
 */
#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

namespace {

struct AttributeFacts
{
    const char *storageName;
    const char *displayName;
    QColor foreground; // invalid: the editor's default
    bool bold;
    bool italic;
};

// Rows follow the order of the Style enum, so a new style needs its row at the same position. The
// index is not checked here; callers test isStyle first.
const AttributeFacts &facts(int style)
{
    static const AttributeFacts table[] = {
        {"Comment", "Comment", QColor(0, 128, 0), false, true},
        {"Identifier", "Identifier", QColor(), false, false},
        {"ReservedWord", "Reserved Word", QColor(0, 0, 255), true, false},
        {"Number", "Number", QColor(), false, false},
        {"Space", "Space", QColor(), false, false},
        {"String", "String", QColor(128, 0, 0), false, false},
        {"Symbol", "Symbol", QColor(), false, false},
        {"DataType", "Data Type", QColor(128, 128, 0), true, false},
    };
    return table[style];
}

bool isStyle(int style)
{
    return style >= 0 && style < TSynP2SSyn::StyleCount;
}

// Line states hold the end range plus one, so 0 tells a line never styled.
TRangeState rangeFromLineState(long state)
{
    // A stored 1 gives the range with value 0; a 0 or a value out of bounds gives rsUnKnown.
    return state >= 1 && state <= int(rsUnKnown) + 1 ? TRangeState(state - 1) : rsUnKnown;
}

} // namespace

TSynP2SSyn::TSynP2SSyn(QObject *parent) : QsciLexerCustom(parent) {}

QString TSynP2SSyn::attributeStorageName(int style)
{
    return isStyle(style) ? QString::fromLatin1(facts(style).storageName) : QString();
}

QString TSynP2SSyn::description(int style) const
{
    return isStyle(style) ? QString::fromLatin1(facts(style).displayName) : QString();
}

QColor TSynP2SSyn::defaultColor(int style) const
{
    // Styles with an invalid colour in the table, such as Number, take the base lexer's colour.
    if (isStyle(style) && facts(style).foreground.isValid())
        return facts(style).foreground;
    return QsciLexerCustom::defaultColor(style);
}

QFont TSynP2SSyn::defaultFont(int style) const
{
    QFont font = QsciLexerCustom::defaultFont(style);
    if (isStyle(style)) {
        font.setBold(facts(style).bold);
        font.setItalic(facts(style).italic);
    }
    return font;
}

const char *TSynP2SSyn::wordCharacters() const
{
    return "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
}

int TSynP2SSyn::GetTokenAttribute(TtkTokenKind kind)
{
    switch (kind) {
    case tkComment: return CommentStyle;
    case tkIdentifier: return IdentifierStyle;
    case tkKey: return KeyStyle;
    case tkNumber: return NumberStyle;
    case tkDataType: return DataTypeStyle;
    case tkSpace: return SpaceStyle;
    case tkString: return StringStyle;
    case tkSymbol:
    case tkUnknown: return SymbolStyle;
    case tkNull: break;
    }
    return -1;
}

int TSynP2SSyn::GetDefaultAttribute(int index)
{
    // This order differs from the Style enum: index 3 is the string style, while style 3 is
    // Number. Number and data type have no index here.
    static const int styles[] = {CommentStyle, IdentifierStyle, KeyStyle, StringStyle, SpaceStyle, SymbolStyle};
    return index >= 0 && index < 6 ? styles[index] : -1;
}

bool TSynP2SSyn::IsWordBreakChar(QChar c) const
{
    // The base's word breaks: blanks, controls and punctuation.
    static const QString breaks = QStringLiteral(".,;:\"'!?[]()<>{}@^-=+-*/\\|~`$%&#");
    // Identifier characters are tested first, so a punctuation mark that counts as one does not
    // break words.
    return !IsIdentChar(c) && (c.unicode() <= 32 || breaks.contains(c));
}

void TSynP2SSyn::SetIdentifierChars(const QString &chars)
{
    // A different character set can move token borders anywhere in the text, so the attached
    // editor is recoloured as a whole.
    m_scanner.setIdentChars(chars);
    if (QsciScintilla *ed = editor())
        ed->recolor();
}

void TSynP2SSyn::SetComments(TCommentStyles comments)
{
    if (comments == m_comments)
        return;
    m_comments = comments;
    emit propertyChanged("comments", QByteArray::number(comments).constData());
}

TRangeState TSynP2SSyn::lineEndRange(int line) const
{
    QsciScintilla *ed = editor();
    return ed ? rangeFromLineState(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line)) : rsUnKnown;
}

void TSynP2SSyn::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed || start >= end)
        return;
    const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long lineCount = ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    const long lastLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end - 1);
    const auto *text = reinterpret_cast<const char *>(ed->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!text)
        return;
    // The first line has no predecessor and starts outside any known range.
    TRangeState range = line > 0 ? lineEndRange(int(line - 1)) : rsUnKnown;
    // Styling begins at the start of the line even if the request begins inside it, because the
    // scanner takes whole lines.
    const long firstPos = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    m_styles.clear();
    long lineStart = firstPos;
    for (; line < lineCount; ++line) {
        // The last line has no successor, so the document length serves as its end.
        const long lineEnd =
            line + 1 < lineCount ? ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1) : length;
        m_scanner.setLine(text + lineStart, int(lineEnd - lineStart));
        m_scanner.setRange(range);
        // Each token adds its length in style bytes, keeping the buffer aligned with the text from
        // firstPos on.
        for (m_scanner.next(); !m_scanner.eol(); m_scanner.next())
            m_styles.append(m_scanner.tokenLength(), char(GetTokenAttribute(m_scanner.tokenKind())));
        range = m_scanner.range();
        const long oldState = ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line);
        const long newState = long(range) + 1;
        if (oldState != newState)
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, newState);
        lineStart = lineEnd;
        // Past the asked range, go on only while the carried state differs
        // from what the next line was styled with.
        if (line >= lastLine && (oldState == newState || oldState == 0))
            break;
    }
    // The position must be that of the first buffered byte, or all the styles would land shifted.
    startStyling(int(firstPos));
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, m_styles.size(), m_styles.constData());
}
