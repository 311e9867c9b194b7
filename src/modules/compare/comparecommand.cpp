/*
 * Enters the compare command in the command table: how its module is made, which options its usage
 * shows and what happens when files or folders are dropped on a page. Registering only stores
 * these entries; a module is created later, when one of the two lambdas is called with a manager.
 * The option texts are descriptions, while the reading is done by
 * TDevCompareApplicationModule::RunFromCLI, so an option added or renamed in one place must be
 * changed in the other.
 */
#include "modules/compare/comparecommand.h"

#include "modules/compare/devcomparemodule.h"
#include "shell/framework/applicationmodule.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/startup/commandtable.h"

void RegisterCompareCommand(TCommandTable &commands)
{
    commands.setFactory(cmdDevCompare, [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<TDevCompareApplicationModule>(manager);
    });
    // The defaults in parentheses repeat what RunFromCLI falls back on and must be kept in step
    // with it. Blanks and letter case are ignored unless COMPAREWHITESPACES or CASESENSITIVE is
    // given. DIRECTORY1 counts only when MODULE1 is absent.
    commands.addOptions(
        cmdDevCompare,
        {
            {QStringLiteral("MODULE1=file"), QStringLiteral("old file (file #1 of a 3-way compare)")},
            {QStringLiteral("MODULE2=file"), QStringLiteral("new file (file #2); required with MODULE1")},
            {QStringLiteral("MODULEBASE=file"), QStringLiteral("base file: a 3-way compare")},
            {QStringLiteral("DIRECTORY1=folder"), QStringLiteral("old folder, in place of MODULE1")},
            {QStringLiteral("DIRECTORY2=folder"), QStringLiteral("new folder; required with DIRECTORY1")},
            {QStringLiteral("DIRECTORYBASE=folder"), QStringLiteral("base folder: a 3-way compare")},
            {QStringLiteral("OUT=file"), QStringLiteral("report (.htm, .html, .txt, .xml, .xlsx, .json)")},
            {QStringLiteral("TEMPLATE=file"), QStringLiteral("template of an HTML or text report")},
            {QStringLiteral("FILTER=ALL|CHANGED|OBJECTS"), QStringLiteral("rows of the report (ALL)")},
            {QStringLiteral("ADJOININGLINES=n"), QStringLiteral("unchanged lines around each change (2)")},
            {QStringLiteral("SHOWUNCHANGED"), QStringLiteral("report unchanged objects and properties too")},
            {QStringLiteral("COMPAREWHITESPACES"), QStringLiteral("compare blanks")},
            {QStringLiteral("CASESENSITIVE"), QStringLiteral("compare letter case")},
            {QStringLiteral("IGNORECOMMENTS"), QStringLiteral("compare PL/SQL without its comments")},
            {QStringLiteral("IGNOREPROPINHERITANCE"), QStringLiteral("compare values regardless of inheritance")},
            {QStringLiteral("USERID=user/password@db"), QStringLiteral("database connection")},
            {QStringLiteral("PROP=name"), QStringLiteral("accepted and ignored")},
            {QStringLiteral("IGNOREDEFAULTVALUES"), QStringLiteral("accepted and ignored")},
            {QStringLiteral("NOTRANSLATEPROPERTIES"), QStringLiteral("accepted and ignored")},
        });
    // Files or folders dropped on a page open the compare page, which reads them from the settings.
    commands.find(cmdDevCompare)->openDropped = [](TApplicationManager *manager, const QStringList &,
                                                   TApplicationFrame *frame) {
        // The dropped paths go unused here, so they and the compare mode must be in the settings
        // before this call: the module's GetStartFrame picks its page by the stored mode and
        // throws for one outside the known range.
        StartNewModuleInPlaceOf(TApplicationModule::create<TDevCompareApplicationModule>(manager), frame);
    };
}
