// The totals browse of the cost-of-sales report: margin columns, the totals line, the error list
// offered first, and the keys that open the article's stock, record, turnover and sales lines.
#include "stock/lots/cost_of_sales/report_views.h"

#include <span>

#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "stock/lots/cost_of_sales/error_list.h"
#include "util/byname.h"

namespace vab::stock::cos {

using rt::Value;

namespace views_detail {

double unitPrice(double w5, double w7) { return w5 != 0 ? w7 / w5 : 0; }

double cumulativeMargin(bool exact, double w6, double w7, const std::string& w9) {
  if (exact) return w9.starts_with("Szolg.") ? 0 : rt::money::sub(w7, w6);
  return w6 != 0 ? rt::money::sub(w7, w6) : 0;
}

double marginPerUnit(double w5, double w6, double w7) { return w6 != 0 && w5 != 0 ? rt::money::sub(w7, w6) / w5 : 0; }

double marginPercent(double w6, double w7) { return w6 != 0 ? w7 / w6 * 100 - 100 : 0; }

}  // namespace views_detail

namespace {

using util::callIfExists;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

Value blockOf(std::function<Value()> fn, std::string source) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(source)));
}

}  // namespace

void showReport(ReportRun& run) {
  using namespace views_detail;
  auto& areas = table::workAreas();
  const int totalsArea = run.totalsArea;
  auto field = [totalsArea](int n) {
    table::WorkArea* wa = table::workAreas().area(totalsArea);
    return wa && !wa->eof() && n <= wa->fieldCount() ? wa->fieldGet(n) : Value();
  };
  auto number = [field](int n) { return field(n).numberOr(0); };

  // Pictures.
  const std::string sPic = "99999.99";
  const std::string hPic = rt::padl(sPic, static_cast<size_t>(run.valueWidth), "9");
  const std::string uPic = std::string(rt::right(hPic, std::max(run.valueWidth - 3, 1)));
  auto shown = [](double v, const std::string& pic) { return callIfExists("VALTRANSFORM", {Value::number(v), Value(pic)}); };

  const Value agtor = rt::publics::get("agtor");
  const Value unitCol = arr({Value("Eladási;egys.ár"), blockOf([=] { return shown(unitPrice(number(5), number(7)), "999999.99"); },
                                                              "{||VALTRANSFORM(IIF(W5#0,W7/W5,0),\"999999.99\")}"),
                             Value("N")});
  const bool exact = run.exact;
  const Value cumCol = arr({Value("Halmozott;árrés"),
                            blockOf([=] { return shown(cumulativeMargin(exact, number(6), number(7), field(9).stringOr("")), hPic); },
                                    exact ? "{||VALTRANSFORM(IIF(W9=\"Szolg.\",0,W7-W6),cArresHPic)}" : "{||VALTRANSFORM(IIF(W6#0,W7-W6,0),cArresHPic)}"),
                            Value("N")});
  const Value perUnitCol = arr({Value("Árrés;Ft"), blockOf([=] { return shown(marginPerUnit(number(5), number(6), number(7)), uPic); },
                                                           "{||VALTRANSFORM(IIF(W6#0.and.W5#0,(W7-W6)/W5,0),cArresPic)}"),
                                Value("N")});
  const Value percentCol = arr({Value("Árrés;%"), blockOf([=] { return shown(marginPercent(number(6), number(7)), sPic); },
                                                         "{||VALTRANSFORM(IIF(W6#0,W7/W6*100-100,0),cArresSPic)}"),
                                Value("N")});
  std::vector<Value> cols{Value(1), Value(2), arr({agtor, Value(1), Value(3)}), Value(3), Value(4), Value(5), unitCol, Value(6),
                          arr({agtor, Value(1), Value(9)}), Value(7)};
  if (exact) cols.emplace_back(8);
  for (const Value& c : {cumCol, perUnitCol, percentCol}) cols.push_back(c);
  cols.emplace_back(9);
  std::vector<Value> sums{Value(4), Value(5), Value(6), Value(7), cumCol};
  if (exact && run.femir) {
    for (int n : {10, 11}) {
      cols.emplace_back(n);
      sums.emplace_back(n);
    }
  }
  rt::assignVar("aSortField", arr({Value(6)}));

  // The error list is finished and offered before the totals are shown.
  HIBADOK();
  HIBAIR();
  areas.select(run.totalsArea);

  std::vector<Value> chooser{run.totals, Value::array(cols), Value::array(cols), Value::array(sums)};
  if (rt::functionExists("FIELDSEL")) {
    rt::callFunction("FIELDSEL", rt::Args(std::span<Value>(chooser)));
    areas.select(run.totalsArea);
  }
  Value columns = chooser[2].isArray() ? chooser[2] : Value::array(cols);
  Value totals = chooser[3].isArray() ? chooser[3] : Value::array(sums);

  // The keys.
  const Value saved = callIfExists("SAVSETK");
  std::string help = callIfExists("WMG", {Value("K")}).stringOr("");
  auto article = [field] { return field(1); };
  if (exact) {
    callIfExists("SETKEY_R", {Value(-4), blockOf([article] { return util::callOrSay("KONSZKESZL", {article()}, "A készlet adminisztráció"); },
                                         "{||KONSZKESZL(W1)}")});
    help += ",F5:Készlet adminisztráció";
  }
  callIfExists("SETKEY_R", {Value(-5), blockOf([article] { return util::callOrSay("AGTOR_KARB", {article(), Value(4)}, "A cikk áttekintés"); },
                                       "{||AGTOR_KARB(W1,4)}")});
  help += ",F6:Cikk áttekintés";
  if (exact) {
    callIfExists("SETKEY_R", {Value(-6), blockOf([article] { return util::callOrSay("KONSZLIST", {article()}, "A forgalom lista"); },
                                         "{||KONSZLIST(W1)}")});
    help += ",F7:Forgalom lista";
  }
  if (run.nTelep != 0 || run.siteCount == 1) {
    if (run.nTelep == 0) run.nTelep = run.lastSite;
    const Value site(run.nTelep), from(run.dDattol), to(run.dDatig);
    callIfExists("SETKEY_R", {Value(-3), blockOf([=] { return util::callOrSay("ARUFORG", {site, article(), from, to}, "Az áru karton"); },
                                         "{||ARUFORG(nTelep,W1,dDattol,dDatig)}")});
    help += ",F4:Áru karton";
  }
  const int linesArea = run.linesArea;
  const Value linesDesc = run.salesLines;
  const Value lSzall(run.lSzall);
  callIfExists("SETKEY_R", {Value(-8), blockOf(
                                   [=] {
                                     const Value r = util::callOrSay("SZLALST", {article(), Value(linesArea), linesDesc, lSzall}, "A számla lista");
                                     table::workAreas().select(totalsArea);
                                     return r;
                                   },
                                   "{||SZLALST(W1,nWorkW,&cIDW,lSzall)}")});
  help += ",F9:Számla lista";

  areas.select(run.totalsArea);
  std::vector<Value> noEdit(columns.asArray()->size(), Value(false));
  callIfExists("KODBROWSE", {run.totals, arr({Value(2), Value(1), Value(22), Value(78), Value(), Value(true), Value(1), Value(1)}),
                     arr({Value(run.title), Value(help)}), columns, totals, Value(), Value(), Value(), Value(false), Value(), Value(),
                     Value(), Value(), Value::array(std::move(noEdit))});
  callIfExists("RESTSETK", {saved});
}

}  // namespace vab::stock::cos
