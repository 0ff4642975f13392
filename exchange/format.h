// The two forms of an ADIF file: ADI (tagged text) and ADX (XML). Each has a writer and a parser;
// the parser calls a sink once per record, in file order.
#pragma once
#include <cstdint>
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

// The bytes of a file as they come, a piece at a time.
class Input {
 public:
  virtual ~Input() = default;
  // Up to size bytes into to: how many; 0 at the end of the data or when it cannot be read on.
  virtual size_t read(char* to, size_t size) = 0;
  // Why the data could not be read on; "" when it could.
  virtual std::string error() const { return {}; }
};

// Data held in memory, handed out in pieces of at most piece bytes.
class TextInput : public Input {
 public:
  explicit TextInput(std::string_view data, size_t piece = SIZE_MAX) : data_(data), piece_(piece) {}
  size_t read(char* to, size_t size) override;

 private:
  std::string_view data_;
  size_t piece_;
};

// The most of a file the parsers read: 4 GiB, more than any log (ten million contacts take some
// 3 GB as ADI). Data that goes on beyond it (a device, a pipe without end) is refused whole.
inline constexpr uint64_t kLongestFile = uint64_t{4} << 30;

// The bytes of an input that the parser has not passed over yet, read a piece at a time as it
// asks for them: the memory it takes is the piece and what the parser wants to see at once.
class InputWindow {
 public:
  static constexpr size_t kPiece = 64 * 1024;

  explicit InputWindow(Input& in) : in_(in) {}
  std::string_view data() const { return {buffer_.data() + at_, end_ - at_}; }
  // Passes over n bytes of data().
  void skip(size_t n) { at_ += n; }
  // Reads another piece onto data(); false when there is none: the end of the input, an input
  // that cannot be read on, or one that goes on beyond kLongestFile (error() says which).
  bool more();
  // Reads until data() holds n bytes; false when the input ends first.
  bool want(size_t n) { return end_ - at_ >= n || read_until(n); }
  // Passes over n bytes, reading them as they come; false when the input ends first.
  bool pass(uint64_t n);
  // Passes over a UTF-8 byte-order mark at the start of data().
  void skip_bom();
  // Why the input could not be read to its end; "" when it was (or is not yet).
  const std::string& error() const { return error_; }

 private:
  bool read_until(size_t n);

  Input& in_;
  std::string buffer_;       // its size is room: only the bytes up to end_ are read
  size_t at_ = 0, end_ = 0;  // where data() begins and ends in buffer_
  uint64_t read_ = 0;        // bytes read from the input
  bool ended_ = false;       // nothing more comes
  std::string error_;
};

// The parsers over an input: each holds no more of the file than the record it is in.
ParseResult parse_adi(InputWindow& in, const RecordSink& sink);
ParseResult parse_adx(InputWindow& in, const RecordSink& sink);
// ADX when the data begins (after a byte-order mark and blanks) with an XML declaration or an
// ADX element, else ADI.
ParseResult parse_adif(InputWindow& in, const RecordSink& sink);
// The same over data held whole.
ParseResult parse_adi(std::string_view data, const RecordSink& sink);
ParseResult parse_adx(std::string_view data, const RecordSink& sink);
ParseResult parse_adif(std::string_view data, const RecordSink& sink);

}  // namespace talvex::exchange
