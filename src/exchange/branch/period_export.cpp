// The text-file transfer of a branch: the table passes that split the invoice, supply and
// movement tables by site into delimited files, and the run that chooses the mode, runs the
// passes and records the transfer in the log.
#include "exchange/branch/period_export.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "db/access/access.h"
#include "exchange/branch/export.h"
#include "exchange/branch/screen.h"
#include "exchange/branch/send.h"
#include "exchange/branch/transfer_archive.h"
#include "exchange/branch/transfer_log.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "util/array_values.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {

using util::arr;

constexpr int kMaxVisited = 100000;
int visitLimit = kMaxVisited;

bool beginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The tables a pass splits by site: the letter of the file, the field that carries the site,
// the date field of the table itself or its header's (looked up by the line's first field).
struct SiteTable {
  const char* name;
  char letter;
  int sitePos;
  int datePos;            // 0: the date is the header's
  const char* headerVar;  // the header descriptor of a line table
  int headerDate;
};

const SiteTable kTables[] = {
    {"SZLAFEJ", 'F', 1, 2, nullptr, 0}, {"SZLATET", 'T', 1, 0, "szlafej", 2},
    {"BSZFEJ", 'B', 2, 4, nullptr, 0},  {"BSZTET", 'C', 1, 0, "bszfej", 4},
    {"FORG", 'X', 1, 5, nullptr, 0},
};

const SiteTable* siteTable(const std::string& name) {
  for (const SiteTable& t : kTables)
    if (name == t.name) return &t;
  return nullptr;
}

// A field's value as the site test reads it: a text unchanged, a number by its digits.
std::string siteText(const Value& v) {
  if (v.isNumeric()) return std::string(rt::alltrim(DATATOSTR(v)));
  return DATATOSTR(v);
}

bool inPeriod(const Value& v) {
  Value from, to;
  rt::findVar("dDatum0", from);
  rt::findVar("dDatum", to);
  if (!v.isDate() || v.asDate().empty()) return false;
  const rt::Date d = v.asDate();
  if (from.isDate() && !from.asDate().empty() && d < from.asDate()) return false;
  return !(to.isDate() && !to.asDate().empty() && to.asDate() < d);
}

bool periodHolds(const Value& period) {
  if (period.isNil()) return true;
  return rt::evalBlock(period).logicalOr(false);
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The run's end date: a period is on only while it is set.
bool periodRun() {
  Value to;
  return rt::findVar("dDatum", to) && to.isDate() && !to.asDate().empty();
}

// A value made to fit a log field of another type or width; false when it would not fit whole.
bool fitField(const table::FieldDef& f, const Value& v, Value& out) {
  if (rt::isEmpty(v)) {
    out = Value();
    return true;
  }
  if (f.type == 'N') {
    const double n = v.isNumeric() ? v.asNumber() : rt::parseNumber(rt::alltrim(v.stringOr("")));
    if (!v.isNumeric() && rt::alltrim(v.stringOr("")).find_first_not_of("0123456789-.") != std::string::npos) return false;
    if (!table::numberFits(n, f)) return false;
    out = Value::number(n, f.dec);
    return true;
  }
  if (f.type == 'C') {
    const std::string text = v.isNumeric() ? std::string(rt::alltrim(DATATOSTR(v))) : v.stringOr("");
    if (rt::utf8Length(rt::rtrim(text)) > static_cast<size_t>(f.len)) return false;
    out = Value(text);
    return true;
  }
  out = v;
  return true;
}

}  // namespace

bool staysHome(double warehouse) {
  const long w = std::lround(warehouse);
  return w > 10 && w % 10 == 9;
}

bool CKIREND(const std::string& site, int pos, const Value& period) {
  if (!periodHolds(period)) return false;
  table::WorkArea* a = current();
  if (!a || pos < 1 || pos > a->fieldCount()) return false;
  const bool ev2000 = util::varValue("lEv2000").logicalOr(false);
  const std::string text = siteText(a->fieldGet(pos));
  const size_t at = ev2000 ? 4 : 2;
  return text.size() > at && !site.empty() && text[at] == site[0];
}

