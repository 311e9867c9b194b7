#include "shell/dbconnect/dbconnection.h"

#include "core/cli/logger.h"
#include "core/system/fileopening.h"
#include "oracleapi/tns/tnsnames.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace dbconnect {

constexpr int frameHeight = 27;
constexpr int fieldTop = 2;
constexpr int fieldHeight = 23;
// The shares of the width the fields get, and the gap after each.
constexpr double aliasShare = 0.3;
constexpr double passwordShare = 0.5;
constexpr int fieldGap = 4;
// The room of a note at the right and the gap before it.
constexpr int noteGap = 12;

// The width an edit needs to show its placeholder whole: the text, the edit's own
// inner margins and its frame as the style draws it.
int placeholderWidth(const QLineEdit &edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QMargins margins = edit.textMargins();
    // The edit keeps 2 pixels either side of its text; the style adds the frame.
    const int text = edit.fontMetrics().horizontalAdvance(edit.placeholderText()) + margins.left() + margins.right()
                     + 2 * 2;
    return edit.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit.fontMetrics().height()), &edit)
        .width();
}

// The same for an editable box: its edit's placeholder with the box's arrow and
// frame (the texts of its list do not count: a long alias scrolls).
int placeholderWidth(const QComboBox &box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = true;
    const QLineEdit &edit = *box.lineEdit();
    const int text = edit.fontMetrics().horizontalAdvance(edit.placeholderText()) + 2 * 2;
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, edit.fontMetrics().height()), &box)
        .width();
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace dbconnect

TframeDBConnection::TframeDBConnection(QWidget *parent)
    : QWidget(parent), m_username(new QLineEdit(this)), m_password(new QLineEdit(this)), m_alias(new QComboBox(this)),
      m_optionalLabel(new QLabel(QStringLiteral("(optional)"), this))
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(background);
    setFixedHeight(dbconnect::frameHeight);
    resize(400, dbconnect::frameHeight);

    m_username->setPlaceholderText(QStringLiteral("Username"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_alias->setEditable(true);
    m_alias->setInsertPolicy(QComboBox::NoInsert);
    m_alias->lineEdit()->setPlaceholderText(QStringLiteral("Alias"));
    QPalette grey = m_optionalLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    m_optionalLabel->setPalette(grey);
    m_optionalLabel->adjustSize();

    FillAliases();
    if (DebugLog().IsLogging())
        DebugLog().Debug(QStringLiteral("(tns location: ") + dbconnect::quoted(GetTNSFileName()) + QLatin1Char(')'));
    m_username->clear();
    m_password->clear();
    m_alias->setCurrentIndex(-1);
    m_alias->clearEditText();
    layoutFields();
}

void TframeDBConnection::FillAliases()
{
    const QString text = m_alias->currentText();
    m_alias->clear();
    const QString fileName = GetTNSFileName();
    if (fileName.startsWith(QLatin1String("<TNS-Exception:"))) {
        m_alias->addItem(QStringLiteral("(error locating tnsadmin)"));
    } else if (QFile file(fileName); !TryOpenFileForReading(file)) {
        m_alias->addItem(QStringLiteral("(error parsing: ") + dbconnect::quoted(fileName) + QLatin1Char(')'));
    } else {
        m_alias->addItems(GetTNSAliasList());
    }
    m_alias->setCurrentIndex(-1);
    m_alias->setEditText(text);
}

QString TframeDBConnection::Connection() const
{
    QString text = m_username->text();
    if (!m_password->text().isEmpty())
        text += QLatin1Char('/') + m_password->text();
    if (!m_alias->currentText().isEmpty())
        text += QLatin1Char('@') + m_alias->currentText();
    return text;
}

void TframeDBConnection::setConnection(const QString &value)
{
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        m_username->setText(value.left(slash).trimmed());
        const QString rest = value.mid(slash + 1);
        const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            m_password->setText(rest.left(at).trimmed());
            m_alias->setEditText(rest.mid(at + 1).trimmed());
        } else {
            m_password->setText(rest.trimmed());
        }
    } else if (const qsizetype at = value.lastIndexOf(QLatin1Char('@')); at >= 0) {
        m_username->setText(value.left(at).trimmed());
        m_alias->setEditText(value.mid(at + 1).trimmed());
    } else {
        m_username->setText(value.trimmed());
    }
    layoutFields();
}

int TframeDBConnection::fieldsWidth() const
{
    // The fields share the width as layoutFields gives it: the alias 30 %, the
    // password half the rest, the user name the other half.
    const int user = dbconnect::placeholderWidth(*m_username) + dbconnect::fieldGap;
    const int password = dbconnect::placeholderWidth(*m_password) + dbconnect::fieldGap;
    const int alias = dbconnect::placeholderWidth(*m_alias) + dbconnect::fieldGap;
    const double rest = 1.0 - dbconnect::aliasShare;
    const double half = rest * dbconnect::passwordShare;
    return int(std::ceil(std::max({user / half, password / half, alias / dbconnect::aliasShare})));
}

int TframeDBConnection::noteWidth() const
{
    return m_optionalLabel->sizeHint().width() + dbconnect::noteGap;
}

QSize TframeDBConnection::minimumSizeHint() const
{
    // The note gives way first: the fields need their captions more.
    return {fieldsWidth(), dbconnect::frameHeight};
}

QSize TframeDBConnection::sizeHint() const
{
    return {fieldsWidth() + (m_optional ? noteWidth() : 0), dbconnect::frameHeight};
}

void TframeDBConnection::setOptional(bool value)
{
    m_optional = value;
    updateGeometry();
    layoutFields();
}

void TframeDBConnection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFields();
}

void TframeDBConnection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        layoutFields();
    }
}

void TframeDBConnection::layoutFields()
{
    int w = width();
    // Measured in the font it has now: the page's font reaches it after construction.
    m_optionalLabel->resize(m_optionalLabel->sizeHint());
    // The note shows where it leaves the fields the room for their captions.
    const bool note = m_optional && w >= fieldsWidth() + noteWidth();
    m_optionalLabel->setVisible(note);
    if (note) {
        w -= m_optionalLabel->width() + dbconnect::noteGap;
        m_optionalLabel->move(w + 10, (height() - m_optionalLabel->height()) / 2);
    }
    const int a = int(std::nearbyint(dbconnect::aliasShare * w));
    m_alias->setGeometry(w - a, dbconnect::fieldTop, a - dbconnect::fieldGap, dbconnect::fieldHeight);
    const int b = int(std::nearbyint(dbconnect::passwordShare * (w - a)));
    m_password->setGeometry(w - a - b, dbconnect::fieldTop, b - dbconnect::fieldGap, dbconnect::fieldHeight);
    m_username->setGeometry(0, dbconnect::fieldTop, b - dbconnect::fieldGap, dbconnect::fieldHeight);
}
