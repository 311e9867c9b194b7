#pragma once

// Runs small scripts against the text, file, conversion, date and INI
// libraries and reads back what they logged.

#include "runtime_test_support.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace textlibtest {

// A script text or an expected value from UTF-8 source.
inline QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// One expression or statement list and the lines it logs.
struct ScriptCase
{
    QString script;
    QStringList expected;
};

class TextLibrariesTest : public runtimetest::ScriptModuleTest
{
protected:
    // The texts the script logged with LogAdd, without the run log's indent;
    // a script that does not compile gives "<no compile>" and the log.
    QStringList output(const QString &script)
    {
        if (!run(script))
            return QStringList{QStringLiteral("<no compile>")} + logLines();
        QStringList lines = scriptLines();
        for (QString &line : lines)
            line = line.mid(11);
        return lines;
    }

    // Each case runs in a script of its own, so that one failing case shows alone.
    void expectOutputs(const QList<ScriptCase> &cases)
    {
        for (const ScriptCase &c : cases)
        {
            const QStringList got = output(c.script);
            EXPECT_EQ(got, c.expected) << c.script.toStdString() << "\n got: " << got.join(QLatin1Char('|')).toStdString();
        }
    }

    // Each expression is logged by one script run; the values come back in order.
    void expectValues(const QList<std::pair<QString, QString>> &cases)
    {
        QString script;
        QStringList expected;
        for (const auto &[expression, value] : cases) {
            script += QStringLiteral("LogAdd(") + expression + QStringLiteral(");\r\n");
            expected.append(value);
        }
        const QStringList got = output(script);
        ASSERT_EQ(got.size(), expected.size()) << got.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got.at(i), expected.at(i)) << cases.at(i).first.toStdString();
    }

    // The statements raise an exception of that class with that message.
    void expectScriptError(const QString &statements, const QString &className, const QString &message)
    {
        const QStringList got = output(QStringLiteral("try\r\n") + statements
                                       + QStringLiteral("\r\nLogAdd('no error');\r\nexcept\r\nLogAdd(GetError);\r\nend;\r\n"));
        const QString prefix = QLatin1Char('[') + className + QStringLiteral("] ") + message + QStringLiteral("(lin:");
        ASSERT_EQ(got.size(), 1) << statements.toStdString() << "\n" << got.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(got.first().startsWith(prefix)) << statements.toStdString() << "\n got: " << got.first().toStdString()
                                                    << "\n want: " << prefix.toStdString();
    }
};

} // namespace textlibtest