bool NEMBERTRAK(const std::string& site, const Value& period) {
  if (!periodHolds(period)) return false;
  table::WorkArea* a = current();
  if (!a || a->fieldCount() < 1) return false;
  const int in = a->fieldPos("FBERAKTAR"), out = a->fieldPos("FKIRAKTAR");
  if ((in > 0 && staysHome(a->fieldGet(in).numberOr(0))) || (out > 0 && staysHome(a->fieldGet(out).numberOr(0))))
    return false;
  const std::string text = siteText(a->fieldGet(1));
  return !text.empty() && !site.empty() && text[0] == site[0];
}

std::string delimitedLine(table::WorkArea& a) {
  std::string line;
  const auto fields = a.structure();
  bool first = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    const table::FieldDef& f = fields[i];
    if (f.type == 'M') continue;
    const Value v = a.fieldGet(static_cast<int>(i) + 1);
    std::string item;
    switch (f.type) {
      case 'C': item = quoted(std::string(rt::rtrim(v.stringOr("")))); break;
      case 'D': item = v.isDate() && !v.asDate().empty() ? v.asDate().dtos() : std::string(); break;
      case 'L': item = v.logicalOr(false) ? "T" : "F"; break;
      default: item = v.isNumeric() ? rt::fixedText(v.asNumber(), f.dec) : std::string(); break;
    }
    if (!first) line += ',';
    first = false;
    line += item;
  }
  return rt::fromUtf8Subst(line, rt::CodePage::Cp852);
}

std::string siteFileName(char letter, int site, const rt::Date& day) {
  const std::string ymd = day.dtos();  // YYYYMMDD: the last digit of the year, month, day
  return std::string("TOVABBIT/") + letter + (site < 10 ? "0" : "") + std::to_string(site) + ymd.substr(3, 5) + ".TXT";
}

