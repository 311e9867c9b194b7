// The stand-in compiler's PL/SQL check, and the home builder's options.
#include "standin_test_support.h"

#include "store/convert.h"
#include "store/formats.h"
#include "store/plsql.h"
#include "store/services.h"

#include "test_support.h"

#include "core/system/registrystore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace standin_test;

// The checker returns a list of messages, and an empty list means the code was accepted, so each
// row pairs a piece of code with whether that list should be empty.
TEST(StandinPlsql, CheckFindsUnbalancedCode)
{
    struct Case {
        const char *code;
        bool compiles;
    };
    // Bare statement lists, whole blocks, package specifications and package bodies must all pass,
    // so the checker cannot insist on an outer BEGIN. Keywords inside comments and quoted strings
    // must not count towards the nesting, and a doubled quote as in 'it''s' stays inside its
    // string. The rejected rows each break one thing, such as a missing END IF, an unclosed quote,
    // an operator without its right operand or a missing semicolon.
    const Case cases[] = {
        {"GO_BLOCK('EMP');\nEXECUTE_QUERY;", true},
        {"BEGIN\n  IF a THEN b; ELSIF c THEN d; END IF;\n  LOOP EXIT; END LOOP;\nEND;", true},
        {"PACKAGE p IS\n  x NUMBER;\nEND p;", true},
        {"PACKAGE BODY p IS\n  PROCEDURE q IS BEGIN NULL; END;\nEND p;", true},
        {"x := CASE WHEN a THEN 1 ELSE 2 END;", true},
        {"-- END END END\nv := 'END; BEGIN'; /* IF */", true},
        {"v := 'it''s';", true},
        {"BEGIN\n  IF a THEN\n    NULL;\nEND;", false},
        {"NULL;\nEND;", false},
        {"v := 'open", false},
        {"/* open", false},
        {"f(a, (b);", false},
        {"f(a));", false},
        {"x := ;", false},
        {"x := f(a, );", false},
        {"x := a + ;", false},
        {"x := 'a' || ;", false},
        {"BEGIN\n  x := 1\nEND;", false},
        {"BEGIN\n  IF THEN NULL; END IF;\nEND;", false},
        {"BEGIN\n  IF a = THEN NULL; END IF;\nEND;", false},
        {"x := -1; y := a / 2 * b || 'c';", true},
        {"IF a >= 1 AND b <> 2 THEN NULL; END IF;", true},
        {"x := CASE a WHEN 1 THEN 'one' ELSE 'more' END;", true},
        {"BEGIN\n  NULL;\nEXCEPTION\n  WHEN OTHERS THEN\n    RAISE;\nEND;", true},
    };
    // EXPECT keeps the loop going after a mismatch, so one run reports every row that disagrees,
    // each with its code.
    for (const Case &c : cases)
        EXPECT_EQ(standin::check_plsql(c.code).empty(), c.compiles) << c.code;
    EXPECT_EQ(standin::check_plsql("BEGIN\n\n  NULL;\nEND;\nEND;").front().rfind("line 5:", 0), 0u);
}

