/*
 * Paints and runs the striped band with its titles and buttons, the side bar with its entries, and
 * the balloon that replaces the buttons' tooltips. The band filters its buttons' events: a tooltip
 * request starts the balloon, which then fades in on its own timer. The side bar derives both its
 * drawing and its hit testing from the same entry geometry, so the two have to change together. It
 * reports clicks by signal and leaves the selected index to its owner. QRect's right and bottom
 * edges are inclusive, which explains many of the -1 and +1 terms here.
 */
#include "shell/controls/menuband.h"

#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/imagelist.h"
#include "shell/controls/vclfont.h"
#include "shell/framework/applicationmodule.h"

#include <QAction>
#include <QBitmap>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QToolTip>

#include <cmath>

namespace {

constexpr QRgb BandBackground = qRgb(71, 71, 70);  // $464747
constexpr TColor BandLightText = 0xE8E8E8;
constexpr TColor BalloonKey = 0x010101;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

QList<TBandStripe> MenuBandStripes(int height)
{
    QList<TBandStripe> stripes;
    // At least 2 for any height from 0 up, so n - 1 below is never zero. A height of 81 gives 18
    // stripes, lightening from (71, 71, 70) to (86, 86, 85); the last ones lie below the panel's
    // edge.
    const int n = height / 5 + 2;
    for (int a = 0; a < n; ++a) {
        const int k = roundHalfEven(15.0 * a / (n - 1));
        // Each stripe is 3 pixels high with 2 pixels of background before the next; bottom is
        // exclusive.
        stripes.append({5 * a + 7, 5 * a + 10, qRgb(71 + k, 71 + k, 70 + k)});
    }
    return stripes;
}

QList<TBandStripe> SideBarStripes()
{
    QList<TBandStripe> stripes;
    for (int i = 0; i <= 40; ++i) {
        QRgb colour = BandBackground;
        // The stripes fade out downwards: the first is (82, 82, 82), the eleventh (77, 77, 76),
        // and from the twenty-first on they have the plain background colour.
        if (i <= 19) {
            const int r = roundHalfEven((220 - 11 * i) / 20.0);
            const int g = roundHalfEven((240 - 12 * i) / 20.0);
            colour = qRgb(71 + r, 71 + r, 70 + g);
        }
        stripes.append({5 * i + 1, 5 * i + 4, colour});
    }
    return stripes;
}

// ---------------------------------------------------------------- hint balloon

TMyHintWindow::TMyHintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // Showing the balloon must not take activation away from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(230, 61);
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &TMyHintWindow::Tick);
}

void TMyHintWindow::ActivateHint(const QRect &rect, const QString &text)
{
    // Doubling from 1 every 20 ms reaches 255 after eight ticks, about 160 ms. A new call during a
    // fade starts it again from the beginning.
    m_currAlpha = 1;
    m_text = text;
    // Set before showStep(), which measures and draws the text with this font.
    setFont(QToolTip::font());
    resize(230, 61);
    // The 8 undoes the 8 that eventFilter() subtracts, so the balloon's centre line falls on the
    // button's centre.
    move(rect.left() - width() / 2 + 8, rect.top() - 12);
    showStep();
    m_timer.start();
    show();
    raise();
    update();
}

void TMyHintWindow::Tick()
{
    m_currAlpha *= 2;
    if (m_currAlpha > 254) {
        m_currAlpha = 255;
        m_timer.stop();
    }
    showStep();
}

int TMyHintWindow::Slide() const
{
    // The balloon slides down by up to 12 pixels while it fades in.
    return m_currAlpha / 20;
}

void TMyHintWindow::showStep()
{
    // The window is cut to the balloon's shape, so that no display draws the
    // rest of its box (black where nothing composes translucent windows); the
    // fade is the window's opacity where something does.
    const QImage balloon = BalloonImage();
    // The mask must be shifted by the same amount as the drawing in paintEvent(), or the balloon
    // would be cut off at an edge.
    setMask(QRegion(QBitmap::fromImage(balloon.createAlphaMask())).translated(0, Slide()));
    setWindowOpacity(m_currAlpha / 255.0);
    update();
}

