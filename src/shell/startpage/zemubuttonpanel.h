#pragma once

#include "shell/controls/ownerdrawpanel.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QString>

// A launcher tile of the start page: a title and a description over an icon
// bar, drawn hot while the pointer is over it or it has the focus. Space,
// Enter and a click run it.
class TZEMUButtonPanel : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    static constexpr int TileWidth = 325;
    static constexpr int TileHeight = 123;

    explicit TZEMUButtonPanel(QWidget *parent = nullptr);

    QString Title() const { return m_title; }
    void setTitle(const QString &value);
    QString Description() const { return m_description; }
    void setDescription(const QString &value);
    QString IconBarResourceName() const { return m_iconBarResourceName; }
    // Loads the hot picture of the name and the normal one of the name and "D".
    void setIconBarResourceName(const QString &value);
    bool Hot() const { return m_hot; }

    // Where each word of the description is drawn, for a font of the given
    // pixel height and word widths: lines break before a word whose right end
    // (plus 17) would pass 245 on the first line and 325 on the others.
    static QList<QPoint> DescriptionWordPositions(const QList<int> &wordWidths, int fontPixelHeight);

signals:
    void clicked();

protected:
    void DrawPanel(QPainter &canvas) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHot(bool value);

    QString m_title;
    QString m_description;
    QString m_iconBarResourceName;
    QImage m_iconHot;
    QImage m_iconNormal;
    bool m_hot = false;
    bool m_pressed = false;
};

// The update banner at the bottom of the start page: the footer picture, the
// "Update available" note with the newest build and the "More information"
// button placed beside it.
class TZEMUNewVersionAvailable : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    explicit TZEMUNewVersionAvailable(QWidget *parent = nullptr);

    QPushButton *MoreInformationButton() const { return m_button; }
    void setMoreInformationButton(QPushButton *button);
    // The build the texts name (the setting "OnlineCheckLatestBuild").
    int LatestBuild() const { return m_latestBuild; }
    void setLatestBuild(int value);

    static QString UpdateAvailableText() { return QStringLiteral("Update available"); }
    QString NewBuildText() const;

protected:
    void DrawPanel(QPainter &canvas) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The button sits centred below the texts, whose widths depend on the build.
    void placeButton();

    QImage m_footer;
    QImage m_hourglass;
    QPointer<QPushButton> m_button;
    int m_latestBuild = 0;
};

// Where n tiles go in a scroll box of the given size: as many columns of 340
// pixels as fit (at least one, at most n), rows of 138, the block centred, a
// last partial row centred on its own.
QList<QPoint> StartPageTileLayout(int width, int height, int count);
