// Compiles any text as a script and asks for suggestions at a position taken
// from the input: neither may crash, hang or overflow the stack, whatever the text.

#include "script/engine/engine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int line = 1 + data[0] % 8;
    const int column = 1 + data[1] % 40;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    static const script::ScriptEngine engine;
    engine.compile(text);
    engine.suggest(text, line, column);
    return 0;
}
