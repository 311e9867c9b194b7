/*
 * Builds a screen of input fields, grouped in boards, from what a script declares, shows it and
 * takes the answers back into the fields. A field starts with its saved or default value;
 * BuildParamForm makes its controls, and SaveParamsToRegistry reads them back through readBack,
 * which needs the form to be still alive. The screen owns fields and boards, while boards and the
 * screen's parameter list refer to fields by plain pointers that the destructors keep in step.
 * ScriptShowParamScreen drives this for a running script: it either runs a modal dialog or embeds
 * the content in a window and sleeps until a button or a halt wakes it.
 */
#include "script/runtime/paramscreen/paramscreen.h"

#include "oracleapi/tns/tnsnames.h"

#include "core/system/conversions.h"
#include "core/system/systemexception.h"
#include "script/runtime/dialogs/askvalueform.h"
#include "script/runtime/paramscreen/scriptwindowmanager.h"
#include "script/runtime/scriptmodule.h"
#include "script/runtime/scriptrunner.h"
#include "shared_resources/formsharedcomponents.h"
#include "shell/settings/qvarsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSyntaxHighlighter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>

namespace paramscreen {

// Height of a board's title strip and also the side of one square band picture, so
// ParamScreenBandPicture cuts its pieces by the same number.
constexpr int StripHeight = 40;
// Extra room above a field that begins a new group. setRowHeight adds it to the row, and the
// separator widget in BuildParamForm takes exactly that much.
constexpr int GroupSeparator = 7;
constexpr int LabelBorder = 5;
// Where a prompt starts, and the room between the longest prompt and the controls.
constexpr int PromptLeft = 5;
constexpr int PromptGap = 8;

// A size that keeps the given distance to the right or bottom edge.
constexpr int fromEdge(int distance)
{
    // The extra 1 keeps distance 0 apart from a real size of 0: fromEdge(0) is -1 and fromEdge(5)
    // is -6. Any negative size therefore means a distance, which layoutChild decodes with -size -
    // 1.
    return -distance - 1;
}

// The list's own error for an index outside it.
template <class List>
void checkIndex(const List &list, qint64 index)
{
    // The check works on signed 64-bit values, so a negative index is caught here, before the
    // callers cast it to size_t.
    if (index < 0 || index >= qint64(list.size()))
        throw script::HostError(QStringLiteral("List index out of bounds (%1)").arg(index), QStringLiteral("EListError"));
}

// Strips every quote at both ends, paired or not, and leaves quotes inside alone. A text of
// nothing but quotes becomes empty.
QString trimQuotes(const QString &s)
{
    QString t = s;
    while (t.startsWith(QLatin1Char('"')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char('"')))
        t.chop(1);
    return t;
}

// Splits a text into lines, whichever line ending it uses. One empty last line is dropped, so
// "A\r\nB\r\n" gives A and B and an empty text gives no lines; empty lines in the middle stay.
// defaultHeight and buildControls both rely on this count for radio groups.
QStringList optionLines(const QString &values)
{
    QString text = values;
    // The pair must be replaced before the single carriage return, or each "\r\n" would turn into
    // two line feeds and add an empty option.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Finds the first option equal to the value without regard to case. The -1 for no match can go
// straight to setCurrentIndex, where it means no selection.
int indexOfOption(const QStringList &options, const QString &value)
{
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A field area whose children keep their distances to the edges they are
// anchored to, as the row takes its final size or moves into a container.
class FieldArea : public QWidget
{
public:
    explicit FieldArea(QWidget *parent) : QWidget(parent) {}

    // A width or height from fromEdge(d) reaches to d pixels short of the
    // right or the bottom edge.
    void place(QWidget *child, int left, int top, int width, int height)
    {
        // The wanted geometry is kept, not just applied, because the area usually has not got its
        // final size when the controls are placed.
        m_children.append({child, left, top, width, height});
        layoutChild(m_children.last());
    }

    // Called after the children have been laid out for the new size. BuildParamForm uses it on
    // label rows, whose height depends on their width.
    std::function<void()> onResized;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (const Anchored &a : std::as_const(m_children))
            layoutChild(a);
        if (onResized)
            onResized();
    }

private:
    struct Anchored
    {
        // A guarded pointer, as the child belongs to the widget tree and may be deleted before the
        // area; layoutChild then skips it.
        QPointer<QWidget> child;
        int left;
        int top;
        int width;
        int height;
    };

    void layoutChild(const Anchored &a) const
    {
        if (!a.child)
            return;
        // In an area 400 wide, a child at left 100 with width fromEdge(5), that is -6, gets 400 -
        // 100 - 5 = 295 and ends at 395. The bound of 0 covers an area still too small for the
        // distance.
        const int w = a.width >= 0 ? a.width : std::max(0, width() - a.left - (-a.width - 1));
        const int h = a.height >= 0 ? a.height : std::max(0, height() - a.top - (-a.height - 1));
        a.child->setGeometry(a.left, a.top, w, h);
    }

    QList<Anchored> m_children;
};

// Comments green, keywords blue, strings maroon.
class SqlHighlighter : public QSyntaxHighlighter
{
public:
    explicit SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

protected:
    void highlightBlock(const QString &text) override
    {
        // The patterns are static, so they are built once and not for each highlighted line.
        static const QRegularExpression keywords(
            QStringLiteral("\\b(begin|end|declare|if|then|else|elsif|loop|for|while|in|out|is|as|return|function|"
                           "procedure|package|body|select|from|where|and|or|not|null|insert|update|delete|into|values|"
                           "set|exception|when|others|raise|cursor|open|close|fetch|exit|commit|rollback|create|"
                           "replace|type|record|table|of|varchar2|number|date|boolean|integer)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // The closing quote is optional, so a string still being typed is coloured up to the end
        // of its line.
        static const QRegularExpression strings(QStringLiteral("'[^']*'?"));
        static const QRegularExpression lineComment(QStringLiteral("--[^\n]*"));
        QTextCharFormat keyword;
        keyword.setForeground(Qt::blue);
        QTextCharFormat string;
        string.setForeground(QColor(0x80, 0, 0));
        QTextCharFormat comment;
        comment.setForeground(QColor(0, 0x80, 0));
        // The three passes run in this order because a later setFormat replaces an earlier one: a
        // keyword inside quotes ends up maroon, and either of them behind "--" ends up green.
        for (auto it = keywords.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), keyword);
        }
        for (auto it = strings.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), string);
        }
        for (auto it = lineComment.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), comment);
        }
    }
};

