/*
 * Builds output text from named parts: a part is split into plain text and tokens, and AddPart
 * fills it with parameters and appends the result. Parts come from AddTextPart or a template file
 * and have to exist before AddPart names them. The text is then taken as a string, saved, or
 * streamed to a file that is replaced only on commit. The last tests check the shipped templates
 * and the wrapping of single lines.
 */
#include "reporting_test_support.h"

#include "reporting/exportbuilder/exportbuilder.h"
#include "reporting/reportingerrors.h"
#include "reporting/templates/reportingsysteminfo.h"

#include "core/system/applicationbasedir.h"

#include "core/system/systemexception.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using reportingtest::expectRaises;

class ExportBuilderTest : public testing::Test
{
protected:
    // A builder whose one part "ROW" is text.
    TExportBuilder &withRow(const QString &text)
    {
        builder.AddTextPart(QStringLiteral("ROW"), text);
        return builder;
    }

    // Returns everything built so far, so a second call gives the earlier rows as well.
    QString row(const std::vector<std::pair<QString, QString>> &values)
    {
        TExportBuilderParameters params;
        for (const auto &[name, value] : values)
            params.AddParameter(name, value);
        builder.AddPart(QStringLiteral("ROW"), params);
        return builder.GetText();
    }

    QString loadTemplate(const QByteArray &text)
    {
        // The file lies in tpl, which makes that directory the base for its includes.
        const QString path = dir.write(QStringLiteral("tpl/template.txt"), text);
        builder.LoadTemplate(path);
        return path;
    }

    testsupport::TempDir dir;
    TExportBuilder builder;
};

TEST_F(ExportBuilderTest, partsStartAfterTheirMarkerLineAndEndWithTheLineBreakBeforeTheNext)
{
    // Text outside a pair of markers is dropped, here "comment" and "ignored". A lone LF or CR
    // comes out as CR LF, and names match in any case: Row is closed by ROW. A marker without its
    // partner gives no part.
    loadTemplate("comment\n===#HEADER#===\nHead {#A}\n===#HEADER#===\nignored\r\n===#Row#===\r\nline1\rline2\n===#ROW#===\n"
                 "===#open#===\nno closing marker");
    EXPECT_EQ(builder.GetTextPart(QStringLiteral("header")).Text(), QStringLiteral("Head {#A}\r\n"));
    EXPECT_EQ(builder.GetTextPart(QStringLiteral("ROW")).Text(), QStringLiteral("line1\r\nline2\r\n"));
    EXPECT_FALSE(builder.HasTextPart(QStringLiteral("OPEN")));
}

struct TokenCase
{
    const char *name;
    QString part;
    QString value;
    QString expected;
};

TEST_F(ExportBuilderTest, tokenOptionsShapeTheValue)
{
    // A negative width is fixed: the value is cut or padded to exactly 8 characters and does not
    // wrap. An empty value takes nullvalue and gets no prefix or postfix. In the last case the
    // first {#W} is the inserted value and the second a token without a parameter.
    const TokenCase cases[] = {
        {"negative width cuts", QStringLiteral("[{#V width=-8}]"), QStringLiteral("abcdefghijkl"), QStringLiteral("[abcdefgh]")},
        {"negative width pads", QStringLiteral("[{#V width=-8}]"), QStringLiteral("abc"), QStringLiteral("[abc     ]")},
        {"null value", QStringLiteral("[{#V nullvalue=none}]"), QString(), QStringLiteral("[none]")},
        {"null value not used", QStringLiteral("[{#V nullvalue=none}]"), QStringLiteral("x"), QStringLiteral("[x]")},
        {"not-null value", QStringLiteral("[{#V NOTNULLVALUE=set}]"), QStringLiteral("x"), QStringLiteral("[set]")},
        {"prefix and postfix", QStringLiteral("[{#V prefix=( postfix=)}]"), QStringLiteral("x"), QStringLiteral("[(x)]")},
        {"prefix not on empty", QStringLiteral("[{#V prefix=( postfix=)}]"), QString(), QStringLiteral("[]")},
        {"quoted keeps blanks", QStringLiteral("[{#V prefix=\"a b \"}]"), QStringLiteral("x"), QStringLiteral("[a b x]")},
        {"case upper", QStringLiteral("[{#V case=upper}]"), QStringLiteral("Ab"), QStringLiteral("[AB]")},
        {"case lower", QStringLiteral("[{#V CASE=Lower}]"), QStringLiteral("Ab"), QStringLiteral("[ab]")},
        {"lower-case parameter, upper token", QStringLiteral("{#v}{#V}"), QStringLiteral("x"), QStringLiteral("xx")},
        {"value holding a token stays", QStringLiteral("{#V}{#W}"), QStringLiteral("{#W}"), QStringLiteral("{#W}{#W}")},
    };
    for (const TokenCase &c : cases) {
        TExportBuilder b;
        b.AddTextPart(QStringLiteral("ROW"), c.part);
        TExportBuilderParameters params;
        params.AddParameter(QStringLiteral("v"), c.value);
        b.AddPart(QStringLiteral("ROW"), params);
        EXPECT_EQ(b.GetText(), c.expected) << c.name;
    }
}