QImage TMyHintWindow::BalloonImage() const
{
    QImage image(230, 61, QImage::Format_ARGB32);
    // The key is nearly but not exactly black, so the black outline and text are not mistaken for
    // it when transparency is set at the end.
    const QColor key = TColorToQColor(BalloonKey);
    image.fill(key);
    QPainter p(&image);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_text);
    const int textHeight = metrics.height();
    QRect bubble(0, 0, 230, textHeight + 4);
    // The text gets 8 pixels on either side, up to the window's width: 100 pixels of text give a
    // bubble 116 wide, starting at 57.
    const int bw = std::min(230, textWidth + 16);
    bubble = QRect((230 - bw) / 2, 0, bw, textHeight + 4);
    // The pointer: a 16 x 8 box centred within the lowest 9 rows, moved up to the bubble.
    QRect box(0, 0, 16, 8);
    box.moveCenter(QPoint(115, 61 - 9 + 4));
    // Replaces the vertical position just set and keeps the horizontal centre. The pointer shares
    // the bubble's last row, so the two shapes unite into one outline.
    box.moveTop(bubble.bottom() + 1 - 1);
    QPainterPath region;
    region.addRoundedRect(QRectF(bubble), 2, 2);
    QPainterPath pointer;
    pointer.addPolygon(QPolygonF(QPolygon({box.topLeft(), QPoint(box.right() + 1, box.top()),
                                           QPoint(box.center().x() + 1, box.bottom() + 1)})));
    pointer.closeSubpath();
    region = region.united(pointer);
    p.setClipPath(region);
    QLinearGradient gradient(0, bubble.top(), 0, bubble.bottom() + 8);
    gradient.setColorAt(0, TColorToQColor(0xEDF6F7));
    gradient.setColorAt(1, TColorToQColor(0xB6E8E9));
    // The fill reaches 8 rows below the bubble to colour the pointer; the clip path cuts away the
    // rest.
    p.fillRect(bubble.adjusted(0, 0, 0, 8), gradient);
    // The outline is drawn unclipped, since the clip could cut off the part of the pen lying
    // outside the region.
    p.setClipping(false);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawPath(region);
    p.drawText(bubble.translated(0, -1), Qt::AlignCenter, m_text);
    p.end();
    // Every pixel but the key colour is opaque; the key pixels stay transparent.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, (c & 0xFFFFFF) == (key.rgb() & 0xFFFFFF) ? 0u : (c | 0xFF000000u));
        }
    return image;
}

void TMyHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, Slide(), BalloonImage());
}

// ---------------------------------------------------------------- band

TMenuBackgroundControl::TMenuBackgroundControl(QWidget *parent)
    : TOwnerDrawPanel(parent)
{
    setFont(VclFont(QStringLiteral("Tahoma"), 8));
    m_expandButton = new QPushButton(QStringLiteral("dropdown"), this);
    m_expandButton->move(width() / 2, 50);
    connect(m_expandButton, &QPushButton::clicked, this, &TMenuBackgroundControl::ToggleHeight);
    // Needs m_expandButton, so it has to follow the button's creation.
    setExpandable(false);
    m_animator = new TMenuAnimator(this);
    m_animator->Options().AnimationTime = 500;
    m_animator->Options().AnimationType = atHeight;
    m_animator->Options().Square = true;
    m_animator->Options().SquareMode = smPlus;
    m_animator->Options().Target = this;
}

TMenuBackgroundControl::~TMenuBackgroundControl()
{
    // The balloon is a window without a parent, so Qt would not delete it along with the band.
    delete m_hint;
}

void TMenuBackgroundControl::setImageList(const TImageList *value)
{
    m_imageList = value;
    // Buttons already on the band are updated here; later ones get the list in AddButton().
    for (TBackButtonItem *b : m_menuButtons)
        b->setImages(value);
}

void TMenuBackgroundControl::setImageListGlow(const TImageList *value)
{
    m_imageListGlow = value;
    for (TBackButtonItem *b : m_menuButtons)
        b->setImagesGlow(value);
}

