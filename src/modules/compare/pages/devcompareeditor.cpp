/*
 * Shows one node of a module comparison as rows of old, new and, in a three-way comparison, base
 * values, and lets the user edit them, copy them between sides or delete them. setCompareObject
 * drives the display: it subscribes to the node's engine, clears both panels and refills them
 * through fillRow. Typed text stays pending until ApplyEdit writes it to the model or RevertEdit
 * reads the model again, while MergeValues and DeleteModuleObject change the model directly.
 * Engine notifications about the shown node lead back to setCompareObject. Model-changing actions
 * run inside guarded, which passes failures to the callbacks.
 */
#include "modules/compare/pages/devcompareeditor.h"

#include "core/system/filestamp.h"
#include "core/system/messageboxes.h"
#include "core/system/systemexception.h"
#include "model/compare/comparehandler.h"
#include "model/compare/comparenodes.h"
#include "model/loader/moduleloader.h"
#include "model/tree/moduleobject.h"
#include "model/tree/moduleproperty.h"
#include "modules/compare/pages/pagehelpers.h"
#include "oracleapi/api/formsapi.h"
#include "oracleapi/metadata/formsconstants.h"
#include "shared_resources/imagelist.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QScopeGuard>
#include <QToolButton>

namespace {

// All sizes are pixels. Row i starts at 3 + i * (22 + 3), so the row tops are 3, 28 and 53. The
// label width is also the x position where the left copy buttons begin.
constexpr int EditorRowHeight = 22;
constexpr int EditorRowGap = 3;
constexpr int EditorCopyWidth = 20;
constexpr int EditorLabelWidth = 70;
constexpr int EditorSideButtonWidth = 46;

// The editor's button images: 2 and 3 revert (hot, normal), then the states of a
// property's value: 4 default, 5 changed, 6 inherited, 8 changed inherited.
const TImageList &ilButtonEdit()
{
    // Built once, on first use, and shared by later calls. The order of the Add calls is the image
    // index that editIcon and stateImage rely on, so inserting or dropping an entry shifts every
    // image after it.
    static const TImageList images = [] {
        TImageList list(16, 16);
        const auto icon = [](const std::function<void(QPainter &)> &draw) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            draw(p);
            return image;
        };
        const auto dot = [&](QColor colour) {
            return icon([colour](QPainter &p) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawEllipse(QRectF(4, 4, 8, 8));
            });
        };
        const auto revert = [&](QColor colour) {
            return icon([colour](QPainter &p) {
                p.setPen(QPen(colour, 2));
                // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock: the
                // arc starts at the top, (8, 3), sweeps 270 degrees and leaves the upper right
                // quarter open. The two lines below meet at that start to form the arrow head.
                p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
                p.drawLine(QPointF(8, 3), QPointF(11, 1));
                p.drawLine(QPointF(8, 3), QPointF(11, 5.5));
            });
        };
        const auto apply = icon([](QPainter &p) {
            p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2));
            p.drawLine(QPointF(3, 8), QPointF(7, 12));
            p.drawLine(QPointF(7, 12), QPointF(13, 4));
        });
        list.Add(apply);
        list.Add(apply);
        list.Add(revert(QColor(0xE0, 0x80, 0x10)));
        list.Add(revert(QColor(0x60, 0x60, 0x60)));
        list.Add(dot(QColor(0xB0, 0xB0, 0xB0)));
        list.Add(dot(QColor(0xE0, 0x8A, 0x10)));
        list.Add(dot(QColor(0x30, 0x70, 0xD0)));
        // Occupies index 7 with the same dot as index 6, so that the next image lands on 8, the
        // number stateImage returns.
        list.Add(dot(QColor(0x30, 0x70, 0xD0)));
        list.Add(dot(QColor(0xA0, 0x40, 0xC0)));
        return list;
    }();
    return images;
}

QIcon editIcon(int index)
{
    return QIcon(QPixmap::fromImage(ilButtonEdit().Image(index)));
}

int stateImage(TOraclePropertyChangeType type)
{
    switch (type) {
    case opctDefault:
        return 4;
    case opctChanged:
        return 5;
    case opctInherited:
        return 6;
    case opctChangeInherited:
        return 8;
    }
    // Reached only by a value outside the four cases above, which is then shown as default.
    return 4;
}

// Locks the field with read-only rather than disabling it, so its text can still be selected and
// copied. The colours carry the state instead: button background with grey text when locked, white
// with black when editable.
void setEditable(QLineEdit *edit, bool editable)
{
    edit->setReadOnly(!editable);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, editable ? QColor(Qt::white) : edit->palette().color(QPalette::Button));
    palette.setColor(QPalette::Text, editable ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    edit->setPalette(palette);
}

// Indexed by the side's enum value, so the order here must stay old, new, base. The three-way
// panel shows the rows in another order, with base in the middle.
constexpr const char *EditorSideNames[] = {"Old Value", "New Value", "Base Value"};

const QString PictureRowRefusal =
    QStringLiteral("This row is the picture of a canvas: edit the canvas object itself.");

} // namespace