// The default height of a kind; a label is measured.
int defaultHeight(const TParamField &field)
{
    // The switch has no default branch, so a value outside the known kinds reaches the throw below
    // it.
    switch (field.paramtype) {
    case parCheckBox:
        return 20;
    case parFilename:
    case parSaveFilename:
    case parPathname:
    case parCombobox:
    case parComboListbox:
        return 30;
    case parFiles:
        return 150;
    case parString:
    case parInteger:
        return 26;
    case parRadioGroup:
        // 18 pixels per option plus 20 for the box: three options give 74.
        return int(optionLines(field.values).size()) * 18 + 20;
    case parDatabaseLogon:
        return 75;
    case parMemo:
    case parPLSQL:
        return 100;
    case parLabel:
        // BuildParamForm does not use this value, since it gives labels a provisional height and
        // then measures them.
        return 0;
    }
    throw SystemException(QStringLiteral("Unsupported paramtype!"));
}

// Top of the prompt within the field's area, chosen per kind because the controls differ in height
// and start. For a logon it is 11, the same as its first inner caption, so both stand on one line.
int labelTop(TParamTypeX type)
{
    switch (type) {
    case parString:
    case parInteger:
        return 8;
    case parRadioGroup:
        return 15;
    case parDatabaseLogon:
        return 11;
    default:
        return 10;
    }
}

// The band's height from its rows: the rows, the strip and 4; 0 when hidden.
void recomputeBand(TParamBoard &board)
{
    // Before BuildParamForm has run, a board has no band to size.
    if (!board.fBandPanel)
        return;
    int height = 0;
    if (board.visible) {
        // The 4 is the bottom margin of the band's layout. Two text fields of 26, the second
        // beginning a group, give 40 + 4 + 26 + 33 = 103. The rows' current heights are summed, so
        // this has to run after setRowHeight whenever a row changes.
        height = StripHeight + 4;
        for (const TParamField *field : board.Param) {
            if (field->controls.row)
                height += field->controls.row->height();
        }
    }
    board.fBandPanel->setFixedHeight(height);
    board.fBandPanel->setVisible(board.visible);
}

void setRowHeight(TParamField &field, int ownHeight)
{
    // displayheight is the field's own height without the separator. BuildParamForm reads it back
    // on a later build, so adding the separator here would make the field grow each time.
    field.displayheight = ownHeight;
    const int separator = field.isNewGroup ? GroupSeparator : 0;
    if (field.controls.row)
        field.controls.row->setFixedHeight(separator + ownHeight);
}

