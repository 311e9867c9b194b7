#pragma once

// The about page of the partner suite: the suite's banner, the notices and
// the libraries of this build with their licences, above the maker's footer.

#include "shell/framework/applicationframe.h"

#include <QByteArray>
#include <QString>

class QObject;
class THTMLPanel;
class TTalvenApplicationModule;
class TZEMUFooter;

// The about page's document.
QString TalvenAboutHTML();

class TFrameTalvenAbout : public TApplicationFrame
{
    Q_OBJECT

public:
    explicit TFrameTalvenAbout(TApplicationModule *owner);

    THTMLPanel *HTMLPanel() const { return m_html; }
    TZEMUFooter *Footer() const { return m_footer; }
    void LoadHTMLResource(QObject *sender, const QString &resName, QByteArray &data) override;

protected:
    void DoInit() override;

private:
    TTalvenApplicationModule *m_module = nullptr;
    THTMLPanel *m_html = nullptr;
    TZEMUFooter *m_footer = nullptr;
};
