// The records a parser hands on, copied out as "NAME=value" lines for comparing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "exchange/format.h"

namespace talvex::exchange::testing {

struct Parsed {
  ParseResult result;
  std::vector<std::string> records;  // one per record: its fields as "NAME=value", joined by '|'
  std::vector<size_t> cut_off;       // numbers of the records marked cut off
};

inline Parsed parse_with(ParseResult (*parse)(std::string_view, const RecordSink&), std::string_view data) {
  Parsed p;
  p.result = parse(data, [&p](const Record& rec) {
    std::string line;
    for (const Field& f : rec.fields()) line += (line.empty() ? "" : "|") + f.name + "=" + f.value;
    p.records.push_back(line);
    if (rec.cut_off) p.cut_off.push_back(rec.number);
    return true;
  });
  return p;
}

}  // namespace talvex::exchange::testing
