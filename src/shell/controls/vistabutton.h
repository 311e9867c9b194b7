#pragma once

#include "shell/controls/paintedbutton.h"
#include "shell/controls/popupmenux.h"
#include "shared_resources/tcolor.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>

class QAction;
class TImageList;

enum TGlyphPos { gpTop, gpBottom, gpLeft, gpRight };
enum TTextAlign { taLeft, taCenter, taRight };

// Blend(a, b, p) of the painted buttons: per channel b + floor((a - b) * alpha / 256),
// alpha = p * 2.55 rounded half to even (50 gives 128, 75 gives 191).
QRgb Blend(QRgb a, QRgb b, int p);

// The push button of the pages: a soft amber gradient with a cut-corner frame while
// the pointer is over it, it is pressed or focused; only glyph and caption when flat
// and idle, over the parent's image. It may show a bold title above its caption and
// open a drop-down menu below itself after the mouse button or key is released.
class TVistaButton : public TPaintedButton
{
    Q_OBJECT

public:
    explicit TVistaButton(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &value);
    QString CaptionTitle() const { return m_captionTitle; }
    void setCaptionTitle(const QString &value);
    bool Down() const { return m_down; }
    void setDown(bool value);
    TPopupAlignment DropDownAlignment() const { return m_popupAlignment; }
    void setDropDownAlignment(TPopupAlignment value);
    void setDropDownMenu(TPopupMenuX *menu);
    bool Flat() const { return m_flat; }
    void setFlat(bool value);
    QFont Font() const { return m_font; }
    void setFont(const QFont &value);
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor value);
    TGlyphPos GlyphPos() const { return m_glyphPos; }
    void setGlyphPos(TGlyphPos value);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int value);
    int ImageOffset() const { return m_imageOffset; }
    void setImageOffset(int value);
    const TImageList *Images() const { return m_images; }
    void setImages(const TImageList *value);
    int ImageSpacing() const { return m_imageSpacing; }
    void setImageSpacing(int value);
    int PopupOffset() const { return m_popupOffset; }
    void setPopupOffset(int value);
    TTextAlign TextAlign() const { return m_textAlign; }
    void setTextAlign(TTextAlign value);
    // The action the button follows (caption, enabled state, image index) and
    // triggers when clicked.
    QAction *Action() const { return m_action; }
    void setAction(QAction *action);

    // The normal click: OnClick, then the action.
    void Click() override;
    // Opens the drop-down menu as if the arrow were pressed.
    void ShowPopup();

    // The button as it paints now, for tests and the gallery.
    QImage ButtonImage();

    // Layout results of the last paint.
    QRect TextRect() const { return m_textRect; }
    QPoint GlyphPosition() const { return {m_glyphX, m_glyphY}; }
    QPoint ArrowPosition() const { return {m_arrowX, m_arrowY}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layout();
    void paintNow();
    QImage render();
    void postShowMenu() override;
    void showMenuMessage();
    void actionChanged();

    int m_arrowX = 0;
    int m_arrowY = 0;
    int m_glyphX = 0;
    int m_glyphY = 0;
    QRect m_textRect;
    TColor m_colorFrame = 0x808080;
    TColor m_colorFrameFocused = 0x58CAF2;
    TColor m_disabledColor = 0xC0C0C0;
    bool m_down = false;
    bool m_flat = true;
    QFont m_font;
    TColor m_fontColor = 0x000000;
    TGlyphPos m_glyphPos = gpLeft;
    const TImageList *m_images = nullptr;
    int m_imageIndex = -1;
    int m_imageOffset = 4;
    int m_imageSpacing = 4;
    TPopupAlignment m_popupAlignment = paLeft;
    int m_popupOffset = 0;
    TTextAlign m_textAlign = taLeft;
    QString m_caption;
    QString m_captionTitle;
    QPointer<QAction> m_action;
};
