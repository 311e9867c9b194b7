#pragma once

// Scripts of the Oracle FormsAPI and ReportsAPI libraries on a simulated home:
// the home is activated before the script module is made, so that the
// module's constants are those of that home's version.

#include "../runtime/runtime_test_support.h"

#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

// Readable failure messages for Qt texts (guarded: another test header of
// this program may provide the same printer).
#ifndef QUELVAR_TEST_PRINTS_QSTRING
#define QUELVAR_TEST_PRINTS_QSTRING
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
#endif

namespace oraclelibtest {

inline QString homeOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

// The sample application as the home of a version saved it.
inline QString sampleOf(const QString &key, const QString &file)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + key + QLatin1Char('/') + file;
}

using ConstantList = std::vector<std::pair<QString, qint64>>;

// The constants one library registered, in registration order.
inline ConstantList registeredConstants(const TScriptApplicationModule &module, const TScriptFunctionsUnit *library)
{
    ConstantList result;
    for (const script::HostConstant &c : module.ScriptUnit().constants()) {
        if (module.ScriptUnit().ConstantMap.value(&c) == library)
            result.emplace_back(c.name, c.value.toLongLong());
    }
    return result;
}

// Constants as a library registers them: nameless ones are left out and the
// first of a repeated name (case ignored) stays.
class ExpectedConstants
{
public:
    void add(const QString &name, qint64 value)
    {
        if (!name.isEmpty() && !m_seen.contains(name.toLower())) {
            m_seen.insert(name.toLower());
            m_list.emplace_back(name, value);
        }
    }
    const ConstantList &list() const { return m_list; }

private:
    ConstantList m_list;
    QSet<QString> m_seen;
};

// Puts the process's installation back as it was before the test.
class SavedInstallation
{
public:
    ~SavedInstallation()
    {
        CurrentFormsAPIVersion = m_version;
        CurrentOracleHome = m_home;
        CurrentFormsAPIDescription = m_description;
        MetadataLanguage = m_language;
    }

private:
    int m_version = CurrentFormsAPIVersion;
    QString m_home = CurrentOracleHome;
    QString m_description = CurrentFormsAPIDescription;
    QString m_language = MetadataLanguage;
};

// A script module made on a simulated home ("12c" unless the test says
// otherwise through homeKey), with copies of the sample modules in the test's
// own folder.
class OracleLibraryTest : public runtimetest::ScriptModuleTest
{
protected:
    virtual QString homeKey() const { return QStringLiteral("12c"); }

    void SetUp() override
    {
        ActivateFormsAPIByHome(homeOf(homeKey()));
        runtimetest::ScriptModuleTest::SetUp();
    }

    // A copy of a sample module that the test may change, beside copies of the
    // other sample modules it refers to.
    QString sample(const QString &file)
    {
        const QDir samples(sampleOf(homeKey(), QString()));
        for (const QString &name : samples.entryList(QDir::Files)) {
            if (!QFileInfo::exists(m_files.file(name))) {
                EXPECT_TRUE(QFile::copy(samples.filePath(name), m_files.file(name))) << name.toStdString();
            }
        }
        return m_files.file(file);
    }

    // Runs a script that must compile and returns the lines it wrote.
    QStringList runLines(const QString &text)
    {
        EXPECT_TRUE(run(text)) << compileText().toStdString();
        return scriptLines();
    }

    // The compile messages, one per line.
    QString compileText() const
    {
        QStringList lines;
        for (const TCompileErrorEntry &entry : m_module->CompileErrors())
            lines.append(QStringLiteral("%1:%2 %3").arg(entry.Line()).arg(entry.Column()).arg(entry.Error()));
        return lines.join(QLatin1Char('\n'));
    }

    // The message of the error a statement raises, as the script sees it, its
    // lines joined by "\n"; "no error" when it raises none.
    QString scriptError(const QString &declarations, const QString &statement)
    {
        const QStringList lines = runLines(declarations + QStringLiteral("\r\ntry\r\n  ") + statement
                                           + QStringLiteral(";\r\n  LogAdd('no error');\r\nexcept\r\n"
                                                            "  LogAdd('ERR:' + GetError(ErrPlain));\r\nend;\r\n"));
        QStringList message;
        for (const QString &line : lines) {
            const QString text = line.trimmed();
            if (text.startsWith(QLatin1String("ERR:")) || text == QLatin1String("no error"))
                message.clear();
            message.append(text.startsWith(QLatin1String("ERR:")) ? text.mid(4) : text);
        }
        return message.join(QLatin1Char('\n'));
    }

private:
    SavedInstallation m_saved;
};

} // namespace oraclelibtest
