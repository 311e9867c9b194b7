// Whether a text form reads as it was written in the character set of a conversion.
#include "oracleapi/convert/textformcharset.h"

#include "core/text/ansicodepage.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

TEST(TextFormCharacterSet, TellsWhatWouldNotReadAsWritten)
{
    const CodePageConverter windows1252(QByteArrayLiteral("windows-1252"));
    const CodePageConverter utf8(QByteArrayLiteral("UTF-8"));
    const CodePageConverter shiftJis(QByteArrayLiteral("Shift_JIS"));
    // An unknown character set would make the converter invalid and the cases below meaningless,
    // so the test stops here.
    ASSERT_TRUE(windows1252.isValid() && utf8.isValid() && shiftJis.isValid());
    const QByteArray ascii = "DEFINE FORM\r\n  NAME = ORDERS\r\n";
    // The two umlaut letters become C3 B6 and C3 9F. Windows-1252 has a character for each of
    // these bytes, so reading them raises no error and the mistake has to be told from the byte
    // pattern.
    const QByteArray inUtf8 = QStringLiteral("Gr\u00F6\u00DFe").toUtf8();
    // The literal is split because a hex escape takes in all hex digits that follow: "\xDFe" would
    // be read as one escape.
    const QByteArray in1252 = "Gr\xF6\xDF" "e";
    const struct
    {
        const char *name;
        QByteArray bytes;
        const CodePageConverter &converter;
        const char *told; // a part of the problem; nullptr: none
    } cases[] = {
        {"ASCII in a single-byte set", ascii, windows1252, nullptr},
        {"ASCII in UTF-8", ascii, utf8, nullptr},
        {"UTF-8 in UTF-8", inUtf8, utf8, nullptr},
        {"Windows-1252 in Windows-1252", in1252, windows1252, nullptr},
        {"UTF-8 read as Windows-1252", inUtf8, windows1252, "written in UTF-8"},
        {"Windows-1252 read as UTF-8", in1252, utf8, "not valid in the character set"},
        {"a lead byte without its trail in Shift_JIS", QByteArray("A\x81"), shiftJis, "not valid in the character set"},
        {"the line is named", ascii + ascii + inUtf8, windows1252, "line 5 is written in UTF-8"},
        // Binary data written with escapes holds bytes of no character set.
        {"an image's bytes", QByteArray("IMAGE = <<\"BM\\x00\x80\xC3\xB6\\x01\">>\r\n"), utf8, nullptr},
        {"an image's bytes in a single-byte set", QByteArray("IMAGE = <<\"\\x00\xC3\xB6\">>\r\n"), windows1252, nullptr},
    };
    for (const auto &c : cases) {
        const QString problem = TextFormCharacterSetProblem(c.bytes, QStringLiteral("SET"), c.converter);
        // A null text demands an empty answer. Otherwise the answer must hold both the cause and
        // the name of the set that was passed in.
        if (!c.told) {
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(QLatin1String(c.told))) << c.name << ": " << problem.toStdString();
            EXPECT_TRUE(problem.contains(QLatin1String("SET"))) << c.name;
        }
    }
}

TEST(TextFormCharacterSet, OnlyFormsTextFormsAreLookedAt)
{
    for (const char *name : {"a.fmt", "b.MMT", "c.olt", "/x/d.pld"})
        EXPECT_TRUE(IsFormsTextFormFile(QString::fromUtf8(name))) << name;
    // The last name has no dot: "fmt" is then the whole file name and not an extension.
    for (const char *name : {"a.fmb", "b.pll", "c.rex", "d.xml", "fmt"})
        EXPECT_FALSE(IsFormsTextFormFile(QString::fromUtf8(name))) << name;
}