bool TOVABBIT1(const Value& desc, const Value& start, Value* newValues, int slot) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  bool& hide = rt::currentTask().settings.deleted;
  const bool hidWas = hide;
  hide = true;
  struct Restore {
    bool& hide;
    bool was;
    int caller;
    ~Restore() {
      hide = was;
      table::workAreas().select(caller);
    }
  } restore{hide, hidWas, caller};
  Value areaNo;
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1), Value(), &areaNo)) return true;
  const int area = static_cast<int>(areaNo.numberOr(areas.current()));
  const TableDesc d(desc);
  const std::string name = rt::upper(d.file());
  const SiteTable* kind = siteTable(name);
  const bool split = kind && util::logicalIfExists("LRAZUN", {}, false) &&
                     (beginsWith(name, "SZLA") || beginsWith(name, "BSZ") || beginsWith(name, "FORG"));
  const bool period = periodRun();
  const Value sites = util::varValue("tphely");
  bool allWritten = true;

  // A line's date is its header's: the header table in a work area of its own.
  int headerArea = 0;
  auto headerDate = [&](const Value& number) -> Value {
    if (!kind || !kind->headerVar) return Value();
    table::WorkArea* h = headerArea ? areas.area(headerArea) : nullptr;
    if (!h) return Value();
    if (!h->seek(number, false) || !h->found()) return Value();
    return h->fieldGet(kind->headerDate);
  };
  if (split && period && kind->headerVar) {
    Value hn;
    const Value hdesc = util::varValue(kind->headerVar);
    if (TableDesc::isDescriptor(hdesc) && DBSELECT(hdesc, Value(false), Value(1), Value(), &hn))
      headerArea = static_cast<int>(hn.numberOr(0));
    areas.select(area);
  }

  // A pass cut at the cap leaves the rest of the table for the next run. Every site's pass visits
  // the same records from the start key on, so the last record visited before the cut is the
  // same for all of them, and everything up to it has gone to its site: it becomes the position.
  bool cut = false;
  uint32_t cutRecord = 0;

  for (int site = 1; site <= 9; ++site) {
    areas.select(area);
    table::WorkArea& a = *areas.area(area);
    // The site's name; a number the site table does not know is named by the look-up's
    // not-found text, so only a known site with an empty name is left out.
    const Value code = Value::number(site, 0);
    const bool known = lookup::KODKIF(sites, code, Value(1), Value(false)).numberOr(0) == site;
    const std::string siteName = std::string(rt::alltrim(
        (known ? lookup::KODKIF(sites, code, Value(2), Value(false)) : lookup::KODKIF(sites, code, Value(2))).stringOr("")));
    areas.select(area);
    if (siteName.empty()) continue;
    const std::string siteChar(1, static_cast<char>('0' + site));
    a.goTop();
    TOVABBBOX(d.title() + "(" + siteName + ") állomány másolása");
    if (!rt::isEmpty(start)) a.seek(start, true);
    if (!split) continue;

    Value periodBlock;
    if (period) {
      if (kind->datePos > 0) {
        const int pos = kind->datePos;
        periodBlock = Value(rt::CodeBlock::fromFunction([pos](rt::Args) {
          table::WorkArea* w = current();
          return Value(w && inPeriod(w->fieldGet(pos)));
        }));
      } else {
        periodBlock = Value(rt::CodeBlock::fromFunction([&headerDate, &areas, area](rt::Args) {
          table::WorkArea* w = areas.area(area);
          if (!w) return Value(false);
          const Value date = headerDate(w->fieldGet(1));
          areas.select(area);
          return Value(inPeriod(date));
        }));
      }
    }
    const std::string file = siteFileName(kind->letter, site, rt::clock::today());
    std::string path;
    if (!rt::tryResolvePath(rt::taskDataDir(), file, path)) {
      allWritten = false;
      screen::box("Hiba !", file + " állomány írási hiba !");
      continue;
    }
    std::string text;
    int visited = 0;
    uint32_t lastVisited = 0;
    for (; !a.eof() && visited < visitLimit; a.skip(), ++visited) {
      areas.select(area);
      const bool take = kind->letter == 'X' ? NEMBERTRAK(siteChar, periodBlock)
                                            : CKIREND(siteChar, kind->sitePos, periodBlock);
      lastVisited = a.recNo();
      if (take) text += delimitedLine(a) + "\r\n";
    }
    if (visited >= visitLimit && !a.eof()) {
      cut = true;
      cutRecord = lastVisited;
    }
    std::error_code ec;
    if (text.empty()) {
      // Nothing of this site: no file, and none of an earlier run of the day left behind empty.
      if (fs::exists(path, ec) && fs::file_size(path, ec) == 0) fs::remove(path, ec);
      continue;
    }
    std::string why;
    if (!rt::writeFileAtomic(path, text, &why)) {
      allWritten = false;
      screen::box("Hiba !", file + " állomány írási hiba !|" + why);
    }
  }
  if (headerArea) areas.close(headerArea);

  table::WorkArea& a = *areas.area(area);
  if (newValues && newValues->isArray() && slot > 0 && slot <= static_cast<int>(newValues->asArray()->size())) {
    Value& into = newValues->asArray()->items[static_cast<size_t>(slot - 1)];
    // The lines of a pair follow their headers' key: the headers' last key stays the position,
    // unless the lines were cut before it.
    const bool lines = kind && kind->headerVar;
    const int keyField = kind && kind->sitePos == 2 ? 2 : 1;
    hide = false;  // the last record counts whether deleted or not
    if (cut) {
      a.goTo(cutRecord);
      const Value key = a.fieldGet(keyField);
      if (!(lines && !rt::isEmpty(into) && rt::compareValues(into, key) <= 0)) into = key;
    } else if (!(lines && !rt::isEmpty(into))) {
      a.setOrder(1);
      a.goBottom();
      into = a.eof() ? Value() : a.fieldGet(keyField);
    }
  }
  if (cut)
    screen::box("Figyelem !", d.title() + ": " + std::to_string(visitLimit) +
                                  " rekord után a továbbítás megállt.|A többit a következő adattovábbítás küldi.");
  areas.close(area);
  return allWritten;
}

namespace detail {
void setVisitLimit(int records) { visitLimit = records > 0 ? records : kMaxVisited; }
}  // namespace detail

