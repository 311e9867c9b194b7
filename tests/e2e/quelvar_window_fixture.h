#pragma once

// The program started on a virtual X display with a store, a data folder and
// the simulated 12c home of its own, its debug log in the work folder.
#include "e2e_test_support.h"
#include "e2e_window_support.h"
#include "quelvar_run_support.h"
#include "test_support.h"

#include "core/system/registrystore.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quelvarwindow {

// The title of the program's main window on the simulated 12c home.
inline const QString MainWindowTitle = QStringLiteral("^Quelvar V.* using Forms12c\\)$");

class QuelvarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString missing = e2etest::windowRunsUnavailable();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        m_env = e2etest::isolatedEnvironment(m_registry, m_data, m_runtime);
    }

    // Starts quelvar (the build's, or the program file given) with the arguments
    // on the display, its debug log written to debug.log.
    void start(QProcess &quelvar, const e2etest::VirtualDisplay &display, QStringList arguments,
               const QString &program = QStringLiteral(QUELVAR_QUELVAR))
    {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("DISPLAY"), display.name());
        quelvar.setProcessEnvironment(env);
        quelvar.setWorkingDirectory(m_work.path());
        arguments << QStringLiteral("DEBUGLOG=") + log();
        quelvar.start(program, arguments);
        ASSERT_TRUE(quelvar.waitForStarted());
    }

    QString log() const { return m_work.file(QStringLiteral("debug.log")); }

    // "xdg-open" on the PATH, writing each URL it is given as a line of opened.txt.
    void replaceTheOpener()
    {
        const QString bin = m_work.file(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        const QString script = m_work.write(QStringLiteral("bin/xdg-open"),
                                            QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened()).toUtf8());
        ASSERT_TRUE(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
        m_env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + m_env.value(QStringLiteral("PATH")));
    }

    QString opened() const { return m_work.file(QStringLiteral("opened.txt")); }
    // How many URLs the opener of replaceTheOpener was given so far.
    qsizetype helpOpenings() const { return testsupport::readAll(opened()).count('\n'); }

    // Presses F1 and waits until the page opened its help (through replaceTheOpener's
    // opener); the milliseconds from the key to the answer, -1 when none came within
    // a minute or the program ended.
    qint64 answerToAKey(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window)
    {
        const qsizetype before = helpOpenings();
        QElapsedTimer clock;
        clock.start();
        display.key(window, QStringLiteral("F1"));
        while (helpOpenings() <= before && clock.elapsed() < 60000) {
            if (quelvar.waitForFinished(5))
                return -1;
        }
        return helpOpenings() > before ? clock.elapsed() : -1;
    }

    // Copies the sample order form to the path below the work folder and, when there
    // is a change, changes the copy through its text form with it.
    void copyForm(const QString &target, const std::function<void(QByteArray &)> &change)
    {
        QDir(m_work.path()).mkpath(QFileInfo(m_work.file(target)).path());
        const QString form = m_work.file(target);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/12c/orders.fmb"), form));
        if (!change)
            return;
        ASSERT_EQ(brevant(form), 0);
        const QString text = form.chopped(1) + QLatin1Char('t');
        QByteArray source = testsupport::readAll(text);
        change(source);
        QFile::remove(form);
        {
            QFile out(text);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(source);
        }
        ASSERT_EQ(brevant(text), 0);
        QFile::remove(text);
    }

    // Converts between a module and its text form in place; the exit code.
    int brevant(const QString &file)
    {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.setWorkingDirectory(m_work.path());
        tool.start(QStringLiteral(QUELVAR_BREVANT), {QStringLiteral("8"), file});
        EXPECT_TRUE(tool.waitForFinished(60000));
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // Starts quelvar without a command and waits for its first window; the
    // window's id, empty (and a failure) when none came.
    QString startMainWindow(QProcess &quelvar, const e2etest::VirtualDisplay &display,
                            const QString &program = QStringLiteral(QUELVAR_QUELVAR))
    {
        if (display.name().isEmpty()) {
            ADD_FAILURE() << "Xvfb did not start";
            return {};
        }
        start(quelvar, display, {}, program);
        const QString window = display.waitForWindow(QStringLiteral("^Quelvar V.* using Forms12c\\)$"));
        EXPECT_FALSE(window.isEmpty()) << "no main window appeared";
        return window;
    }

    // Closes the window and expects the program to end by itself with 0 and
    // without a sanitizer report.
    void closeAndExpectEnd(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window)
    {
        display.close(window);
        EXPECT_TRUE(e2etest::waitForEnd(quelvar)) << "closing the window did not end the program";
        const QString errors = QString::fromUtf8(quelvar.readAllStandardError());
        EXPECT_EQ(quelvar.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quelvar.exitCode(), 0) << errors.toStdString();
        e2etest::expectNoSanitizerReport(errors);
    }

    // Clicks the start page's "Search" tile; whether the search module's page
    // took the start page's tab (the start page's module went). The window is
    // 1062 x 707 with five tiles in two rows of three columns: the third tile of
    // the first row is "Search", centred about 870, 295.
    bool openSearchTile(QProcess &quelvar, const e2etest::VirtualDisplay &display, const QString &window)
    {
        display.click(window, 870, 295);
        return waitForLog(quelvar, "TNewApplicationModule.destroy").contains("TNewApplicationModule.destroy");
    }

    // Settings as an earlier run would have saved them, below Software/Karvel/Quelvar.
    void saveSettings(const QList<RegistryStore::Write> &writes)
    {
        const testsupport::ScopedEnvironmentVariable store("QUELVAR_REGISTRY_DIR", m_registry.path());
        RegistryStore(RegistryRoot::CurrentUser).writeValues(writes);
    }
    static QStringList settingsKey()
    {
        return {QStringLiteral("Software"), QStringLiteral("Karvel"), QStringLiteral("Quelvar")};
    }
    // A value of the settings as the store holds it now; none when it is not there.
    std::optional<RegistryValue> storedValue(const QString &name) const
    {
        const testsupport::ScopedEnvironmentVariable store("QUELVAR_REGISTRY_DIR", m_registry.path());
        return RegistryStore(RegistryRoot::CurrentUser).readValue(settingsKey(), name);
    }

    // Waits until the file exists or the program ended (30 s at most); whether it exists.
    bool waitForFile(QProcess &quelvar, const QString &path)
    {
        for (int round = 0; round < 300 && !QFileInfo::exists(path); ++round) {
            if (quelvar.waitForFinished(100))
                break;
        }
        return QFileInfo::exists(path);
    }

    // Waits until the debug log holds the text or the program ended; the log.
    QByteArray waitForLog(QProcess &quelvar, const char *text) { return waitForLog(quelvar, text, 1); }

    // Waits until the debug log holds the text count times or the program ended; the log.
    // Up to a minute: a sanitizer build on a machine busy with other tests is slow.
    QByteArray waitForLog(QProcess &quelvar, const char *text, qsizetype count)
    {
        for (int round = 0; round < 600 && testsupport::readAll(log()).count(text) < count; ++round) {
            if (quelvar.waitForFinished(100))
                break;
        }
        return testsupport::readAll(log());
    }

    // The pages the debug log shows as created, of any class: each page logs its
    // own class, and every page class is named TFrame....
    qsizetype pagesCreated() const
    {
        static const QRegularExpression created(QStringLiteral("\\bTFrame\\w*\\.create\\b"));
        return QString::fromUtf8(testsupport::readAll(log())).count(created);
    }

    // Waits until the debug log shows count pages created or the program ended; the log.
    QByteArray waitForPagesCreated(QProcess &quelvar, qsizetype count)
    {
        for (int round = 0; round < 600 && pagesCreated() < count; ++round) {
            if (quelvar.waitForFinished(100))
                break;
        }
        return testsupport::readAll(log());
    }

    // In a compare's result tree, as a person does: a click into the tree, the
    // canvas's name typed to reach its row, Right to its picture row, Enter to open
    // the difference canvas viewer (the second page). The tree fills when the
    // compare ends: until the viewer opens, the keys are sent again. Whether it opened.
    bool openMainCanvasPictureViewer(QProcess &quelvar, const e2etest::VirtualDisplay &display,
                                     const QString &window)
    {
        const auto viewerOpen = [this] { return pagesCreated() >= 2; };
        for (int attempt = 0; attempt < 20 && !viewerOpen(); ++attempt) {
            display.click(window, 200, 193);
            display.type(window, QStringLiteral("MAIN_CANVAS"));
            display.key(window, QStringLiteral("Right"));
            display.key(window, QStringLiteral("Return"));
            for (int round = 0; round < 50 && !viewerOpen(); ++round) {
                if (quelvar.waitForFinished(100))
                    break;
            }
        }
        return viewerOpen();
    }

    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_runtime;
    testsupport::TempDir m_work;
    QProcessEnvironment m_env;
};

} // namespace quelvarwindow