TEST_F(ExportBuilderTest, tokenWithoutParameterStaysInShortForm)
{
    // "1" is padded to three characters and the blank between the tokens follows, so three blanks
    // stand before {#B}.
    withRow(QStringLiteral("{#A width=-3} {#B prefix=x}"));
    EXPECT_EQ(row({{QStringLiteral("A"), QStringLiteral("1")}}), QStringLiteral("1   {#B}"));
    int width = 0;
    // The width keeps its sign, which tells a fixed column from a wrapping one.
    EXPECT_TRUE(builder.GetTokenWidth(QStringLiteral("row"), QStringLiteral("a"), width));
    EXPECT_EQ(width, -3);
    EXPECT_FALSE(builder.GetTokenWidth(QStringLiteral("row"), QStringLiteral("c"), width));
}

TEST_F(ExportBuilderTest, columnsWrapIntoFurtherLines)
{
    // A has 25 characters, cut into 10, 10 and 5. In the further lines the bars turn into blanks
    // and the used-up B is filled with blanks, so each line stays 1 + 10 + 1 + 20 + 1 = 33
    // characters wide.
    withRow(QStringLiteral("|{#A width=10}|{#B width=20}|\r\n"));
    const QString out = row({{QStringLiteral("A"), QStringLiteral("0123456789abcdefghijKLMNO")},
                             {QStringLiteral("B"), QStringLiteral("short")}});
    EXPECT_EQ(out, QStringLiteral("|0123456789|short               |\r\n"
                                  " abcdefghij                      \r\n"
                                  " KLMNO                           \r\n"));
}

// The blank of each break starts the continuation line, where it shows.
TEST_F(ExportBuilderTest, columnsWrapAfterTheLastWordThatFits)
{
    withRow(QStringLiteral("{#A width=10 wrap=words}|\r\n"));
    // A piece has at most 10 characters, counting the blank it starts with. " NumberField" has 12,
    // so it is cut into " NumberFie" and "ld". Leading blanks are no place to break, which is why
    // the fourth value starts with eight blanks and "AV". In the fifth the first word fills the
    // column exactly.
    const struct
    {
        const char *value;
        const char *expected;
    } cases[] = {
        {"Order Number Field", "Order     |\r\n Number    \r\n Field     \r\n"},
        {"Order NumberField", "Order     |\r\n NumberFie \r\nld         \r\n"},
        {"    Order Number", "    Order |\r\n Number    \r\n"},
        {"        AVeryLongName", "        AV|\r\neryLongNam \r\ne          \r\n"},
        {"0123456789 x", "0123456789|\r\n x         \r\n"},
    };
    QString before;
    for (const auto &c : cases) {
        const QString text = row({{QStringLiteral("A"), QLatin1String(c.value)}});
        // The builder is shared by the cases and its text keeps growing, so only what this case
        // added is compared.
        EXPECT_EQ(text.mid(before.size()), QLatin1String(c.expected)) << c.value;
        before = text;
    }
}