// Links in a label open a file beside the script when one of that name
// exists, else only web and mail addresses: any other text is not handed to
// the shell.
void openLabelLink(const QString &scriptname, const QString &link)
{
    if (!scriptname.isEmpty()) {
        const QString file = QFileInfo(scriptname).absoluteDir().filePath(link);
        // isFile is false for a folder, so a link that resolves to the script's own directory does
        // not open it.
        if (QFileInfo(file).isFile()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
            return;
        }
    }
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

class FileList : public QListWidget
{
public:
    using QListWidget::QListWidget;

    void removeSelected()
    {
        // Painting is held back while items go, so that the list repaints once instead of after
        // each deletion.
        setUpdatesEnabled(false);
        const QList<QListWidgetItem *> selected = selectedItems();
        // Deleting an item also takes it out of its list widget. The loop runs over the copied
        // selection, which the deletions do not change.
        for (QListWidgetItem *item : selected)
            delete item;
        setUpdatesEnabled(true);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Delete) {
            removeSelected();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

// The integer of a text, or the fallback when it is none; a fallback that is
// no integer either raises the conversion error.
int integerOr(const QString &text, const QString &fallback)
{
    try {
        return StrToInt(text);
    } catch (const ConvertException &) {
        return StrToInt(fallback);
    }
}

// Whether a field shows its prompt in a label left of its control.
bool hasPromptLabel(const TParamField &field)
{
    // A check box carries the prompt as its own caption and a label is itself the prompt, so
    // neither needs a second text at the left.
    return field.paramtype != parCheckBox && field.paramtype != parLabel;
}

// Where the controls of the fields start: at the screen's LeftStart, or further
// right where a prompt needs the room, so that no prompt is cut.
int controlsLeft(int leftStart, const QList<const TParamField *> &fields, const QFontMetrics &metrics)
{
    // The widest prompt decides for all the fields passed in. With a leftStart of 100 and a prompt
    // 120 pixels wide, the controls start at 5 + 120 + 8 = 133.
    int left = leftStart;
    for (const TParamField *field : fields)
        if (hasPromptLabel(*field))
            left = std::max(left, PromptLeft + metrics.horizontalAdvance(field->prompt) + PromptGap);
    return left;
}

// Creates the widgets of one field inside its area and records them in field.controls. readBack
// later switches over the same kinds and reads the same members, so a new kind needs a case in
// both, and in defaultHeight. The values text changes its meaning with the kind: options, a file
// filter or a number range.
void buildControls(const TParamScreen &screen, TParamField &field, FieldArea &area, int left)
{
    TParamFieldControls &c = field.controls;
    const auto withHint = [&field](QWidget *w) {
        w->setToolTip(field.hint);
        return w;
    };
    switch (field.paramtype) {
    case parCheckBox: {
        c.checkBox = new QCheckBox(field.prompt, &area);
        // Only the first letter counts, in either case, so "yes" checks the box too. readBack
        // turns the state into "Y" or "N".
        c.checkBox->setChecked(field.value.left(1).toUpper() == QLatin1String("Y"));
        area.place(withHint(c.checkBox), left, 4, fromEdge(5), 17);
        break;
    }
    case parFilename:
    case parSaveFilename: {
        c.fileEdit = new TAskPathEdit(field.paramtype == parFilename ? TAskPathEdit::OpenFile : TAskPathEdit::SaveFile,
                                      field.values, &area);
        c.fileEdit->setText(field.value);
        area.place(withHint(c.fileEdit), left, 4, fromEdge(5), 23);
        break;
    }
    case parFiles: {
        auto *side = new QFrame(&area);
        side->setFrameShape(QFrame::Box);
        c.addButton = new QPushButton(QStringLiteral("+"), side);
        c.addButton->setFlat(true);
        c.addButton->setToolTip(QStringLiteral("Add files to the list"));
        c.addButton->setGeometry(3, 5, 25, 22);
        c.deleteButton = new QPushButton(QStringLiteral("-"), side);
        c.deleteButton->setFlat(true);
        c.deleteButton->setToolTip(QStringLiteral("Delete files from the list"));
        c.deleteButton->setGeometry(3, 28, 25, 22);
        // The buttons are for the mouse: Tab goes to the list.
        c.addButton->setFocusPolicy(Qt::NoFocus);
        c.deleteButton->setFocusPolicy(Qt::NoFocus);
        // The frame is 33 wide, but the list starts 30 further right. The list is created later
        // and so lies on top, covering the frame's right edge.
        area.place(side, left, 4, 33, fromEdge(4));
        auto *list = new FileList(&area);
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        QString entries = field.value;
        // Entries may be separated by commas or by line breaks. readBack writes line breaks, so a
        // saved list takes the same path as a default one.
        entries.replace(QLatin1Char(','), QStringLiteral("\r\n"));
        for (const QString &line : optionLines(entries)) {
            if (!line.isEmpty())
                list->addItem(line);
        }
        c.fileList = list;
        area.place(withHint(list), left + 30, 4, fromEdge(5), fromEdge(4));
        const QString filter = QtFileDialogFilter(field.values);
        // The list is the context object of both connections, so they end with it and the captured
        // pointer is not used after its deletion. A file already listed, compared without case, is
        // not added again.
        QObject::connect(c.addButton, &QPushButton::clicked, list, [list, filter] {
            const QStringList chosen = QFileDialog::getOpenFileNames(list, QStringLiteral("Add Files ..."), QString(), filter);
            for (const QString &file : chosen) {
                bool present = false;
                for (int i = 0; i < list->count() && !present; ++i)
                    present = list->item(i)->text().compare(file, Qt::CaseInsensitive) == 0;
                if (!present)
                    list->addItem(file);
            }
        });
        QObject::connect(c.deleteButton, &QPushButton::clicked, list, [list] { list->removeSelected(); });
        break;
    }
    case parPathname: {
        c.directoryEdit = new TAskPathEdit(TAskPathEdit::Directory, QString(), &area);
        c.directoryEdit->setText(field.value);
        area.place(withHint(c.directoryEdit), left, 4, fromEdge(5), 23);
        break;
    }
    case parString: {
        c.stringEdit = new QLineEdit(field.value, &area);
        area.place(withHint(c.stringEdit), left, 4, fromEdge(5), 19);
        break;
    }
    case parInteger: {
        c.spinEdit = new QSpinBox(&area);
        // A bound the values do not give is no limit.
        int minimum = INT_MIN;
        int maximum = INT_MAX;
        // The first dash separates the bounds: "1-10" gives 1 and 10, "5-" only a minimum, and
        // "-10" only a maximum of 10. Without a dash the values set no limit at all.
        const qsizetype dash = field.values.indexOf(QLatin1Char('-'));
        if (dash >= 0) {
            const QString low = field.values.left(dash).trimmed();
            const QString high = field.values.mid(dash + 1).trimmed();
            if (!low.isEmpty())
                minimum = StrToInt(low);
            if (!high.isEmpty())
                maximum = StrToInt(high);
        }
        // The range must come before the value: a spin box clamps what it is given, and its
        // initial range is only 0 to 99.
        c.spinEdit->setRange(minimum, maximum);
        c.spinEdit->setValue(integerOr(field.value, field.defaultvalue));
        area.place(withHint(c.spinEdit), left, 4, 80, 19);
        break;
    }
    case parRadioGroup: {
        c.radioGroup = new QGroupBox(&area);
        auto *layout = new QVBoxLayout(c.radioGroup);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(0);
        for (const QString &option : optionLines(field.values)) {
            auto *button = new QRadioButton(option, c.radioGroup);
            // The test for an empty value keeps an empty option line from being chosen when
            // nothing was given. The buttons exclude one another because they share the group box
            // as parent.
            button->setChecked(option.compare(field.value, Qt::CaseInsensitive) == 0 && !field.value.isEmpty());
            layout->addWidget(button);
            c.radioButtons.append(button);
        }
        area.place(withHint(c.radioGroup), left, 0, fromEdge(5), fromEdge(0));
        break;
    }
    case parCombobox:
    case parComboListbox: {
        c.comboBox = new QComboBox(&area);
        const QStringList options = optionLines(field.values);
        c.comboBox->addItems(options);
        const int index = indexOfOption(options, field.value);
        // The editable kind shows the value even when it is not among the options. The other kind
        // can only show an option, so an unknown value leaves it without a selection and reads
        // back empty.
        if (field.paramtype == parCombobox) {
            c.comboBox->setEditable(true);
            c.comboBox->setCurrentIndex(index);
            // Set after the index, because changing the index replaces the edit text, and an index
            // of -1 clears it.
            c.comboBox->setEditText(field.value);
        } else {
            c.comboBox->setCurrentIndex(index);
        }
        area.place(withHint(c.comboBox), left, 4, fromEdge(5), 23);
        break;
    }
    case parDatabaseLogon: {
        c.radioGroup = new QGroupBox(&area);
        // A second FieldArea inside the group box lets the logon controls use distances to the
        // box's edges, so they widen with it.
        auto *frame = new FieldArea(c.radioGroup);
        auto *frameLayout = new QVBoxLayout(c.radioGroup);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(frame);
        const QStringList captions{QStringLiteral("Username:"), QStringLiteral("Password:"), QStringLiteral("Database:")};
        // The captions stand at 11, 31 and 51, each two pixels below the top of its control at 9,
        // 29 and 49.
        for (int i = 0; i < captions.size(); ++i)
            frame->place(new QLabel(captions.at(i), frame), 5, 11 + 20 * i, 100, 20);
        const TLogonParts parts = TLogonParts::parse(field.value);
        c.logonUser = new QLineEdit(parts.user, frame);
        frame->place(withHint(c.logonUser), 70, 9, fromEdge(5), 19);
        c.logonPassword = new QLineEdit(parts.password, frame);
        c.logonPassword->setEchoMode(QLineEdit::Password);
        frame->place(withHint(c.logonPassword), 70, 29, fromEdge(5), 19);
        c.logonDatabase = new QComboBox(frame);
        c.logonDatabase->setEditable(true);
        try {
            c.logonDatabase->addItems(GetTNSAliasList());
        } catch (const std::exception &) {
            // An alias list that cannot be read leaves the box empty.
        }
        // Adding items to an empty box selects the first one. That alias is deselected before the
        // field's own database text is put in.
        c.logonDatabase->setCurrentIndex(-1);
        c.logonDatabase->setEditText(parts.database);
        frame->place(withHint(c.logonDatabase), 70, 49, fromEdge(5), 19);
        area.place(c.radioGroup, left, 0, fromEdge(5), fromEdge(0));
        break;
    }
    case parMemo:
    case parPLSQL: {
        c.memo = new QPlainTextEdit(&area);
        QString text = field.value;
        // The editor works with single line feeds; readBack turns them into "\r\n" again, so the
        // field's value keeps its line ending.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        c.memo->setPlainText(text);
        c.memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        c.memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (field.paramtype == parPLSQL) {
            c.memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            c.memo->setFont(QFont(QStringLiteral("Monospace")));
            // The document is the highlighter's parent and deletes it, so no pointer is kept.
            new SqlHighlighter(c.memo->document());
        }
        area.place(withHint(c.memo), left, 4, fromEdge(5), fromEdge(4));
        break;
    }
    case parLabel: {
        c.html = new QLabel(field.prompt, &area);
        c.html->setTextFormat(Qt::RichText);
        c.html->setWordWrap(true);
        c.html->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // With this off, a click on a link only emits linkActivated, so that openLabelLink decides
        // what is opened.
        c.html->setOpenExternalLinks(false);
        // A copy, so that the handler does not depend on the screen when a link is clicked.
        const QString scriptname = screen.scriptname;
        QObject::connect(c.html, &QLabel::linkActivated, c.html, [scriptname](const QString &link) {
            openLabelLink(scriptname, link);
        });
        // The label is not placed in the area like the other controls: measureLabel sets its
        // geometry once the width is known.
        break;
    }
    default:
        throw SystemException(QStringLiteral("Unsupported paramtype!"));
    }
    if (hasPromptLabel(field)) {
        c.prompt = new QLabel(field.prompt, &area);
        // The prompt reaches up to the controls. controlsLeft has made that at least the text's
        // width plus the gap of 8.
        area.place(c.prompt, PromptLeft, labelTop(field.paramtype), left - PromptLeft, 17);
    }
}

// A label's own height: its text laid out at the area's width, plus the border.
int measureLabel(TParamField &field)
{
    TParamFieldControls &c = field.controls;
    // Without its widgets a label counts as empty text, which leaves just the two borders, 10
    // pixels.
    if (!c.html || !c.area)
        return 2 * LabelBorder;
    // An area 410 wide leaves 400 for the text; if the text then needs 34, the label's height
    // becomes 44. The minimum of 10 keeps a very narrow area from asking for a zero or negative
    // width.
    const int width = std::max(10, c.area->width() - 2 * LabelBorder);
    const int height = c.html->heightForWidth(width);
    c.html->setGeometry(LabelBorder, LabelBorder, width, std::max(0, height));
    return std::max(0, height) + 2 * LabelBorder;
}

// Whether the Tab key stops at a widget of a screen's content.
bool isTabStop(const QWidget &widget, const QWidget &content)
{
    // isVisibleTo asks whether the widget would show if the content did. isVisible would be false
    // for every widget while the window is still hidden, which is when BuildParamForm asks.
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && widget.isVisibleTo(&content);
}

// The first control of a field that takes typing; none for a label, a
// disabled field or a field of a hidden board.
QWidget *firstInput(const TParamField &field, const QWidget &content)
{
    if (field.paramtype == parLabel || !field.enabled || !field.ParamBoard->visible || !field.controls.row)
        return nullptr;
    // The search goes through nested widgets too, in the order they were created, so a logon field
    // yields its user name and a file list yields the list, since its buttons refuse the focus.
    const QList<QWidget *> widgets = field.controls.row->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (isTabStop(*widget, content))
            return widget;
    }
    return nullptr;
}

// Gives the first input field of the screen the keyboard focus, its text
// selected so that typing replaces it. Called while the content's window is
// still hidden, the focus is taken when the window becomes active.
void focusFirstField(const std::vector<std::unique_ptr<TParamBoard>> &boards, const QWidget &content)
{
    for (const std::unique_ptr<TParamBoard> &board : boards) {
        for (const TParamField *field : board->Param) {
            QWidget *input = firstInput(*field, content);
            if (!input)
                continue;
            input->setFocus(Qt::OtherFocusReason);
            QWidget *typed = input;
            // A composite control may pass its focus on to an inner widget. The selection has to
            // be made in the widget at the end of that chain, where the typing arrives.
            while (typed->focusProxy())
                typed = typed->focusProxy();
            if (auto *line = qobject_cast<QLineEdit *>(typed))
                line->selectAll();
            else if (auto *combo = qobject_cast<QComboBox *>(typed); combo && combo->lineEdit())
                combo->lineEdit()->selectAll();
            // Only one field gets the focus, so the search ends with the first that takes input;
            // with none, the focus stays where it was.
            return;
        }
    }
}

// Tab runs through the fields in the order they are shown, then to the buttons.
void orderTabStops(TParamScreenFRM &form)
{
    // The buttons are made in the form's constructor, before any field, and would come first in
    // Tab's default order. Linking them behind the last field's tab stop moves them to the end,
    // Cancel before OK.
    QWidget *last = nullptr;
    const QList<QWidget *> widgets = form.bands->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (isTabStop(*widget, *form.pnMain))
            last = widget;
    }
    // With no tab stop among the fields there is nothing to link to, and the buttons keep their
    // place.
    if (!last)
        return;
    QWidget::setTabOrder(last, form.BitBtn1);
    QWidget::setTabOrder(form.BitBtn1, form.BitBtn2);
}

} // namespace paramscreen

