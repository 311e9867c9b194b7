#pragma once

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmodule.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QPushButton;
class QScrollArea;
class TApplicationManager;
class TZEMUButtonPanel;
class TZEMUNewVersionAvailable;

// The module of the start page that every new tab shows. Other modules take its
// tab when the user picks a tile, and it goes with its last page.
class TNewApplicationModule : public TApplicationModule
{
    Q_OBJECT

public:
    explicit TNewApplicationModule(TApplicationManager *owner);

    // Bring a living about, update, API selector or settings module forward,
    // or start a new one (disabled entries while the build has none).
    void ShowAbout(QObject *Sender);
    void ShowNewVersionInfo(QObject *Sender);
    void ShowSelectAPI(QObject *Sender);
    void ShowSettings(QObject *Sender);

protected:
    void DoInit() override;
    TApplicationFrame *GetStartFrame() override;
};

// The launcher of a new tab: one tile per task module, the Options button on
// the menu band, a warning when the program's folder would upset the database
// client, the update banner and a drop zone for files.
class TFrameNew : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFrameNew(TApplicationModule *owner);

    // Raises "Application Module is not of the expected type
    // TNewApplicationModule" when the owner is another module.
    TNewApplicationModule *NewApplicationModule() const;

    const QList<TZEMUButtonPanel *> &Tiles() const { return m_tiles; }
    QScrollArea *ScrollBox() const { return m_scrollBox; }
    TZEMUNewVersionAvailable *Banner() const { return m_banner; }
    QPushButton *MoreInformationButton() const { return m_moreInformation; }

    // Shows the banner when a newer build than the running one was reported;
    // it never hides it.
    void ShowNewVersionAvailable();
    // Places the tiles for the scroll box's size.
    void LayoutTiles();
    // Files dropped on the page's window: opened in this page's tab.
    void HandleDroppedFiles(const QStringList &files);

    QAction *acOptionsSettings = nullptr;
    QAction *acSelectAPI = nullptr;
    QAction *acCheckForUpdate = nullptr;
    QAction *acAbout = nullptr;
    QAction *acOptions = nullptr;

protected:
    void DoInit() override;
    void DoShow() override;
    void DoHide() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void showInstallFolderWarning();
    void addTile(const QString &iconBar, const QString &title, const QString &description,
                 const std::function<TApplicationModule *(TApplicationManager *)> &create);

    QPointer<TNewApplicationModule> m_module;
    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_tileArea = nullptr;
    QList<TZEMUButtonPanel *> m_tiles;
    QWidget *m_bottom = nullptr;
    TZEMUNewVersionAvailable *m_banner = nullptr;
    QPushButton *m_moreInformation = nullptr;
    bool m_tilesReady = false;
};

// Whether the program's path makes the database client fail (it holds "(" or ")").
bool InstallPathNeedsWarning(const QString &programPath);
// The program path the install-folder warning looks at; tests give another.
void SetStartPageProgramPath(const QString &path);

// The partner script suite: whether it is installed and how its module is made.
// Until its code registers, the start page shows no tile for it.
struct TTalvenSuite
{
    std::function<bool()> present;
    std::function<TApplicationModule *(TApplicationManager *manager)> create;
};
void RegisterTalvenSuite(TTalvenSuite suite);
bool IsTalvenSuitePresent();
