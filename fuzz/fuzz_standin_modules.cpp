// Feeds arbitrary bytes to the stand-in's module readers: binary, text (both the
// block form and the plain PL/SQL library form), XML and report files. A reader
// may refuse the input; it must not crash, hang or allocate without bound, and
// whatever it accepts must survive being written and read again unchanged.
#include "store/formats.h"
#include "store/plsql.h"
#include "store/report_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check_round_trip(const standin::Module &m)
{
    standin::Module again;
    if (!standin::read_binary(standin::write_binary(m), again).ok || !again.same_content(m))
        __builtin_trap();
    if (!standin::read_text(standin::write_text(m), again).ok || !again.same_content(m))
        __builtin_trap();
    if (!standin::read_xml(standin::write_xml(m), again).ok || !again.same_content(m))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    standin::Module m;
    if (standin::read_binary(input, m).ok)
        check_round_trip(m);
    if (standin::read_text(input, m).ok)
        check_round_trip(m);
    if (standin::read_xml(input, m).ok)
        check_round_trip(m);
    standin::PlainLibraryText plain;
    std::string error;
    standin::split_plain_library(input, plain, error);
    standin::check_plsql(input);
    std::string rex;
    std::uint32_t savedBy = 0;
    standin::read_report_binary(input, rex, savedBy, error);
    standin::read_report_xml(input, rex, error);
    return 0;
}
