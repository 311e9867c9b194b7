// Feeds arbitrary text to the stand-in as the plain form of a PL/SQL library (".pld"):
// what it accepts converts to a library (".pll") and back to exactly the same text,
// the library survives its own binary, block-text and XML forms, and its program
// units hold every non-blank character of the text after the ".attach" lines.
#include "store/convert.h"
#include "store/formats.h"
#include "store/plsql.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string withoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view pld(reinterpret_cast<const char *>(data), size);
    standin::Module library;
    standin::ModuleForm form;
    std::string error;
    if (!standin::decode(pld, "LIB", 122010400, library, form, error) || form != standin::ModuleForm::Text
        || standin::kind_of(library) != standin::ModuleKind::PlsqlLibrary || pld.empty() || pld.rfind("DEFINE  F50MODULE", 0) == 0)
        return 0;

    // ".pld" to ".pll" and back.
    standin::Module pll;
    check(standin::decode(standin::encode(library, standin::ModuleForm::Binary), "LIB", 0, pll, form, error));
    check(form == standin::ModuleForm::Binary && pll.same_content(library));
    check(standin::encode(pll, standin::ModuleForm::Text) == pld);

    standin::Module again;
    check(standin::read_text(standin::write_text(library), again).ok && again.same_content(library));
    check(standin::read_xml(standin::write_xml(library), again).ok && again.same_content(library));

    // Nothing of the text is lost in the units.
    standin::PlainLibraryText plain;
    check(standin::split_plain_library(pld, plain, error));
    std::string units;
    for (const standin::ProgramUnitText &unit : plain.units)
        units += unit.text;
    const std::string all = withoutBlanks(pld);
    const std::string kept = withoutBlanks(units);
    check(all.size() >= kept.size() && all.compare(all.size() - kept.size(), kept.size(), kept) == 0);
    return 0;
}
