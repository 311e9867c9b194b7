#pragma once

#include "shell/controls/ownerdrawpanel.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmodule.h"

#include <QImage>
#include <QPointer>
#include <QString>

class QLabel;
class QPainter;
class QWidget;
class THTMLPanel;
class TTaskList;
class TVistaButton;
class TZEMUVersionChecker;

// The maker's footer at the bottom of the update and about pages.
class TZEMUFooter : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    explicit TZEMUFooter(QWidget *parent = nullptr);

protected:
    void DrawPanel(QPainter &canvas) override;

private:
    QImage m_footer;
    QImage m_makeChangeWork;
};

// Shows whether a newer build exists, with its download and the change log.
class TUpdateApplicationModule : public TApplicationModule
{
    Q_OBJECT

public:
    explicit TUpdateApplicationModule(TApplicationManager *owner);

    // The module's update page in the place of oldFrame (released), or shown
    // on its own without one.
    TApplicationFrame *ShowUpdate(TApplicationFrame *oldFrame);

protected:
    void DoInit() override;
    TApplicationFrame *GetStartFrame() override;
};

class TAboutApplicationModule : public TApplicationModule
{
    Q_OBJECT

public:
    explicit TAboutApplicationModule(TApplicationManager *owner);

    void ShowAbout();
    // The living update module's page in the place of Frame, else a new update module.
    void CheckForUpdate(TApplicationFrame *Frame);

protected:
    void DoInit() override;
    TApplicationFrame *GetStartFrame() override;
};

class TFrameUpdate : public TApplicationFrame
{
    Q_OBJECT

public:
    using TApplicationFrame::TApplicationFrame;
    ~TFrameUpdate() override;

    QWidget *Panel1 = nullptr;
    QWidget *pnLatestBuild = nullptr;
    QLabel *lbLatestText = nullptr;
    TVistaButton *btnDownload = nullptr;
    THTMLPanel *pnUpToDateHTML = nullptr;
    THTMLPanel *hp = nullptr;
    TZEMUFooter *fot = nullptr;
    TZEMUVersionChecker *checker() const { return m_checker; }
    TTaskList *tasks() const { return m_tasks; }
    // The address the download button opens.
    QString DownloadAddress() const { return m_downloadAddress; }
    void LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data) override;

protected:
    void DoInit() override;
    void DoCleanup() override;

private:
    void displayData();

    TTaskList *m_tasks = nullptr;
    TZEMUVersionChecker *m_checker = nullptr;
    QString m_downloadAddress;
};

class TFrameAbout : public TApplicationFrame
{
    Q_OBJECT

public:
    using TApplicationFrame::TApplicationFrame;

    THTMLPanel *hp = nullptr;
    TZEMUFooter *fot = nullptr;
    void LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data) override;

protected:
    void DoInit() override;
};

// The copyright line of the update and about pages, with the current year.
QString MakerCopyrightLine();
// One change of the change log as HTML: a first word before a comma in bold.
QString ChangeEntryHTML(const QString &text);
// The change log document of a checker's builds.
QString ChangeLogHTML(const TZEMUVersionChecker &checker);
// The about document.
QString AboutHTML();

// Shows the living about module's page, else starts a new about module.
void ShowAboutModule(TApplicationManager *manager);
// The libraries the program is built on with their licences, one HTML table row each.
QString LibraryCreditRowsHTML();
// Shows the living update module's page, else starts a new update module.
void ShowUpdateModule(TApplicationManager *manager);
