#include "core/text/uppercasetable.h"

#include <QChar>

namespace {

std::array<char16_t, 65536> filledUpperCaseTable()
{
    std::array<char16_t, 65536> table{};
    for (char32_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char16_t>(QChar::toUpper(i));
    return table;
}

} // namespace

const std::array<char16_t, 65536> &UpperCaseTable()
{
    // Made once, also when threads ask for it at the same time.
    static const std::array<char16_t, 65536> table = filledUpperCaseTable();
    return table;
}