void DATAEXP_1(const Value& arg) {
  const bool withArg = !rt::isEmpty(arg);
  FILESMUSZ();
  rt::PrivateScope scope;
  Value& from = scope.declare("dDatum0", Value(rt::Date()));
  Value& to = scope.declare("dDatum", Value(rt::Date()));

  int mode = 2;
  if (!withArg) {
    mode = screen::chooseBox(
        arr({arr({Value("Részleges adattovábbítás")}), arr({Value("Teljeskörű adattovábbítás")}),
             arr({Value("Adattovábbítás ismétlés")}), arr({Value("Adattovábbítás időszakra")})}),
        arr({Value("A legutolsó továbbítás utáni adatok elküldése"), Value("Valamennyi forgalmi adat továbbítása"),
             Value("Adattovábbítás megismétlése egy zárástól kezdődően"), Value("Adattovábbítás egy adott időszakra")}),
        Value("Adattovábbítás a központba"), Value(1),
        arr({Value(9), Value(20), Value(14), Value(58), Value(), Value(true), Value(3), Value(1), Value::number(-1.0, 1)}));
    screen::close();
  }
  if (mode <= 0) return;
  if (!DIR_VAN(kForwardFolder)) return;

  const Value muszak = util::varValue("muszak");
  Value logNo;
  // A log that cannot be opened has been reported by the table routine: nothing to record in.
  if (!DBSELECT(muszak, Value(true), Value(1), Value(), &logNo)) return;
  table::WorkAreas& areas = table::workAreas();
  const int logArea = static_cast<int>(logNo.numberOr(areas.current()));
  const int logFields = areas.area(logArea)->fieldCount();
  Value previous = Value::array(std::vector<Value>(static_cast<size_t>(logFields)));
  Value next = Value::array(std::vector<Value>(static_cast<size_t>(logFields)));
  auto log = [&]() -> table::WorkArea& { return *areas.area(logArea); };
  auto fields = [&](Value& into) {
    for (int i = 1; i <= logFields; ++i) into.asArray()->items[static_cast<size_t>(i - 1)] = log().fieldGet(i);
  };
  auto element = [&](const Value& a, int i) -> Value {
    return i >= 1 && i <= logFields ? a.asArray()->items[static_cast<size_t>(i - 1)] : Value();
  };
  auto closeLog = [&] { areas.close(logArea); };

  if (mode == 1) {
    log().setOrder(1);
    log().goBottom();
    if (!log().eof()) fields(previous);
  } else if (mode == 2) {
    if (screen::box("Másolás !", "Valamennyi adatot továbbítani kívánja ?", "IN") != "I") return closeLog();
  } else if (mode == 3) {
    log().setOrder(1);
    log().goBottom();
    if (!log().eof()) fields(next);
    DescView view(muszak);
    view.setTitle("Továbbítás kezdő elemének kiválasztása");
    const Value colour(rt::macroBlock("{||IIF(Deleted(),{1,2},{3,4})}"));
    areas.select(logArea);
    log().goBottom();  // the browse opens on the last transfer
    const Value picked = rt::callFunction(
        "KODBROWSE", {view.value(), arr({Value(0), Value(0), Value(24), Value(79), Value(), Value(true), Value(3), Value(1)}),
                      arr({Value("Továbbítás kezdő elemének kiválasztása"), Value(WMG("KV"))}),
                      arr({Value(1), Value(13), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7), Value(8),
                           Value(9), Value(10), Value(11)}),
                      Value(1), Value(2), Value(), Value::array(std::vector<Value>(12, colour)), Value(), Value(), Value(),
                      Value(), Value(logArea), Value::array(std::vector<Value>(12, Value(false)))});
    areas.select(logArea);
    if (gui::lastKey() == 27 || !picked.isArray() || picked.asArray()->size() == 0 || log().eof()) return closeLog();
    fields(previous);
    auto& p = previous.asArray()->items;
    for (int end : {3, 5, 7, 9, 11, 15})
      if (end <= logFields) p[static_cast<size_t>(end - 1)] = p[static_cast<size_t>(end - 2)];
  } else {
    // The period form.
    screen::open(arr({Value(10), Value(22), Value(14), Value(55), Value(), Value(true), Value(3), Value(1)}),
                 Value("Időszak megadás"), Value(WMG("KJ")), Value(true));
    screen::write(2, 2, "Időszak :");
    const Value getList = Value::array();
    scope.declare("GetList", getList);
    auto slot = [](Value* v) {
      return Value(rt::CodeBlock::fromFunction([v](rt::Args b) {
        if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
        return *v;
      }));
    };
    auto empty = [](const Value& v) { return !v.isDate() || v.asDate().empty(); };
    const Value fromValid(rt::CodeBlock::fromFunction([&](rt::Args) { return Value(!empty(from)); }));
    const Value toValid(rt::CodeBlock::fromFunction([&](rt::Args) {
      return Value(!empty(to) && (empty(from) || !(to.asDate() < from.asDate())));
    }));
    bool ok = false;
    for (;;) {
      getList.asArray()->items.clear();
      getList.asArray()->items.push_back(util::callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(2), Value(12), Value(), fromValid, slot(&from), Value("dDatum0")}));
      getList.asArray()->items.push_back(util::callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(2), Value(24), Value(), toValid, slot(&to), Value("dDatum")}));
      util::callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array(std::vector<Value>(2, Value("ZDATUM")))});
      if (!rt::functionExists("READMODALR")) break;
      const int key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
      if (key == 27) break;
      if (key != 3) continue;
      util::callIfExists("GET_ELL");
      if (empty(to)) {
        screen::box("", "Töltse ki a dátumokat !");
        continue;
      }
      ok = true;
      break;
    }
    getList.asArray()->items.clear();
    util::callIfExists("HELPCLOSE");
    screen::close();
    if (!ok) return closeLog();
  }

  screen::open(arr({Value(3), Value(5), Value(21), Value(74), Value(), Value(true), Value(3), Value(1)}),
               Value("Adattovábbítás"), Value(WMG("K")), Value(true));
  TOVABBBOX();
  auto escaped = [] {
    takeWaitingKey();
    return TBEFEJ();
  };
  bool written = true;
  struct Pass {
    const char* var;
    int slot;
    bool test;
  };
  if (!withArg) {
    for (const Pass& p : {Pass{"szlafej", 3, true}, Pass{"szlatet", 3, true}, Pass{"bszfej", 5, true},
                          Pass{"bsztet", 5, false}, Pass{"forg", 11, true}}) {
      written = TOVABBIT1(util::varValue(p.var), element(previous, p.slot), &next, p.slot <= logFields ? p.slot : 0) && written;
      if (p.test && escaped()) return closeLog();
    }
  }
  TOVABBIT1(util::varValue("raktar"), Value(0), nullptr, 0);
  if (escaped()) return closeLog();
  screen::close();
  // A transfer whose files are not all there is not one: the next run sends it again.
  if (!written) return closeLog();

  // The log record, each value made to fit its field whole.
  std::vector<table::FieldDef> defs = log().structure();
  std::vector<std::pair<int, Value>> puts;
  std::string unfit;
  auto put = [&](int pos, const Value& v) {
    if (pos > logFields) return;
    Value fitted;
    if (!fitField(defs[static_cast<size_t>(pos - 1)], v, fitted)) unfit += "|" + defs[static_cast<size_t>(pos - 1)].name + ": " + DATATOSTR(v);
    else if (!fitted.isNil()) puts.emplace_back(pos, fitted);
  };
  for (int t : {3, 5, 7, 9, 11}) {
    if (!rt::isEmpty(element(previous, t))) put(t - 1, element(previous, t));
    put(t, element(next, t));
  }
  if (!unfit.empty()) {
    screen::box("Hiba !", "Az érték nem fér a továbbítási napló mezőjébe:" + unfit);
    return closeLog();
  }
  areas.select(logArea);
  if (DB_IO(Value(logArea), DBIO_APPEND)) {
    table::WorkArea& w = log();
    w.fieldPut(1, Value::number(static_cast<double>(w.recNo()), 0));
    for (const auto& [pos, v] : puts) w.fieldPut(pos, v);
    if (logFields >= 12) w.fieldPut(12, Value::number(1, 0));
    if (logFields >= 13) w.fieldPut(13, Value(rt::clock::today()));
    DB_IO(Value(logArea), DBIO_COMMIT);
    DB_IO(Value(logArea), DBIO_UNLOCK);
  }
  closeLog();
}

VAB_REGISTER(exchange_branch_period_export) {
  using rt::Args;
  rt::registerEntryPoint("DATAEXP_1", [](Args a) { DATAEXP_1(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("TOVABBIT1", [](Args a) {
    Value values = a[3];
    return Value(TOVABBIT1(a[1], a[2], values.isArray() ? &values : nullptr, static_cast<int>(a[4].numberOr(0))));
  }, 1, 4);
  rt::registerFunction("CKIREND", [](Args a) {
    return Value(CKIREND(a[2].stringOr(""), static_cast<int>(a[3].numberOr(1)), a[4]));
  }, 2, 4);
  rt::registerFunction("NEMBERTRAK", [](Args a) { return Value(NEMBERTRAK(a[1].stringOr(""), a[2])); }, 1, 2);
}

}  // namespace vab::branch
