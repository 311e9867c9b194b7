/*
 * Shows two helper windows beside the script editor: a list of proposals that narrows with the
 * word being typed, and a hint that marks the current parameter of a call. Neither takes the
 * focus; the editor's keys are handed to their handlers, which work from the caret and the text
 * around it. In the list, Open() fills and filters the rows, the key handlers filter again, and
 * accept() reports the choice through selectItem. Both windows ask to be closed through sendClose
 * instead of hiding themselves. The hint also tracks the end of the argument text as characters
 * are typed.
 */
#include "script/workbench/scriptcodeproposal.h"

#include "script/workbench/statictextdelegate.h"
#include "shared_resources/formsharedcomponents.h"
#include "shared_resources/imagelist.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// fill() stores the description under this role on the item in column 1, whose delegate is given
// the same role.
constexpr int DescriptionRole = Qt::UserRole + 1;

// Window flags of a helper window that never takes the focus.
void makeNonActivating(QWidget &w)
{
    w.setAttribute(Qt::WA_ShowWithoutActivating);
    w.setFocusPolicy(Qt::NoFocus);
}

} // namespace

// --- proposal ---

TFormScriptCodeProposal::TFormScriptCodeProposal(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_list(new QTreeView(this)), m_images(FormSharedComponents().ilScriptFunctions().Icons())
{
    makeNonActivating(*this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    // A sizing border in place of the frame: the grip in the corner.
    auto *grip = new QSizeGrip(this);
    layout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    m_list->setModel(&m_model);
    m_list->setItemDelegateForColumn(1, new StaticTextDelegate(DescriptionRole, m_list));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    // With pixel scrolling the scroll bar's value counts pixels, which WheelUp() and WheelDown()
    // rely on when they multiply by a row height.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection shows in the highlight colour although the list never has the focus.
    QPalette palette = m_list->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_list->setPalette(palette);
    // A row pressed with the mouse counts as chosen by the person, as one reached with the moving
    // keys does. filter() takes that mark away again.
    connect(m_list, &QTreeView::pressed, this, [this] { m_chosen = true; });
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        m_list->setCurrentIndex(index);
        accept(false);
    });
    // The size is given for 120 dpi. At 96 dpi the scale is 0.8 and the window becomes 460 by 171.
    const double scale = logicalDpiX() / 120.0;
    resize(int(std::lround(575 * scale)), int(std::lround(214 * scale)));
}

