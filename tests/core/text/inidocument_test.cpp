/*
 * Checks how INI files are read, edited and written back, comparing whole files byte by byte so
 * that a lost comment, a changed line end or another encoding shows up. The fixture's helper takes
 * a text through the full cycle of file, document, edit and file, and the table of edits runs each
 * row through it; the other tests use the document directly.
 */
#include "test_support.h"

#include "core/text/ansicodepage.h"
#include "core/text/inidocument.h"

#include <QFile>

#include <gtest/gtest.h>

namespace inidocumenttest {

class IniDocumentTest : public ::testing::Test
{
protected:
    // Writes the bytes, applies the change and gives back the file's bytes.
    QByteArray changed(const QByteArray &before, const std::function<void(IniDocument &)> &change)
    {
        const QString file = m_dir.write(QStringLiteral("t.ini"), before);
        IniDocument doc = IniDocument::read(file);
        change(doc);
        // EXPECT and not ASSERT, as a fatal assertion can't be used in a function that returns a
        // value.
        EXPECT_TRUE(doc.write(file));
        return testsupport::readAll(file);
    }

    // Each test gets its own fixture object and with it its own folder.
    testsupport::TempDir m_dir;
};

} // namespace inidocumenttest

using namespace inidocumenttest;

TEST_F(IniDocumentTest, ReadsNamesValuesAndQuotesByTheRules)
{
    const QString file = m_dir.write(QStringLiteral("r.ini"),
                                     "k=outside\n[ A ]\r\n; c=comment\r\n x = \" spaced \" \r\nX=second\r\nno equals\r\n"
                                     "q='a\"\nempty=\n[a]\ny=dup section\n[B]\nv=a=b\n");
    const IniDocument doc = IniDocument::read(file);
    // Section names match without regard to case and keep their first spelling, so [a] adds no
    // second entry.
    EXPECT_EQ(doc.sections(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The comment and the line without an equals sign are left out, and the repeated X is listed
    // once.
    EXPECT_EQ(doc.idents(QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("q"), QStringLiteral("empty")}));
    // The first of two equal names wins. A matching pair of quotes is removed and protects the
    // blanks inside; the unlike quotes of q stay.
    EXPECT_EQ(doc.value(QStringLiteral("A"), QStringLiteral("X")), QStringLiteral(" spaced "));
    EXPECT_EQ(doc.value(QStringLiteral("A"), QStringLiteral("q")), QStringLiteral("'a\""));
    EXPECT_EQ(doc.value(QStringLiteral("A"), QStringLiteral("empty")), QString());
    // A key that is there without a value gives an empty string, a missing one nullopt. The second
    // [a] block is not merged into the first, so its y is not found.
    EXPECT_EQ(doc.value(QStringLiteral("A"), QStringLiteral("y")), std::nullopt);
    EXPECT_EQ(doc.value(QStringLiteral("b"), QStringLiteral("v")), QStringLiteral("a=b"));
    EXPECT_EQ(IniDocument::read(m_dir.file(QStringLiteral("missing.ini"))).sections(), QStringList());
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("missing.ini"))));
}

TEST_F(IniDocumentTest, WritesTouchOnlyTheirLinesAndKeepTheEncoding)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        std::function<void(IniDocument &)> change;
        QByteArray after;
    };
    // Captures by copy, because the returned function runs after the arguments of this call are
    // gone.
    const auto set = [](const char *s, const char *i, const QString &v) {
        return [=](IniDocument &d) { d.setValue(QString::fromUtf8(s), QString::fromUtf8(i), v); };
    };
    // A replaced line is rewritten whole, so its indent and the ;x after the old value go. New
    // lines take the line end the file already uses, and an unfinished last line is closed before
    // a section is added. The byte E4 alone is not valid UTF-8, which marks the file as ANSI; once
    // a value doesn't fit, the old text is converted too, and E4 becomes C3 A4.
    const QList<Case> cases{
        {"replace keeps other lines", "; top\n[S]\n  K = old ;x\nz=1\n", set("s", "K", QStringLiteral("new")),
         "; top\n[S]\nK=new\nz=1\n"},
        {"new ident after the last one", "[S]\r\na=1\r\n\r\n[T]\r\nb=2", set("S", "c", QStringLiteral("3")),
         "[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2"},
        {"new section at the end", "[S]\na=1", set("T", "b", QStringLiteral("2")), "[S]\na=1\n[T]\nb=2\n"},
        {"new file gets CR LF", "", set("S", "a", QStringLiteral("1")), "[S]\r\na=1\r\n"},
        {"UTF-8 with BOM stays", "\xEF\xBB\xBF[S]\n", set("S", "a", QStringLiteral("\u00e4")),
         "\xEF\xBB\xBF[S]\na=\xC3\xA4\n"},
        {"valid UTF-8 stays without BOM", "[S]\na=\xC3\xA4\n", set("S", "b", QStringLiteral("\u00f6")),
         "[S]\na=\xC3\xA4\nb=\xC3\xB6\n"},
        {"ANSI stays ANSI", "[S]\na=\xE4\n", set("S", "b", QStringLiteral("\u00f6")), "[S]\na=\xE4\nb=\xF6\n"},
        // UTF-8 with a mark, or without one where the ANSI code page is UTF-8 already.
        {"ANSI that cannot hold it turns UTF-8", "[S]\na=\xE4\n", set("S", "b", QStringLiteral("\u20ac\u4e2d")),
         (AnsiCodePageIsUtf8() ? QByteArray() : QByteArray("\xEF\xBB\xBF"))
             + "[S]\na=\xC3\xA4\nb=\xE2\x82\xAC\xE4\xB8\xAD\n"},
        {"erase section", "[S]\na=1\n[T]\nb=2\n", [](IniDocument &d) { d.eraseSection(QStringLiteral("s")); },
         "[T]\nb=2\n"},
        {"delete key", "[S]\na=1\nb=2\n", [](IniDocument &d) { d.deleteKey(QStringLiteral("S"), QStringLiteral("A")); },
         "[S]\nb=2\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changed(c.before, c.change), c.after) << c.name;
}

TEST_F(IniDocumentTest, AFolderThatDoesNotExistCannotBeWritten)
{
    IniDocument doc;
    doc.setValue(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    // The missing folders are not created; the failure comes back as the result.
    EXPECT_FALSE(doc.write(m_dir.file(QStringLiteral("no/such/dir/x.ini"))));
}
