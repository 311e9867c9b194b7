// The StringList and StringBuilder libraries through scripts.
#include "textlibraries_test_support.h"

#include "test_support.h"

using textlibtest::TextLibrariesTest;

TEST_F(TextLibrariesTest, StringListMethodsPropertiesAndOperators)
{
    // A sorted list ignores duplicates unless told otherwise, so the second 'b' returns 1 and the
    // count stays 2. Text ends the last line too, which makes 'x' and 'y' six characters long with
    // their two CRLF pairs. In the last script the two self-additions double a,b to four and then
    // eight lines. Delete(2) then takes out the first 'a', and Remove drops only the first 'b',
    // leaving z,y,a,b,a,b,a,b. The tag 1099511627776 is 2 to the power of 40, beyond a 32-bit
    // integer.
    expectOutputs({
        {QStringLiteral("var L: TStringList; L := TStringList.Create; L.Sorted := True;\r\n"
                        "LogAdd(L.Add('b')); LogAdd(L.Add('a')); LogAdd(L.Add('b')); LogAdd(L.Count); L.Free;"),
         {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("var L: TStringList; i: integer; L := TStringList.Create; L.Sorted := True;\r\n"
                        "L.Add('d'); L.Add('a'); L.Add('b'); LogAdd(L.Find('c', i)); LogAdd(i); LogAdd(L[2]);"),
         {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("d")}},
        {QStringLiteral("var L: TStringList; L := TStringList.Create; L.Add('abc');\r\n"
                        "LogAdd(L.IndexOf('ABC')); L.CaseSensitive := True; LogAdd(L.IndexOf('ABC')); LogAdd(L.Names[0]);"),
         {QStringLiteral("0"), QStringLiteral("-1"), QString()}},
        {QStringLiteral("var L: TStringList; L := TStringList.Create; L.Add('a b'); L.Add('c'); L.Add('');\r\n"
                        "LogAdd(L.CommaText); L.CommaText := 'a b,c'; LogAdd(L.Count); LogAdd(L.Strings[1]);\r\n"
                        "L.Text := 'x' + #13#10 + 'y'; LogAdd(Length(L.Text));"),
         {QStringLiteral("\"a b\",c,"), QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("6")}},
        {QStringLiteral("var L: TStringList; L := TStringList.Create; L.Add('k=1');\r\n"
                        "L.Values['x'] := '2'; LogAdd(L.CommaText); L.Values['k'] := ''; LogAdd(L.CommaText);\r\n"
                        "LogAdd(L.Values['X']); L.AddObject('t', 1099511627776); LogAdd(L.Objects[1]);\r\n"
                        "LogAdd(L.IndexOfObject(1099511627776)); LogAdd(L.IndexOfName('x'));"),
         {QStringLiteral("k=1,x=2"), QStringLiteral("x=2"), QStringLiteral("2"), QStringLiteral("1099511627776"),
          QStringLiteral("1"), QStringLiteral("0")}},
        {QStringLiteral("var L: TStringList; L := TStringList.Create;\r\n"
                        "L += 'x'; LogAdd('x' in L); L -= 'x'; LogAdd('x' in L); LogAdd(L.Contains('x'));"),
         {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("0")}},
        {QStringLiteral("var L: TStringList; L := TStringList.Create; L.Add('a'); L.Add('b');\r\n"
                        "L.AddStrings(L); L.Add_StringList(L); LogAdd(L.CommaText); L.Exchange(0, 1); L.Move(0, 3);\r\n"
                        "L.Insert(0, 'z'); L.InsertObject(1, 'y', 7); L.Delete(2); L.Remove('b'); LogAdd(L.CommaText);\r\n"
                        "L.Sort; LogAdd(L.CommaText); L.Clear; LogAdd(L.Count);"),
         {QStringLiteral("a,b,a,b,a,b,a,b"), QStringLiteral("z,y,a,b,a,b,a,b"), QStringLiteral("a,a,a,b,b,b,y,z"),
          QStringLiteral("0")}},
    });
}

TEST_F(TextLibrariesTest, StringListErrors)
{
    // The shared opening leaves exactly one line, so index 1 is already out of bounds for Delete.
    const QString list = QStringLiteral("var L: TStringList; L := TStringList.Create; L.Add('a');\r\n");
    expectScriptError(list + QStringLiteral("L.Delete(1);"), QStringLiteral("EStringListError"),
                      QStringLiteral("List index out of bounds (1)"));
    // Sorting is switched on after the first Add, and Insert is refused from then on, even for a
    // line that would fit at the end.
    expectScriptError(list + QStringLiteral("L.Sorted := True; L.Insert(0, 'b');"), QStringLiteral("EStringListError"),
                      QStringLiteral("Operation not allowed on sorted list"));
    // 'A' counts as a duplicate of 'a' because CaseSensitive is off by default.
    expectScriptError(list + QStringLiteral("L.Sorted := True; L.Duplicates := dupError; L.Add('A');"),
                      QStringLiteral("EStringListError"), QStringLiteral("String list does not allow duplicates"));
    // The cast lets the number 7 through to SaveToFile, which refuses it with a plain Exception
    // and not with EStringListError.
    expectScriptError(list + QStringLiteral("L.SaveToFile('x.txt', TSaveEncodingMode(7));"), QStringLiteral("Exception"),
                      QStringLiteral("Unknown encoding ... "));
    // The cast between the two unrelated classes passes the compiler and fails only when the
    // script runs.
    expectScriptError(QStringLiteral("var L: TStringList; L := TStringList(TStringBuilder.Create); L.Add('a');"),
                      QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
}

TEST_F(TextLibrariesTest, StringListAndBuilderFiles)
{
    const QString file = m_files.file(QStringLiteral("lines.txt"));
    // The default encoding has to bring 'ä' back unchanged. Saving the emptied list with emUnicode
    // must load as no lines at all, and loading replaces the two lines M held before. In the
    // builder script AddNewLine adds two characters, so 'abcd' grows to 6. SaveToFile overwrites
    // what the first script left in the same file, and AppendToFile adds 'ab' a second time.
    expectOutputs({
        {QStringLiteral("var L, M: TStringList; L := TStringList.Create; L.Add('ä'); L.Add('b');\r\n"
                        "L.SaveToFile('%1'); M := TStringList.Create; M.LoadFromFile('%1'); LogAdd(M.CommaText);\r\n"
                        "L.Clear; L.SaveToFile('%1', emUnicode); M.LoadFromFile('%1'); LogAdd(M.Count);")
             .arg(file),
         {QStringLiteral("ä,b"), QStringLiteral("0")}},
        {QStringLiteral("var B: TStringBuilder; B := TStringBuilder.Create; B.Text := 'abc'; B.Append('d'); B.AddNewLine;\r\n"
                        "LogAdd(Length(B.Text)); B.Clear; B.AppendArray(['a', 'b']); LogAdd(B.Text);\r\n"
                        "B.SaveToFile('%1'); B.AppendToFile('%1'); B.LoadFromFile('%1'); LogAdd(B.Text); B.Free;")
             .arg(file),
         {QStringLiteral("6"), QStringLiteral("ab"), QStringLiteral("abab")}},
    });
    // The file must hold the builder's text twice and nothing else, so no line ending or byte
    // order mark may come between the two writes or before them.
    EXPECT_EQ(testsupport::readAll(file), QByteArray("abab"));
}
