// The supplier side of the invoice selection: open incoming invoices of BSZLAFEJ, linked through
// BSZAMBAN; kept only where the installation keeps supplier invoices.
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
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

bool creditNote() { return field(2).stringOr("").starts_with("J:"); }

bool domestic() {
  const Value d = util::callIfExists("BSZBELF");
  if (d.isLogical()) return d.asLogical();
  const Value rate = field(21);
  return rt::isEmpty(rate) || rate.numberOr(0) == 1;
}

double grossShown() { return domestic() ? field(12).numberOr(0) : field(22).numberOr(0); }

Side supplierSide() {
  Side s{};
  s.frame = "BSZLASEL";
  s.headVar = "bszlafej";
  s.dir = "-";
  s.kind = "B";
  s.stateKey = "BLKESZ";
  s.stateField = 16;
  s.workField = 17;
  s.perfDateField = 3;
  s.numberShownField = 2;
  s.stateNameField = 3;
  s.payerField = "BFIZETOKOD";
  s.worksVar = "nWorkb";
  s.idsVar = "cIdb";
  s.worksJVar = "nWorkbJ";
  s.idsJVar = "cIdbJ";
  s.resumeVar = "aBSzSelVolt";
  s.totalsHook = "BBOSSZIR";
  s.formName = "BSZKARB";
  s.missingText = "Szállítói számlákat ez a telepítés nem tart nyilván !";
  s.title = [](const Call& c) {
    const std::string first = c.cTip == "B" ? (c.lJova ? "Partner utalására váró" : "Utalandó") : "Pénztárbizonylat kiállítására váró";
    return first + " szállítói " + (c.lJova ? "jóváírás " : "") + "számlák";
  };
  s.paidTitle = [](const Call& c) {
    return std::string(c.cTip == "B" ? "Utalt összeg" : (c.lJova ? "Befiz.összeg" : "Kifiz.összeg"));
  };
  s.filter = [](const Call& c, const Value& nPartKodL) {
    const Value aKesz = c.aKesz, cFizkod = c.cFizkod;
    const bool nbm = nbmKind(cFizkod);
    const bool lJova = c.lJova;
    const bool cashKp = !lJova && !nbm && firmBegins("DEMIGU") && VOLTPROC(Value("PPK"));
    return blk([=](Args) {
      if (!nbm && !FIZMODVIZSG(cFizkod, 10)) return Value(false);
      if (cashKp && !field(10).stringOr("").starts_with("KP")) return Value(false);
      if (!AKESZVIZSG(aKesz, 16)) return Value(false);
      if (!rt::isEmpty(nPartKodL) && !rt::valuesEqual(field(7), nPartKodL, true)) return Value(false);
      if (lJova) return Value(creditNote());
      return Value(!creditNote() && BNEMUTALT(field(1)));
    });
  };
  s.amount = grossShown;
  s.currency = [] { return Value(std::string(rt::rtrim(field(20).stringOr("")))); };
  s.creditRow = creditNote;
  s.tailColumns = [](const Call&) {
    std::vector<Value> cols;
    const int width = static_cast<int>(util::callIfExists("SZLASELLEN").numberOr(0));
    if (width > 0)
      cols.push_back(arr({Value("Partner név és cím"),
                          blk([width](Args) { return util::callIfExists("PARTNEVCIM", {field(6), Value(width)}); }), Value("C")}));
    else
      cols.push_back(arr({Value("Szállító neve"), blk([](Args) { return partnerName(7); }), Value("C")}));
    cols.push_back(Value(5));
    cols.push_back(arr({Value("Állapot"), blk([](Args) { return stateName(field(16), 3); }), Value("C")}));
    cols.push_back(Value(10));
    cols.push_back(Value(1));
    cols.push_back(Value(4));
    return cols;
  };
  s.orders = [](const Call&, std::vector<Value>& keys, std::vector<Value>& names) {
    keys = {blk([](Args) { return field(2); }), blk([](Args) { return Value(rt::padr(partnerName(7).stringOr(""), 40)); }),
            blk([](Args) { return field(12); }), blk([](Args) { return field(1); }), blk([](Args) { return field(5); })};
    names = {Value("Szállítói számlaszám"), Value("Szállító neve"), Value("Számla összege"), Value("Saját számlaszám"),
             Value("Fizetési határidő")};
  };
  s.startOrder = [](const Call&) { return firmBegins("DEMIGU") ? 5 : 1; };
  s.sideKeys = [](const Call& c, std::vector<std::pair<int, Value>>& keys, std::string& help, const Value&) {
    if (c.lSzkAll) {
      keys.emplace_back(-8, blk([](Args) { return util::callOrSay("SZK", {field(1), Value("-")}, "A készültség beállítása"); }));
      help += ",F9:Készülts.áll";
    }
    help += ",F8:Rendezettség,F7:Partnerkód javítás";
    if (c.lJova && VOLTPROC(Value("BBIZ_KARB"))) {
      keys.emplace_back(-5, blk([](Args) { return SZSELKEREK(util::varValue("cDev")), Value(); }));
      help += ",F6:Kerekítés";
    }
  };
  s.handOver = [](const Call& c, const std::vector<Value>& data, const Value& cFizmod, const Value&) -> Value {
    const Value cDev = util::varValue("cDev");
    const bool credit = creditNote();
    if (!c.cFizkod.isNil()) {
      if (c.cTip == "B")
        return util::callOrSay("BBIZ_KARB", {Value(0), Value(1), arr(data), Value("S"), Value(true), Value(c.lJova)},
                               "A bankbizonylat rögzítése");
      return util::callOrSay("PTAR_KARB",
                             {Value(0), Value(1), Value(credit ? "B" : "K"), arr({Value("K"), data[1], data[2], data[3], data[4], field(2)})},
                             "A pénztárbizonylat rögzítése");
    }
    if (c.cTip == "B") {
      std::vector<Value> args{cFizmod, data[1], data[3], data[4], Value(credit ? "+" : "-"), Value("B"), cDev};
      if (!credit) args.push_back(c.lVam);
      return util::callOrSay("BB_PONT", std::move(args), "A bankbizonylatok összerendelése");
    }
    return util::callOrSay("PB_PONT", {cFizmod, data[1], data[3], data[4], Value(credit ? "B" : "K"), Value("B"), cDev},
                           "A pénztárbizonylatok összerendelése");
  };
  return s;
}

}  // namespace

