#pragma once

#include "model/search/powersearchtypes.h"
#include "shell/framework/applicationframe.h"

#include <QString>

#include <functional>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TPowerSearchApplicationModule;
class TVistaButton;

// The search module of a page; raises "Application Module is not of the expected
// type TPowerSearchApplicationModule" for a page of another module.
TPowerSearchApplicationModule *GetSearchModule(const TApplicationFrame *frame);

// What the parameter pages of the text modes share: a parameter band with the
// search box on the left and the "Start Search" button on the right, and below it
// the panel that takes the module's shared options page while the page is shown.
class TFramePowerSearchParamPage : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamPage(TApplicationModule *owner);
    ~TFramePowerSearchParamPage() override;

    virtual TPowerSearchMode Mode() const = 0;
    TPowerSearchApplicationModule *SearchModule() const { return m_searchModule; }
    TVistaButton *StartButton() const { return m_startButton; }
    QWidget *SearchPanel() const { return m_searchPanel; }
    QWidget *ButtonPanel() const { return m_buttonPanel; }
    QWidget *CommonPanel() const { return m_commonPanel; }

    // Stores the shared options and the page's values in the settings and the
    // module, then starts the search from this page.
    void StartSearch();

    // "Avoid PL/SQL separators in wildcards" and "Smart Whitespace Support" of the
    // pages that have them; nullptr elsewhere.
    QCheckBox *cbIgnoreWildcardSeparators() const { return m_wildcardSeparators; }
    QCheckBox *cbSmartWhitespace() const { return m_smartWhitespace; }

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The page's own boxes from their settings values, at initialisation.
    virtual void LoadPageSettings() = 0;
    // The page's values into their settings values and the module.
    virtual void StorePageValues() = 0;
    // The start button's top and bottom in the button panel.
    virtual void StartButtonSpan(int &top, int &bottom) const;
    // A folder dialog; tests answer in its place.
    QString browseFolder(const QString &caption, const QString &start);
    // The grid of the search panel: captions in the first column, the boxes
    // taking the width in the second.
    QGridLayout *createSearchGrid();
    // Makes the two text options (both checked) and returns their row.
    QHBoxLayout *createTextOptions(QWidget *panel);
    // The two text options from their settings, or into the settings and the
    // module; the wildcard option only where it applies.
    void loadTextOptions(bool wildcards);
    void storeTextOptions(bool wildcards);

private:
    void releaseCommonParams();
    void placeStartButton();

    TPowerSearchApplicationModule *m_searchModule = nullptr;
    QWidget *m_band = nullptr;
    QWidget *m_searchPanel = nullptr;
    QWidget *m_buttonPanel = nullptr;
    QWidget *m_commonPanel = nullptr;
    TVistaButton *m_startButton = nullptr;
    QCheckBox *m_wildcardSeparators = nullptr;
    QCheckBox *m_smartWhitespace = nullptr;
};

// A folder dialog of the parameter pages: caption and start folder in, the chosen
// folder out (empty when cancelled). Tests replace it.
using TSearchFolderDialog = std::function<QString(const QString &caption, const QString &start)>;
void SetSearchFolderDialog(TSearchFolderDialog dialog);

// One text with the wildcards "*" and "?".
class TFramePowerSearchParamSimpleSearch : public TFramePowerSearchParamPage
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamSimpleSearch(TApplicationModule *owner);
    TPowerSearchMode Mode() const override { return psSimpleSearch; }

    QLineEdit *edSearch() const { return m_search; }
    QToolButton *ConvertButton() const { return m_convert; }
    // Turns the text into a regular expression and shows it on the regular
    // expression page in this page's place; this page stays alive.
    void ConvertToRegularExpression();

protected:
    void LoadPageSettings() override;
    void StorePageValues() override;

private:
    QLineEdit *m_search = nullptr;
    QToolButton *m_convert = nullptr;
};

// Several texts, one a line, any of which may match.
class TFramePowerSearchParamMultiSearch : public TFramePowerSearchParamPage
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamMultiSearch(TApplicationModule *owner);
    TPowerSearchMode Mode() const override { return psMultiSearch; }

    QPlainTextEdit *meSearch() const { return m_search; }

protected:
    void LoadPageSettings() override;
    void StorePageValues() override;
    void StartButtonSpan(int &top, int &bottom) const override;

private:
    QPlainTextEdit *m_search = nullptr;
};

// A regular expression as typed, with a check of its syntax and a trial on a
// sample text.
class TFramePowerSearchParamAdvancedSearch : public TFramePowerSearchParamPage
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamAdvancedSearch(TApplicationModule *owner);
    TPowerSearchMode Mode() const override { return psAdvancedSearch; }

    QPlainTextEdit *meSearch() const { return m_search; }
    TVistaButton *ValidateButton() const { return m_validate; }
    TVistaButton *TestButton() const { return m_test; }

    // Shows whether the expression compiles (the error and its position, or success).
    void ValidateExpression();
    // Asks for a sample text and shows what the expression matches in it.
    void TestExpression();
    // How the sample text is asked for: false when cancelled. Tests answer in its place.
    using SampleAsker = std::function<bool(QString &sample)>;
    void setSampleAsker(SampleAsker asker) { m_askSample = std::move(asker); }

protected:
    void LoadPageSettings() override;
    void StorePageValues() override;

private:
    QPlainTextEdit *m_search = nullptr;
    TVistaButton *m_validate = nullptr;
    TVistaButton *m_test = nullptr;
    SampleAsker m_askSample;
};

// A text replaced by another; changed modules are saved into the target folder.
class TFramePowerSearchParamSearchReplace : public TFramePowerSearchParamPage
{
    Q_OBJECT

public:
    explicit TFramePowerSearchParamSearchReplace(TApplicationModule *owner);
    TPowerSearchMode Mode() const override { return psSearchReplace; }

    QLineEdit *edSearch() const { return m_search; }
    QLineEdit *edReplace() const { return m_replace; }
    QLineEdit *edTargetFolder() const { return m_target; }
    QToolButton *TargetBrowseButton() const { return m_browse; }

protected:
    void LoadPageSettings() override;
    void StorePageValues() override;
    void StartButtonSpan(int &top, int &bottom) const override;

private:
    QLineEdit *m_search = nullptr;
    QLineEdit *m_replace = nullptr;
    QLineEdit *m_target = nullptr;
    QToolButton *m_browse = nullptr;
};
