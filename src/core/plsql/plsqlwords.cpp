/*
 * Supplies the fixed vocabularies that separate keywords and datatype names from other identifiers
 * in the two program syntaxes. The keyword lists are layered: one shared base, plus one addition
 * for each syntax. The datatype lists stand beside them and relate to them differently, since the
 * PL/SQL types are also keywords while the script types are not. Every call builds a new list and
 * no state is kept, so the functions can be called in any order.
 */
#include "core/plsql/plsqlwords.h"

namespace plsqlwords {

// The entries are not sorted, so a binary search would need a sorted copy first. A word added here
// becomes common to both syntaxes.
QStringList commonKeywords()
{
    return {"begin", "case", "const", "declare", "default", "do",   "else",      "end",
            "for",   "function", "goto", "if",    "index",   "label", "name",      "of",
            "on",    "out",  "package", "procedure", "record", "repeat", "return", "returning",
            "then",  "type", "to",   "until", "while",   "mod",  "not",       "exit"};
}

// Words such as "and", "in", "raise" and "set" also stand in the PL/SQL additions, not in the
// common list; removing one here leaves the other syntax unchanged.
QStringList pascalKeywords()
{
    return {"absolute",  "abstract",  "array",     "cdecl",     "class",     "constructor", "destructor",
            "downto",    "dynamic",   "except",    "export",    "external",  "file",        "final",
            "finally",   "forward",   "inherited", "interface", "implementation", "near",   "nil",
            "object",    "overload",  "override",  "packed",    "private",   "program",     "property",
            "protected", "public",    "published", "raise",     "read",      "readonly",    "safecall",
            "sealed",    "set",       "stdcall",   "stored",    "try",       "unit",        "uses",
            "var",       "virtual",   "with",      "write",     "writeonly", "and",         "as",
            "is",        "contains",  "div",       "exclude",   "high",      "in",          "include",
            "low",       "ord",       "or",        "pred",      "shl",       "shr",         "succ",
            "xor"};
}

// From "varchar" on, the entries repeat plsqlDatatypes(), so a type added or removed must be
// changed in both lists to keep them in step.
QStringList plsqlKeywords()
{
    return {"alter",     "and",       "as",       "body",    "between",   "by",       "close",
            "cursor",    "create",    "forall",   "collection", "elsif",  "loop",     "fetch",
            "group",     "having",    "exception", "from",   "in",        "exists",   "into",
            "is",        "like",      "null",     "open",    "others",    "or",       "order",
            "map",       "subtype",   "public",   "select",  "current",   "delete",   "skip",
            "locked",    "synonym",   "table",    "union",   "all",       "lock",     "intersect",
            "minus",     "join",      "outer",    "update",  "inner",     "connect",  "view",
            "set",       "where",     "when",     "raise",   "multiset",  "right",    "left",
            "full",      "using",     "varchar",  "varchar2", "nvarchar", "nvarchar2", "char",
            "nchar",     "number",    "pls_integer", "binary_integer", "integer", "long", "raw",
            "rowid",     "urowid",    "timestamp", "date",   "blob",      "bfile",    "clob",
            "mslabel",   "xmltype"};
}

QStringList plsqlDatatypes()
{
    return {"varchar", "varchar2", "nvarchar", "nvarchar2", "char",   "nchar",     "number",
            "pls_integer", "binary_integer", "integer", "long", "raw", "rowid", "urowid",
            "timestamp", "date",   "blob",     "bfile",     "clob",   "mslabel",   "xmltype"};
}

// None of these names is in pascalKeywords() or commonKeywords(), so "string" counts as a type
// without being a keyword.
QStringList pascalDatatypes()
{
    return {"string", "ansistring", "char", "shortstring", "widechar", "integer",
            "byte",   "word",       "longint", "int64",    "double",   "extended"};
}

} // namespace plsqlwords
