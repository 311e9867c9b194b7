#pragma once

#include "shared_resources/tcolor.h"

#include <QList>
#include <QString>
#include <QToolButton>

class QMenu;

// A button showing a colour that drops down the named colours under "Colors"
// and the user's own under "Custom Colors" (no system colours). The colour it
// was given stays untouched, a system colour included, until the user picks one.
class TColorPickerButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TColorPickerButton(QWidget *parent = nullptr);

    TColor Color() const { return m_color; }
    void setColor(TColor color);
    // Whether the user picked a colour since the last setColor.
    bool Picked() const { return m_picked; }
    // Picks a colour as the user does.
    void pick(TColor color);

    // The named colours offered, with their names.
    static const QList<QPair<QString, TColor>> &NamedColors();
    QMenu *colorMenu() const { return m_menu; }

signals:
    void colorPicked(TColor color);

private:
    void updateSwatch();
    void addCustom(TColor color);

    QMenu *m_menu;
    QAction *m_customHeader = nullptr;
    QAction *m_customButton = nullptr;
    QList<TColor> m_customColors;
    TColor m_color = 0;
    bool m_picked = false;
};
