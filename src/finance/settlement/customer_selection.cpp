// The customer side of the invoice selection: open sales invoices of SZLAFEJ, linked through
// KSZAMBAN, handed on to a bank document, a cash voucher, or the matching of existing ones.
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/settlement/amount_entry.h"
#include "finance/settlement/selection.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance::settle {

using rt::Args;
using rt::Value;
using namespace selection_detail;

namespace {

int devPos() { return static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0)); }

bool creditNote() { return field(7).stringOr("").starts_with("Jóváírás"); }

Side customerSide() {
  Side s{};
  s.frame = "SZLASEL";
  s.headVar = "szlafej";
  s.dir = "+";
  s.kind = "K";
  s.stateKey = "LKESZ";
  s.stateField = 13;
  s.workField = 16;
  s.perfDateField = 2;
  s.numberShownField = 1;
  s.stateNameField = 2;
  s.payerField = "FIZETOKOD";
  s.worksVar = "nWorks";
  s.idsVar = "cIds";
  s.worksJVar = "nWorksJ";
  s.idsJVar = "cIdsJ";
  s.resumeVar = "aSzSelVolt";
  s.totalsHook = "BOSSZIR";
  s.formName = "SZAMLAKARB";
  s.missingText = "Az értékesítési számlák táblája nem található !";
  s.title = [](const Call& c) {
    const std::string first = c.cTip == "B" ? (c.lJova ? "Vevőnek utalandó" : "Vevő utalására váró") : "Pénztárbizonylat kiállítására váró";
    return first + (c.lJova ? " jóváírás " : " értékesítési ") + "számlák";
  };
  s.paidTitle = [](const Call& c) {
    return std::string(c.cTip == "B" ? "Utalt összeg" : (c.lJova ? "Kifiz.összeg" : "Befiz.összeg"));
  };
  s.filter = [](const Call& c, const Value& nPartKodL) {
    const Value aKesz = c.aKesz, cFizkod = c.cFizkod;
    const bool modeTest = !nbmKind(cFizkod);
    const bool lJova = c.lJova;
    return blk([=](Args) {
      if (modeTest && !FIZMODVIZSG(cFizkod, 10)) return Value(false);
      return Value(AKESZVIZSG(aKesz, 13) && SKELLSZLA(lJova, nPartKodL));
    });
  };
  s.amount = [] { return KSZFIZFT(); };
  s.currency = []() -> Value {
    const int p = devPos();
    if (p <= 0) return {};
    return Value(std::string(rt::rtrim(field(p).stringOr(""))));
  };
  s.creditRow = creditNote;
  s.tailColumns = [](const Call&) {
    std::vector<Value> cols;
    const int width = static_cast<int>(util::callIfExists("SZLASELLEN").numberOr(0));
    if (width > 0)
      cols.push_back(arr({Value("Partner név és cím"),
                          blk([width](Args) { return util::callIfExists("PARTNEVCIM", {field(6), Value(width)}); }), Value("C")}));
    else
      cols.push_back(arr({Value("Vevő neve"), blk([](Args) { return partnerName(6); }), Value("C")}));
    cols.push_back(Value(4));
    cols.push_back(Value(10));
    cols.push_back(arr({Value("Állapot"), blk([](Args) { return stateName(field(13), 2); }), Value("C")}));
    cols.push_back(Value(3));
    return cols;
  };
  s.orders = [](const Call&, std::vector<Value>& keys, std::vector<Value>& names) {
    keys = {blk([](Args) { return field(1); }), blk([](Args) { return Value(rt::padr(partnerName(6).stringOr(""), 40)); }),
            blk([](Args) { return field(12); })};
    names = {Value("Számlaszám"), Value("Vevő neve"), Value("Számla összege")};
  };
  s.startOrder = [](const Call&) { return 1; };
  s.sideKeys = [](const Call& c, std::vector<std::pair<int, Value>>& keys, std::string& help, const Value&) {
    const bool kuzab = firmBegins("KUZAB");
    const bool inBankForm = VOLTPROC(Value("BBIZ_KARB"));
    const Value rounding = blk([](Args) { return SZSELKEREK(util::varValue("cDev")), Value(); });
    if (kuzab) {
      keys.emplace_back(-5, blk([](Args) { return util::callOrSay("KOMPINDIT", {field(6)}, "A kompenzálás"); }));
      help += ",F6:Kompenzál";
    }
    if (c.lSzkAll) {
      keys.emplace_back(-8, blk([](Args) { return util::callOrSay("SZK", {field(1), Value("+")}, "A készültség beállítása"); }));
      help += ",F9:Készülts.áll";
    } else {
      keys.emplace_back(-8, blk([](Args) { return util::callOrSay("BORITPR", {field(6)}, "A boríték nyomtatás"); }));
      help += ",F9:Boríték";
    }
    help += ",F8:Rendezettség,F7:Partnerkód javítás";
    if (!c.lJova && inBankForm) {
      keys.emplace_back(kuzab ? -4 : -5, rounding);
      help += kuzab ? ",F5:Kerekítés" : ",F6:Kerekítés";
    }
  };
  s.handOver = [](const Call& c, const std::vector<Value>& data, const Value& cFizmod, const Value& aKellFt) -> Value {
    const Value cDev = util::varValue("cDev");
    if (!c.cFizkod.isNil()) {
      if (c.cTip == "B") {
        std::vector<Value> d = data;
        d.push_back(aKellFt);
        return util::callOrSay("BBIZ_KARB", {Value(0), Value(1), arr(d), Value("S"), Value(true), Value(c.lJova)},
                               "A bankbizonylat rögzítése");
      }
      const Value kind(creditNote() ? "K" : "B");
      return util::callOrSay("PTAR_KARB", {Value(0), Value(1), kind, arr({Value("B"), data[1], data[2], data[3], data[4]})},
                             "A pénztárbizonylat rögzítése");
    }
    const bool credit = creditNote();
    if (c.cTip == "B")
      return util::callOrSay("BB_PONT", {cFizmod, data[1], data[3], data[4], Value(credit ? "-" : "+"), Value("K"), cDev},
                             "A bankbizonylatok összerendelése");
    return util::callOrSay("PB_PONT", {cFizmod, data[1], data[3], data[4], Value(credit ? "K" : "B"), Value("K"), cDev},
                           "A pénztárbizonylatok összerendelése");
  };
  return s;
}

}  // namespace