// Draws a bracket with an arrow head at the receiving end: at the bottom for left buttons, which
// copy to a lower row, and at the top for right ones, which copy upwards. A two-row button of
// height 47 gives an image 37 high, with the spine from 3 to 32 and the left head from 29 to 35.
QImage DevCompareCopyGlyph(int buttonHeight, bool leftSide)
{
    const int height = std::max(1, buttonHeight - 10);
    QImage image(10, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor grey(0x78, 0x78, 0x78);
    p.setPen(QPen(grey, 1));
    const int top = 3;
    const int bottom = height - 1 - 4;
    // An image height of 8 or less, meaning a button of 18 or less, leaves no room for the spine,
    // so the image stays transparent.
    if (bottom <= top)
        return image;
    // The bracket's spine on the side away from its opening.
    const int spine = leftSide ? 2 : 7;
    const int tip = leftSide ? 8 : 1;
    p.drawLine(spine, top, spine, bottom);
    p.drawLine(spine, top, tip, top);
    p.drawLine(spine, bottom, tip, bottom);
    p.setBrush(grey);
    if (leftSide)
        p.drawPolygon(QPolygon({QPoint(9, bottom), QPoint(6, bottom - 3), QPoint(6, bottom + 3)}));
    else
        p.drawPolygon(QPolygon({QPoint(0, top), QPoint(3, top - 3), QPoint(3, top + 3)}));
    return image;
}

// Both panels are built up front and afterwards only shown or hidden, because each node can call
// for the other one. clear comes last, to put the finished widgets into the empty state.
TFrameDevCompareEditor::TFrameDevCompareEditor(QWidget *parent) : QWidget(parent)
{
    m_pn2Way = new QWidget(this);
    m_pn2Way->setObjectName(QStringLiteral("pn2Way"));
    m_pn3Way = new QWidget(this);
    m_pn3Way->setObjectName(QStringLiteral("pn3Way"));
    buildPanel(m_pn2Way, false);
    buildPanel(m_pn3Way, true);
    m_pn3Way->hide();
    clear();
}

TFrameDevCompareEditor::~TFrameDevCompareEditor()
{
    // Showing nothing drops the engine subscription, whose callback captures this. It also reports
    // a height of 0, so OnDevCompareEditorSizeChange, if set, is called during destruction.
    setCompareObject(nullptr);
}

// Creates one panel's widgets and connects them to the actions. Rows are stored by side value, not
// by screen position. The two-way panel creates no base row, so that entry of m_rows2 keeps null
// widgets, which is why clear and fillRow test row.edit first.
void TFrameDevCompareEditor::buildPanel(QWidget *panel, bool threeWay)
{
    auto &rows = threeWay ? m_rows3 : m_rows2;
    const auto button = [panel](const QString &hint) {
        auto *b = new QToolButton(panel);
        b->setToolTip(hint);
        return b;
    };
    const QList<TOracleModuleComparerObjectType> sides =
        threeWay ? QList<TOracleModuleComparerObjectType>{omotOld, omotBase, omotNew}
                 : QList<TOracleModuleComparerObjectType>{omotOld, omotNew};
    for (TOracleModuleComparerObjectType side : sides) {
        auto *label = new QLabel(QString::fromLatin1(EditorSideNames[side]), panel);
        label->setObjectName(QStringLiteral("label%1").arg(int(side)));
        TDevCompareEditorRow &row = rows[size_t(side)];
        row.edit = new QLineEdit(panel);
        // Needed for eventFilter to see Return and Enter in this field.
        row.edit->installEventFilter(this);
        row.left = button(QString());
        row.left->setAutoRaise(true);
        row.apply = button(QString());
        row.apply->setAutoRaise(true);
        row.apply->setIcon(editIcon(0));
        row.values = new QComboBox(panel);
        row.btEdit = button(QStringLiteral("Edit Property"));
        row.btEdit->setText(QStringLiteral("Edit"));
        row.btDelete = button(QStringLiteral("Delete Object"));
        row.btDelete->setText(QStringLiteral("Delete"));
        row.btInherit = button(QStringLiteral("Inherit Property"));
        row.btInherit->setText(QStringLiteral("Inherit"));
        // The connections outlive this loop pass, so they capture the widget pointers by value
        // instead of the local reference row.
        QLineEdit *edit = row.edit;
        QComboBox *values = row.values;
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { textEdited(edit); });
        connect(row.apply, &QToolButton::clicked, this, [this, edit] { guarded([this, edit] { ApplyEdit(edit); }); });
        connect(row.left, &QToolButton::clicked, this, [this, side] {
            if (!m_rows2[size_t(side)].apply->isHidden() || !m_rows3[size_t(side)].apply->isHidden())
                RevertEdit(side);
        });
        connect(values, &QComboBox::activated, this, [this, values] { guarded([this, values] { valueChosen(values); }); });
        connect(row.btEdit, &QToolButton::clicked, this, [this, side] {
            // The node is looked up at click time, since the same button serves whichever node is
            // shown then.
            if (m_node && OnPropViewer && m_node->GetModuleObjectByPos(side))
                OnPropViewer(this, m_node->GetModuleObjectByPos(side));
        });
        connect(row.btDelete, &QToolButton::clicked, this,
                [this, side] { guarded([this, side] { DeleteModuleObject(side); }); });
        connect(row.btInherit, &QToolButton::clicked, this, [this, side] {
            guarded([this, side] {
                // Does nothing when the side holds no object or something other than a property.
                if (auto *prop = m_node ? dynamic_cast<TOracleModuleProperty *>(m_node->GetModuleObjectByPos(side)) : nullptr)
                    prop->InheritProperty(ApplicationFrame);
            });
        });
    }
    QToolButton *view = button(QStringLiteral("View/Edit Property"));
    view->setText(QStringLiteral("View/Edit"));
    connect(view, &QToolButton::clicked, this, [this] {
        if (m_node && OnDiffViewer)
            OnDiffViewer(this, m_node);
    });
    const auto copy = [&](TOracleModuleComparerObjectType from, TOracleModuleComparerObjectType to) {
        // The button is a narrow arrow: its hint and accessible name say what it does.
        const QString what = QStringLiteral("Take over the %1 as the %2")
                                 .arg(QString::fromLatin1(EditorSideNames[from]), QString::fromLatin1(EditorSideNames[to]));
        QToolButton *b = button(what);
        b->setAccessibleName(what);
        b->setObjectName(QStringLiteral("copy%1%2").arg(int(from)).arg(int(to)));
        connect(b, &QToolButton::clicked, this, [this, from, to] { guarded([this, from, to] { MergeValues(from, to); }); });
        return b;
    };
    if (threeWay) {
        btViewEdit3 = view;
        bt3OldNew = copy(omotOld, omotNew);
        bt3OldBase = copy(omotOld, omotBase);
        bt3BaseNew = copy(omotBase, omotNew);
        bt3BaseOld = copy(omotBase, omotOld);
        bt3NewBase = copy(omotNew, omotBase);
        bt3NewOld = copy(omotNew, omotOld);
    } else {
        btViewEdit2 = view;
        bt2OldNew = copy(omotOld, omotNew);
        bt2NewOld = copy(omotNew, omotOld);
    }
}

