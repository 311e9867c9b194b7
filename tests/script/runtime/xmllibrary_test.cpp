// The XML library: documents and nodes through scripts.
#include "datalibs_test_support.h"

#include "test_support.h"

using datalibtest::DataLibraryTest;

// One script carries a document through parsing, lookup, editing, saving and loading, so later
// steps depend on the tree the earlier ones left. The logged lines are compared as one list, and a
// change in one step can therefore shift the results after it.
TEST_F(DataLibraryTest, DocumentsAreBuiltReadAndWalked)
{
    const QString file = m_files.file(QStringLiteral("doc.xml"));
    // The children start as x and y, and ForceChildByPath adds p with q inside it. Inserting the
    // renamed clone of x at 0 gives copy, x, y, p, hence the count 4. Moving x under y leaves
    // copy, y, p, so the count is 3 and Node[1].Node[0] is x. Reading or writing an attribute
    // index past the end is ignored, while an unknown name is appended, which is why 'new' has
    // index 2.
    const Lines out = lines(QStringLiteral(
        "var d := TXMLParser.Create;\r\n"
        "d.XML := '<root a=\"1\" B=\"2\"><x id=\"k\"><y/></x><y n=\"v\">t</y></root>';\r\n"
        "LogAdd(d.Name + '|' + d.Attribute[0] + '|' + d.Attribute['B'] + '|' + d.Attribute['b'] + '|' + d.Attribute[5] + '|' + d.ParseError);\r\n"
        "LogAdd(d.GetChildByName('y', True).ParentNode.Name + '|' + d.GetChildByName('y').Text);\r\n"
        "LogAdd(d.GetChildByID('k').Name + '|' + d.GetChildByAttribute('n', 'v').Name + '|' + d.GetChildText('y'));\r\n"
        "function Added: TXMLNode;\r\nbegin\r\n  Result := d.ForceChildByPath('p/q');\r\nend;\r\n"
        "Added.Text := 'a<b';\r\n"
        "LogAdd(d.GetChildByPath('p/q').CData);\r\n"
        "var c := d.Node[0].CloneNode;\r\n"
        "c.Name := 'copy';\r\n"
        "d.InsertNode(0, c);\r\n"
        "LogAdd(d.Node[0].Name + '|' + d.Node[1].Name + '|' + c.ParentNode.Name + '|' + IntToStr(d.NodeCount));\r\n"
        "LogAdd(d.MoveTo(c));\r\n"
        "d.Node[1].ParentNode := d.Node[2];\r\n"
        "LogAdd(IntToStr(d.NodeCount) + '|' + d.Node[1].Node[0].Name);\r\n"
        "d.Attribute['new'] := 'z'; d.Attribute[0] := 'one'; d.Attribute[9] := 'none';\r\n"
        "LogAdd(IntToStr(d.AttributeCount) + '|' + d.AttributeName[2] + '|' + d.Attribute['a']);\r\n"
        "d.SaveXML('%1');\r\n"
        "var e := TXMLParser.Create;\r\n"
        "e.LoadXML('%1');\r\n"
        "LogAdd(e.GetChildByPath('y/x').ID + '|' + e.GetChildByPath('p/q').Text); LogAdd(Pos('<![CDATA[a<b]]>', e.NodeXML[e.GetChildByPath('p')]) > 0);\r\n"
        "e.XML := '<a><b></a>';\r\n"
        "LogAdd(e.ParseError <> '');\r\n"
        "LogAdd(e.GetChildByName('zz') = nil);\r\n").arg(file));
    // A true condition is logged as -1. The "x" opening the second line shows that the recursive
    // search finds the y nested in x before the root's own y; the plain search looks at direct
    // children and reads "t".
    EXPECT_EQ(out, (Lines{"root|1|2|||", "x|t", "x|y|t",
                                "-1", "copy|x|root|4", "0",
                                "3|x", "3|new|one",
                                "k|a<b", "-1", "-1",
                                "-1"}));
}

