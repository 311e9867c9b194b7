/*
 * Draws a gradient push button into an image and turns mouse and menu events into state changes.
 * Each paint calls render, which first runs layout for the current size and settings, then lays
 * parent background, gradients, frames, glow, content and arrow over one another. The hot part,
 * pressed flag and popup flag inherited from the base class choose the look. A menu is requested
 * through a queued call, so the event handler that asked for it finishes before the menu opens.
 */
#include "shell/controls/vistabutton.h"

#include "shared_resources/imagelist.h"
#include "shell/controls/gdidraw.h"
#include "shell/controls/ownerdrawpanel.h"
#include "shell/controls/vclfont.h"

#include <QAction>
#include <QFontMetrics>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The colours of the button's looks ($00BBGGRR).
constexpr TColor HotTop = 0xE9FAFE;
constexpr TColor HotMiddle = 0xD8F6FE;
constexpr TColor HotBottom = 0xE9FBFE;
constexpr TColor HotInnerTop = 0xB9F0FE;
constexpr TColor HotInner = 0x86E4FE;
constexpr TColor HotInnerBottom = 0xCBFAFE;
constexpr TColor IdleUpper = 0xFCFBFB;
constexpr TColor IdleLower = 0xF8F6F5;
constexpr TColor IdleBottom = 0xF1EFED;
constexpr TColor GlowColour = 0xE7FAFE;
constexpr TColor TitleCaptionColour = 0x404040;

