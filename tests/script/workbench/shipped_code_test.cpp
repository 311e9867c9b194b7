/*
 * Compiles the code held in two shipped XML resources to show that it is valid script. Each test
 * names a resource and a least count; the fixture loads it into a tree, wraps every non-empty code
 * text in the program shape its context asks for, and passes that to the module's script engine.
 */
#include "../runtime/runtime_test_support.h"
#include "workbench_test_support.h"

#include "script/workbench/simpletreeview.h"

#include <QStringList>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The program a code or snippet is compiled in, by where it belongs.
QString programFor(const QString &context, const QString &code)
{
    if (context == QLatin1String("statement"))
        return QStringLiteral("DECLARE\n  i, n : number;\n  s : varchar2;\n  b : boolean;\nBEGIN\n") + code
               + QStringLiteral("\nEND;");
    // Declarations need a main block after them to form a whole program, so an empty one follows.
    if (context == QLatin1String("declaration"))
        return code + QStringLiteral("\n\nBEGIN\nEND;");
    return code;
}

class ShippedCodeTest : public runtimetest::ScriptModuleTest
{
protected:
    // Compiles every node with a "Data" in its "Data3" context: each must compile
    // without an error against the libraries of the program.
    void expectAllCompile(const QString &file, int minimum)
    {
        QTreeView view;
        TSimpleTreeViewComponent tree(&view);
        tree.LoadXML(workbenchtest::shippedFile(file));
        int compiled = 0;
        for (const TSimpleTreeNode *node : tree.nodesInTreeOrder()) {
            const TSimpleTreeViewNodeData &d = *node->data;
            if (d.Data.isEmpty())
                continue;
            SCOPED_TRACE((file + QLatin1Char(' ') + d.Text).toStdString());
            // An unknown context is reported here, but the code is still compiled, unwrapped.
            EXPECT_TRUE(QStringList({"statement", "declaration", "toplevel"}).contains(d.Data3)) << d.Data3.toStdString();
            const script::CompileResult result = m_module->ScriptEngine().compile(programFor(d.Data3, d.Data));
            ++compiled;
            for (const script::CompileMessage &m : result.messages) {
                if (m.kind == script::CompileMessage::Kind::Error)
                    ADD_FAILURE() << script::formatMessage(m).toStdString();
            }
            EXPECT_TRUE(result.program);
        }
        // Without a least count, a resource that loaded no nodes would pass with nothing compiled.
        EXPECT_GE(compiled, minimum);
    }
};

TEST_F(ShippedCodeTest, EveryQuickCodeCompilesWhereItBelongs)
{
    expectAllCompile(QStringLiteral("p2complete.xml"), 25);
}

TEST_F(ShippedCodeTest, EverySnippetCompilesWhereItBelongs)
{
    expectAllCompile(QStringLiteral("p2snippets.xml"), 20);
}

} // namespace
