#include "model/diff/lineinterner.h"

#include <gtest/gtest.h>

#include <QStringList>

// Starting small, the table grows many times; every line keeps its id throughout.
TEST(LineInterner, KeepsIdsWhileGrowing)
{
    QStringList texts;
    for (int i = 0; i < 500; ++i)
        texts << QStringLiteral("line %1").arg(i);
    texts << QString() << QStringLiteral("LINE 1");

    diffcore::LineInterner interner(1);
    std::vector<int> first;
    for (const QString &text : texts)
        first.push_back(interner.id(text));
    EXPECT_EQ(interner.idCount(), int(texts.size()) + 1);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1); // 0 stays free for empty rows

    std::vector<QStringView> views(texts.begin(), texts.end());
    std::vector<int> again;
    interner.appendIds(views, again);
    EXPECT_EQ(again, first);
    EXPECT_EQ(interner.idCount(), int(texts.size()) + 1);
}
