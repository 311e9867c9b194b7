#pragma once

// Routines over PL/SQL source taken as plain text (no tokenizer): blanking
// comments or string literals, commenting out a statement, whole-word search and
// replacement, words and lines around a position, and one argument of a call.
// Positions are 1-based; 0 means "none".

#include <QString>

// The delimiters of PL/SQL words: blank, operators, punctuation, quote,
// parentheses, brackets, LF, CR and TAB.
extern const QString PLSQLWordDelimiters;

// Every character inside string literals becomes a blank; quotes stay.
QString BlendoutPLSQLStrings(const QString &text, bool pascalForms);
// Every comment, its markers included, becomes blanks; literals stay.
QString BlendoutPLSQLComments(const QString &text, bool pascalForms);
// The statement from start up to its ";" wrapped in "/*" and "*/".
QString CommentOutPLSQLStatement(const QString &text, int start);
int CountWords(const QString &text);
int FindPLSQLWord(const QString &text, const QString &word, int start);
int ReplacePLSQLWord(QString &text, const QString &word, const QString &replacement);

QString ExtractFirstWord(const QString &text);
QString ExtractNextWord(const QString &text, const QString &delimiters, int &position);
QString ExtractPreviousWord(const QString &text, const QString &delimiters, int &position);
QString ExtractCurrentWord(const QString &text, const QString &delimiters, int &position);

QString LineAtPos(const QString &text, int position);
// The number of LF characters among the first count characters.
int LineNumberAtPos(const QString &text, int count);

// The span of argument `index` (or of the argument called `name`) of the call
// that starts at `start`: begin is its first character, end the "," or ")"
// that closes it; both 0 when there is none.
void LocatePLSQLParam(const QString &text, int start, int index, int &end, int &begin, const QString &name);
// The argument's text, trimmed; false (and an empty result) when there is none.
bool GetPLSQLParamText(const QString &text, int start, int index, QString &result, const QString &name);
// The argument's value (behind "=>" in named notation), comments blanked, trimmed.
bool GetPLSQLParamValue(const QString &text, int start, int index, QString &result, const QString &name);
// 0 no arguments, 1 by position, 2 by name, 3 a declaration.
int GetPLSQLParamCallType(const QString &text, int start);
int GetPLSQLParamCount(const QString &text, int start);
// result is the text with the argument's value replaced by newValue; when the
// call has no such argument, result is the text unchanged and the answer false.
bool SetPLSQLParamValue(const QString &text, int start, int index, QString &result, const QString &newValue,
                        const QString &name);
