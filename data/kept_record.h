// Keeps a file's record buffer and its current record aside while a screen calls another one
// that reads the same file, and puts both back: the caller goes on with the record it had, and
// its next write lands on that record. On a shared file that write is still checked against the
// record as the caller read it, not as the callee read it again.
#pragma once
#include <cstdint>

#include "runtime/files/error.h"

namespace talvex::data {

template <class File, class Record>
class KeptRecord {
 public:
  explicit KeptRecord(File& file)
      : file_(file), buffer_(file), current_(file.record_number()), version_(file.checked_version()) {}
  ~KeptRecord() {
    if (!put_back_) put_back();
  }
  KeptRecord(const KeptRecord&) = delete;
  KeptRecord& operator=(const KeptRecord&) = delete;

  // Puts both back now. False when the current record is gone meanwhile: then none is current,
  // so that no write lands on the record the callee read last.
  bool put_back() {
    put_back_ = true;
    file_.read(current_);
    bool there = file_.error_code() == files::NO_ERROR;
    if (there) file_.check_against(version_);
    else file_.read(0);
    static_cast<Record&>(file_) = buffer_;
    return there;
  }

 private:
  File& file_;
  Record buffer_;
  int32_t current_;
  int64_t version_;
  bool put_back_ = false;
};

}  // namespace talvex::data
