/*
 * Draws marked-up strings into a small in-memory image and judges the result by the colours of its
 * pixels. The tests build their input by joining plain text with marker characters, paint it, and
 * then count the pixel columns in a range that hold a given kind of colour. Ranges come from the
 * metrics of the font used for painting, so expected positions follow the glyph widths of the
 * machine. Colour tests are loose thresholds, which leaves room for smoothed glyph edges.
 */
#include "core_gui/highlight/drawhighlightedtext.h"

#include "core/plsql/highlightmarkers.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

QString marked(std::initializer_list<QString> parts)
{
    QString s;
    for (const QString &p : parts)
        s += p;
    return s;
}

const QString kHit = QChar(HighlightMarker::HitStart);
const QString kHitEnd = QChar(HighlightMarker::HitEnd);
const QString kKeyword = QChar(HighlightMarker::Keyword);
const QString kNumber = QChar(HighlightMarker::Number);
const QString kComment = QChar(HighlightMarker::Comment);
const QString kEnd = QChar(HighlightMarker::TokenEnd);

struct Canvas
{
    QImage image{240, 24, QImage::Format_ARGB32};
    QFont font{QStringLiteral("DejaVu Sans"), 12};

    Canvas() { image.fill(Qt::white); }

    void draw(const QRect &rect, const QString &s)
    {
        QPainter painter(&image);
        painter.setFont(font);
        DrawHighlightedText(rect, painter, s, false);
    }

    // Columns [from, to) that hold a pixel for which the test holds.
    template<typename Test>
    int columnsWith(int from, int to, Test test) const
    {
        // Counts a column once however many of its pixels match, hence the break: the result is a
        // width, not an area, and cannot exceed to - from.
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (test(image.pixelColor(x, y))) {
                    ++count;
                    break;
                }
        return count;
    }
};

bool yellow(const QColor &c)
{
    // White fails on its blue of 255, so the empty canvas does not count as highlighted.
    return c.red() > 200 && c.green() > 200 && c.blue() < 60;
}

bool reddish(const QColor &c)
{
    // The upper bound on green keeps the yellow background from passing as red text.
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

bool greenish(const QColor &c)
{
    return c.green() > 60 && c.red() < 60 && c.blue() < 60;
}

bool inked(const QColor &c)
{
    return c != QColor(Qt::white);
}

} // namespace

TEST(DrawHighlightedText, HitsGetAYellowBackgroundExactlyWhereTheyAre)
{
    Canvas canvas;
    canvas.draw(QRect(0, 0, 240, 24), marked({QStringLiteral("ab"), kHit, QStringLiteral("cd"), kHitEnd, QStringLiteral("ef")}));
    const QFontMetrics metrics(canvas.font);
    const int start = metrics.horizontalAdvance(QStringLiteral("ab"));
    const int end = start + metrics.horizontalAdvance(QStringLiteral("cd"));
    EXPECT_EQ(canvas.columnsWith(0, start, yellow), 0);
    // Glyph strokes cover part of the background, so more than half the width is asked for, not
    // the full width.
    EXPECT_GT(canvas.columnsWith(start, end, yellow), (end - start) / 2);
    // Starts one column late to allow for a glyph edge or rounding at the end of the hit.
    EXPECT_EQ(canvas.columnsWith(end + 1, 240, yellow), 0);
}

TEST(DrawHighlightedText, TokenKindsKeepTheirColourInsideAHit)
{
    Canvas canvas;
    // A hit inside a number: all three parts red, the middle one on yellow.
    canvas.draw(QRect(0, 0, 240, 24), marked({kNumber, QStringLiteral("12"), kHit, QStringLiteral("3"), kHitEnd,
                                              QStringLiteral("45"), kEnd, QStringLiteral(" "), kComment,
                                              QStringLiteral("--x"), kEnd}));
    const QFontMetrics metrics(canvas.font);
    const int numberEnd = metrics.horizontalAdvance(QStringLiteral("12345"));
    EXPECT_GT(canvas.columnsWith(0, numberEnd, reddish), 0);
    // Looks at the columns of "45" alone, which follow HitEnd but precede TokenEnd.
    EXPECT_GT(canvas.columnsWith(metrics.horizontalAdvance(QStringLiteral("123")), numberEnd, reddish), 0)
        << "the number's colour holds after the hit";
    EXPECT_GT(canvas.columnsWith(numberEnd, 240, greenish), 0);
    EXPECT_EQ(canvas.columnsWith(numberEnd, 240, reddish), 0);
}

TEST(DrawHighlightedText, KeywordsAreBold)
{
    Canvas plain, bold;
    plain.draw(QRect(0, 0, 240, 24), QStringLiteral("begin"));
    bold.draw(QRect(0, 0, 240, 24), marked({kKeyword, QStringLiteral("begin"), kEnd}));
    // Bold strokes are wider, so the same word must touch more columns.
    EXPECT_GT(bold.columnsWith(0, 240, inked), plain.columnsWith(0, 240, inked));
}

TEST(DrawHighlightedText, StaysInsideTheRectangleAndRestoresThePainter)
{
    Canvas canvas;
    // Uses its own painter instead of draw(), because the pen and font must be inspected after the
    // calls.
    QPainter painter(&canvas.image);
    painter.setFont(canvas.font);
    painter.setPen(Qt::blue);
    // 200 wide letters far exceed the 30 pixel rectangles, so drawing without clipping would spill
    // into the gaps checked below.
    const QString longText = marked({kHit, QString(200, QLatin1Char('W')), kHitEnd});
    DrawHighlightedText(QRect(10, 0, 30, 24), painter, longText, false);
    DrawHighlightedText(QRect(60, 0, 30, 24), painter, longText, true);
    DrawHighlightedText(QRect(100, 0, 30, 24), painter, QString(), false);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
    EXPECT_FALSE(painter.font().bold());
    painter.end();
    EXPECT_EQ(canvas.columnsWith(0, 10, inked), 0);
    EXPECT_EQ(canvas.columnsWith(40, 60, inked), 0);
    EXPECT_EQ(canvas.columnsWith(90, 240, inked), 0);
    // The rectangle covers columns 10 to 39, and each of the 30 must show some yellow.
    EXPECT_EQ(canvas.columnsWith(10, 40, yellow), 30);
}
