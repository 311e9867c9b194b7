#pragma once

#include "shell/controls/ownerdrawpanel.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmodule.h"
#include "shell/settings/qvarsettings.h"

#include <QPointer>
#include <QString>

#include <memory>

class QPainter;
class QPushButton;
class QScrollArea;
class TSettingsApplicationModule;

// A settings page: copies the values of its controls into settings.
class ISettingsApplicationFrame
{
public:
    virtual ~ISettingsApplicationFrame() = default;
    // Into the module's own copy of the settings.
    virtual void ApplySettings() = 0;
    // Into any settings object: the values the page shows, nothing else.
    virtual void ApplySettingsTo(TQvarSettings &settings) const = 0;
};

// The user's settings on five pages reached through the side bar. The module
// works on a copy of its own; OK stores what its pages show and makes the
// process-wide settings reload, Cancel drops the copy; either way a new start
// page takes the tab.
class TSettingsApplicationModule : public TApplicationModule
{
    Q_OBJECT

public:
    explicit TSettingsApplicationModule(TApplicationManager *owner);
    ~TSettingsApplicationModule() override;

    TQvarSettings &Settings() { return *m_settings; }

    // Stores the values of every page into the registry: only the values the
    // pages show, so what other parts of the program saved meanwhile (histories,
    // recent files, the check date) stays. Then the pages close.
    void BtnOkClick();
    void BtnCancelClick();

protected:
    void DoInit() override;
    void DoCleanup() override;
    TApplicationFrame *GetStartFrame() override;

private:
    void finish();

    std::unique_ptr<TQvarSettings> m_settings;
};

// The bottom band of the settings pages with their OK and Cancel buttons.
class TSettingsButtonPanel : public TOwnerDrawPanel
{
    Q_OBJECT

public:
    explicit TSettingsButtonPanel(QWidget *parent = nullptr);

    QPushButton *fokbutton = nullptr;
    QPushButton *fcancelbutton = nullptr;

protected:
    void DrawPanel(QPainter &canvas) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();
};

// What the five pages share: the module, the title, the button band and the
// scroll box their controls sit in.
class TSettingsFrameBase : public TApplicationFrame, public ISettingsApplicationFrame
{
    Q_OBJECT

public:
    // subtitle names the page below the shared title.
    TSettingsFrameBase(TApplicationModule *owner, QString subtitle);
    ~TSettingsFrameBase() override;

    TSettingsApplicationModule *fModule = nullptr;
    TSettingsButtonPanel *buttonPanel() const { return m_buttons; }
    QScrollArea *scrollBox() const { return m_scroll; }
    QWidget *content() const { return m_content; }

    void ApplySettings() override;

protected:
    // The typed module, the titles and the button band.
    void InitFrame();
    // The common set-up of a page: white, InitFrame, subtitle, then LoadSettings.
    void DoInit() override;
    // Builds the page's controls and shows the values of settings in them.
    virtual void LoadSettings(const TQvarSettings &settings) = 0;
    void DoCleanup() override;

    QWidget *m_content = nullptr;

private:
    QString m_subtitle;
    TSettingsButtonPanel *m_buttons = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_initialised = false;
};

// The typed module of a settings page; raises when the page belongs to another.
TSettingsApplicationModule *SettingsModuleOf(const TApplicationFrame *frame);
