#pragma once

// Editor quick codes: a code typed left of the caret and Ctrl+Space replace
// the code by its expansion. The codes come from the quick-codes tree, every
// node in tree order (parents before their children); the first whose code
// equals the word ignoring case wins.

#include <QList>
#include <QString>

#include <optional>

class QsciScintilla;
class TSimpleTreeViewComponent;

struct QuickCode
{
    QString token;   // "Text"
    QString value;   // "Data": the expansion
    QString comment; // "Data2": the description
};

QList<QuickCode> quickCodesOf(const TSimpleTreeViewComponent &tree);

struct QuickCodeExpansion
{
    int wordStart = 0; // 0-based index in the line of the word's first character
    QString text;      // replaces the word; line ends as the editor's
};

// The expansion for the identifier that ends at caretIndex (0-based) in line:
// the code's later lines are indented to the word's column. Nothing when the
// word is empty or no code matches.
std::optional<QuickCodeExpansion> expandQuickCode(const QString &line, int caretIndex,
                                                  const QList<QuickCode> &codes, const QString &lineEnd);

// Expands the code left of the editor's caret and leaves the caret after the
// insertion as one undo step; without a match it beeps and changes nothing.
bool ExpandQuickCode(QsciScintilla &editor, const QList<QuickCode> &codes);
