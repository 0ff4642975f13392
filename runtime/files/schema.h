// The SQL of a file: its table, its indexes (one per key) and the statements the layer runs.
//
// The table is named after the file and has one column per field, named as the field, after the
// record number RECNO (the row id) and before the memo column. Each key is an index on its
// components, string components in the KEYORDER collation, the row id last: so a key entry is
// (key value, record number) and duplicates come in record-number order.
#pragma once
#include <string>

#include "runtime/files/record_file.h"

namespace talvex::files {

// Marks a database as one of ours (PRAGMA application_id) and its storage form (user_version).
// Version 2 is the key order that ranks characters beyond code page 437, version 3 the one in
// which every letter and its other case are one value (key_order.h): the keys of a file of
// another version were built in another order and must be built again. Version 4 adds the
// logbook's column of a contact's other ADIF fields: a file of an older version lacks the columns
// of fields added since (FieldDef::since), which its rebuild adds.
constexpr int APPLICATION_ID = 0x544C5658;  // "TLVX"
constexpr int STORAGE_VERSION = 4;

// The order a position walks: a key's index, or -1 for record-number order.
constexpr int RECORD_ORDER = -1;

// The reads along an order. KEY_* compare the key components with parameters 1..n; SAME_* take
// the entries whose components equal parameters 1..n and compare their record number with
// parameter n+1; EQUAL is the first entry of a value. Each is one index search: SQLite seeks on
// (components) or on (components = ..., row id), but not on (components, row id) as one vector.
// ENTRY_* are the entries from (parameters 1..n, record number n+1) on, for a key whose values
// never repeat: the search on the components, leaving out the one entry of that value when its
// record number lies before. Each also has a stepped form without LIMIT 1, which a walk steps
// row by row from that search.
enum class Seek {
  FIRST, LAST, KEY_GE, KEY_GT, KEY_LE, KEY_LT, SAME_GE, SAME_GT, SAME_LE, SAME_LT, ENTRY_GE, ENTRY_LE, EQUAL
};
constexpr int SEEKS = 13;

std::string sql_name(const std::string& name);
std::string table_sql(const FileDef& def, const std::string& table);
// The definition as a file of an older storage version holds it: without the fields added since.
FileDef def_of_version(const FileDef& def, int version);
std::string index_sql(const FileDef& def, const KeyDef& key);

// ""F1", ..., "MEMO"": the stored columns; with "RECNO, " in front, what every read selects.
std::string column_list(const FileDef& def);
std::string select_list(const FileDef& def);
// The columns of a walk that reads chosen fields: those marked in chosen (one per field, then
// the memo) and the components of the order; the others selected as NULL, so that every column
// keeps its place. Empty chosen: every column.
std::string select_list(const FileDef& def, int order, const std::vector<bool>& chosen);
std::string insert_sql(const FileDef& def);
std::string update_sql(const FileDef& def);  // parameters: the columns, then RECNO

// stepped: every entry from the search on, in order, instead of the first one.
std::string seek_sql(const FileDef& def, int order, Seek seek, bool stepped, const std::vector<bool>& chosen = {});
// SELECT 1 when another record (RECNO <> the last parameter) has the same key value.
std::string duplicate_sql(const FileDef& def, int key);

}  // namespace talvex::files
