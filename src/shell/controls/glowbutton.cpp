#include "shell/controls/glowbutton.h"

#include "shared_resources/imagelist.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/controls/vclfont.h"

#include <QAction>
#include <QCursor>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

TGlowButton::TGlowButton(QWidget *parent)
    : TPaintedButton(parent, false), m_font(VclFont(QStringLiteral("Tahoma"), 8))
{
}

void TGlowButton::setCaption(const QString &value)
{
    m_caption = value;
    // The hint follows the caption, also while it shows.
    if (QToolTip::isVisible() && toolTip() != value && rect().contains(mapFromGlobal(QCursor::pos()))) {
        QToolTip::hideText();
        QToolTip::showText(QCursor::pos(), value, this);
    }
    setToolTip(value);
    update();
}

void TGlowButton::setDown(bool value)
{
    m_down = value;
    update();
}

void TGlowButton::setImageIndex(int value)
{
    m_imageIndex = value;
    update();
}

void TGlowButton::setImages(const TImageList *value)
{
    m_images = value;
    update();
}

void TGlowButton::setImagesGlow(const TImageList *value)
{
    m_imagesGlow = value;
    update();
}

void TGlowButton::setImagesDisabled(const TImageList *value)
{
    m_imagesDisabled = value;
    update();
}

void TGlowButton::setDropDownMenu(TPopupMenuX *menu)
{
    if (m_dropDownMenu)
        disconnect(m_dropDownMenu, nullptr, this, nullptr);
    m_dropDownMenu = menu;
    if (menu)
        connect(menu, &TPopupMenuX::OnClose, this, &TGlowButton::menuClosed);
    update();
}

void TGlowButton::setAction(QAction *action)
{
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) {
        connect(action, &QAction::changed, this, &TGlowButton::actionChanged);
        actionChanged();
    }
}

void TGlowButton::actionChanged()
{
    if (!m_action)
        return;
    setCaption(m_action->text());
    setEnabled(m_action->isEnabled());
    setImageIndex(ActionImageIndex(m_action));
}

void TGlowButton::Click()
{
    emit OnClick();
    if (m_action)
        m_action->trigger();
}

void TGlowButton::menuClosed()
{
    // The button leaves its pressed look when its menu closes.
    m_popup = false;
    m_menuRequested = false;
    m_buttonDown = false;
    m_btnIdx = -1;
    repaint();
}

void TGlowButton::CloseMenu()
{
    m_popup = false;
    update();
}

void TGlowButton::ShowPopup()
{
    if (!m_dropDownMenu)
        return;
    m_btnIdx = 0;
    m_buttonDown = true;
    repaint();
    if (!m_popup)
        postShowMenu();
    m_btnIdx = -1;
    m_popup = false;
    update();
}

void TGlowButton::postShowMenu()
{
    // One menu per press: the press and the release both ask for it.
    if (m_menuRequested)
        return;
    m_menuRequested = true;
    QMetaObject::invokeMethod(this, &TGlowButton::showMenuMessage, Qt::QueuedConnection);
}

void TGlowButton::showMenuMessage()
{
    TPopupMenuX *menu = m_dropDownMenu;
    if (!menu || menu->isVisible()) {
        m_menuRequested = false;
        return;
    }
    const QPoint anchor = TPopupMenuX::AnchorBelow(*this, m_popupAlignment);
    repaint();
    m_popup = true;
    emit OnPopup();
    menu = m_dropDownMenu;
    if (!menu) {
        m_menuRequested = false;
        return;
    }
    menu->setAlignment(m_popupAlignment);
    menu->Popup(anchor.x() + m_popupOffset, anchor.y());
    m_btnIdx = -1;
    update();
}

QImage TGlowButton::render()
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const bool glyph = m_imageIndex != -1 && m_images;
    if (glyph) {
        m_glyphX = (w - m_images->Width()) / 2;
        m_glyphY = (h - m_images->Height()) / 2;
    }
    QImage bmp(w, h, QImage::Format_ARGB32);
    bmp.fill(Qt::black);
    QPainter p(&bmp);
    PaintParentImage(*this, p);
    const bool pressed = m_buttonDown || (m_down && !m_dropDownMenu);
    const bool lit = m_btnIdx != -1 || pressed || hasFocus();
    const int a = pressed ? 1 : 0;
    if (glyph) {
        if (lit && isEnabled() && m_imagesGlow && m_imageIndex < m_imagesGlow->Count())
            m_imagesGlow->Draw(p, m_glyphX + a, m_glyphY + a, m_imageIndex);
        else if (isEnabled() || !m_imagesDisabled)
            m_images->Draw(p, m_glyphX + a, m_glyphY + a + 3, m_imageIndex, isEnabled());
        else
            m_imagesDisabled->Draw(p, m_glyphX + a, m_glyphY + a + 3, m_imageIndex);
    }
    p.end();
    return bmp;
}

QImage TGlowButton::ButtonImage()
{
    return render();
}

void TGlowButton::paintEvent(QPaintEvent *)
{
    const QImage image = render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TGlowButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_popup && m_dropDownMenu && m_dropDownMenu->isVisible()) {
        // A click while the menu shows closes it.
        m_dropDownMenu->close();
        return;
    }
    m_buttonDown = true;
    m_btnIdx = partAt(event->position().x());
    if (m_dropDownMenu)
        postShowMenu();
    repaint();
    m_popup = false;
}

void TGlowButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The pressed look lasts until the pointer leaves or the menu closes.
    if (m_dropDownMenu)
        postShowMenu();
    m_btnIdx = -1;
    m_popup = false;
    update();
    QWidget::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        Click();
}

void TGlowButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool held = event->buttons() & Qt::LeftButton;
    if (!m_buttonDown && rect().contains(event->position().toPoint())) {
        const int part = partAt(event->position().x());
        if (part != m_btnIdx) {
            m_btnIdx = part;
            update();
        }
        m_buttonDown = held;
    }
    QWidget::mouseMoveEvent(event);
}

void TGlowButton::leaveEvent(QEvent *event)
{
    if (m_popup || (m_dropDownMenu && m_dropDownMenu->isVisible())) {
        m_popup = false;
    } else {
        m_buttonDown = false;
        m_btnIdx = -1;
        update();
    }
    QWidget::leaveEvent(event);
    emit OnMouseLeave();
}

