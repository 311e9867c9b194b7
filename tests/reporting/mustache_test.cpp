/*
 * Pins down what the Mustache engine writes, mostly by parsing a template, rendering it against
 * JSON text and comparing the result. The render function is the common path: it looks the
 * template up through the parser and hands over the standard helpers, so a test that adds its own
 * helper has to call the engine directly. One large table covers tags, and separate tests cover
 * the shared parse cache, the render options for escaping, expanding and flushing, the error
 * messages and the standard helpers. The option tests compare two renderings, or a rendering and a
 * hand-made text, so both must come from the same data.
 */
#include "reporting_test_support.h"

#include "reporting/mustache/synmustache.h"

#include "core/text/stringcollection.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using reportingtest::expectRaises;

// Parse gives a pointer that is not deleted here, because equal texts share one template, as the
// cache tests below require. Errors from parsing and from rendering both leave through this call.
std::string render(const std::string &tmpl, const std::string &json, const TSynMustacheRenderOptions &options = {})
{
    return TSynMustache::Parse(tmpl)->RenderJSON(json, nullptr, &TSynMustache::HelpersGetStandardList(), options);
}

// Rows are filled by position, so the order of the fields matters. The name serves the failure
// message alone.
struct RenderCase
{
    const char *name;
    std::string tmpl;
    std::string json;
    std::string expected;
};

class MustacheRender : public testing::TestWithParam<RenderCase>
{
};

// The name is streamed because the test framework numbers the rows by default, and a bare index
// would not tell which row failed.
TEST_P(MustacheRender, writesExpectedText)
{
    const RenderCase &c = GetParam();
    EXPECT_EQ(render(c.tmpl, c.json), c.expected) << c.name;
}

// Many rows depend on these exact values. W has three characters and Long has eight, so a width of
// 6 pads the one and cuts the other, while E is a list that exists but is empty.
const char *const threeItems = R"({"L":[{"n":"a"},{"n":"b"},{"n":"c"}],"E":[],"Created":"2024-01-02","W":"abc","Long":"abcdefgh"})";

