// The discount report over the invoice headers: the criteria (performance date, site, invoice
// number, each a range), the sort order, the query into a work table, one browse of the invoices
// with their nominal net value, their net value after the discounts and the discount, totalled.
// The title is this window's own; the work table goes however the browse ends.
#include "reports/evaluations/discount_report.h"

#include <optional>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "reports/evaluations/item_evaluation.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::evaluations {

using rt::Args;
using rt::Value;
using util::callIfExists;
namespace pub = rt::publics;
namespace common = lookup::common;

namespace {

constexpr const char* kTitle = "Árengedmény-kimutatás";
constexpr const char* kPicture = "9999999999";

using util::arr;

// The last document's sums, kept for the window.
struct DocumentSums {
  std::string number = std::string(8, ' ');
  bool any = false;
  double discounted = 0, nominal = 0;
};
rt::PerTask<DocumentSums> gSums;

table::WorkArea* areaOf(const Value& desc) {
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  callIfExists("DBNYIT_1", {desc});
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  return n > 0 ? table::workAreas().area(n) : nullptr;
}

// Line and header table of the document kind the current work area shows.
struct Tables {
  Value header, lines;
};
Tables tablesHere() {
  table::WorkArea* cur = table::workAreas().currentArea();
  const bool notes = cur && rt::upper(cur->alias()).starts_with("SZAL");
  return notes ? Tables{pub::get("szallfej"), pub::get("szalltet")} : Tables{pub::get("szlafej"), pub::get("szlatet")};
}

void sumDocument(DocumentSums& s, const std::string& number) {
  s.discounted = s.nominal = 0;
  const Tables t = tablesHere();
  for (const char* art : {"agtor", "agtor1"}) areaOf(pub::get(art));
  table::WorkArea* lines = areaOf(t.lines);
  table::WorkArea* header = areaOf(t.header);
  if (!lines || !header) return;
  // The lines follow their articles for the line arithmetic, for this read only.
  const bool related = lines->relations().empty();
  if (related)
    for (const char* art : {"agtor", "agtor1"})
      if (const Value d = pub::get(art); TableDesc::isDescriptor(d))
        if (const int child = table::workAreas().areaOf(TableDesc(d).alias()); child > 0 && child != lines->number())
          lines->addRelation(child, "CIKKSZAM");
  struct Unrelate {
    table::WorkArea* lines;
    bool on;
    ~Unrelate() {
      if (on) lines->clearRelations();
    }
  } unrelate{lines, related};

  table::workAreas().select(header->number());
  header->setOrder(1);
  if (!header->seek(Value(number)) || header->eof()) return;
  const double discount = callIfExists("SZF_ENG").numberOr(0);
  table::workAreas().select(lines->number());
  lines->setOrder(1);
  lines->seek(Value(number));
  const std::string key(rt::rtrim(number));
  double discounted = 0, nominal = 0;
  for (; !lines->eof() && rt::rtrim(lines->fieldGet(1).stringOr("")) == key; lines->skip(1)) {
    if (lines->deleted() || lines->fieldGet(4).numberOr(0) == 0) continue;
    discounted = rt::money::add(discounted, prices::NETAR());
    nominal = rt::money::add(nominal, nominalLineNet());
  }
  if (discount != 0) discounted = rt::money::percentOff(discounted, discount);
  s.discounted = discounted;
  s.nominal = nominal;
}

}  // namespace

double nominalLineNet() {
  const Value given = rt::functionExists("NETAR_K") ? rt::callFunction("NETAR_K") : Value();
  if (given.isNumeric()) return given.asNumber();
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->eof()) return 0;
  bool domestic = true;
  prices::KEREKAR(&domestic);
  return rt::roundHalfAway(rt::money::times(a->fieldGet(4).numberOr(0), a->fieldGet(5).numberOr(0)), prices::lineDecimals(domestic));
}

void forgetDocumentSums() { gSums.mine() = DocumentSums{}; }

double SZLAOSSZSP(const std::string& number, int kind) {
  DocumentSums& s = gSums.mine();
  if (!s.any || s.number != number) {
    const CurrentAreaBack areaBack;
    std::optional<AreaPlaceBack> placeBack;
    if (table::WorkArea* cur = table::workAreas().currentArea()) placeBack.emplace(*cur);
    s.number = number;
    s.any = true;
    sumDocument(s, number);
  }
  const int places = prices::N_KEREK();
  return rt::roundHalfAway(kind == 1 ? s.discounted : s.nominal, places);
}

