/*
 * Wraps a report's text in a checksummed binary container or in XML with CDATA sections, and
 * unwraps both again. The binary layout is an 8-byte magic, a 2-byte revision, 4 bytes for
 * savedBy, 4 for the text length, the text, and a 4-byte CRC, with numbers stored low byte first.
 * Writer and reader each spell out these offsets, so the two must change together.
 */
#include "report_file.h"

#include "formats.h"

#include <cstring>

namespace standin {
namespace reportfile {

constexpr char kMagic[8] = {'\x89', 'S', 'R', 'D', '\r', '\n', '\x1a', '\n'};
constexpr char kRuntimeMagic[8] = {'\x89', 'S', 'R', 'P', '\r', '\n', '\x1a', '\n'};

void put32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t get32(std::string_view b, std::size_t at)
{
    // Goes from the highest byte down, so the bytes 01 02 00 00 give 0x0201, or 513. The cast
    // stops bytes from 0x80 up from sign-extending. The caller must make sure that four bytes are
    // there.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace reportfile

std::string write_report_binary(std::string_view rex, std::uint32_t savedBy, bool runtime)
{
    using namespace reportfile;
    std::string out(runtime ? kRuntimeMagic : kMagic, 8);
    out += static_cast<char>(kFormatRevision & 0xFF);
    out += static_cast<char>(kFormatRevision >> 8);
    put32(out, savedBy);
    put32(out, static_cast<std::uint32_t>(rex.size()));
    out.append(rex);
    // The CRC covers the bytes before it, magic included, and is computed before put32 appends to
    // out.
    put32(out, crc32(out));
    return out;
}

bool read_report_binary(std::string_view bytes, std::string &rex, std::uint32_t &savedBy, std::string &error)
{
    using namespace reportfile;
    constexpr std::size_t header = 8 + 2 + 4 + 4;
    if (bytes.size() < header + 4 || std::memcmp(bytes.data(), kMagic, 8) != 0) {
        error = "not a report file";
        return false;
    }
    if ((static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8)) != kFormatRevision) {
        error = "unknown format revision";
        return false;
    }
    std::uint32_t length = get32(bytes, 14);
    // The size check above keeps this subtraction from wrapping. A 10-byte text makes a 32-byte
    // file, and 32 - 18 - 4 is 10 again; surplus bytes fail like missing ones.
    if (length != bytes.size() - header - 4) {
        error = "truncated report file";
        return false;
    }
    if (get32(bytes, bytes.size() - 4) != crc32(bytes.substr(0, bytes.size() - 4))) {
        error = "checksum mismatch";
        return false;
    }
    savedBy = get32(bytes, 10);
    rex.assign(bytes.substr(header, length));
    return true;
}

std::string write_report_xml(std::string_view rex, const std::string &reportName)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<report name=\"" + reportName
                      + "\" DTDVersion=\"1.0.0\">\n<rex><![CDATA[";
    // "]]>" cannot stand inside a CDATA section: split it over two sections.
    std::size_t start = 0, found;
    while ((found = rex.find("]]>", start)) != std::string_view::npos) {
        // For "a]]>b" the sections hold "a]]" and ">b", which read_report_xml joins again.
        out.append(rex.substr(start, found + 2 - start));
        out += "]]><![CDATA[";
        start = found + 2;
    }
    out.append(rex.substr(start));
    out += "]]></rex>\n</report>\n";
    return out;
}

bool read_report_xml(std::string_view xml, std::string &rex, std::string &error)
{
    std::size_t head = xml.find("<report name=");
    std::size_t body = xml.find("<rex>");
    // Searched from the back, since the text inside a CDATA section may itself contain "</rex>".
    std::size_t end = xml.rfind("</rex>");
    if (head == std::string_view::npos || xml.substr(0, 200).find("DTDVersion=") == std::string_view::npos
        || body == std::string_view::npos || end == std::string_view::npos || end < body) {
        error = "not a Reports XML file";
        return false;
    }
    rex.clear();
    std::string_view rest = xml.substr(body + 5, end - body - 5);
    while (!rest.empty()) {
        // Sections must touch: even a line break between two of them is refused.
        if (rest.rfind("<![CDATA[", 0) != 0) {
            error = "unexpected content in the report element";
            return false;
        }
        std::size_t close = rest.find("]]>");
        if (close == std::string_view::npos) {
            error = "unterminated CDATA section";
            return false;
        }
        rex.append(rest.substr(9, close - 9));
        rest.remove_prefix(close + 3);
    }
    return true;
}

}  // namespace standin
