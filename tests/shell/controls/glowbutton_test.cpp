// The glow button: which image it shows where, and its menu on real widgets.
#include "controls_test_support.h"

#include "shared_resources/imagelist.h"
#include "shell/controls/glowbutton.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using controlstest::HostColour;
using controlstest::HostWindow;

namespace {

QImage solid(QRgb colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class GlowButtonTest : public HostWindow
{
protected:
    GlowButtonTest()
    {
        m_normal.Add(solid(qRgb(255, 0, 0)));
        m_normal.Add(solid(qRgb(255, 0, 0)));
        m_glow.Add(solid(qRgb(0, 255, 0)));
        m_disabled.Add(solid(qRgb(0, 0, 255)));
        m_disabled.Add(solid(qRgb(0, 0, 255)));
        m_button.setGeometry(10, 10, 40, 40);
        m_button.setImages(&m_normal);
        m_button.setImagesGlow(&m_glow);
        m_button.setImageIndex(0);
    }

    // The colour at the glyph's top-left corner, and at the same place 3 pixels lower.
    QRgb at(int dy) { return m_button.ButtonImage().pixel(16, 16 + dy); }

    TImageList m_normal{8, 8};
    TImageList m_glow{8, 8};
    TImageList m_disabled{8, 8};
    TGlowButton m_button{&m_window};
};

TEST_F(GlowButtonTest, ImagesByState)
{
    // Idle: the normal image three pixels below the glyph place.
    EXPECT_EQ(at(0), HostColour.rgb());
    EXPECT_EQ(at(3), qRgb(255, 0, 0));
    EXPECT_EQ(m_button.GlyphPosition(), QPoint(16, 16));
    // Lit: the glow image at the glyph place.
    m_button.setDown(true);
    EXPECT_EQ(m_button.ButtonImage().pixel(17, 17), qRgb(0, 255, 0));
    m_button.setDown(false);
    // A glow list too short for the index: the normal image.
    m_button.setImageIndex(1);
    m_button.setDown(true);
    EXPECT_EQ(m_button.ButtonImage().pixel(17, 20), qRgb(255, 0, 0));
    m_button.setDown(false);
    // Disabled with a disabled list: that list's image, three pixels lower.
    m_button.setImageIndex(0);
    m_button.setEnabled(false);
    m_button.setImagesDisabled(&m_disabled);
    EXPECT_EQ(at(3), qRgb(0, 0, 255));
    // Without one: the normal image greyed.
    m_button.setImagesDisabled(nullptr);
    const QRgb greyed = at(3);
    EXPECT_NE(greyed, qRgb(255, 0, 0));
    EXPECT_NE(greyed, HostColour.rgb());
}

TEST_F(GlowButtonTest, ActionGivesImageIndexAndHint)
{
    QAction action(QStringLiteral("Open"));
    SetActionImageIndex(&action, 1);
    m_button.setAction(&action);
    EXPECT_EQ(m_button.ImageIndex(), 1);
    EXPECT_EQ(m_button.Caption(), QLatin1String("Open"));
    EXPECT_EQ(m_button.toolTip(), QLatin1String("Open"));
    action.setText(QStringLiteral("Close"));
    EXPECT_EQ(m_button.toolTip(), QLatin1String("Close"));
}

TEST_F(GlowButtonTest, MenuOpensOncePerPressAndKeepsThePressedLookUntilItCloses)
{
    show();
    TPopupMenuX menu;
    QAction entry(QStringLiteral("Entry"));
    menu.AddItem(&entry);
    m_button.setDropDownMenu(&menu);
    QSignalSpy popups(&m_button, &TGlowButton::OnPopup);
    QSignalSpy clicks(&m_button, &TGlowButton::OnClick);
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    QTRY_VERIFY(menu.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(popups.count(), 1);
    EXPECT_TRUE(m_button.ButtonDown());
    menu.close();
    EXPECT_FALSE(m_button.ButtonDown());
    // Pressed again, it opens again.
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(menu.isVisible());
    EXPECT_EQ(popups.count(), 2);
    menu.close();
}

TEST_F(GlowButtonTest, KeysClickWithoutAMenu)
{
    m_button.setTabStop(true);
    show();
    m_button.setFocus();
    QSignalSpy clicks(&m_button, &TGlowButton::OnClick);
    QTest::keyClick(&m_button, Qt::Key_Return);
    QTest::keyClick(&m_button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
}