// A section, comment or partial tag alone on its line takes the line break with it. In the
// standalone partial row the definition's line leaves "\n", the second line becomes "P" without
// its break, and the partial behind " x " keeps its own, giving "\nP x P\n". The recursive partial
// ends because {{#c}} enters the children and a leaf has an empty list: r holds a and d, a holds
// b, hence r(a(b())d()). Cutting Long to 6 keeps "abcdef" with or without the R.
INSTANTIATE_TEST_SUITE_P(
    Tags, MustacheRender,
    testing::Values(
        RenderCase{"escaped variable", "{{v}}", R"({"v":"a & <b> \"c\" 'd'"})", "a &amp; &lt;b&gt; &quot;c&quot; &#39;d&#39;"},
        RenderCase{"escapes at both ends and side by side", "[{{v}}]", R"({"v":"<&&>x''"})", "[&lt;&amp;&amp;&gt;x&#39;&#39;]"},
        RenderCase{"escaped variable with nothing to escape", "[{{v}}|{{e}}]", R"({"v":"plain text","e":""})", "[plain text|]"},
        RenderCase{"unescaped ampersand", "{{&v}}", R"({"v":"<b>"})", "<b>"},
        RenderCase{"unescaped triple", "{{{v}}}!", R"({"v":"<b>"})", "<b>!"},
        RenderCase{"number as JSON text", "{{i}} {{f}}", R"({"i":42,"f":1.5})", "42 1.5"},
        RenderCase{"null and missing write nothing", "[{{n}}{{missing}}]", R"({"n":null})", "[]"},
        RenderCase{"dotted path", "{{a.b.c}}", R"({"a":{"b":{"c":"x"}}})", "x"},
        RenderCase{"outer context", "{{#o}}{{top}}{{/o}}", R"({"o":{"x":1},"top":"T"})", "T"},
        RenderCase{"empty list and inverted", "{{#E}}yes{{/E}}{{^E}}none{{/E}}", threeItems, "none"},
        RenderCase{"list with -index", "{{#L}}{{-index}}{{/L}}", threeItems, "123"},
        RenderCase{"list with -index0", "{{#L}}{{-index0}}{{/L}}", threeItems, "012"},
        RenderCase{"-last only on third", "{{#L}}{{n}}{{#-last}}!{{/-last}}{{/L}}", threeItems, "abc!"},
        RenderCase{"-first and ^-first", "{{#L}}{{^-first}},{{/-first}}{{n}}{{/L}}", threeItems, "a,b,c"},
        RenderCase{"-odd counts from one", "{{#L}}{{#-odd}}{{n}}{{/-odd}}{{/L}}", threeItems, "ac"},
        RenderCase{"dot is the element", R"({{#S}}<{{.}}>{{/S}})", R"({"S":["x","y"]})", "<x><y>"},
        RenderCase{"false skips, object enters", "{{#f}}F{{/f}}{{#o}}{{v}}{{/o}}", R"({"f":false,"o":{"v":"in"}})", "in"},
        RenderCase{"comment alone on its line", "a\n  {{! note }}  \nb", "{}", "a\nb"},
        RenderCase{"section lines vanish", "{{#L}}\n{{n}}\n{{/L}}\n", threeItems, "a\nb\nc\n"},
        RenderCase{"CR LF standalone", "x\r\n{{#L}}\r\n{{n}}\r\n{{/L}}\r\ny", threeItems, "x\r\na\r\nb\r\nc\r\ny"},
        RenderCase{"inline section keeps line", "a {{#L}}{{n}}{{/L}} b\n", threeItems, "a abc b\n"},
        RenderCase{"set delimiter", "{{=<% %>=}}<%W%>{{W}}", threeItems, "abc{{W}}"},
        RenderCase{"translate writes text", "{{\"Hello there}}", "{}", "Hello there"},
        RenderCase{"inline partial", "{{<p}}[{{n}}]{{/p}}{{#L}}{{>p}}{{/L}}", threeItems, "[a][b][c]"},
        RenderCase{"unknown partial writes nothing", "a{{>nothing}}b", "{}", "ab"},
        RenderCase{"partial standalone only first on line", "{{<p}}P{{/p}}\n{{>p}}\n x {{>p}}\n", "{}", "\nP x P\n"},
        RenderCase{"recursive partial over a tree",
                   "{{<node}}{{n}}({{#c}}{{>node}}{{/c}}){{/node}}{{>node}}",
                   R"({"n":"r","c":[{"n":"a","c":[{"n":"b","c":[]}]},{"n":"d","c":[]}]})", "r(a(b())d())"},
        RenderCase{"formatted left", "[{{@6:W}}]", threeItems, "[abc   ]"},
        RenderCase{"formatted right", "[{{@6r:W}}]", threeItems, "[   abc]"},
        RenderCase{"formatted cut left", "[{{@6:Long}}]", threeItems, "[abcdef]"},
        RenderCase{"formatted cut right", "[{{@6R:Long}}]", threeItems, "[abcdef]"},
        RenderCase{"formatted without colon", "[{{@plain text}}]", threeItems, "[plain text]"},
        RenderCase{"formatted width 0", "[{{@0:W}}]", threeItems, "[]"},
        RenderCase{"formatted number", "[{{@4r:n}}]", R"({"n":7})", "[   7]"},
        RenderCase{"function marker", "{{$fmt Created}}", threeItems, "$fmt:2024-01-02"},
        RenderCase{"function marker no value", "{{$fmt}}", threeItems, "$fmt:"},
        RenderCase{"function marker word ends at a tab", "{{$fmt\tW}}", threeItems, "$fmt:abc"},
        RenderCase{"helper variable", "{{EnumTrim k}}", R"({"k":"ttExplorer"})", "Explorer"},
        RenderCase{"helper JSON argument", "{{EnumTrim \"mtOracleForms\"}}", "{}", "OracleForms"},
        RenderCase{"helper section closed by first word", "{{#If a=b}}same{{/If}}{{#If a<c}}less{{/If}}",
                   R"({"a":1,"b":1,"c":5})", "sameless"},
        RenderCase{"helper comparison with JSON", "{{#If a>3}}big{{/If}}{{^If a>9}}small{{/If}}", R"({"a":5})", "bigsmall"},
        RenderCase{"helper comma list", "{{#Equals a,\"x\"}}eq{{/Equals}}", R"({"a":"x"})", "eq"},
        RenderCase{"helper dot argument", "{{#S}}{{ExtractFileName .}};{{/S}}", R"({"S":["/a/b.txt","c\\d.fmb"]})", "b.txt;d.fmb;"},
        RenderCase{"JSONQuote", "{{JSONQuote v}}", R"({"v":"a\"b"})", "a\\&quot;b"},
        RenderCase{"PowerOfTwo", "{{PowerOfTwo 10}}", "{}", "1024"},
        RenderCase{"name with blank but no helper", "[{{no such}}]", "{}", "[]"}));

