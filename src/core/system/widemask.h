#pragma once

#include "core/system/systemexception.h"

#include <QString>
#include <vector>

// A mask that needs more parts than a mask can hold; its message is "Error".
class EMaskError : public SystemException
{
public:
    using SystemException::SystemException;
};

// A wildcard mask: "*" matches any run of characters (also none), "?" exactly
// one character, every other character itself ("[" included; there is no
// escape). Compiled once into parts: each run of literal characters, each "*"
// and each "?" is one part, and an end part follows; at most 255 parts.
//
// Matching walks the parts and, on a mismatch, resumes after the most recent
// "*" one character further on. Every part but "*" has a fixed length, so this
// finds a match whenever one exists, in time proportional to text length times
// mask length, however many stars the mask has.
//
// Used by one thread at a time.
class TWideMask
{
public:
    // Literals compare exactly when CaseSensitive, else with ASCII case folding
    // (only a-z and A-Z match each other). Raises EMaskError "Error".
    TWideMask(const QString &pattern, bool CaseSensitive);

    // Whether txt matches the parts from part number start on (1 for the whole
    // mask). A start outside the mask gives false.
    bool Match(const QString &txt, int start = 1) const;

    static constexpr int MaxParts = 255;

private:
    enum class PartKind { Literal, AnyRun, AnyChar, End };
    struct Part
    {
        PartKind kind;
        QString text; // Literal only
    };

    bool literalAt(const QString &txt, qsizetype pos, const QString &literal) const;

    std::vector<Part> m_pieces;
    bool m_caseSensitive;
};

// Compiles pattern and matches txt against it; EMaskError passes to the caller.
bool MatchesWideMask(const QString &txt, const QString &pattern, bool CaseSensitive);
