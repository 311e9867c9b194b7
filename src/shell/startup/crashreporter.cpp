#include "shell/startup/crashreporter.h"

#include "core/system/filewriting.h"
#include "core/system/quelvarexception.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/apiexceptions.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "shell/startup/consoleoutput.h"

#include <QApplication>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QString>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace shellcrash {

bool &showDialog()
{
    static bool show = false;
    return show;
}

std::terminate_handler &previousHandler()
{
    static std::terminate_handler handler = nullptr;
    return handler;
}

QString demangled(const char *name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : name);
}

QString stackTrace()
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return QString();
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  ") + QString::fromLocal8Bit(symbols.get()[i]) + QLatin1Char('\n');
    return text;
}

bool isD2fsFail(const std::exception &e)
{
    const auto *formsError = dynamic_cast<const FormsAPIException *>(&e);
    if (!formsError)
        return false;
    const qint32 failStatus = TryGetConstantValue(QStringLiteral("D2FS_FAIL"));
    return failStatus >= 0 && formsError->ErrorCode == failStatus;
}

QString writeReportFile(const QString &text)
{
    const QString folder = TCrashReporter::reportFolder();
    if (!QDir().mkpath(folder))
        return QString();
    const QString stem = folder + QStringLiteral("/crash-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // A new file only: a report never replaces one already there. Two faults
    // within one millisecond each get a report: the later one takes a number.
    const QByteArray bytes = text.toUtf8();
    try {
        for (int n = 1; n <= 100; ++n) {
            const QString name = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".txt");
            if (CreateNewFile(name, bytes))
                return name;
        }
    } catch (const FileWriteError &) {
    }
    return QString();
}

[[noreturn]] void onTerminate()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            TCrashReporter::report(e);
        } catch (...) {
            WriteStandardError(QStringLiteral("Unknown exception\n"));
        }
    }
    std::abort();
}

} // namespace shellcrash

QString TCrashReport::text() const
{
    QString text = QStringLiteral("Exception: ") + exceptionClass + QLatin1Char('\n')
        + QStringLiteral("Message: ") + message + QLatin1Char('\n')
        + QStringLiteral("FormsAPI: ") + formsAPI + QLatin1Char('\n');
    if (!stackTrace.isEmpty())
        text += QStringLiteral("Stack trace:\n") + stackTrace;
    return text;
}

TCrashReport TCrashReporter::build(const std::exception &e)
{
    TCrashReport report;
    // Nothing of the report may fail: every part falls back to what is known.
    try {
        report.exceptionClass = shellcrash::demangled(typeid(e).name());
        const auto *own = dynamic_cast<const QuelvarException *>(&e);
        const QString message = own ? own->message() : QString::fromUtf8(e.what());
        report.message = message.left(MaxMessageLength);
        report.formsAPI = CurrentFormsAPIDescription;
        report.stackTrace = shellcrash::stackTrace();
        report.bugReport = !shellcrash::isD2fsFail(e);
    } catch (...) {
    }
    return report;
}

QString TCrashReporter::report(const std::exception &e)
{
    const TCrashReport crash = build(e);
    const QString text = crash.text();
    WriteStandardError(text);
    QString file;
    if (crash.bugReport) {
        file = shellcrash::writeReportFile(text);
        if (!file.isEmpty())
            WriteStandardError(QStringLiteral("Crash report written to ") + file + QLatin1Char('\n'));
    }
    if (shellcrash::showDialog() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, QStringLiteral("Quelvar"), crash.message + QStringLiteral("\n\nFormsAPI: ") + crash.formsAPI);
    return file;
}

void TCrashReporter::setShowDialog(bool show)
{
    shellcrash::showDialog() = show;
}

QString TCrashReporter::reportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quelvar/crash-reports");
}

void RegisterCrashReportHandler()
{
    shellcrash::previousHandler() = std::set_terminate(shellcrash::onTerminate);
}

void UnregisterCrashReportHandler()
{
    std::set_terminate(shellcrash::previousHandler());
    shellcrash::showDialog() = false;
}
