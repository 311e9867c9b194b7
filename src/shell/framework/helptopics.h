#pragma once

// The program's help: HTML pages shipped in the "Help" folder beside the
// program and opened in the browser. A page, a "help:" link or the script
// editor asks for a help context (a number) or for the help of a word; the
// table "helpcontexts.txt" names the page of each context, and the generated
// script reference's "keywords.txt" the entry of each script word.

#include <QString>
#include <QUrl>

#include <array>

namespace helpcontext {

inline constexpr int Contents = 0;
inline constexpr int Explorer = 1;
inline constexpr int StartPage = 2;
inline constexpr int ScriptEditor = 10;
inline constexpr int ScriptStartPages = 11;
inline constexpr int CompareModules = 5;
inline constexpr int ScriptBuiltins = 12;
inline constexpr int ScriptFormsApi = 20;
inline constexpr int ScriptLanguage = 21;
inline constexpr int ScriptSuite = 30;
inline constexpr int DifferenceViewer = 51;
inline constexpr int BatchResults = 60;
inline constexpr int BatchCompiler = 61;
inline constexpr int BatchUpgrader = 62;
inline constexpr int BatchPropertyExtractor = 63;
inline constexpr int BatchConverter = 65;
inline constexpr int BatchVersionChecker = 66;
inline constexpr int PropertySearch = 71;
inline constexpr int PropertySearchCriteria = 72;
inline constexpr int RegexSearch = 73;
inline constexpr int SearchReplace = 74;
inline constexpr int MultiSearch = 75;
inline constexpr int SimpleSearch = 76;
inline constexpr int Settings = 80;
inline constexpr int About = 81;
inline constexpr int Update = 82;
inline constexpr int InstallFolder = 100;
inline constexpr int PropertyViewer = 2392;

// Every context a page, a link or a button of the program asks for.
inline constexpr std::array All = {Explorer,       StartPage,        ScriptEditor,      ScriptStartPages,
                                   ScriptSuite,    CompareModules, ScriptBuiltins,   ScriptFormsApi,    ScriptLanguage,
                                   DifferenceViewer, BatchResults,   BatchCompiler,     BatchUpgrader,
                                   BatchPropertyExtractor, BatchConverter, BatchVersionChecker, PropertySearch,
                                   PropertySearchCriteria, RegexSearch, SearchReplace,   MultiSearch,
                                   SimpleSearch,   Settings,         About,             Update,
                                   InstallFolder,  PropertyViewer};

} // namespace helpcontext

// The shipped help folder, with a trailing "/".
QString HelpFolder();
// The style sheet of the help pages ("help.css" of the help folder), for pages
// that show their own documents as the help looks; empty when it is missing.
QString HelpStyleSheet();
// The page of a help context, relative to the help folder: the table's entry,
// "index.htm" (the contents) for 0 and for a context the table does not know.
QString HelpTopicOfContext(int context);
// The reference entry of a script word (a routine, class, member, constant or
// keyword, case ignored): the page relative to the help folder and its anchor
// after "#"; the reference's contents when the word has no entry.
QString HelpTopicOfKeyword(const QString &word);
// The file URL of a topic "page#anchor" in the help folder.
QUrl HelpTopicUrl(const QString &topic);
// Opens the script reference's entry of a word, or the reference's contents.
void OpenHelpKeyword(const QString &word);