TEST(Mustache, parsingTheSameTextTwiceGivesTheSameTemplate)
{
    // EXPECT_EQ compares two pointers here, not two texts. The second call gets a temporary copy
    // of the string, so the match has to rest on the content and not on the buffer's address.
    const std::string text = "{{a}} cached {{b}}";
    EXPECT_EQ(TSynMustache::Parse(text), TSynMustache::Parse(std::string(text)));
}

TEST(Mustache, parseCacheServesThreadsAtOnce)
{
    // No other test in the file parses this text, so the eight threads may all ask for a template
    // that is not cached yet.
    std::vector<std::thread> threads;
    // The vector has its full size before the first thread starts. Each thread writes just its own
    // slot, so no lock is needed and nothing moves the storage under them.
    std::vector<const TSynMustache *> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = TSynMustache::Parse("{{#x}}threads{{/x}}"); });
    // All threads must be joined before seen is read, and a std::thread destroyed while joinable
    // would end the program.
    for (std::thread &t : threads)
        t.join();
    for (const TSynMustache *t : seen)
        EXPECT_EQ(t, seen[0]);
}

TEST(Mustache, addedTagsAreEscapedWhenAsked)
{
    // Padding comes before escaping: "<a>" has three characters and gets two blanks to reach 5,
    // and then its brackets become entities. Counting the width on the escaped text would give no
    // blanks and a cut entity. Without the option both tags write the value raw.
    TSynMustacheRenderOptions html;
    html.escapeAddedTags = true;
    EXPECT_EQ(render("{{@5:v}}|{{$f v}}", R"({"v":"<a>"})", html), "&lt;a&gt;  |$f:&lt;a&gt;");
    EXPECT_EQ(render("{{@5:v}}|{{$f v}}", R"({"v":"<a>"})"), "<a>  |$f:<a>");
}

// Markers in the data become their values when a tag reaches them, in
// sections, variables and dotted paths; other values stay as they are.
TEST(Mustache, markersAreExpandedWhereTheTemplateReachesThem)
{
    TSynMustacheRenderOptions options;
    int expansions = 0;
    // The callback returns false to leave a value as it is, or fills made and returns true to
    // replace it.
    options.expand = [&expansions](const TJson &found, TJson &made) {
        if (!found.is_object() || !found.contains("lazy"))
            return false;
        ++expansions;
        // {"lazy":2} becomes two items with n 1 and 2, whose sub is {"lazy":1} and {"lazy":2}. An
        // item made from {"lazy":1} holds {"lazy":1} again, so this data has no end and can be
        // expanded only as far as a tag reaches.
        const int n = found["lazy"].get<int>();
        made = TJson::array();
        for (int i = 1; i <= n; ++i)
            made.push_back({{"n", i}, {"sub", {{"lazy", i}}}});
        return true;
    };
    const std::string json = R"({"list":{"lazy":2},"none":{"lazy":0},"plain":{"x":1}})";
    // Item 1 has one sub item and writes "1", item 2 has two and writes "12".
    EXPECT_EQ(render("{{#list}}[{{n}}:{{#sub}}{{n}}{{/sub}}]{{/list}}", json, options), "[1:1][2:12]");
    // Numbers in a path count from 0, so list.1.n is the second item's 2. Index 5 lies past the
    // end and writes nothing.
    EXPECT_EQ(render("{{list.1.n}}|{{list.1.sub.0.n}}|{{list.5.n}}|{{plain.x}}", json, options), "2|1||1");
    // A marker of 0 becomes an empty array, which must count as empty for both the inverted and
    // the plain section.
    EXPECT_EQ(render("{{^none}}empty{{/none}}{{#none}}not{{/none}}", json, options), "empty");
    // The exact count is left open, so the engine may expand a marker once or several times.
    EXPECT_GT(expansions, 0);
}

