#pragma once

// What the code proposal and the parameter hint show and insert, without
// widgets: the entries made from the engine's suggestions, their filtering by
// the word typed so far, the insertion of a chosen entry, the parameter
// strings of a call and which of them the caret is in. Also the small text
// routines the editor page and the built-ins tree share.

#include "script/engine/engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

enum TCodeProposalTemplateMode { tmAlways, tmEmptyLine, tmNotBeginWith };

struct ProposalEntry
{
    int category = 0;
    QString text;
    QString description;
    QString templateText; // "|" marks the caret, CR LF separates lines
    TCodeProposalTemplateMode templateMode = tmAlways;
    bool acceptOnBlank = false;
    QString code; // the suggestion's own word when the text differs ("var" for "declare")
};

// False when either is empty or text is shorter; otherwise whether text
// begins with prefix (without CaseSensitive, only a to z fold to upper case).
bool MatchesPrefix(const QString &prefix, const QString &text, bool CaseSensitive);
bool IsValidIdentifier(const QString &s);
QString ScriptTypeToPLSQLType(const QString &typeName);
QString DefaultValueToText(const QString &typeName, const QVariant &value);

// The name shown in the category column ("function") and its image index in
// the script-function images, -1 for none.
QString proposalCategoryName(int category);
int proposalCategoryImage(int category);
// A type's shown name: "Integer" as "number", "String" as "varchar2", "???" for none.
QString proposalTypeName(const QString &typeName);
QString suggestionDescription(const script::Suggestion &suggestion);
// Where a suggestion sorts in the list: 0 the script's own names (its
// routines, variables, parameters, types and constants), 1 the keywords and
// templates, 2 the libraries' routines, classes, types and properties, 3 the
// libraries' constants and enumeration elements.
int proposalGroup(const script::Suggestion &suggestion);
// The rows of the list with the keyword templates, by group and then by
// text ignoring case.
QList<ProposalEntry> proposalEntries(const QList<script::Suggestion> &suggestions);

struct ProposalFilter
{
    QList<bool> shown;
    int exact = -1; // the row whose text or own word equals the word ignoring case; the last one wins
    int firstPrefix = -1; // the first row shown for a word typed; -1 for an empty word
    int best = -1;  // the row marked for the word typed: the exact row, else the first shown
};
ProposalFilter filterProposals(const QList<ProposalEntry> &entries, const QString &searchWord);
// Whether Return accepts the focused entry rather than ending the line: an
// entry that completes an unfinished word (or changes its spelling), or one
// the person chose (moved to, clicked or asked for) that adds a template. An
// entry that merely repeats a finished word lets Return through.
bool returnAcceptsEntry(const ProposalEntry &entry, const QString &typedWord, bool chosen);

// Replacing the word at the caret by a chosen entry.
struct ProposalInsertion
{
    int wordStart = 0;  // 0-based index in the line
    int wordEnd = 0;    // 0-based index after the word's last character: the caret, or the word's end
    QString text;       // replaces line[wordStart, wordEnd)
    int caretLineOffset = 0;
    int caretColumn = 0; // 0-based index in that line
};
// The word starts at the identifier characters left of the caret; with
// wholeWord it also takes those right of the caret.
ProposalInsertion proposalInsertion(const QString &line, int caretIndex, const QString &text,
                                    const QString &extra, int mode, const QString &lineEnd, bool wholeWord = false);
// The identifier characters on both sides of a 0-based index in a line.
QString identifierAround(const QString &line, int index);

// The parameter strings of a routine or property symbol; "(*no parameters
// expected*)" for one without parameters; empty for any other symbol.
QStringList hintParameters(const script::Suggestion &symbol);
// The index of the parameter the caret is in: the "," tokens of the call's
// text from its opening bracket to the caret (nested calls count too).
int currentParameterIndex(const QString &callText);
// The parameters joined by ", ", the current one between U+06A4 marks.
QString hintText(const QStringList &parameters, int current);
inline constexpr char16_t HintBoldSwitch = 0x06A4;
