#pragma once

#include "model/search/powersearchtypes.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QSpinBox;
class TFrameFileSelection;

// How the options page makes its database connection entry and reads and writes
// its connect text. The program's connection entry registers itself here; until
// it does, a plain one-line edit takes the connect text.
struct TSearchDBEntryHooks
{
    std::function<QWidget *(QWidget *parent)> create;
    std::function<QString(const QWidget *entry)> connection;
    std::function<void(QWidget *entry, const QString &value)> setConnection;
};
void SetSearchDBEntryHooks(TSearchDBEntryHooks hooks);

// The options every search mode shares: the option band (case, whole words,
// inherited properties, comments, strings, binary pre-scan, database, adjoining
// lines) over the file selection. One per search module; each parameter page
// takes it into its lower panel while it is shown.
class TFramePowerSearchCommonParams : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePowerSearchCommonParams(QWidget *parent = nullptr);

    TPowerSearchMode SearchMode() const { return m_searchMode; }
    // Stores the mode and enables the options that apply to it.
    void setSearchMode(TPowerSearchMode mode);
    QString DBConnection() const;
    void setDBConnection(const QString &value);

    QCheckBox *cbCaseSensitive() const { return m_caseSensitive; }
    QCheckBox *cbWholeWords() const { return m_wholeWords; }
    QCheckBox *cbIgnoreSubclassed() const { return m_ignoreSubclassed; }
    QCheckBox *cbIgnoreComments() const { return m_ignoreComments; }
    QCheckBox *cbIgnoreStrings() const { return m_ignoreStrings; }
    QCheckBox *cbBinaryScan() const { return m_binaryScan; }
    QSpinBox *seAdjoiningLines() const { return m_adjoiningLines; }
    QLabel *lbAdjoiningLines() const { return m_adjoiningLabel; }
    QWidget *DBEntry() const { return m_dbEntry; }
    TFrameFileSelection *FileSelection() const { return m_fileSelection; }

private:
    TPowerSearchMode m_searchMode = psSimpleSearch;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_ignoreSubclassed = nullptr;
    QCheckBox *m_ignoreComments = nullptr;
    QCheckBox *m_ignoreStrings = nullptr;
    QCheckBox *m_binaryScan = nullptr;
    QSpinBox *m_adjoiningLines = nullptr;
    QLabel *m_adjoiningLabel = nullptr;
    QWidget *m_dbEntry = nullptr;
    TFrameFileSelection *m_fileSelection = nullptr;
};
