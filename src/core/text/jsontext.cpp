// Text written as a JSON string.

#include "core/text/stringcollection.h"
#include "core/text/unitscan.h"

#include <nlohmann/json.hpp>

#include <string>

namespace jsontext {

// The UTF-8 bytes of text, which holds no surrogate, escaped as JSON writes a
// string: quotes, backslashes and control characters escaped, everything else
// as it is.
void appendPlain(QByteArray &out, QStringView text)
{
    constexpr char hex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    // Room for three bytes a unit and the quotes; an escape takes up to six, and
    // the room then grows so that every unit left still has its three.
    qsizetype used = out.size();
    out.resize(used + 3 * n + 2);
    char *p = out.data() + used;
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c >= 0x80) {
            if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
            } else {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
            }
            *p++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0x20 && c != u'"' && c != u'\\') {
            *p++ = char(c);
            continue;
        }
        const qsizetype needed = 6 + 3 * (n - i - 1) + 1;
        if (out.data() + out.size() - p < needed) {
            used = p - out.data();
            out.resize(used + needed + 3 * 16);
            p = out.data() + used;
        }
        *p++ = '\\';
        switch (c) {
        case u'"': *p++ = '"'; break;
        case u'\\': *p++ = '\\'; break;
        case u'\b': *p++ = 'b'; break;
        case u'\f': *p++ = 'f'; break;
        case u'\n': *p++ = 'n'; break;
        case u'\r': *p++ = 'r'; break;
        case u'\t': *p++ = 't'; break;
        default:
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex[c >> 4];
            *p++ = hex[c & 0xF];
            break;
        }
    }
    *p++ = '"';
    out.resize(p - out.data());
}

} // namespace jsontext

void AppendJSONString(QByteArray &out, QStringView text)
{
    if (unitscan::hasSurrogates(text)) {
        // Characters beyond the first plane, and surrogates out of their pairs,
        // take the JSON library's own way from their UTF-8 form.
        out += nlohmann::json(text.toString().toStdString()).dump(-1, ' ', false,
                                                                 nlohmann::json::error_handler_t::replace);
        return;
    }
    jsontext::appendPlain(out, text);
}
