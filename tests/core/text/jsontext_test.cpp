/*
 * Compares AppendJSONString, byte for byte, with the compact dump of nlohmann::json for a table of
 * texts, so the library serves as the reference and no escaped output is written by hand.
 */
#include "text_test_support.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>

namespace {

// What the JSON library's compact dump writes for the text's UTF-8 form.
QByteArray libraryDump(const QString &text)
{
    // An indent of -1 gives one line, ensure_ascii false keeps non-ASCII characters as UTF-8, and
    // the replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    return QByteArray::fromStdString(
        nlohmann::json(text.toStdString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

TEST(JsonText, StringsAreWrittenAsTheLibraryDumpsThem)
{
    struct Case
    {
        const char *name;
        QString text;
    };
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QString manyEscapes;
    // A round adds three units that need 6 + 2 + 2 = 10 bytes once escaped, so 40 rounds turn 120
    // units into 400 bytes, more than three bytes a unit (360).
    for (int i = 0; i < 40; ++i)
        manyEscapes += QStringLiteral("\x01\"\\");
    const Case cases[] = {
        {"empty", QString()},
        {"plain", QStringLiteral("  SELECT name FROM customer;")},
        {"quote and backslash", QStringLiteral("a \"b\" c\\d")},
        {"every control character", controls},
        {"delete stays", QStringLiteral("a\x7F" "b")},
        {"two-byte and three-byte characters", QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBF")},
        {"hit markers of the private use area", QString(QChar(0xE000)) + QStringLiteral("hit") + QChar(0xE001)},
        {"a pair of surrogates", QString::fromUtf8("x\xF0\x9F\x98\x80y")},
        {"a surrogate without its pair", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")},
        {"escapes that outgrow the room of three bytes a unit", manyEscapes + QStringLiteral("\xE9\xE9\xE9")},
        {"escapes at the end", QStringLiteral("abc\n\n\n\n\n\n\n\n\t")},
    };
    for (const Case &c : cases) {
        // Starting with content shows that the function appends and leaves earlier bytes alone.
        QByteArray out("prefix");
        AppendJSONString(out, c.text);
        EXPECT_EQ(out, QByteArray("prefix") + libraryDump(c.text)) << c.name;
    }
}
