#pragma once

// Whole-program runs in windows: a virtual X display of the test's own and the
// xdrive helper that finds, clicks, types into, drops files on, closes and
// photographs windows.
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#ifndef QUELVAR_XDRIVE
#define QUELVAR_XDRIVE ""
#endif

namespace e2etest {

// Whether window runs can take place here; the reason when not.
inline QString windowRunsUnavailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return QStringLiteral("Xvfb is needed (scripts/setup.sh installs it)");
    if (!QFileInfo::exists(QStringLiteral(QUELVAR_XDRIVE)))
        return QStringLiteral("the xdrive helper was not built (it needs the X11 headers)");
    return {};
}

// A virtual display that lives as long as the object.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // Xvfb picks a free display number and writes it to the given descriptor once it is ready.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
        }
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + number;
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    QString name() const { return m_display; }

    // How a run of xdrive ended.
    struct DriveResult
    {
        bool succeeded = false;
        QString output; // trimmed
        QString errors;
    };

    // Runs xdrive on this display.
    DriveResult run(const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(QUELVAR_XDRIVE), arguments);
        const bool finished = tool.waitForFinished(60000);
        EXPECT_TRUE(finished) << "xdrive " << arguments.join(QLatin1Char(' ')).toStdString();
        if (!finished) {
            tool.kill();
            tool.waitForFinished();
            return {};
        }
        return {tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), QString::fromUtf8(tool.readAllStandardError())};
    }

    // Runs xdrive on this display; its standard output, trimmed, or an empty text when it failed.
    QString drive(const QStringList &arguments) const
    {
        const DriveResult result = run(arguments);
        return result.succeeded ? result.output : QString();
    }

    // The id of the first shown window whose title matches, waiting up to 30 s; empty when none came.
    QString waitForWindow(const QString &titlePattern) const
    {
        return drive({QStringLiteral("window"), titlePattern, QStringLiteral("30000")});
    }
    void click(const QString &window, int x, int y) const
    {
        drive({QStringLiteral("click"), window, QString::number(x), QString::number(y)});
    }
    void key(const QString &window, const QString &keys) const
    {
        drive({QStringLiteral("focus"), window});
        drive({QStringLiteral("key"), window, keys});
    }
    // Types the text into the window's focused widget, one key a character,
    // pausing the milliseconds after each key as a person does (none by default).
    void type(const QString &window, const QString &text, int delayMs = 0) const
    {
        drive({QStringLiteral("focus"), window});
        QStringList arguments{QStringLiteral("type"), window, text};
        if (delayMs > 0)
            arguments << QString::number(delayMs);
        drive(arguments);
    }
    // The text the clipboard holds, written by xdrive to the file; empty when there is none.
    QByteArray clipboard(const QString &file) const
    {
        QFile::remove(file);
        drive({QStringLiteral("clipboard"), file});
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Drags the files or folders from outside onto x, y of the window and drops them
    // there, through the window system's drag and drop; whether the window took them
    // (a failure names the reason).
    bool drop(const QString &window, int x, int y, const QStringList &paths) const
    {
        const DriveResult result =
            run(QStringList{QStringLiteral("drop"), window, QString::number(x), QString::number(y)} + paths);
        EXPECT_TRUE(result.succeeded) << result.errors.toStdString();
        return result.succeeded;
    }
    void close(const QString &window) const { drive({QStringLiteral("close"), window}); }
    // Saves the screen, or only the window when one is given, below "screenshots/"
    // of the build folder once it has come to rest.
    void shot(const QString &name, const QString &window = QString()) const
    {
        save(QStringLiteral("shot"), name, window);
    }
    // The same, as it is at this moment: for a caller that looks again and again until
    // something shows, where waiting for rest each time would only slow it down.
    void grab(const QString &name, const QString &window = QString()) const
    {
        save(QStringLiteral("grab"), name, window);
    }

private:
    void save(const QString &command, const QString &name, const QString &window) const
    {
        QDir().mkpath(QStringLiteral(QUELVAR_BINARY_DIR "/screenshots"));
        QStringList arguments{command, QStringLiteral(QUELVAR_BINARY_DIR "/screenshots/") + name};
        if (!window.isEmpty())
            arguments << window;
        drive(arguments);
    }

    QProcess m_server;
    QString m_display;
};

// The milliseconds on the clock when the file first holds the text, looked at
// every 20 ms while the program runs and once more after it ended (what it
// writes last comes right before its end); -1 when it never did within 60 s.
inline qint64 msUntilFileHolds(QProcess &program, const QString &file, const QByteArray &text,
                               const QElapsedTimer &clock)
{
    for (;;) {
        const bool ended = program.state() == QProcess::NotRunning;
        if (testsupport::readAll(file).contains(text))
            return clock.elapsed();
        if (ended || clock.elapsed() >= 60000)
            return -1;
        program.waitForFinished(20);
    }
}

// Waits until the program ends (60 s at most; killed after that); whether it ended by itself.
// A program whose end an earlier wait saw has ended: waiting again finds nothing to wait for.
inline bool waitForEnd(QProcess &program)
{
    if (program.state() == QProcess::NotRunning)
        return program.error() != QProcess::FailedToStart;
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    return ended;
}

} // namespace e2etest
