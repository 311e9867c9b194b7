#pragma once

// The case files of the script tables: a script, then sections that each begin
// with a line "==== NAME" and run to the next such line. Trailing empty lines of
// the script and of every section are dropped.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace scriptcases {

struct CaseFile
{
    QString script;
    QHash<QString, QString> sections; // by the name after "==== "
};

inline CaseFile readCaseFile(const QString &dir, const QString &fileName)
{
    QFile file(QDir(dir).filePath(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    CaseFile c;
    QString current;
    QStringList body;
    const auto flush = [&]() {
        while (!body.isEmpty() && body.last().isEmpty())
            body.removeLast();
        if (current.isEmpty())
            c.script = body.join(QLatin1Char('\n'));
        else
            c.sections.insert(current, body.join(QLatin1Char('\n')));
        body.clear();
    };
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("==== "))) {
            flush();
            current = line.mid(5).trimmed();
            continue;
        }
        body.append(line);
    }
    flush();
    return c;
}

// The "*.case" files of the folder, by name.
inline std::vector<std::string> caseFileNames(const QString &dir)
{
    std::vector<std::string> names;
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.case")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        names.push_back(f.toStdString());
    return names;
}

// A test's name from its case file's name: the name without ".case", other
// characters than letters and digits as "_".
inline std::string caseTestName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name = info.param.substr(0, info.param.rfind('.'));
    for (char &ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

} // namespace scriptcases
