#pragma once

#include "shell/settings/qvarsettings.h"

#include <QFont>
#include <QString>

class TZEMUSynEdit;
class TScriptHighlighterBase;

// Prepares a source editor with the user's editor settings of QvarSettings: font,
// gutter, right edge, tab width, options, highlighter (only when it has none; hlmP2S
// the script language's, hlmSQL the Oracle SQL one), selection and active line, and
// the highlighter's colours and styles. An unknown hlmode raises "Unhandled
// highlighter mode!" before any colour changes.
//
// Of the option flags, QScintilla has no twin for "TrimTrailingSpaces",
// "ScrollByOneLess", "KeepCaretX", "EnhanceEndKey", "DragAndDropEditing" and
// "SmartTabs": they are kept in the editor's Options only.
void ApplyEditorSettings(TZEMUSynEdit &se, THighlightMode hlmode);

// The family an editor draws for a stored family name: the program's fixed-pitch
// substitute of the name, else the family itself when it is installed (as the font
// database spells it), else the system's fixed-pitch family. Always an installed one.
QString EditorFontFamily(const QString &name);

// The font of an editor for a family name and size in points, in the family
// EditorFontFamily gives.
QFont EditorFont(const QString &name, int points);

// The script language's highlighter from the factory set by the script editors; none
// before that.
TScriptHighlighterBase *CreateScriptHighlighter(QObject *owner);