double KSZFIZFT() {
  const int p = devPos();
  const bool lDev = p > 0 && !rt::isEmpty(field(p + 2));
  double amount = lDev ? field(p + 2).numberOr(0) : field(12).numberOr(0);
  const Value advance = util::callIfExists("ELOSZSZAM");
  if (!rt::isEmpty(advance)) {
    const Value part = util::callIfExists("ELOSZOSSZ", {advance, Value(lDev)});
    if (!rt::isEmpty(part)) amount = rt::money::sub(amount, part.numberOr(0));
  }
  return amount;
}

bool SKELLSZLA(bool lJova, const Value& nPartKodL) {
  if (!rt::isEmpty(nPartKodL) && !rt::valuesEqual(field(6), nPartKodL, true)) return false;
  const double nFt = rt::roundHalfAway(KSZFIZFT(), 2);
  if (std::abs(nFt) <= 0.1) return false;
  const double paid = rt::roundHalfAway(paidByLinks(field(1), "+").numberOr(0), 2);
  const bool credit = creditNote();
  // Money in fillér: the invoice is open while something of it is unpaid.
  const bool open = rt::money::units(paid, 2) < rt::money::units(std::abs(nFt), 2);
  if (lJova) return (credit || nFt < 0) && open;
  return (!credit || nFt < 0) && open;
}

bool NEMUTALT(const Value& invoice) {
  const double paid = paidByLinks(invoice, "+").numberOr(0);
  return rt::money::units(paid, 2) < rt::money::units(KSZFIZFT(), 2);
}

Value SZLASEL(const Value& aKesz, const Value& cFizkod, const Value& lVissza, const Value& lSzkAll, const Value& lJova,
              const Value& cTip) {
  static const Side side = customerSide();
  Call c;
  c.aKesz = aKesz;
  c.cFizkod = cFizkod;
  c.lVissza = lVissza.logicalOr(false);
  c.lSzkAll = lSzkAll.logicalOr(false);
  c.lJova = lJova.logicalOr(false);
  c.cTip = cTip.isString() && !cTip.asString().empty() ? cTip.asString() : "B";
  return runSelection(side, c);
}

VAB_REGISTER(settle_customer_selection) {
  rt::registerFunction("SZLASEL", [](Args a) { return SZLASEL(a[1], a[2], a[3], a[4], a[5], a[6]); }, 1, 6);
  rt::registerFunction("SKELLSZLA", [](Args a) { return Value(SKELLSZLA(a[1].logicalOr(false), a[2])); }, 0, 2);
  rt::registerFunction("KSZFIZFT", [](Args) { return Value::number(KSZFIZFT(), 2); }, 0, 0);
  rt::registerFunction("NEMUTALT", [](Args a) { return Value(NEMUTALT(a[1])); }, 1, 1);
}

}  // namespace vab::finance::settle