// --- Logon text --------------------------------------------------------------------

TLogonParts TLogonParts::parse(const QString &value)
{
    TLogonParts parts;
    QString rest = value;
    // The last "@" begins the database and the first "/" before it ends the user, so a password
    // may contain both: "app/p@s/1@db" gives user "app", password "p@s/1" and database "db". A
    // slash in the database part stays there, as only the rest is searched for it.
    const qsizetype at = value.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        parts.database = value.mid(at + 1);
        rest = value.left(at);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        parts.password = rest.mid(slash + 1);
        rest = rest.left(slash);
    }
    parts.user = rest;
    return parts;
}

// The reverse of parse. An empty part is left out with its separator, so a user and a database
// without a password give "app@db".
QString TLogonParts::text() const
{
    QString s = user;
    if (!password.isEmpty())
        s += QLatin1Char('/') + password;
    if (!database.isEmpty())
        s += QLatin1Char('@') + database;
    return s;
}

// --- Field ---------------------------------------------------------------------------

TParamField::TParamField(TParamBoard &board, TParamTypeX type, const QString &fieldName)
    : paramtype(type), ParamBoard(&board), name(fieldName)
{
}

TParamField::~TParamField()
{
    // Takes the field out of the board's and the screen's lists, which hold plain pointers and
    // would otherwise dangle. ParamBoard is null when the board was destroyed first, and both
    // lists are then left alone.
    if (ParamBoard) {
        std::erase(ParamBoard->Param, this);
        if (ParamBoard->ParamScreen)
            std::erase(ParamBoard->ParamScreen->m_params, this);
    }
}

