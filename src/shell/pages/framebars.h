#pragma once

#include "shell/framework/applicationframe.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TFrameFindDialog;
class TFrameGotoDialog;
class TFrameReplaceDialog;

// What a page offers to search in itself. The main window's Find actions hand
// the page a new find bar, which the page docks and answers.
class IApplicationFrameExtensionFind
{
public:
    static constexpr const char *IID = "{675D4745-0D0E-4302-98D5-A06776E3ECE1}";
    virtual ~IApplicationFrameExtensionFind() = default;
    virtual bool CanFind() = 0;
    // False makes the caller free the bar.
    virtual bool ShowFindDialog(TFrameFindDialog *bar) = 0;
    // The three searches with a text answer whether they found it (a filter
    // answers true): the bar tells a miss and wraps a forward search on it.
    virtual bool FindFromStart(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) = 0;
    virtual void FindNext() = 0;
    virtual bool FindNextText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) = 0;
    virtual void FindPrevious() = 0;
    virtual bool FindPreviousText(const QString &text, bool caseSensitive, bool wholeWords, TFrameFindDialog *bar) = 0;
    // The last match of the text, searching back from the end; a backward search
    // that misses goes on with it. A page that cannot search from the end answers
    // false, and its backward searches do not wrap.
    virtual bool FindFromEnd(const QString &, bool, bool, TFrameFindDialog *) { return false; }
    virtual void FindDialogClosed(TFrameFindDialog *bar) = 0;
};

// What a page offers to replace in itself. An empty find text replaces nothing.
class IApplicationFrameExtensionReplace
{
public:
    static constexpr const char *IID = "{0CCF3C1D-86CD-40B8-B505-763FFD1E8F58}";
    virtual ~IApplicationFrameExtensionReplace() = default;
    virtual bool CanReplace() = 0;
    virtual bool ShowReplaceDialog(TFrameReplaceDialog *bar) = 0;
    virtual void ReplaceAll(const QString &findText, const QString &replaceText, bool caseSensitive, bool wholeWords,
                            TFrameReplaceDialog *bar) = 0;
    virtual void ReplaceDialogClosed(TFrameReplaceDialog *bar) = 0;
};

// A page with lines to go to.
class IApplicationFrameExtensionGoto
{
public:
    static constexpr const char *IID = "{6C643F3E-16F3-43A2-B4AB-FCA5F1027090}";
    virtual ~IApplicationFrameExtensionGoto() = default;
    virtual bool CanGoto() = 0;
    virtual bool ShowGotoDialog(TFrameGotoDialog *bar) = 0;
    virtual void GotoLine(int line, TFrameGotoDialog *bar) = 0;
    virtual void GotoDialogClosed(TFrameGotoDialog *bar) = 0;
};

// The common part of the three bars: the page they serve (which owns them) and
// how they end. Close tells the page and frees the bar at once; Release does the
// same after the current event, so that a bar can end from its own handlers.
class TFrameBar : public QWidget
{
    Q_OBJECT

public:
    TApplicationFrame *Page() const { return m_page.data(); }
    void Close();
    void Release();
    // Focuses the first entry box and selects its text, so that typing
    // replaces what the page filled in.
    void SetFocus();
    // Selects the whole text of the first entry box.
    void SelectEntryText();

protected:
    TFrameBar(TApplicationFrame *page, int width, int minimumWidth);
    // Tells the page that the bar is being closed.
    virtual void notifyClosed() = 0;
    virtual QWidget *firstEntry() const = 0;
    // A close button at the right edge.
    QToolButton *addCloseButton();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Routes Enter and Escape of an entry box to the bar, before any shortcut
    // of the page or the window. Editable combo boxes take the keys themselves
    // before their line edit sees them, so the box is watched as well as its
    // line edit. The bar consumes both keys, whether it acts on them or not.
    // On a button or check box only Escape is the bar's: Space and Return stay
    // with the control.
    void watchKeys(QWidget *entry);
    // Enter and Escape in a bar's entry boxes.
    virtual bool enterPressed(QObject *, Qt::KeyboardModifiers) { return false; }
    virtual bool escapePressed(QObject *)
    {
        Release();
        return true;
    }
    // Runs what the bar asked of its page. A page shows what it found by
    // moving the focus there; when the focus was in the bar it comes back, so
    // that the next Enter goes on searching and no key reaches the page's text.
    void keepingFocus(const std::function<void()> &work);

private:
    QPointer<TApplicationFrame> m_page;
    bool m_ending = false;
};