TEST_F(DataLibraryTest, NodeMisuseIsRefused)
{
    // The tree is r with the children a and c, and b inside a, so valid child indices of d are 0
    // and 1. Deleting c through a reports -1 because c is not among a's children. The last two
    // rows show that deleting a node or freeing the document also ends the script's references to
    // nodes further down.
    expectScriptErrors(QStringLiteral("var d := TXMLParser.Create; d.XML := '<r><a><b/></a><c/></r>';\r\n"
                                      "var a := d.Node[0]; var b := a.Node[0]; var c := d.Node[1];"),
                       {{QStringLiteral("LogAdd(d.Node[2].Name)"), QStringLiteral("List index out of bounds (2)")},
                        {QStringLiteral("LogAdd(d.Node[-1].Name)"), QStringLiteral("List index out of bounds (-1)")},
                        {QStringLiteral("LogAdd(d.AttributeName[-1])"), QStringLiteral("List index out of bounds (-1)")},
                        {QStringLiteral("d.DeleteAttribute(0)"), QStringLiteral("List index out of bounds (0)")},
                        {QStringLiteral("d.InsertNode(3, d.AddChildByName('z'))"), QStringLiteral("List index out of bounds (3)")},
                        {QStringLiteral("a.DeleteNode(c)"), QStringLiteral("List index out of bounds (-1)")},
                        {QStringLiteral("b.AddNode(a)"), QStringLiteral("A node cannot be added into its own subtree")},
                        {QStringLiteral("a.AddNode(a)"), QStringLiteral("A node cannot be added into its own subtree")},
                        {QStringLiteral("a.AddNode(nil)"), QStringLiteral("Parameter 'node' must be a node, not nil")},
                        {QStringLiteral("a.AddNode(d)"), QStringLiteral("A document cannot become a child node")},
                        {QStringLiteral("LogAdd(d.TransformNode(nil))"), QStringLiteral("Parameter 'stylesheet' must be a document, not nil")},
                        {QStringLiteral("d.DeleteNode(a); LogAdd(b.Name)"), QStringLiteral("Object of class \"TXMLNode\" was already freed")},
                        {QStringLiteral("d.Free; LogAdd(c.Name)"), QStringLiteral("Object of class \"TXMLNode\" was already freed")}});
}

TEST_F(DataLibraryTest, NamesAreCheckedAndAttributeLineBreaksReadBack)
{
    // The last row is the counterpart to the refusals: a hyphen, an underscore, a digit and a dot
    // are accepted after the first letter.
    expectScriptErrors(QStringLiteral("var d := TXMLParser.Create; d.XML := '<r/>'; var r := d;"),
                       {{QStringLiteral("r.AddChildByName('bad name<>')"), QStringLiteral("\"bad name<>\" is not a valid XML name")},
                        {QStringLiteral("r.ForceChildByName('1st')"), QStringLiteral("\"1st\" is not a valid XML name")},
                        {QStringLiteral("r.Name := ''"), QStringLiteral("\"\" is not a valid XML name")},
                        {QStringLiteral("r.Attribute['a b'] := 'x'"), QStringLiteral("\"a b\" is not a valid XML name")},
                        {QStringLiteral("r.AddChildByName('ok-name_1.x')"), QStringLiteral("no error")}});
    const QString file = m_files.file(QStringLiteral("attributes.xml"));
    // The value mixes real control characters with the literal text "&#10;", which must not come
    // back as a line break. Its length is 3+1+3+1+5+1+5 = 19.
    EXPECT_EQ(lines(QStringLiteral("var d := TXMLParser.Create; d.XML := '<r/>';\r\n"
                                   "d.Attribute['v'] := 'one'#10'two'#9'three'#13'&#10;';\r\n"
                                   "d.SaveXML('%1'); d.Free;\r\n"
                                   "var e := TXMLParser.Create; e.LoadXML('%1');\r\n"
                                   "var v := e.Attribute['v']; LogAdd(v = 'one'#10'two'#9'three'#13'&#10;'); LogAdd(Length(v));")
                        .arg(file)),
              (Lines{"-1", "19"}));
    // An XML parser turns a raw line break or tab in an attribute into a space, so the file has to
    // hold character references, with the literal ampersand escaped as well.
    EXPECT_TRUE(QString::fromUtf8(testsupport::readAll(file)).contains(QStringLiteral("v=\"one&#10;two&#9;three&#13;&amp;#10;\"")));
}
