#pragma once

#include "test_support.h"

#include <QColor>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace controlstest {

using testsupport::expectRaises;

// The colour of the window the controls under test sit on.
inline const QColor HostColour(10, 20, 30);

// A shown top-level window filled with HostColour, so that a control's parent image
// is known pixel for pixel.
class HostWindow : public ::testing::Test
{
protected:
    HostWindow()
    {
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, HostColour);
        m_window.setPalette(palette);
        m_window.setAutoFillBackground(true);
        m_window.resize(400, 300);
    }

    void show()
    {
        m_window.show();
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    QWidget m_window;
};

} // namespace controlstest