// A list or object written whole as one value shows what its markers stand for,
// made all the way down, never the markers themselves.
TEST(Mustache, aValueWrittenWholeShowsItsMarkersMade)
{
    TSynMustacheRenderOptions options;
    options.expand = [](const TJson &found, TJson &made) {
        if (!found.is_object() || !found.contains("lazy"))
            return false;
        // Here sub counts down with n - 1, so 2 leads to 1 and then to 0, an empty array. A value
        // written whole is expanded to the bottom and would not end if sub repeated its own
        // number.
        const int n = found["lazy"].get<int>();
        made = TJson::array();
        for (int i = 1; i <= n; ++i)
            made.push_back({{"n", i}, {"sub", {{"lazy", n - 1}}}});
        return true;
    };
    // The same data expanded by hand: both items of the outer list carry one sub item, whose own
    // sub is empty. It is rendered without the callback, as the reference.
    const std::string made = R"({"a":[{"n":1,"sub":[{"n":1,"sub":[]}]},{"n":2,"sub":[{"n":1,"sub":[]}]}]})";
    const std::string lazy = R"({"a":{"lazy":2}})";
    for (const std::string tmpl : {"{{a}}", "{{{a}}}", "{{#a}}{{sub}};{{/a}}", "{{{.}}}"})
        EXPECT_EQ(render(tmpl, lazy, options), render(tmpl, made)) << tmpl;
}

// The output handed on in pieces and the rest returned make the text of one
// rendering, whatever the size of the pieces.
TEST(Mustache, flushedPiecesMakeTheWholeText)
{
    const std::string tmpl = "{{#rows}}<{{n}}>{{#-last}}end{{/-last}}{{/rows}}";
    std::string json = R"({"rows":[)";
    // The rows make 2393 characters: 30 for the one-digit numbers, 360 for two digits, 2000 for
    // three and 3 for "end". Sizes 1, 7 and 1000 therefore flush, and a megabyte does not.
    for (int i = 0; i < 500; ++i)
        json += (i ? ",{\"n\":" : "{\"n\":") + std::to_string(i) + "}";
    json += "]}";
    const std::string whole = render(tmpl, json);
    for (const size_t size : {size_t(1), size_t(7), size_t(1000), size_t(1) << 20}) {
        TSynMustacheRenderOptions options;
        options.flushSize = size;
        std::string pieces;
        int count = 0;
        // The callback copies the text without clearing it, so the pieces match the whole only if
        // the renderer empties its buffer after the call.
        options.flush = [&](std::string &out) {
            EXPECT_GE(out.size(), size);
            pieces += out;
            ++count;
        };
        // The append happens after render has returned. By then the flushed pieces are in place,
        // and the unflushed rest goes behind them.
        pieces += render(tmpl, json, options);
        EXPECT_EQ(pieces, whole) << size;
        EXPECT_EQ(count > 0, size < whole.size()) << size;
    }
}

TEST(Mustache, addedHelperIsCalled)
{
    // HelperAdd returns the extended list, which stays in this local variable while its address is
    // in use by the rendering below.
    const TSynMustacheHelpers helpers = TSynMustache::HelperAdd(
        TSynMustache::HelpersGetStandardList(), "twice", [](const TJson &v) { return TJson(v.get<int>() * 2); });
    EXPECT_EQ(TSynMustache::Parse("{{twice n}}")->RenderJSON(R"({"n":21})", nullptr, &helpers), "42");
}

