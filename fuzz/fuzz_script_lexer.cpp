// The script highlighter's scanner on any bytes: every token takes at least
// one byte, the tokens cover each line exactly, and a line always ends.
#include "script/workbench/p2sscanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *text = reinterpret_cast<const char *>(data);
    P2SScanner scanner;
    // The first byte picks the state carried in from the line before.
    if (size > 0)
        scanner.setRange(TRangeState(data[0] % 5));
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        if (end < size)
            ++end;
        scanner.setLine(text + start, int(end - start));
        int covered = 0;
        for (scanner.next(); !scanner.eol(); scanner.next()) {
            if (scanner.tokenLength() <= 0 || scanner.tokenStart() != covered)
                std::abort();
            covered += scanner.tokenLength();
        }
        if (covered != int(end - start))
            std::abort();
        start = end;
    }
    return 0;
}