TEST(StandinHomes, LayoutOfEveryVersion)
{
    struct Case {
        const char *version;
        const char *files;  // relative to the home, blank-separated
    };
    // Each row names a selection of the files a home must have, not its full contents. The names
    // differ between versions, so a change to the home builder's naming has to be matched here.
    const Case cases[] = {
        {"50", "bin/f50des32 bin/f50des32.version bin/libF50D2F32.so bin/f50gen32 bin/r30con32"},
        {"6i", "bin/ifbld60 bin/libifd2f60.so bin/ifcmp60 bin/rwcon60"},
        {"9i", "bin/ifbld90 bin/libifd2f90.so bin/ifcmp90 bin/iff2xml90.sh bin/ifxml2f90.sh"},
        {"10g", "bin/ifbld90 bin/libifd2f90.so FORM1/bin/frmf2xml.sh FORM1/bin/frmxml2f.sh"},
        {"10gR2", "bin/frmbld bin/libfrmd2f.so bin/frmf2xml.sh bin/frmxml2f.sh bin/rwconverter"},
        {"11g", "bin/frmbld bin/frmcmp FORM1/bin/frmxml2f.sh data/forms11g.xml data/reports11g.xml"},
        {"12c", "bin/frmbld bin/libfrmd2f.so.version network/admin/tnsnames.ora db/orcl.db"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const QString home = homeDir(QLatin1String(c.version));
        // The list is split at single blanks, so a path in the table cannot contain one and two
        // blanks in a row would yield an empty name.
        for (const QString &f : QString::fromLatin1(c.files).split(QLatin1Char(' ')))
            EXPECT_TRUE(QFile::exists(home + QLatin1Char('/') + f)) << str(f);
        // Every home carries the registry path of its own key in this file. The registry store
        // test below follows that path to reach the home's settings.
        EXPECT_TRUE(testsupport::readAll(home + QStringLiteral("/bin/oracle.key")).startsWith("SOFTWARE\\ORACLE\\"));
    }
    const QByteArray version = testsupport::readAll(homeDir(QStringLiteral("6i")) + QStringLiteral("/bin/ifbld60.version"));
    EXPECT_TRUE(version.contains("FileVersion=6.0.8.27.0\n")) << version.constData();
    // The alias orcl has to resolve, through the home passed in, to the database file inside that
    // same home.
    EXPECT_EQ(standin::tns_database_file("orcl", str(homeDir(QStringLiteral("12c")))),
              str(homeDir(QStringLiteral("12c")) + QStringLiteral("/db/orcl.db")));
}

// Runs mkhome twice against one registry folder, then reads the resulting JSON directly. The
// second run must add its home to the store and leave the first one's entries in place, or the key
// list below comes up short.
TEST(StandinHomes, RegistersHomesAndBuildsForeignBuildersOnRequest)
{
    testsupport::TempDir dir;
    const QString mkhome = QStringLiteral(QUELVAR_BINARY_DIR "/standin/bin/mkhome");
    // Both new homes take the library and the tool from the 12c home of the build tree, including
    // the 11g one, since only the registry entries and the builder are examined here.
    const QString lib = homeDir(QStringLiteral("12c")) + QStringLiteral("/bin/libfrmd2f.so");
    const QString tool = homeDir(QStringLiteral("12c")) + QStringLiteral("/bin/standin_tool");
    const QString registry = dir.file(QStringLiteral("registry"));
    // The second member becomes the home number: 12c is registered as HOME0 and 11g as HOME1,
    // which the ORACLE_HOME check below depends on.
    for (const auto &[version, number] : {std::pair{"12c", "0"}, std::pair{"11g", "1"}}) {
        ASSERT_EQ(run(mkhome, {QStringLiteral("--version"), QLatin1String(version), QStringLiteral("--home"),
                               dir.file(QLatin1String(version)), QStringLiteral("--library"), lib, QStringLiteral("--tool"),
                               tool, QStringLiteral("--registry-dir"), registry, QStringLiteral("--home-number"),
                               QLatin1String(number), QStringLiteral("--foreign-builder")}),
                  0);
    }
    const QJsonObject root =
        QJsonDocument::fromJson(testsupport::readAll(registry + QStringLiteral("/HKEY_LOCAL_MACHINE.json"))).object();
    // In the store a key is an object whose subkeys sit under "keys" and whose values sit under
    // "values", each value with its content in "data". A missing step gives an undefined value and
    // finally an empty object, so a wrong layout fails the comparison instead of crashing.
    const QJsonObject oracle = root[QStringLiteral("keys")][QStringLiteral("SOFTWARE")][QStringLiteral("keys")]
                                   [QStringLiteral("ORACLE")][QStringLiteral("keys")]
                                   .toObject();
    // QJsonObject returns its keys sorted, so the expected list must be in sorted order too,
    // whatever order the homes were registered in.
    EXPECT_EQ(oracle.keys(), (QStringList{QStringLiteral("HOME0"), QStringLiteral("HOME1"), QStringLiteral("KEY_FMW11G"),
                                          QStringLiteral("KEY_FMW12C")}));
    EXPECT_EQ(oracle[QStringLiteral("HOME1")][QStringLiteral("values")][QStringLiteral("ORACLE_HOME")]
                  [QStringLiteral("data")]
                      .toString(),
              dir.file(QStringLiteral("11g")));
    // The store file must give neither group nor others read or write access, so any one of these
    // four bits fails the test.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFile(registry + QStringLiteral("/HKEY_LOCAL_MACHINE.json")).permissions() & others);
    // The build tree's own store lists every home of the build under HOME0 to HOME8.
    const QJsonObject built = QJsonDocument::fromJson(testsupport::readAll(
                                  QStringLiteral(QUELVAR_BINARY_DIR "/standin/registry/HKEY_LOCAL_MACHINE.json")))
                                  .object();
    EXPECT_EQ(built[QStringLiteral("keys")][QStringLiteral("SOFTWARE")][QStringLiteral("keys")][QStringLiteral("ORACLE")]
                   [QStringLiteral("keys")][QStringLiteral("HOME8")][QStringLiteral("values")]
                   [QStringLiteral("ORACLE_HOME")][QStringLiteral("data")]
                       .toString(),
              homeDir(QStringLiteral("12c")));
    // The foreign builder only has to be a 32-bit ELF file, so its header is inspected and it is
    // not run.
    const QByteArray builder = testsupport::readAll(dir.file(QStringLiteral("12c/bin/frmbld")));
    // Guards the index below: byte 4 exists only when there are at least five bytes.
    ASSERT_GE(builder.size(), 5);
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF is one.
    EXPECT_TRUE(builder.startsWith("\x7f" "ELF"));
    EXPECT_EQ(builder[4], 1);  // 32-bit
}

// The store that the build writes reads back through the program's own registry routines.
TEST(StandinHomes, BuildTreeRegistryReadsThroughTheRegistryStore)
{
    // Set before the store is created and, being declared first, restored only after the store is
    // destroyed.
    ScopedEnv registry("QUELVAR_REGISTRY_DIR", QByteArrayLiteral(QUELVAR_BINARY_DIR "/standin/registry"));
    RegistryStore store(RegistryRoot::LocalMachine);
    // The case differs on purpose from the SOFTWARE and ORACLE keys in the file, as does
    // oracle_home below, so the lookups pass only if names are matched without regard to case.
    const QStringList oracle{QStringLiteral("software"), QStringLiteral("Oracle")};
    const QStringList keys = store.subKeyNames(oracle);
    EXPECT_TRUE(keys.contains(QStringLiteral("HOME3")));
    EXPECT_TRUE(keys.contains(QStringLiteral("KEY_DEV6I")));
    const auto home = store.readValue(oracle + QStringList{QStringLiteral("HOME3")}, QStringLiteral("oracle_home"));
    ASSERT_TRUE(home.has_value());
    EXPECT_EQ(home->text, homeDir(QStringLiteral("6i")));
    // The key that oracle.key names holds the NLS setting and the module path.
    const QString key = QString::fromLatin1(testsupport::readAll(homeDir(QStringLiteral("6i")) + QStringLiteral("/bin/oracle.key")).trimmed());
    // Trimming removes the line end that would otherwise stick to the last part. The split then
    // gives one list entry per key level, the form readValue takes.
    const QStringList path = key.split(QLatin1Char('\\'));
    const auto nls = store.readValue(path, QStringLiteral("NLS_LANG"));
    ASSERT_TRUE(nls.has_value());
    EXPECT_EQ(nls->text, QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));
    EXPECT_TRUE(store.readValue(path, QStringLiteral("FORMS60_PATH")).has_value());
}
