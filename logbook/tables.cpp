// The logbook tables: every contact by QSO number (TBLLOG1), callsign (TBLLOG2) and operator
// (TBLLOG3), which add, change and delete through UPDLOG and stamp or print the highlighted
// contact with F2 to F4; and the contacts of one country by QSO number (TBLLOG4), a view only.
// The four share the window, the columns and the row; a new contact's number always comes from
// LOG:QSOID_KY, whatever the table's order.
#include "logbook/tables.h"

#include <memory>

#include "data/lookups.h"
#include "engines/skeleton.h"
#include "logbook/procedures.h"
#include "printing/procedures.h"
#include "runtime/console/keys.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"

namespace talvex::logbook {
namespace {

constexpr text::NumberPicture kQsoId{.digits = 7, .zeros = true};
constexpr text::NumberPicture kFrequency{.digits = 2, .decimals = 3};
constexpr const char* kCheckMark = "√";
const std::string kUpDown = "PgUp, PgDn, Home, End, ↑, ↓.";

struct Order {
  const char* tag;
  const char* sorted;  // the second piece of the title
  const char* search_label;
  int search_col, search_length;
};

const Order& order_of(LogOrder order) {
  static const Order orders[] = {
      {"TBLLOG1", "(Sorted by QSO Id)", "Search by QSO Id:", 21, 7},
      {"TBLLOG2", "(Sorted by Callsign)", "Search by Callsign:", 23, 13},
      {"TBLLOG3", "(Sorted by Operator)", "Search by Operator:", 23, 25},
      {"TBLLOG4", "(Selected by Country)", "Search by QSO Id:", 21, 7},
  };
  return orders[static_cast<int>(order)];
}

std::vector<engines::Text> key_help(bool view_only) {
  if (view_only) return {{22, 27, kUpDown}, {23, 36, "F1 = Help."}};
  return {{22, 6, "ENTER = Edit, INS = Create, DEL = Delete, " + kUpDown},
          {23, 10, "F1 = Help,"},
          {23, 21, "F2 = QSL Sent, F3 = QSL Received, F4 = Report menu."}};
}

// The column titles stand as one text where columns meet ("Freq.  Mod Callsign", "QSL-T-R");
// date and time share one rule.
engines::Frame logbook_frame(LogOrder order) {
  const Order& o = order_of(order);
  return engines::table_frame(o.tag, {.row = 1, .col = 1, .rows = 25, .cols = 80, .attr = console::kLogTableAttr}, 37,
                              std::string("LOGBOOK TABLE ") + o.sorted,
                              {{3, "QSO Id", 7},
                               {10, " Date  Time", 10, 11},
                               {22, "Freq.  Mod Callsign", 6},
                               {29, "", 3},
                               {33, "", 13},
                               {47, "Operator", 8},
                               {56, "Country ", 13},
                               {70, "M", 1},
                               {72, "QSL-T-R", 3},
                               {76, "", 1},
                               {78, "", 1}},
                              key_help(order == LogOrder::ByCountry));
}

std::string mark(bool set) { return set ? kCheckMark : " "; }

// The name of the contact's country, read through COU:ID_KY once while the country file does
// not change; blank when there is none.
std::string country_name(data::Program& p, data::KnownCountries& countries) {
  if (p.LOG.COU_ID == 0) return "";
  return countries.read(p, p.LOG.COU_ID) ? p.COU.COUNTRY : "";
}

std::string contact_row(data::Program& p, data::KnownCountries& countries) {
  const data::LogRecord& c = p.LOG;
  return engines::RowText(3, 76)
      .put(3, text::format_number(c.QSO_ID, kQsoId))
      .put(11, text::format_date(c.DATE, text::DatePicture::YYMMDD))
      .put(17, text::format_time(c.START_TIME, text::TimePicture::HHMM))
      .put(22, text::format_number(c.FREQUENCY, kFrequency))
      .put(29, c.MODE)
      .put(33, c.CALLSIGN)
      .put(47, text::fit(c.OPERATOR, 8))
      .put(56, text::fit(country_name(p, countries), 13))
      .put(70, mark(!text::clip(c.MEMO).empty()))
      .put(72, c.QSL)
      .put(76, mark(c.TX_QSL != 0))
      .put(78, mark(c.RX_QSL != 0))
      .str();
}

void set_order(engines::Table& t, data::Program& p, LogOrder order) {
  data::LogFile& log = p.LOG;
  switch (order) {
    case LogOrder::ByQsoId:
      t.key = log.QSOID_KY;
      t.components = {&log.QSO_ID};
      break;
    case LogOrder::ByCallsign:
      t.key = log.CALLSIGN_KY;
      t.components = {&log.CALLSIGN, &log.QSO_ID};
      break;
    case LogOrder::ByOperator:
      t.key = log.OPERATOR_KY;
      t.components = {&log.OPERATOR, &log.QSO_ID};
      break;
    case LogOrder::ByCountry:
      t.key = log.COUID_KY;
      t.components = {&log.COU_ID, &log.QSO_ID};
      t.range = true;
      t.on_open = [](data::Program& p) { p.LOG.COU_ID = p.COU.ID; };
      break;
  }
}

}  // namespace

engines::Table logbook_table(data::Program& p, LogOrder order) {
  const Order& o = order_of(order);
  engines::Table t;
  t.frame = logbook_frame(order);
  t.file = &p.LOG;
  set_order(t, p, order);
  bool by_number = order == LogOrder::ByQsoId || order == LogOrder::ByCountry;
  t.search = {.label = {6, 3, o.search_label}, .row = 6, .col = o.search_col, .length = o.search_length};
  if (by_number) t.search.picture = kQsoId;
  t.list = {.row = 9, .col = 3, .rows = 11, .width = 76};
  t.row = [&p, countries = std::make_shared<data::KnownCountries>()] { return contact_row(p, *countries); };
  if (order == LogOrder::ByCountry) return t;
  t.update = UPDLOG;
  t.numbering = engines::Table::Numbering{p.LOG.QSOID_KY, p.LOG.QSO_ID};
  t.keys = {{keys::F(2), TBLLOG_Q},
            {keys::F(3), TBLLOG_Q},
            {keys::F(4), MNURPT},
            {keys::F(5), print_due_cards},
            {keys::F(6), print_due_labels}};
  return t;
}

}  // namespace talvex::logbook

namespace talvex {

using logbook::LogOrder;

void TBLLOG1(data::Program& p) { engines::run_table(p, logbook::logbook_table(p, LogOrder::ByQsoId)); }
void TBLLOG2(data::Program& p) { engines::run_table(p, logbook::logbook_table(p, LogOrder::ByCallsign)); }
void TBLLOG3(data::Program& p) { engines::run_table(p, logbook::logbook_table(p, LogOrder::ByOperator)); }
void TBLLOG4(data::Program& p) { engines::run_table(p, logbook::logbook_table(p, LogOrder::ByCountry)); }

}  // namespace talvex
