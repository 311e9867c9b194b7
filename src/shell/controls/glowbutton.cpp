/*
 * Paints a button into an off-screen image and runs its press, hover and drop-down menu states.
 * Setters and mouse handlers only change state and ask for a repaint; render() works out the whole
 * look from that state each time. A menu is never opened inside the mouse event: postShowMenu()
 * queues showMenuMessage(), and m_menuRequested blocks further requests until the menu closes or
 * the queued call gives up. The pressed look rests on m_buttonDown, which outlives the mouse
 * release and is cleared by menuClosed() or leaveEvent().
 */
#include "shell/controls/glowbutton.h"

#include "shared_resources/imagelist.h"
#include "shared_resources/tcolor.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/controls/vclfont.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>

#include <algorithm>

namespace {

// The font made smaller step by step until the caption, wrapped at its blanks,
// fits the area; no smaller than 6 points (or 8 pixels).
QFont fittedFont(const QFont &font, const QString &caption, const QSize &area, int flags)
{
    // Fonts set in pixels shrink by 1 and fonts set in points by 0.5, so an 8 point font takes at
    // most four steps to reach 6. At the lower limit the font is returned even if the caption
    // still does not fit.
    QFont fitted = font;
    // A small button can give a zero or negative area; at least 1 x 1 keeps the measuring
    // rectangle valid.
    const QRect room(QPoint(0, 0), area.expandedTo(QSize(1, 1)));
    for (int step = 0; step < 40; ++step) {
        const QRect needed = QFontMetrics(fitted).boundingRect(room, flags, caption);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            break;
        // pixelSize() is -1 for a font set in points, which selects the other branch.
        if (fitted.pixelSize() > 0) {
            if (fitted.pixelSize() <= 8)
                break;
            fitted.setPixelSize(fitted.pixelSize() - 1);
        } else {
            if (fitted.pointSizeF() <= 6)
                break;
            fitted.setPointSizeF(std::max(6.0, fitted.pointSizeF() - 0.5));
        }
    }
    return fitted;
}

} // namespace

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
    // Without this the previous menu's closing would still reset the button's pressed look.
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
    // With a null action the caption, enabled state and image of the previous one stay as they
    // are.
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
    // The signal goes out before m_action is read, so a handler that changes or removes the action
    // decides what is triggered.
    emit OnClick();
    if (m_action)
        m_action->trigger();
}

void TGlowButton::menuClosed()
{
    // The button leaves its pressed look when its menu closes.
    m_popup = false;
    // Lets the next press request the menu again; postShowMenu() ignores requests while this is
    // set.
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
    // Shows the pressed look at once, before the queued menu opens. m_btnIdx is reset below, but
    // m_buttonDown stays set and keeps the look until menuClosed().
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
    // Queued, so that the mouse handler has returned before the menu opens.
    QMetaObject::invokeMethod(this, &TGlowButton::showMenuMessage, Qt::QueuedConnection);
}