// Turns the state of the controls into the field's value text without storing it. Where a control
// does not exist, most kinds return the stored value, but a check box gives "N" and a file list,
// radio group or logon gives an empty text. A label has no value.
QString TParamField::readBack() const
{
    using namespace paramscreen;
    const TParamFieldControls &c = controls;
    switch (paramtype) {
    case parCheckBox:
        return c.checkBox && c.checkBox->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    case parFilename:
    case parSaveFilename:
        return c.fileEdit ? trimQuotes(c.fileEdit->text()) : value;
    case parFiles: {
        QString text;
        if (c.fileList) {
            // Each file ends with its own line break, the last one too. optionLines drops the
            // empty line this leaves when the list is built again.
            for (int i = 0; i < c.fileList->count(); ++i)
                text += c.fileList->item(i)->text() + QStringLiteral("\r\n");
        }
        return text;
    }
    case parPathname: {
        const QString text = c.directoryEdit ? c.directoryEdit->text() : value;
        // An empty path must stay empty: with the slash added below it would name the root
        // directory.
        if (text.isEmpty())
            return text;
        QString path = trimQuotes(text);
        // A path always ends with exactly the slash it has or one added here, so "/data/in"
        // becomes "/data/in/" and a script can append a file name.
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        return path;
    }
    case parString:
        return c.stringEdit ? c.stringEdit->text() : value;
    case parInteger:
        return c.spinEdit ? QString::number(c.spinEdit->value()) : value;
    case parRadioGroup:
        // Nothing chosen reads back empty.
        for (const QPointer<QRadioButton> &button : c.radioButtons) {
            if (button && button->isChecked())
                return button->text();
        }
        return QString();
    case parCombobox:
    case parComboListbox:
        return c.comboBox ? c.comboBox->currentText() : value;
    case parDatabaseLogon: {
        TLogonParts parts;
        parts.user = c.logonUser ? c.logonUser->text() : QString();
        parts.password = c.logonPassword ? c.logonPassword->text() : QString();
        parts.database = c.logonDatabase ? c.logonDatabase->currentText() : QString();
        return parts.text();
    }
    case parMemo:
    case parPLSQL:
        return c.memo ? c.memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : value;
    case parLabel:
        return QString();
    }
    return value;
}

// --- Board ---------------------------------------------------------------------------

TParamBoard::TParamBoard(TParamScreen &screen, const QString &boardTitle, TPictureType picture)
    : title(boardTitle), picturetype(picture), ParamScreen(&screen)
{
}

TParamBoard::~TParamBoard()
{
    // Fields belong to the screen and may outlive their board, so their link is cut here and their
    // destructors do not reach into a destroyed board.
    for (TParamField *field : Param)
        field->ParamBoard = nullptr;
}

TParamField *TParamBoard::GetParam(qint64 index) const
{
    paramscreen::checkIndex(Param, index);
    return Param.at(size_t(index));
}

TParamField *TParamBoard::addparam(TParamTypeX paramtype, const QString &paramname, const QString &Caption,
                                   const QString &defaultvalue, const QString &values)
{
    TParamScreen &screen = *ParamScreen;
    // Names are unique over the whole screen, not just this board, and without regard to case,
    // because ParamByName and the module's stored parameters find a field by its name alone.
    if (screen.ParamExists(paramname))
        throw SystemException(QStringLiteral("Field with Name ") + paramname + QStringLiteral(" already exists!"));
    auto field = std::make_unique<TParamField>(*this, paramtype, paramname);
    field->prompt = Caption;
    field->values = values;
    field->defaultvalue = defaultvalue;
    QString saved;
    // A saved value wins over the default, but only when the screen uses the registry and a module
    // exists. A logon was encoded by SaveParamsToRegistry and is decoded here, so the field holds
    // plain text.
    if (screen.UseRegistry && screen.fModule && screen.fModule->TryGetParameter(paramname, saved))
        field->value = paramtype == parDatabaseLogon ? QvarSettings().DecodeDB(saved) : saved;
    else
        field->value = defaultvalue;
    // The plain pointer is taken before the move below empties the unique_ptr. m_fields owns the
    // field; the other two lists only refer to it.
    TParamField *result = field.get();
    Param.push_back(result);
    screen.m_params.push_back(result);
    screen.m_fields.push_back(std::move(field));
    return result;
}

// --- Screen --------------------------------------------------------------------------

TParamScreen::TParamScreen(TScriptApplicationModule *sam, bool usereg) : UseRegistry(usereg), fModule(sam) {}

TParamScreen::~TParamScreen()
{
    // Fields go before boards, and both go here in the body rather than with the members: each
    // field's destructor still erases itself from its board's list and from m_params, so those
    // must exist.
    while (!m_fields.empty())
        m_fields.pop_back();
    while (!m_boards.empty())
        m_boards.pop_back();
}

TParamBoard *TParamScreen::AddBoard(const QString &title, TPictureType picturetype)
{
    m_boards.push_back(std::make_unique<TParamBoard>(*this, title, picturetype));
    return m_boards.back().get();
}

bool TParamScreen::ParamExists(const QString &paramname) const
{
    return std::any_of(m_params.begin(), m_params.end(), [&](const TParamField *field) {
        return field->name.compare(paramname, Qt::CaseInsensitive) == 0;
    });
}

