#include "shell/startpage/zemubuttonpanel.h"

#include "shared_resources/tcolor.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace buttonpanelparts {

constexpr int ColumnWidth = 340;
constexpr int RowHeight = 138;

QColor colour(TColor value)
{
    return TColorToQColor(value);
}

} // namespace buttonpanelparts

QList<QPoint> StartPageTileLayout(int width, int height, int count)
{
    QList<QPoint> positions;
    if (count <= 0)
        return positions;
    int columns = std::max(width, buttonpanelparts::ColumnWidth) / buttonpanelparts::ColumnWidth;
    const int rows = (count + columns - 1) / columns;
    if (count < columns)
        columns = count;
    const int top = std::max(0, (height - rows * buttonpanelparts::RowHeight) / 2);
    int left = std::max(0, (width - columns * buttonpanelparts::ColumnWidth) / 2);
    int placed = 0;
    for (int row = 0; placed < count; ++row) {
        for (int column = 0; column < columns && placed < count; ++column, ++placed)
            positions.append(QPoint(left + column * buttonpanelparts::ColumnWidth + 7, top + row * buttonpanelparts::RowHeight));
        const int remaining = count - placed;
        if (remaining > 0 && remaining < columns)
            left = std::max(0, (width - remaining * buttonpanelparts::ColumnWidth) / 2);
    }
    return positions;
}

