// The IniFile library through scripts.
#include "textlibraries_test_support.h"

#include "test_support.h"

#include <QFile>
#include <QLocale>

using textlibtest::TextLibrariesTest;
using textlibtest::q;

TEST_F(TextLibrariesTest, IniFileReadsWritesAndListsSections)
{
    // Numbers are logged in the default locale, so it is pinned to get a decimal point in texts
    // such as 44197.5 and 0.25. The setting is process-wide and is put back at the end of the
    // test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString missing = m_files.file(QStringLiteral("missing.ini"));
    // [A\B] has no keys but has a subsection, which separates listing a section from finding it:
    // the sublists name B, yet SectionExists('a\b') logs 0. Case is not the cause, since
    // ReadSection('a\d') finds its keys.
    const QString file = m_files.write(QStringLiteral("t.ini"), "[A]\r\nx=1\r\n[A\\B]\r\n[A\\B\\C]\r\n[A\\D]\r\nh=0x1F\r\n"
                                                                 "y=yes\r\nlong=" + QByteArray(3000, 'w') + "\r\n");
    // The reading script must come before the writing one, as both use the same file.
    // ReadSubSections appends: two recursive calls without a Clear give B,B\C,D twice.
    // ReadSections and ReadSection replace the list instead. 0x1F reads as 31, while "yes" does
    // not count as True. Noon on 2021-01-01 is stored as day number 44197.5.
    expectOutputs({
        {q("var I: TIniFile; I := TIniFile.Create('%1'); LogAdd(I.ReadString('S', 'k', 'd')); LogAdd(I.Filename);\r\n"
           "LogAdd(I.SectionExists('S')); I.DeleteKey('S', 'k'); I.Free;").arg(missing),
         {q("d"), missing, q("0")}},
        {q("var I: TIniFile; L: TStringList; I := TIniFile.Create('%1'); L := TStringList.Create;\r\n"
           "I.ReadSubSections('A', L); LogAdd(L.CommaText); L.Clear; I.ReadSubSections('A', L, True);\r\n"
           "I.ReadSubSections('A', L, True); LogAdd(L.CommaText); L.Clear; I.ReadSubSections('', L); LogAdd(L.CommaText);\r\n"
           "LogAdd(I.SectionExists('a\\b')); LogAdd(I.SectionExists('A')); LogAdd(I.ReadInteger('A\\D', 'h', 5));\r\n"
           "LogAdd(I.ReadBool('A\\D', 'y', False)); LogAdd(Length(I.ReadString('A\\D', 'long', '')));\r\n"
           "I.ReadSections(L); LogAdd(L.Count); I.ReadSection('a\\d', L); LogAdd(L.CommaText);\r\n"
           "I.ReadSectionValues('A', L); LogAdd(L.CommaText); LogAdd(I.ValueExists('a', 'X'));")
             .arg(file),
         {q("B,D"), q("B,B\\C,D,B,B\\C,D"), q("A"), q("0"), q("-1"), q("31"), q("0"), q("3000"),
          q("4"), q("h,y,long"), q("x=1"), q("-1")}},
        {q("var I: TIniFile; d: TDateTime; I := TIniFile.Create('%1'); d := StrToDateTime('2021-01-01T12:00:00');\r\n"
           "I.WriteDateTime('N', 'd', d); LogAdd(I.ReadString('N', 'd', '')); LogAdd(I.ReadDateTime('N', 'd', 0) = d);\r\n"
           "I.WriteBool('N', 'b', True); LogAdd(I.ReadBool('N', 'b', False)); I.WriteInteger('N', 'i', -3);\r\n"
           "I.WriteFloat('N', 'f', 0.25); LogAdd(I.ReadFloat('N', 'f', 1)); LogAdd(I.ReadFloat('N', 'b', 9));\r\n"
           "I.WriteString('A', 'x', 'two'); I.EraseSection('A\\B'); I.EraseSection('none');")
             .arg(file),
         {q("44197.5"), q("-1"), q("-1"), q("0.25"), q("1")}},
    });
    // Compares the bytes: x changes in its place, erasing A\B leaves A\B\C alone, and the new
    // section goes to the end with its keys in the order written. True is stored as 1, although a
    // script logs it as -1.
    EXPECT_EQ(testsupport::readAll(file), "[A]\r\nx=two\r\n[A\\B\\C]\r\n[A\\D]\r\nh=0x1F\r\ny=yes\r\nlong=" + QByteArray(3000, 'w')
                                              + "\r\n[N]\r\nd=44197.5\r\nb=1\r\ni=-3\r\nf=0.25\r\n");
    // Reading from a missing file and deleting a key in it must not create it.
    EXPECT_FALSE(QFile::exists(missing));
    expectScriptError(q("var I: TIniFile; I := TIniFile.Create('%1'); I.WriteString('S', 'a', 'b');")
                          .arg(m_files.file(QStringLiteral("no/dir/x.ini"))),
                      q("EIniFileException"),
                      q("Unable to write to %1. No such file or directory").arg(m_files.file(QStringLiteral("no/dir/x.ini"))));
    QLocale::setDefault(QLocale::system());
}

// A name or value is refused when the written line would be parsed differently on reading. Key a=b
// with value x, for instance, would give the line a=b=x, which reads back as key a with value b=x.
TEST_F(TextLibrariesTest, IniFileRefusesTextsThatWouldReadBackAsOtherLines)
{
    const QString file = m_files.write(QStringLiteral("users.ini"), "[User]\r\nname=ann\r\n");
    const QString open = q("var I: TIniFile; I := TIniFile.Create('%1'); ").arg(file);
    const struct
    {
        const char *statement;
        const char *message;
    } cases[] = {
        {"I.WriteString('User', 'name', 'bob'#10'[Admin]'#10'enabled=1');",
         "The value of key \"name\" holds a line break and cannot be written to an INI file"},
        {"I.WriteString('User', 'name', 'bob'#13'x');",
         "The value of key \"name\" holds a line break and cannot be written to an INI file"},
        {"I.WriteString('User', 'a=b', 'x');", "Key \"a=b\" cannot be written to an INI file"},
        {"I.WriteString('Us]er', 'a', 'x');", "Section \"Us]er\" cannot be written to an INI file"},
    };
    for (const auto &c : cases)
        expectScriptError(open + q(c.statement), q("EIniFileException"), q(c.message));
    // names with line breaks: the message quotes them, so only its end is compared
    for (const char *statement : {"I.WriteString('User', 'a'#10'[b]', 'x');", "I.WriteString('A'#13#10'B', 'a', 'x');"})
        expectOutputs({{open + q("try %1 except LogAdd(Pos('cannot be written to an INI file', GetError(ErrPlain)) > 0); end;")
                                   .arg(q(statement)),
                        {q("-1")}}});
    // Each refusal has to come before anything is written, so after all six attempts the file
    // still holds its first bytes.
    EXPECT_EQ(testsupport::readAll(file), "[User]\r\nname=ann\r\n");
}