// Places the list near point, fills it and shows it, unless filtering left no row. A requested
// list starts with a row chosen; one that opened by itself has at most the best match marked.
void TFormScriptCodeProposal::Open(QPoint point, const QList<script::Suggestion> &suggestions, Opening opening)
{
    m_suggestions = suggestions;
    m_opening = opening;
    // Must come before fill(), which may end in askToClose() and set the flag again.
    m_closing = false;
    QPoint topLeft(point.x(), point.y() + 20);
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Goes above the point when there is no room below. With a height of 171, a point at y 1000
    // and a screen bottom at 1079, the lower edge would be at 1191, so the top becomes 1000 - 20 -
    // 171 = 809.
    if (screen && topLeft.y() + height() > screen->geometry().bottom())
        topLeft.setY(point.y() - 20 - height());
    move(topLeft);
    fill();
    // A list with no rows is never shown (filling asked for it to close).
    if (firstShownRow() < 0)
        return;
    if (opening == Opening::Requested) {
        // Inside a name the list knows, that name is the row to take.
        const QString whole = m_editor ? identifierAround(editorLineText(*m_editor, editorCaret(*m_editor).line),
                                                          editorCaret(*m_editor).column - 1)
                                       : QString();
        // A whole name longer than m_searchString means that the name goes on behind the caret.
        // With the caret at its end the two are equally long, and the best row marked by filter()
        // stands.
        for (int row = 0; row < m_entries.size() && whole.size() > m_searchString.size(); ++row) {
            if (!m_list->isRowHidden(row, QModelIndex()) && m_entries.at(row).text.compare(whole, Qt::CaseInsensitive) == 0) {
                m_list->selectionModel()->setCurrentIndex(m_model.index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                                     | QItemSelectionModel::Rows);
                break;
            }
        }
        if (focusedRow() < 0)
            m_list->selectionModel()->setCurrentIndex(m_model.index(firstShownRow(), 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Has to follow fill(), because filter() resets the flag. Once it is set, the moving keys
        // belong to the list and a blank may accept the row.
        m_chosen = focusedRow() >= 0;
    }
    show();
    raise();
}

// Builds the model from m_entries in the same order, so that a row number is valid in both. The
// other methods depend on this; sorting or removing model rows alone would pair rows with the
// wrong entries.
void TFormScriptCodeProposal::fill()
{
    m_model.clear();
    m_model.setColumnCount(2);
    m_entries = proposalEntries(m_suggestions);
    for (const ProposalEntry &e : m_entries) {
        auto *category = new QStandardItem(proposalCategoryName(e.category));
        const int image = proposalCategoryImage(e.category);
        // An image number outside the list leaves the category without an icon.
        if (image >= 0 && image < m_images.size())
            category->setIcon(m_images.at(image));
        auto *text = new QStandardItem(e.text);
        text->setData(e.description, DescriptionRole);
        m_model.appendRow({category, text});
    }
    m_list->setColumnWidth(0, 120);
    m_list->header()->setStretchLastSection(true);
    // What was typed before the list came up narrows it at once.
    m_searchString = GetCurrentSearchWord();
    filter();
}

// Hides rows instead of removing them, which keeps row numbers equal to the indexes in m_entries.
// The selection is rebuilt each time, and a choice made for the earlier word no longer counts.
void TFormScriptCodeProposal::filter()
{
    const ProposalFilter result = filterProposals(m_entries, m_searchString);
    // Holds back repainting until all rows have been set.
    m_list->setUpdatesEnabled(false);
    for (int row = 0; row < m_entries.size(); ++row)
        m_list->setRowHidden(row, QModelIndex(), !result.shown.at(row));
    m_list->setUpdatesEnabled(true);
    const int firstShown = firstShownRow();
    if (firstShown >= 0)
        m_list->scrollTo(m_model.index(firstShown, 0), QAbstractItemView::PositionAtTop);
    m_list->selectionModel()->clear();
    m_chosen = false;
    // The best row for the word typed is marked, so Return and Tab take it.
    if (result.best >= 0) {
        m_list->selectionModel()->setCurrentIndex(m_model.index(result.best, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Nothing left to propose: the list goes rather than stand empty.
    if (firstShown < 0)
        askToClose();
}

// Gives -1 for an empty list as well as for one with every row hidden.
int TFormScriptCodeProposal::firstShownRow() const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (!m_list->isRowHidden(row, QModelIndex()))
            return row;
    return -1;
}

// A current row that is hidden counts as none, so accept() cannot take an entry the person does
// not see.
int TFormScriptCodeProposal::focusedRow() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || m_list->isRowHidden(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

QStringList TFormScriptCodeProposal::shownTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_entries.size(); ++row)
        if (!m_list->isRowHidden(row, QModelIndex()))
            texts << m_entries.at(row).text;
    return texts;
}

QString TFormScriptCodeProposal::focusedText() const
{
    const int row = focusedRow();
    return row >= 0 ? m_entries.at(row).text : QString();
}

// A list that opened by itself must not steal the arrow keys from someone who is just writing. It
// takes them once a row was chosen, or when the marked row is one that Return would accept for the
// word typed.
bool TFormScriptCodeProposal::takesMovingKeys() const
{
    if (m_opening != Opening::Typed || m_chosen)
        return true;
    const int row = focusedRow();
    return row >= 0 && returnAcceptsEntry(m_entries.at(row), GetCurrentSearchWord(), false);
}

// With onBlank the row must also have been chosen and its entry must allow it, so typing a blank
// after a word does not insert a merely marked row. The list is asked to close in either case, and
// the result tells whether an entry was taken.
bool TFormScriptCodeProposal::accept(bool onBlank)
{
    bool accepted = false;
    const int row = focusedRow();
    if (row >= 0 && (!onBlank || (m_chosen && m_entries.at(row).acceptOnBlank))) {
        const ProposalEntry &e = m_entries.at(row);
        accepted = true;
        emit selectItem(e.text, e.templateText, e.templateMode);
    }
    askToClose();
    return accepted;
}

void TFormScriptCodeProposal::askToClose()
{
    // Set before the signal, so that a directly connected slot already finds the flag on.
    m_closing = true;
    emit sendClose();
}

bool TFormScriptCodeProposal::isKnownName(const QString &word) const
{
    if (word.isEmpty())
        return false;
    // Looks at every entry, including those hidden by the filter.
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const ProposalEntry &e) {
        return e.text.compare(word, Qt::CaseInsensitive) == 0;
    });
}

// Walks left from the caret over identifier characters: in "x := Sub" with the caret at the end it
// gives "Sub". Characters to the right of the caret are not included, and without an editor the
// word is empty.
QString TFormScriptCodeProposal::GetCurrentSearchWord() const
{
    if (!m_editor)
        return {};
    const EditorPos caret = editorCaret(*m_editor);
    const QString line = editorLineText(*m_editor, caret.line);
    int start = std::min(caret.column - 1, int(line.size()));
    const int end = start;
    while (start > 0 && isIdentifierChar(line.at(start - 1)))
        --start;
    return line.mid(start, end - start);
}

// Returns true when the list has used up the key and false when the key is still the editor's to
// handle. It expects to run before the editor acts, since it works out the word as it will be
// after the key.
bool TFormScriptCodeProposal::HandleKeyDown(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left: {
        const QString word = GetCurrentSearchWord();
        if (!word.isEmpty()) {
            // The editor still holds the old text, so the last character is taken off here: "Sub"
            // filters by "Su". With no word left of the caret, the key leaves the place being
            // completed and the list closes.
            m_searchString = word.left(word.size() - 1);
            filter();
        } else {
            askToClose();
        }
        return false;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Return takes the marked row when it completes the word typed (or
        // the person chose a row with a template); otherwise it ends the line
        // and the list goes.
        const int row = focusedRow();
        if (row >= 0 && returnAcceptsEntry(m_entries.at(row), GetCurrentSearchWord(), m_chosen)) {
            accept(false);
            return true;
        }
        askToClose();
        return false;
    }
    case Qt::Key_Tab:
        // Tab takes the marked row; with none it only closes the list.
        if (focusedRow() >= 0)
            accept(false);
        else
            askToClose();
        return true;
    case Qt::Key_End:
    case Qt::Key_Home:
        // In a list that opened by itself they are the line's keys.
        if (m_opening == Opening::Typed) {
            askToClose();
            return false;
        }
        // In a requested list Home and End move the focus like the arrow keys.
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!takesMovingKeys()) {
            askToClose();
            return false;
        }
        // The list moves its focus; the editor's caret stays.
        QKeyEvent press(QEvent::KeyPress, event.key(), Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, event.key(), Qt::NoModifier);
        // sendEvent delivers at once, so the events can live on the stack and the line after them
        // already sees the new row.
        QCoreApplication::sendEvent(m_list, &press);
        QCoreApplication::sendEvent(m_list, &release);
        m_chosen = focusedRow() >= 0;
        return true;
    }
    case Qt::Key_Right:
        // The character at the caret is the one about to be stepped over. At the line's end it is
        // character 0, which is no identifier character either, so the list closes there too.
        if (m_editor && !isIdentifierChar(GetCharAt(*m_editor, editorCaret(*m_editor))))
            askToClose();
        return false;
    default:
        return false;
    }
}

