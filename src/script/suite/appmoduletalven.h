#pragma once

// The partner suite module: a script module that loads the partner's script
// suite when it starts, shows it on its page and runs the chosen scripts
// there, with their parameter screens embedded in the page.

#include "script/runtime/scriptmodule.h"
#include "script/suite/talvenscriptsuite.h"

#include <QObject>
#include <QString>

#include <memory>

class TApplicationFrame;

class TTalvenApplicationModule : public TScriptApplicationModule
{
    Q_OBJECT

public:
    // The suite that the metadata folder names; tests name another folder.
    explicit TTalvenApplicationModule(TApplicationManager *owner);
    TTalvenApplicationModule(TApplicationManager *owner, QString metadataDirectory);
    ~TTalvenApplicationModule() override;

    talven::TTalvenSuite &Scripts() const { return *m_scripts; }

    // Runs the script on the module's suite page (made when there is none),
    // which shows the run's logs. Refused while a run is going on.
    void ExecuteTalvenScript(QObject *sender, const talven::TTalvenScript &script);
    // Shows the module's about page, made when there is none.
    void ShowAbout(QObject *sender);
    // The suite has no settings of its own.
    void ShowSettings(QObject *sender);

protected:
    void DoInit() override;
    void DoCleanup() override;
    TApplicationFrame *GetStartFrame() override;

private:
    QString m_metadataDirectory;
    std::unique_ptr<talven::TTalvenSuite> m_scripts;
};

// The subtitle line of a run: the script's description as plain text on one
// line (markup dropped, line breaks and tabs made blanks).
QString TalvenDescriptionLine(const QString &description);
