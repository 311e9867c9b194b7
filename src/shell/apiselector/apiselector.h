#pragma once

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startup/installationchoice.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QFileDialog;
class QLabel;
class QScrollArea;
class QWidget;
class THTMLPanel;
class TVistaButton;

// Lets the user choose the Forms installation the whole process works with:
// opened by the start-up when none could be chosen, and by the start page.
class TAPISelectorApplicationModule : public TApplicationModule
{
    Q_OBJECT

public:
    explicit TAPISelectorApplicationModule(TApplicationManager *owner);

    bool ReplaceWithNewFrameOnClose = false;

    // Shows the detection log page after the selector page, or brings the one
    // the module has to the front.
    void ShowDetectionLog();

    // How the pages activate an installation, name the active one and ask for a
    // folder; the process's own by default, stand-ins in tests.
    static TInstallationAccess &Installations();
    static std::function<QString(QWidget *parent)> &FolderChooser();

protected:
    void DoInit() override;
    TApplicationFrame *GetStartFrame() override;
};

// The detected installations as large buttons, a browse entry for one the
// detection missed, and the way to the detection log.
class TFrameAPISelector : public TApplicationFrame
{
    Q_OBJECT

public:
    using TApplicationFrame::TApplicationFrame;

    // Sets whether the main windows offer new tabs, windows and modules.
    void AllowNewButton(bool btnstat);

    // An entry's click: an installation by its index in the detector, or -1 to browse.
    void EntryClick(int tag);

    QLabel *lbTitle = nullptr;
    QLabel *lbText = nullptr;
    QScrollArea *sbAPI = nullptr;
    QCheckBox *cbDontAsk = nullptr;
    // The entries in the order shown, the browse entry last.
    QList<TVistaButton *> entries;
    QLabel *lbLogLink = nullptr;

protected:
    void DoInit() override;
    void DoShow() override;
    void DoCleanup() override;

private:
    void addEntry(int tag);
    void showInstancesRunning(TFrameMessageType type);
    void chosen();

    QWidget *m_entries = nullptr;
    std::unique_ptr<TMenuButtonItem> m_helpMenu;
};

// The detection log as an HTML document: the scanned folders and what was
// found in each.
class TFrameAPISelectorLog : public TApplicationFrame
{
    Q_OBJECT

public:
    using TApplicationFrame::TApplicationFrame;

    // Asks for a file and writes the log to it.
    void SaveAsHTML();
    THTMLPanel *hp = nullptr;

    // Runs the save dialog; tests replace it.
    static std::function<bool(QFileDialog &dialog)> &SaveDialogRunner();

protected:
    void DoInit() override;
};

// Opens the selector in a window of its own (SelectorWindowOpener's, when set)
// and waits, with every window responsive, until the module is gone. False
// when it could not be shown.
bool RunInstallationSelector(TApplicationManager *manager);
// Opens a new main window without a start page for the selector; set by the
// main windows.
std::function<QWidget *()> &SelectorWindowOpener();

// The detection log document, built afresh from the process's detector and API log.
QString APIDetectionLogHTML();

// The typed module of a selector page; raises when the page belongs to another.
TAPISelectorApplicationModule *APISelectorModuleOf(const TApplicationFrame *frame);