void TMenuBackgroundControl::setImageListDisabled(const TImageList *value)
{
    m_imageListDisabled = value;
    for (TBackButtonItem *b : m_menuButtons)
        b->setImagesDisabled(value);
}

void TMenuBackgroundControl::setExpandable(bool value)
{
    m_expandable = value;
    m_expandButton->setVisible(value);
    update();
}

TBackButtonItem *TMenuBackgroundControl::AddButton(QAction *Action, const QList<QAction *> &PopupActions,
                                                   bool ShowCheckMarks, const TImageList *PopupImages)
{
    auto *button = new TBackButtonItem(this);
    button->setImages(m_imageList);
    button->setImagesGlow(m_imageListGlow);
    button->setImagesDisabled(m_imageListDisabled);
    button->setCursor(Qt::PointingHandCursor);
    button->setAction(Action);
    // This text is gone by the time the pointer has entered, because eventFilter() then sets the
    // caption as the hint.
    button->setToolTip(QStringLiteral("***"));
    button->setFontColor(BandLightText);
    // The width matches the 80 pixel step of placeButtons() and of the title limit in DrawPanel().
    button->resize(80, 81);
    button->installEventFilter(this);
    if (!PopupActions.isEmpty()) {
        for (QAction *a : PopupActions)
            button->PopupMenuActions.append(a);
        // The button is the menu's parent, so deleting the button in Clear() deletes its menu as
        // well.
        auto *menu = new TPopupMenuX(button);
        menu->setShowCheckMarks(ShowCheckMarks);
        menu->setImages(PopupImages);
        for (QAction *a : PopupActions)
            menu->AddItem(a);
        button->setDropDownMenu(menu);
    }
    m_menuButtons.append(button);
    // The new button takes the rightmost place and the earlier ones move 80 pixels to the left.
    placeButtons();
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    return button;
}

void TMenuBackgroundControl::Clear()
{
    // A button may be clearing its own band: one of its menu's actions can
    // replace the page, while the menu still handles the click. The buttons
    // leave the band now and are deleted once that event has been handled.
    while (!m_menuButtons.isEmpty()) {
        TBackButtonItem *button = m_menuButtons.takeLast();
        button->hide();
        button->deleteLater();
    }
    update();
}

void TMenuBackgroundControl::placeButtons()
{
    // Placed from right to left with 8 pixels free at the right edge: on a band 800 wide, three
    // buttons stand at 712, 632 and 552.
    int left = width() - 88;
    for (qsizetype i = m_menuButtons.size() - 1; i >= 0; --i) {
        m_menuButtons[i]->move(left, 0);
        left -= 80;
    }
}

void TMenuBackgroundControl::resizeEvent(QResizeEvent *event)
{
    // The buttons keep their distance to the right edge.
    placeButtons();
    TOwnerDrawPanel::resizeEvent(event);
}

void TMenuBackgroundControl::ToggleHeight()
{
    const int h = height();
    // A band 81 high grows to 381, and the next click brings it back to 81. Clicks during the
    // animation are ignored, because Animate() refuses to start a second run.
    m_animator->Animate(h, h <= 300 ? h + 300 : h - 300);
}

bool TMenuBackgroundControl::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<TBackButtonItem *>(watched);
    if (button && event->type() == QEvent::Enter)
        button->setToolTip(button->Caption());
    if (button && event->type() == QEvent::ToolTip) {
        // The caption in the fading balloon above the button.
        if (!m_hint)
            m_hint = new TMyHintWindow();
        m_hint->ActivateHint(QRect(button->mapToGlobal(QPoint(button->width() / 2 - 8, -20)), QSize(1, 1)),
                             button->Caption());
        // Handled here, so that Qt does not show its own tooltip beside the balloon.
        return true;
    }
    if (button && event->type() == QEvent::Leave && m_hint)
        m_hint->hide();
    return TOwnerDrawPanel::eventFilter(watched, event);
}