TEST_F(ExportBuilderTest, columnValueOfTwiceTheWidthFillsTwoLines)
{
    // 20 characters fill exactly two lines; no blank third line may follow.
    withRow(QStringLiteral("{#A width=10}\r\n"));
    EXPECT_EQ(row({{QStringLiteral("A"), QStringLiteral("0123456789abcdefghij")}}),
              QStringLiteral("0123456789\r\nabcdefghij\r\n"));
}

TEST_F(ExportBuilderTest, columnValueHoldingLineBreaksAndMarkerCharacters)
{
    // A line break in a value starts a new line of its column. U+EE00, from the Unicode private
    // use area, has to come through as ordinary text and takes one of the three places.
    withRow(QStringLiteral("{#A width=4}:{#B width=3}\r\n"));
    const QString marker(QChar(0xEE00));
    EXPECT_EQ(row({{QStringLiteral("A"), QStringLiteral("ab\ncd")}, {QStringLiteral("B"), marker + QStringLiteral("1")}}),
              QStringLiteral("ab  :") + marker + QStringLiteral("1 \r\ncd      \r\n"));
}

TEST_F(ExportBuilderTest, includesAreReadRelativeToTheTemplate)
{
    // inner.txt is named by inc/part.txt but lies in tpl: nested includes are resolved against the
    // directory of the template, not of the file naming them. A missing file leaves an error text
    // in the part instead of throwing, and {* without a closing brace stays as text.
    dir.write(QStringLiteral("tpl/inc/part.txt"), "included {* inner.txt }");
    dir.write(QStringLiteral("tpl/inner.txt"), "inner");
    const QString path = loadTemplate("===#ROW#===\n<{* inc/part.txt }>{*missing.txt}{*open\n===#ROW#===\n");
    const QString missing = QFileInfo(path).absolutePath() + QStringLiteral("/missing.txt");
    EXPECT_EQ(builder.GetTextPart(QStringLiteral("ROW")).Text(),
              QStringLiteral("<included inner>(* ERROR: File \"%1\" failed to load. ){*open\r\n").arg(missing));
}

TEST_F(ExportBuilderTest, selfIncludingFilesFail)
{
    // The circle runs through two files, so comparing a file only with the one that includes it
    // would not find it. The message names the file met for the second time.
    dir.write(QStringLiteral("tpl/a.txt"), "a{*b.txt}");
    dir.write(QStringLiteral("tpl/b.txt"), "b{*a.txt}");
    try {
        loadTemplate("===#ROW#===\n{*a.txt}\n===#ROW#===\n");
        ADD_FAILURE() << "no exception";
    } catch (const EExportBuilderError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("File \""))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("a.txt\" includes itself"))) << e.message().toStdString();
    }
}

TEST_F(ExportBuilderTest, errorsNameTheirCause)
{
    // Token options are checked when the part is added, before a value is given. A width that is
    // no number raises ConvertException, not the builder's own error.
    TExportBuilderParameters none;
    expectRaises<EExportBuilderError>([&] { builder.AddTextPart(QStringLiteral("X"), QStringLiteral("{#A colour=red}")); },
                                      QStringLiteral("Parameter with the name <\"COLOUR\"> is invalid/unknown>"));
    expectRaises<EExportBuilderError>([&] { builder.AddTextPart(QStringLiteral("X"), QStringLiteral("{#A case=Title}")); },
                                      QStringLiteral("Parameter case=Title is invalid/unknown"));
    expectRaises<ConvertException>([&] { builder.AddTextPart(QStringLiteral("X"), QStringLiteral("{#A width=wide}")); },
                                   QStringLiteral("'wide' is not a valid integer value"));
    expectRaises<EExportBuilderError>([&] { builder.GetTextPart(QStringLiteral("Footer")); },
                                      QStringLiteral("Template text part <\"Footer\"> was not found."));
    expectRaises<EExportBuilderError>([&] { builder.AddPart(QStringLiteral("Footer"), none); },
                                      QStringLiteral("Textpart of the name <\"Footer\"> not found."));
}

