// The choice between the two forms.
#include "exchange/format.h"

namespace talvex::exchange {
namespace {

bool starts_with_name(std::string_view s, std::string_view capitals) {
  return s.size() >= capitals.size() && is_name(s.substr(0, capitals.size()), capitals);
}

// The length is tested first because size() - 4 would wrap round for a shorter name. "-" is such a
// name, so standard output gets ADI.
bool ends_with_adx(std::string_view name) { return name.size() >= 4 && is_name(name.substr(name.size() - 4), ".ADX"); }

// An XML declaration, or the ADX element itself.
bool starts_xml(std::string_view data) {
  data = without_bom(data);
  size_t i = data.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return false;
  data.remove_prefix(i);
  if (starts_with_name(data, "<?XML")) return true;
  // The name must end after "<ADX", so "<ADXL>" does not count; the size test keeps data[4] from
  // being read past the end.
  return starts_with_name(data, "<ADX") && (data.size() == 4 || data[4] == '>' || data[4] == ' ' || data[4] == '\n');
}

}  // namespace

Format format_of_name(std::string_view file_name) { return ends_with_adx(file_name) ? Format::ADX : Format::ADI; }

std::unique_ptr<Writer> make_writer(Format format) {
  return format == Format::ADX ? make_adx_writer() : make_adi_writer();
}

ParseResult parse_adif(std::string_view data, const RecordSink& sink) {
  // starts_xml strips only its own view, so the parser still gets the data from its first byte.
  return starts_xml(data) ? parse_adx(data, sink) : parse_adi(data, sink);
}

}  // namespace talvex::exchange
