// Report files of the stand-in Reports converter. A report's content is its REX
// text; the binary ".rdf" wraps it with a magic, the saving version and a
// checksum, the runtime ".rep" likewise, and the Reports XML form carries it in
// a "report" element whose opening tag names the report and the DTD version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

std::string write_report_binary(std::string_view rex, std::uint32_t savedBy, bool runtime = false);
// False for a damaged, truncated or foreign file.
bool read_report_binary(std::string_view bytes, std::string &rex, std::uint32_t &savedBy, std::string &error);

std::string write_report_xml(std::string_view rex, const std::string &reportName);
bool read_report_xml(std::string_view xml, std::string &rex, std::string &error);

}  // namespace standin
