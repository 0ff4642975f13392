// The records a parser hands on, copied out as "NAME=value" lines for comparing.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/format.h"

namespace talvex::exchange::testing {

struct Parsed {
  ParseResult result;
  std::vector<std::string> records;  // one per record: its fields as "NAME=value", joined by '|'
  std::vector<size_t> cut_off;       // numbers of the records marked cut off
  std::vector<std::string> refused;  // "N: reason" of the records refused as read

  bool operator==(const Parsed& o) const {
    return result.adif == o.result.adif && result.error == o.result.error && records == o.records &&
           cut_off == o.cut_off && refused == o.refused;
  }
};

// form n times over.
inline std::string repeated(size_t n, std::string_view form) {
  std::string out;
  out.reserve(n * form.size());
  for (size_t i = 0; i < n; ++i) out += form;
  return out;
}

// The fields of a record as Parsed holds it.
inline size_t field_count(const std::string& record) {
  return record.empty() ? 0 : std::count(record.begin(), record.end(), '|') + 1;
}

// A sink that copies each record into p.
inline RecordSink collect_into(Parsed& p) {
  return [&p](const Record& rec) {
    std::string line;
    for (const Field& f : rec.fields()) line += (line.empty() ? "" : "|") + f.name + "=" + f.value;
    p.records.push_back(line);
    if (rec.cut_off) p.cut_off.push_back(rec.number);
    if (!rec.refused.empty()) p.refused.push_back(std::to_string(rec.number) + ": " + rec.refused);
    return true;
  };
}

inline Parsed parse_with(ParseResult (*parse)(std::string_view, const RecordSink&), std::string_view data) {
  Parsed p;
  p.result = parse(data, collect_into(p));
  return p;
}

// The same, the parser reading from input.
inline Parsed parse_from(ParseResult (*parse)(InputWindow&, const RecordSink&), Input& input) {
  Parsed p;
  InputWindow in(input);
  p.result = parse(in, collect_into(p));
  return p;
}

// The same over data that comes in pieces of piece bytes.
inline Parsed parse_in_pieces(ParseResult (*parse)(InputWindow&, const RecordSink&), std::string_view data,
                              size_t piece) {
  TextInput input(data, piece);
  return parse_from(parse, input);
}

// Data that comes as given, then cannot be read on.
class FailingInput : public Input {
 public:
  explicit FailingInput(std::string_view data) : data_(data) {}
  size_t read(char* to, size_t size) override { return data_.read(to, size); }
  std::string error() const override { return "Input/output error"; }

 private:
  TextInput data_;
};

}  // namespace talvex::exchange::testing