// Positions both panels, including the hidden one, so that switching between them needs no new
// layout. From left to right come the label, the copy buttons, the field group, the opposite copy
// buttons, three side buttons and the view button.
void TFrameDevCompareEditor::layoutPanels()
{
    const int width = this->width();
    for (bool threeWay : {false, true}) {
        QWidget *panel = threeWay ? m_pn3Way : m_pn2Way;
        panel->setGeometry(0, 0, width, height());
        auto &rows = threeWay ? m_rows3 : m_rows2;
        const QList<TOracleModuleComparerObjectType> sides =
            threeWay ? QList<TOracleModuleComparerObjectType>{omotOld, omotBase, omotNew}
                     : QList<TOracleModuleComparerObjectType>{omotOld, omotNew};
        const int leftCopies = threeWay ? 2 : 1;
        const int rightCopies = threeWay ? 2 : 1;
        const int viewWidth = 70;
        const int editLeft = EditorLabelWidth + leftCopies * (EditorCopyWidth + 2) + 4;
        // For a two-way panel 800 wide, editLeft is 70 + 22 + 4 = 96 and editRight is 800 - 70 -
        // 144 - 22 - 8 = 556, so the field group gets 460. The side buttons then start at 96 + 460
        // + 22 + 4 = 582 and the view button at 726.
        const int editRight = width - viewWidth - 3 * (EditorSideButtonWidth + 2) - rightCopies * (EditorCopyWidth + 2) - 8;
        // The floor of 60 leaves 16 pixels for text between the two 22-pixel buttons. Without it a
        // narrow widget would give a negative width.
        const int editWidth = std::max(60, editRight - editLeft);
        for (int i = 0; i < sides.size(); ++i) {
            TDevCompareEditorRow &row = rows[size_t(sides[i])];
            const int top = EditorRowGap + i * (EditorRowHeight + EditorRowGap);
            if (auto *label = panel->findChild<QLabel *>(QStringLiteral("label%1").arg(int(sides[i]))))
                label->setGeometry(4, top, EditorLabelWidth - 6, EditorRowHeight);
            row.left->setGeometry(editLeft, top, EditorRowHeight, EditorRowHeight);
            row.edit->setGeometry(editLeft + EditorRowHeight, top, editWidth - 2 * EditorRowHeight, EditorRowHeight);
            // Same rectangle as the text field, because fillRow shows one of the two in place of
            // the other.
            row.values->setGeometry(editLeft + EditorRowHeight, top, editWidth - 2 * EditorRowHeight, EditorRowHeight);
            row.apply->setGeometry(editLeft + editWidth - EditorRowHeight, top, EditorRowHeight, EditorRowHeight);
            int x = editLeft + editWidth + rightCopies * (EditorCopyWidth + 2) + 4;
            for (QToolButton *b : {row.btEdit, row.btDelete, row.btInherit}) {
                b->setGeometry(x, top, EditorSideButtonWidth, EditorRowHeight);
                x += EditorSideButtonWidth + 2;
            }
        }
        // A copy button spans the rows it connects: 47 pixels for two neighbouring rows, 72 for
        // all three. Base is the middle row, so the buttons between base and new start one row
        // lower, at 28.
        const int span2 = 2 * EditorRowHeight + EditorRowGap;
        const int span3 = 3 * EditorRowHeight + 2 * EditorRowGap;
        const int rightCopy = editLeft + editWidth + 2;
        const int viewLeft = width - viewWidth - 4;
        if (threeWay) {
            bt3OldNew->setGeometry(EditorLabelWidth, EditorRowGap, EditorCopyWidth, span3);
            bt3OldBase->setGeometry(EditorLabelWidth + EditorCopyWidth + 2, EditorRowGap, EditorCopyWidth, span2);
            bt3BaseNew->setGeometry(EditorLabelWidth + EditorCopyWidth + 2, EditorRowGap + EditorRowHeight + EditorRowGap, EditorCopyWidth, span2);
            bt3BaseOld->setGeometry(rightCopy, EditorRowGap, EditorCopyWidth, span2);
            bt3NewBase->setGeometry(rightCopy, EditorRowGap + EditorRowHeight + EditorRowGap, EditorCopyWidth, span2);
            bt3NewOld->setGeometry(rightCopy + EditorCopyWidth + 2, EditorRowGap, EditorCopyWidth, span3);
            btViewEdit3->setGeometry(viewLeft, EditorRowGap, viewWidth, span3);
        } else {
            bt2OldNew->setGeometry(EditorLabelWidth, EditorRowGap, EditorCopyWidth, span2);
            bt2NewOld->setGeometry(rightCopy, EditorRowGap, EditorCopyWidth, span2);
            btViewEdit2->setGeometry(viewLeft, EditorRowGap, viewWidth, span2);
        }
    }
    // Has to follow the geometry calls, as each glyph is drawn to its button's height.
    drawCopyGlyphs();
}

void TFrameDevCompareEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
}

void TFrameDevCompareEditor::drawCopyGlyphs()
{
    const auto glyph = [](QToolButton *b, bool leftSide) {
        if (!b)
            return;
        const QImage image = DevCompareCopyGlyph(b->height(), leftSide);
        b->setIcon(QIcon(QPixmap::fromImage(image)));
        // The icon size must match the image, or Qt would scale the tall glyph down to the style's
        // default icon size.
        b->setIconSize(image.size());
    };
    for (QToolButton *b : {bt2OldNew, bt3OldNew, bt3OldBase, bt3BaseNew})
        glyph(b, true);
    for (QToolButton *b : {bt2NewOld, bt3BaseOld, bt3NewBase, bt3NewOld})
        glyph(b, false);
}

// Resets both panels to an empty, locked state and forgets the node, but leaves m_engine and its
// subscription alone. fillRow depends on this state, since it mostly switches things on and
// returns early for a missing object.
void TFrameDevCompareEditor::clear()
{
    m_node = nullptr;
    for (auto *rows : {&m_rows2, &m_rows3})
        for (TDevCompareEditorRow &row : *rows) {
            if (!row.edit)
                continue;
            row.edit->clear();
            setEditable(row.edit, false);
            // fillRow hides the field when it shows the combo box, so it has to be brought back
            // here.
            row.edit->show();
            row.left->hide();
            row.apply->hide();
            row.values->clear();
            row.values->setEnabled(false);
            row.values->hide();
            for (QToolButton *b : {row.btEdit, row.btDelete, row.btInherit})
                b->setEnabled(false);
        }
    for (QToolButton *b : {bt2OldNew, bt2NewOld, bt3OldNew, bt3OldBase, bt3BaseNew, bt3BaseOld, bt3NewBase, bt3NewOld,
                           btViewEdit2, btViewEdit3})
        if (b)
            b->setEnabled(false);
    drawCopyGlyphs();
}

// Redraws everything when the engine reports a change to the shown node. The redraw goes through
// clear, so text typed but not yet applied is discarded.
void TFrameDevCompareEditor::refreshFromEngine(TOracleModuleComparerBase *cmp)
{
    if (!m_node || cmp != m_node)
        return;
    setCompareObject(m_node);
}

