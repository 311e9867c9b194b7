/*
 * Checks what creating a TFormsAPI object does when the active installation can't supply a usable
 * library, and tests helpers that need no library: file kinds, version texts, boolean texts and
 * Reports properties. The binding tests build a home folder, write its path and a version straight
 * into the process-wide state and then expect the constructor to throw. Each failure must leave
 * the shared instance count, library handle and context as if nothing had been created. The log is
 * read afterwards to see how far the creation got.
 */
#include "../install/home_fixture.h"
#include "core/system/systemexception.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/api/formsapishared.h"
#include "oracleapi/api/oraclefiletype.h"
#include "oracleapi/install/formsapistate.h"
#include "oracleapi/metadata/formsmetadata.h"
#include "oracleapi/metadata/reportsmetadata.h"
#include "oracleapi/api/moduleversion.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

using homefixture::HomeLayout;
using homefixture::makeHome;

namespace bindingtest {

// Points the active installation at a home for one test.
class BindingTest : public homefixture::InstallTest
{
protected:
    void TearDown() override
    {
        // Version and home are process-wide, so a value left here would reach the tests that
        // follow.
        CurrentFormsAPIVersion = m_version;
        CurrentOracleHome = m_home;
        InstallTest::TearDown();
    }
    void activate(const QString &home, int version)
    {
        // Written directly, without the checks of a real activation, so that a version of -1 or a
        // home with a broken library can be set up.
        CurrentFormsAPIVersion = version;
        CurrentOracleHome = home;
    }
    // Expects creation to fail with an exception of type E and a message that starts as given.
    template <typename E>
    void expectCreationFails(const QString &messageStart)
    {
        // An exception that is not an E passes this handler and fails the test in the framework.
        try {
            TFormsAPI api;
            ADD_FAILURE() << "created";
        } catch (const E &e) {
            EXPECT_TRUE(e.message().startsWith(messageStart)) << e.message().toStdString();
            // With constexpr the access to ErrorCode is compiled for FormsAPIException alone, so
            // other exception types need no such field. The code is 0 because no library call has
            // returned a status yet.
            if constexpr (std::is_same_v<E, FormsAPIException>) {
                EXPECT_EQ(e.ErrorCode, 0);
            }
        }
        // A constructor that throws gets no destructor call, so it has to undo the count, the
        // handle and the context itself.
        EXPECT_EQ(FormsAPIInstanceCount.load(), 0);
        EXPECT_EQ(FormsAPILibraryHandle, nullptr);
        EXPECT_EQ(FormsAPIContext, nullptr);
    }

private:
    // These initializers run when the fixture is constructed, before a test body can call
    // activate(), and so hold the values to put back.
    int m_version = CurrentFormsAPIVersion;
    QString m_home = CurrentOracleHome;
};

// A shared library that exports none of the Forms API: the zlib this program uses.
QString foreignLibrary()
{
    // dladdr leads from the address of a function to the file it was loaded from, and returns 0
    // when it finds none.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void *>(&zlibVersion), &info), 0);
    return QFile::decodeName(info.dli_fname);
}

} // namespace bindingtest

using bindingtest::BindingTest;

TEST_F(BindingTest, NoActiveInstallationCreatesNothing)
{
    activate(QString(), -1);
    expectCreationFails<SystemException>(QStringLiteral("Invalid Forms version constant specified (ver=-1)"));
    // The line is written before the version is checked, so it is in the log although no object
    // came to be.
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral("=> creating TFormsAPI object\r\n")));
}

