// The PLSQLParser library: the tokenizer through scripts.
#include "datalibs_test_support.h"

#include "script/runtime/scriptmodule.h"

#include <QFile>

using datalibtest::DataLibraryTest;

namespace {

// Members plus the class itself of the named classes, and the enumerations the library owns.
int elementCount(const TScriptGlobalUnit &unit, const QStringList &classes, const TScriptFunctionsUnit *library)
{
    // The total counts one for each class, one per method entry and property, and one per owned
    // enumeration whatever number of values it has. Overloads sit in the method list as separate
    // entries, so each adds one.
    int count = 0;
    for (const QString &name : classes) {
        const script::HostClass *cls = unit.findClass(name);
        // A missing class ends the count with -1, which no real total can equal, so the caller's
        // comparison fails instead of passing on a partial sum.
        if (!cls)
            return -1;
        count += 1 + int(cls->methods.size()) + int(cls->properties.size());
    }
    // The unit lists the enumerations of all its libraries together, so ownership is decided by
    // comparing library pointers. Passing the wrong library changes only this part of the total,
    // because classes are looked up by name.
    for (const script::HostEnumeration &e : unit.enumerations())
        count += unit.EnumerationOwner(e.name) == library ? 1 : 0;
    return count;
}

} // namespace

// Pins the size of each library's script interface, then a few properties of the parser and XML
// classes that a bare total would not reveal. Adding or removing a method, property or enumeration
// means changing the matching number here.
TEST_F(DataLibraryTest, TheDataLibrariesRegisterTheirElementCounts)
{
    const TScriptGlobalUnit &unit = m_module->ScriptUnit();
    // RowsToStringList and the second FindEx take the script classes of the
    // StringList and Regular Expressions libraries; without them each library
    // lacks that one element.
    const int missingList = unit.findClass(QStringLiteral("TStringList")) ? 0 : 1;
    const int missingRegex = unit.findClass(QStringLiteral("TRegExpr")) ? 0 : 1;
    const auto &libraries = m_module->Libraries();
    // The libraries are picked by their position in the module's list, so registering another one
    // ahead of them shifts the indexes 19 to 21. The expected total is 58 with TStringList present
    // and 57 without it.
    EXPECT_EQ(elementCount(unit, {QStringLiteral("TMemStoreColumn"), QStringLiteral("TMemStore")}, libraries.at(19).get()),
              58 - missingList);
    // This total has no adjustment, since neither of the optional classes affects the XML library.
    EXPECT_EQ(elementCount(unit, {QStringLiteral("TXMLNode"), QStringLiteral("TXMLParser")}, libraries.at(20).get()), 65);
    // The parser expects 96 elements, or 95 when TRegExpr is absent and the second FindEx is left
    // out.
    EXPECT_EQ(elementCount(unit, {QStringLiteral("TPLSQLParser")}, libraries.at(21).get()), 96 - missingRegex);

    const script::HostClass *parser = unit.findClass(QStringLiteral("TPLSQLParser"));
    // The loop below dereferences the pointer, so a missing class has to stop the test here.
    ASSERT_NE(parser, nullptr);
    int findEx = 0;
    // The checks in this loop apply to whichever methods match by name; how many methods there
    // must be is settled by the total above.
    for (const script::HostMethod &m : parser->methods) {
        if (m.name == QLatin1String("FindEx")) {
            ++findEx;
            // The overload mark is required even when TRegExpr is absent and just one FindEx is
            // registered.
            EXPECT_TRUE(m.overloaded);
        }
        if (m.name.startsWith(QLatin1Char('_'))) {
            EXPECT_EQ(m.visibility, script::Visibility::Private) << m.name.toStdString();
        }
        if (m.name == QLatin1String("GetIdentifierParamValueRange")) {
            // The size is asserted first because the next lines index parameters 3 and 4. Those
            // two hand the first and last token index of the value back to the script, so they
            // must be var parameters.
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
    // The ancestor is what lets a script pass a parser where a node is expected, as the compile
    // test does with n.ParentNode := x.
    EXPECT_EQ(xmlParser->ancestor.toStdString(), "TXMLNode");
}

// Runs one parser through reading, navigation, parameter editing and regular expression search.
// The steps build on each other: the search works on the text as the parameter change left it.
TEST_F(DataLibraryTest, TokensAreReadNavigatedAndChanged)
{
    // The #13#10 inside the script is part of the parsed text and gives it two lines, whereas the
    // C++ line breaks only separate script statements. True is logged as -1, so a "-1" in the
    // expected list is a passed comparison.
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
    // One entry per LogAdd, in order. Tokens, parameters and search results count from 0, while
    // lines and text positions count from 1. Parameter 1 of f(a, 2) is " 2" because whitespace
    // belongs to the range, and setting it to 3 replaces that space too, giving f(a,3). The first
    // line is then 12 characters long and CR and LF take 13 and 14, so the second match, "y :=",
    // starts at 15. Assigning Text drops the search results, hence "0|0|1". In 'a b' the space is
    // a token of its own, which makes 3.
    EXPECT_EQ(out, (Lines{"0", "x|1", "-1", "-1", "2|y := 1;", " 2|2", "-1", "a", "-1",
                          "-1", "y :=|15", "0|0|1", "3"}));
}

// Two kinds of message are told apart: token indexes share one fixed text, while the result lists
// name the offending index in theirs.
TEST_F(DataLibraryTest, ParserIndexesOutOfRangeRaise)
{
    // The index 4294967296 is 2^32, which would become the valid index 0 if cut to 32 bits, so the
    // range check has to see the full value. No search is run, so index 0 is already out of bounds
    // for both result lists. FindClosingParen(0) gets a valid index, but token 0 is "a" and not a
    // parenthesis, so it raises a different error.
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
    // One arg call fills in both %1 markers, so the second parser loads exactly the file that the
    // first one saved.
    const Lines out = lines(QStringLiteral(
        "var p := TPLSQLParser.Create('begin null; end;');\r\n"
        "p.SaveToFile('%1');\r\n"
        "var q := TPLSQLParser.Create;\r\n"
        "q.LoadFromFile('%1');\r\n"
        "LogAdd(q.Text);\r\n"
        "q.Free;\r\n").arg(file));
    EXPECT_EQ(out, Lines{"begin null; end;"});
    // The file is also read directly, because a round trip alone would not notice a change that
    // saving makes and loading undoes. It is opened without text translation, so the bytes must
    // match exactly, with no byte order mark or trailing line break.
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("begin null; end;"));
}

// Assigning results to typed variables makes the compiler check return types as well as
// parameters, and calls with and without trailing arguments cover overloads and defaults. A
// renamed member, changed type or lost overload shows up here as a compile error.
TEST_F(DataLibraryTest, AScriptUsingEveryDataElementCompiles)
{
    // Every member of the four libraries with its parameters as registered;
    // compiled only, since the objects are never created.
    m_module->SetScript(QStringLiteral(
        "var s: TOraSession; var q: TOraQuery; var f: TOraField; var pa: TOraParam;\r\n"
        "var v: variant; var i: integer; var b: boolean; var t: string; var d: float;\r\n"
        "s := TOraSession.Create; s := TOraSession.Create('u/p@a'); s.Connect('u/p@a'); s.Disconnect; s.Commit; s.Rollback;\r\n"
        "v := s.ExecSQLP('x', [1]); v := s.ExecSQL('x'); q := s.ExecQuery('x'); q := s.ExecQueryP('x', [1]);\r\n"
        "pa := s.ParamByName('x'); q := TOraQuery.Create(s); q.ExecQuery('x'); q.ExecQueryP('x', [1, 'a']);\r\n"
        "f := q.FieldByName('x'); q.First; q.Last; q.Next; q.Prior; b := q.EOF; i := q.FieldCount; f := q.Field[0];\r\n"
        "t := f.AsString; i := f.AsInteger; v := f.AsNumber; d := f.AsDateTime; d := f.AsDate; d := f.AsFloat; b := f.IsNull;\r\n"
        "t := pa.AsString; i := pa.AsInteger; v := pa.AsNumber; d := pa.AsDateTime; d := pa.AsDate; d := pa.AsFloat; b := pa.IsNull;\r\n"
        "q.Destroy; s.Destroy;\r\n"
        "var m: TMemStore; var c: TMemStoreColumn;\r\n"
        "m := TMemStore.Create; c := m.AddColumn('a'); c := m.InsertColumn(0, 'b'); m.DeleteColumn('a'); i := m.GetColumnIndex(0);\r\n"
        "m := m.ExtractColumns(0, 1); i := m.AddRow([1, 'x']); i := m.AddRowFromSource(m, 0); i := m.AddRowsFromSource(m, 0, 1);\r\n"
        "i := m.InsertRow(0, []); m.CopyRow(0, 1); m.CopyRowFromSource(m, 0, 1); m.DeleteRow(0); m := m.ExtractRows(0, 1);\r\n"
        "m.SortRows(0); m.SortRows('a', stNumeric); m.SortRows(1.5, stMixed, sdDescending); m.SwapRow(0, 1);\r\n"
        "i := m.LookupRow(0, 'x'); v := m.LookupValue(0, 'x', 'a'); i := m.LookupRowsCount('a', 1); m := m.LookupRows(0, Null);\r\n"
        "m := m.ExtractCells(0, 0, 'b', 1); m.CopyCells(0, 0, 0, 0, 1, 1); m.CopyCellsFromSource(m, 0, 0, 0, 0, 1, 1);\r\n"
        "m.SaveToFile('x'); m.SaveAsCSV('x'); m.SaveAsCSV('x', False, ';', #10); m.LoadFromFile('x'); m.LoadAsCSV('x', False, ';', #10);\r\n"
        "m.Clear; m.ClearRows; v := m.Cells[0, 1]; m.Cells[0, 1] := 2; v := m.CellsByName[0, 'a']; m.CellsByName[0, 'a'] := 3;\r\n"
        "c := m.Columns[0]; i := m.RowCount; m.RowCount := 2; i := m.ColumnCount; m.ColumnCount := 3;\r\n"
        "c.ClearValues; v := c.Values[0]; c.Values[0] := 1; i := c.Column; t := c.Name; c.Name := 'n'; m.Destroy;\r\n"
        "var x: TXMLParser; var n: TXMLNode;\r\n"
        "x := TXMLParser.Create; x.LoadXML('x'); x.SaveXML('x'); t := x.ParseError; i := x.ParsePosition; t := x.XML; x.XML := '<a/>';\r\n"
        "n := x.Declaration; t := x.NodeXML[n]; x.NodeXML[n] := '<b/>';\r\n"
        "t := n.Text; n.Text := 'a'; t := n.Name; n.Name := 'a'; t := n.ID; n.ID := 'i'; t := n.Namespace;\r\n"
        "t := n.Attribute[0]; t := n.Attribute['a']; n.Attribute['a'] := 'b'; t := n.AttributeName[0];\r\n"
        "n := n.ParentNode; n.ParentNode := x; n := n.Node[0]; i := n.AttributeCount; i := n.NodeCount; b := n.CData;\r\n"
        "t := n.TransformNode(x); b := n.HasAttribute('a'); n.AddNode(n); n.DeleteNode(n); n.InsertNode(0, n);\r\n"
        "i := n.IndexOfAttribute('a'); n.DeleteAttribute(0); b := n.RenameAttribute('a', 'b'); b := n.MoveTo(n); n := n.CloneNode;\r\n"
        "n := n.GetParentByName('a'); n := n.AddChildByName('a'); n := n.ForceChildByName('a'); n := n.GetChildByName('a');\r\n"
        "n := n.GetChildByName('a', True); n := n.GetChildByPath('a/b'); n := n.ForceChildByPath('a/b'); n := n.GetChildByID('i');\r\n"
        "n := n.GetChildByID('i', True); n := n.GetChildByAttribute('a', 'b'); t := n.GetChildText('a'); t := n.NamespaceURI; x.Destroy;\r\n"
        "var p: TPLSQLParser; var tt: TPLSQLTokenType; var ct: TPLSQLParamCallType;\r\n"
        "p := TPLSQLParser.Create; p := TPLSQLParser.Create('x'); p := TPLSQLParser.Create('x', psPascal); p.Clear;\r\n"
        "p.LoadFromFile('x'); p.SaveToFile('x'); b := p.TokenIsLike(0, 'a'); b := p.TokenIsLike(0, 'a', True);\r\n"
        "b := p.TokenIdentifierIsLike(0, 'a'); b := p.TokenIdentifierIs(0, 'a', True); b := p.Find('a'); i := p.FindFirst('a');\r\n"
        "i := p.FindNext('a', 0); i := p.FindPrevious('a', 0); b := p.FindIdentifiers('a'); i := p.FindFirstIdentifier('a');\r\n"
        "i := p.FindNextIdentifier('a', 0); i := p.FindPreviousIdentifier('a', 0); i := p.FindClosingParen(0); i := p.FindOpeningParen(0);\r\n"
        "p.FindResultsClear; i := p.FindResultsExists(0); i := p.FindResultsAdd(0); p.FindResultsDelete(0); p.ReplaceFindResults('a');\r\n"
        "p.ReplaceIdentifiers('a', 'b'); b := p.FindEx('a'); b := p.FindEx('a', True, True); p.FindExResultsClear; p.FindExResultsDelete(0);\r\n"
        "p.BlendoutComments; p.BlendoutStrings; p.StripInfoTokens; p.MergeDotInIdentifiers; t := p.GetTokenRange(0, 1);\r\n"
        "i := p.GetTokenIndexAtPosition(1); t := p.LineOfToken(0); i := p.Add('a'); i := p.InsertAfter('a', 0); i := p.InsertBefore('a', 0);\r\n"
        "p.Delete(0); p.DeleteRange(0, 1); p.CommentOutPLSQLLineOfToken(0); p.CommentOutRange(0, 1); i := p.NextEOS(0);\r\n"
        "i := p.PreviousSOS(0); i := p.PreviousEOS(0); i := p.NextEOL(0); i := p.PreviousSOL(0); i := p.PreviousEOL(0);\r\n"
        "i := p.NextIdentifier(0); i := p.PreviousIdentifier(0); p.AddKeyword('a'); p.AddOperator('a'); p.AddDatatype('a');\r\n"
        "ct := p.GetIdentifierCallType(0); tt := p.GetIdentifierParamType(0, 0, ''); i := p.GetIdentifierParamCount(0);\r\n"
        "t := p.GetIdentifierParamValue(0, 0, ''); t := p.GetIdentifierParamValue(0, 0, '', False); var a1, a2: integer;\r\n"
        "p.GetIdentifierParamValueRange(0, 0, '', a1, a2); p.SetIdentifierParamValue(0, 0, '', 'v'); i := p.FindExCount;\r\n"
        "i := p.FindExResultsPos[0]; i := p.FindExResultsLen[0]; t := p.FindExResults[0]; i := p.FindCount; i := p.FindResults[0];\r\n"
        "p.FindResults[0] := 1; t := p.Text; p.Text := 'a'; i := p.Count; t := p.Token[0]; p.Token[0] := 'b'; i := p.TokenPosition[0];\r\n"
        "i := p.LineCount; t := p.Line[1]; i := p.TokenLine[0]; i := p.TokenColumn[0]; tt := p.TokenType[0]; p.Destroy;\r\n"
        "if (tt = ttUnknown) and (ct = pcDeclaration) then LogAdd('');\r\n"));
    // The result is kept until the error list has been collected, so that a failure can report
    // every message at once.
    const bool compiled = m_module->Compile();
    QString errors;
    // Each error becomes a line of the form 12:5: message. The message text is inserted last, so a
    // percent marker inside it is not taken for a placeholder.
    for (const TCompileErrorEntry &e : m_module->CompileErrors())
        errors += QStringLiteral("%1:%2: %3\n").arg(e.Line()).arg(e.Column()).arg(e.Error());
    EXPECT_TRUE(compiled) << errors.toStdString();
}