// A recent-texts list: text moved to the top, at most 15 entries.
QStringList PushHistory(QStringList entries, const QString &text);
// The entries of a setting (one a line) and back.
QStringList HistoryFromSetting(const QString &value);
QString HistoryToSetting(const QStringList &entries);

enum TFindDialogMode { fdSearch, fdFilter };

class TFrameFindDialog : public TFrameBar
{
    Q_OBJECT

public:
    explicit TFrameFindDialog(TApplicationFrame *page);

    TFindDialogMode Mode() const { return m_mode; }
    void setMode(TFindDialogMode value);

    QLabel *lblFind = nullptr;
    QComboBox *cbFind = nullptr;
    QToolButton *btnFindNext = nullptr;
    QToolButton *btnFindPrevious = nullptr;
    QToolButton *btnFindFromStart = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QCheckBox *cbWholeWords = nullptr;
    // What the last search came to: empty after a hit, "Not found" after a
    // miss, a note when a search went on from the start or from the end.
    QLabel *lblStatus = nullptr;
    QToolButton *btnClose = nullptr;

    // Whether the last search found nothing; the text box is marked then.
    bool NotFound() const { return m_notFound; }

    void findNextClicked();
    void findPreviousClicked();
    void findFromStartClicked();
    // Shows what a search came to: a miss, or a hit with a note when the search
    // went on from the start or the end (empty when it did not).
    void ShowOutcome(bool found, const QString &wrapNote);

protected:
    void notifyClosed() override;
    QWidget *firstEntry() const override;
    bool enterPressed(QObject *watched, Qt::KeyboardModifiers modifiers) override;

private:
    IApplicationFrameExtensionFind *extension() const;
    void recordHistory();
    using FindOperation = bool (IApplicationFrameExtensionFind::*)(const QString &, bool, bool, TFrameFindDialog *);
    // Runs a search of the page; one that misses goes on once with wrap (from the
    // start or from the end) when given. The outcome shows in the bar.
    void search(FindOperation find, FindOperation wrap);


    TFindDialogMode m_mode = fdSearch;
    bool m_notFound = false;
};

class TFrameReplaceDialog : public TFrameBar
{
    Q_OBJECT

public:
    explicit TFrameReplaceDialog(TApplicationFrame *page);

    QComboBox *cbFind = nullptr;
    QComboBox *cbReplace = nullptr;
    QToolButton *btnReplaceAll = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QCheckBox *cbWholeWords = nullptr;
    QToolButton *btnClose = nullptr;

    void replaceAllClicked();

protected:
    void notifyClosed() override;
    QWidget *firstEntry() const override;
};

class TFrameGotoDialog : public TFrameBar
{
    Q_OBJECT

public:
    explicit TFrameGotoDialog(TApplicationFrame *page);

    QSpinBox *edLine = nullptr;
    QToolButton *btnGo = nullptr;
    QToolButton *btnClose = nullptr;

    void goClicked();

protected:
    void notifyClosed() override;
    QWidget *firstEntry() const override;
    bool enterPressed(QObject *watched, Qt::KeyboardModifiers modifiers) override;
};

// The main window's Find, Replace and "Goto Line..." actions: a new bar for the
// page when it offers the operation; nullptr when it does not or refuses the
// bar (which is then freed).
TFrameFindDialog *OpenFrameFindDialog(TApplicationFrame *page);
TFrameReplaceDialog *OpenFrameReplaceDialog(TApplicationFrame *page);
TFrameGotoDialog *OpenFrameGotoDialog(TApplicationFrame *page);

// F3 and Shift+F3 of a page with the request it keeps: search(false) searches
// from the caret, search(true) from the start (from the end when backwards).
// A search from the caret that misses goes on once from the edge; a wrap or a
// miss shows in bar when one is open, else in a panel of page. False after a
// miss, for the page to beep; an empty text (the page asks for one instead)
// is no miss.
bool FindAgainWrapping(TApplicationFrame &page, TFrameFindDialog *bar, const QString &text, bool backwards,
                       const std::function<bool(bool fromEdge)> &search);
