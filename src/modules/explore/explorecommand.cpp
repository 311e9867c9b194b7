/*
 * Hooks the property explorer into the command table under cmdModExplorer: a factory for its
 * module, the help texts of its options, and two handlers for opening files. The handlers are
 * called later, with the manager passed in, and both create the same module type as the factory.
 * They differ in where the module appears and in how it learns its file.
 */
#include "modules/explore/explorecommand.h"

#include "core/system/systemexception.h"
#include "core/system/usererror.h"
#include "modules/explore/propexplorermodule.h"
#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"
#include "shell/framework/applicationmodule.h"
#include "shell/mainwindow/shellmodules.h"
#include "shell/startup/commandtable.h"

void RegisterExploreCommand(TCommandTable &commands)
{
    commands.setFactory(cmdModExplorer, [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<TPropExplorerApplicationModule>(manager);
    });
    commands.addOptions(
        cmdModExplorer,
        {{QStringLiteral("MODULE=file"), QStringLiteral("The Forms or Reports module to list (required).")},
         {QStringLiteral("OUT=file"),
          QStringLiteral("The report: .htm, .html, .txt, .xml, .json or .xlsx; JSON and XML reports come with a "
                         "PNG picture of every canvas beside them (a picture never replaces a file already there: "
                         "it takes a free name, which the report names). Without it the module opens in the "
                         "explorer's page.")},
         {QStringLiteral("FILTER=mode"),
          QStringLiteral("ALL: every property (default); CHANGED: those not at their default; OBJECTS: none.")},
         {QStringLiteral("USERID=connect"),
          QStringLiteral("The database connection (user/password@alias) for modules that need one.")},
         {QStringLiteral("TEMPLATE=file"), QStringLiteral("The template of an HTML or text report.")},
         {QStringLiteral("SHOWPROGINFO"), QStringLiteral("Shows the programmer's information in the page.")},
         {QStringLiteral("NOSTAT"), QStringLiteral("Accepted and ignored.")}});
    // The result is used without a null check, so the table must hold an entry for cmdModExplorer
    // by this point.
    TCommandEntry *explore = commands.find(cmdModExplorer);
    // "quelvar orders.fmb" opens the module's tree in a new tab.
    explore->openFile = [](TApplicationManager *manager, const QString &file) {
        // Checked before the module is created, so a run without a display fails with nothing to
        // undo. The message spells out the report command for the same file.
        if (!manager->OnShowFrame)
            throw UserErrorException(QStringLiteral("Opening a module needs a display: run quelvar EXPLORE MODULE=") + file
                                  + QStringLiteral(" OUT=<report file> for a report"));
        auto *module = TApplicationModule::create<TPropExplorerApplicationModule>(manager);
        // The callback holds file by reference, so it has to run before openFile returns. The
        // filename is set first because the load that follows takes no file of its own.
        StartNewModule(module, [&file](TApplicationModule *m) {
            auto *explorer = static_cast<TPropExplorerApplicationModule *>(m);
            explorer->setFilename(file);
            explorer->LoadAndShowModule(nullptr);
        });
    };
    // A module dropped on a page opens the file selection page, which reads the dropped file from the settings.
    explore->openDropped = [](TApplicationManager *manager, const QStringList &, TApplicationFrame *frame) {
        // The new module takes the place of the frame that received the drop; the list of dropped
        // files passed in is not used here.
        StartNewModuleInPlaceOf(TApplicationModule::create<TPropExplorerApplicationModule>(manager), frame);
    };
}