TEST_F(BindingTest, LibraryThatDoesNotLoad)
{
    HomeLayout layout;
    layout.libraryVersion = -1;
    const QString home = makeHome(m_root, QStringLiteral("nolib"), layout);
    activate(home, 8);
    const QString message = QStringLiteral("The Oracle Forms Open C++ API dynamic link library failed to load! - %1/bin/libfrmd2f.so - \r\n")
                                .arg(home);
    expectCreationFails<FormsAPIException>(message);

    // A file that is no library at all.
    makeHome(m_root, QStringLiteral("garbage"));
    activate(m_root.file(QStringLiteral("garbage")), 8);
    expectCreationFails<FormsAPIException>(
        QStringLiteral("The Oracle Forms Open C++ API dynamic link library failed to load! - "));
    EXPECT_TRUE(FormsAPILog().contains(QStringLiteral("=> loading Forms Open API in %1/garbage/bin/libfrmd2f.so\r\n")
                                           .arg(m_root.path())));
}

TEST_F(BindingTest, LibraryWithoutTheEntryPointsIsUnloadedAgain)
{
    HomeLayout layout;
    // This layout leaves the library out of the home. QFile::copy doesn't overwrite an existing
    // file, so the copy below depends on that.
    layout.libraryVersion = -1;
    const QString home = makeHome(m_root, QStringLiteral("foreign"), layout);
    ASSERT_TRUE(QFile::copy(bindingtest::foreignLibrary(), home + QStringLiteral("/bin/libfrmd2f.so")));
    activate(home, 8);
    // The file loads, and the first function looked up is missing. The null handle checked by
    // expectCreationFails shows that the library was let go again.
    expectCreationFails<SystemException>(
        QStringLiteral("Failed to locate \"d2fctxcr_Create\" in Oracle Forms Open API library!"));
    const QString log = FormsAPILog();
    EXPECT_TRUE(log.contains(QStringLiteral(" => loaded library : %1/bin/libfrmd2f.so - Handle: ").arg(home)));
    EXPECT_TRUE(log.contains(QStringLiteral(" => getting library functions entry addresses [context functions]\r\n")));
}

TEST(OracleFileType, DecidedByTheName)
{
    testsupport::TempDir dir;
    const QByteArray reportHead = "<?xml version=\"1.0\"?>\n<report name=\"r\" DTDVersion=\"9.0.2.0.10\">";
    // The head is 63 bytes long, so the padding brings this file to 263 bytes, while short.xml
    // ends well before 200 and isn't taken for a report.
    const QString report = dir.write(QStringLiteral("layout.xml"), reportHead + QByteArray(200, ' '));
    // The header must lie within 200 bytes that the file really has.
    const QString shortReport = dir.write(QStringLiteral("short.xml"), reportHead);
    const QString other = dir.write(QStringLiteral("other.xml"), "<?xml version=\"1.0\"?>\n<Module version=\"1\">");
    // Case doesn't matter, and the kind is found even in "x.pll.bak" or without a dot in
    // "copy_of_fmb". A folder name has no say, as "rdf_files/notes.txt" shows. For XML the name
    // isn't enough: the content decides between a report and __oftReportsModuleXML.
    const std::pair<QString, TOracleFileType> cases[] = {
        {QStringLiteral("a/order.fmb"), oftFormsModule},
        {QStringLiteral("ORDER.FMB"), oftFormsModule},
        {QStringLiteral("main.mmb"), oftFormsMenuModule},
        {QStringLiteral("objects.olb"), oftFormsObjectLibrary},
        {QStringLiteral("x.pll.bak"), oftFormsPLSQLLibrary},
        {QStringLiteral("report.rdf"), oftReportsModule},
        {QStringLiteral("web.jsp"), oftReportsModule},
        {QStringLiteral("copy_of_fmb"), oftFormsModule},
        {report, oftReportsModule},
        {other, __oftReportsModuleXML},
        {shortReport, __oftReportsModuleXML},
        {QStringLiteral("rdf_files/notes.txt"), oftUnknown},
        {QStringLiteral("notes.txt"), oftUnknown},
        {QStringLiteral("noextension"), oftUnknown},
    };
    for (const auto &[name, type] : cases)
        EXPECT_EQ(GetOracleFileType(name), type) << name.toStdString();
    // A PL/SQL library counts as a Forms module file, a report doesn't.
    EXPECT_TRUE(IsFormsModuleFile(QStringLiteral("lib.PLL")));
    EXPECT_FALSE(IsFormsModuleFile(QStringLiteral("r.rdf")));

    // What counts is the text after the last dot of the file's own name: "a.b.trg" is a script,
    // but "sql" has no dot and in "scripts.sql/readme" the dot belongs to the folder.
    EXPECT_TRUE(IsDatabaseScriptFile(QStringLiteral("pkg_body.pkb")));
    EXPECT_TRUE(IsDatabaseScriptFile(QStringLiteral("V.Vw")));
    EXPECT_FALSE(IsDatabaseScriptFile(QStringLiteral("x.plb")));
    EXPECT_FALSE(IsDatabaseScriptFile(QStringLiteral("sql")));
    EXPECT_FALSE(IsDatabaseScriptFile(QStringLiteral("scripts.sql/readme")));
    EXPECT_TRUE(IsDatabaseScriptFile(QStringLiteral("/work.d/scripts/a.b.trg")));
}

