/*
 * Paints the rows of the compare tree and works out their size. paint fills the cell by its change
 * kind, lays the selection over it, clips to the cell and hands the content to paintName,
 * paintChanges or paintValue; a canvas row adds its picture below the first line. sizeHint runs
 * the same name code without a painter, so that measured and painted widths agree.
 * CanvasPictureSize serves both the size hint and the painting, and it depends on the viewport's
 * width, so a change of that width triggers a new layout.
 */
#include "modules/compare/pages/devcomparetreedelegate.h"

#include "core_gui/highlight/drawhighlightedtext.h"
#include "model/canvas/canvasresample.h"
#include "model/compare/comparecanvas.h"
#include "model/compare/comparenodes.h"
#include "modules/compare/pages/devcompareframe.h"
#include "modules/compare/pages/devcomparetreemodel.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/settings/qvarsettings.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

QRgb windowColour()
{
    return QApplication::palette().base().color().rgb();
}

bool isObjectRow(const TOracleModuleComparerBase *node)
{
    return dynamic_cast<const TOracleModuleComparerObject *>(node) != nullptr;
}

// Kinds 0 to 3 are plus, minus, square and opposed arrows, 4 to 7 the same shapes for a change
// below, and 8 is the error mark. Kind 5, for example, gives 5 % 4 = 1 and so a thinner, lighter
// minus.
QImage changeIcon(int kind)
{
    // Own kinds in full colour, the kinds of a change below in a paler tone.
    static const QRgb colours[] = {0xFF2E9E3E, 0xFFD03030, 0xFFE08A10, 0xFF3070D0};
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (kind == 8) {
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
        p.drawPoint(QPointF(8, 11.5));
        return image;
    }
    const bool child = kind >= 4;
    QColor colour = QColor::fromRgba(colours[kind % 4]);
    if (child)
        colour = colour.lighter(150);
    p.setPen(QPen(colour, child ? 1.5 : 2.5, Qt::SolidLine, Qt::RoundCap));
    switch (kind % 4) {
    case 0:
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case 1:
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case 2:
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    default:
        p.drawLine(QPointF(4, 5), QPointF(12, 5));
        p.drawLine(QPointF(10, 3), QPointF(12, 5));
        p.drawLine(QPointF(12, 11), QPointF(4, 11));
        p.drawLine(QPointF(6, 13), QPointF(4, 11));
        break;
    }
    return image;
}

} // namespace

// Within a pair the node's own change wins over one below it, so a pair gives at most one icon.
// pick uses up a place only when it adds an icon, which closes the icons up to the left: mcAdded
// with mcChildChanged gives image 0 at place 0 and image 6 at place 1.
QList<TDevCompareChangeIcon> ChangeIconsOf(TOracleModuleComparerChanges changes)
{
    QList<TDevCompareChangeIcon> icons;
    int place = 0;
    const auto pick = [&](TOracleModuleComparerChangeType own, int ownImage, TOracleModuleComparerChangeType child,
                          int childImage) {
        if (changes & own)
            icons.append({ownImage, place++});
        else if (changes & child)
            icons.append({childImage, place++});
    };
    pick(mcAdded, 0, mcChildAdded, 4);
    pick(mcDeleted, 1, mcChildDeleted, 5);
    pick(mcChanged, 2, mcChildChanged, 6);
    if (changes & mcError)
        icons.append({8, place});
    if (changes & mcPositionChanged)
        icons.append({3, place});
    else if (changes & mcChildPositionChanged)
        icons.append({7, place});
    return icons;
}

const TImageList &DevCompareChangeImages()
{
    static const TImageList images = [] {
        TImageList list(16, 16);
        // The position in the list is the kind, and ChangeIconsOf returns these numbers, so the
        // order here must match both.
        for (int kind = 0; kind <= 8; ++kind)
            list.Add(changeIcon(kind));
        return list;
    }();
    return images;
}

// Each channel is scaled and rounded by itself: 255 becomes 247 and 0 stays 0. The result is
// opaque whatever alpha came in.
QRgb Darkened97(QRgb colour)
{
    const auto dark = [](int channel) { return int(std::lround(channel * 0.97)); };
    return qRgb(dark(qRed(colour)), dark(qGreen(colour)), dark(qBlue(colour)));
}

