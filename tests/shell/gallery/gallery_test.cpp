// The gallery: every painted control in its states, side by side, written to
// "screenshots/controls.png" below the build folder for a person to look at.
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A panel that shows one of the base's gradients.
class GradientPanel : public TOwnerDrawPanel
{
public:
    enum Kind { Win, Glass, Vista, Tint };
    GradientPanel(Kind kind, QWidget *parent) : TOwnerDrawPanel(parent), m_kind(kind) {}

protected:
    void DrawPanel(QPainter &canvas) override
    {
        switch (m_kind) {
        case Win: WinGradient(canvas); break;
        case Glass: GlassGradient(canvas); break;
        case Vista: VistaGradient(canvas); break;
        case Tint: Alpha(nullptr, canvas); break;
        }
        canvas.setPen(Qt::black);
        DrawArc(canvas, width() - 20, 20, 12, 0, 270);
        DrawDottedLine(canvas, QPoint(5, height() - 5), QPoint(width() - 5, height() - 5));
    }

private:
    Kind m_kind;
};

QLabel *caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->move(x, y);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

class Gallery : public ::testing::Test
{
protected:
    Gallery()
    {
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        m_window.setPalette(palette);
        m_window.setAutoFillBackground(true);
        m_window.resize(900, 700);
    }

    void save()
    {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/controls.png");
        ASSERT_TRUE(m_window.grab().save(file));
        std::printf("gallery: %s\n", qPrintable(file));
    }

    QWidget m_window;
};

TEST_F(Gallery, Controls)
{
    TFormSharedComponents &shared = FormSharedComponents();

    // Painted panel gradients.
    const GradientPanel::Kind kinds[] = {GradientPanel::Win, GradientPanel::Glass, GradientPanel::Vista,
                                         GradientPanel::Tint};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new GradientPanel(kinds[i], &m_window);
        panel->setGeometry(10 + i * 130, 10, 120, 60);
        panel->setColor1(i == 3 ? 0x0000FF : 0xF0E0D0);
        panel->setColor2(0x806040);
        panel->setOpacity(96);
    }

    // Vista buttons: flat idle, not flat, hot, down, disabled, titled, drop-down, focused.
    auto *menu = new TPopupMenuX(&m_window);
    auto *entry = new QAction(QStringLiteral("Entry"), menu);
    menu->AddItem(entry);
    const struct
    {
        const char *caption;
        int state;
    } buttons[] = {{"Flat", 0},     {"Raised", 1}, {"Hot", 2},       {"Down", 3},
                   {"Disabled", 4}, {"Titled", 5}, {"Drop-down", 6}, {"Focused", 7}};
    int x = 10;
    for (const auto &b : buttons) {
        auto *button = new TVistaButton(&m_window);
        button->setGeometry(x, 90, 100, 40);
        button->setCaption(QLatin1String(b.caption));
        button->setImages(&shared.ilApplicationGlyphs());
        button->setImageIndex(b.state + 3);
        switch (b.state) {
        case 1: button->setFlat(false); break;
        case 3: button->setDown(true); break;
        case 4: button->setEnabled(false); break;
        case 5: button->setCaptionTitle(QStringLiteral("Title")); button->setFlat(false); break;
        case 6: button->setDropDownMenu(menu); button->setFlat(false); break;
        case 7: button->setTabStop(true); break;
        default: break;
        }
        x += 108;
        if (b.state == 2)
            button->setDown(true), button->setDown(false);
    }
    save();
}