// Handles the typed character before it is in the text, which is why it is appended to the search
// word by hand: "Su" and the key "b" filter by "Sub". A character that cannot be part of a name
// closes the list.
bool TFormScriptCodeProposal::HandleKeyPress(QChar key)
{
    if (key == QLatin1Char(' '))
        return accept(true);
    // Backspace was already dealt with in HandleKeyDown() and must not close the list here.
    if (key == QChar(8))
        return false;
    if (isIdentifierChar(key)) {
        m_searchString = GetCurrentSearchWord() + key;
        filter();
        return false;
    }
    askToClose();
    return false;
}

void TFormScriptCodeProposal::WheelUp()
{
    QScrollBar *bar = m_list->verticalScrollBar();
    // The step is three row heights. Without rows sizeHintForRow gives -1, and max keeps the step
    // at 3 pixels.
    bar->setValue(bar->value() + 3 * std::max(1, m_list->sizeHintForRow(0)));
}

void TFormScriptCodeProposal::WheelDown()
{
    QScrollBar *bar = m_list->verticalScrollBar();
    bar->setValue(bar->value() - 3 * std::max(1, m_list->sizeHintForRow(0)));
}

// --- parameter hint ---

TFormScriptParamSyntax::TFormScriptParamSyntax(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    makeNonActivating(*this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The background is filled with the Window colour and paintEvent() draws with WindowText, so
    // the tool tip colours are copied into these two roles.
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    setPalette(palette);
}

// procstart and procend bound the argument text the hint belongs to; they are kept for
// updateText() and checkPosition(). A suggestion without parameters asks to be closed and is not
// shown.
void TFormScriptParamSyntax::Open(QPoint point, EditorPos procstart, EditorPos procend, const script::Suggestion &param)
{
    m_startPos = procstart;
    m_endPos = procend;
    m_parameters = hintParameters(param);
    if (m_parameters.isEmpty()) {
        emit sendClose();
        return;
    }
    if (m_editor)
        m_caretPos = editorCaret(*m_editor);
    const int h = m_editor ? int(m_editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL)) : fontMetrics().height();
    // Sits one text line below the point. With h = 16 it runs from y + 16 to y + 40, which is 25
    // pixels because QRect counts both corners.
    setGeometry(QRect(QPoint(point.x(), point.y() + h), QPoint(point.x() + 500, point.y() + h + int(std::lround(1.5 * h)))));
    // Remains as the text when there is no editor, since updateText() then returns at once.
    m_text = QStringLiteral("...");
    show();
    updateText();
}