void TMenuBackgroundControl::DrawPanel(QPainter &canvas)
{
    const int w = width();
    const int h = height();
    canvas.fillRect(QRect(0, 0, w, h), QColor(BandBackground));
    for (const TBandStripe &s : MenuBandStripes(h))
        canvas.fillRect(QRect(0, s.top, w, s.bottom - s.top), QColor(s.colour));
    canvas.fillRect(QRect(0, h - 1, w, 1), Qt::black);

    const QFont base = font();
    // VclFont is given points, so a pixel size is converted at 96 dpi: 11 pixels are 8.25, rounded
    // to 8 points. The titles then get 10 and 9 points.
    const int size = std::max(1, base.pixelSize() > 0 ? int(std::lround(base.pixelSize() * 72.0 / 96.0)) : base.pointSize());
    const QString family = base.family();
    // The limit for all texts, 7 pixels left of the first button: with three buttons on a band 800
    // wide it is 545, while the first button stands at 552.
    const int x = w - 80 * int(m_menuButtons.size()) - 15;
    const auto drawLine = [&](const QString &text, int left, const QFont &font, TColor colour) {
        canvas.setFont(font);
        canvas.setPen(TColorToQColor(colour));
        const QFontMetrics metrics(font);
        // All three titles are aligned to the bottom of the same rectangle, so their different
        // sizes stand on about the same line.
        const QRect r(QPoint(left, 0), QPoint(x - 10 - 1, 29));
        // Once the titles have used up the room, r.width() is zero or negative; 0 is then the
        // narrowest width asked for.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, r.width()));
        canvas.drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, shown);
        // Advances by the full width of the text, not the shortened one, so after a title that was
        // cut the next one starts beyond the limit. An empty title still takes 5 pixels.
        return left + metrics.horizontalAdvance(text) + 5;
    };
    int left = 8;
    if (!m_title.isEmpty() || !m_title2.isEmpty() || !m_title3.isEmpty()) {
        left = drawLine(m_title, left, VclFont(family, roundHalfEven(1.3 * size), true), 0xFFFFFF);
        left = drawLine(m_title2, left, VclFont(family, roundHalfEven(1.1 * size), true), 0xFFFFFF);
        drawLine(m_title3, left, VclFont(family, size), BandLightText);
    }
    canvas.setFont(VclFont(family, size));
    canvas.setPen(TColorToQColor(BandLightText));
    const QFontMetrics metrics(canvas.font());
    for (const auto &[text, top] : {std::pair{m_subTitle, 33}, std::pair{m_subTitle2, 50}}) {
        const QRect r(QPoint(8, top), QPoint(x - 10 - 1, h - 1));
        QStringList lines;
        // Each line is shortened on its own, as elidedText() works on a single line and would
        // otherwise measure the whole text as one.
        for (const QString &line : text.split(QLatin1Char('\n')))
            lines << metrics.elidedText(line, Qt::ElideRight, std::max(0, r.width()));
        canvas.drawText(r, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    }
    canvas.setFont(base);
}

// ---------------------------------------------------------------- side bar

TMenuSideBar::TMenuSideBar(QWidget *parent)
    : TOwnerDrawPanel(parent),
      m_bottomPic(LoadJPGImageFromResource(QStringLiteral("ZEMUSIDEBARBOTTOM2"))),
      m_glowImage(LoadJPGImageFromResource(QStringLiteral("ZEMUSIDEBARGLOW")))
{
    setFont(VclFont(QStringLiteral("Tahoma"), 8));
    // Without tracking, move events would come only while a mouse button is held, and no entry
    // would light up under the pointer.
    setMouseTracking(true);
}

// Generates the plain int setters: store the value and repaint. The values are not checked, so an
// index that matches no entry simply selects none.
#define SIDEBAR_SETTER(setter, member) \
    void TMenuSideBar::setter(int value) \
    {                                    \
        member = value;                  \
        update();                        \
    }
SIDEBAR_SETTER(setSelectedIndex, m_selectedIndex)
SIDEBAR_SETTER(setMenuItemHeight, m_menuItemHeight)
SIDEBAR_SETTER(setMenuItemTop, m_menuItemTop)
#undef SIDEBAR_SETTER

