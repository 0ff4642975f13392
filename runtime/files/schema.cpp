// SQL text generated from a file's description.
#include "runtime/files/schema.h"

#include <vector>

#include "runtime/files/key_order.h"

namespace talvex::files {
namespace {

bool is_text(const FieldDef& f) { return f.type == FieldType::STRING; }

std::string term(const FieldDef& f) { return sql_name(f.name); }

// The terms a read is sorted by. RECNO closes the list, so entries with equal components still
// have one fixed order; for RECORD_ORDER it is the sole term. seek_sql counts on it being last.
std::vector<std::string> order_terms(const FileDef& def, int order) {
  std::vector<std::string> terms;
  if (order != RECORD_ORDER)
    for (int c : def.keys[order].components) terms.push_back(term(def.fields[c]));
  terms.push_back("RECNO");
  return terms;
}

std::string join(const std::vector<std::string>& parts, const std::string& suffix = "") {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p + suffix;
  return out;
}

// Numbered placeholders, so that one statement can repeat a parameter: params(1, 3) gives "?1, ?2,
// ?3", and n = 0 gives an empty string.
std::string params(size_t from, size_t n) {
  std::vector<std::string> ps;
  for (size_t i = 0; i < n; ++i) ps.push_back("?" + std::to_string(from + i));
  return join(ps);
}

// "a = ?1 AND b = ?2" over a key's components.
std::string equal_terms(const FileDef& def, int key) {
  std::string out;
  const auto& components = def.keys[key].components;
  for (size_t i = 0; i < components.size(); ++i)
    out += (i ? " AND " : "") + term(def.fields[components[i]]) + " = ?" + std::to_string(i + 1);
  return out;
}

}  // namespace

// A quoted identifier: any name is one identifier, its own quotes doubled.
std::string sql_name(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string(2, c) : std::string(1, c);
  return out + "\"";
}

// The table name is passed apart from def, so the same columns can be created under another name.
// The collation is set on the text columns themselves, and the indexes and comparisons that name
// no collation take it from there.
std::string table_sql(const FileDef& def, const std::string& table) {
  std::string sql = "CREATE TABLE " + sql_name(table) + " (RECNO INTEGER PRIMARY KEY";
  for (const auto& f : def.fields)
    sql += ", " + sql_name(f.name) +
           (is_text(f) ? std::string(" TEXT NOT NULL DEFAULT '' COLLATE ") + KEY_COLLATION
                       : std::string(" INTEGER NOT NULL DEFAULT 0"));
  if (def.memo_size) sql += ", " + sql_name(def.memo_name) + " TEXT NOT NULL DEFAULT ''";
  return sql + ")";
}

FileDef def_of_version(const FileDef& def, int version) {
  FileDef old = def;
  // With version 3, a field whose since is 4 goes and one with 0 stays. The keys are copied
  // unchanged and their components are field indexes, so they still fit only while the removed
  // fields stand after those the keys use.
  std::erase_if(old.fields, [version](const FieldDef& f) { return f.since > version; });
  return old;
}

std::string index_sql(const FileDef& def, const KeyDef& key) {
  std::vector<std::string> terms;
  for (int c : key.components) terms.push_back(term(def.fields[c]));
  return std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX " + sql_name(key.name) +
         " ON " + sql_name(def.name) + " (" + join(terms) + ")";
}

std::string column_list(const FileDef& def) {
  std::vector<std::string> columns;
  for (const auto& f : def.fields) columns.push_back(sql_name(f.name));
  if (def.memo_size) columns.push_back(sql_name(def.memo_name));
  return join(columns);
}

std::string select_list(const FileDef& def) { return "RECNO, " + column_list(def); }

std::string select_list(const FileDef& def, int order, const std::vector<bool>& chosen) {
  if (chosen.empty()) return select_list(def);
  // One flag per field, then one for the memo. The components of the order are switched on even
  // when not chosen, so that a row still carries the values of its own key entry.
  std::vector<bool> wanted = chosen;
  if (order != RECORD_ORDER)
    for (int c : def.keys[order].components) wanted[c] = true;
  std::vector<std::string> columns{"RECNO"};
  // NULL holds the place of an unread column: field i stays at result column i + 1 whatever was
  // chosen, which is where SqliteCursor reads it.
  for (size_t i = 0; i < def.fields.size(); ++i) columns.push_back(wanted[i] ? sql_name(def.fields[i].name) : "NULL");
  if (def.memo_size) columns.push_back(wanted[def.fields.size()] ? sql_name(def.memo_name) : "NULL");
  return join(columns);
}

std::string insert_sql(const FileDef& def) {
  size_t n = def.fields.size() + (def.memo_size ? 1 : 0);
  return "INSERT INTO " + sql_name(def.name) + " (" + column_list(def) + ") VALUES (" +
         params(1, n) + ")";
}

std::string update_sql(const FileDef& def) {
  std::vector<std::string> sets;
  for (const auto& f : def.fields) sets.push_back(sql_name(f.name));
  if (def.memo_size) sets.push_back(sql_name(def.memo_name));
  std::string sql = "UPDATE " + sql_name(def.name) + " SET ";
  for (size_t i = 0; i < sets.size(); ++i)
    sql += (i ? ", " : "") + sets[i] + " = ?" + std::to_string(i + 1);
  // RECNO takes the number after the last column: with 10 fields and a memo it is ?12.
  return sql + " WHERE RECNO = ?" + std::to_string(sets.size() + 1);
}

std::string seek_sql(const FileDef& def, int order, Seek seek, bool stepped, const std::vector<bool>& chosen) {
  std::vector<std::string> components = order_terms(def, order);
  components.pop_back();  // RECNO
  std::string where, direction;
  // A row-value comparison, which goes component by component from the most significant. It needs
  // at least one component, so the KEY_* and ENTRY_* seeks are for key orders, not RECORD_ORDER.
  auto compare = [&](const char* op) {
    return "(" + join(components) + ") " + op + " (" + params(1, components.size()) + ")";
  };
  // For a key of two components this gives both equalities AND RECNO >= ?3; in RECORD_ORDER there
  // are none and it is just RECNO >= ?1.
  auto same = [&](const char* op) {
    std::string w = components.empty() ? "" : equal_terms(def, order) + " AND ";
    return w + "RECNO " + op + " ?" + std::to_string(components.size() + 1);
  };
  switch (seek) {
    case Seek::FIRST: break;
    case Seek::LAST: direction = " DESC"; break;
    case Seek::KEY_GE: where = compare(">="); break;
    case Seek::KEY_GT: where = compare(">"); break;
    case Seek::KEY_LE: where = compare("<="), direction = " DESC"; break;
    case Seek::KEY_LT: where = compare("<"), direction = " DESC"; break;
    case Seek::SAME_GE: where = same(">="); break;
    case Seek::SAME_GT: where = same(">"); break;
    case Seek::SAME_LE: where = same("<="), direction = " DESC"; break;
    case Seek::SAME_LT: where = same("<"), direction = " DESC"; break;
    // From value B and record 7, the entry (B, 5) is left out while (B, 7) and (C, 3) stay. The
    // record number is tested within the equal value alone, so a later value with a lower number
    // is not lost.
    case Seek::ENTRY_GE: where = compare(">=") + " AND NOT (" + same("<") + ")"; break;
    case Seek::ENTRY_LE: where = compare("<=") + " AND NOT (" + same(">") + ")", direction = " DESC"; break;
    case Seek::EQUAL: where = equal_terms(def, order); break;
  }
  // DESC is put on each term, RECNO included, so a backward read is the exact reverse of the
  // forward one, duplicates too. EQUAL sorts forward and so gives the lowest record number of its
  // value.
  return "SELECT " + select_list(def, order, chosen) + " FROM " + sql_name(def.name) + (where.empty() ? "" : " WHERE " + where) +
         " ORDER BY " + join(order_terms(def, order), direction) + (stepped ? "" : " LIMIT 1");
}

// The record's own entry is excluded by number, so storing a record over itself with an unchanged
// key is no duplicate.
std::string duplicate_sql(const FileDef& def, int key) {
  return "SELECT 1 FROM " + sql_name(def.name) + " WHERE " + equal_terms(def, key) +
         " AND RECNO <> ?" + std::to_string(def.keys[key].components.size() + 1) + " LIMIT 1";
}

}  // namespace talvex::files
