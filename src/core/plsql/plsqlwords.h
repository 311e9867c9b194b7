#pragma once

// The word lists of the tokenizer, all in lower case.

#include <QStringList>

namespace plsqlwords {

// Keywords of every syntax except plain text.
QStringList commonKeywords();
// Added to the common keywords for the script language.
QStringList pascalKeywords();
// Added to the common keywords for PL/SQL.
QStringList plsqlKeywords();

QStringList plsqlDatatypes();
QStringList pascalDatatypes();

} // namespace plsqlwords
