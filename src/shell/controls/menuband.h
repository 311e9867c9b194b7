#pragma once

#include "shell/controls/glowbutton.h"
#include "shell/controls/menuanimator.h"
#include "shell/controls/ownerdrawpanel.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QAction;
class QPushButton;
class TImageList;
class TMenuSideBarItem;

// A button of the menu band, with the actions of its drop-down menu.
class TBackButtonItem : public TGlowButton
{
    Q_OBJECT

public:
    using TGlowButton::TGlowButton;
    QList<QPointer<QAction>> PopupMenuActions;
};

// The fading balloon in which the band's buttons show their hints: a 230 x 61
// window cut to the balloon's shape, its opacity doubling every 20 ms from 1 to
// 128 and then 255, sliding down while it fades in.
class TMyHintWindow : public QWidget
{
    Q_OBJECT

public:
    TMyHintWindow();

    // Shows text for the screen rectangle's top-left.
    void ActivateHint(const QRect &rect, const QString &text);
    int CurrentAlpha() const { return m_currAlpha; }
    QString Text() const { return m_text; }
    // The balloon picture: key colour $010101 fully transparent, everything else opaque.
    QImage BalloonImage() const;
    // One step of the fade.
    void Tick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // How far the balloon has slid down.
    int Slide() const;
    // Shapes, fades and paints the window for the current step.
    void showStep();

    QString m_text;
    int m_currAlpha = 1;
    QTimer m_timer;
};

// The dark striped band at the top of a main window: the page's titles at the left,
// large glowing buttons at the right, each bound to an action and optionally opening
// a drop-down menu of further actions.
class TMenuBackgroundControl : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    explicit TMenuBackgroundControl(QWidget *parent = nullptr);
    ~TMenuBackgroundControl() override;

    QString Title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    QString Title2() const { return m_title2; }
    void setTitle2(const QString &value) { m_title2 = value; }
    QString Title3() const { return m_title3; }
    void setTitle3(const QString &value) { m_title3 = value; }
    QString SubTitle() const { return m_subTitle; }
    void setSubTitle(const QString &value) { m_subTitle = value; }
    QString SubTitle2() const { return m_subTitle2; }
    void setSubTitle2(const QString &value) { m_subTitle2 = value; }

    const TImageList *ImageList() const { return m_imageList; }
    void setImageList(const TImageList *value);
    const TImageList *ImageListGlow() const { return m_imageListGlow; }
    void setImageListGlow(const TImageList *value);
    const TImageList *ImageListDisabled() const { return m_imageListDisabled; }
    void setImageListDisabled(const TImageList *value);

    bool Expandable() const { return m_expandable; }
    void setExpandable(bool value);
    bool IsAnimating() const { return !m_animator->CanAnimate(); }
    TMenuAnimator &Animator() { return *m_animator; }

    const QList<TBackButtonItem *> &MenuButtons() const { return m_menuButtons; }
    // Adds a button for action at the right; with popup actions it opens a menu of them
    // (a null action is a separator).
    TBackButtonItem *AddButton(QAction *Action, const QList<QAction *> &PopupActions, bool ShowCheckMarks,
                               const TImageList *PopupImages);
    void Clear();
    // The height animation of the hidden expand button: 300 pixels up or down.
    void ToggleHeight();

    // The balloon that shows the buttons' hints (created on first use).
    TMyHintWindow *HintWindow() const { return m_hint; }

protected:
    void DrawPanel(QPainter &canvas) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButtons();

    QString m_subTitle2, m_title2, m_title3, m_subTitle, m_title;
    const TImageList *m_imageList = nullptr;
    const TImageList *m_imageListGlow = nullptr;
    const TImageList *m_imageListDisabled = nullptr;
    QList<TBackButtonItem *> m_menuButtons;
    bool m_expandable = false;
    QPushButton *m_expandButton = nullptr;
    TMenuAnimator *m_animator = nullptr;
    QPointer<TMyHintWindow> m_hint;
};

// The dark bar at the left of a main window listing the module's side-bar entries,
// one selected, with an optional "Back to main screen ..." entry at the bottom. The
// entries belong to their module: the bar never frees one.
class TMenuSideBar : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    // The pointer entry of the exit entry.
    static constexpr int ExitEntry = 1000;

    explicit TMenuSideBar(QWidget *parent = nullptr);

    int SelectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int value);
    int MouseOverIndex() const { return m_mouseOverIndex; }
    bool CanExit() const { return m_canExit; }
    void setCanExit(bool value);
    int MenuItemHeight() const { return m_menuItemHeight; }
    void setMenuItemHeight(int value);
    int MenuItemTop() const { return m_menuItemTop; }
    void setMenuItemTop(int value);

    void AddItem(TMenuSideBarItem *Item);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TMenuSideBarItem *Item(int i) const { return m_items.value(i); }
    // Replaces an entry; the replaced one stays its module's.
    void SetItem(int i, TMenuSideBarItem *Item);

    // Entry i's rectangle, right and bottom exclusive.
    QRect EntryRect(int i) const;
    // The exit entry's rectangle: after the last entry, moved down to end at the
    // bar's bottom when it ends above it.
    QRect ExitRect() const;
    // The entry under y: its index, ExitEntry, or -1.
    int EntryAt(int y) const;

signals:
    void OnMenuItemClick(int Index);

protected:
    void DrawPanel(QPainter &canvas) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum EntryState { esNormal, esPointer, esSelected };
    void drawEntry(QPainter &canvas, const QRect &r, const QString &caption, int imageIndex, EntryState state);

    int m_selectedIndex = -1;
    int m_mouseOverIndex = -1;
    QImage m_bottomPic;
    QImage m_glowImage;
    QList<TMenuSideBarItem *> m_items;
    int m_menuItemHeight = 40;
    int m_menuItemTop = 15;
    bool m_canExit = false;
};

// A see-through panel that paints nothing and lets every click through to what is
// below it.
class TTransparentPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TTransparentPanel(QWidget *parent = nullptr);
};

// The stripes of the band: rows and colour of stripe a of n.
struct TBandStripe
{
    int top;
    int bottom;  // exclusive
    QRgb colour;
};
QList<TBandStripe> MenuBandStripes(int height);
QList<TBandStripe> SideBarStripes();
