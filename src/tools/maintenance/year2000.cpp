#include "tools/maintenance/year2000.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/start/end_of_run.h"
#include "db/access/access.h"
#include "db/access/run_tables.h"
#include "db/engine/engine.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

constexpr int kWidth = 10;

const char* const kQuestion =
    "A 2000. év kezeléséhez szükséges adatkonverziók|még nem történtek meg !|Kívánja most elvégezni ?|"
    "FIGYELEM !|Ha a kereskedelmi rendszerhez|pénzügyi program is kapcsolódik,|a konverziót a másik rendszerben is|"
    "azonnal végezze el !";
const char* const kConfirm =
    "A bizonylatazonosítók 10 jegyre bővítése és évszázaddal|kiegészítése következik, a végén a program kilép.|Indítható ?";

void fourDigitYears(bool on) {
  rt::Settings& s = rt::currentTask().settings;
  s.century = on;
  s.dateFormat = on ? "yyyy.mm.dd" : "yy.mm.dd";
}

// The century rule on the stored text of a field (its full width): a number right-aligned, a
// text left-aligned; empty when the value stays as it is.
std::optional<std::string> centuryOfRaw(const std::string& raw, const table::FieldDef& f) {
  const bool number = f.type == 'N' || f.type == 'F';
  const std::string text(rt::alltrim(raw));
  if (text.size() < 7 || text.size() > 8) return std::nullopt;
  const std::string now = (text[0] == '9' ? "19" : "20") + text;
  if (static_cast<int>(now.size()) > f.len) return std::nullopt;
  if (!number) return now;
  return std::string(static_cast<size_t>(f.len) - now.size(), ' ') + now;
}

// One table of the conversion: its descriptor variable, the file whose presence it needs ("" for
// the tables every data directory has), its identifier fields and whether it is a batch table.
struct Step {
  const char* var;
  const char* file;
  int first;
  int second;  // 0: none
  bool batch;
};

// The incoming-supply headers mark the data as converted: they go last.
const Step kSteps[] = {
    {"szlafej", "", 1, 22, false},       {"szlatet", "", 1, 0, false},       {"bsztet", "", 1, 0, false},
    {"rendfej", "", 2, 19, false},       {"rendtet", "", 1, 10, false},      {"rendfeja", "", 2, 0, false},
    {"rendteta", "", 1, 10, false},      {"srendfej", "", 2, 0, false},      {"srendtet", "", 1, 0, false},
    {"forg", "", 9, 0, false},           {"szallfej", "SZALLFEJ", 1, 22, false}, {"szalltet", "SZALLTET", 1, 0, false},
    {"AFWORK", "AFWORK", 4, 0, false},   {"beszall", "BESZALL", 6, 0, true}, {"kgykszl", "KGYKSZL", 1, 0, true},
    {"ptarfej", "ptarfej", 1, 0, false}, {"ptartet", "ptartet", 1, 0, false}, {"kszamban", "kszamban", 1, 4, false},
    {"bszamban", "Bszamban", 1, 4, false},
};

// The work table of the article turnover card, which has no descriptor of its own outside it.
Value afworkDescriptor() {
  TableHead head;
  head.file = "AFWORK";
  IndexSpec ix;
  ix.name = "AFWORK";
  ix.key = "Str(TPHELY,2)+DtoC(DATUM)";
  ix.title = Value("");
  std::vector<Value> titles;
  for (const char* t : {"Dátum", "Tphely", "Partner", "Bizonylat", "Mennyiség", "Mozgásnem", "Elsz.e.ár", "Érték"})
    titles.emplace_back(t);
  return makeDescriptor(head, Value::array(std::move(titles)), Value(), {ix});
}

Value descriptorOf(const Step& s, const Value& afwork) {
  if (std::string(s.var) == "AFWORK") return afwork;
  const Value d = util::varValue(s.var);
  return TableDesc::isDescriptor(d) ? d : Value();
}

bool present(const Value& desc, const char* file) {
  if (!TableDesc::isDescriptor(desc)) return false;
  return VANDBFILE(*file ? std::string(file) : TableDesc(desc).file());
}

// The table's structure as it stands (the table closed again); empty when it cannot be opened.
std::vector<table::FieldDef> structureOf(const Value& desc) {
  std::vector<table::FieldDef> out;
  // A table the job holds stays held.
  auto& areas = table::workAreas();
  if (const int open = areas.areaOf(TableDesc(desc).alias()))
    if (table::WorkArea* a = areas.area(open)) return a->structure();
  if (!DBSELECT(desc, Value(false), Value(0))) return out;
  if (table::WorkArea* a = table::workAreas().currentArea()) out = a->structure();
  DB_IO(desc, DBIO_CLOSE);
  return out;
}

