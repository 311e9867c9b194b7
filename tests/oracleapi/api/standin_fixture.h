#pragma once

#include "../install/home_fixture.h"
#include "oracleapi/metadata/apiexceptions.h"

#include <QString>

namespace standinfixture {

// The simulated Oracle home of a version key ("12c", "6i") built with the program.
QString homeOf(const QString &key);
// A folder of sample modules saved by that version.
QString samplesOf(const QString &key);

// A clean machine (see InstallTest) on which tests activate the simulated homes;
// the active installation and the metadata language are put back afterwards.
class StandinTest : public homefixture::InstallTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Activates the home of a version key.
    void activate(const QString &key);
    // Copies sample modules of a version into the test's own folder; their paths.
    QString copySample(const QString &key, const QString &name, const QString &as = QString());
    // Copies the whole sample application of a version (modules refer to each
    // other) into the test's own folder.
    void copySamples(const QString &key);
    // Points the temporary folder at one of the test's own, so that a test can check
    // what is left there while other processes use the machine's temporary folder.
    void useOwnTemporaryFolder();

    // The FormsAPIException that f raises; a failed expectation when it raises none.
    template <typename F>
    static FormsAPIException raisedBy(F &&f)
    {
        try {
            f();
        } catch (const FormsAPIException &e) {
            return e;
        }
        ADD_FAILURE() << "nothing raised";
        return FormsAPIException(QString(), 0);
    }

    testsupport::TempDir m_work;
    testsupport::TempDir m_temporary;

private:
    int m_version = -1;
    QString m_home;
    QString m_description;
    QString m_language;
};

} // namespace standinfixture
