/*
 * Replaces the identifier left of the caret by the text stored for it. expandQuickCode does the
 * matching on plain strings, and ExpandQuickCode feeds it from the editor and writes the result
 * back.
 */
#include "script/workbench/quickcodes.h"

#include "script/workbench/editorroutines.h"
#include "script/workbench/simpletreeview.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

QList<QuickCode> quickCodesOf(const TSimpleTreeViewComponent &tree)
{
    QList<QuickCode> codes;
    for (const TSimpleTreeNode *node : tree.nodesInTreeOrder())
        if (node->data)
            codes.append({node->data->Text, node->data->Data, node->data->Data2});
    return codes;
}

std::optional<QuickCodeExpansion> expandQuickCode(const QString &line, int caretIndex,
                                                  const QList<QuickCode> &codes, const QString &lineEnd)
{
    caretIndex = std::clamp(caretIndex, 0, int(line.size()));
    int start = caretIndex;
    while (start > 0 && isIdentifierChar(line.at(start - 1)))
        --start;
    if (start == caretIndex)
        return std::nullopt;
    const QString word = line.mid(start, caretIndex - start);
    for (const QuickCode &code : codes) {
        if (code.token.compare(word, Qt::CaseInsensitive) != 0)
            continue;
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        QStringList lines = code.value.split(lineBreak);
        // Later lines get one blank for each character before the word: with "  ifb" and the caret
        // at index 5, start is 2 and they are indented by 2. The first line needs none, as it
        // takes the word's place.
        const QString indent(start, QLatin1Char(' '));
        for (int i = 1; i < lines.size(); ++i)
            lines[i].prepend(indent);
        return QuickCodeExpansion{start, lines.join(lineEnd)};
    }
    return std::nullopt;
}

bool ExpandQuickCode(QsciScintilla &editor, const QList<QuickCode> &codes)
{
    const EditorPos caret = editorCaret(editor);
    const auto expansion =
        expandQuickCode(editorLineText(editor, caret.line), caret.column - 1, codes, editorLineEnd(editor));
    if (!expansion) {
        QApplication::beep();
        return false;
    }
    // wordStart is a 0-based index and EditorPos a 1-based column, hence the + 1. The caret is the
    // excluded end, so exactly the word is replaced.
    replaceEditorRange(editor, {expansion->wordStart + 1, caret.line}, caret, expansion->text);
    return true;
}