// Only the three value columns take a change colour; the name and change columns start from the
// base colour. A null node gives the plain base colour.
QRgb DevCompareCellColour(const TOracleModuleComparerBase *node, int column)
{
    QRgb colour = windowColour();
    if (node && (column == dccValueOld || column == dccValueBase || column == dccValueNew)) {
        const TOracleModuleComparerSimpleChangeType kind = column == dccValueOld    ? node->ModuleObjectOldChangeType()
                                                           : column == dccValueBase ? node->ModuleObjectBaseChangeType()
                                                                                    : node->ModuleObjectNewChangeType();
        switch (kind) {
        case mscAdded:
            colour = TColorToQColor(QvarSettings().DevCompareInsertColor()).rgb();
            break;
        case mscDeleted:
            colour = TColorToQColor(QvarSettings().DevCompareDeleteColor()).rgb();
            break;
        case mscChanged:
            colour = TColorToQColor(QvarSettings().DevCompareChangeColor()).rgb();
            break;
        case mscNone:
            break;
        }
    }
    // Darkening comes last, so it also applies to a change colour. On a white base an unchanged
    // object row becomes 247, 247, 247, which differs from the base and so lets paint draw a
    // separator.
    return isObjectRow(node) ? Darkened97(colour) : colour;
}

// Shrinks in proportion and never enlarges: 800 x 600 with room for 400 becomes 400 x 300, while
// 300 x 200 stays as it is. An empty size means that there is no picture to show.
QSize DevCompareCanvasPictureSize(const QSize &picture, int room)
{
    if (room <= 0 || picture.isEmpty())
        return {};
    if (picture.width() <= room)
        return picture;
    return {room, int(std::lround(double(picture.height()) * room / picture.width()))};
}

TDevCompareTreeDelegate::TDevCompareTreeDelegate(QTreeView *tree, TDevCompareTreeModel *model)
    : QStyledItemDelegate(tree), m_tree(tree), m_model(model)
{
    // The canvas rows' heights follow the tree's width.
    m_tree->viewport()->installEventFilter(this);
    m_viewport = m_tree->viewport();
}

bool TDevCompareTreeDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: the filter also sees the viewport's events while the tree is destroyed.
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // A change of height alone leaves the pictures' sizes as they are. The layout waits until
        // this resize has been handled, and with m_tree as its context the timer does nothing once
        // the tree is gone.
        if (resize->size().width() != resize->oldSize().width())
            QTimer::singleShot(0, m_tree, [tree = m_tree] { tree->doItemsLayout(); });
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

int TDevCompareTreeDelegate::DefaultRowHeight() const
{
    return std::max(QFontMetrics(m_tree->font()).height() + 4, 18);
}

// A node that is not a canvas gives an empty size, by which TextLineRect and CanvasPictureRect
// tell the two kinds of row apart. With a decorated root, one parent and an indentation of 20 the
// offset is 40; in a viewport 600 wide and with a line height of 19 the room is 541.
QSize TDevCompareTreeDelegate::CanvasPictureSize(const QModelIndex &index) const
{
    const auto *canvas = dynamic_cast<const TOracleModuleComparerCanvas *>(m_model->nodeAt(index));
    if (!canvas)
        return {};
    // The row's content starts after one indentation per level (and one for the
    // root decoration).
    int depth = m_tree->rootIsDecorated() ? 1 : 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    const int offset = depth * m_tree->indentation();
    return DevCompareCanvasPictureSize(canvas->Image().size(), m_tree->viewport()->width() - offset - DefaultRowHeight());
}

QRect TDevCompareTreeDelegate::TextLineRect(const QModelIndex &index, const QRect &cell) const
{
    // A canvas row keeps its texts on its first line, above the picture.
    if (CanvasPictureSize(index).isEmpty())
        return cell;
    return QRect(cell.left(), cell.top(), cell.width(), DefaultRowHeight());
}