TEST(ModuleVersionText, NineDigitsInFiveGroups)
{
    // From the right, three groups take two digits each, the next takes one and the first takes
    // the rest. So 60081103 splits into 6, 0, 08, 11 and 03, shown as 6.0.8.11.3, and a tenth
    // digit makes the first group longer.
    const std::pair<int, const char *> cases[] = {
        {60080000, "6.0.8.0.0"},     {45000000, "4.5.0.0.0"}, {0, "0.0.0.0.0"},
        {100000000, "10.0.0.0.0"},   {60081103, "6.0.8.11.3"}, {122140000, "12.2.14.0.0"},
        {1234567890, "123.4.56.78.90"}, {UnknownModuleVersion, "unknown"},
    };
    for (const auto &[version, text] : cases)
        EXPECT_EQ(TFormsAPI::API_ModuleVersionToString(version), QString::fromLatin1(text)) << version;
}

TEST(ModuleTexts, BooleanTextsAndReportsSourceProperties)
{
    // The case table copies the two boolean labels when it is built, so whatever the load puts
    // into them must be there before.
    LoadFormsMetadataFile(QStringLiteral(QUELVAR_SOURCE_DIR "/data/forms11g.xml"), QStringLiteral("AMERICAN"));
    struct Case
    {
        QString text;
        bool known;
        bool value;
    };
    const Case cases[] = {
        {QStringLiteral("TRUE"), true, true},  {QStringLiteral("false"), true, false},
        {QStringLiteral("0"), true, false},    {QStringLiteral("-3"), true, true},
        {BooleanTrueLabel, true, true},        {BooleanFalseLabel.toUpper(), true, false},
        {QStringLiteral("maybe"), false, false}, {QString(), false, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so a call that reports success without
        // setting it is noticed.
        bool value = !c.value;
        EXPECT_EQ(TryStrToBoolText(c.text, value), c.known) << c.text.toStdString();
        if (c.known) {
            EXPECT_EQ(value, c.value) << c.text.toStdString();
        }
    }

    LoadReportsMetadataFile(QStringLiteral(QUELVAR_SOURCE_DIR "/data/reports11g.xml"));
    EXPECT_TRUE(IsReportsSourceCodeProperty(ReportsPropertyNumber(QStringLiteral("D2RP_PGU_TXT"))));
    EXPECT_TRUE(IsReportsSourceCodeProperty(ReportsPropertyNumber(QStringLiteral("D2RP_QRY_TXT"))));
    EXPECT_FALSE(IsReportsSourceCodeProperty(ReportsPropertyNumber(QStringLiteral("D2RP_NAME"))));
    // A number that belongs to no property must be answered with false.
    EXPECT_FALSE(IsReportsSourceCodeProperty(-1));
}