double numberOfRaw(const std::string& raw) { return rt::val(rt::alltrim(raw)).value; }

// The progress of one table's copy.
struct Progress {
  explicit Progress(const std::string& text) { util::callIfExists("MOZIZ", {Value("E"), Value(text)}); }
  ~Progress() { util::callIfExists("MOZIZ", {Value("U")}); }
  void at(uint32_t recno) {
    if (recno % 500 == 0) util::callIfExists("MOZIZ", {Value::number(recno, 0)});
  }
};

// Widens the table's identifiers and puts the century in front of them in one copy. The first
// identifier is widened only while it is narrower than 10, and the second only with it, so that
// a second run finds nothing to do. False when the table is there but was not converted.
bool convertIdentifiers(const Value& desc, int first, int second, bool batch) {
  std::vector<table::FieldDef> fields = structureOf(desc);
  if (fields.empty()) return false;
  if (static_cast<int>(fields.size()) < first || fields[static_cast<size_t>(first - 1)].len >= kWidth) return true;
  fields[static_cast<size_t>(first - 1)].len = kWidth;
  const bool withSecond = second > 0 && static_cast<int>(fields.size()) >= second;
  if (withSecond) {
    table::FieldDef& f = fields[static_cast<size_t>(second - 1)];
    f.len = std::max(f.len + 2, kWidth);
  }
  Progress progress(TableDesc(desc).file() + " azonosítók kiegészítése");
  const ConvertFill fill = [&](ConvertRecord& r, std::string& field) {
    progress.at(r.recNo());
    auto apply = [&](int n) {
      if (const auto now = centuryOfRaw(r.raw(n), r.field(n)); now && !r.setRaw(n, *now)) {
        field = r.field(n).name;
        return false;
      }
      return true;
    };
    // The batch tables hold markers in place of a document number.
    const double v = numberOfRaw(r.raw(first));
    const bool marker = batch && (v < 10000000 || v == 11111111 || v == 22222222);
    if (!marker && !apply(first)) return false;
    if (withSecond && !rt::alltrim(r.raw(second)).empty() && !apply(second)) return false;
    return true;
  };
  try {
    return DBCONV(desc, table::structureToArray(fields), false, fill);
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

// The counter table gets its thousands mark after the kind name, counter and year.
bool counterTable() {
  const Value desc = util::varValue("allomany");
  if (!present(desc, "ALLOMANY")) return true;
  std::vector<table::FieldDef> fields = structureOf(desc);
  if (fields.empty()) return false;
  if (fields.size() >= 4) return true;
  fields.push_back({"EZRED", 'C', 1, 0});
  try {
    return DBCONV(desc, table::structureToArray(fields));
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

// The branch-transfer log keeps its records: its document ranges get the century like the
// documents they name, while they are narrower than 10.
bool transferLog() {
  if (!VANDBFILE("MUSZAK")) return true;
  util::callIfExists("FILESMUSZ");
  const Value desc = util::varValue("muszak");
  if (!TableDesc::isDescriptor(desc)) return false;
  std::vector<table::FieldDef> fields = structureOf(desc);
  if (fields.empty()) return false;
  std::vector<int> ranges = {2, 3, 4, 5};
  if (fields.size() >= 15) ranges.insert(ranges.end(), {14, 15});
  std::vector<int> widened;
  for (int n : ranges) {
    if (static_cast<int>(fields.size()) < n || fields[static_cast<size_t>(n - 1)].len >= kWidth) continue;
    fields[static_cast<size_t>(n - 1)].len = kWidth;
    widened.push_back(n);
  }
  if (widened.empty()) return true;
  Progress progress(TableDesc(desc).file() + " azonosítók kiegészítése");
  const ConvertFill fill = [&](ConvertRecord& r, std::string& field) {
    progress.at(r.recNo());
    for (int n : widened) {
      if (rt::alltrim(r.raw(n)).empty()) continue;
      if (const auto now = centuryOfRaw(r.raw(n), r.field(n)); now && !r.setRaw(n, *now)) {
        field = r.field(n).name;
        return false;
      }
    }
    return true;
  };
  try {
    return DBCONV(desc, table::structureToArray(fields), false, fill);
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

}  // namespace

Value AZKIEG(const Value& value, const std::string& type) {
  const bool number = rt::upper(type) == "N";
  const std::string text = number ? std::string(rt::alltrim(rt::str(value.numberOr(0)))) : std::string(rt::alltrim(value.stringOr("")));
  if (text.size() < 7 || text.size() > 8) return value;
  const std::string now = (text[0] == '9' ? "19" : "20") + text;
  return number ? Value::number(rt::val(now).value, 0) : Value(now);
}

void Y2KELL(const std::string& identifier) {
  const std::string marker = FILEPATH("KONV2000.TXT");
  if (rt::utf8Length(identifier) == kWidth) {
    fourDigitYears(true);
    rt::publics::set("lEv2000", Value(true));
    return;
  }
  fourDigitYears(false);
  rt::publics::set("lEv2000", Value(false));
  if (util::logicalIfExists("LFEMIR", {}, false)) return;
  if (rt::clock::today() < rt::Date::fromYmd(1999, 12, 1) && marker.empty()) return;
  const std::string answer =
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kQuestion), Value(), Value("IN")}).stringOr("");
  if (rt::upper(answer) != "I") return;
  rt::publics::set("lEv2000Konv", Value(true));
  fourDigitYears(true);
  rt::publics::set("lEv2000", Value(true));
  if (!marker.empty()) {
    std::error_code ec;
    std::filesystem::remove(rt::resolveTaskPath(marker), ec);
  }
}

bool convertYear2000(std::vector<std::string>* left) {
  rt::PrivateScope scope;
  const Value afwork = scope.declare("AFWORK", afworkDescriptor());
  // Every table is taken before the first one changes: one held elsewhere is named by the
  // access layer's box, and with the clerk giving up nothing has changed.
  RunTables held;
  for (const Step& s : kSteps) {
    const Value d = descriptorOf(s, afwork);
    if (present(d, s.file) && !held.takeTable(d)) return false;
  }
  for (const char* name : {"allomany", "bszfej"}) {
    const Value d = util::varValue(name);
    if (present(d, "") && !held.takeTable(d)) return false;
  }
  if (VANDBFILE("MUSZAK")) {
    util::callIfExists("FILESMUSZ");
    const Value d = util::varValue("muszak");
    if (TableDesc::isDescriptor(d) && !held.takeTable(d)) return false;
  }

  std::vector<std::string> notDone;
  for (const Step& s : kSteps) {
    const Value d = descriptorOf(s, afwork);
    if (!present(d, s.file)) continue;
    if (!convertIdentifiers(d, s.first, s.second, s.batch)) notDone.push_back(TableDesc(d).file());
  }
  if (!counterTable()) notDone.emplace_back("ALLOMANY");
  if (!transferLog()) notDone.emplace_back("MUSZAK");
  // The index files keyed on the widened fields are made again at their next open.
  for (const char* ix : {"BESZ_ST.NTX", "BESZ_VAN.NTX", "PTT_SZ.NTX"}) {
    if (const std::string p = FILEPATH(ix); !p.empty()) {
      std::error_code ec;
      std::filesystem::remove(rt::resolveTaskPath(p), ec);
    }
  }
  // Only with everything else converted does the marker of a converted data set change.
  const Value bszfej = util::varValue("bszfej");
  if (present(bszfej, "")) {
    if (!notDone.empty() || !convertIdentifiers(bszfej, 2, 0, false)) notDone.push_back(TableDesc(bszfej).file());
  }
  if (left) *left = notDone;
  return notDone.empty();
}

void KONV2000(bool asked) {
  // From the menu the clerk confirms first: the job rewrites every trade table and ends the
  // program (the start-up's question has asked already).
  if (!asked) {
    const std::string a = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kConfirm), Value(), Value("IN")}).stringOr("");
    if (rt::upper(a) != "I") return;
  }
  rt::Settings& s = rt::currentTask().settings;
  const bool deleted = s.deleted;
  s.deleted = false;
  std::vector<std::string> left;
  const bool done = convertYear2000(&left);
  s.deleted = deleted;
  if (!done) {
    std::string names;
    for (const std::string& n : left) names += "|" + n;
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(left.empty() ? std::string("A konverzió nem indult el: nem változott semmi.")
                                                                              : "A konverzió nem készült el, még hátra van:" + names)});
    return;
  }
  util::callIfExists("RMESSAGEBOX",
                     {Value(), Value(), Value("A program sikeresen elvégezte a szükséges konverziókat.|A változások miatt az alkalmazást újra kell indítani|ezért most a program kilép")});
  endProgram(0);
}

VAB_REGISTER(tools_year2000) {
  rt::registerFunction("AZKIEG", [](Args a) { return AZKIEG(a[1], a[2].stringOr("C")); }, 2, 2, true);
  rt::registerFunction("Y2KELL", [](Args a) {
    Y2KELL(a[1].stringOr(""));
    return Value();
  }, 1, 1);
  rt::registerEntryPoint("KONV2000", [](Args a) {
    KONV2000(a[1].logicalOr(false));
    return Value();
  }, 0, 1);
}

}  // namespace vab::tools
