#pragma once

// Position and bracket routines on a script editor. A position is a 1-based
// character column (UTF-16 units of the line's text) and a 1-based line; the
// editor itself counts bytes, so every routine converts through the line's
// text. Strings and comments are what the script highlighter styles so.

#include <QChar>
#include <QString>

class QsciScintilla;

struct EditorPos
{
    int column = 0;
    int line = 0;
    bool operator==(const EditorPos &) const = default;
    // Line first, then column.
    auto operator<=>(const EditorPos &other) const
    {
        if (line != other.line)
            return line <=> other.line;
        return column <=> other.column;
    }
};

// The text of a 1-based line without its line end; empty outside the text.
QString editorLineText(const QsciScintilla &editor, int line);
int editorLineCount(const QsciScintilla &editor);
// The editor's byte position of a position; columns past the line's end
// count as its end.
long editorBytePosition(const QsciScintilla &editor, EditorPos pos);
EditorPos editorPosFromBytes(const QsciScintilla &editor, long bytePos);
EditorPos editorCaret(const QsciScintilla &editor);
void setEditorCaret(QsciScintilla &editor, EditorPos pos);
// The line end the editor inserts: CR LF, CR or LF.
QString editorLineEnd(const QsciScintilla &editor);

// Character 0 outside the line.
QChar GetCharAt(const QsciScintilla &editor, EditorPos pos);
bool IsInStringOrComment(const QsciScintilla &editor, EditorPos pos);
// Searches before (after) pos for a character other than #0, tab, LF, CR and
// blank, with SkipStringsAndComments also outside strings and comments; pos
// moves onto it. None found: #0, and pos is column 1, line 1.
QChar FindPreviousSignificantChar(const QsciScintilla &editor, EditorPos &pos, bool SkipStringsAndComments);
QChar FindNextSignificantChar(const QsciScintilla &editor, EditorPos &pos, bool SkipStringsAndComments);
// The text from `from` through `to`, both included, lines joined by CR LF.
QString GetTextBetween(const QsciScintilla &editor, EditorPos from, EditorPos to);
// The partner of the bracket at pos, counting nested brackets of the pair
// outside strings and comments; stop met outside them ends the search. match
// is column 0, line 0 when there is none.
void FindBracketPartner(const QsciScintilla &editor, EditorPos pos, QChar stop, EditorPos &match);

// Replaces the text from `from` up to `to` (excluded) as one undo step and
// leaves the caret after the new text.
void replaceEditorRange(QsciScintilla &editor, EditorPos from, EditorPos to, const QString &text);

bool isIdentifierChar(QChar c);
bool isIdentifierStartChar(QChar c);
bool isBlankChar(QChar c);