void ELADKIM() {
  VAB_PROC("ELADKIM");
  const Value desc = pub::get("szlafej");
  if (!TableDesc::isDescriptor(desc)) {
    common::say(txt("A lista táblája nincs meg: ", "Die Tabelle der Liste fehlt: ", "The list's table is missing: ") + "szlafej");
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("lVevoi", Value(true));
  forgetDocumentSums();
  if (TableDesc::isDescriptor(pub::get("agtor"))) DBSELECT(pub::get("agtor"), Value(false), Value(1));
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* header = table::workAreas().currentArea();
  if (!header) return;
  const int headerNo = header->number();
  header->goTop();
  const DeletedHidden hidden;
  const std::string root = doclists::nameRootNow();

  const Value fields = arr({Value(2), Value(23), Value(1)});
  const Value specs = arr({doclists::lineSpec(true), doclists::lineSpec(true), doclists::lineSpec(true)});
  const Value window = arr({Value(7), Value(16), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  const Criteria asked = askCriteria(desc, window, kTitle, fields, specs, 12, 35);
  const Value rows = asked.values;
  if (!rows.isArray() || rows.asArray()->size() == 0) {
    callIfExists("ABLAKZAR");
    return;
  }
  rt::assignVar("aFelt", rows);
  const std::string title = std::string(kTitle) + asked.heading;
  const Value order = doclists::askSortOrder(3);
  rt::assignVar("aSor", order);
  callIfExists("ABLAKZAR");

  table::workAreas().select(headerNo);
  doclists::PassTable pass;
  pass.q = doclists::runQuery(order, rows, root, fields, headerNo);
  table::workAreas().select(headerNo);
  if (pass.q.empty()) {
    doclists::sayNoData(pass.q);
    return;
  }
  const DescView view(desc);
  view.setTitle(title);

  auto value = [](const char* heading, int kind, const char* src) {
    return arr({Value(heading), common::block([kind] {
                  table::WorkArea* wa = table::workAreas().currentArea();
                  const std::string no = wa ? wa->fieldGet(1).stringOr("") : std::string();
                  const double v = kind == 0 ? SZLAOSSZSP(no, 2) - SZLAOSSZSP(no, 1) : SZLAOSSZSP(no, kind);
                  return VALTRANSFORM(Value::number(v), kPicture);
                }, src),
                Value("N")});
  };
  const Value nominal = value("Elm.nettó érték", 2, "{||VALTRANSFORM(SZLAOSSZSP(FieldGet(1),2),'9999999999')}");
  const Value discounted = value("Kedv.csökk.érték", 1, "{||VALTRANSFORM(SZLAOSSZSP(FieldGet(1),1),'9999999999')}");
  const Value discount =
      value("Kedvezmény", 0, "{||VALTRANSFORM(SZLAOSSZSP(FieldGet(1),2)-SZLAOSSZSP(FieldGet(1),1),'9999999999')}");
  const Value columns = arr({Value(1), Value(2), arr({pub::get("partner"), Value(5), Value(3)}), nominal, discounted, discount});
  const Value sums = arr({nominal, discounted, discount});
  const Value rmax = callIfExists("RMAXROW");
  const Value browseWindow =
      arr({Value(0), Value(0), rmax.isNumeric() ? rmax : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
  util::callOrSay("KODBROWSE", {view.value(), browseWindow, arr({Value(title), Value(WMG("K") + "," + LMG(3))}), columns, sums,
                                Value(), Value(), Value(), Value(false), Value(), Value(), doclists::viewAction("SZAMLAKARB", 1),
                                pass.q.area, callIfExists("MFILL", {columns}), Value(), Value(), Value(), Value(),
                                doclists::footerTotals(columns, sums, pass.q.area)},
                  txt("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
  table::workAreas().select(headerNo);
}

VAB_REGISTER(evaluations_discount_report) {
  rt::registerEntryPoint("ELADKIM", [](Args) { ELADKIM(); return Value(); }, 0, 0);
  rt::registerFunction("SZLAOSSZSP", [](Args a) {
    return Value::number(SZLAOSSZSP(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0))));
  }, 1, 2);
}

}  // namespace vab::evaluations