bool BNEMUTALT(const Value& invoice) {
  const double paid = paidByLinks(invoice, "-").numberOr(0);
  const double gross = rt::isEmpty(field(22)) ? field(12).numberOr(0) : field(22).numberOr(0);
  return rt::money::units(paid, 2) < rt::money::units(gross, 2);
}

Value BSZLASEL(const Value& aKesz, const Value& cFizkod, const Value& lVissza, const Value& lSzkAll, const Value& lJova,
               const Value& cTip, const Value& lVam) {
  static const Side side = supplierSide();
  Call c;
  c.aKesz = aKesz;
  c.cFizkod = cFizkod;
  c.lVissza = lVissza.logicalOr(false);
  c.lSzkAll = lSzkAll.logicalOr(false);
  c.lJova = lJova.logicalOr(false);
  c.cTip = cTip.isString() && !cTip.asString().empty() ? cTip.asString() : "B";
  c.lVam = lVam;
  return runSelection(side, c);
}

VAB_REGISTER(settle_supplier_selection) {
  rt::registerFunction("BSZLASEL", [](Args a) { return BSZLASEL(a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }, 1, 7);
  rt::registerFunction("BNEMUTALT", [](Args a) { return Value(BNEMUTALT(a[1])); }, 1, 1);
}

}  // namespace vab::finance::settle