// The left edge comes from the name column, so each column of a row gets the same rectangle. It
// may be far wider than the cell passed in, so the caller must clip.
QRect TDevCompareTreeDelegate::CanvasPictureRect(const QModelIndex &index, const QRect &cell) const
{
    const QSize picture = CanvasPictureSize(index);
    if (picture.isEmpty())
        return {};
    // The picture runs across the row from its content offset, below the first
    // line (the row is one line and the picture high); each cell draws its part.
    const int left = m_tree->visualRect(index.siblingAtColumn(dccName)).left();
    return QRect(QPoint(left, cell.top() + DefaultRowHeight()), picture);
}

QRect TDevCompareTreeDelegate::SaveButtonRect(const QRect &cell)
{
    const int height = std::min(cell.height() - 2, 20);
    return QRect(cell.left() + 10, cell.top() + (cell.height() - height) / 2, 140, height);
}

// True for a childless row that is the last visible one under its parent and has another row below
// it in the tree. Hidden siblings are passed over, so the line moves up to the last row still
// shown.
bool TDevCompareTreeDelegate::HasSeparatorLine(const QModelIndex &index) const
{
    const QModelIndex row = index.siblingAtColumn(0);
    if (m_model->rowCount(row) > 0)
        return false;
    const QModelIndex parent = row.parent();
    for (int r = row.row() + 1; r < m_model->rowCount(parent); ++r)
        if (!m_tree->isRowHidden(r, parent))
            return false;
    return m_tree->indexBelow(row).isValid();
}

QSize TDevCompareTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Every row is one line high: values of several lines show their first line.
    // A canvas row adds its picture.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(DefaultRowHeight() + CanvasPictureSize(index).height());
    // The name column is as wide as its name is painted (images, bold parts).
    if (index.column() == dccName)
        if (const TOracleModuleComparerBase *node = m_model->nodeAt(index)) {
            try {
                // Without a painter paintName only measures, and the zero width of the rectangle
                // has no effect on the result.
                size.setWidth(paintName(nullptr, QRect(0, 0, 0, size.height()), node, m_model->Flat()));
            } catch (const std::exception &) {
                // A node that cannot tell its name any more keeps the plain hint.
            }
        }
    return size;
}

// Returns the width the name needs from the left edge of rect, margins included, and draws only
// when p is set. Positions advance the same way in both cases, so spacing changed here reaches
// sizeHint as well.
int TDevCompareTreeDelegate::paintName(QPainter *p, const QRect &rect, const TOracleModuleComparerBase *node,
                                       bool flat) const
{
    const TImageList &images = FormSharedComponents().ImageListFormsReports();
    QFont font = m_tree->font();
    const bool fileOrDirectory = dynamic_cast<const TOracleModuleComparerFile *>(node)
                                 || dynamic_cast<const TOracleModuleComparerDirectory *>(node);
    // Files and directories show their own name even in the flat list; other nodes show their
    // path. A part with an image followed by a property reads as icon, bold name, then a dot and
    // the property name.
    if (flat && !fileOrDirectory) {
        // The parts of the path, left to right.
        const QList<TOracleModuleComparerBase *> parts = node->GetFlatPathParts(false);
        int x = rect.left() + 2;
        for (const TOracleModuleComparerBase *part : parts) {
            QString text;
            QFont partFont = m_tree->font();
            QColor colour = m_tree->palette().text().color();
            if (dynamic_cast<const TOracleModuleComparerLine *>(part)) {
                const auto *line = static_cast<const TOracleModuleComparerLine *>(part);
                text = QStringLiteral("(") + line->Title() + QStringLiteral(")");
                colour = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            } else if (dynamic_cast<const TOracleModuleComparerProperty *>(part)) {
                text = (parts.size() > 1 ? QStringLiteral(".") : QString()) + part->DisplayName();
            } else {
                partFont.setBold(true);
                const int image = part->ImageIndex();
                if (image >= 0) {
                    if (p)
                        images.Draw(*p, x, rect.top() + (rect.height() - images.Height()) / 2, image);
                    x += images.Width() + 4;
                    text = part->DisplayName();
                } else {
                    text = QStringLiteral(".") + part->DisplayName();
                }
            }
            // Measured with the part's own font, as bold text is usually wider and the next part
            // could otherwise overlap it.
            const int width = QFontMetrics(partFont).horizontalAdvance(text);
            if (p) {
                p->setFont(partFont);
                p->setPen(colour);
                p->drawText(QRect(x, rect.top(), std::max(0, rect.right() - x), rect.height()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
            x += width + 2;
            // Stops early only while painting: a measurement needs the full path.
            if (p && x > rect.right())
                break;
        }
        return x - rect.left();
    }
    int x = rect.left() + 2;
    if (!flat && node->ImageIndex() >= 0) {
        if (p)
            images.Draw(*p, x, rect.top() + (rect.height() - images.Height()) / 2, node->ImageIndex());
        x += images.Width() + 4;
    }
    QColor colour = m_tree->palette().text().color();
    if (dynamic_cast<const TOracleModuleComparerLine *>(node)) {
        font.setItalic(true);
        colour = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    } else if (!dynamic_cast<const TOracleModuleComparerProperty *>(node)) {
        font.setBold(true);
    }
    // Set after the row kinds, so red also replaces the grey of a line row.
    if (node->IsChanged())
        colour = Qt::red;
    const QString name = m_model->cellText(node, dccName);
    const QFontMetrics metrics(font);
    if (p) {
        p->setFont(font);
        p->setPen(colour);
        const QRect text(x, rect.top(), std::max(0, rect.right() - x), rect.height());
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    metrics.elidedText(name, Qt::ElideRight, text.width()));
    }
    // Measures the full name, not the elided one, so the column can grow to show it whole.
    return x + metrics.horizontalAdvance(name) + 2 - rect.left();
}

// Each line break becomes one mark, which keeps the text on one line and the breaks visible: "A",
// CR LF, "B", LF, "C" turns into A, mark, B, mark, C. A lone CR counts as a break as well.
QString DevCompareCellLine(const QString &value)
{
    const QChar mark(0x21B5);
    QString line;
    line.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch == QLatin1Char('\r')) {
            // CR LF is one break.
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            line += mark;
        } else if (ch == QLatin1Char('\n')) {
            line += mark;
        } else {
            line += ch;
        }
    }
    return line;
}