struct ErrorCase
{
    const char *tmpl;
    const char *json;
    const char *message;
};

TEST(Mustache, errorsNameTheirCause)
{
    // Some causes show up while parsing and bad JSON only when rendering, so the check wraps both
    // steps. The self-including partial differs from the tree in the table above: it meets itself
    // with the same data and could not end.
    const ErrorCase cases[] = {
        {"{{=<% %>}}", "{}", "mtSetDelimiter syntax is e.g. {{=<% %>=}}"},
        {"{{=<%%>=}}", "{}", "mtSetDelimiter syntax is e.g. {{=<% %>=}}"},
        {"abc {{name", "{}", "Unfinished {{tag \"{{name\""},
        {"{{ }}", "{}", "Void mtVariable identifier"},
        {"{{# }}x{{/x}}", "{}", "Void mtSection identifier"},
        {"{{#a}}{{/b}}", "{}", "Got {{/b}}, expected {{/a}}"},
        {"{{#a}}x", "{}", "Missing section end {{/a}}"},
        {"x{{/a}}", "{}", "Unexpected section end {{/a}}"},
        {"{{@x:v}}", "{}", "'x' is not a valid integer value"},
        {"{{DateFmt v}}", R"({"v":"2024-01-01"})", "failed to process DateFmt v"},
        {"{{<p}}{{>p}}{{/p}}{{>p}}", "{}", "Partial {{>p}} includes itself without entering other data"},
        {"{{a}}", "{not json", "The data to render is not valid JSON"},
    };
    for (const ErrorCase &c : cases)
        expectRaises<QuelvarException>([&] { render(c.tmpl, c.json); }, QString::fromUtf8(c.message), c.tmpl);
}

} // namespace

namespace {

TEST(MustacheHelpers, standardHelpersByName)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7));
    // The packed time holds the year from bit 26, the month from bit 22, the day from bit 17, the
    // hour from bit 12 and the minute from bit 6. Month and day count from 0, so 2 and 4 stand for
    // 5 March. The year's part needs more than 32 bits.
    const qint64 timeLog = (qint64(2024) << 26) | (qint64(2) << 22) | (qint64(4) << 17) | (14 << 12) | (7 << 6);
    // Days since 30 December 1899, which makes 45356 for this date.
    const int dayNumber = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)));
    const std::string json = R"({"iso":"2024-03-05T14:07:00","day":)" + std::to_string(dayNumber) + R"(,"log":)"
                             + std::to_string(timeLog) + R"(,"o":{"a":[1,"x"]},"e":"ttExplorerFile","w":"*a* +b+ `c`<"})";
    struct Case
    {
        const char *tmpl;
        std::string expected;
    };
    // The expected dates come from StringCollection, so those rows check how the value is decoded,
    // not the date format. ToJSON and WikiToHtml stand in triple braces because double ones would
    // escape their quotes and tags.
    const Case cases[] = {
        {"{{DateTimeToText iso}}", StringCollection->DateTimeShortOracle(moment).toStdString()},
        {"{{DateToText day}}", StringCollection->DateShortOracle(moment).toStdString()},
        {"{{DateFmt iso,\"yyyy/MM/dd\"}}", "2024/03/05"},
        {"{{TimeLogToText log}}", StringCollection->DateTimeShortOracle(moment).toStdString()},
        {"{{{ToJSON o}}}", R"({"a":[1,"x"]})"},
        {"{{JSONQuoteURI \"a b\"}}", "a%20b"},
        {"{{BlobToBase64 \"abc\"}}", "YWJj"},
        {"{{EnumTrimRight e}}", "Explorer"},
        {"{{{WikiToHtml w}}}", "<p><strong>a</strong> <em>b</em> <code>c</code>&lt;</p>"},
        {"{{#Equals day,day}}same{{/Equals}}", "same"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(render(c.tmpl, json), c.expected) << c.tmpl;
    // A new GUID differs from run to run, so only its shape is checked: 32 digits, 4 hyphens and 2
    // braces make 38.
    const std::string guid = render("{{NewGUID .}}", "{}");
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
}

} // namespace
