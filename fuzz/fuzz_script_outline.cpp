// The outline parse on any text: it never fails, and reconciling a copy
// against the result makes the copy equal to it.
#include "script/workbench/scriptstructure.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TScriptStructureEntry parsed;
    ScriptOutlineParser().parse(text, parsed);
    TScriptStructureEntry shown;
    ScriptOutlineParser().parse(text.left(text.size() / 2), shown);
    shown.Reconcile(parsed, nullptr);
    if (!shown.IsSame(parsed, true))
        std::abort();
    shown.FindLine(int(size % 100));
    return 0;
}