// Switches the editor to a node, or to nothing when node is null. Also used to redraw the current
// node: the argument is a copy of m_node, so it survives clear setting m_node to null.
void TFrameDevCompareEditor::setCompareObject(TOracleModuleComparerBase *node)
{
    TOracleModuleComparerBaseHandler *engine = node ? node->Comparer() : nullptr;
    if (m_engine && m_engine != engine)
        m_engine->UnSubscribe(this);
    m_engine = engine;
    if (engine)
        engine->Subscribe(this, [this](TOracleModuleComparerBaseHandler *, TOracleModuleComparerBase *cmp,
                                       TOracleModuleBase *, TOracleModuleComparerChange changetype) {
            // The engine reports changes for its other nodes too; those do not concern this
            // display.
            if (cmp != m_node)
                return;
            // The shown node is going away: show nothing rather than a freed node.
            if (changetype == omccDeleted)
                setCompareObject(nullptr);
            else
                refreshFromEngine(cmp);
        });
    // Must come before the assignment, because clear sets m_node to null.
    clear();
    m_node = node;
    // Files and directories get their names filled in, but no copy buttons, and they ask for a
    // height of 0.
    const bool fileOrDirectory = dynamic_cast<TOracleModuleComparerFile *>(node)
                                 || dynamic_cast<TOracleModuleComparerDirectory *>(node);
    // Copying applies to objects, properties and object lists. Lines are left out, which matches
    // MergeValues returning without action for them.
    const bool mergeable = node && !fileOrDirectory && !node->IsView()
                           && (dynamic_cast<TOracleModuleComparerObject *>(node)
                               || dynamic_cast<TOracleModuleComparerProperty *>(node)
                               || dynamic_cast<TOracleModuleComparerNode *>(node));
    if (mergeable) {
        const bool hasOld = node->ModuleObjectOld();
        const bool hasNew = node->ModuleObjectNew();
        const bool hasBase = node->ModuleObjectBase();
        bt3BaseNew->setEnabled(hasBase);
        bt3BaseOld->setEnabled(hasBase);
        // A copy button needs only its source side. A missing target is allowed, since MergeValues
        // can create it. For a node that exists only as old, old to new is enabled and new to old
        // stays disabled.
        bt2OldNew->setEnabled(hasOld);
        bt3OldNew->setEnabled(hasOld);
        bt3OldBase->setEnabled(hasOld);
        bt2NewOld->setEnabled(hasNew);
        bt3NewOld->setEnabled(hasNew);
        bt3NewBase->setEnabled(hasNew);
    }
    if (dynamic_cast<TOracleModuleComparerProperty *>(node) || dynamic_cast<TOracleModuleComparerLine *>(node)) {
        btViewEdit2->setEnabled(true);
        btViewEdit3->setEnabled(true);
    }
    if (node) {
        fillSide(omotOld);
        fillSide(omotNew);
        fillSide(omotBase);
    }
    int needed = 0;
    const bool threeWay = node && node->Is3Way();
    m_pn3Way->setVisible(threeWay);
    m_pn2Way->setVisible(!threeWay);
    if (node && !fileOrDirectory) {
        const TDevCompareEditorRow &newRow = threeWay ? m_rows3[omotNew] : m_rows2[omotNew];
        // New is the lowest row in both panels, so its lower edge gives the height. QRect::bottom
        // is top + height - 1, hence the + 1; the 5 is a margin. Two-way gives 28 + 22 + 5 = 55,
        // three-way 53 + 22 + 5 = 80.
        needed = newRow.edit->geometry().bottom() + 1 + 5;
    }
    m_neededHeight = needed;
    if (OnDevCompareEditorSizeChange)
        OnDevCompareEditorSizeChange(this, needed);
}

void TFrameDevCompareEditor::fillSide(TOracleModuleComparerObjectType side)
{
    TOracleModuleBase *object = m_node ? m_node->GetModuleObjectByPos(side) : nullptr;
    // Old and new fill the rows of both panels, while base has a row only in the three-way one.
    if (side != omotBase)
        fillRow(m_rows2[size_t(side)], object);
    fillRow(m_rows3[size_t(side)], object);
}

// Fills one row according to the kind of model object and enables what that kind permits. A null
// object leaves the row as it was. Combo box entries are appended, so the caller must have emptied
// the list first.
void TFrameDevCompareEditor::fillRow(const TDevCompareEditorRow &row, TOracleModuleBase *object)
{
    if (!object || !row.edit)
        return;
    inEditMode = false;
    // Switches edit mode back on at each of the returns below. While it is off, textEdited and
    // valueChosen ignore their signals, so filling a row does not count as user input.
    const auto restore = qScopeGuard([this] { inEditMode = true; });
    row.apply->hide();
    row.left->hide();
    if (auto *prop = dynamic_cast<TOracleModuleProperty *>(object)) {
        row.edit->setText(prop->DisplayValue());
        row.left->show();
        row.left->setIcon(prop->GetImageIndexValue() > 0 ? editIcon(stateImage(prop->ChangeType())) : QIcon());
        TOraclePropertyValueList values;
        if (prop->GetValidValues(values)) {
            for (const TOraclePropertyValueEntry &entry : values)
                row.values->addItem(entry.text);
            const int at = row.values->findText(prop->DisplayValue());
            row.values->setCurrentIndex(at);
            // The combo box replaces the field only if the current value is among the valid ones.
            // Otherwise findText gives -1 and the field stays, so that an unlisted value remains
            // visible.
            if (at >= 0) {
                row.values->show();
                row.edit->hide();
            }
        }
        if (prop->CanEdit() != opcNo) {
            // Multi-line values stay locked in this single-line field and are opened with the Edit
            // button, which is enabled for every property.
            setEditable(row.edit, !prop->IsMultiline());
            row.values->setEnabled(true);
            row.btInherit->setEnabled(true);
        }
        const TOracleModuleObject *owner = prop->ParentObject();
        // Only a property class can lose a single property, and its name is excluded.
        // DeleteModuleObject treats the remaining cases as deletion of the whole owner.
        if (owner && owner->ObjectType() == ootD2FFO_PROP_CLASS && prop->d2xp() != D2FP_NAME)
            row.btDelete->setEnabled(true);
        row.btEdit->setEnabled(true);
        return;
    }
    if (auto *file = dynamic_cast<TOracleModuleFile *>(object)) {
        row.edit->setText(QFileInfo(file->Filename()).fileName());
        return;
    }
    if (auto *moduleObject = dynamic_cast<TOracleModuleObject *>(object)) {
        row.edit->setText(moduleObject->DisplayName());
        setEditable(row.edit, moduleObject->CanEditName());
        row.btDelete->setEnabled(moduleObject->CanDelete() != opcNo);
        return;
    }
    if (dynamic_cast<TOracleModuleLine *>(object)) {
        row.edit->setText(object->DisplayValue());
        row.btEdit->setEnabled(true);
        return;
    }
    row.edit->setText(object->DisplayName());
}