TParamField *TParamScreen::ParamByName(const QString &paramname) const
{
    for (TParamField *field : m_params) {
        if (field->name.compare(paramname, Qt::CaseInsensitive) == 0)
            return field;
    }
    throw SystemException(QStringLiteral("Parameter ") + paramname + QStringLiteral(" not found!"));
}

QString TParamScreen::ParamValue(const QString &paramname) const
{
    // This is the stored value. What the user types appears here only after SaveParamsToRegistry
    // has read the controls.
    return ParamByName(paramname)->value;
}

TParamField *TParamScreen::GetParam(qint64 index) const
{
    paramscreen::checkIndex(m_params, index);
    return m_params.at(size_t(index));
}

TParamBoard *TParamScreen::GetBoard(qint64 index) const
{
    paramscreen::checkIndex(m_boards, index);
    return m_boards.at(size_t(index)).get();
}

QPixmap ParamScreenBandPicture(TPictureType picture)
{
    // The pictures' places in the strip of band pictures.
    int index = -1;
    switch (picture) {
    case picNone: break;
    case picModules: index = 0; break;
    case picOptions: index = 1; break;
    case picProperties: index = 2; break;
    case picDisplay: index = 3; break;
    case picRegistry: index = 4; break;
    }
    // picNone leaves the index at -1 and gives a null pixmap.
    if (index < 0)
        return {};
    // The strip is loaded on the first use and kept for later calls. Its pictures lie side by
    // side, so picDisplay with index 3 is cut from x = 120.
    static const QImage strip = LoadUiPicture(QStringLiteral("ilParamScreen"));
    return QPixmap::fromImage(strip.copy(index * paramscreen::StripHeight, 0, paramscreen::StripHeight,
                                         paramscreen::StripHeight));
}