TEST_F(ExportBuilderTest, htmlParametersAreEncodedAndTheTextIsSaved)
{
    withRow(QStringLiteral("<td>{#V}</td>"));
    TExportBuilderParameters params;
    // The third argument asks for HTML encoding of the value; the tags of the part stay as they
    // are.
    params.AddParameter(QStringLiteral("V"), QStringLiteral("a<b> & \"c\""), true);
    builder.AddPart(QStringLiteral("ROW"), params);
    builder.AddLine(7);
    const QString out = dir.file(QStringLiteral("out.htm"));
    builder.SaveToFile(out, emUnicode);
    // emUnicode gives UTF-8 behind a byte order mark. ROW has no line break of its own, so the 7
    // follows the closing tag directly.
    EXPECT_EQ(testsupport::readAll(out), QByteArray("\xEF\xBB\xBF<td>a&lt;b&gt; &amp; &quot;c&quot;</td>7\r\n"));
}

TEST_F(ExportBuilderTest, aStreamedFileHoldsWhatSaveWouldWrite)
{
    // Rows enough to be written in several pieces, one surrogate pair per row.
    const auto build = [](TExportBuilder &b) {
        b.AddTextPart(QStringLiteral("ROW"), QStringLiteral("<td>{#V}</td>\r\n"));
        for (int i = 0; i < 60000; ++i) {
            TExportBuilderParameters params;
            // U+1F600 takes two UTF-16 units in a QString. A piece cut between them and encoded by
            // itself would spoil the character, and the files would differ.
            params.AddParameter(QStringLiteral("v"), QString::number(i) + QString::fromUcs4(U"\U0001F600 <x>"), true);
            b.AddPart(QStringLiteral("ROW"), params);
        }
    };
    const QString saved = dir.file(QStringLiteral("saved.htm"));
    build(builder);
    builder.SaveToFile(saved, emUnicode);

    const QString streamed = dir.write(QStringLiteral("streamed.htm"), "old");
    TExportBuilder b;
    // Streaming is switched on before the first part. The target keeps its old content until
    // CommitFile.
    b.StreamToFile(streamed);
    build(b);
    EXPECT_EQ(testsupport::readAll(streamed), "old");
    b.CommitFile();
    EXPECT_EQ(testsupport::readAll(streamed), testsupport::readAll(saved));

    // Nothing committed: the old file stays.
    {
        TExportBuilder unfinished;
        unfinished.StreamToFile(streamed);
        build(unfinished);
    }
    EXPECT_EQ(testsupport::readAll(streamed), testsupport::readAll(saved));
}

} // namespace

