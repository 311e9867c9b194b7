#pragma once

// Scripts for the data libraries (Oracle, MemStore, XML, PLSQLParser): run a
// script through the real engine and read back what it logged.

#include "runtime_test_support.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datalibtest {

class DataLibraryTest : public runtimetest::ScriptModuleTest
{
protected:
    using Lines = std::vector<std::string>;

    // The texts the script logged with LogAdd, in order (as std::string, so
    // that a failure prints them readably). A script that does not compile
    // fails the test with its log.
    Lines lines(const QString &script)
    {
        const bool compiled = run(script);
        QString errors;
        for (const TCompileErrorEntry &e : m_module->CompileErrors())
            errors += QStringLiteral("%1:%2: %3\n").arg(e.Line()).arg(e.Column()).arg(e.Error());
        EXPECT_TRUE(compiled) << errors.toStdString();
        Lines texts;
        for (const QString &line : scriptLines())
            texts.push_back(line.mid(11).toStdString());
        return texts;
    }

    // Runs each statement after the set-up in its own try block and expects
    // the error message given with it.
    void expectScriptErrors(const QString &setup, const QList<QPair<QString, QString>> &cases)
    {
        QString script = setup + QStringLiteral("\r\n");
        Lines expected;
        for (const auto &[statement, message] : cases) {
            script += QStringLiteral("try\r\n  %1;\r\n  LogAdd('no error');\r\nexcept\r\n  LogAdd(GetError(ErrPlain));\r\nend;\r\n")
                          .arg(statement);
            expected.push_back(message.toStdString());
        }
        EXPECT_EQ(lines(script), expected) << script.toStdString();
    }
};

} // namespace datalibtest