// Finds the side a field or combo box belongs to, in either panel. The pointer must not be null:
// the missing two-way base row holds null pointers, which would match. The loop relies on the side
// values being consecutive from old to base.
bool TFrameDevCompareEditor::sideOfEdit(const QWidget *w, TOracleModuleComparerObjectType &side) const
{
    for (int s = omotOld; s <= omotBase; ++s) {
        if (m_rows2[size_t(s)].edit == w || m_rows3[size_t(s)].edit == w || m_rows2[size_t(s)].values == w
            || m_rows3[size_t(s)].values == w) {
            side = TOracleModuleComparerObjectType(s);
            return true;
        }
    }
    return false;
}

// Marks the row as pending by showing the apply button and turning the left button's image into
// the revert arrow. The visible apply button is the only record of a pending edit, and eventFilter
// reads it as such.
void TFrameDevCompareEditor::textEdited(QLineEdit *edit)
{
    if (!inEditMode)
        return;
    TOracleModuleComparerObjectType side;
    if (!sideOfEdit(edit, side))
        return;
    for (auto *rows : {&m_rows2, &m_rows3}) {
        const TDevCompareEditorRow &row = (*rows)[size_t(side)];
        if (row.edit != edit)
            continue;
        row.apply->show();
        row.left->show();
        row.left->setIcon(editIcon(3));
    }
}

// Writes the typed text to the model: a property takes it as its value, an object as its new name.
// It throws when the sender is missing or belongs to no row.
void TFrameDevCompareEditor::ApplyEdit(QLineEdit *sender)
{
    TOracleModuleComparerObjectType side;
    if (!sender)
        throw SystemException(QStringLiteral("Internal Error, new value not sent from TButtonEdit?!"));
    if (!sideOfEdit(sender, side))
        throw SystemException(QStringLiteral("Internal Error, don't know which value to set?!"));
    TOracleModuleBase *object = m_node ? m_node->GetModuleObjectByPos(side) : nullptr;
    if (auto *prop = dynamic_cast<TOracleModuleProperty *>(object)) {
        prop->SetEditValue(ApplicationFrame, sender->text());
    } else if (auto *moduleObject = dynamic_cast<TOracleModuleObject *>(object)) {
        if (!moduleObject->RenameObject(ApplicationFrame, sender->text())) {
            ShowErrorMessage(QStringLiteral("An object by that name already exists, you can't use that name!"));
            // Leaves without a redraw, so the rejected name stays in the field, still pending, for
            // the user to correct.
            return;
        }
    }
    // Tested again because the change above can trigger a notification that has already cleared
    // the shown node.
    if (m_node)
        setCompareObject(m_node);
}

// Drops pending text by filling the side's row from the model again, in both panels. The value
// list is emptied first because fillRow appends to it.
void TFrameDevCompareEditor::RevertEdit(TOracleModuleComparerObjectType side)
{
    if (!m_node)
        return;
    for (auto *rows : {&m_rows2, &m_rows3}) {
        TDevCompareEditorRow &row = (*rows)[size_t(side)];
        if (!row.edit)
            continue;
        row.values->clear();
        fillRow(row, m_node->GetModuleObjectByPos(side));
    }
}

// A chosen value is written at once, with no pending step. The row is not refilled here; a redraw
// comes through the engine subscription.
void TFrameDevCompareEditor::valueChosen(QComboBox *box)
{
    if (!inEditMode || !m_node)
        return;
    TOracleModuleComparerObjectType side;
    if (!sideOfEdit(box, side))
        return;
    if (auto *prop = dynamic_cast<TOracleModuleProperty *>(m_node->GetModuleObjectByPos(side)))
        prop->SetEditValue(ApplicationFrame, box->currentText());
}

