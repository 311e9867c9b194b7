/*
 * Asks the user for a single value in a modal form and returns it as a QVariant. Execute makes the
 * edit control that suits the requested type, fits the form's height to it, runs the dialog and
 * lets readValue fetch the result by casting the control back according to the same type. Dates
 * cross this interface as a number of days counted from a fixed epoch. A form serves one Execute,
 * since the control and layout it adds to the edit panel are not taken down again.
 */
#include "script/runtime/dialogs/askvalueform.h"

#include "shared_resources/formsharedcomponents.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace askvalue {

// Day zero for both conversions below; they must share it to be each other's inverse.
const QDateTime &epoch()
{
    static const QDateTime value(QDate(1899, 12, 30), QTime(0, 0));
    return value;
}

// The form is laid out for 120 pixels per inch.
double scale(const QWidget &widget)
{
    // At 96 pixels per inch the factor is 0.8, at 120 it is 1. A reported density of zero falls
    // back to 1, so that sizes do not collapse to nothing.
    const double dpi = widget.logicalDpiY();
    return dpi > 0 ? dpi / 120.0 : 1.0;
}

// Rounds to the nearest pixel: 46 at a factor of 0.8 is 36.8 and becomes 37.
int scaled(const QWidget &widget, int pixels)
{
    return int(std::lround(pixels * scale(widget)));
}

// The user's number format without group separators, which an edit would
// only have to strip again.
QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// The nearest whole number, a half going to the even neighbour.
qint64 roundHalfEven(double value)
{
    // nearbyint follows the current floating-point rounding mode, and the half-to-even result
    // relies on that being the default: 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(value));
}

} // namespace askvalue

// Turns a "description|masks|description|masks" text into Qt's form. "Text|*.txt;*.log" is split
// into two parts and handed on as "Text (*.txt *.log)"; the entries are then joined with ";;".
QString QtFileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs, so a last description without masks is dropped. An empty filter splits into
    // one empty part and yields an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString masks = parts.at(i + 1).trimmed();
        if (masks.isEmpty())
            continue;
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Script masks match file names ignoring case, like module extensions.
        filters.append(CaseInsensitiveNameFilter(description + QStringLiteral(" (") + masks + QLatin1Char(')')));
    }
    return filters.join(QStringLiteral(";;"));
}

QDateTime DateTimeFromDays(double days)
{
    // A day has 86400000 milliseconds, so 0.25 adds 21600000. Rounding rather than cutting off
    // keeps a fraction that is not exact in binary from losing a millisecond.
    return askvalue::epoch().addMSecs(qint64(std::llround(days * 86400000.0)));
}

double DaysFromDateTime(const QDateTime &dateTime)
{
    return double(askvalue::epoch().msecsTo(dateTime)) / 86400000.0;
}

// --- Spin edit -------------------------------------------------------------------

TAskSpinEdit::TAskSpinEdit(bool floating, QWidget *parent) : QAbstractSpinBox(parent), m_floating(floating)
{
    setValue(0);
}

void TAskSpinEdit::setValue(double value)
{
    // Seventeen significant digits are enough to read the same double back from the text. In
    // whole-number mode the value is rounded first, so 2.5 is shown as 2.
    lineEdit()->setText(m_floating ? askvalue::numberLocale().toString(value, 'g', 17) : QString::number(askvalue::roundHalfEven(value)));
}

// Writes the number without passing through double, which cannot hold every whole number above
// 2^53: 9007199254740993 would come out as 9007199254740992.
void TAskSpinEdit::setIntegerValue(qint64 value)
{
    lineEdit()->setText(QString::number(value));
}

// Reads the text in the user's number format first, so "1,5" works where the comma is the decimal
// sign. Text that fails there is tried in the C notation, which gives 0 when it is no number
// either.
double TAskSpinEdit::value() const
{
    const QString text = lineEdit()->text().trimmed();
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    return ok ? v : text.toDouble();
}

qint64 TAskSpinEdit::integerValue() const
{
    bool ok = false;
    // A plain whole number is parsed directly to keep all 64 bits. Other text goes through value()
    // and is rounded, so "2.5" gives 2 and an empty edit gives 0.
    const qint64 v = lineEdit()->text().trimmed().toLongLong(&ok);
    return ok ? v : askvalue::roundHalfEven(value());
}

void TAskSpinEdit::stepBy(int steps)
{
    // The whole-number branch steps in qint64, so large values keep their last digits.
    if (m_floating)
        setValue(value() + steps);
    else
        setIntegerValue(integerValue() + steps);
}

