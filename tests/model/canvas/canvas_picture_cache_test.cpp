// The run's pictures by what they were drawn from: found again by equal keys only,
// bounded, the least recently used let go first.

#include "model/canvas/canvaspicturecache.h"

#include <QColor>

#include <gtest/gtest.h>

namespace picturecachetest {

// A picture of about one megabyte in one colour.
QImage picture(const QColor &color)
{
    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace picturecachetest

using picturecachetest::picture;

TEST(CanvasPictureCache, FindsByEqualKeysAndLetsTheLeastRecentlyUsedGo)
{
    TCanvasPictureCache cache;
    const QImage red = picture(Qt::red);
    cache.keep("red", red);
    EXPECT_EQ(cache.picture("red"), red);
    EXPECT_TRUE(cache.picture("re").isNull());
    EXPECT_TRUE(cache.picture("red ").isNull());

    // Neither an empty key nor a null picture is kept.
    cache.keep(QByteArray(), picture(Qt::blue));
    EXPECT_TRUE(cache.picture(QByteArray()).isNull());
    cache.keep("null", QImage());
    EXPECT_TRUE(cache.picture("null").isNull());

    // A key kept already keeps its first picture.
    cache.keep("red", picture(Qt::green));
    EXPECT_EQ(cache.picture("red"), red);

    // Many more pictures than the cache holds: "red", used all along, stays; the first
    // of the others are let go.
    for (int i = 0; i < 40; ++i) {
        cache.keep(QByteArray::number(i), picture(QColor::fromHsv(i * 9, 255, 255)));
        EXPECT_EQ(cache.picture("red"), red) << i;
    }
    EXPECT_TRUE(cache.picture("0").isNull());
    EXPECT_EQ(cache.picture("39"), picture(QColor::fromHsv(39 * 9, 255, 255)));
}
