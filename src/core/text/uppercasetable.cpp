#include "core/text/uppercasetable.h"

#include <QChar>

std::array<char16_t, 65536> UpperCaseTable{};

void FillUpperCaseTable()
{
    for (char32_t i = 0; i < UpperCaseTable.size(); ++i)
        UpperCaseTable[i] = static_cast<char16_t>(QChar::toUpper(i));
}
