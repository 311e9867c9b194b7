#pragma once

// The script reference of the help: every function, class with its members,
// enumeration and constant that the script libraries registered, written as
// HTML pages from the built-ins tree, so the reference lists exactly what the
// script editor's side bar shows. "keywords.txt" beside the pages names the
// entry of each word ("NAME=page#anchor", names in upper case) for the
// editor's F1.

#include <QString>
#include <QStringList>

class TScriptGlobalUnit;

// Writes the pages into folder (made when missing); raises a SystemException
// when a file cannot be written. Returns the names of the entries, in the
// order written.
QStringList WriteScriptReference(const TScriptGlobalUnit &unit, const QString &folder);
