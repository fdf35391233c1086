// The criteria windows of the item lists: the item criteria of invoices, customer orders,
// incoming supplies and own orders, and the report criteria of the same four, which reach the
// header, the partner and the article of each line. Also the exact-group setting of the reports,
// the further-table questions of the lists and the item type of an invoice line.
#include "reports/doclists/item_criteria.h"

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/item_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using namespace item_detail;
using rt::Args;
using rt::Value;
namespace pub = rt::publics;

namespace {

struct Criteria {
  std::vector<Value> fields, specs;
  void add(Value field, Value spec = {}) {
    fields.push_back(std::move(field));
    specs.push_back(std::move(spec));
  }
};

Value fieldNo(int n) { return Value(n); }
Value header(const Value& head, int f) { return arr({head, Value(1), Value(f)}); }
Value partnerOf(const Value& head, int k, int f) { return arr({head, Value(1), arr({pub::get("partner"), Value(k), Value(f)})}); }
Value article(int f) { return arr({pub::get("agtor"), Value(3), Value(f)}); }

Value itemWindow(int top, int bottom, int right) {
  return arr({Value(top), Value(0), Value(bottom), Value(right), Value(), Value(true), arr({Value(-14), Value(0)}), Value(1)});
}
Value reportWindow(int top, int left, int right) {
  return arr({Value(top), Value(left), Value(12), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// The item table current (shared, order 1) for the field tests, the caller's area back after.
Value runCriteria(const char* descName, const Value& window, const std::string& title, Criteria& c, int width,
                  const std::function<void(Criteria&)>& adjust = {}) {
  CurrentAreaBack back;
  const Value desc = pub::get(descName);
  DBSELECT(desc, Value(false), Value(1));
  if (adjust) adjust(c);
  return criteriaWindow(desc, window, title, arr(c.fields), arr(c.specs), width);
}

// The code tables the report checks may have opened, closed after the window.
void closeCheckTables(bool currency) {
  std::vector<const char*> names{"orszag", "megye", "fizmod", "meegys"};
  if (currency) names.push_back("deviza");
  for (const char* n : names) {
    const Value d = util::varValue(n);
    if (TableDesc::isDescriptor(d)) DB_IO(d, DBIO_CLOSE);
  }
}

// The article lines every report offers: code, name, group (exact by CSOPEXACT), unit.
void articleLines(Criteria& c, int codeField) {
  c.add(fieldNo(codeField), single(articleCheck()));
  c.add(article(2));
  c.add(article(8), arr({Value(true), groupCheck(), Value("@!"), Value(), Value(), Value(), CSOPEXACT()}));
  c.add(article(3), single(unitCheck(), Value("@!")));
}

}  // namespace

Value SZLAT_LEV2() {
  VAB_PROC("SZLAT_LEV2");
  Criteria c;
  for (int f = 1; f <= 6; ++f) c.add(fieldNo(f), f == 3 ? range(articleCodeCheck()) : range());
  c.add(columnOf("SzlaFoSp", 9), rangeKey("KERAR"));
  c.add(columnOf("SzlaFoSp", 10), rangeKey("TERT"));
  const std::string title = byLanguage("Számlatételek leválogatása", "Rechungspostenselektion", "Invoice items selection");
  return runCriteria("szlatet", itemWindow(2, 12, 50), title, c, 26, [](Criteria& c) {
    if (const int n = fieldHere("TMEGJ"); n > 0) c.add(fieldNo(n));
    if (const int n = fieldHere("STRAKTAR"); n > 0) c.add(fieldNo(n), range(siteCheck()));
    if (pub::get("lEgzaktAr").logicalOr(false)) c.add(fieldNo(8), range());
    if (const int n = fieldHere("TNETTO"); n > 0) {
      c.add(fieldNo(n), range());
      c.add(fieldNo(fieldHere("TAFA")), range());
    }
    c.add(arr({Value("Szla/Me./Ért.j."), block([] { return Value(SZLATTIP()); }, "{||SzlaTTip()}"), Value("C")}),
          arr({Value(), letterCheck(), Value("!")}));
  });
}

Value RENDT_LEV2() {
  VAB_PROC("RENDT_LEV2");
  Criteria c;
  for (int f = 1; f <= 6; ++f) c.add(fieldNo(f), f == 3 ? range(articleCodeCheck()) : range());
  c.add(columnOf("RendtetFoSp", 8), rangeKey("KERAR"));
  c.add(columnOf("RendtetFoSp", 9), rangeKey("TERT"));
  c.add(fieldNo(7), range());
  c.add(columnOf("RendtetFoSp", 11), rangeKey("SZME"));
  c.add(columnOf("RendtetFoSp", 12), rangeKey("SZMERT"));
  const std::string title = byLanguage("Rendeléstételek leválogatása", "Bestellungspostenselektion", "Order items selection");
  return runCriteria("rendtet", itemWindow(1, 10, 55), title, c, 35);
}

Value BSZT_LEV2() {
  VAB_PROC("BSZT_LEV2");
  Criteria c;
  for (int f = 1; f <= 5; ++f) c.add(fieldNo(f), f == 3 ? range(articleCodeCheck()) : range());
  c.add(columnOf("BSzTetFoSp", 6), rangeKey("DERT"));
  c.add(columnOf("BSzTetFoSp", 7), rangeKey("FTERT"));
  c.add(fieldNo(6), range());
  const std::string title =
      byLanguage("Beszállító tételek leválogatása", "Einlieferungspostenselektion", "Incoming supplies items selection");
  return runCriteria("Bsztet", itemWindow(1, 9, 55), title, c, 35, [](Criteria& c) {
    if (const int n = fieldHere("BTRAKTAR"); n > 0) c.add(fieldNo(n), range(siteCheck()));
  });
}

Value SRENDT_LEV2() {
  VAB_PROC("SRENDT_LEV2");
  Criteria c;
  for (int f = 1; f <= 5; ++f) c.add(fieldNo(f), f == 3 ? range(articleCodeCheck()) : range());
  c.add(columnOf("SrendtetFoSp", 7), rangeKey("TERT"));
  c.add(fieldNo(6), range());
  const std::string title =
      byLanguage("Saját rendeléstételek leválogatása", "Eigene Bestellungspostenselektion", "Own order items selection");
  return runCriteria("Srendtet", itemWindow(1, 9, 55), title, c, 35);
}

Value SZLAT_KIM2() {
  VAB_PROC("SZLAT_KIM2");
  const Value head = pub::get("szlafej");
  Criteria c;
  c.add(header(head, 23), range(siteCheck()));
  for (int f : {2, 3, 4}) c.add(header(head, f), range());
  c.add(header(head, 5), single(partnerCheck()));
  c.add(partnerOf(head, 5, 3));
  c.add(partnerOf(head, 5, 4), single(countryCheck(), Value("@!")));
  c.add(partnerOf(head, 5, 5), single(countyCheck(), Value("@!")));
  c.add(partnerOf(head, 5, 14));
  c.add(header(head, 6), single(partnerCheck()));
  c.add(header(head, 10), single(paymentModeCheck(), Value("@!")));
  articleLines(c, 3);
  for (int f : {4, 5, 6}) c.add(fieldNo(f), range());
  c.add(columnOf("SzlaFoSp", 9), rangeKey("KERAR"));
  c.add(columnOf("SzlaFoSp", 10), rangeKey("TERT"));
  c.add(columnOf("SzlaFoSp", 17), range(Value(), Value("9999.99"), Value("EVHO")));
  c.add(header(head, 19), single(currencyCheck(), Value("@!")));
  const std::string title = byLanguage("Kimutatás az értékesítésről", "Verkaufsbericht", "Sales report");
  const Value r = runCriteria("szlatet", reportWindow(0, 9, 69), title, c, 35, [](Criteria& c) {
    // The line's own warehouse stands for the invoice's site.
    if (const int n = fieldHere("STRAKTAR"); n > 0) c.fields[0] = fieldNo(n);
  });
  closeCheckTables(false);
  return r;
}

Value RENDT_KIM2() {
  VAB_PROC("RENDT_KIM2");
  const Value head = pub::get("rendfej");
  Criteria c;
  c.add(header(head, 1), range(siteCheck()));
  for (int f : {3, 8}) c.add(header(head, f), range());
  c.add(header(head, 6), single(partnerCheck()));
  c.add(partnerOf(head, 6, 3));
  c.add(partnerOf(head, 6, 4), single(countryCheck(), Value("@!")));
  c.add(partnerOf(head, 6, 5), single(countyCheck(), Value("@!")));
  c.add(partnerOf(head, 6, 14));
  c.add(header(head, 7), single(partnerCheck()));
  c.add(header(head, 9), single(paymentModeCheck(), Value("@!")));
  articleLines(c, 3);
  for (int f : {4, 5}) c.add(fieldNo(f), range());
  c.add(columnOf("RendFoSp", 14), rangeKey("TERT"));
  c.add(fieldNo(7), range());
  c.add(columnOf("RendFoSp", 8), rangeKey("SZME"));
  c.add(columnOf("RendFoSp", 15), rangeKey("SZMERT"));
  c.add(columnOf("RendFoSp", 16), range(Value(), Value("9999.99"), Value("EVHO")));
  c.add(columnOf("RendFoSp", 17), range(Value(), Value("9999.99"), Value("EVHO")));
  c.add(header(head, 15), single(currencyCheck(), Value("@!")));
  const std::string title = byLanguage("Kimutatás a megrendelésekről", "Bestellungsbericht", "Order report");
  const Value r = runCriteria("rendtet", reportWindow(0, 7, 70), title, c, 35);
  closeCheckTables(false);
  return r;
}

Value BSZT_KIM2() {
  VAB_PROC("BSZT_KIM2");
  const Value head = pub::get("bszfej");
  Criteria c;
  c.add(header(head, 1), range(siteCheck()));
  for (int f : {4, 8}) c.add(header(head, f), range());
  c.add(header(head, 6), single(currencyCheck(), Value("@!")));
  c.add(header(head, 5), single(partnerCheck()));
  c.add(partnerOf(head, 5, 3));
  c.add(partnerOf(head, 5, 4), single(countryCheck(), Value("@!")));
  c.add(partnerOf(head, 5, 5), single(countyCheck(), Value("@!")));
  articleLines(c, 3);
  for (int f : {4, 5}) c.add(fieldNo(f), range());
  c.add(columnOf("BSzTetFoSp", 6), rangeKey("DERT"));
  c.add(columnOf("BSzTetFoSp", 7), rangeKey("FTERT"));
  c.add(columnOf("BSzTetFoSp", 8), range(Value(), Value("9999.99"), Value("EVHO")));
  const std::string title = byLanguage("Kimutatás a beszállításokról", "Einlieferungsbericht", "Incoming supplies report");
  const Value r = runCriteria("bsztet", reportWindow(2, 7, 70), title, c, 35, [head](Criteria& c) {
    if (const int n = fieldHere("BTRAKTAR"); n > 0) c.fields[0] = fieldNo(n);
    // The order and contract numbers, where the supply header table open in this task has them.
    const int area = table::workAreas().areaOf(TableDesc(head).file());
    table::WorkArea* wa = area > 0 ? table::workAreas().area(area) : nullptr;
    if (const int n = wa ? wa->fieldPos("BRENDSZAM") : 0; n > 0) {
      c.add(header(head, n), range());
      c.add(header(head, n + 1), range());
    }
  });
  closeCheckTables(true);
  return r;
}

Value SRENDT_KIM2() {
  VAB_PROC("SRENDT_KIM2");
  const Value head = pub::get("srendfej");
  Criteria c;
  for (int f : {3, 7}) c.add(header(head, f), range());
  c.add(header(head, 6), single(partnerCheck()));
  c.add(partnerOf(head, 6, 3));
  c.add(partnerOf(head, 6, 4), single(countryCheck(), Value("@!")));
  c.add(partnerOf(head, 6, 5), single(countyCheck(), Value("@!")));
  c.add(header(head, 8), single(paymentModeCheck(), Value("@!")));
  articleLines(c, 3);
  for (int f : {4, 5}) c.add(fieldNo(f), range());
  c.add(columnOf("SRendFoSp", 13), rangeKey("TERT"));
  c.add(fieldNo(6), range());
  c.add(columnOf("SRendFoSp", 7), rangeKey("SZME"));
  const std::string title =
      byLanguage("Kimutatás a saját megrendelésekről", "Bericht über eigenen Bestellungen", "Own orders report");
  const Value r = runCriteria("srendtet", reportWindow(3, 7, 70), title, c, 35);
  closeCheckTables(false);
  return r;
}

Value CSOPEXACT() {
  // The marker file makes every installation's group criteria exact; without it the firm decides.
  if (VANFILE("ACSOPEX.TXT")) return Value(true);
  const std::string firm = pub::get("FelhNev").stringOr("");  // as stored, no case folding
  return firm.starts_with("K") ? Value(true) : Value();
}

Value LEKMMG2(const Value& code, Value* table) {
  struct Question {
    const char *table, *hu, *de, *en;
  };
  static const Question kQuestions[] = {
      {"AGTOR", "Árutörzs", "Wollen Sie auch laut Artikeldaten wählen ?", "Select article aspects as well ?"},
      {"SZLAFEJ", "Számlafej", "Wollen Sie auch laut Rechnungskopfdaten wählen ?", "Select invoice header aspects as well ?"},
      {"PARTNER", "Partnertörzs", "Wollen Sie auch laut Kundendaten wählen ?", "Select customer aspects as well ?"},
      {"RENDFEJ", "Rendelésfej", "Wollen Sie auch laut Bestellungskopdaten wählen ?", "Select order header aspects as well ?"},
      {"BSZFEJ", "Szállítófej", "Wollen Sie auch laut Lieferantendaten wählen ?", "Select waybill aspects as well ?"},
      {"SRENDFEJ", "Saját rendelésfej", "Wollen Sie auch laut Bestellungskopdaten wählen ?",
       "Select own order header aspects as well ?"},
      {"AGTOR", "További árutörzs", "Wollen Sie auch mehr Artikeldaten wählen ?", "Select even more article aspects as well ?"},
      {"PARTNER", "További partnertözs", "Wollen Sie auch mehr Kundendaten wählen ?",
       "Select even more customer aspects as well ?"},
      {"PARTNER", "SUTU partner mező", "Wollen Sie auch laut SUTU Kundendaten wählen ?",
       "Select SUTU customer aspects as well ?"},
  };
  if (!code.isNumeric()) return {};
  const double n = code.asNumber();
  if (n < 1 || n > 9 || n != static_cast<int>(n)) return {};
  const Question& q = kQuestions[static_cast<int>(n) - 1];
  if (table) *table = Value(q.table);
  return Value(byLanguage((std::string(q.hu) + " szempontokat is meg akar adni ?").c_str(), q.de, q.en));
}

std::string SZLATTIP() {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->fieldCount() < 5) return "SZ";
  if (wa->fieldGet(4).numberOr(0) < 0) return "MJ";
  if (wa->fieldGet(5).numberOr(0) < 0) return "ÉJ";
  return "SZ";
}

VAB_REGISTER(doclists_item_criteria) {
  // The placement of the item criteria is taken and not used: the item window is always first.
  rt::registerFunction("SZLAT_LEV2", [](Args) { return SZLAT_LEV2(); }, 0, 1);
  rt::registerFunction("RENDT_LEV2", [](Args) { return RENDT_LEV2(); }, 0, 1);
  rt::registerFunction("BSZT_LEV2", [](Args) { return BSZT_LEV2(); }, 0, 1);
  rt::registerFunction("SRENDT_LEV2", [](Args) { return SRENDT_LEV2(); }, 0, 1);
  rt::registerFunction("SZLAT_KIM2", [](Args) { return SZLAT_KIM2(); }, 0, 0);
  rt::registerFunction("RENDT_KIM2", [](Args) { return RENDT_KIM2(); }, 0, 0);
  rt::registerFunction("BSZT_KIM2", [](Args) { return BSZT_KIM2(); }, 0, 0);
  rt::registerFunction("SRENDT_KIM2", [](Args) { return SRENDT_KIM2(); }, 0, 0);
  rt::registerFunction("CSOPEXACT", [](Args) { return CSOPEXACT(); }, 0, 0);
  rt::registerFunction("LEKMMG2", [](Args a) {
    Value* table = a.count() >= 2 ? &a.ref(2) : nullptr;
    return LEKMMG2(a[1], table);
  }, 1, 2, true);
  rt::registerFunction("SZLATTIP", [](Args) { return Value(SZLATTIP()); }, 0, 0, true);
}

}  // namespace vab::doclists
