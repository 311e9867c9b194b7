/*
 * Translates between the 1-based line and column of EditorPos and Scintilla's byte positions, and
 * builds character search, bracket matching and range replacement on top. Line text is fetched
 * afresh for each lookup and no state is kept, so results follow the editor's current content. The
 * two significant-character searches walk line by line and ask IsInStringOrComment, which reads
 * the highlighter's styles; FindBracketPartner calls them step by step.
 */
#include "script/workbench/editorroutines.h"

#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QStringList>

namespace {

// The typed parameters pick SendScintilla's integer overload; a bare 0 could equally stand for one
// of its pointer overloads.
long send(const QsciScintilla &editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor.SendScintilla(message, wParam, lParam);
}

QString stripLineEnd(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

bool isIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

bool isIdentifierStartChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

// Code 0 counts as blank, so the searches below never return it as a find and QChar(0) can only
// mean that nothing was found.
bool isBlankChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == 9 || u == 10 || u == 13 || u == 32;
}

int editorLineCount(const QsciScintilla &editor)
{
    return int(send(editor, QsciScintillaBase::SCI_GETLINECOUNT));
}

QString editorLineText(const QsciScintilla &editor, int line)
{
    if (line < 1 || line > editorLineCount(editor))
        return {};
    return stripLineEnd(editor.text(line - 1));
}

// Adds the UTF-8 length of the text left of the column to the line's start. In "é=1", column 3 has
// "é=" before it, which is 3 bytes, so the result is start + 3. The line clamp relies on Scintilla
// counting one line even in an empty document.
long editorBytePosition(const QsciScintilla &editor, EditorPos pos)
{
    const int line = std::clamp(pos.line, 1, editorLineCount(editor));
    const long start = send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
    const QString text = editorLineText(editor, line);
    const int column = std::clamp(pos.column, 1, int(text.size()) + 1);
    return start + long(text.left(column - 1).toUtf8().size());
}

// The reverse of editorBytePosition: start + 3 in "é=1" decodes "é=" back to 2 units and gives
// column 3.
EditorPos editorPosFromBytes(const QsciScintilla &editor, long bytePos)
{
    const long line = send(editor, QsciScintillaBase::SCI_LINEFROMPOSITION, bytePos);
    const long start = send(editor, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const QByteArray bytes = editorLineText(editor, int(line + 1)).toUtf8();
    // A position between CR and LF is pulled back to the end of the line's text.
    const long offset = std::clamp(bytePos - start, 0L, long(bytes.size()));
    return {int(QString::fromUtf8(bytes.left(offset)).size()) + 1, int(line + 1)};
}

EditorPos editorCaret(const QsciScintilla &editor)
{
    return editorPosFromBytes(editor, send(editor, QsciScintillaBase::SCI_GETCURRENTPOS));
}

void setEditorCaret(QsciScintilla &editor, EditorPos pos)
{
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, editorBytePosition(editor, pos));
}

QString editorLineEnd(const QsciScintilla &editor)
{
    switch (editor.eolMode()) {
    case QsciScintilla::EolWindows: return QStringLiteral("\r\n");
    case QsciScintilla::EolMac: return QStringLiteral("\r");
    case QsciScintilla::EolUnix: break;
    }
    return QStringLiteral("\n");
}

QChar GetCharAt(const QsciScintilla &editor, EditorPos pos)
{
    const QString text = editorLineText(editor, pos.line);
    if (pos.column < 1 || pos.column > text.size())
        return QChar(0);
    return text.at(pos.column - 1);
}

// The style numbers compared here belong to TSynP2SSyn, so with a different lexer or none the
// answer is false.
bool IsInStringOrComment(const QsciScintilla &editor, EditorPos pos)
{
    if (!qobject_cast<TSynP2SSyn *>(editor.lexer()))
        return false;
    const QString text = editorLineText(editor, pos.line);
    if (pos.line < 1 || pos.column < 1 || pos.column > text.size())
        return false;
    // Styles are held per byte, and the colouring below runs to bytePos + 1 so that it takes in
    // the character asked about.
    const long bytePos = editorBytePosition(editor, pos);
    // Styling is lazy: make sure the text up to the position is styled.
    const_cast<QsciScintilla &>(editor).SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, bytePos + 1);
    const long style = send(editor, QsciScintillaBase::SCI_GETSTYLEAT, bytePos);
    return style == TSynP2SSyn::StringStyle || style == TSynP2SSyn::CommentStyle;
}