QValidator::State TAskSpinEdit::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    // An empty edit or a lone sign must pass as unfinished; if it were invalid, the user could not
    // clear the field or begin typing "-5".
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    if (m_floating)
        QLocale().toDouble(text, &ok);
    else
        text.toLongLong(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TAskSpinEdit::stepEnabled() const
{
    // The edit has no range, so neither arrow is ever switched off.
    return StepUpEnabled | StepDownEnabled;
}

// --- Path edit -------------------------------------------------------------------

TAskPathEdit::TAskPathEdit(Mode mode, const QString &filter, QWidget *parent)
    : QWidget(parent), m_mode(mode), m_filter(filter), m_edit(new QLineEdit(this)),
      m_browse(new QPushButton(QStringLiteral("..."), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    // Makes the button as wide as its preferred height, so it comes out roughly square.
    m_browse->setFixedWidth(m_browse->sizeHint().height());
    // Keeps the dialog from choosing this button as its default, so that Enter remains with "&Ok".
    m_browse->setAutoDefault(false);
    // The button is for the mouse: Tab goes from the edit to the next control,
    // and Alt+Down in the edit opens the same dialog.
    m_browse->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_browse);
    connect(m_browse, &QPushButton::clicked, this, &TAskPathEdit::browse);
    auto *browseKey = new QAction(m_edit);
    browseKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    // With this context the key works only while the line edit itself has the focus.
    browseKey->setShortcutContext(Qt::WidgetShortcut);
    m_edit->addAction(browseKey);
    connect(browseKey, &QAction::triggered, this, &TAskPathEdit::browse);
    // Whoever focuses the path edit focuses its line edit, where typing goes.
    setFocusProxy(m_edit);
}

QString TAskPathEdit::text() const
{
    return m_edit->text();
}

void TAskPathEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

// Opens the dialog for the mode, starting at the path already in the edit. The filter plays no
// part when a directory is chosen.
void TAskPathEdit::browse()
{
    QString chosen;
    const QString start = m_edit->text();
    switch (m_mode) {
    case OpenFile:
        chosen = QFileDialog::getOpenFileName(this, QString(), start, QtFileDialogFilter(m_filter));
        break;
    case SaveFile:
        chosen = QFileDialog::getSaveFileName(this, QString(), start, QtFileDialogFilter(m_filter));
        break;
    case Directory:
        chosen = QFileDialog::getExistingDirectory(this, QString(), start);
        break;
    }
    // A cancelled dialog returns an empty text, and the path typed before is then kept.
    if (!chosen.isEmpty())
        m_edit->setText(chosen);
}

// --- Form ------------------------------------------------------------------------

TFormAskValue::TFormAskValue(QWidget *parent)
    : QDialog(parent), m_topPanel(new QWidget(this)), m_prompt(new QLabel(m_topPanel)), m_editPanel(new QWidget(this)),
      m_bottomPanel(new QWidget(this)), m_ok(new QPushButton(QStringLiteral("&Ok"), m_bottomPanel))
{
    using askvalue::scaled;
    setWindowTitle(QStringLiteral("User Input Required..."));
    setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The top and bottom panels have fixed heights, which Execute relies on when it works out the
    // form's height before the form is shown.
    m_topPanel->setFixedHeight(scaled(*this, 46));
    auto *top = new QVBoxLayout(m_topPanel);
    top->setContentsMargins(scaled(*this, 3), scaled(*this, 3), scaled(*this, 3), scaled(*this, 3));
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_prompt->setWordWrap(true);
    // "&" is shown as itself.
    m_prompt->setTextFormat(Qt::PlainText);
    top->addWidget(m_prompt);
    layout->addWidget(m_topPanel);

    m_editPanel->setObjectName(QStringLiteral("pnEdit"));
    layout->addWidget(m_editPanel, 1);

    auto *bottom = new QVBoxLayout(m_bottomPanel);
    bottom->setContentsMargins(0, 0, scaled(*this, 5), scaled(*this, 5));
    bottom->setSpacing(scaled(*this, 3));
    auto *line = new QFrame(m_bottomPanel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    bottom->addWidget(line);
    m_ok->setFixedSize(scaled(*this, 93), scaled(*this, 31));
    m_ok->setDefault(true);
    bottom->addWidget(m_ok, 0, Qt::AlignRight);
    // As high as its line, the button and the margins: the button is never cut.
    m_bottomPanel->setFixedHeight(std::max(scaled(*this, 41), bottom->sizeHint().height()));
    layout->addWidget(m_bottomPanel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    resize(scaled(*this, 577), scaled(*this, 150));
}

// QDialog sends both Escape and its close event here. As the dialog stays visible, the close is
// ignored and exec() in Execute keeps running.
void TFormAskValue::reject()
{
    // Neither the close box nor Escape ends the form: only "&Ok" does.
}

QVariant TFormAskValue::Execute(TAskType askt, const QString &prmpt, const QVariant &dflt, const QVariant &par1,
                                const QVariant &)
{
    using askvalue::scaled;
    const QString defaultText = dflt.toString();
    // These two flags choose the layout further down: fills lets the control take the whole panel,
    // fixedWidth keeps it narrow at the left, and with neither it stretches across in one line.
    bool fills = false;
    bool fixedWidth = false;
    switch (askt) {
    case askNumber: {
        auto *spin = new TAskSpinEdit(false, m_editPanel);
        spin->setIntegerValue(dflt.toLongLong());
        m_editControl = spin;
        fixedWidth = true;
        break;
    }
    case askFloat: {
        auto *spin = new TAskSpinEdit(true, m_editPanel);
        spin->setValue(dflt.toDouble());
        m_editControl = spin;
        fixedWidth = true;
        break;
    }
    case askString:
    case askPassword: {
        auto *edit = new QLineEdit(defaultText, m_editPanel);
        if (askt == askPassword)
            edit->setEchoMode(QLineEdit::Password);
        m_editControl = edit;
        break;
    }
    case askDate: {
        auto *date = new QDateEdit(m_editPanel);
        date->setCalendarPopup(true);
        date->setDate(DateTimeFromDays(dflt.toDouble()).date());
        m_editControl = date;
        fixedWidth = true;
        break;
    }
    case askFilename:
    case askSaveFilename:
    case askDirectory: {
        const auto mode = askt == askFilename       ? TAskPathEdit::OpenFile
                          : askt == askSaveFilename ? TAskPathEdit::SaveFile
                                                    : TAskPathEdit::Directory;
        auto *path = new TAskPathEdit(mode, par1.toString(), m_editPanel);
        path->setText(defaultText);
        m_editControl = path;
        break;
    }
    case askMemo: {
        auto *memo = new QPlainTextEdit(m_editPanel);
        QString lines = defaultText;
        // The edit works with bare line feeds; readValue restores the CR LF pairs.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        memo->setPlainText(lines);
        m_editControl = memo;
        fills = true;
        break;
    }
    }
    auto *layout = new QHBoxLayout(m_editPanel);
    layout->setContentsMargins(scaled(*this, 5), scaled(*this, 3), scaled(*this, 5), scaled(*this, 3));
    int height = this->height();
    if (fills) {
        layout->addWidget(m_editControl);
        // The form grows by twice the edit panel's height.
        height += 2 * (height - m_topPanel->height() - m_bottomPanel->height());
    } else if (fixedWidth) {
        m_editControl->setFixedWidth(scaled(*this, 150));
        layout->addWidget(m_editControl, 0, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        layout->addWidget(m_editControl, 1, Qt::AlignVCenter);
    }
    // The edit is the form's active control: it has the keyboard focus when
    // the form opens, and a one-line default is selected so that typing
    // replaces it.
    m_editControl->setFocus();
    // A path edit is reached through its focus proxy, the line edit inside it. The memo and the
    // date edit match neither cast, so nothing is selected in them.
    if (auto *spin = qobject_cast<TAskSpinEdit *>(m_editControl))
        spin->selectAll();
    else if (auto *line = qobject_cast<QLineEdit *>(m_editControl->focusProxy() ? m_editControl->focusProxy() : m_editControl))
        line->selectAll();
    // Without a prompt the panel's height is taken off the form, for example 150 - 46 = 104. This
    // comes after the memo's growth, which is calculated with the top panel still counted.
    if (prmpt.isEmpty()) {
        m_topPanel->hide();
        height -= m_topPanel->height();
    } else {
        m_prompt->setText(prmpt);
    }
    resize(width(), height);
    // Centring uses rect(), so it has to follow the resize.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The result code needs no check, because reject() does nothing and "&Ok" accepts.
    exec();
    return readValue(askt);
}

// The casts are unchecked: askt must be the type with which Execute made m_editControl.
QVariant TFormAskValue::readValue(TAskType askt) const
{
    switch (askt) {
    case askNumber:
        return static_cast<TAskSpinEdit *>(m_editControl)->integerValue();
    case askFloat:
        return static_cast<TAskSpinEdit *>(m_editControl)->value();
    case askDate: {
        const QDate date = static_cast<QDateEdit *>(m_editControl)->date();
        // Midnight of the chosen day is converted, so a time of day in the default is not carried
        // over.
        return DaysFromDateTime(QDateTime(date, QTime(0, 0)));
    }
    case askString:
    case askPassword:
        return static_cast<QLineEdit *>(m_editControl)->text();
    case askMemo:
        // Lines end with CR LF, as in every text the scripts handle.
        return static_cast<QPlainTextEdit *>(m_editControl)->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    case askFilename:
    case askSaveFilename:
    case askDirectory:
        return static_cast<TAskPathEdit *>(m_editControl)->text();
    }
    // Reached only with a type that has no case above; the caller then gets an invalid QVariant.
    return QVariant();
}
