#pragma once

#include "shell/framework/applicationframe.h"

#include <exception>
#include <memory>

class QLabel;
class QScrollArea;
class QWidget;
struct TRCUFileEntry;
class TRCUFileList;
class TScriptApplicationModule;
class TVistaButton;

// The start page of recently used scripts: buttons for a new empty script, an
// open dialog and the wizard, and the recent script files and folders.
class TFrameScriptParamRCU : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFrameScriptParamRCU(TApplicationModule *owner);
    ~TFrameScriptParamRCU() override;

    TRCUFileList &Files() const { return *ffiles; }
    TRCUFileList &Directories() const { return *fDirectories; }
    QWidget *TopPanel() const { return m_topPanel; }

    // Saves both lists, has the module load the file and add it to its recent
    // lists, and shows it in the editor page.
    void LoadScript(const QString &fn);
    // Places the buttons in the top panel for its size.
    void Panel5Resize();

    TVistaButton *btnEmpty = nullptr;
    TVistaButton *btnLoad = nullptr;
    TVistaButton *btnNew = nullptr;
    QScrollArea *scFiles = nullptr;
    QScrollArea *scDirectories = nullptr;

protected:
    void DoInit() override;
    void DoShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void newEmptyScript();
    void openScript(const QString &folder);
    void newScriptWizard();
    void FileClicked(TRCUFileList *sender, TRCUFileEntry *fileentry);
    void DirClicked(TRCUFileList *sender, TRCUFileEntry *fileentry);
    void saveLists() const;
    void showError(const std::exception &e);

    TScriptApplicationModule *fmodule = nullptr;
    std::unique_ptr<TRCUFileList> ffiles;
    std::unique_ptr<TRCUFileList> fDirectories;
    QWidget *m_topPanel = nullptr;
};