void TDevCompareTreeDelegate::paintValue(QPainter &p, const QRect &rect, const QModelIndex &index,
                                         const TOracleModuleComparerBase *node) const
{
    const int column = index.column();
    if (TOracleModuleLoader *loader = TFrameDevCompare::ChangedLoaderOf(node, column)) {
        Q_UNUSED(loader);
        const QRect button = SaveButtonRect(rect);
        // Rows are numbered per parent, so the parent has to be compared along with the row and
        // the column.
        const bool hot = HotButton.isValid() && HotButton.row() == index.row() && HotButton.parent() == index.parent()
                         && HotButton.column() == column;
        QPainterPath path;
        path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(path, hot ? QColor(0xFF, 0xE8, 0xA6) : QColor(0xF4, 0xF4, 0xF4));
        p.setPen(hot ? QColor(0xE0, 0xA0, 0x30) : QColor(0x90, 0x90, 0x90));
        p.drawPath(path);
        p.restore();
        const TImageList &glyphs = FormSharedComponents().ilApplicationGlyphs();
        glyphs.Draw(p, button.left() + 4, button.top() + (button.height() - glyphs.Height()) / 2, 4);
        p.setPen(Qt::black);
        p.setFont(m_tree->font());
        p.drawText(button.adjusted(glyphs.Width() + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Save changes"));
        return;
    }
    const int image = column == dccValueOld    ? node->ImageIndexOld()
                      : column == dccValueBase ? node->ImageIndexBase()
                                               : node->ImageIndexNew();
    int x = rect.left() + 2;
    if (image >= 0) {
        const TImageList &images = FormSharedComponents().ImageListFormsReports();
        images.Draw(p, x, rect.top() + (rect.height() - images.Height()) / 2, image);
        x += images.Width() + 4;
    }
    const QRect text(x, rect.top(), std::max(0, rect.right() - x), rect.height());
    const QString plain = m_model->cellText(node, column);
    const QString marked = column == dccValueOld    ? node->ValueOldHL()
                           : column == dccValueBase ? node->ValueBaseHL()
                                                    : node->ValueNewHL();
    // The strings are compared before their breaks are replaced. When they are equal there is
    // nothing to highlight, and the plain text is drawn, with an ellipsis if it is too long.
    if (marked != plain) {
        DrawHighlightedText(text, p, DevCompareCellLine(marked), false);
        return;
    }
    p.setFont(m_tree->font());
    p.setPen(m_tree->palette().text().color());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(m_tree->font()).elidedText(DevCompareCellLine(plain), Qt::ElideRight, text.width()));
}

void TDevCompareTreeDelegate::paintChanges(QPainter &p, const QRect &rect, TOracleModuleComparerChanges changes) const
{
    const TImageList &images = DevCompareChangeImages();
    const int y = rect.top() + (rect.height() - images.Height()) / 2;
    // With icons 16 pixels wide the step is 17, so place 0 starts 2 and place 1 starts 19 pixels
    // from the left edge.
    for (const TDevCompareChangeIcon &icon : ChangeIconsOf(changes))
        images.Draw(p, rect.left() + 2 + icon.place * (images.Width() + 1), y, icon.image);
}

void TDevCompareTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const TOracleModuleComparerBase *node = m_model->nodeAt(index);
    if (!node)
        return;
    QPainter &p = *painter;
    p.save();
    const QRect cell = option.rect;
    const QRgb colour = DevCompareCellColour(node, index.column());
    p.fillRect(cell, QColor(colour));
    if (option.state & QStyle::State_Selected) {
        QColor highlight = option.palette.highlight().color();
        // The highlight is translucent so that the change colour stays visible under it, and
        // weaker while the tree lacks the focus.
        highlight.setAlpha(m_tree->hasFocus() ? 110 : 60);
        p.fillRect(cell, highlight);
    }
    // The line has the base colour, so a cell already in that colour needs none. It covers the
    // lowest two pixel rows of the cell.
    if (colour != windowColour() && HasSeparatorLine(index))
        p.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2), QColor(windowColour()));
    // Names, buttons and canvas pictures can be wider than the cell; without the clip they would
    // run into the neighbouring cells.
    p.setClipRect(cell);
    const QRect line = TextLineRect(index, cell);
    // A node that cannot tell its name or values any more keeps its background:
    // painting never fails.
    try {
        switch (index.column()) {
        case dccName:
            paintName(&p, line, node, m_model->Flat());
            break;
        case dccChange:
            paintChanges(p, line, node->Changes());
            break;
        case dccChange2:
            paintChanges(p, line, node->Changes2());
            break;
        default:
            paintValue(p, line, index, node);
            break;
        }
        if (const QRect target = CanvasPictureRect(index, cell); !target.isEmpty()) {
            // The cast holds because CanvasPictureRect is empty unless the node at this index is a
            // canvas.
            const QImage &picture = static_cast<const TOracleModuleComparerCanvas *>(node)->Image();
            if (target.size() == picture.size())
                p.drawImage(target.topLeft(), picture);
            else if (!picture.isNull())
                p.drawImage(target.topLeft(), scaledPicture(picture, target.size()));
        }
    } catch (const std::exception &) {
    }
    // Reached after a caught exception too, so the clip, font and pen do not carry over to the
    // next cell.
    p.restore();
}

// Keeps the last few resampled pictures, since each cell of a canvas row asks for the same one.
// The reference points into m_scaled and holds only until the next call, which may move or drop
// entries.
const QImage &TDevCompareTreeDelegate::scaledPicture(const QImage &picture, const QSize &size) const
{
    // A picture drawn again has a new key: its old resampling is never found.
    const qint64 key = picture.cacheKey();
    const auto found = std::find_if(m_scaled.begin(), m_scaled.end(), [&](const ScaledPicture &scaled) {
        return scaled.pictureKey == key && scaled.size == size;
    });
    if (found != m_scaled.end()) {
        // Moves the hit to the back: a, b, c, d with a hit on b becomes a, c, d, b. The front is
        // therefore the entry unused for longest, and it is the one dropped when the list is full.
        std::rotate(found, found + 1, m_scaled.end());
        return m_scaled.back().image;
    }
    constexpr size_t Kept = 4;
    if (m_scaled.size() >= Kept)
        m_scaled.erase(m_scaled.begin());
    m_scaled.push_back({key, size, LanczosResample(picture, size)});
    return m_scaled.back().image;
}