// The parameter index comes from the text between m_startPos and the character just before the
// caret. With the caret on m_startPos that range runs backwards and GetTextBetween() returns an
// empty string.
void TFormScriptParamSyntax::updateText()
{
    if (!m_editor)
        return;
    EditorPos before = editorCaret(*m_editor);
    before.column -= 1;
    m_text = ::hintText(m_parameters, currentParameterIndex(GetTextBetween(*m_editor, m_startPos, before)));
    update();
}

void TFormScriptParamSyntax::CheckCaretChanged()
{
    if (!m_editor || !isOpen())
        return;
    const EditorPos caret = editorCaret(*m_editor);
    if (caret == m_caretPos)
        return;
    m_caretPos = caret;
    updateText();
    // The range test waits until control is back in the event loop, so a change that
    // HandleKeyPress() makes to m_endPos before then is taken into account. Passing `this` drops
    // the call if the hint is destroyed first.
    QTimer::singleShot(0, this, &TFormScriptParamSyntax::checkPosition);
}

void TFormScriptParamSyntax::checkPosition()
{
    // Tested again because the hint may have closed while the call was waiting.
    if (!m_editor || !isOpen())
        return;
    const EditorPos caret = editorCaret(*m_editor);
    // The start is excluded and the end included: the caret may stand on m_endPos but not on
    // m_startPos.
    if (!(m_startPos < caret && caret <= m_endPos))
        emit sendClose();
}

// Keeps m_endPos in step with the typing, one column for each character, so that checkPosition()
// does not see the caret leave the range. Only typing on the end's own line moves the end, as text
// on an earlier line leaves its column alone.
void TFormScriptParamSyntax::HandleKeyPress(QChar key)
{
    const EditorPos caret = m_editor ? editorCaret(*m_editor) : EditorPos{};
    const char16_t k = key.unicode();
    // Inside a string argument every character is text: brackets, commas and
    // the rest neither close nor move the hint. Strings end with their line,
    // so an odd number of quotes before the caret means the caret is in one.
    const bool inString = m_editor
                          && editorLineText(*m_editor, caret.line).left(caret.column - 1).count(QLatin1Char('\'')) % 2 == 1;
    // A quote is left to the branches below, where it counts as an ordinary character of one
    // column. Control characters also go on, so Backspace works inside a string too.
    if (inString && k >= ' ' && k != '\'') {
        if (caret.line == m_endPos.line)
            ++m_endPos.column;
    } else if (k == ')' || k == ']') {
        emit sendClose();
    } else if (k == 8) {
        if (caret.line == m_endPos.line)
            --m_endPos.column;
    } else if (k == '\t' || k == '\r' || k == ',') {
        // These keys can change which parameter is current, so the owner is asked to refresh and
        // the end is not adjusted here.
        emit sendRefresh();
    } else if (k == ' ' || QStringLiteral("!$'*+-/:<=>\\_{|}").contains(key) || (k >= '0' && k <= '9')
               || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) {
        if (caret.line == m_endPos.line)
            ++m_endPos.column;
    } else {
        emit sendClose();
    }
}

// Draws character by character because the font changes within the text. HintBoldSwitch turns bold
// on or off and takes no room itself.
void TFormScriptParamSyntax::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont normal = font();
    QFont bold = font();
    bold.setBold(true);
    bool isBold = false;
    painter.setFont(normal);
    painter.setPen(palette().color(QPalette::WindowText));
    qreal x = 5;
    qreal y = 0;
    for (QChar c : std::as_const(m_text)) {
        if (c.unicode() == HintBoldSwitch) {
            isBold = !isBold;
            painter.setFont(isBold ? bold : normal);
            continue;
        }
        // Taken from the font now set, so that a bold character advances x by its bold width.
        const QFontMetricsF metrics(painter.font());
        if (c == QLatin1Char('\r')) {
            x = 0;
            y += metrics.height();
            continue;
        }
        // y is the top of the line while drawText expects the baseline, hence the ascent.
        painter.drawText(QPointF(x, y + metrics.ascent()), QString(c));
        x += metrics.horizontalAdvance(c);
    }
}
