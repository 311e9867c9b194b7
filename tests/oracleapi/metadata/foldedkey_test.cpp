// The look-up keys fold ASCII names without Qt's tables and must file every text
// exactly where Qt's case folding does.

#include "oracleapi/metadata/foldedkey.h"

#include <QString>

#include <gtest/gtest.h>

TEST(FoldedKey, FoldsAsQtDoesForAsciiAndOtherTexts)
{
    for (const char16_t *text : {u"", u"D2FP_NAME", u"d2fp_name", u"D2fp_Name_2", u"already lower", u"[]@`{}^_",
                                 u"Größe", u"ÄRGER_ß", u"İstanbul", u"ΣΊΣΥΦΟΣ", u"Mixed Ä and A"}) {
        const QString value = QString::fromUtf16(text);
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(FoldedKey(value), value.toCaseFolded());
        EXPECT_EQ(FoldedConstantKey(value), value.toUpper().toCaseFolded());
    }
}