bool TFrameDevCompareEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // Return applies the text only in an editable field with a pending edit and is then
        // consumed. In other cases the key goes on to the field as usual.
        if (edit && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !edit->isReadOnly()) {
            TOracleModuleComparerObjectType side;
            if (sideOfEdit(edit, side)) {
                const TDevCompareEditorRow &row = m_rows2[size_t(side)].edit == edit ? m_rows2[size_t(side)]
                                                                                      : m_rows3[size_t(side)];
                if (!row.apply->isHidden()) {
                    guarded([this, edit] { ApplyEdit(edit); });
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs an action and reports its exceptions through OnError. A file changed on disk goes to
// OnChangedOnDisk instead, if that is set; otherwise it is rethrown and reported like other
// errors.
void TFrameDevCompareEditor::guarded(const std::function<void()> &action)
{
    QString changedFile;
    RunReportingErrors(
        [&] {
            try {
                action();
            } catch (const FileChangedOnDiskException &e) {
                if (!OnChangedOnDisk)
                    throw;
                changedFile = e.path();
            }
        },
        OnError);
    // Told outside the catch: the page may ask a question.
    if (!changedFile.isEmpty())
        OnChangedOnDisk(changedFile);
}

// --- merging

void TFrameDevCompareEditor::MergeValues(TOracleModuleComparerObjectType source, TOracleModuleComparerObjectType target)
{
    // Copies the source side's content to the target side of the shown node. What happens depends
    // on the node's kind: a property passes on its value, a list is made to match child by child,
    // and an object is copied or created.
    TOracleModuleComparerBase *c = m_node;
    if (!c)
        throw SystemException(QStringLiteral("Internal Error: Current CompareObject is NIL"));
    if (!c->GetModuleObjectByPos(source))
        throw SystemException(QStringLiteral("Internal Error: Source ModuleObject is NIL"));
    // Without a target the copy has to start higher up. If a block exists on both sides but one of
    // its items only in old, copying a property of that item climbs until the parent has both
    // sides, and the whole missing branch is copied instead of the single property.
    if (!c->GetModuleObjectByPos(target)) {
        // Up to the topmost ancestor below the nearest parent that has both sides.
        while (c->Parent()
               && !(c->Parent()->GetModuleObjectByPos(source) && c->Parent()->GetModuleObjectByPos(target)))
            c = c->Parent();
    }
    // Tested after the climb, since that may have ended on a different row from the shown one.
    if (c->IsView())
        throw SystemException(PictureRowRefusal);
    TOracleModuleBase *src = c->GetModuleObjectByPos(source);
    TOracleModuleBase *tgt = c->GetModuleObjectByPos(target);
    const TOracleChangeSender sender = ApplicationFrame;

    if (dynamic_cast<TOracleModuleComparerLine *>(c) || dynamic_cast<TOracleModuleComparerFile *>(c)
        || dynamic_cast<TOracleModuleComparerDirectory *>(c))
        return;

    if (auto *property = dynamic_cast<TOracleModuleComparerProperty *>(c)) {
        auto *srcProp = dynamic_cast<TOracleModuleProperty *>(src);
        if (auto *tgtProp = dynamic_cast<TOracleModuleProperty *>(tgt)) {
            tgtProp->SetValue(sender, srcProp);
            return;
        }
        TOracleModuleComparerObject *owner = property->ParentObject();
        const auto *srcOwner = srcProp ? srcProp->ParentObject() : nullptr;
        // A property class can gain a property it lacks, so it is added to the target class and
        // attached to this compare row before its value is set. For other owners a missing target
        // property is an error.
        if (srcOwner && srcOwner->ObjectType() == ootD2FFO_PROP_CLASS) {
            auto *tgtOwner = owner ? dynamic_cast<TOracleModuleObject *>(owner->GetModuleObjectByPos(target)) : nullptr;
            if (!tgtOwner)
                throw SystemException(QStringLiteral("Internal Error: Target PropertyClass object is NIL"));
            TOracleModuleProperty *added = tgtOwner->AddProperty(srcProp->d2xp(), srcProp->Value());
            c->SetAddModuleObjectByPos(added, target);
            added->SetValue(sender, srcProp->Value());
            added->SetValue(sender, srcProp);
            return;
        }
        throw SystemException(QStringLiteral("Internal Error: Target PropertyObject is NIL"));
    }

    if (auto *list = dynamic_cast<TOracleModuleComparerNode *>(c)) {
        TOracleModuleComparerObject *listOwner = list->ParentObject();
        auto *parentTarget =
            listOwner ? dynamic_cast<TOracleModuleObject *>(listOwner->GetModuleObjectByPos(target)) : nullptr;
        // The pairs first: the edits below re-shape the compare tree.
        struct Pair
        {
            TOracleModuleObject *source;
            TOracleModuleObject *target;
        };
        // Holds pointers to model objects rather than compare nodes, so the loop below does not
        // depend on the list it was read from.
        std::vector<Pair> pairs;
        for (const auto &child : list->Objects())
            pairs.push_back({dynamic_cast<TOracleModuleObject *>(child->GetModuleObjectByPos(source)),
                             dynamic_cast<TOracleModuleObject *>(child->GetModuleObjectByPos(target))});
        TOracleModuleObject *anchor = nullptr;
        // Runs from last to first, so that the object to insert before is already in place. With
        // source A, B, C and target A, C: C is copied and becomes the anchor, B is created and
        // moved before C, then A is copied. The target ends as A, B, C.
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
            // The child exists only in the target, so it is deleted there. It never becomes the
            // anchor, because it is freed.
            if (!it->source) {
                if (it->target) {
                    it->target->DeleteObject(sender);
                    it->target->Free();
                }
            } else if (it->target) {
                it->target->CopyObjectFrom(sender, it->source);
                anchor = it->target;
            } else {
                // Tested only when a child has to be created; copying and deleting work without
                // the parent. Pairs handled before the exception keep their changes.
                if (!parentTarget)
                    throw SystemException(QStringLiteral("Internal Error: Target PropertyObject is NIL"));
                TOracleModuleObject *created = parentTarget->CreateChildObject(sender, it->source);
                if (created && anchor)
                    created->MoveBefore(sender, anchor);
                if (created)
                    anchor = created;
            }
        }
        return;
    }

    if (auto *object = dynamic_cast<TOracleModuleComparerObject *>(c)) {
        auto *srcObject = dynamic_cast<TOracleModuleObject *>(src);
        if (auto *tgtObject = dynamic_cast<TOracleModuleObject *>(tgt)) {
            tgtObject->CopyObjectFrom(sender, srcObject);
            return;
        }
        TOracleModuleComparerNode *list = object->ParentNode();
        TOracleModuleComparerObject *parentObject = list ? list->ParentObject() : object->ParentObject();
        auto *parentTarget =
            parentObject ? dynamic_cast<TOracleModuleObject *>(parentObject->GetModuleObjectByPos(target)) : nullptr;
        if (!parentTarget)
            throw SystemException(QStringLiteral("Internal Error: Target PropertyObject is NIL"));
        // The target object of the nearest following sibling that exists there.
        TOracleModuleObject *before = nullptr;
        if (list) {
            // Looks for the insertion point among the siblings after this one. With siblings A, B,
            // C, D of which the target has only A and D, copying B skips C and puts the new object
            // before D. If none follows, the object stays where CreateChildObject put it.
            bool after = false;
            for (const auto &sibling : list->Objects()) {
                if (sibling.get() == object) {
                    after = true;
                    continue;
                }
                if (after && sibling->GetModuleObjectByPos(target)) {
                    before = dynamic_cast<TOracleModuleObject *>(sibling->GetModuleObjectByPos(target));
                    break;
                }
            }
        }
        TOracleModuleObject *created = parentTarget->CreateChildObject(sender, srcObject);
        if (created && before)
            created->MoveBefore(sender, before);
        return;
    }
    throw SystemException(QStringLiteral("Internal Error: unknown comparerecord object-type to merge/copy!"));
}

// Deletes the object on one side, or removes a single property from a property class. An empty
// side, or an object that cannot be deleted, is passed over silently; picture rows and files raise
// an exception.
void TFrameDevCompareEditor::DeleteModuleObject(TOracleModuleComparerObjectType side)
{
    if (!m_node)
        return;
    TOracleModuleBase *m = m_node->GetModuleObjectByPos(side);
    if (!m)
        return;
    if (m_node->IsView())
        throw SystemException(PictureRowRefusal);
    const TOracleChangeSender sender = ApplicationFrame;
    if (dynamic_cast<TOracleModuleComparerFile *>(m_node) || dynamic_cast<TOracleModuleFile *>(m))
        throw SystemException(QStringLiteral("Deleting files is not yet implemented!"));
    if (auto *object = dynamic_cast<TOracleModuleObject *>(m)) {
        if (object->CanDelete() != opcNo) {
            object->DeleteObject(sender);
            object->Free();
        }
        return;
    }
    auto *prop = dynamic_cast<TOracleModuleProperty *>(m);
    if (!prop)
        return;
    TOracleModuleObject *object = prop->ParentObject();
    if (!object || object->CanDelete() == opcNo)
        return;
    // Here the owner as a whole is deleted, not the property. fillRow does not enable the Delete
    // button for such property rows.
    if (object->ObjectType() != ootD2FFO_PROP_CLASS || prop->d2xp() == D2FP_NAME) {
        object->DeleteObject(sender);
        object->Free();
        return;
    }
    auto *loader = dynamic_cast<TOracleModuleLoader *>(object->ModuleLoader());
    if (TFormsAPI *api = loader ? loader->API() : nullptr) {
        const d2fob handle = d2fob(object->OracleObject());
        api->PropClass_RemoveProp(handle, prop->d2xp());
        // If the property is still there after the API call, the model keeps it too, so both stay
        // in step. Without a loader or API only the model is changed.
        if (api->Generic_HasProp(handle, prop->d2xp()))
            return;
    }
    object->RemoveProperty(sender, prop);
}