QRgb rgb(TColor c)
{
    return TColorToQColor(c).rgb();
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -1 by 256 gives -1, not
// 0. The divisor must be positive.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Averages the corner pixels in pairs along the four edges, then the pairs. The image needs at
// least one pixel, which render ensures by its minimum size.
QRgb cornerAverage(const QImage &image)
{
    const int r = image.width();
    const int b = image.height();
    const QRgb tl = image.pixel(0, 0);
    const QRgb tr = image.pixel(r - 1, 0);
    const QRgb bl = image.pixel(0, b - 1);
    const QRgb br = image.pixel(r - 1, b - 1);
    const QRgb e1 = Blend(bl, tl, 50);
    const QRgb e2 = Blend(tl, tr, 50);
    const QRgb e3 = Blend(tr, br, 50);
    const QRgb e4 = Blend(bl, br, 50);
    return Blend(Blend(e1, e2, 50), Blend(e3, e4, 50), 50);
}

// The rectangle with its corners cut by two pixels.
void drawCutFrame(QImage &image, QRgb pen, QRgb blendWith)
{
    const int l = 0, t = 0, r = image.width(), b = image.height();
    DrawGdiPolyline(image,
                    {{l, t + 2}, {l + 2, t}, {r - 3, t}, {r - 1, t + 2}, {r - 1, b - 3}, {r - 3, b - 1}, {l + 2, b - 1},
                     {l, b - 3}, {l, t + 2}},
                    pen);
    const QPoint beside[] = {{l, t + 1},     {l + 1, t},     {r - 1, t + 1}, {r - 2, t},
                             {l, b - 2},     {l + 1, b - 1}, {r - 1, b - 2}, {r - 2, b - 1}};
    // Softens the steps of the cut corners by mixing half of blendWith into the pixels beside
    // them. The bounds test matters for tiny images, where some of these points fall outside.
    for (const QPoint &p : beside)
        if (image.rect().contains(p))
            image.setPixel(p, Blend(image.pixel(p), blendWith, 50));
}

int horizontalFlag(TTextAlign align)
{
    switch (align) {
    case taCenter: return Qt::AlignHCenter;
    case taRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

} // namespace

// p is the share of a in percent, the rest is b. With p 75 alpha is 191, so mixing 0 over 200
// gives 200 + floor(-38200 / 256) = 200 - 150 = 50.
QRgb Blend(QRgb a, QRgb b, int p)
{
    // p * 2.55 computed exactly (p * 255 / 100), so that 50 gives 128.
    const int alpha = int(std::nearbyint(p * 255 / 100.0));
    const auto channel = [alpha](int x, int y) { return y + floorDiv((x - y) * alpha, 256); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

TVistaButton::TVistaButton(QWidget *parent)
    : TPaintedButton(parent, true), m_font(VclFont(QStringLiteral("Tahoma"), 8))
{
}

#define VISTA_SETTER(setter, member, type) \
    void TVistaButton::setter(type value)  \
    {                                      \
        member = value;                    \
        update();                          \
    }
// These setters only store the value and schedule a paint. No geometry has to be refreshed here,
// because render calls layout each time.
VISTA_SETTER(setCaption, m_caption, const QString &)
VISTA_SETTER(setCaptionTitle, m_captionTitle, const QString &)
VISTA_SETTER(setDown, m_down, bool)
VISTA_SETTER(setDropDownAlignment, m_popupAlignment, TPopupAlignment)
VISTA_SETTER(setFlat, m_flat, bool)
VISTA_SETTER(setFont, m_font, const QFont &)
VISTA_SETTER(setFontColor, m_fontColor, TColor)
VISTA_SETTER(setGlyphPos, m_glyphPos, TGlyphPos)
VISTA_SETTER(setImageIndex, m_imageIndex, int)
VISTA_SETTER(setImageOffset, m_imageOffset, int)
VISTA_SETTER(setImages, m_images, const TImageList *)
VISTA_SETTER(setImageSpacing, m_imageSpacing, int)
VISTA_SETTER(setPopupOffset, m_popupOffset, int)
VISTA_SETTER(setTextAlign, m_textAlign, TTextAlign)
#undef VISTA_SETTER

void TVistaButton::setDropDownMenu(TPopupMenuX *menu)
{
    // Drops the OnClose connection that showMenuMessage may have left on the old menu, so that its
    // closing no longer resets this button.
    if (m_dropDownMenu)
        disconnect(m_dropDownMenu, nullptr, this, nullptr);
    m_dropDownMenu = menu;
    update();
}

void TVistaButton::setAction(QAction *action)
{
    // Disconnecting first also keeps a repeated call with the same action from connecting twice. A
    // null action leaves the caption, enabled state and image index as they were last set.
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) {
        connect(action, &QAction::changed, this, &TVistaButton::actionChanged);
        actionChanged();
    }
}

void TVistaButton::actionChanged()
{
    if (!m_action)
        return;
    // Each change of the action overwrites a caption or image index set directly on the button.
    m_caption = m_action->text();
    setEnabled(m_action->isEnabled());
    m_imageIndex = ActionImageIndex(m_action);
    update();
}

void TVistaButton::Click()
{
    emit OnClick();
    // Tested after the signal, since a slot may have set another action or none.
    if (m_action)
        m_action->trigger();
}

void TVistaButton::ShowPopup()
{
    m_btnIdx = 0;
    m_buttonDown = true;
    // Must paint at once: the state is reset a few lines below, and a merely scheduled paint would
    // never show the pressed look. The menu request is queued, so that reset also comes before the
    // menu opens.
    paintNow();
    if (!m_popup)
        postShowMenu();
    m_btnIdx = -1;
    m_buttonDown = false;
    m_popup = false;
    update();
}

// Works out the places of glyph, text and arrow, all without the one-pixel shift of the pressed
// look, which render adds.
void TVistaButton::layout()
{
    const int w = width();
    const int h = height();
    const bool menu = m_dropDownMenu;
    // The arrow begins at w - 13 (m_arrowX + 2), so text that ends before w - 18 stays clear of
    // it.
    const int arrowRoom = menu ? 18 : 0;
    const int s = m_images ? m_images->Width() : 0;
    const int ih = m_images ? m_images->Height() : 0;
    m_arrowX = w - 15;
    m_arrowY = h / 2 - 4;
    if (m_imageIndex == -1 || !m_images) {
        // A QRect made from two points includes the second one, hence the - 1: a button 57 wide
        // without a menu has its text end at pixel 56.
        m_textRect = QRect(QPoint(m_imageOffset, 0), QPoint(w - arrowRoom - 1, h - 1));
        return;
    }
    // Rectangles below are (left, top, right, bottom) with right and bottom exclusive.
    int l = 0, t = 0, r = 0, b = 0;
    switch (m_glyphPos) {
    case gpTop:
        // Half of the 18 pixels kept for the arrow, so the glyph is centred in what remains: for
        // width 100 and a 16-pixel image, x is 42 without a menu and 33 with one.
        m_glyphX = (w - s) / 2 - (menu ? 9 : 0);
        m_glyphY = m_imageOffset;
        l = m_imageOffset, t = m_imageOffset + s + m_imageSpacing, r = w - m_imageOffset, b = h;
        break;
    case gpBottom:
        m_glyphX = (w - s) / 2 - (menu ? 9 : 0);
        m_glyphY = h - (s + m_imageOffset);
        l = m_imageOffset, t = 0, r = w - m_imageOffset, b = m_glyphY - m_imageSpacing;
        break;
    // With offset 4, a 16 by 16 image, spacing 4 and a 100 by 27 button, the glyph sits at (4, 5)
    // and the text runs from 24 up to, but not including, 96.
    case gpLeft:
        m_glyphX = m_imageOffset;
        m_glyphY = (h - ih) / 2;
        l = m_imageOffset + s + m_imageSpacing, t = 0, r = w - m_imageOffset, b = h;
        break;
    case gpRight:
        // The arrow room is taken off here for the glyph and at the end for the text, so the gap
        // between them stays m_imageSpacing.
        m_glyphX = w - (s + m_imageOffset) - arrowRoom;
        m_glyphY = (h - ih) / 2;
        l = m_imageOffset, t = 0, r = w - (s + m_imageOffset + m_imageSpacing), b = h;
        break;
    }
    m_textRect = QRect(QPoint(l, t), QPoint(r - arrowRoom - 1, b - 1));
}

QImage TVistaButton::render()
{
    layout();
    // A widget of zero size still gets a real image, since the corner pixels are read below.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QImage bmp(w, h, QImage::Format_RGB32);
    bmp.fill(Qt::black);
    {
        // The painter has its own block so that it has ended before the image's pixels are read
        // and written directly. What it draws remains visible at the corners, and everywhere
        // inside a flat idle button.
        QPainter p(&bmp);
        PaintParentImage(*this, p);
    }

    const bool menu = m_dropDownMenu;
    // The down state counts only without a menu.
    const bool pressed = m_buttonDown || (m_down && !menu);
    const bool focused = hasFocus();
    // Focus alone brings the hot background, but not the hot frame below, which needs a hot part
    // or the pressed state.
    const bool hot = m_btnIdx != -1 || pressed || focused;
    // A default button keeps the idle gradient and frame of an unflat button.
    const bool flat = m_flat && !Default();

    // Background on R1, the client shrunk by one pixel.
    const int l1 = 1, t1 = 1, r1 = w - 1, b1 = h - 1;
    if (hot) {
        FillVerticalGradient(bmp, l1, t1, r1, b1 - 15, rgb(HotTop), rgb(HotMiddle));
        FillVerticalGradient(bmp, l1, b1 - 15, r1, b1, rgb(HotMiddle), rgb(HotBottom));
        // The inner fill starts one pixel further in, so the outer gradient remains as a thin
        // border around it.
        const int l2 = 2, t2 = 2, r2 = w - 2;
        FillVerticalGradient(bmp, l2, t2, r2, t2 + 20, rgb(HotInnerTop), rgb(HotInner));
        FillRect(bmp, l2, t2 + 20, r2, b1 - 21, rgb(HotInner));
        FillVerticalGradient(bmp, l2, b1 - 21, r2, b1 - 1, rgb(HotInner), rgb(HotInnerBottom));
    } else if (!flat) {
        // Two thirds down the inner area: for height 27, b1 is 26 and upper is 1 + 50 / 3 = 17, so
        // the gradients meet at 17 and 18 and end at 26.
        const int upper = t1 + (b1 - t1) * 2 / 3;
        FillVerticalGradient(bmp, l1, t1, r1, upper, qRgb(255, 255, 255), rgb(IdleUpper));
        FillVerticalGradient(bmp, l1, upper, r1, b1 - 8, rgb(IdleUpper), rgb(IdleLower));
        FillVerticalGradient(bmp, l1, b1 - 8, r1, b1, rgb(IdleLower), rgb(IdleBottom));
    }

    if (focused || !flat) {
        // The corner pixels lie outside both fill and frame and still show the parent, so the
        // frame takes on half of the parent's colour.
        const QRgb frame = Blend(cornerAverage(bmp), rgb(m_colorFrame), 50);
        drawCutFrame(bmp, frame, frame);
    }

    if (m_btnIdx != -1 || pressed) {
        if (pressed && focused) {
            // The glow rises from the bottom centre.
            const int d = std::min(27, h);
            const int half = (w + 1) / 2;
            const QRgb k = rgb(GlowColour);
            // b is the strength of the glow: 0 leaves the pixel nearly as it was, 255 gives the
            // full glow colour.
            const auto glow = [&](int x, int y, int b) {
                const QRgb p = bmp.pixel(x, y);
                const auto channel = [b](int kc, int pc) { return kc + (((255 - b) * (pc - kc)) >> 8); };
                bmp.setPixel(x, y, qRgb(channel(qRed(k), qRed(p)), channel(qGreen(k), qGreen(p)),
                                        channel(qBlue(k), qBlue(p))));
            };
            for (int x = 0; x < half; ++x) {
                // Strength grows towards the middle column and the bottom: in a button of 57 by
                // 27, column 0 has none, while column 28 at row 25 reaches about 228. The last row
                // of the image is left out.
                const int m = MulDiv(255, x, half);
                for (int row = 0; row <= d - 2; ++row) {
                    const int b = MulDiv(m, row, d);
                    const int y = h - d + row;
                    glow(x, y, b);
                    // With an odd width the middle column is its own mirror (x 28 of 57); blending
                    // it twice would make it brighter than its neighbours.
                    if (w - 1 - x != x)
                        glow(w - 1 - x, y, b);
                }
            }
        }
        const QRgb focusedFrame = Blend(cornerAverage(bmp), rgb(m_colorFrameFocused), 50);
        drawCutFrame(bmp, rgb(m_colorFrameFocused), focusedFrame);
        // A dark line along the left and top and a light one along the right and bottom make the
        // button look sunken. Each keeps 75 percent of the frame colour.
        if (pressed) {
            const int l = 0, t = 0, r = w, b = h;
            DrawGdiPolyline(bmp, {{l + 2, b - 2}, {l + 1, b - 3}, {l + 1, t + 2}, {l + 2, t + 1}, {r - 2, t + 1}},
                            Blend(focusedFrame, qRgb(0, 0, 0), 75));
            DrawGdiPolyline(bmp, {{r - 2, t + 2}, {r - 2, b - 3}, {r - 3, b - 2}, {l + 2, b - 2}},
                            Blend(focusedFrame, qRgb(255, 255, 255), 75));
        }
    }

    // Content, one pixel right and down while pressed.
    const int a = pressed ? 1 : 0;
    QPainter p(&bmp);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_images && m_imageIndex != -1)
        m_images->Draw(p, m_glyphX + a, m_glyphY + a, m_imageIndex, isEnabled());
    QRect text = m_textRect.translated(a, a);
    const QColor fontColour = isEnabled() ? TColorToQColor(m_fontColor) : TColorToQColor(m_disabledColor);
    const int align = horizontalFlag(m_textAlign);
    bool titled = false;
    if (!m_captionTitle.isEmpty()) {
        QFont bold = m_font;
        bold.setBold(true);
        const QFontMetrics titleMetrics(bold);
        const int th = titleMetrics.height();
        // The title ends five pixels above the middle and the caption starts at it. In a text area
        // of rows 0 to 59 with a title 16 high, mid is 30, the title takes rows 9 to 24 and the
        // caption begins at row 30.
        const int mid = (text.top() + text.bottom() + 1) / 2;
        p.setFont(bold);
        p.setPen(fontColour);
        const QRect titleRect(QPoint(text.left(), mid - th - 5), QPoint(text.right(), mid - 5 - 1));
        p.drawText(titleRect, align | Qt::AlignTop | Qt::TextSingleLine,
                   titleMetrics.elidedText(m_captionTitle, Qt::ElideRight, titleRect.width()));
        const int ch = QFontMetrics(m_font).height();
        text = QRect(QPoint(text.left(), mid), QPoint(text.right(), mid + ch - 1));
        titled = true;
    }
    p.setFont(m_font);
    // Below a title the caption has its own fixed colour, which neither the font colour nor the
    // disabled state changes.
    p.setPen(titled ? TColorToQColor(TitleCaptionColour) : fontColour);
    p.drawText(text, align | (titled ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextSingleLine,
               QFontMetrics(m_font).elidedText(m_caption, Qt::ElideRight, text.width()));
    // Ended before the arrow is drawn straight into the image.
    p.end();

    if (menu) {
        const int x = m_arrowX + a;
        const int y = m_arrowY + a;
        const QRgb c = fontColour.rgb();
        DrawGdiPolyline(bmp, {{x + 3, y + 3}, {x + 7, y + 3}, {x + 5, y + 5}, {x + 3, y + 3}, {x + 6, y + 5}}, c);
        DrawGdiLine(bmp, {x + 2, y + 2}, {x + 9, y + 2}, c);
    }
    return bmp;
}

QImage TVistaButton::ButtonImage()
{
    return render();
}

void TVistaButton::paintEvent(QPaintEvent *)
{
    // The whole button is drawn whatever region was asked for, as the opaque paint attribute set
    // by the base class requires.
    const QImage image = render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TVistaButton::paintNow()
{
    // Paints before returning, unlike update(), for callers whose state may change again before
    // the next scheduled paint.
    repaint();
}

void TVistaButton::postShowMenu()
{
    // Queued even on the same thread, so the menu opens from the event loop. Qt drops the call if
    // the button is destroyed first.
    QMetaObject::invokeMethod(this, &TVistaButton::showMenuMessage, Qt::QueuedConnection);
}

void TVistaButton::showMenuMessage()
{
    // The menu may have been removed between the request and this call.
    TPopupMenuX *menu = m_dropDownMenu;
    if (!menu)
        return;
    const QPoint anchor = TPopupMenuX::AnchorBelow(*this, m_popupAlignment);
    paintNow();
    // Set before the menu appears, so that leaveEvent keeps the look when the pointer moves off to
    // the menu.
    m_popup = true;
    emit OnPopup();
    // The menu may have been taken away by the popup event.
    menu = m_dropDownMenu;
    if (!menu)
        return;
    menu->setAlignment(m_popupAlignment);
    // Connected anew for each opening and removed once it fires, so handlers do not pile up over
    // repeated openings. It must be in place before Popup so that no closing is missed.
    connect(menu, &TPopupMenuX::OnClose, this, [this] {
        m_btnIdx = -1;
        m_buttonDown = false;
        update();
    }, Qt::SingleShotConnection);
    menu->Popup(anchor.x() + m_popupOffset, anchor.y());
}

void TVistaButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_popup = false;
        m_buttonDown = true;
        m_btnIdx = partAt(event->position().x());
        paintNow();
    }
    QWidget::mousePressEvent(event);
}

void TVistaButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // This only queues the request: the resets and the Click() below run before the menu message
    // is handled.
    if (m_dropDownMenu)
        postShowMenu();
    m_buttonDown = false;
    m_btnIdx = -1;
    m_popup = false;
    update();
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the button cancels the click. Click() comes last, after the state is
    // reset, because its slots can run any code.
    if (rect().contains(event->position().toPoint()))
        Click();
}

void TVistaButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool held = event->buttons() & Qt::LeftButton;
    // During a drag with the left button the hot part stays the one that was pressed.
    if (!held && rect().contains(event->position().toPoint())) {
        const int part = partAt(event->position().x());
        if (part != m_btnIdx) {
            m_btnIdx = part;
            update();
        }
    }
    // Follows the real mouse button, so a move without it ends the pressed state, whatever had set
    // it.
    m_buttonDown = held;
    QWidget::mouseMoveEvent(event);
}

void TVistaButton::leaveEvent(QEvent *event)
{
    // While the popup flag is set the look is left alone; the OnClose handler resets it.
    if (!m_popup) {
        m_buttonDown = false;
        m_btnIdx = -1;
        update();
    }
    QWidget::leaveEvent(event);
    emit OnMouseLeave();
}

void TVistaButton::changeEvent(QEvent *event)
{
    // Text colour and glyph depend on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