TZEMUButtonPanel::TZEMUButtonPanel(QWidget *parent)
    : TOwnerDrawPanel(parent)
{
    resize(TileWidth, TileHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TZEMUButtonPanel::setTitle(const QString &value)
{
    m_title = value;
    update();
}

void TZEMUButtonPanel::setDescription(const QString &value)
{
    m_description = value;
    update();
}

void TZEMUButtonPanel::setIconBarResourceName(const QString &value)
{
    m_iconBarResourceName = value;
    m_iconHot = LoadJPGImageFromResource(value);
    m_iconNormal = LoadJPGImageFromResource(value + QLatin1Char('D'));
    update();
}

void TZEMUButtonPanel::setHot(bool value)
{
    if (m_hot == value)
        return;
    m_hot = value;
    update();
}

QList<QPoint> TZEMUButtonPanel::DescriptionWordPositions(const QList<int> &wordWidths, int fontPixelHeight)
{
    QList<QPoint> positions;
    int x = 7;
    int y = 62;
    int limit = 245;
    for (int wordWidth : wordWidths) {
        if (x + wordWidth + 17 > limit && x > 7) {
            x = 7;
            y += int(std::lround(1.4 * fontPixelHeight));
            limit = 325;
        }
        positions.append(QPoint(x + 5, y));
        x += wordWidth + 5;
    }
    return positions;
}

void TZEMUButtonPanel::DrawPanel(QPainter &canvas)
{
    DrawParentImage(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    const bool lit = m_hot || hasFocus();
    canvas.setBrush(buttonpanelparts::colour(lit ? 0x00F4F4F4 : 0x00FCFCFC));
    canvas.setPen(QPen(buttonpanelparts::colour(lit ? 0x00DADADB : 0x00EAEAEB), 2));
    canvas.drawRoundedRect(QRectF(1, 1, width() - 3, height() - 3), 3.5, 3.5);
    const QImage &icon = lit ? m_iconHot : m_iconNormal;
    if (!icon.isNull())
        canvas.drawImage(7, 2, icon);

    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(24);
    canvas.setFont(titleFont);
    canvas.setPen(buttonpanelparts::colour(0x00FCFCFC));
    canvas.drawText(QPoint(12, 31 + QFontMetrics(titleFont).ascent()), m_title);

    canvas.setFont(font());
    canvas.setPen(buttonpanelparts::colour(0x00727272));
    const QFontMetrics metrics(font());
    const QStringList words = m_description.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> widths;
    for (const QString &word : words)
        widths.append(metrics.horizontalAdvance(word));
    const int pixelHeight = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
    const QList<QPoint> positions = DescriptionWordPositions(widths, pixelHeight);
    for (qsizetype i = 0; i < words.size(); ++i)
        canvas.drawText(QPoint(positions.at(i).x(), positions.at(i).y() + metrics.ascent()), words.at(i));
}

void TZEMUButtonPanel::enterEvent(QEnterEvent *event)
{
    TOwnerDrawPanel::enterEvent(event);
    setHot(true);
}

void TZEMUButtonPanel::leaveEvent(QEvent *event)
{
    TOwnerDrawPanel::leaveEvent(event);
    setHot(false);
}

void TZEMUButtonPanel::focusInEvent(QFocusEvent *event)
{
    TOwnerDrawPanel::focusInEvent(event);
    update();
}

void TZEMUButtonPanel::focusOutEvent(QFocusEvent *event)
{
    TOwnerDrawPanel::focusOutEvent(event);
    update();
}

void TZEMUButtonPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit clicked();
        return;
    }
    TOwnerDrawPanel::keyPressEvent(event);
}

void TZEMUButtonPanel::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TZEMUButtonPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

TZEMUNewVersionAvailable::TZEMUNewVersionAvailable(QWidget *parent)
    : TOwnerDrawPanel(parent),
      m_footer(LoadJPGImageFromResource(QStringLiteral("KARVELFOOTER"))),
      m_hourglass(LoadJPGImageFromResource(QStringLiteral("ZEMUHOURGLASS")))
{
}

void TZEMUNewVersionAvailable::setMoreInformationButton(QPushButton *button)
{
    m_button = button;
    placeButton();
}

void TZEMUNewVersionAvailable::setLatestBuild(int value)
{
    m_latestBuild = value;
    placeButton();
    update();
}

void TZEMUNewVersionAvailable::placeButton()
{
    if (!m_button)
        return;
    QFont bold = font();
    bold.setBold(true);
    const int w1 = QFontMetrics(bold).horizontalAdvance(UpdateAvailableText());
    const int w2 = QFontMetrics(font()).horizontalAdvance(NewBuildText());
    m_button->move(width() - (w1 + w2 + m_button->width()) / 2 - 15, m_button->y());
}

void TZEMUNewVersionAvailable::resizeEvent(QResizeEvent *event)
{
    TOwnerDrawPanel::resizeEvent(event);
    placeButton();
}

QString TZEMUNewVersionAvailable::NewBuildText() const
{
    return QStringLiteral(" See whats new in build ") + QString::number(m_latestBuild);
}

void TZEMUNewVersionAvailable::DrawPanel(QPainter &canvas)
{
    const int w = width();
    const int h = height();
    canvas.fillRect(0, 0, w, h, buttonpanelparts::colour(0x00FAFAFA));
    canvas.fillRect(0, 0, w, 2, buttonpanelparts::colour(0x00D9D9D9));
    canvas.fillRect(0, 2, w, 1, Qt::white);
    if (!m_footer.isNull())
        canvas.drawImage(0, 0, m_footer);

    QFont bold = font();
    bold.setBold(true);
    const QFont regular = font();
    const QString t1 = UpdateAvailableText();
    const QString t2 = NewBuildText();
    const int w1 = QFontMetrics(bold).horizontalAdvance(t1);
    const int w2 = QFontMetrics(regular).horizontalAdvance(t2);

    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setBrush(buttonpanelparts::colour(0x00EFEFF0));
    canvas.setPen(buttonpanelparts::colour(0x00D3D3D6));
    canvas.drawRoundedRect(QRect(QPoint(w - w2 - w1 - 75, 9), QPoint(w - 10, h - 6)), 3, 3);
    if (!m_hourglass.isNull())
        canvas.drawImage(w - w2 - w1 - 65, 18, m_hourglass);

    canvas.setFont(bold);
    canvas.setPen(buttonpanelparts::colour(0x005356E6));
    canvas.drawText(QPoint(w - w2 - w1 - 15, 15 + QFontMetrics(bold).ascent()), t1);
    canvas.setFont(regular);
    canvas.setPen(buttonpanelparts::colour(0x006C6C6C));
    canvas.drawText(QPoint(w - w2 - 15, 15 + QFontMetrics(regular).ascent()), t2);
}
