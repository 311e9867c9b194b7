/*
 * Gives a batch test a private registry store and data folder, settings created on top of them,
 * the simulated 12c home and a new engine. SetUp saves the global Forms API values before
 * activate() changes them, and TearDown writes them back once the engine is gone. Tests copy
 * samples into their work folder, run them on the calling thread with runBatch(), then compare the
 * texts built by outcomeOf() and linesOf() or gathered by RecordedEvents.
 */
#include "batch_test_support.h"

#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "reporting/templates/templatemanager.h"
#include "shell/framework/applicationmanager.h"
#include "shell/settings/qvarsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace batchtest {

QString homeOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

QString samplesOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + key;
}

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

RecordedEvents::RecordedEvents(TOracleBatchAdmin &engine)
    : listener(std::make_unique<TOracleBatchAdminListener>(nullptr, &engine))
{
    // Looked up by the numeric value of the event kind, so the order has to follow the enum.
    static const char *const kinds[] = {"changed", "added", "deleted", "line added", "line deleted", "line changed"};
    // The handlers capture this, so the struct has to stay at its address while the listener
    // lives.
    listener->OnItemChanged = [this](TOracleBatchAdminListener *, TOracleBatchAdmin *, TBatchItemSignalEventType kind,
                                     TOracleBatchAdminItemBase *item, TOracleBatchAdminLineItem *line) {
        QString text = QLatin1String(kinds[kind]) + QLatin1Char(' ') + QFileInfo(item->Filename()).fileName();
        if (line)
            text += QLatin1Char(' ') + line->Text();
        events << text;
    };
    listener->OnBatchStarted = [this](TOracleBatchAdminListener *) { ++started; };
    listener->OnBatchEnded = [this](TOracleBatchAdminListener *) { ++ended; };
    listener->OnBatchError = [this](TOracleBatchAdminListener *, const std::exception *e) {
        // A null exception is recorded as "stopped", which keeps it apart from an error with a
        // message.
        errors << (e ? BatchExceptionMessage(*e) : QStringLiteral("stopped"));
    };
}

void BatchTest::SetUp()
{
    // Both variables are redirected before the settings are created.
    m_store = std::make_unique<testsupport::ScopedEnvironmentVariable>("QUELVAR_REGISTRY_DIR", m_registry.path());
    m_data = std::make_unique<testsupport::ScopedEnvironmentVariable>("XDG_DATA_HOME", m_registry.path());
    CreateQvarSettings();
    // Created once per process: TearDown leaves it alone and later tests reuse it.
    if (!TemplateManager)
        CreateTemplateManager(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // Saved before activate(), which would otherwise overwrite the values to restore.
    m_version = CurrentFormsAPIVersion;
    m_home = CurrentOracleHome;
    m_description = CurrentFormsAPIDescription;
    m_language = MetadataLanguage;
    activate(QStringLiteral("12c"));
    engine = std::make_unique<TOracleBatchAdmin>();
}

void BatchTest::TearDown()
{
    engine.reset();
    CurrentFormsAPIVersion = m_version;
    CurrentOracleHome = m_home;
    CurrentFormsAPIDescription = m_description;
    MetadataLanguage = m_language;
    DestroyQvarSettings();
    m_data.reset();
    m_store.reset();
}

void BatchTest::activate(const QString &key)
{
    ActivateFormsAPIByHome(homeOf(key));
}

QString BatchTest::copySample(const QString &name, const QString &key, const QString &as)
{
    const QString target = work.file(as.isEmpty() ? name : as);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so a copy left from an earlier call has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(samplesOf(key) + QLatin1Char('/') + name, target)) << name.toStdString();
    // The copy takes over the sample's permissions, so a read-only sample needs the write bit
    // added.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return target;
}

void BatchTest::runBatch(int mode, const QStringList &files)
{
    engine->setBatchType(mode);
    engine->SetFilesToProcess(files.join(QLatin1Char('\n')));
    engine->Run();
}

QString BatchTest::outcomeOf(const TOracleBatchAdminItemBase *item)
{
    static const char *const states[] = {"none", "processing", "warning", "success", "error"};
    return QLatin1String(states[item->ItemState()]) + QStringLiteral(": ") + item->DisplayText() + QLatin1Char(' ')
           + item->DisplayGrayText();
}

QStringList BatchTest::linesOf(const TOracleBatchAdminItemBase *item)
{
    // An image index of -1, the text "marker" and no grey text give "-1 marker": trimmed() drops
    // the trailing blank.
    QStringList lines;
    for (const TOracleBatchAdminLineItem *line : item->Lines())
        lines << QStringLiteral("%1 %2 %3").arg(line->ImageIndex()).arg(line->Text(), line->GrayText()).trimmed();
    return lines;
}

TApplicationManager &testManager()
{
    static TApplicationManager manager;
    return manager;
}

} // namespace batchtest