void TGlowButton::showMenuMessage()
{
    TPopupMenuX *menu = m_dropDownMenu;
    // Giving up must clear the request, because no menu will close later to do it.
    if (!menu || menu->isVisible()) {
        m_menuRequested = false;
        return;
    }
    const QPoint anchor = TPopupMenuX::AnchorBelow(*this, m_popupAlignment);
    repaint();
    m_popup = true;
    emit OnPopup();
    // Read again because an OnPopup handler may have replaced or removed the menu, for instance to
    // fill it on demand.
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

bool TGlowButton::HasPicture() const
{
    return m_imageIndex >= 0 && m_images && m_imageIndex < m_images->Count();
}

QString TGlowButton::MnemonicCaption() const
{
    if (m_caption.contains(QLatin1Char('&')))
        return m_caption;
    // The letter of an Alt shortcut is underlined where the caption holds it.
    const QKeySequence key = m_action ? m_action->shortcut() : QKeySequence();
    // Only the first key of the shortcut counts, and its modifier must be Alt alone.
    if (key.isEmpty() || key[0].keyboardModifiers() != Qt::AltModifier)
        return m_caption;
    const QString letter = QKeySequence(key[0].key()).toString();
    // A key with a longer name, such as F4, marks nothing. Alt+F on "Profile" gives "Pro&file":
    // the first match counts, in either case.
    const qsizetype at = letter.size() == 1 ? m_caption.indexOf(letter, 0, Qt::CaseInsensitive) : -1;
    if (at < 0)
        return m_caption;
    return m_caption.left(at) + QLatin1Char('&') + m_caption.mid(at);
}

QImage TGlowButton::render()
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const bool glyph = HasPicture();
    const QString caption = MnemonicCaption();
    const int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // The caption fits its room with a few pixels to spare at every side: below
    // the picture, or inside the frame drawn in its place.
    const QSize captionRoom = glyph ? QSize(w - 10, h - m_images->Height() - 14) : QSize(w - 14, h - 20);
    const QFont font = caption.isEmpty() ? m_font : fittedFont(m_font, caption, captionRoom, textFlags);
    const QFontMetrics metrics(font);
    const QRect textArea(2, 0, std::max(1, w - 4), h);
    // Room is kept for two lines of caption at most, so a long caption cannot push the glyph
    // further up.
    const int textHeight =
        caption.isEmpty() ? 0 : std::min(2 * metrics.height(), metrics.boundingRect(textArea, textFlags, caption).height());
    if (glyph) {
        // A caption goes below the glyph; both together are centred.
        const int below = textHeight > 0 ? textHeight + 3 : 0;
        // The 3 pixels are the offset at which the normal glyph is drawn below m_glyphY. With h =
        // 81, a 32 pixel glyph and a 13 pixel caption, below is 16 and m_glyphY is 15; the glyph
        // starts at 18, the caption at 53 and ends at 66, leaving 15 pixels free at the bottom.
        m_glyphX = (w - m_images->Width()) / 2;
        m_glyphY = below > 0 ? std::max(0, (h - m_images->Height() - 3 - below) / 2)
                             : (h - m_images->Height()) / 2;
    }
    QImage bmp(w, h, QImage::Format_ARGB32);
    bmp.fill(Qt::black);
    QPainter p(&bmp);
    PaintParentImage(*this, p);
    // With a drop-down menu, m_down has no effect on the look; only m_buttonDown does.
    const bool pressed = m_buttonDown || (m_down && !m_dropDownMenu);
    const bool lit = m_btnIdx != -1 || pressed || hasFocus();
    const int a = pressed ? 1 : 0;
    if (glyph) {
        // An image missing from the glow list falls through to the normal one. Disabled buttons
        // use their own list if there is one, else the normal list with its enabled argument
        // false.
        if (lit && isEnabled() && m_imagesGlow && m_imageIndex < m_imagesGlow->Count())
            m_imagesGlow->Draw(p, m_glyphX + a, m_glyphY + a, m_imageIndex);
        else if (isEnabled() || !m_imagesDisabled)
            m_images->Draw(p, m_glyphX + a, m_glyphY + a + 3, m_imageIndex, isEnabled());
        else
            m_imagesDisabled->Draw(p, m_glyphX + a, m_glyphY + a + 3, m_imageIndex);
    } else if (!caption.isEmpty()) {
        // Without a picture the button is a framed caption: it lights under the
        // pointer, darkens while pressed and moves one pixel down.
        const QColor textColour = TColorToQColor(m_fontColor);
        p.setRenderHint(QPainter::Antialiasing);
        QColor frame = textColour;
        frame.setAlpha(isEnabled() ? (lit ? 200 : 90) : 50);
        QColor fill = textColour;
        fill.setAlpha(pressed ? 70 : lit ? 40 : 0);
        p.setPen(QPen(frame, 1));
        p.setBrush(fill);
        // The half pixels centre the one-pixel pen on whole pixels, which keeps the straight edges
        // sharp under antialiasing.
        p.drawRoundedRect(QRectF(3.5 + a, 6.5 + a, w - 8, h - 14), 4, 4);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!caption.isEmpty()) {
        QColor colour = TColorToQColor(m_fontColor);
        if (lit && isEnabled())
            colour = colour.lightness() > 127 ? QColor(Qt::white) : colour.darker(150);
        if (!isEnabled())
            colour.setAlpha(110);
        p.setFont(font);
        p.setPen(colour);
        const int top = glyph ? m_glyphY + m_images->Height() + 3 + 3 : (h - textHeight) / 2;
        p.drawText(QRect(2 + a, top + a, std::max(1, w - 4), std::max(1, h - top)), textFlags, caption);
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
    // The queued showMenuMessage() sets this again when it opens the menu.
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
    // The click comes last, after the button's own state is settled, and only if the pointer is
    // still inside. Buttons with a menu click too.
    if (rect().contains(event->position().toPoint()))
        Click();
}

void TGlowButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool held = event->buttons() & Qt::LeftButton;
    // While m_buttonDown is set hovering changes nothing; after a click without a menu that lasts
    // until the pointer leaves.
    if (!m_buttonDown && rect().contains(event->position().toPoint())) {
        const int part = partAt(event->position().x());
        if (part != m_btnIdx) {
            m_btnIdx = part;
            update();
        }
        // Entering with the left button already held takes the pressed look.
        m_buttonDown = held;
    }
    QWidget::mouseMoveEvent(event);
}

void TGlowButton::leaveEvent(QEvent *event)
{
    // An open menu takes the pointer away from the button, so the pressed look is left for
    // menuClosed() to end.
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

