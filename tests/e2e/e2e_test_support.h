#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace e2etest {

// The simulated Oracle home of a version key ("12c") that the build lays out.
inline QString homeOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

// A sanitizer build reports a fault on standard error (a leak at exit also
// changes the exit code, but only the report says what went wrong).
inline void expectNoSanitizerReport(const QString &standardError)
{
    for (const char *marker : {"LeakSanitizer", "AddressSanitizer", "runtime error:"})
        EXPECT_FALSE(standardError.contains(QLatin1String(marker))) << standardError.toStdString();
}

// Whether a tool of the machine reads the workbook: a zip whose every XML part
// parses. The message holds the workbook's XML parts, or what went wrong.
inline bool workbookReads(const QString &file, QString &message)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile, xml.dom.minidom\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "names = z.namelist()\n"
                                 "assert 'xl/workbook.xml' in names\n"
                                 "for n in names:\n"
                                 "    if n.endswith('.xml') or n.endswith('.rels'):\n"
                                 "        xml.dom.minidom.parseString(z.read(n))\n"
                                 "print(b''.join(z.read(n) for n in names if n.startswith('xl/')).decode('utf-8'))\n"),
                  file});
    python.waitForFinished(60000);
    message = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

} // namespace e2etest
