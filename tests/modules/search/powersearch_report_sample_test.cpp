// The JSON and XML reports of a search over the sample application, written
// entry by entry, against the report data's tree.

#include "powersearch_module_test_support.h"

#include "../../oracleapi/api/standin_fixture.h"
#include "reporting/templates/templatemanager.h"

#include <QCryptographicHash>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <string>

namespace searchreportsampletest {

// The digest is upper-case hex because it is compared with the report's FileMD5 as text, where
// letter case counts.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// A search over the sample application of the simulated 12c home.
class SampleSearchReportTest : public standinfixture::StandinTest
{
protected:
    // The base fixture comes first and the module last, when the home, the samples, the settings
    // and the template manager are in place.
    void SetUp() override
    {
        StandinTest::SetUp();
        activate(QStringLiteral("12c"));
        copySamples(QStringLiteral("12c"));
        ResetExitCodes();
        CreateQvarSettings();
        CreateTemplateManager(GetApplicationBaseDir());
        module = TApplicationModule::create<TPowerSearchApplicationModule>(&manager);
    }
    // Undoes SetUp backwards, so that the module is disposed of while the template manager and the
    // settings still exist.
    void TearDown() override
    {
        module->dispose();
        DestroyTemplateManager();
        DestroyQvarSettings();
        ResetExitCodes();
        StandinTest::TearDown();
    }

    // The reports get a directory of their own, apart from m_work, which the search reads with the
    // mask *.*.
    testsupport::TempDir out;
    TApplicationManager manager;
    TPowerSearchApplicationModule *module = nullptr;
};

TEST_F(SampleSearchReportTest, TheJsonAndXmlReportsAreTheTreeWithEachReadFilesDigest)
{
    QString unused;
    module->ReadCommandLine(TCLIParser(QStringList{QStringLiteral("SEARCH"), QStringLiteral("DIRECTORY=") + m_work.path(),
                                                   QStringLiteral("FILEMASK=*.*"), QStringLiteral("SEARCHTERM=customer")}),
                            unused);
    module->Search()->Run();
    // The search runs once; each filter is then applied to the same results when the reports are
    // made.
    const TPowerSearchFilterMode filters[] = {psfAll, psfFound, psfNotFound};
    for (const TPowerSearchFilterMode filter : filters) {
        module->SetFilterMode(filter);
        const QString file = out.file(QStringLiteral("r%1.json").arg(int(filter)));
        module->ExportToJSON(file);
        const QByteArray written = testsupport::readAll(file);
        const QByteArray tree = TTemplateManager::JSONToString(module->GetReportData()).toUtf8();
        const QByteArray from = "\"SearchTerm\"";
        // Without the key, indexOf gives -1 and mid(-1) returns the whole text, so the test stops
        // here instead of comparing the heads too.
        ASSERT_GE(written.indexOf(from), 0) << written.toStdString();
        EXPECT_EQ(written.mid(written.indexOf(from)).toStdString(), tree.mid(tree.indexOf(from)).toStdString())
            << int(filter);
        const QString xmlFile = out.file(QStringLiteral("r%1.xml").arg(int(filter)));
        module->ExportToXML(xmlFile);
        const QByteArray xml = testsupport::readAll(xmlFile);
        const QByteArray xmlTree = TTemplateManager::XMLToBytes(*TTemplateManager::JSONToXML(module->GetReportData()));
        // The XML is compared from its module list on, which leaves out the elements of the head.
        const QByteArray modules = "<Modules";
        ASSERT_GE(xml.indexOf(modules), 0) << xml.toStdString();
        EXPECT_EQ(xml.mid(xml.indexOf(modules)).toStdString(), xmlTree.mid(xmlTree.indexOf(modules)).toStdString())
            << int(filter);
        // The digests need one pass only, over the report that leaves no file out.
        if (filter != psfAll)
            continue;
        int digested = 0;
        const TJson report = TJson::parse(written.toStdString());
        for (const TJson &entry : report["Modules"]) {
            const TJson &info = entry["ModuleInfo"];
            // Entries without a digest are passed over, so the count below keeps the loop from
            // succeeding without having compared anything.
            if (!info.contains("FileMD5"))
                continue;
            const QString path = QString::fromStdString(info["Filename"].get<std::string>());
            EXPECT_EQ(QString::fromStdString(info["FileMD5"].get<std::string>()), md5Of(testsupport::readAll(path)))
                << path.toStdString();
            ++digested;
        }
        EXPECT_GE(digested, 2);
    }
}

} // namespace searchreportsampletest
