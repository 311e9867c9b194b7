#pragma once

// The stored values of the settings, one line each:
//   X(kind, property, "value name", default)
// Kinds: BOOL, INT, COLOR (TColor), ENUM (ordinal), DATE (TDateTime), TEXT,
// DB (a connect string, stored scrambled), and FONT (a font family; without a
// stored value it is the system's fixed-pitch face, looked up when first asked:
// finding it loads the machine's font list, which a run that draws nothing
// should not pay for; its default column is unused).

#define QVAR_BATCH_GROUP(X, K)                                   \
    X(BOOL, K##IncSubdir, #K "IncSubdir", true)                  \
    X(BOOL, K##SelMode, #K "SelMode", true)                      \
    X(TEXT, K##Files, #K "Files", QString())                     \
    X(TEXT, K##Directory, #K "Directory", QString())             \
    X(TEXT, K##DirFileMask, #K "DirFileMask", QString())         \
    X(DB, K##DBConnection, #K "DBConnection", QString())

#define QVAR_SETTINGS_VALUES(X)                                                              \
    /* General and start-up */                                                               \
    X(BOOL, SaveDatabasePasswords, "SaveDatabasePasswords", true)                            \
    X(BOOL, FormsAPI_VersionDontAsk, "FormsAPI_VersionDontAsk", false)                       \
    X(INT, FormsAPI_Version, "FormsAPI_Version", -1)                                         \
    X(TEXT, FormsAPI_Location, "FormsAPI_Location", QString())                               \
    X(TEXT, LanguageGUI, "Language_GUI", QString())                                          \
    X(TEXT, LanguageAPI, "Language_API", QString())                                          \
    X(BOOL, IgnoreInstallPathWarning, "IgnoreInstallPathWarning", false)                     \
    X(TEXT, Export_HTMLImageLocation, "Export_HTMLImageLocation", QString())                 \
    X(TEXT, RCUFindString, "RCUFindString", QString())                                       \
    X(TEXT, RCUReplaceFindString, "RCUReplaceFindString", QString())                         \
    X(TEXT, RCUReplaceWithString, "RCUReplaceWithString", QString())                         \
    /* Online update check */                                                                \
    X(BOOL, OnlineVersionCheckEnabled, "OnlineVersionCheckEnabled", true)                    \
    X(DATE, OnlineLastCheckDate, "OnlineLastCheckDate", 0.0)                                 \
    X(INT, OnlineCheckLatestBuild, "OnlineCheckLatestBuild", -1)                             \
    X(TEXT, OnlineCheckDownloadPath, "OnlineCheckDownloadPath", QString())                   \
    X(TEXT, OnlineCheckProductName, "OnlineCheckProductName", QString())                     \
    X(TEXT, OnlineCheckLatestVersion, "OnlineCheckLatestVersion", QString())                 \
    /* Script */                                                                             \
    X(TEXT, Script_UnitFolderList, "Script_IncludePath", QString())                          \
    X(TEXT, Script_SnippetPath, "Script_SnippetPath", QString())                             \
    X(TEXT, Script_LastFilename, "Script_LastFilename", QString())                           \
    X(TEXT, Script_DefaultSource, "Script_DfltSource", TQvarSettings::defaultScriptSource()) \
    X(BOOL, ScriptStructureAutoRefresh, "ScriptStructureAutoRefresh", true)                  \
    X(INT, ScriptSidebar, "ScriptSidebar", 1)                                                \
    X(BOOL, Script_Autosave, "ScriptAutosave", true)                                         \
    X(BOOL, Script_AutosaveLog, "ScriptAutosaveLog", false)                                  \
    X(TEXT, ScriptRCUFiles, "ScriptRCUFiles", QString())                                     \
    X(TEXT, ScriptRCUDirs, "ScriptRCUDirs", QString())                                       \
    /* Property explorer */                                                                  \
    X(TEXT, PropExplorerFilename, "PropExplorerFilename", QString())                         \
    X(BOOL, PropExplorerPrgInfo, "PropExplorerPrgInfo", false)                               \
    X(DB, PropExplorerDB, "PropExplorerDB", QString())                                       \
    X(TEXT, PropExplorerRCUFiles, "PropExplorerRCUFiles", QString())                         \
    X(TEXT, PropExplorerRCUDirs, "PropExplorerRCUDirs", QString())                           \
    /* Analyzer */                                                                           \
    X(TEXT, AnalyzerFilename, "AnalyzerFilename", QString())                                 \
    X(TEXT, AnalyzerPropertySet, "AnalyzerPropertySet", QStringLiteral("All Properties"))    \
    X(DB, AnalyzerDB, "AnalyzerDB", QString())                                               \
    X(BOOL, AnalyzerRemoveEmptyProperties, "AnalyzerRemoveEmptyProperties", false)           \
    X(BOOL, AnalyzerRemoveDefaultProperties, "AnalyzerRemoveDefaultProperties", false)       \
    X(BOOL, AnalyzerUseDatabase, "AnalyzerUseDatabase", false)                               \
    X(BOOL, AnalyzerUseAllProperties, "AnalyzerUseAllProperties", true)                      \
    X(INT, AnalyzerZoomLevel, "AnalyzerZoomLevel", 100)                                      \
    X(TEXT, AnalyzerRCUFiles, "AnalyzerRCUFiles", QString())                                 \
    X(TEXT, AnalyzerRCUDirs, "AnalyzerRCUDirs", QString())                                   \
    /* Compare */                                                                            \
    X(COLOR, DevCompareDeleteColor, "DevCompareDeleteColor", 0x00DAD9F2u)                    \
    X(COLOR, DevCompareChangeColor, "DevCompareChangeColor", 0xFF000018u)                    \
    X(COLOR, DevCompareInsertColor, "DevCompareInsertColor", 0x00DEF5E1u)                    \
    X(BOOL, DevCompareUseAllProperties, "DevCompareUseAllProperties", true)                  \
    X(BOOL, DevCompareIgnorePropertyInheritance, "DevCompareIgnorePropertyInheritance", false) \
    X(BOOL, DevCompareIgnoreComments, "DevCompareIgnoreComments", false)                     \
    X(INT, DevCompareLinesBeforeAfter, "DevCompareLinesBeforeAfter", 0)                      \
    X(BOOL, DevCompareUseDatabase, "DevCompareUseDatabase", false)                           \
    X(BOOL, DevCompareEnableEditing, "DevCompareEnableEditing", true)                        \
    X(TEXT, DevCompareRCUFilesOld, "DevCompareRCUFilesOld", QString())                       \
    X(TEXT, DevCompareRCUFilesNew, "DevCompareRCUFilesNew", QString())                       \
    X(TEXT, DevCompareRCUFiles1, "DevCompareRCUFiles1", QString())                           \
    X(TEXT, DevCompareRCUFiles2, "DevCompareRCUFiles2", QString())                           \
    X(TEXT, DevCompareRCUFilesBase, "DevCompareRCUFilesBase", QString())                     \
    X(TEXT, DevCompareFilenameOld, "DevCompareFilenameOld", QString())                       \
    X(TEXT, DevCompareFilenameNew, "DevCompareFilenameNew", QString())                       \
    X(TEXT, DevCompareFilename1, "DevCompareFilename1", QString())                           \
    X(TEXT, DevCompareFilename2, "DevCompareFilename2", QString())                           \
    X(TEXT, DevCompareFilenameBase, "DevCompareFilenameBase", QString())                     \
    X(TEXT, DevCompareDirectoryOld, "DevCompareDirectoryOld", QString())                     \
    X(TEXT, DevCompareDirectoryNew, "DevCompareDirectoryNew", QString())                     \
    X(TEXT, DevCompareDirectoryBase, "DevCompareDirectoryBase", QString())                   \
    X(TEXT, DevCompareRCUDirectoriesOld, "DevCompareRCUDirectoriesOld", QString())           \
    X(TEXT, DevCompareRCUDirectoriesNew, "DevCompareRCUDirectoriesNew", QString())           \
    X(DB, DevCompareDB, "DevCompareDB", QString())                                           \
    X(BOOL, DevCompareShowUnchangedObjAndProps, "DevCompareShowUnchangedObjAndProps", false) \
    X(BOOL, DevCompareQuickMerge, "DevCompareQuickMerge", true)                              \
    X(BOOL, DevCompareShowSpecialChars, "DevCompareShowSpecialChars", false)                 \
    X(BOOL, DevCompareShowGutter, "DevCompareShowGutter", true)                              \
    X(BOOL, DevCompareIgnoreWhitespace, "DevCompareIgnoreWhitespace", false)                 \
    X(BOOL, DevCompareDiffMapVisible, "DevCompareDiffMapVisible", false)                     \
    X(BOOL, DevCompareShowHierarchical, "DevCompareShowHierarchical", true)                  \
    X(BOOL, DevCompareIgnoreCase, "DevCompareIgnoreCase", false)                             \
    X(ENUM, DevCompareLastCompareMode, "DevCompareLastCompareMode", 0)                       \
    /* Editor */                                                                             \
    X(COLOR, EditorDefaultFontColor, "EditorDefaultFontColor", 0xFF000008u)                  \
    X(COLOR, EditorEdgeColor, "EditorEdgeColor", 0xFF00000Fu)                                \
    X(FONT, EditorDefaultFont, "EditorDefaultFont", QString())                               \
    X(INT, EditorDefaultFontSize, "EditorDefaultFontSize", 8)                                \
    X(INT, EditorTabSize, "EditorTabSize", 4)                                                \
    X(INT, EditorEdgeColumn, "EditorEdgeColumn", 80)                                         \
    X(INT, EditorNavPanelState, "EditorNavPanelState", 65535)                                \
    X(INT, EditorNavPanelPage, "EditorNavPanelPage", 0)                                      \
    X(INT, EditorNavPanelWidth, "EditorNavPanelWidth", 250)                                  \
    X(INT, EditorWidth, "EditorWidth", 950)                                                  \
    X(INT, EditorHeight, "EditorHeight", 600)                                                \
    X(COLOR, EditorHighlighterDatatypesColor, "EditorHighlighterDatatypesColor", 0x00008080u) \
    X(COLOR, EditorHighlighterStringsColor, "EditorHighlighterStringsColor", 0x00000080u)    \
    X(COLOR, EditorHighlighterIdentifiersColor, "EditorHighlighterIdentifiersColor", 0xFF000008u) \
    X(COLOR, EditorHighlighterKeywordsColor, "EditorHighlighterKeywordsColor", 0x00FF0000u)  \
    X(COLOR, EditorHighlighterCommentsColor, "EditorHighlighterCommentsColor", 0x00008000u)  \
    /* Power search */                                                                       \
    X(BOOL, PowerSearchIncSubdir, "PowerSearchIncSubdir", true)                              \
    X(BOOL, PowerSearchSelMode, "PowerSearchSelMode", true)                                  \
    X(TEXT, PowerSearchFiles, "PowerSearchFiles", QString())                                 \
    X(TEXT, PowerSearchDirectory, "PowerSearchDirectory", QString())                         \
    X(TEXT, PowerSearchDirFileMask, "PowerSearchDirFileMask", QString())                     \
    X(BOOL, PowerSearchIgnoreComments, "PowerSearchIgnoreComments", false)                   \
    X(BOOL, PowerSearchIgnoreSubclassed, "PowerSearchIgnoreSubclassed", true)                \
    X(BOOL, PowerSearchBinaryScanEnabled, "PowerSearchBinaryScanEnabled", true)              \
    X(BOOL, PowerSearchSourceOnly, "PowerSearchSourceOnly", true)                            \
    X(BOOL, PowerSearchIgnoreStrings, "PowerSearchIgnoreStrings", false)                     \
    X(BOOL, PowerSearchMatchCase, "PowerSearchMatchCase", false)                             \
    X(INT, PowerSearchLinesBeforeAfter, "PowerSearchLinesBeforeAfter", 2)                    \
    X(TEXT, PowerSearchReplaceSearch, "PowerSearchReplaceSearch", QString())                 \
    X(TEXT, PowerSearchSimpleSearch, "PowerSearchSimpleSearch", QString())                   \
    X(DB, PowerSearchDB, "PowerSearchDB", QString())                                         \
    X(TEXT, PowerSearchReplaceWith, "PowerSearchReplaceWith", QString())                     \
    X(TEXT, PowerSearchMultiSearch, "PowerSearchMultiSearch", QString())                     \
    X(TEXT, PowerSearchAdvancedSearch, "PowerSearchAdvancedSearch", QString())               \
    X(BOOL, PowerSearchWholeWords, "PowerSearchWholeWords", false)                           \
    X(TEXT, PowerSearchTargetDirectory, "PowerSearchTargetDirectory", QString())             \
    X(BOOL, PowerSearchIgnoreWildcardSeparators, "PowerSearchIgnoreWildcardSeparators", true) \
    X(BOOL, PowerSearchSmartWhitespace, "PowerSearchSmartWhitespace", true)                  \
    X(ENUM, PowerSearchLastSearchMode, "PowerSearchLastSearchMode", 0)                       \
    X(TEXT, PowerSearchPropertySearch, "PowerSearchPropertySearch", QString())               \
    X(BOOL, PowerSearchShowHierarchical, "PowerSearchShowHierarchical", true)                \
    /* Batch processing: six file-selection groups, then the rest */                         \
    QVAR_BATCH_GROUP(X, BatchAdminCompiler)                                                  \
    QVAR_BATCH_GROUP(X, BatchAdminLibraryManager)                                            \
    QVAR_BATCH_GROUP(X, BatchAdminPropExtract)                                               \
    QVAR_BATCH_GROUP(X, BatchAdminUpgrader)                                                  \
    QVAR_BATCH_GROUP(X, BatchAdminModuleVersion)                                             \
    QVAR_BATCH_GROUP(X, BatchAdminConverter)                                                 \
    X(ENUM, BatchAdminLastBatchMode, "BatchAdminLastBatchMode", 2)                           \
    X(BOOL, BatchAdminShowFullPath, "BatchAdminShowFullPath", true)                          \
    X(BOOL, BatchAdminCompilerCompileAll, "BatchAdminCompilerCompileAll", true)              \
    X(TEXT, BatchAdminCompilerTargetDir, "BatchAdminCompilerTargetDir", QString())           \
    X(BOOL, BatchAdminLibraryManagerWithPath, "BatchAdminLibraryManagerWithPath", false)     \
    X(TEXT, BatchAdminLibraryManagerTargetDir, "BatchAdminLibraryManagerTargetDir", QString()) \
    X(TEXT, BatchAdminLibraryManagerLibrary, "BatchAdminLibraryManagerLibrary", QString())   \
    X(TEXT, BatchAdminLibraryManagerExistingLibrary, "BatchAdminLibraryManagerExistingLibrary", QString()) \
    X(ENUM, BatchAdminLibraryManagerOperation, "BatchAdminLibraryManagerOperation", 0)       \
    X(TEXT, BatchAdminPropExtractTargetDir, "BatchAdminPropExtractTargetDir", QString())     \
    X(TEXT, BatchAdminPropExtractTemplate, "BatchAdminPropExtractTemplate", QString())       \
    X(TEXT, BatchAdminPropExtractFormat, "BatchAdminPropExtractFormat", QString())           \
    X(INT, BatchAdminPropExtractFilter, "BatchAdminPropExtractFilter", 0)                    \
    X(TEXT, BatchAdminUpgraderTargetDir, "BatchAdminUpgraderTargetDir", QString())           \
    X(TEXT, BatchAdminConverterTargetDir, "BatchAdminConverterTargetDir", QString())         \
    X(INT, BatchAdminConverterMode, "BatchAdminConverterMode", 0)

// The editor switches, stored as "Editor" followed by the name: X(name, default).
#define QVAR_EDITOR_FLAGS(X)                 \
    X("AltSetsColumnMode", true)             \
    X("AutoIndent", true)                    \
    X("DragAndDropEditing", true)            \
    X("EnhanceEndKey", true)                 \
    X("EnhanceHomeKey", true)                \
    X("GutterShowLeadingZeros", false)       \
    X("GutterStartAtZero", false)            \
    X("GutterVisible", true)                 \
    X("HighlighterCommentsBold", false)      \
    X("HighlighterCommentsItalic", true)     \
    X("HighlighterDatatypesBold", true)      \
    X("HighlighterDatatypesItalic", false)   \
    X("HighlighterIdentifiersBold", false)   \
    X("HighlighterIdentifiersItalic", false) \
    X("HighlighterKeywordsBold", true)       \
    X("HighlighterKeywordsItalic", false)    \
    X("HighlighterStringsBold", false)       \
    X("HighlighterStringsItalic", false)     \
    X("KeepCaretX", true)                    \
    X("NavPanelVisible", true)               \
    X("ScrollByOneLess", true)               \
    X("ScrollPastEOF", false)                \
    X("ScrollPastEOL", true)                 \
    X("SmartTabDelete", true)                \
    X("SmartTabs", true)                     \
    X("TabsToSpaces", true)                  \
    X("TrimTrailingSpaces", true)            \
    X("UseOracleTabbing", true)
