// What the stand-in compiler knows of PL/SQL: enough to tell a unit whose
// blocks, strings, comments and parentheses are balanced from one that is not,
// and to cut the plain text of a PL/SQL library into its program units.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Error lines ("line 3: END without a matching BEGIN, IF, LOOP or CASE"); empty
// when the code compiles.
std::vector<std::string> check_plsql(std::string_view code);

struct ProgramUnitText {
    std::string name;  // upper case
    std::string kind;  // D2FC_PGTY_ name: PROCEDURE, FUNCTION, PACKAGESPEC, PACKAGEBODY, TYPESPEC, TYPEBODY
    std::string text;  // LF line ends, without surrounding blank lines
};

struct PlainLibraryText {
    std::vector<std::string> attachments;  // locations of ".attach LIBRARY ... END NOCONFIRM" lines
    std::vector<ProgramUnitText> units;
};

// Reads the plain text form of a PL/SQL library (".attach" lines, then the
// program units one after the other). False with an error when a unit cannot be
// delimited.
bool split_plain_library(std::string_view text, PlainLibraryText &out, std::string &error);

}  // namespace standin