namespace {

bool isSignificant(const QsciScintilla &editor, const QString &lineText, EditorPos pos, bool skipStringsAndComments)
{
    // at() needs a column inside lineText. Testing for blanks first spares them the styling work.
    return !isBlankChar(lineText.at(pos.column - 1))
           && !(skipStringsAndComments && IsInStringOrComment(editor, pos));
}

} // namespace

// From column 4 of "a  b" the search passes the blanks at 3 and 2 and stops on column 1. If
// pos.line lies below the text, it begins at the end of the last line.
QChar FindPreviousSignificantChar(const QsciScintilla &editor, EditorPos &pos, bool SkipStringsAndComments)
{
    for (int line = std::min(pos.line, editorLineCount(editor)); line >= 1; --line) {
        const QString text = editorLineText(editor, line);
        const int start = line == pos.line ? std::min(pos.column - 1, int(text.size())) : int(text.size());
        for (int column = start; column >= 1; --column) {
            if (isSignificant(editor, text, {column, line}, SkipStringsAndComments)) {
                pos = {column, line};
                return text.at(column - 1);
            }
        }
    }
    pos = {1, 1};
    return QChar(0);
}

QChar FindNextSignificantChar(const QsciScintilla &editor, EditorPos &pos, bool SkipStringsAndComments)
{
    const int lines = editorLineCount(editor);
    int column = pos.column + 1;
    for (int line = std::max(pos.line, 1); line <= lines; ++line) {
        const QString text = editorLineText(editor, line);
        if (line != pos.line)
            column = 1;
        for (column = std::max(column, 1); column <= text.size(); ++column) {
            if (isSignificant(editor, text, {column, line}, SkipStringsAndComments)) {
                pos = {column, line};
                return text.at(column - 1);
            }
        }
    }
    pos = {1, 1};
    return QChar(0);
}

QString GetTextBetween(const QsciScintilla &editor, EditorPos from, EditorPos to)
{
    if (to < from)
        return {};
    QStringList parts;
    for (int line = from.line; line <= to.line; ++line) {
        const QString text = editorLineText(editor, line);
        const int first = line == from.line ? from.column : 1;
        const int last = line == to.line ? to.column : int(text.size());
        // Both ends count, hence the + 1: columns 5 to 7 of "foo(a, b" give mid(4, 3), "a, ".
        // Without max a length of -1 could reach mid, which takes it as the rest of the line.
        parts << text.mid(first - 1, std::max(0, last - first + 1));
    }
    return parts.join(QStringLiteral("\r\n"));
}

// The bracket's kind sets the direction. From column 1 of "(a(b)c)" the "(" at 3 raises depth to
// 1, the ")" at 5 lowers it to 0, and the ")" at 7 is the match.
void FindBracketPartner(const QsciScintilla &editor, EditorPos pos, QChar stop, EditorPos &match)
{
    match = {0, 0};
    static const QString opening = QStringLiteral("([{<");
    static const QString closing = QStringLiteral(")]}>");
    const QChar c = GetCharAt(editor, pos);
    int kind = opening.indexOf(c);
    const bool forwards = kind >= 0;
    if (!forwards)
        kind = closing.indexOf(c);
    if (kind < 0)
        return;
    const QChar own = c;
    const QChar partner = forwards ? closing.at(kind) : opening.at(kind);
    int depth = 0;
    EditorPos at = pos;
    for (;;) {
        const QChar next = forwards ? FindNextSignificantChar(editor, at, true) : FindPreviousSignificantChar(editor, at, true);
        if (next.isNull())
            return;
        // Tested before the brackets and at whatever depth; a null stop switches the test off.
        if (next == stop && !stop.isNull())
            return;
        if (next == own) {
            ++depth;
        } else if (next == partner) {
            if (depth == 0) {
                match = at;
                return;
            }
            --depth;
        }
    }
}

void replaceEditorRange(QsciScintilla &editor, EditorPos from, EditorPos to, const QString &text)
{
    const long start = editorBytePosition(editor, from);
    const QByteArray bytes = text.toUtf8();
    editor.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
    // The end has to be converted before the replacement, while `to` still refers to the old text.
    editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, editorBytePosition(editor, to));
    editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(), bytes.constData());
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, start + long(bytes.size()));
    editor.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}
