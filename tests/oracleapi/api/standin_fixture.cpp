/*
 * Maps a version key to its simulated home and samples, and brackets each test by saving the
 * globals of the active installation in SetUp and writing them back in TearDown.
 */
#include "standin_fixture.h"

#include "oracleapi/install/formsapiactivation.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"

#include <QDir>
#include <QFile>

namespace standinfixture {

QString homeOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/homes/") + key;
}

QString samplesOf(const QString &key)
{
    return QStringLiteral(QUELVAR_BINARY_DIR "/standin/samples/") + key;
}

void StandinTest::SetUp()
{
    // The base runs first, so the values saved are those it leaves behind.
    InstallTest::SetUp();
    m_version = CurrentFormsAPIVersion;
    m_home = CurrentOracleHome;
    m_description = CurrentFormsAPIDescription;
    m_language = MetadataLanguage;
    m_env.unset("STANDIN_FAIL");
}

void StandinTest::useOwnTemporaryFolder()
{
    m_env.set("TMPDIR", m_temporary.path().toLocal8Bit());
}

void StandinTest::TearDown()
{
    CurrentFormsAPIVersion = m_version;
    CurrentOracleHome = m_home;
    CurrentFormsAPIDescription = m_description;
    MetadataLanguage = m_language;
    InstallTest::TearDown();
}

void StandinTest::activate(const QString &key)
{
    ActivateFormsAPIByHome(homeOf(key));
}

QString StandinTest::copySample(const QString &key, const QString &name, const QString &as)
{
    // QFile::copy never overwrites, so an earlier copy must be removed first. A failed copy is
    // recorded, yet the path is still returned.
    const QString target = m_work.file(as.isEmpty() ? name : as);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(samplesOf(key) + QLatin1Char('/') + name, target)) << name.toStdString();
    return target;
}

void StandinTest::copySamples(const QString &key)
{
    // Subfolders are skipped; a missing or empty folder copies nothing and fails no expectation.
    const QDir samples(samplesOf(key));
    for (const QString &name : samples.entryList(QDir::Files))
        copySample(key, name);
}

} // namespace standinfixture