void TMenuSideBar::setCanExit(bool value)
{
    m_canExit = value;
    update();
}

void TMenuSideBar::AddItem(TMenuSideBarItem *Item)
{
    m_items.append(Item);
    update();
}

void TMenuSideBar::Clear()
{
    // Both indices refer to entries that are about to go, and new entries would otherwise inherit
    // the highlight. The items themselves are not deleted, only dropped from the list.
    m_selectedIndex = -1;
    m_mouseOverIndex = -1;
    m_items.clear();
    update();
}

void TMenuSideBar::SetItem(int i, TMenuSideBarItem *Item)
{
    // An index outside the list is ignored. A null item is accepted, and DrawPanel() shows it as
    // an entry without caption or image.
    if (i >= 0 && i < m_items.size())
        m_items[i] = Item;
    update();
}

QRect TMenuSideBar::EntryRect(int i) const
{
    // Entries are one row shorter than their spacing: with a top of 100 and a height of 30, entry
    // 1 covers rows 130 to 158, and row 159 is the gap. Two columns stay free at the right.
    return QRect(QPoint(0, m_menuItemTop + i * m_menuItemHeight),
                 QPoint(width() - 2 - 1, m_menuItemTop + (i + 1) * m_menuItemHeight - 1 - 1));
}

QRect TMenuSideBar::ExitRect() const
{
    // The exit entry has the place after the last item. If the items already fill the bar, it
    // stays there and may lie partly or wholly below the visible area.
    QRect r = EntryRect(Count());
    // Moved down only, to end at the bar's bottom.
    if (r.bottom() + 1 < height())
        r.moveBottom(height() - 1);
    return r;
}

int TMenuSideBar::EntryAt(int y) const
{
    // The height check also prevents a division by zero. The gap row below an entry counts as part
    // of that entry.
    if (m_menuItemHeight > 0 && y >= m_menuItemTop) {
        const int i = (y - m_menuItemTop) / m_menuItemHeight;
        if (i < Count())
            return i;
    }
    // Tested after the items, so an item wins if the two overlap. The free area between them
    // belongs to neither and gives -1.
    if (m_canExit) {
        const QRect exit = ExitRect();
        if (y >= exit.top() && y < exit.bottom() + 1)
            return ExitEntry;
    }
    return -1;
}

void TMenuSideBar::DrawPanel(QPainter &canvas)
{
    const int w = width();
    const int h = height();
    canvas.fillRect(QRect(0, 0, w, h), QColor(BandBackground));
    canvas.fillRect(QRect(w - 1, 0, 1, h), TColorToQColor(0xD7D9DA));
    // w > 1 keeps the divisor below from becoming zero; the last column belongs to the border
    // line.
    if (!m_bottomPic.isNull() && w > 1) {
        // The picture is scaled to the bar's width in proportion: 200 x 300 on a bar 101 wide
        // becomes 100 x 150.
        const int b = roundHalfEven(m_bottomPic.height() / (m_bottomPic.width() / double(w - 1)));
        // The picture stands on the bottom edge but never starts above row 200; on a low bar its
        // lower part is cut off instead.
        const int top = std::max(h - b, 200);
        canvas.drawImage(QRect(0, top, w - 1, b), m_bottomPic);
    }
    for (const TBandStripe &s : SideBarStripes())
        canvas.fillRect(QRect(0, s.top, w - 1, s.bottom - s.top), QColor(s.colour));
    for (int i = 0; i < Count(); ++i) {
        // Selection takes precedence, so the selected entry does not change under the pointer.
        const EntryState state = i == m_selectedIndex ? esSelected : i == m_mouseOverIndex ? esPointer : esNormal;
        const TMenuSideBarItem *item = m_items[i];
        drawEntry(canvas, EntryRect(i), item ? item->Caption : QString(), item ? item->ImageIndex : -1, state);
    }
    // The exit entry is never drawn as selected, as it has no index among the items.
    if (m_canExit)
        drawEntry(canvas, ExitRect(), QStringLiteral("Back to main screen ..."), 0,
                  m_mouseOverIndex == ExitEntry ? esPointer : esNormal);
}

