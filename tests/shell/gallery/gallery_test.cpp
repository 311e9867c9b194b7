// The gallery: every painted control in its states, side by side, written to
// "screenshots/controls.png" below the build folder for a person to look at.
#include "shared_resources/formsharedcomponents.h"
#include "shell/controls/glowbutton.h"
#include "shell/controls/menuband.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/controls/zemusynedit.h"
#include "shell/framework/applicationmodule.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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

    void save(const std::function<void()> &whileShown)
    {
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.activateWindow();
        // Without a window manager the window may never become active; the
        // picture is taken either way.
        (void)QTest::qWaitForWindowActive(&m_window);
        whileShown();
        QCoreApplication::processEvents();
        const QString folder = QStringLiteral(QUELVAR_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/controls.png");
        ASSERT_TRUE(m_window.grab().save(file));
        std::printf("gallery: %s\n", qPrintable(file));
    }

    QWidget m_window;
    std::vector<std::unique_ptr<TMenuSideBarItem>> m_items;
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
    TVistaButton *hot = nullptr;
    TVistaButton *focused = nullptr;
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
        case 2: hot = button; break;
        case 7: button->setTabStop(true), focused = button; break;
        default: break;
        }
        x += 108;
    }

    // The menu band with three glow buttons (the middle one with a menu) and its titles.
    auto *band = new TMenuBackgroundControl(&m_window);
    band->setGeometry(10, 150, 880, 81);
    band->setImageList(&shared.ilApplicationMenuImages());
    band->setImageListGlow(&shared.ilApplicationMenuImagesGlow());
    band->setImageListDisabled(&shared.ilApplicationMenuImagesDisabled());
    band->setTitle(QStringLiteral("Power Search"));
    band->setTitle2(QStringLiteral("(Simple)"));
    band->setTitle3(QStringLiteral("emp.fmb"));
    band->setSubTitle(QStringLiteral("Search code, properties and object names."));
    band->setSubTitle2(QStringLiteral("A second line of help."));
    const char *bandActions[] = {"Run", "Options", "Help"};
    const int bandImages[] = {4, 2, 1};
    for (int i = 0; i < 3; ++i) {
        auto *action = new QAction(QLatin1String(bandActions[i]), band);
        SetActionImageIndex(action, bandImages[i]);
        if (i == 2)
            action->setEnabled(false);
        TBackButtonItem *button = band->AddButton(action, i == 1 ? QList<QAction *>{entry, nullptr, entry} : QList<QAction *>{},
                                                  true, &shared.ilApplicationGlyphs());
        if (i == 1)
            button->setDown(true);  // with a menu: no pressed look
    }

    // The side bar: a normal, a selected and a pointer entry, and the exit entry.
    auto *bar = new TMenuSideBar(&m_window);
    bar->setGeometry(10, 240, 200, 450);
    const char *entries[] = {"Simple search", "Multi search", "Replace", "Regular expression"};
    for (int i = 0; i < 4; ++i) {
        auto item = std::make_unique<TMenuSideBarItem>();
        item->Caption = QLatin1String(entries[i]);
        item->ImageIndex = i + 1;
        bar->AddItem(item.get());
        m_items.push_back(std::move(item));
    }
    bar->setSelectedIndex(1);
    bar->setCanExit(true);

    // The editor with an SQL text, scrolled so that the ruler shows numbers and ticks.
    auto *editor = new TZEMUSynEdit(&m_window);
    editor->setGeometry(230, 240, 420, 300);
    QString sql;
    for (int i = 1; i <= 40; ++i)
        sql += QStringLiteral("SELECT ename, sal FROM emp WHERE deptno = %1; -- line %1\n").arg(i);
    editor->setLexer(new TOracleSqlLexer(editor));
    editor->setText(sql);
    editor->setFirstVisibleLine(5);
    editor->setCursorPosition(12, 4);

    // A painted panel tinted over its parent, and the popup menu opened.
    auto *tint = new GradientPanel(GradientPanel::Tint, &m_window);
    tint->setGeometry(670, 240, 200, 100);
    tint->setColor1(0x00A0FF);
    tint->setOpacity(128);

    save([&] {
        focused->setFocus();
        // The pointer over a side-bar entry; the "Hot" button told of a pointer move.
        QTest::mouseMove(bar, QPoint(60, 15 + 2 * 40 + 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), hot->mapToGlobal(QPointF(20, 10)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(hot, &move);
    });
}
