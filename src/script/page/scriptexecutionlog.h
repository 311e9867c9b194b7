#pragma once

// The run log pane of the script page: a read-only monospaced view of the
// module's run log with counters of its entry kinds, jumps between errors,
// error entries coloured, a docked find bar and saving to a file.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHeaderView;
class QStandardItemModel;
class QToolButton;
class TCounterBar;
class TFrameFindDialog;
class TFrameScript;
class TZEMUSynEdit;

class TFrameScriptExecutionLog : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameScriptExecutionLog(QWidget *parent = nullptr);
    ~TFrameScriptExecutionLog() override;

    // Appends run-log text (lines ended by CR LF). Costs the same per line
    // whatever the log's length.
    void AddLog(const QString &text);
    void Clear();
    void DoShow(TFrameScript *page);
    // Asks for a file and writes the whole log; file errors are raised.
    void Save();

    TFrameFindDialog *FindDialog() const;
    void SetFindDialog(TFrameFindDialog *bar);
    // Closes the find bar; true when there was one.
    bool CloseDialogs();

    void NextError();
    void PreviousError();
    // Goes to the script position that the error entry holding the line (0-based)
    // was raised at: double-click and Enter on the entry do this. False when the
    // entry names no position or no editor holds its unit.
    bool GotoRaisedPosition(int line);
    // The link of a line's "Raised at" position: its byte range in the view.
    bool IsLinkAt(long bytePosition) const;

    TZEMUSynEdit *LogView() const { return m_log; }
    int Errors() const { return m_errors; }
    int Warnings() const { return m_warnings; }
    int Infos() const { return m_infos; }
    int Nones() const { return m_nones; }
    // The texts of the counter sections: "ERR:n", "WRN:n", "INF:n", "NON:n".
    QStringList CounterTexts() const;
    // Whether a line (0-based) is shown in the error colours.
    bool IsErrorLine(int line) const;
    QHeaderView *TitleHeader() const { return m_title; }
    // The bar of the counters.
    TCounterBar *Counters() const { return m_counters; }

signals:
    // The "Save Log" button: the page decides what saving means.
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCounters();
    void fitTitleToColumns();
    QString lineText(int line) const;
    void gotoLineCentred(int line);
    void buildPopup();

    QHeaderView *m_title = nullptr;
    QStandardItemModel *m_titleModel = nullptr;
    TZEMUSynEdit *m_log = nullptr;
    TCounterBar *m_counters = nullptr;
    QToolButton *m_saveButton = nullptr;
    QPointer<TFrameFindDialog> m_findDialog;
    QPointer<TFrameScript> m_scriptFrame;
    int m_infos = 0;
    int m_errors = 0;
    int m_nones = 0;
    int m_warnings = 0;
    int m_lines = 0;
    // The entry the last appended line belongs to is an error entry.
    bool m_inErrorEntry = false;
};

// Where a run-log line says an error was raised: "Raised at [lin:L|col:C]", with
// " in module [U]" when not in the script itself.
struct TRaisedAt
{
    int line = 0;
    int column = 0;
    QString unit;
    // Where "[lin:" begins in the line and how long the link runs (to its "]").
    qsizetype linkStart = -1;
    qsizetype linkLength = 0;
};
std::optional<TRaisedAt> RaisedAtOf(const QString &line);

// The run-log pieces of a text as the pane appends them: split at each CR,
// the next piece starting after the CR LF, a text ending in CR LF adding no
// empty last piece, each piece stripped of trailing blanks and control
// characters.
QStringList RunLogPieces(const QString &text);
