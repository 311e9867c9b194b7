// The glow button: which image it shows where, and its menu on real widgets.
#include "controls_test_support.h"

#include "shared_resources/imagelist.h"
#include "shell/controls/glowbutton.h"

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

using controlstest::HostColour;
using controlstest::HostWindow;

namespace {

// One opaque colour throughout, so a single pixel tells which image was drawn.
QImage solid(QRgb colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Each list has its own colour: red for normal, green for glow, blue for disabled. The glow list
// has one image where the others have two, so index 1 exists in the normal list but not in the
// glow list.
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
        // An 8-pixel glyph centred in 40 pixels starts at (40 - 8) / 2 = 16, which is where at()
        // reads.
        m_button.setGeometry(10, 10, 40, 40);
        m_button.setImages(&m_normal);
        m_button.setImagesGlow(&m_glow);
        m_button.setImageIndex(0);
    }

    // The colour at the glyph's top-left corner, and at the same place 3 pixels lower.
    QRgb at(int dy) { return m_button.ButtonImage().pixel(16, 16 + dy); }

    // The button is given pointers to these lists, so they are declared before it and destroyed
    // after it.
    TImageList m_normal{8, 8};
    TImageList m_glow{8, 8};
    TImageList m_disabled{8, 8};
    TGlowButton m_button{&m_window};
};

TEST_F(GlowButtonTest, ImagesByState)
{
    // Idle: the normal image three pixels below the glyph place.
    EXPECT_EQ(at(0), HostColour.rgb());
    // Row 16 still shows the window and row 19 the image, which places the idle glyph three pixels
    // down.
    EXPECT_EQ(at(3), qRgb(255, 0, 0));
    EXPECT_EQ(m_button.GlyphPosition(), QPoint(16, 16));
    // Lit: the glow image at the glyph place.
    m_button.setDown(true);
    EXPECT_EQ(m_button.ButtonImage().pixel(17, 17), qRgb(0, 255, 0));
    m_button.setDown(false);
    // A glow list too short for the index: the normal image.
    m_button.setImageIndex(1);
    m_button.setDown(true);
    // Row 20 lies inside the glyph whether it starts at row 16 or at row 19, so this checks the
    // image and not its offset.
    EXPECT_EQ(m_button.ButtonImage().pixel(17, 20), qRgb(255, 0, 0));
    m_button.setDown(false);
    // Disabled with a disabled list: that list's image, three pixels lower.
    m_button.setImageIndex(0);
    m_button.setEnabled(false);
    m_button.setImagesDisabled(&m_disabled);
    EXPECT_EQ(at(3), qRgb(0, 0, 255));
    // Without one: the normal image greyed.
    m_button.setImagesDisabled(nullptr);
    // The exact grey is left open: it only has to differ from the red image and from the bare
    // window.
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
    // The button has to follow changes made to the action after it was assigned.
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
    // Waits for the menu, which need not be open as soon as the mouse events return.
    QTRY_VERIFY(menu.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(popups.count(), 1);
    // The mouse button is already released here, so it is the open menu that keeps the button
    // down.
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
    // The window is shown and active before the button takes the focus, so that the keys reach a
    // focused button.
    m_button.setTabStop(true);
    show();
    m_button.setFocus();
    QSignalSpy clicks(&m_button, &TGlowButton::OnClick);
    QTest::keyClick(&m_button, Qt::Key_Return);
    QTest::keyClick(&m_button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
}

namespace {

// Pixels of the button's picture brighter than the host window and its images.
int brightPixels(const QImage &image)
{
    // The limit of 150 separates the caption from the rest: by qGray() the window colour is about
    // 18 and the red image 87, while the 0xE8E8E8 text is 232.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 150)
                ++count;
    return count;
}

int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                ++count;
    return count;
}

} // namespace

TEST_F(GlowButtonTest, ACaptionIsDrawnBesideItsPictureAndAloneWithoutOne)
{
    m_button.setGeometry(10, 10, 80, 81);
    m_button.setFontColor(0xE8E8E8);
    // The normal list has two images, so index 7 counts as no picture, just as -1 does.
    const struct {
        const char *what;
        int imageIndex;
        const char *caption;
        bool glyph;
        bool text;
    } cases[] = {
        {"no picture: the caption", -1, "File Functions", false, true},
        {"an index past the list: the caption", 7, "Display Options", false, true},
        {"picture and caption: both", 0, "Help", true, true},
        {"picture without a caption: the picture", 0, "", true, false},
        {"neither: nothing", -1, "", false, false},
    };
    for (const auto &c : cases) {
        m_button.setImageIndex(c.imageIndex);
        m_button.setCaption(QLatin1String(c.caption));
        EXPECT_EQ(m_button.HasPicture(), c.glyph) << c.what;
        const QImage image = m_button.ButtonImage();
        EXPECT_EQ(pixelsOf(image, qRgb(255, 0, 0)) > 0, c.glyph) << c.what;
        EXPECT_EQ(brightPixels(image) > 20, c.text) << c.what;
        if (!c.glyph && !c.text) {
            // Every one of the 80 * 81 = 6480 pixels has to show the window's colour, so not even
            // a frame may be drawn.
            EXPECT_EQ(pixelsOf(image, HostColour.rgb()), 80 * 81) << c.what;
        }
    }
}

TEST_F(GlowButtonTest, ACaptionWithoutAPictureLightsUnderThePointer)
{
    m_button.setGeometry(10, 10, 80, 81);
    m_button.setFontColor(0xE8E8E8);
    m_button.setImageIndex(-1);
    m_button.setCaption(QStringLiteral("Functions"));
    // Kept as a picture of its own, so that the pressed and the disabled look can both be compared
    // with it.
    const QImage idle = m_button.ButtonImage();
    m_button.setDown(true);
    const QImage pressed = m_button.ButtonImage();
    m_button.setDown(false);
    EXPECT_NE(idle, pressed);
    m_button.setEnabled(false);
    EXPECT_NE(m_button.ButtonImage(), idle);
}

TEST_F(GlowButtonTest, TheLetterOfTheAltShortcutIsUnderlined)
{
    // The first letter that matches the key gets the mark. Nothing is marked when the caption
    // lacks the letter, as with Alt+F on "Help", or when the shortcut uses Ctrl or is empty. A
    // caption with its own "&" stays as it is, even if the key is another letter.
    const struct {
        const char *caption;
        QKeySequence key;
        const char *shown;
    } cases[] = {
        {"File Functions", QKeySequence(Qt::ALT | Qt::Key_F), "&File Functions"},
        {"Display Options", QKeySequence(Qt::ALT | Qt::Key_O), "Display &Options"},
        {"Help", QKeySequence(Qt::ALT | Qt::Key_F), "Help"},
        {"Run", QKeySequence(Qt::CTRL | Qt::Key_R), "Run"},
        {"Run", QKeySequence(), "Run"},
        {"&Ok", QKeySequence(Qt::ALT | Qt::Key_K), "&Ok"},
    };
    for (const auto &c : cases) {
        QAction action(QLatin1String(c.caption));
        action.setShortcut(c.key);
        m_button.setAction(&action);
        EXPECT_EQ(m_button.MnemonicCaption(), QLatin1String(c.shown)) << c.caption;
        // The action lives for one round only, so the button lets go of it before it is destroyed.
        m_button.setAction(nullptr);
    }
}
