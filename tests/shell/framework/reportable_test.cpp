/*
 * Checks a report module's export options, file output, template listing and data as text, against
 * real files in a temporary folder. The fixture first starts the template manager on that folder,
 * then writes a default Search template, then creates the module with one JSON field. Each test
 * gets its own set, and teardown runs in the opposite order. The value "a&b" is used because its
 * ampersand shows which outputs escape and which do not.
 */
#include "../../helpers/report_data_module.h"
#include "../shell_test_support.h"

#include "core/system/systemexception.h"
#include "reporting/templates/templatemanager.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using shelltest::expectRaises;

class ReportableModuleTest : public testing::Test
{
protected:
    ReportableModuleTest()
    {
        CreateTemplateManager(base.path());
        base.write(QStringLiteral("Templates/DefaultTemplates/Search/Default/template.htm"), "<p>{{Name}}</p>");
        module = TApplicationModule::create<TReportDataModule>(nullptr, TJson::parse(R"({"Name":"a&b"})"), ttSearch);
    }
    ~ReportableModuleTest() override
    {
        // The module goes while the template manager still exists; the folder, a member, outlives
        // both because members are destroyed after this body.
        module->dispose();
        DestroyTemplateManager();
    }

    testsupport::TempDir base;
    TReportDataModule *module = nullptr;
};

TEST_F(ReportableModuleTest, exportOptionsAreFoundInAnyCase)
{
    TExportOption *created = module->GetOrCreateExportOption(QStringLiteral("ShowAll"), true);
    EXPECT_EQ(created->Name, QStringLiteral("SHOWALL"));
    // Names are stored in upper case, so "showALL" finds the "SHOWALL" entry: the same pointer
    // comes back and the count stays at one.
    EXPECT_EQ(module->GetOrCreateExportOption(QStringLiteral("showALL")), created);
    EXPECT_EQ(module->GetExportOptions(QStringLiteral("showall")), created);
    EXPECT_EQ(module->ExportOptions().size(), 1u);
    // The plain getter raises for an unknown name, where GetOrCreateExportOption would add it.
    expectRaises<SystemException>([&] { module->GetExportOptions(QStringLiteral("other")); },
                                  QStringLiteral("ExportOption by that name not found!"));
    EXPECT_EQ(module->ReportTemplate(), QStringLiteral("Default"));
}

TEST_F(ReportableModuleTest, fileExtensionChoosesTheFormatBeforeAnythingIsWritten)
{
    const QString htm = base.file(QStringLiteral("out/Report.Htm"));
    QDir().mkpath(base.file(QStringLiteral("out")));
    module->RunExportToFile(htm);
    // The file starts with the UTF-8 byte order mark, and the template's {{Name}} is filled in
    // HTML-escaped, so "a&b" becomes "a&amp;b".
    EXPECT_EQ(testsupport::readAll(htm), QByteArray("\xEF\xBB\xBF<p>a&amp;b</p>"));
    EXPECT_EQ(module->ExportPath(), base.file(QStringLiteral("out")) + QLatin1Char('/'));
    // The folder exists by now, so a missing file shows that the name was refused before the
    // output was opened. "r.xls" is refused although "a.xlsx" below is accepted.
    for (const char *name : {"r.csv", "r.xls", "r"}) {
        const QString fn = base.file(QStringLiteral("out/") + QLatin1String(name));
        expectRaises<SystemException>([&] { module->RunExportToFile(fn); }, QStringLiteral("Unknown file extension for output"));
        EXPECT_FALSE(QFileInfo::exists(fn)) << name;
    }
    EXPECT_EQ(OutputFormatOfFileName(QStringLiteral("a.HTML")), tofHTML);
    EXPECT_EQ(OutputFormatOfFileName(QStringLiteral("a.txt")), tofTXT);
    EXPECT_EQ(OutputFormatOfFileName(QStringLiteral("a.Json")), tofJSON);
    EXPECT_EQ(OutputFormatOfFileName(QStringLiteral("a.xml")), tofXML);
    EXPECT_EQ(OutputFormatOfFileName(QStringLiteral("a.xlsx")), tofExcel);
    // The name has a valid extension, so the error comes from the format passed explicitly, a
    // value cast from outside the named ones.
    expectRaises<SystemException>([&] { module->RunExportToFile(htm, static_cast<TOutputFormat>(9)); },
                                  QStringLiteral("Unknown output format"));
}

TEST_F(ReportableModuleTest, userTemplatesAreTheSubFoldersOfTheKind)
{
    base.write(QStringLiteral("Templates/UserTemplates/Search/Mine/template.htm"), "x");
    base.write(QStringLiteral("Templates/UserTemplates/Search/No dot/template.htm"), "x");
    base.write(QStringLiteral("Templates/UserTemplates/Explorer/Other/template.htm"), "x");
    QStringList names;
    EXPECT_TRUE(module->GetExportTemplates(tofHTML, names));
    // Sorted so that the comparison does not depend on the order of the folder listing; "Other" is
    // absent because it lies under Explorer, not Search.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Mine"), QStringLiteral("No dot")}));
    expectRaises<SystemException>([&] { module->GetExportTemplates(tofJSON, names); },
                                  QStringLiteral("Unhandled export type!"));
}

TEST_F(ReportableModuleTest, reportDataAsTextAndXml)
{
    EXPECT_EQ(module->AsJSONString(), QStringLiteral(R"({"Name":"a&b"})"));
    EXPECT_TRUE(module->AsXMLString().contains(QStringLiteral("<Root Name=\"a&amp;b\"")));
}

} // namespace
