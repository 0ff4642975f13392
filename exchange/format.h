// The two forms of an ADIF file: ADI (tagged text) and ADX (XML). Each has a writer and a parser;
// the parser calls a sink once per record, in file order.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/record.h"

namespace talvex::exchange {

enum class Format { ADI, ADX };

// ADX for a file name ending in ".adx" (any case), else ADI.
Format format_of_name(std::string_view file_name);

// Appends a whole file's parts to out.
class Writer {
 public:
  virtual ~Writer() = default;
  // timestamp: "YYYYMMDD HHMMSS" in UTC.
  virtual void header(std::string& out, std::string_view timestamp) = 0;
  virtual void record(std::string& out, const std::vector<OutField>& fields) = 0;
  virtual void footer(std::string& out) = 0;
};
std::unique_ptr<Writer> make_writer(Format format);
std::unique_ptr<Writer> make_adi_writer();
std::unique_ptr<Writer> make_adx_writer();

// Called with each record; false stops the parse.
using RecordSink = std::function<bool(const Record&)>;

struct ParseResult {
  bool adif = false;  // the data is ADIF at all (a tag of ADI, the root element of ADX)
  std::string error;  // why the file could not be read to its end; "" when it was
};

ParseResult parse_adi(std::string_view data, const RecordSink& sink);
ParseResult parse_adx(std::string_view data, const RecordSink& sink);
// ADX when the data begins (after a byte-order mark and blanks) with an XML declaration or an
// ADX element, else ADI.
ParseResult parse_adif(std::string_view data, const RecordSink& sink);

// The UTF-8 byte-order mark, which both parsers pass over.
inline std::string_view without_bom(std::string_view data) {
  return data.substr(0, 3) == "\xEF\xBB\xBF" ? data.substr(3) : data;
}

}  // namespace talvex::exchange