// Works in a fixed order: find the common left edge, build every board's band and rows, measure
// the labels at their real width, then set the tab order and the focus. The fields' controls point
// into the form built last, and label rows keep a pointer to their field, so the screen must
// outlive the form. When embedded is true, the form is not shown for measuring.
std::unique_ptr<TParamScreenFRM> TParamScreen::BuildParamForm(bool embedded)
{
    using namespace paramscreen;
    auto form = std::make_unique<TParamScreenFRM>();
    form->resize(DefaultWidth, form->height());
    QList<TParamField *> labels;
    QList<const TParamField *> fields;
    // The fields of all boards are gathered before any control is made, so that the controls line
    // up across the whole screen.
    for (const std::unique_ptr<TParamBoard> &boardPtr : m_boards)
        for (const TParamField *field : boardPtr->Param)
            fields.append(field);
    const int left = controlsLeft(leftstart, fields, QFontMetrics(form->font()));
    for (const std::unique_ptr<TParamBoard> &boardPtr : m_boards) {
        TParamBoard &board = *boardPtr;
        auto *band = new QWidget(form->bands);
        auto *bandLayout = new QVBoxLayout(band);
        bandLayout->setContentsMargins(0, 0, 0, 4);
        bandLayout->setSpacing(0);
        board.fBandPanel = band;
        board.ParentScroller = form->RAScrollMax1;

        auto *strip = new QWidget(band);
        strip->setFixedHeight(StripHeight);
        strip->setAutoFillBackground(true);
        QPalette stripPalette = strip->palette();
        stripPalette.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
        strip->setPalette(stripPalette);
        board.fTopPanel = strip;
        board.fLabel = new QLabel(board.title, strip);
        QFont titleFont(QStringLiteral("Arial"), 14);
        titleFont.setBold(true);
        titleFont.setItalic(true);
        board.fLabel->setFont(titleFont);
        board.fLabel->setStyleSheet(QStringLiteral("color: white;"));
        // The picture ends at 43 (3 + 40), so the title starts just right of it.
        board.fLabel->move(45, 8);
        board.fLabel->adjustSize();
        board.fBandImage = new QLabel(strip);
        board.fBandImage->setGeometry(3, 0, 40, 40);
        board.fBandImage->setAttribute(Qt::WA_TranslucentBackground);
        board.fBandImage->setPixmap(ParamScreenBandPicture(board.picturetype));
        board.fBandImage->setVisible(board.picturetype != picNone);
        bandLayout->addWidget(strip);

        for (TParamField *field : board.Param) {
            TParamFieldControls &c = field->controls;
            // Clears what an earlier form left in the field. Without this the radio buttons would
            // be appended behind the old ones, and controls of a former form could be read.
            c = TParamFieldControls();
            auto *row = new QWidget(band);
            c.row = row;
            auto *rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            auto *separator = new QWidget(row);
            separator->setFixedHeight(field->isNewGroup ? GroupSeparator : 0);
            auto *separatorLayout = new QVBoxLayout(separator);
            separatorLayout->setContentsMargins(0, 0, 0, 0);
            separatorLayout->addStretch(1);
            auto *line = new QFrame(separator);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            separatorLayout->addWidget(line);
            c.separator = separator;
            rowLayout->addWidget(separator);
            auto *area = new FieldArea(row);
            c.area = area;
            // The area takes what the separator leaves of the row's fixed height, which is the
            // field's displayheight.
            rowLayout->addWidget(area, 1);
            buildControls(*this, *field, *area, left);
            if (field->paramtype == parLabel) {
                labels.append(field);
                // Only the borders for now; the text's height is unknown until the width is, and
                // the label is measured further down.
                setRowHeight(*field, 2 * LabelBorder);
            } else {
                // A height already set on the field wins; 0 stands for the default of its kind.
                setRowHeight(*field, field->displayheight != 0 ? field->displayheight : defaultHeight(*field));
            }
            // Reaches the prompt and nested controls too, so a disabled field is greyed as a whole
            // and isTabStop passes over it.
            for (QWidget *child : row->findChildren<QWidget *>())
                child->setEnabled(field->enabled);
            bandLayout->addWidget(row);
        }
        bandLayout->addStretch(1);
        // Goes in before the stretch that the form's constructor put last, so the bands stack from
        // the top in board order.
        form->bandLayout->insertWidget(form->bandLayout->count() - 1, band);
        recomputeBand(board);
    }
    // Labels measure themselves at the width the form lays them out at.
    const QPoint place = form->pos();
    form->move(place.x(), 10000);
    if (!embedded && !labels.isEmpty()) {
        // Showing the form without putting it on the screen makes Qt run its layouts, so that the
        // widths below are the real ones. The attribute is taken back before the dialog is shown
        // to the user.
        form->setAttribute(Qt::WA_DontShowOnScreen, true);
        form->show();
    }
    // Sizes are also set directly, because an embedded form is not shown here and its layouts may
    // not have run yet.
    form->pnMain->resize(form->width(), form->pnMain->height());
    form->bands->resize(form->RAScrollMax1->viewport()->width(), form->bands->height());
    for (TParamField *field : labels) {
        auto *area = static_cast<FieldArea *>(field->controls.area.data());
        area->resize(form->RAScrollMax1->viewport()->width(), area->height());
        setRowHeight(*field, measureLabel(*field));
        recomputeBand(*field->ParamBoard);
        // Attached after the first measurement, to follow later changes of width, for instance in
        // a container. Setting the row's height resizes the area and calls this again; the
        // comparison with displayheight ends that as soon as the height no longer changes.
        area->onResized = [field] {
            const int height = measureLabel(*field);
            if (height != field->displayheight) {
                setRowHeight(*field, height);
                recomputeBand(*field->ParamBoard);
            }
        };
    }
    if (!embedded && !labels.isEmpty()) {
        form->hide();
        form->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    form->RAScrollMax1->verticalScrollBar()->setValue(0);
    orderTabStops(*form);
    focusFirstField(m_boards, *form->pnMain);
    return form;
}

bool TParamScreen::ShowParamScreen(const QString &caption)
{
    std::unique_ptr<TParamScreenFRM> form = BuildParamForm(false);
    // An empty caption keeps the one the screen already has.
    if (!caption.isEmpty())
        Caption = caption;
    form->setWindowTitle(Caption);
    int height = form->Panel1->height() + 25;
    for (const std::unique_ptr<TParamBoard> &board : m_boards)
        height += board->fBandPanel && board->visible ? board->fBandPanel->height() : 0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Fits the height to the boards but leaves 120 pixels of the screen free, with 200 as the
    // minimum. On an area 768 high, the dialog gets at most 648 and its fields scroll.
    height = std::max(200, std::min(height, available.height() - 120));
    form->resize(form->width(), height);
    form->move(available.x() + (available.width() - form->width()) / 2,
               available.y() + (available.height() - form->height()) / 2);
    const int result = form->exec();
    // 1 stands for OK, from the dialog or from the stored answer. Cancel gives 2 and closing the
    // window gives neither, so both return false and save nothing.
    if (result == 1 || form->answerResult() == 1) {
        SaveParamsToRegistry();
        return true;
    }
    return false;
}

// Shows the content inside a container and returns at once, without waiting for an answer. Only
// pnMain moves into the container; the form itself stays hidden and holds the answer. The caller
// owns the returned form and must bring pnMain back before deleting it, as ScriptShowParamScreen
// does.
TParamScreenFRM *TParamScreen::ShowParamScreen(QWidget *par, const QString &)
{
    std::unique_ptr<TParamScreenFRM> form = BuildParamForm(true);
    // 0 has to mean "not answered yet", since the waiting loop in ScriptShowParamScreen ends on
    // any other result.
    form->resetResult();
    form->setResult(0);
    form->pnMain->setParent(par);
    if (par && par->layout())
        par->layout()->addWidget(form->pnMain);
    else if (par)
        form->pnMain->setGeometry(par->rect());
    form->pnMain->show();
    // Moving the content into the container took the focus from it.
    paramscreen::focusFirstField(m_boards, *form->pnMain);
    return form.release();
}

void TParamScreen::SaveParamsToRegistry()
{
    for (TParamField *field : m_params) {
        // The value is taken over in any case; the module, if there is one, then gets its copy.
        // Only that copy of a logon is encoded, while the field keeps plain text for the script.
        field->value = field->readBack();
        const QString stored = field->paramtype == parDatabaseLogon ? QvarSettings().EncodeDB(field->value) : field->value;
        if (fModule)
            fModule->SetParameter(field->name, stored, UseRegistry);
    }
}

void TParamScreen::ClearRegistry()
{
    if (fModule)
        fModule->ClearParameters();
}

QStringList TParamScreen::LogLines() const
{
    QStringList lines;
    for (const TParamField *field : m_params) {
        // Pads names to a column of 20. A name of 20 or more gets one space instead, as it would
        // otherwise run into its value.
        const QString name = field->name.size() >= 20 ? field->name + QLatin1Char(' ') : field->name.leftJustified(20);
        // Logon values pass through RemoveDBPassword before they become part of a line; other
        // kinds appear as stored.
        const QString value = field->paramtype == parDatabaseLogon ? RemoveDBPassword(field->value) : field->value;
        lines.append(name + value);
    }
    return lines;
}

// Returns true when the script should go on with the fields' values. On a command line the
// arguments replace values first. If screens are switched off, it returns at once; otherwise the
// content is embedded when the window manager gives a parent, and shown as a modal dialog when
// not. The screen must have a module, which is used here without a test.
bool TParamScreen::ScriptShowParamScreen(const QString &caption)
{
    TScriptApplicationModule &module = *fModule;
    if (module.IsCommandLine()) {
        const QMap<QString, QString> &arguments = module.ScriptParameters();
        for (TParamField *field : m_params) {
            // The lookup uses the name in upper case, so an argument is found only under an
            // upper-case key.
            const auto it = arguments.constFind(field->name.toUpper());
            if (it != arguments.cend())
                field->value = it.value();
        }
    }
    if (!module.ShowParameterScreens())
        return true;

    // The embedded wait sleeps until a button answers or the run is halted.
    struct Wait
    {
        std::mutex mutex;
        std::condition_variable changed;
        // Remembers a wake that comes before the wait has begun; a bare notification would be lost
        // then.
        bool woken = false;
        bool halting = false;
        void wake(bool halt = false)
        {
            std::lock_guard lock(mutex);
            woken = true;
            // Once set, a halt stays set: a button pressed afterwards cannot clear it.
            halting = halting || halt;
            changed.notify_all();
        }
    };
    // Shared, because the form's answer handler and the halt listener hold it too and may run at
    // any moment of this call.
    const auto wait = std::make_shared<Wait>();

    TParamScreenFRM *form = nullptr;
    if (module.WindowManager()) {
        // Released below in every case, a halt among them: no halt inside this call.
        const QVariant made = ModuleVCLSyncAsking(module, [this, caption, wait](TScriptApplicationModule &m,
                                                                                  const QVariantList &) {
            IScriptWindowManager *manager = m.WindowManager();
            QWidget *parent = manager ? manager->GetParamScreenParent() : nullptr;
            if (!parent)
                return QVariant();
            TParamScreenFRM *embedded = ShowParamScreen(parent, caption);
            embedded->setOnAnswered([wait] { wait->wake(); });
            return QVariant::fromValue(quintptr(embedded));
        }, {}, caption);
        form = reinterpret_cast<TParamScreenFRM *>(made.value<quintptr>());
    }
    // No window manager, or one without a parent to offer. The modal path saves the values itself,
    // so nothing is left to do after it.
    if (!form) {
        return ModuleVCLSyncDialog(module, [this, caption](TScriptApplicationModule &, const QVariantList &) {
            return QVariant(ShowParamScreen(caption));
        }, {}, caption).toBool();
    }

    TScriptRunner *runner = module.ScriptRunner();
    TScriptListener haltListener;
    haltListener.SetOnScriptEvent([wait](TScriptApplicationModule *, TScriptEvent event) {
        if (event == sceHalting)
            wait->wake(true);
    });
    haltListener.SetScriptModule(&module);
    // Reads halting without locking, so it may be called only with the mutex held, as both places
    // below do. Asking the runner as well finds a stop that sent no event.
    const auto halted = [runner, wait] { return wait->halting || (runner && runner->GotTerminated()); };
    {
        std::unique_lock lock(wait->mutex);
        // The answer is tested before the first sleep, so a button pressed before the loop starts
        // is not missed.
        while (form->answerResult() == 0 && !halted()) {
            // A halt that comes without its event (the module going away) is
            // seen at the latest a second later.
            wait->changed.wait_for(lock, std::chrono::seconds(1), [&] { return wait->woken; });
            // Reset under the lock, so that the next round sleeps again instead of returning at
            // once.
            wait->woken = false;
        }
    }
    haltListener.SetScriptModule(nullptr);
    int result = 0;
    {
        std::lock_guard lock(wait->mutex);
        // A halt outranks a button: even after OK the result is then 0, and no values are saved.
        result = halted() ? 0 : form->answerResult();
    }
    module.SetParamScreenResult(result);
    const auto release = [form](TScriptApplicationModule &m, const QVariantList &) {
        // Takes back the ownership that the embedded ShowParamScreen gave away, so the form is
        // deleted when this handler ends.
        std::unique_ptr<TParamScreenFRM> owned(form);
        owned->setOnAnswered(nullptr);
        // The container has to be read before the next line, which moves the content back under
        // the form. Only then is the container handed back, empty, and the content is deleted with
        // the form and not with the container.
        QWidget *parent = owned->pnMain->parentWidget();
        owned->pnMain->setParent(owned.get());
        if (IScriptWindowManager *manager = m.WindowManager())
            manager->ReleaseParamScreenParent(parent);
        return QVariant();
    };
    // Saving comes before the release because readBack needs the controls. If it raises, the form
    // and the container are still released before the error goes on to the script.
    try {
        if (result == 1) {
            ModuleVCLSync(module, [this](TScriptApplicationModule &, const QVariantList &) {
                SaveParamsToRegistry();
                return QVariant();
            }, {});
        }
    } catch (...) {
        ModuleVCLSync(module, release, {});
        throw;
    }
    ModuleVCLSync(module, release, {});
    // A stop while the screen was open halts the run here: Cancel was nobody's answer.
    HaltIfStoppedWhileAsking(module, caption);
    return result == 1;
}

// --- Form ------------------------------------------------------------------------------

TParamScreenFRM::TParamScreenFRM(QWidget *parent)
    : QDialog(parent), pnMain(new QWidget(this)), RAScrollMax1(new QScrollArea(pnMain)), bands(new QWidget),
      bandLayout(new QVBoxLayout(bands)), Bevel1(new QFrame(pnMain)), Panel1(new QWidget(pnMain)),
      Panel2(new QWidget(Panel1)), BitBtn1(new QPushButton(QStringLiteral("Cancel"), Panel2)),
      BitBtn2(new QPushButton(QStringLiteral("OK"), Panel2))
{
    setWindowTitle(QStringLiteral("Parameters ..."));
    setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));
    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(pnMain);

    auto *mainLayout = new QVBoxLayout(pnMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->setSpacing(0);
    // This stretch stays the last item; BuildParamForm inserts the bands before it.
    bandLayout->addStretch(1);
    // The scroll area takes ownership of bands, which was created without a parent.
    RAScrollMax1->setWidget(bands);
    // The bands follow the width of the visible area, which is what triggers the new measuring of
    // labels when the window is resized.
    RAScrollMax1->setWidgetResizable(true);
    RAScrollMax1->setFrameShape(QFrame::NoFrame);
    RAScrollMax1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RAScrollMax1->verticalScrollBar()->setFixedWidth(9);
    // The fields take the focus, not the box that scrolls them.
    RAScrollMax1->setFocusPolicy(Qt::NoFocus);
    mainLayout->addWidget(RAScrollMax1, 1);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(7);
    mainLayout->addWidget(Bevel1);
    Panel1->setFixedHeight(43);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addStretch(1);
    Panel2->setFixedWidth(287);
    panelLayout->addWidget(Panel2);
    BitBtn1->setGeometry(73, 6, 92, 31);
    // Keeps Enter from pressing Cancel when that button has the focus; OK is the default button.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setGeometry(192, 6, 92, 31);
    BitBtn2->setDefault(true);
    mainLayout->addWidget(Panel1);
    connect(BitBtn1, &QPushButton::clicked, this, &TParamScreenFRM::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TParamScreenFRM::BitBtn2Click);
}

void TParamScreenFRM::answer(int result)
{
    // The result is stored before anyone is told, because the thread woken by m_onAnswered reads
    // it at once.
    m_result.store(result);
    // Only a form shown as a dialog has an event loop to end. An embedded form is hidden itself
    // and reports through m_onAnswered instead.
    if (isModal() || isVisible())
        done(result);
    if (m_onAnswered)
        m_onAnswered();
}

void TParamScreenFRM::BitBtn1Click()
{
    answer(2);
}

void TParamScreenFRM::BitBtn2Click()
{
    answer(1);
}
