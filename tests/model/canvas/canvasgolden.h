#pragma once

// Rendered pictures against reviewed ones kept beside the tests. Run with
// QUELVAR_UPDATE_GOLDEN=1 to write the pictures again.

#include <QImage>
#include <QString>

#include <cstdlib>

#include <gtest/gtest.h>

namespace canvastest {

// Pixels whose channels differ by more than a rounding step.
inline int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                std::abs(qBlue(p) - qBlue(q)) > 8)
                ++count;
        }
    return count;
}

// name is a file below tests/model/canvas/golden.
inline void expectMatchesGolden(const QImage &render, const QString &name)
{
    const QString path = QStringLiteral(QUELVAR_SOURCE_DIR "/tests/model/canvas/golden/") + name;
    if (qEnvironmentVariableIsSet("QUELVAR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(render.save(path, "PNG"));
        return;
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(golden.isNull()) << "missing " << name.toStdString();
    ASSERT_EQ(render.size(), golden.size()) << name.toStdString();
    // Text edges may shift by a shade between font library versions; shapes may not.
    EXPECT_LE(differingPixels(render, golden), render.width() * render.height() / 200) << name.toStdString();
}

} // namespace canvastest
