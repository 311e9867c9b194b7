/*
 * Swaps a page for a new start page through an opener that is set from outside, and answers for
 * the product's name, version and build from the application object, or from Qt's application data
 * when there is none.
 */
#include "shell/settingspages/startpagehook.h"

#include "shell/framework/applicationframe.h"
#include "shell/startup/formapplication.h"

#include <QCoreApplication>

TStartPageOpener &NewStartPageOpener()
{
    // Built on the first call, so the opener can be set however early that happens.
    static TStartPageOpener opener;
    return opener;
}

void ReplaceWithNewStartPage(TApplicationFrame *frame)
{
    if (!frame)
        return;
    if (NewStartPageOpener())
        NewStartPageOpener()(frame);
    else
        frame->Release();
}

QString ShellProductName()
{
    if (const TFormApplication *application = TFormApplication::instance())
        return application->ApplicationName();
    return QCoreApplication::applicationName();
}

QString ShellVersionText()
{
    if (const TFormApplication *application = TFormApplication::instance())
        return application->ApplicationVersion();
    return ApplicationVersionText(QCoreApplication::applicationVersion());
}

int ShellBuildNumber()
{
    if (const TFormApplication *application = TFormApplication::instance())
        return application->ApplicationBuild();
    return ApplicationBuildNumber(QCoreApplication::applicationVersion());
}
