#include "../runtime/runtime_test_support.h"

#include "script/workbench/scripteditorassist.h"
#include "script/workbench/synhighlighterp2s.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An editor with the code proposal open after "sl." and the parameter hint of
// a call, drawn into one picture as the user sees the three windows.
class ScriptAssistScreenshot : public runtimetest::ScriptModuleTest
{
};

TEST_F(ScriptAssistScreenshot, EditorWithProposalAndHint)
{
    QsciScintilla editor;
    editor.setLexer(new TSynP2SSyn(&editor));
    editor.setMarginLineNumbers(0, true);
    editor.setMarginWidth(0, QStringLiteral("0000"));
    editor.resize(760, 420);
    editor.move(40, 40);
    editor.show();
    editor.setFocus();
    ScriptEditorAssist assist(&editor);
    assist.setSuggestionSource(ScriptEditorAssist::moduleSuggestions(m_module, [&] { return editor.text(); }));
    editor.setText(QStringLiteral(
        "{ Lists the names of a folder's files }\n"
        "type TNames = class\n"
        "  procedure Add(s: String);\n"
        "  function Count: Integer;\n"
        "end;\n"
        "procedure TNames.Add(s: String); begin end;\n"
        "function TNames.Count: Integer; begin return 0; end;\n"
        "function Join(a: String; b: String; sep: String = ', '): String;\n"
        "begin\n"
        "  return a + sep + b;\n"
        "end;\n"
        "var sl: TNames;\n"
        "begin\n"
        "  LogAdd(Join('a', sl\n"
        "end."));
    // The proposal after "sl." inside the call, and the call's hint.
    setEditorCaret(editor, {int(editorLineText(editor, 14).size()) + 1, 14});
    QTest::keyClicks(&editor, QStringLiteral("."));
    ASSERT_TRUE(runtimetest::processUntil([&] { return assist.proposalShowing(); }));
    assist.openParamHint();
    ASSERT_TRUE(assist.hintOpen());
    QCoreApplication::processEvents();

    // One picture of the screen area holding the three windows.
    const QRect area = editor.frameGeometry()
                           .united(assist.proposal().frameGeometry())
                           .united(assist.paramHint().frameGeometry())
                           .adjusted(-10, -10, 10, 10);
    QPixmap picture(area.size());
    picture.fill(QColor(0xd0, 0xd0, 0xd0));
    QPainter painter(&picture);
    // Bottom to top: the proposal was raised above the hint.
    for (QWidget *window : {static_cast<QWidget *>(&editor), static_cast<QWidget *>(&assist.paramHint()),
                            static_cast<QWidget *>(&assist.proposal())}) {
        painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
        painter.setPen(Qt::darkGray);
        painter.drawRect(QRect(window->geometry().topLeft() - area.topLeft(), window->size()).adjusted(0, 0, -1, -1));
    }
    painter.end();
    const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/script-assist.png")));
}

} // namespace
