#include "master/articles/stock_sites.h"

#include <iterator>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/articles/turnover.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::articles {

using rt::Value;

namespace {

Value row(const std::string& label, const std::string& value) { return Value::array({Value(label), Value(value)}); }
std::string label(const std::string& text) { return rt::padr(text, 20); }
std::string quantity(double q) { return rt::str(q, 11, 2); }
std::string fieldText(const Value& v) {
  if (v.isNumeric()) return rt::strDefault(v.asNumeric());
  return v.stringOr("");
}

Value articleCode() {
  Value aGet;
  if (!rt::findVar("aGet", aGet) || !aGet.isArray() || aGet.asArray()->size() < 1) return Value("");
  return aGet.asArray()->at(1);
}

// The foreign article master is another system's file, not a table of the data directory, so its
// field names stand here rather than in the dictionary.
constexpr const char* kForeign[] = {"BESTAND_LA", "BESTAND_AU", "BESTAND_BE", "VERPACKUNG"};
constexpr const char* kForeignLabels[] = {"Aktuális készlet", "Vevői megrendelés", "Száll.megrendelés", "Csomagolási egység"};

// The foreign article master, when this installation keeps one and its file is on the path.
bool foreignRows(const Value& code, std::vector<Value>& rows) {
  if (!util::logicalIfExists("LAARTST", {}, false) || FILEPATH("AARTST.DBF").empty()) return false;
  IndexSpec byCode;
  byCode.name = "AARTST_R";
  byCode.key = "Left(ARTIKEL,25)";
  byCode.title = Value("Cikkszám");
  TableHead head;
  head.file = "AARTST";
  head.title = "Idegen cikktörzs";
  const Value aartst = makeDescriptor(head, {}, {}, {byCode});
  if (!DBSELECT(aartst, Value(false), Value(1))) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (wa && wa->seek(code, false)) {
    for (size_t i = 0; i < std::size(kForeign); ++i) {
      const Value v = wa->fieldPos(kForeign[i]) > 0 ? wa->fieldGet(kForeign[i]) : Value();
      // The packaging unit is set off by two blanks.
      rows.push_back(row(label(kForeignLabels[i]), (i == 3 ? "  " : "") + fieldText(v)));
    }
  } else {
    rows.push_back(row("Cikkszám nem található !", quantity(0)));
  }
  return true;
}

// The article's stock per site, the total first; false when the stock service is not there.
bool siteRows(const Value& code, std::vector<Value>& rows) {
  const Value total = callOrSay("AKTKESZ", {Value(0), code, Value(true), Value(false)}, "Készletek helye");
  if (!total.isNumeric()) return false;
  if (total.asNumber() == 0) {
    rows.push_back(row("Nincs készlet az áruból", quantity(0)));
    return true;
  }
  rows.push_back(row(label("Összes készlet"), quantity(total.asNumber())));
  if (!DBSELECT(rt::publics::get("tphely"), Value(false), Value(1))) return true;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return true;
  for (wa->goTop(); !wa->eof(); wa->skip()) {
    if (wa->deleted()) continue;
    const Value site = wa->fieldGet(1);
    const double q = rt::callFunction("AKTKESZ", {site, code, Value(true), Value(false)}).numberOr(0);
    if (q != 0) rows.push_back(row(label(wa->fieldGet(2).stringOr("")), quantity(q)));
  }
  return true;
}

}  // namespace

void KMUTAT(int mode) {
  if (mode <= 1) return;
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  const Value code = articleCode();
  std::vector<Value> rows;
  std::string title, heading;
  if (foreignRows(code, rows)) {
    title = "Külföldi cikktörzs";
    heading = "Cikktörzs adatok";
  } else {
    rows.clear();
    if (!siteRows(code, rows)) {
      areas.select(caller);
      return;
    }
    title = "Készletek helye";
    heading = "Készlet adatok";
  }
  const Value win = Value::array({Value(10), Value(20), Value(23), Value(79), rt::callFunction("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  rt::callFunction("BVALASZT", {win, Value::array({Value(title), rt::callFunction("WMG", {Value("KP")})}), Value::array(std::move(rows)),
                                Value::array({Value(heading), Value("Mennyiség")}), Value(true)});
  areas.select(caller);
}

VAB_REGISTER(articles_stock_sites) {
  rt::registerFunction("KMUTAT", [](rt::Args a) {
    KMUTAT(static_cast<int>(a[1].numberOr(0)));
    return Value();
  }, 0, 1);
}

}  // namespace vab::articles