void TMenuSideBar::drawEntry(QPainter &canvas, const QRect &r, const QString &caption, int imageIndex,
                             EntryState state)
{
    QFont font = this->font();
    QColor colour = TColorToQColor(BandLightText);
    // Rectangles of the blends are given with their right and bottom edges included.
    const int right = r.right() + 1;
    // One past the rectangle, which is the gap row: for rows 130 to 158 it is 159, so the blends
    // cover the full spacing and the light line of a selected entry fills the gap.
    const int bottom = r.bottom() + 1;
    if (state == esPointer) {
        colour = Qt::white;
        BlendRect(canvas, r.left(), r.top(), right, bottom, 0x101010, 48);
    } else if (state == esSelected) {
        font.setBold(true);
        // Save and restore confine the low opacity, about 8 percent, to the glow image; the text
        // must be drawn at full strength.
        canvas.save();
        canvas.setOpacity(20 / 255.0);
        canvas.drawImage(r, m_glowImage);
        canvas.restore();
        BlendRect(canvas, r.left(), r.top(), right, bottom, 0x101010, 48);
        BlendRect(canvas, r.left(), r.top(), right, r.top(), 0x101010, 255);
        BlendRect(canvas, r.left(), bottom, right, bottom, 0x707070, 255);
    }
    canvas.setFont(font);
    canvas.setPen(colour);
    // Measured after the font may have turned bold, so that shortening and centring suit the
    // selected entry too.
    const QFontMetrics metrics(font);
    const int textTop = (r.top() + bottom - metrics.height()) / 2;
    const QRect textRect(QPoint(42, textTop), QPoint(r.right(), r.bottom()));
    // Captions follow the menu convention: "&&" is an ampersand, a single "&" marks
    // a letter and is not drawn.
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextHideMnemonic,
                    metrics.elidedText(caption, Qt::ElideRight, std::max(0, textRect.width()), Qt::TextHideMnemonic));
    // Centres a 24 pixel image in the full spacing: for an entry at rows 130 to 158 it starts at
    // 133. Images begin at column 9, and captions at 42 leave room for them.
    if (imageIndex >= 0)
        FormSharedComponents().ilApplicationSidebarImages().Draw(canvas, 9, r.top() + (r.height() + 1 - 24) / 2,
                                                                  imageIndex);
}

void TMenuSideBar::mousePressEvent(QMouseEvent *event)
{
    TOwnerDrawPanel::mousePressEvent(event);
    const int entry = EntryAt(int(event->position().y()));
    // Receivers get -1 for the exit entry only; a press on empty space also makes EntryAt() return
    // -1, but emits nothing.
    if (entry == ExitEntry)
        emit OnMenuItemClick(-1);
    else if (entry >= 0)
        emit OnMenuItemClick(entry);
}

void TMenuSideBar::mouseMoveEvent(QMouseEvent *event)
{
    TOwnerDrawPanel::mouseMoveEvent(event);
    const QPointF pos = event->position();
    // While a button is held, moves are reported from outside the bar as well, so the horizontal
    // position is checked here; EntryAt() looks only at y.
    const int entry = pos.x() > 0 && pos.x() < width() ? EntryAt(int(pos.y())) : -1;
    // Cursor and drawing change only when the pointer reaches another entry, which avoids a
    // repaint for every move.
    if (entry == m_mouseOverIndex)
        return;
    m_mouseOverIndex = entry;
    setCursor(entry == -1 || entry == m_selectedIndex ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void TMenuSideBar::leaveEvent(QEvent *event)
{
    // No move event follows once the pointer is outside, so the highlight has to be cleared here.
    m_mouseOverIndex = -1;
    update();
    TOwnerDrawPanel::leaveEvent(event);
}

// ---------------------------------------------------------------- transparent panel

TTransparentPanel::TTransparentPanel(QWidget *parent)
    : QWidget(parent)
{
    // Mouse events go to whatever lies beneath the panel, and the next two attributes keep Qt from
    // filling its background, so what is behind stays visible and usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}
