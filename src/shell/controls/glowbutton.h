#pragma once

#include "shell/controls/paintedbutton.h"
#include "shell/controls/popupmenux.h"
#include "shell/controls/vistabutton.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class TImageList;

// The large image-only button of the menu band: its glyph over the parent's image,
// the glow image (three pixels higher) while the pointer is over it, it is pressed or
// focused. It follows an action's image index and may open a drop-down menu; it
// stays pressed until that menu closes. Its caption is drawn below the glyph, and
// alone in a frame when the button has no picture; it is also the hint. The letter
// of an Alt shortcut is underlined in the caption.
class TGlowButton : public TPaintedButton
{
    Q_OBJECT

public:
    explicit TGlowButton(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &value);
    bool Down() const { return m_down; }
    void setDown(bool value);
    TPopupAlignment DropDownAlignment() const { return m_popupAlignment; }
    void setDropDownAlignment(TPopupAlignment value) { m_popupAlignment = value; }
    void setDropDownMenu(TPopupMenuX *menu);
    QFont Font() const { return m_font; }
    void setFont(const QFont &value) { m_font = value; update(); }
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor value) { m_fontColor = value; update(); }
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int value);
    const TImageList *Images() const { return m_images; }
    void setImages(const TImageList *value);
    const TImageList *ImagesGlow() const { return m_imagesGlow; }
    void setImagesGlow(const TImageList *value);
    const TImageList *ImagesDisabled() const { return m_imagesDisabled; }
    void setImagesDisabled(const TImageList *value);
    int PopupOffset() const { return m_popupOffset; }
    void setPopupOffset(int value) { m_popupOffset = value; }
    TTextAlign TextAlign() const { return m_textAlign; }
    void setTextAlign(TTextAlign value) { m_textAlign = value; }
    QAction *Action() const { return m_action; }
    void setAction(QAction *action);

    void Click() override;
    void ShowPopup();
    void CloseMenu();

    QImage ButtonImage();
    // Whether the button has a glyph to draw: an image index inside its image list.
    bool HasPicture() const;
    // The caption with the letter of its Alt shortcut marked for underlining.
    QString MnemonicCaption() const;
    QPoint GlyphPosition() const { return {m_glyphX, m_glyphY}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage render();
    void postShowMenu() override;
    void showMenuMessage();
    void menuClosed();
    void actionChanged();

    int m_glyphX = 0;
    int m_glyphY = 0;
    bool m_down = false;
    QFont m_font;
    TColor m_fontColor = 0x000000;
    const TImageList *m_images = nullptr;
    const TImageList *m_imagesGlow = nullptr;
    const TImageList *m_imagesDisabled = nullptr;
    int m_imageIndex = -1;
    bool m_menuRequested = false;
    TPopupAlignment m_popupAlignment = paLeft;
    int m_popupOffset = 0;
    TTextAlign m_textAlign = taLeft;
    QString m_caption;
    QPointer<QAction> m_action;
};
