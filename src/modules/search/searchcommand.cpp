/*
 * Ties the power-search module to its entry in the command table under one key, first with a
 * factory that builds the module, then with the option texts. Nothing is parsed or searched here.
 */
#include "modules/search/searchcommand.h"

#include "modules/search/powersearchapplicationmodule.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startup/commandtable.h"

void RegisterSearchCommand(TCommandTable &commands)
{
    // The lambda captures nothing, so the table can keep it after this function has returned. The
    // return type is spelled out so that the factory yields a base-class pointer, whatever type
    // create returns.
    commands.setFactory(cmdPowerSearch, [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<TPowerSearchApplicationModule>(manager);
    });
    // Each pair is an option's spelling and its explanation. A spelling with "=" takes a value, as
    // in MODE=mode, while one without, such as WHOLEWORDS, is a plain switch. The defaults named
    // here, SIMPLE and *.*, are just text: changing them here sets nothing, so the wording has to
    // be kept in step with what the module does.
    commands.addOptions(
        cmdPowerSearch,
        {
            {QStringLiteral("OUT=file"), QStringLiteral("report file: .htm, .html, .txt, .xml, .xlsx or .json")},
            {QStringLiteral("USERID=user/pw@db"), QStringLiteral("connect string of the database")},
            {QStringLiteral("TEMPLATE=file"), QStringLiteral("part template of an HTML or text report")},
            {QStringLiteral("DIRECTORY=folder"), QStringLiteral("search the files of the folder")},
            {QStringLiteral("FILEMASK=*.fmb;*.pll"), QStringLiteral("masks of the files in DIRECTORY (default *.*)")},
            {QStringLiteral("INCSUBDIR"), QStringLiteral("also search the sub-folders of DIRECTORY")},
            {QStringLiteral("FILELIST=file"), QStringLiteral("text file naming one file to search a line")},
            {QStringLiteral("FILES=file,file"), QStringLiteral("the files to search (without DIRECTORY and FILELIST)")},
            {QStringLiteral("MODE=mode"), QStringLiteral("SIMPLE (default), MULTI, REGEXPRESSION or REPLACE")},
            {QStringLiteral("SEARCHTERM=text"), QStringLiteral("what to search for; MULTI: one term a line")},
            {QStringLiteral("REPLACEWITH=text"), QStringLiteral("REPLACE: the replacement")},
            {QStringLiteral("TARGETDIR=folder"), QStringLiteral("REPLACE: where the changed copies are saved (none: in the files)")},
            {QStringLiteral("WHOLEWORDS"), QStringLiteral("match whole words only")},
            {QStringLiteral("CASESENSITIVE"), QStringLiteral("match the case")},
            {QStringLiteral("IGNORECOMMENTS"), QStringLiteral("skip comments")},
            {QStringLiteral("IGNORESTRINGS"), QStringLiteral("skip string literals")},
            {QStringLiteral("IGNOREINHERITEDPROPS"), QStringLiteral("skip inherited properties")},
            {QStringLiteral("ADJOININGLINES=2"), QStringLiteral("lines shown before and after a hit")},
            {QStringLiteral("ALLOWSEPWILDCARD"), QStringLiteral("SIMPLE, MULTI: * and ? do not match separators")},
            {QStringLiteral("NOSMARTWHITESPACE"), QStringLiteral("SIMPLE, MULTI: blanks match exactly")},
        });
}
