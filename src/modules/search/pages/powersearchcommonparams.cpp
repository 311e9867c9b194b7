/*
 * Builds the panel of options that the search pages share and adapts it to the current search
 * mode. The constructor creates the controls with their defaults, lays the option band over the
 * file selection and finishes with setSearchMode, so the enabled state fits the mode from the
 * start. The database entry is reached only through a program-wide set of three hooks: one creates
 * the widget, the others read and write its text.
 */
#include "modules/search/pages/powersearchcommonparams.h"

#include "modules/common/fileselection/fileselectionframe.h"
#include "shared_resources/tcolor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// System colour indexes of the spin box's background.
constexpr quint32 SpinWindowColor = 5;
// Used while the spin box is disabled, so that its field no longer looks editable.
constexpr quint32 SpinButtonFaceColor = 15;

TSearchDBEntryHooks &dbEntryHooks()
{
    // Built on first use, so hooks can be registered at any time, even during static
    // initialisation. The default functions cast to QLineEdit without a test and fit only entries
    // the default create has made.
    static TSearchDBEntryHooks hooks{
        [](QWidget *parent) -> QWidget * { return new QLineEdit(parent); },
        [](const QWidget *entry) { return static_cast<const QLineEdit *>(entry)->text(); },
        [](QWidget *entry, const QString &value) { static_cast<QLineEdit *>(entry)->setText(value); },
    };
    return hooks;
}

} // namespace

// Replaces all three hooks together. Call it before a panel is built: an existing entry would
// otherwise be passed to functions meant for another widget type.
void SetSearchDBEntryHooks(TSearchDBEntryHooks hooks)
{
    dbEntryHooks() = std::move(hooks);
}

TFramePowerSearchCommonParams::TFramePowerSearchCommonParams(QWidget *parent) : QWidget(parent)
{
    auto *band = new QWidget(this);
    // Without this the band would not paint the Window colour set below.
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    band->setPalette(bandPalette);

    m_caseSensitive = new QCheckBox(QStringLiteral("&Case Sensitive"), band);
    m_wholeWords = new QCheckBox(QStringLiteral("&Whole words only"), band);
    m_ignoreSubclassed = new QCheckBox(QStringLiteral("Ignore Default/Inherited &Properties"), band);
    m_ignoreSubclassed->setChecked(true);
    m_ignoreComments = new QCheckBox(QStringLiteral("Ignore PL/SQL C&omments"), band);
    m_ignoreStrings = new QCheckBox(QStringLiteral("Ignore PL/SQL &Strings"), band);
    m_binaryScan = new QCheckBox(QStringLiteral("Binary pre-scan enabled"), band);
    auto *dbLabel = new QLabel(QStringLiteral("Database"), band);
    m_dbEntry = dbEntryHooks().create(band);
    m_adjoiningLabel = new QLabel(QStringLiteral("Adjoining Lines"), band);
    m_adjoiningLines = new QSpinBox(band);
    // The spin box clamps to this range, so setting 25 gives 10.
    m_adjoiningLines->setRange(0, 10);
    m_adjoiningLines->setValue(2);
    m_adjoiningLabel->setBuddy(m_adjoiningLines);

    auto *grid = new QGridLayout(band);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->addWidget(m_caseSensitive, 0, 0);
    grid->addWidget(m_wholeWords, 1, 0);
    grid->addWidget(m_ignoreSubclassed, 2, 0);
    grid->addWidget(m_ignoreComments, 0, 1);
    grid->addWidget(m_ignoreStrings, 1, 1);
    grid->addWidget(m_binaryScan, 2, 1);
    grid->addWidget(dbLabel, 0, 2);
    grid->addWidget(m_dbEntry, 0, 3);
    grid->addWidget(m_adjoiningLabel, 1, 2);
    auto *spinRow = new QHBoxLayout;
    spinRow->addWidget(m_adjoiningLines);
    spinRow->addStretch(1);
    grid->addLayout(spinRow, 1, 3);
    grid->setColumnStretch(3, 1);

    m_fileSelection = new TFrameFileSelection(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(band);
    layout->addWidget(m_fileSelection, 1);
    // Must stay last, since it touches controls created above.
    setSearchMode(psSimpleSearch);
}

void TFramePowerSearchCommonParams::setSearchMode(TPowerSearchMode mode)
{
    m_searchMode = mode;
    // Property search disables the six controls listed below; case sensitivity, database and file
    // selection stay usable in every mode.
    const bool textSearch = mode != psPropertySearch;
    for (QWidget *w : QList<QWidget *>{m_adjoiningLines, m_adjoiningLabel, m_wholeWords,
             m_ignoreComments, m_ignoreStrings, m_ignoreSubclassed})
        w->setEnabled(textSearch);
    // The pre-scan looks for one literal word: only simple and replace searches have one.
    m_binaryScan->setEnabled(mode == psSimpleSearch || mode == psSearchReplace);
    QPalette spinPalette = m_adjoiningLines->palette();
    spinPalette.setColor(QPalette::Base, TColorToQColor(SysColorFlag + (textSearch ? SpinWindowColor : SpinButtonFaceColor)));
    m_adjoiningLines->setPalette(spinPalette);
}

QString TFramePowerSearchCommonParams::DBConnection() const
{
    return dbEntryHooks().connection(m_dbEntry);
}

void TFramePowerSearchCommonParams::setDBConnection(const QString &value)
{
    dbEntryHooks().setConnection(m_dbEntry, value);
}