namespace {

// Every part may show the product's name and version without being given them; a
// call's own value of the name comes first.
TEST_F(ExportBuilderTest, productAndVersionAreKnownToEveryPart)
{
    withRow(QStringLiteral("{#PRODUCT} {#productversion}|{#PRODUCT}"));
    const QString version = TReportingSystemInfo().ApplicationVersion();
    // No values are passed, so both names come from the builder. The version looks like V1.2(3).
    EXPECT_EQ(row({}), QStringLiteral("Quelvar %1|Quelvar").arg(version));
    EXPECT_TRUE(version.contains(QRegularExpression(QStringLiteral(R"(^V\d+\.\d+\(\d+\)$)")))) << version.toStdString();
    TExportBuilder own;
    own.AddTextPart(QStringLiteral("ROW"), QStringLiteral("{#PRODUCT}"));
    TExportBuilderParameters params;
    params.AddParameter(QStringLiteral("PRODUCT"), QStringLiteral("mine"));
    own.AddPart(QStringLiteral("ROW"), params);
    EXPECT_EQ(own.GetText(), QStringLiteral("mine"));
}

// Every shipped part template names the product and its version in its header and
// its footer, as the report templates do.
TEST(ShippedExportTemplates, HeaderAndFooterNameTheProductAndVersion)
{
    // The folder name is appended without a separator, so the base directory has to end with one.
    const QDir folder(GetApplicationBaseDir() + QStringLiteral("Templates"));
    const QStringList names = folder.entryList({QStringLiteral("*.htm"), QStringLiteral("*.txt")}, QDir::Files);
    // Without this lower bound an empty or missing folder would pass, as the loop would check
    // nothing.
    ASSERT_GE(names.size(), 12) << folder.path().toStdString();
    for (const QString &name : names) {
        TExportBuilder builder;
        builder.LoadTemplate(folder.filePath(name));
        // The two parts are joined before the check, so each token has to occur in at least one of
        // them.
        QString text;
        for (const char *part : {"HEADER", "FOOTER"})
            if (builder.HasTextPart(QLatin1String(part)))
                text += builder.GetTextPart(QLatin1String(part)).Text();
        EXPECT_TRUE(text.contains(QStringLiteral("{#PRODUCT}")) && text.contains(QStringLiteral("{#PRODUCTVERSION}")))
            << name.toStdString();
    }
}

// The shipped text reports wrap their text columns at blanks: a name or an
// identifier is never cut in two ("order_lin" / "es").
TEST(ShippedTextTemplates, EveryTextColumnWrapsAtBlanks)
{
    // These templates come from the source tree, not from the application base directory. The
    // macro has to be a string literal, because it is joined with the path at compile time.
    const QDir templates(QStringLiteral(QUELVAR_SOURCE_DIR "/data/Templates"));
    const QStringList files = templates.entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    int columns = 0;
    for (const QString &name : files) {
        TExportBuilder builder;
        builder.LoadTemplate(templates.filePath(name));
        for (const QString &part : {QStringLiteral("CONTENTROW"), QStringLiteral("HEADER"), QStringLiteral("FOOTER")}) {
            if (!builder.HasTextPart(part))
                continue;
            for (const TExportBuilderTextPart::Segment &segment : builder.GetTextPart(part).Segments()) {
                // Tokens of negative width are cut or padded and do not wrap, so only positive
                // widths count as columns here.
                if (!segment.isToken || segment.token.fWidth <= 0)
                    continue;
                ++columns;
                EXPECT_TRUE(segment.token.fWrapWords) << name.toStdString() << " " << segment.token.fName.toStdString();
            }
        }
    }
    // Guards against templates in which the loops find no column and so check nothing.
    EXPECT_GE(columns, 3);
}

// The pieces keep every character of the line: the blanks of a break start the
// next piece, so that the pieces joined give the line again.
TEST(WrapLineAtBlanks, KeepsWordsWholeAndLosesNothing)
{
    // In the first case "SELECT COUNT(*) FROM" has 20 characters and the next word with its blank
    // 12 more, which is over 30, so the line breaks between them. In the second " order_lines;"
    // has 13 characters and cannot fit in 8, so it is cut. A piece may fill the width exactly, as
    // " :orders.id;" does with 12.
    const struct
    {
        const char *line;
        int width;
        QStringList pieces;
    } cases[] = {
        {"SELECT COUNT(*) FROM order_lines WHERE id = 1", 30, {"SELECT COUNT(*) FROM", " order_lines WHERE id = 1"}},
        {"  a := order_lines;", 8, {"  a :=", " order_l", "ines;"}},
        {"order_id = :orders.id;", 12, {"order_id =", " :orders.id;"}},
        {"order_id =   :orders.id;", 14, {"order_id =", "   :orders.id;"}},
        {"0123456789 x", 10, {"0123456789", " x"}},
        {"    Order Number", 10, {"    Order", " Number"}},
        {"        AVeryLongName", 10, {"        AV", "eryLongNam", "e"}},
        {"short", 10, {"short"}},
        {"no room", 0, {"no room"}},
    };
    for (const auto &c : cases) {
        const QStringList pieces = WrapLineAtBlanks(QLatin1String(c.line), c.width);
        EXPECT_EQ(pieces, c.pieces) << c.line;
        EXPECT_EQ(pieces.join(QString()), QLatin1String(c.line)) << c.line;
        // A width of 0 turns wrapping off and the line comes back whole, so the limit does not
        // apply.
        if (c.width > 0) {
            for (const QString &piece : pieces)
                EXPECT_LE(piece.size(), c.width) << c.line << " " << piece.toStdString();
        }
    }
}

} // namespace
