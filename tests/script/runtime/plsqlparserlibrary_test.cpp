// The PLSQLParser library: the tokenizer through scripts.
#include "datalibs_test_support.h"

#include "script/runtime/scriptmodule.h"

#include <QFile>

using datalibtest::DataLibraryTest;

namespace {

// Members plus the class itself of the named classes, and the enumerations the library owns.
int elementCount(const TScriptGlobalUnit &unit, const QStringList &classes, const TScriptFunctionsUnit *library)
{
    int count = 0;
    for (const QString &name : classes) {
        const script::HostClass *cls = unit.findClass(name);
        if (!cls)
            return -1;
        count += 1 + int(cls->methods.size()) + int(cls->properties.size());
    }
    for (const script::HostEnumeration &e : unit.enumerations())
        count += unit.EnumerationOwner(e.name) == library ? 1 : 0;
    return count;
}

} // namespace

TEST_F(DataLibraryTest, TheDataLibrariesRegisterTheirElementCounts)
{
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    // RowsToStringList and the second FindEx take the script classes of the
    // StringList and Regular Expressions libraries; without them each library
    // lacks that one element.
    const int missingList = unit.findClass(QStringLiteral("TStringList")) ? 0 : 1;
    const int missingRegex = unit.findClass(QStringLiteral("TRegExpr")) ? 0 : 1;
    const auto &libraries = m_module->Libraries();
    EXPECT_EQ(elementCount(unit, {QStringLiteral("TMemStoreColumn"), QStringLiteral("TMemStore")}, libraries.at(19).get()),
              58 - missingList);
    EXPECT_EQ(elementCount(unit, {QStringLiteral("TXMLNode"), QStringLiteral("TXMLParser")}, libraries.at(20).get()), 65);
    EXPECT_EQ(elementCount(unit, {QStringLiteral("TPLSQLParser")}, libraries.at(21).get()), 96 - missingRegex);

    const script::HostClass *parser = unit.findClass(QStringLiteral("TPLSQLParser"));
    ASSERT_NE(parser, nullptr);
    int findEx = 0;
    for (const script::HostMethod &m : parser->methods) {
        if (m.name == QLatin1String("FindEx")) {
            ++findEx;
            EXPECT_TRUE(m.overloaded);
        }
        if (m.name.startsWith(QLatin1Char('_'))) {
            EXPECT_EQ(m.visibility, script::Visibility::Private) << m.name.toStdString();
        }
        if (m.name == QLatin1String("GetIdentifierParamValueRange")) {
            ASSERT_EQ(m.params.size(), 5);
            EXPECT_EQ(m.params.at(3).mode, script::ParamMode::Var);
            EXPECT_EQ(m.params.at(4).mode, script::ParamMode::Var);
        }
        if (m.name == QLatin1String("Destroy")) {
            EXPECT_TRUE(m.isOverride);
        }
    }
    EXPECT_EQ(findEx, 2 - missingRegex);
    const script::HostClass *xmlParser = unit.findClass(QStringLiteral("TXMLParser"));
    ASSERT_NE(xmlParser, nullptr);
    EXPECT_EQ(xmlParser->ancestor.toStdString(), "TXMLNode");
}

TEST_F(DataLibraryTest, TokensAreReadNavigatedAndChanged)
{
    const Lines out = lines(QStringLiteral(
        "var p := TPLSQLParser.Create;\r\n"
        "LogAdd(p.Count);\r\n"
        "p.Text := 'x := f(a, 2);' + #13#10 + 'y := 1;';\r\n"
        "LogAdd(p.Token[0] + '|' + IntToStr(p.TokenLine[0])); LogAdd(p.TokenType[0] = ttIdentifier);\r\n"
        "var eol := p.NextEOL(0);\r\n"
        "LogAdd(p.TokenType[eol] = ttEOL); LogAdd(IntToStr(p.LineCount) + '|' + p.Line[2]);\r\n"
        "var f := p.FindFirstIdentifier('f');\r\n"
        "var s, e: integer;\r\n"
        "p.GetIdentifierParamValueRange(f, 1, '', s, e);\r\n"
        "LogAdd(p.GetTokenRange(s, e) + '|' + IntToStr(p.GetIdentifierParamCount(f))); LogAdd(p.GetIdentifierCallType(f) = pcByPosition);\r\n"
        "LogAdd(p.GetIdentifierParamValue(f, 0, ''));\r\n"
        "p.SetIdentifierParamValue(f, 1, '', '3');\r\n"
        "LogAdd(p.Text = 'x := f(a,3);' + #13#10 + 'y := 1;');\r\n"
        "LogAdd(p.FindEx('[a-z] :=') and (p.FindExCount = 2));\r\n"
        "LogAdd(p.FindExResults[1] + '|' + IntToStr(p.FindExResultsPos[1]));\r\n"
        "p.Text := 'z';\r\n"
        "LogAdd(IntToStr(p.FindExCount) + '|' + IntToStr(p.FindCount) + '|' + IntToStr(p.Count));\r\n"
        "var q := TPLSQLParser.Create('a b', psText);\r\n"
        "LogAdd(q.Count);\r\n"));
    EXPECT_EQ(out, (Lines{"0", "x|1", "-1", "-1", "2|y := 1;", " 2|2", "-1", "a", "-1",
                          "-1", "y :=|15", "0|0|1", "3"}));
}

TEST_F(DataLibraryTest, ParserIndexesOutOfRangeRaise)
{
    expectScriptErrors(QStringLiteral("var p := TPLSQLParser.Create('a := 1;');"),
                       {{QStringLiteral("LogAdd(p.Token[99])"), QStringLiteral("Token index out of range!")},
                        {QStringLiteral("LogAdd(p.TokenType[-1] = ttEOL)"), QStringLiteral("Token index out of range!")},
                        {QStringLiteral("LogAdd(p.TokenPosition[4294967296])"), QStringLiteral("Token index out of range!")},
                        {QStringLiteral("LogAdd(p.TokenIsLike(50, 'a'))"), QStringLiteral("Token index out of range!")},
                        {QStringLiteral("LogAdd(p.FindResults[0])"), QStringLiteral("List index out of bounds (0)")},
                        {QStringLiteral("p.FindResultsDelete(3)"), QStringLiteral("List index out of bounds (3)")},
                        {QStringLiteral("LogAdd(p.FindExResultsLen[-2])"), QStringLiteral("List index out of bounds (-2)")},
                        {QStringLiteral("p.FindExResultsDelete(0)"), QStringLiteral("List index out of bounds (0)")},
                        {QStringLiteral("p.Delete(10)"), QStringLiteral("Token index out of range!")},
                        {QStringLiteral("LogAdd(p.FindClosingParen(0))"), QStringLiteral("Invalid/unknown paren at start index!")}});
}

TEST_F(DataLibraryTest, ParserSavesAndLoadsFiles)
{
    const QString file = m_files.file(QStringLiteral("unit.pls"));
    const Lines out = lines(QStringLiteral(
        "var p := TPLSQLParser.Create('begin null; end;');\r\n"
        "p.SaveToFile('%1');\r\n"
        "var q := TPLSQLParser.Create;\r\n"
        "q.LoadFromFile('%1');\r\n"
        "LogAdd(q.Text);\r\n"
        "q.Free;\r\n").arg(file));
    EXPECT_EQ(out, Lines{"begin null; end;"});
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("begin null; end;"));
}
