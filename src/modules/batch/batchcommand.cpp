/*
 * Makes the batch module reachable from the command line by giving the command table a factory for
 * the module and the descriptions of its options. Nothing here interprets an option: a module made
 * by the factory gets the parsed command line through its RunFromCLI. Option names and defaults
 * therefore have to be kept in step with the code that reads them.
 */
#include "modules/batch/batchcommand.h"

#include "modules/batch/batchadminmodule.h"
#include "shell/framework/applicationmodule.h"
#include "shell/startup/commandtable.h"

// Creates no module itself; one comes into being only when the stored factory is called.
void RegisterBatchCommand(TCommandTable &commands)
{
    // The lambda captures nothing, so it holds no reference that could dangle after this function
    // returns; the manager arrives with the call. The explicit return type gives callers the base
    // class pointer.
    commands.setFactory(cmdBatch, [](TApplicationManager *manager) -> TApplicationModule * {
        return TApplicationModule::create<TBatchAdminApplicationModule>(manager);
    });
    // Each pair holds the spelling, then its explanation. "MODE=mode" shows an option with a
    // value, while "INCSUBDIR" is a bare switch. Defaults such as "*.*" are only wording here.
    commands.addOptions(
        cmdBatch,
        {
            {QStringLiteral("MODE=mode"),
             QStringLiteral("required: COMPILE, CONVERT, EXTRACT, CHECKVERSION or LIBRARYMANAGER")},
            {QStringLiteral("DIRECTORY=folder"), QStringLiteral("the files of a folder (with FILEMASK and INCSUBDIR)")},
            {QStringLiteral("FILEMASK=masks"), QStringLiteral("\";\"-separated file masks of DIRECTORY (default *.*)")},
            {QStringLiteral("INCSUBDIR"), QStringLiteral("DIRECTORY with its sub-folders")},
            {QStringLiteral("FILELIST=file"), QStringLiteral("a text file of one path a line")},
            {QStringLiteral("FILES=file,file"), QStringLiteral("the files to process, \",\"-separated")},
            {QStringLiteral("OUT=file"),
             QStringLiteral("the report (.htm, .html, .txt, .xml, .xlsx, .json); exit code 4 when items failed")},
            {QStringLiteral("USERID=connect"), QStringLiteral("user/password@alias of the database (COMPILE needs it)")},
            {QStringLiteral("TARGETDIR=folder"), QStringLiteral("where the results go (all modes but CHECKVERSION)")},
            {QStringLiteral("COMPILEALL"), QStringLiteral("COMPILE: compile every object before generating")},
            {QStringLiteral("CONVERTMODE=mode"),
             QStringLiteral("CONVERT: binarytotext (default), texttobinary, binarytoxml or xmltobinary")},
            {QStringLiteral("OPERATION=operation"),
             QStringLiteral("LIBRARYMANAGER: add (default), addifexists, remove, removeifexists or replace")},
            {QStringLiteral("LIBRARY=library"), QStringLiteral("LIBRARYMANAGER: the library to attach, detach or put in place")},
            {QStringLiteral("EXISTINGLIBRARY=lib"), QStringLiteral("LIBRARYMANAGER: the attached library the operation depends on")},
            {QStringLiteral("WITHPATH"), QStringLiteral("LIBRARYMANAGER: listed with the parameters")},
            {QStringLiteral("FILTER=filter"),
             QStringLiteral("the items the report lists: ALL (default), SUCCESS, WARNING, WARNINGERROR or ERROR")},
            {QStringLiteral("TEMPLATE=file"), QStringLiteral("a template of your own for an HTML or text report")},
            {QStringLiteral("REMOVEFILEPATHS"), QStringLiteral("file names without their folders in the report")},
        });
}
