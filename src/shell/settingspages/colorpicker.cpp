/*
 * Draws a button that shows a colour as a small swatch and offers a menu to change it. The
 * constructor fills the menu with the fixed colours and a last entry that opens Qt's colour
 * dialog. Both ways of choosing end in pick(), which stores the colour, marks it as the user's
 * choice, redraws the swatch and emits colorPicked. setColor() clears that mark and emits nothing,
 * so a caller can tell a loaded value from a chosen one.
 */
#include "shell/settingspages/colorpicker.h"

#include <QAction>
#include <QColorDialog>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace colorpicker {

QIcon swatch(TColor color, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(TColorToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one pixel outline covers one pixel more than the width and height given, hence the minus
    // one: a 40 by 12 swatch gets its right edge at x = 39 and its bottom edge at y = 11.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

QAction *header(QMenu *menu, const QString &caption)
{
    QAction *action = menu->addSection(caption);
    return action;
}

} // namespace colorpicker

TColorPickerButton::TColorPickerButton(QWidget *parent) : QToolButton(parent), m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(40, 12));
    setFixedSize(64, 22);
    setMenu(m_menu);
    colorpicker::header(m_menu, QStringLiteral("Colors"));
    for (const auto &[name, color] : NamedColors()) {
        QAction *action = m_menu->addAction(colorpicker::swatch(color, QSize(16, 16)), name);
        connect(action, &QAction::triggered, this, [this, color = color] { pick(color); });
    }
    m_customHeader = colorpicker::header(m_menu, QStringLiteral("Custom Colors"));
    m_customButton = m_menu->addAction(QStringLiteral("Custom..."));
    connect(m_customButton, &QAction::triggered, this, [this] {
        const QColor chosen = QColorDialog::getColor(TColorToQColor(m_color), this, QStringLiteral("Custom Colors"));
        // A cancelled dialog returns an invalid colour; then neither the menu nor the current
        // colour changes.
        if (chosen.isValid()) {
            const TColor color = QColorToTColor(chosen);
            addCustom(color);
            pick(color);
        }
    });
    updateSwatch();
}

const QList<QPair<QString, TColor>> &TColorPickerButton::NamedColors()
{
    // The values hold red in the lowest byte and blue in the highest: Red is 0x0000FF and Navy is
    // 0x800000.
    static const QList<QPair<QString, TColor>> colors = {
        {QStringLiteral("Black"), 0x000000},   {QStringLiteral("Maroon"), 0x000080},
        {QStringLiteral("Green"), 0x008000},   {QStringLiteral("Olive"), 0x008080},
        {QStringLiteral("Navy"), 0x800000},    {QStringLiteral("Purple"), 0x800080},
        {QStringLiteral("Teal"), 0x808000},    {QStringLiteral("Gray"), 0x808080},
        {QStringLiteral("Silver"), 0xC0C0C0},  {QStringLiteral("Red"), 0x0000FF},
        {QStringLiteral("Lime"), 0x00FF00},    {QStringLiteral("Yellow"), 0x00FFFF},
        {QStringLiteral("Blue"), 0xFF0000},    {QStringLiteral("Fuchsia"), 0xFF00FF},
        {QStringLiteral("Aqua"), 0xFFFF00},    {QStringLiteral("White"), 0xFFFFFF},
        {QStringLiteral("Money Green"), 0xC0DCC0}, {QStringLiteral("Sky Blue"), 0xF0CAA6},
        {QStringLiteral("Cream"), 0xF0FBFF},   {QStringLiteral("Medium Gray"), 0xA4A0A0},
    };
    return colors;
}

void TColorPickerButton::setColor(TColor color)
{
    m_color = color;
    m_picked = false;
    updateSwatch();
}

void TColorPickerButton::pick(TColor color)
{
    m_color = color;
    m_picked = true;
    updateSwatch();
    // Emitted last, so a slot that reads Color() or Picked() finds the new state.
    emit colorPicked(color);
}

void TColorPickerButton::addCustom(TColor color)
{
    // A colour chosen again keeps its single entry; the caller still passes it to pick().
    if (m_customColors.contains(color))
        return;
    m_customColors.append(color);
    // The text is the usual red-green-blue notation, with the alpha byte masked off and zeros in
    // front: the TColor 0x0000FF becomes "#ff0000".
    QAction *action = new QAction(colorpicker::swatch(color, QSize(16, 16)),
                                  QStringLiteral("#%1").arg(TColorToQColor(color).rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')),
                                  m_menu);
    connect(action, &QAction::triggered, this, [this, color] { pick(color); });
    // Inserting before "Custom..." keeps that entry last and the added colours in the order they
    // were chosen.
    m_menu->insertAction(m_customButton, action);
}

void TColorPickerButton::updateSwatch()
{
    setIcon(colorpicker::swatch(m_color, iconSize()));
}
