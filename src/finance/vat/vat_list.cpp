// AFALIST: the VAT list of a period, one row per invoice with its dates, partner, totals and
// its base and VAT at every active rate, with the column sums. The criteria come from the list
// generator's dialog, the rows from the query engine's work table, the output from the table
// browse or the list printer; the rate-code list the rate columns read belongs to the window
// that built it. The header table's title changes only in this window's view of it; the work
// table goes however the list ends.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "finance/tables/money.h"
#include "finance/vat/vat_returns.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/query_select.h"
#include "print/lists/work_tables.h"
#include "sales/helpers/document_small.h"
#include "sales/invoices/signed_totals.h"
#include "sales/invoices/totals.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/array_values.h"

namespace vab::finance::vat {

using rt::Value;
using util::callIfExists;
using util::callOrSay;

namespace {

constexpr const char* kFullPicture = "9999,999,999.99";

rt::PerTask<std::vector<std::string>>& rateList() {
  static rt::PerTask<std::vector<std::string>> list;
  return list;
}

using rt::text;
rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }
using util::arr;

Value blockOf(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}
Value column(const std::string& heading, std::function<Value()> fn, std::string src, const std::string& picture) {
  return arr({Value(heading), blockOf(std::move(fn), std::move(src)), Value("N"), Value(picture)});
}
Value query(const std::string& heading, std::function<Value()> fn, std::string src, const char* type) {
  std::vector<Value> v{Value(heading), blockOf(std::move(fn), std::move(src))};
  if (type) v.emplace_back(type);
  return arr(std::move(v));
}

// Field n of the area's current record.
Value fieldOf(int area, int n) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w || w->eof() || n < 1 || n > w->fieldCount()) return {};
  return w->fieldGet(n);
}

// Runs `fn` with the header area current, the caller's area given back.
template <class F>
double onHeader(int area, F fn) {
  const int back = table::workAreas().current();
  table::workAreas().select(area);
  const double r = fn();
  table::workAreas().select(back);
  return r;
}

template <class F>
Value onHeaderValue(int area, F fn) {
  const int back = table::workAreas().current();
  table::workAreas().select(area);
  Value r = fn();
  table::workAreas().select(back);
  return r;
}

// The sides of the list: the header's field for each role.
struct Side {
  bool sales;
  const char* desc;
  int number, invoiceDate, performed, paid, partner, total, net;
};
constexpr Side kSales{true, "szlafej", 1, 3, 2, 18, 6, 12, 0};
constexpr Side kPurchases{false, "bszlafej", 1, 4, 3, 19, 7, 12, 13};

// The purchase invoice's net at a rate code, or its VAT at that rate, from its lines.
double purchaseAmount(const Value& number, bool base, const std::string& code) {
  const Value lines = rt::publics::get("bszlatet");
  if (!TableDesc::isDescriptor(lines)) return 0;
  const int back = table::workAreas().current();
  double net = 0;
  if (DBSELECT(lines, Value(false), Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    const int vatPos = w->fieldPos("BAFA"), netPos = w->fieldPos("BNETTO");
    for (bool found = w->seek(number, false); found && !w->eof() && w->fieldGet(1).numberOr(-1) == number.numberOr(0); w->skip(1))
      if (vatPos > 0 && netPos > 0 && text(w->fieldGet(vatPos)) == code) net = rt::money::add(net, w->fieldGet(netPos).numberOr(0));
  }
  // The percentage as the invoice totals read it: the code's numeric value.
  const double result = base ? net : rt::roundHalfAway(rt::money::times(net, rt::val(code).value) / 100.0, 2);
  table::workAreas().select(back);
  return result;
}

}  // namespace

namespace vat_list_detail {

std::string ratePicture(const Value& from, const Value& to) {
  const rt::Date a = dateOf(from), b = dateOf(to);
  if (a.empty() && b.empty()) return kFullPicture;
  const long days = a.empty() || b.empty() ? 0 : static_cast<long>(b.julian() - a.julian());
  if (b.empty() || days < 10) return std::string(kFullPicture).substr(2);
  if (days <= 45) return std::string(kFullPicture).substr(1);
  return kFullPicture;
}

std::vector<std::string> readRateCodes(const Value& from) {
  std::vector<std::string> codes;
  const Value fado = rt::publics::get("fado");
  const int back = table::workAreas().current();
  const rt::Date start = dateOf(from);
  const bool dropOld = !start.empty() && start > rt::Date::fromYmd(2007, 1, 1);
  if (TableDesc::isDescriptor(fado) && DBSELECT(fado, Value(false), Value(1))) {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (!rt::isEmpty(w->fieldGet(5))) continue;
      const std::string code = rt::padr(text(w->fieldGet(1)), 2);
      if (dropOld && std::string("12 15").find(code) != std::string::npos) continue;
      codes.push_back(code);
    }
    DB_IO(fado, DBIO_CLOSE);
  }
  table::workAreas().select(back);
  std::sort(codes.begin(), codes.end());
  rateList().mine() = codes;
  return codes;
}

}  // namespace vat_list_detail

std::string AFARET(int n) {
  const auto& codes = rateList().mine();
  return n >= 1 && static_cast<size_t>(n) <= codes.size() ? codes[static_cast<size_t>(n - 1)] : std::string();
}

std::string BELFSZLA() {
  const std::string c(rt::alltrim(text(sales::SZFDEVNEM())));
  return c.empty() || c == "HUF" ? "1" : "2";
}

Value AFACBGEN(int field, bool base, int i) {
  return blockOf([field, base, i] {
    table::WorkArea* w = table::workAreas().currentArea();
    if (!w || w->eof()) return Value::number(0, 2);
    const Value number = w->fieldGet(field);
    const std::string code = AFARET(i);
    if (!rt::isEmpty(Value(code))) return Value::number(sales::C_OSSZ(number, base, Value(code)) + 0.0, 2);
    // The totals read an empty code as "the whole invoice": the tax-free base is that of the
    // lines without a code, from the breakdown the lines give.
    if (!base) return Value::number(0, 2);
    const int area = table::workAreas().current();
    sales::SZLAOSSZR(number, Value(true), Value(true), Value(true), Value());
    table::workAreas().select(area);
    const sales::TotalsCache c = sales::totals_detail::cacheOfThisTask();
    double net = 0;
    if (c.number == std::string(rt::alltrim(text(number))) || c.number == text(number))
      for (size_t k = 0; k < c.codes.size() && k < c.nets.size(); ++k)
        if (rt::isEmpty(Value(c.codes[k]))) net = rt::money::add(net, c.nets[k]);
    return Value::number(db::SZFEJSZORZO() * std::fabs(net) + 0.0, 2);
  }, "{||C_OSSZ(FieldGet(" + std::to_string(field) + ")," + (base ? ".T." : ".F.") + ",AFARET(" + std::to_string(i) + "))}");
}

void AFALIST(const Value& lVevoiArg, const Value& ltArg) {
  const bool lVevoi = lVevoiArg.isLogical() ? lVevoiArg.asLogical() : true;
  const bool lt = ltArg.isLogical() ? ltArg.asLogical() : true;
  const Side s = lVevoi ? kSales : kPurchases;
  const Value desc = rt::publics::get(s.desc);
  if (!TableDesc::isDescriptor(desc) || (!lVevoi && !TableDesc::isDescriptor(rt::publics::get("bszlatet")))) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A szállítói számlák nincsenek nyilvántartva ebben a változatban.")});
    return;
  }
  rt::PrivateScope scope;
  scope.declare("lVevoi", Value(lVevoi));
  scope.declare("lt", Value(lt));
  Value& aFelt = scope.declare("aFelt", arr({arr({Value(), Value()})}));
  Value& aSor = scope.declare("aSor", arr({Value(" ")}));
  const Value window = arr({Value(6), Value(16), Value(10), Value(62), Value(), Value(true), Value(3), Value(1)});
  const bool exportOn = !FILEPATH("VANEXP.TXT").empty();
  const bool vozove = util::logicalIfExists("LVOZOVE", {}, false);
  const int back = table::workAreas().current();
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  const int h = table::workAreas().current();

  // The columns.
  auto number = [h, s] { return fieldOf(h, s.number); };
  auto sign = [h, s] {
    if (s.sales) return static_cast<double>(onHeader(h, [] { return static_cast<double>(db::SZFEJSZORZO()); }));
    return text(fieldOf(h, 2)).starts_with("J:") ? -1.0 : 1.0;
  };
  auto netTotal = [h, s, number] {
    if (!s.sales) return fieldOf(h, s.net).numberOr(0);
    return onHeader(h, [&] { return sales::C_OSSZ(number(), true); });
  };
  auto grossTotal = [h, s, number] {
    if (!s.sales) return fieldOf(h, s.total).numberOr(0);
    return onHeader(h, [&] { return sales::C_OSSZ(number(), false); });
  };
  const Value partnerDesc = rt::publics::get("partner");
  std::vector<Value> cols{Value(s.number), Value(s.invoiceDate), Value(lt ? s.performed : s.paid), Value(s.partner),
                          arr({partnerDesc, Value(s.partner), Value(3), Value()})};
  std::vector<Value> sums;
  if (vozove && s.sales) {
    cols.push_back(column("Összes;adóalap", [netTotal] { return Value::number(netTotal(), 2); }, "{||C_OSSZ(SZAMLSZAM,.T.)}", kFullPicture));
    cols.push_back(column("Összes;    adó", [netTotal, grossTotal] { return Value::number(rt::money::sub(grossTotal(), netTotal()), 2); },
                          "{||C_OSSZ(SZAMLSZAM,.F.)-C_OSSZ(SZAMLSZAM,.T.)}", "9999,999,999"));
    cols.push_back(column("Számla;összege", [h, number] { return Value::number(onHeader(h, [&] { return sales::C_OSSZO(number()); }), 2); },
                          "{||C_OSSZO(SZAMLSZAM)}", kFullPicture));
    cols.push_back(column("Összeg;kerekítve", [h, number] {
      return Value::number(onHeader(h, [&] { return KPKEREK5(sales::C_OSSZO(number())); }), 2);
    }, "{||KPKEREK5(C_OSSZO(SZAMLSZAM))}", kFullPicture));
  } else {
    cols.push_back(column("Összes;adóalap", [sign, netTotal] { return Value::number(sign() * std::fabs(netTotal()), 2); },
                          "{||SzFejSzorzo()*Abs(C_OSSZ(SZAMLSZAM,.T.))}", kFullPicture));
    cols.push_back(column("Összes;    adó", [sign, netTotal, grossTotal] {
      return Value::number(sign() * std::fabs(rt::money::sub(grossTotal(), netTotal())), 2);
    }, "{||SzFejSzorzo()*Abs(C_OSSZ(SZAMLSZAM,.F.)-C_OSSZ(SZAMLSZAM,.T.))}", "9999,999,999"));
    cols.push_back(column("Számla;összege", [h, s, sign] { return Value::number(sign() * std::fabs(fieldOf(h, s.total).numberOr(0)), 2); },
                          "{||SzFejSzorzo()*Abs(FieldGet(12))}", kFullPicture));
    cols.push_back(column("Összeg;kerekítve", [h, s, sign] {
      const double v = sign() * std::fabs(fieldOf(h, s.total).numberOr(0));
      return Value::number(s.sales ? onHeader(h, [&] { return KPKEREK5(v); }) : v, 2);
    }, "{||KPKEREK5(SzFejSzorzo()*Abs(FieldGet(12)))}", kFullPicture));
  }
  for (size_t i = 5; i < 9; ++i) sums.push_back(cols[i]);

  // The query fields and the criteria.
  std::vector<Value> fields, settings;
  std::string picture = kFullPicture;
  table::workAreas().select(h);
  if (lt) {
    window.asArray()->at(4) = Value(65);
    fields.emplace_back(s.performed);
    settings.push_back(arr({Value(true)}));
    if (s.sales) {
      fields.push_back(query("Fizetési mód", [h] { return callIfExists("SLEFT", {fieldOf(h, 10)}); }, "{||SLEFT(FieldGet(10))}", "C"));
      settings.push_back(arr({Value(), Value(), Value("@!")}));
      fields.emplace_back(23);
      settings.push_back(arr({Value(true)}));
    }
    fields.emplace_back(s.number);
    settings.push_back(arr({Value(true)}));
    if (s.sales) {
      fields.emplace_back(10);
      const Value modeCheck = blockOf([] {
        const Value fizmod = rt::publics::get("fizmod");
        if (!TableDesc::isDescriptor(fizmod)) return Value(true);
        const Value picker = blockOf([fizmod] { return callIfExists("KODEDIT", {fizmod, Value(1), Value(false), Value(1)}); },
                                     "{||KODEDIT(fizmod,1,.F.,1)}");
        return Value(util::logicalIfExists("KODELL", {fizmod, picker, Value(true), Value(true), Value(), Value(2), Value(true)}, true));
      }, "{||KODELL(fizmod,{||KODEDIT(fizmod,1,.F.,1)},.T.,.T.,,2,.T.)}");
      settings.push_back(arr({Value(), modeCheck, Value("@!")}));
      if (util::logicalIfExists("LKIBAV", {}, false)) {
        fields.emplace_back(3);
        settings.push_back(arr({Value(true)}));
        fields.push_back(query("Kirend.jel", [h] { return onHeaderValue(h, [h] { return callIfExists("SZKIREND", {fieldOf(h, 1)}); }); },
                               "{||SZKIREND(FieldGet(1))}", "C"));
        settings.push_back(arr({Value(true), Value(), Value("!")}));
      }
      if (exportOn) {
        fields.push_back(query("Belföld/Export", [h] { return onHeaderValue(h, [] { return Value(BELFSZLA() == "1" ? "B" : "E"); }); },
                               "{||IIf(BELFSZLA()=='1','B','E')}", "C"));
        settings.push_back(arr({Value(), blockOf([] { return Value(util::logicalIfExists("GLELL", {Value(true)}, true)); }, "{||GLELL(.T.)}"),
                                Value("@!")}));
      }
    } else {
      fields.emplace_back(s.partner);
      settings.push_back(arr({Value(true)}));
    }
    std::vector<Value> args{Value(0), desc, window, Value(s.sales ? "Vevői ÁFA lista" : "Szállítói ÁFA lista"), arr(fields),
                            arr(settings), Value(12), Value(35), Value(1), Value(1), Value("")};
    const Value felt = rt::functionExists("GENLEV") ? rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)))
                                                    : callOrSay("GENLEV", {}, "A leválogatás feltételei (GENLEV)");
    callIfExists("ABLAKZAR");
    table::workAreas().select(h);
    if (!felt.isArray() || felt.asArray()->size() == 0) {
      table::workAreas().select(back);
      return;
    }
    aFelt = felt;
    const Value period = aFelt.asArray()->at(1);
    if (period.isArray() && period.asArray()->size() >= 2) picture = vat_list_detail::ratePicture(period.asArray()->at(1), period.asArray()->at(2));
  } else {
    fields.emplace_back(s.paid);
  }
  auto addCriterion = [&](Value field, Value from, Value to) {
    fields.push_back(std::move(field));
    auto& rows = aFelt.asArray()->items;
    while (rows.size() < fields.size() - 1) rows.push_back(arr({Value(), Value()}));
    rows.resize(fields.size() - 1);
    rows.push_back(arr({std::move(from), std::move(to)}));
  };
  if (s.sales && !exportOn)
    addCriterion(query("", [h] { return onHeaderValue(h, [] { return Value(BELFSZLA()); }); },
                       "{||BELFSZLA()}", nullptr),
                 Value("1"), Value("1"));
  addCriterion(query("", [h] { return Value(std::string(rt::left(rt::padr(text(fieldOf(h, 10)), 2), 2))); }, "{||Left(FieldGet(10),2)}", "C"),
               Value(" "), Value(" "));

  // The order of the rows.
  if (s.sales) {
    const std::string a = rt::upper(text(callIfExists(
        "RMESSAGEBOX", {Value(), Value(), Value("Rendezettség"), Value("Kirendeltség/Számlaszám/Telj.dátum"), Value("KST")})));
    aSor = arr({Value(a.starts_with("S") ? "4" : a.starts_with("T") ? "1" : "3")});
  } else {
    aSor = arr({Value("1")});
  }
  if (!lt) aSor = arr({Value("1")});

  // The rate columns.
  const Value period = aFelt.asArray()->size() >= 1 ? aFelt.asArray()->at(1) : Value();
  const Value from = period.isArray() && period.asArray()->size() >= 1 ? period.asArray()->at(1) : Value();
  const std::vector<std::string> codes = vat_list_detail::readRateCodes(from);
  table::workAreas().select(h);
  for (size_t n = 1; n <= codes.size(); ++n) {
    const std::string& code = codes[n - 1];
    const int i = static_cast<int>(n);
    auto rateBlock = [&](bool base) {
      if (s.sales) return AFACBGEN(s.number, base, i);
      return blockOf([h, base, i, sign] { return Value::number(sign() * std::fabs(purchaseAmount(fieldOf(h, 1), base, AFARET(i))) + 0.0, 2); },
                     "{||bszlatet:BNETTO at AFARET(" + std::to_string(i) + ")" + (base ? "" : " * rate") + "}");
    };
    auto add = [&](const std::string& heading, bool base) {
      cols.push_back(arr({Value(heading), rateBlock(base), Value("N"), Value(picture)}));
      sums.push_back(cols.back());
    };
    if (rt::isEmpty(Value(code))) {
      add("     Adómentes", true);
      continue;
    }
    add(code + " % alap", true);
    if (rt::parseNumber(rt::alltrim(code)) != 0) add(code + " % adó", false);
  }

  // The work table.
  table::workAreas().select(h);
  if (table::WorkArea* w = table::workAreas().area(h)) w->goTop();
  std::string stem = rt::clock::timeString();
  std::erase(stem, ':');
  Value area;
  struct WorkGone {
    std::string& name;
    Value& area;
    int h;
    ~WorkGone() {
      if (area.isNumeric() && static_cast<int>(area.asNumber()) != h) WORKDEL(Value(name), area);
    }
  } gone{stem, area, h};
  area = TEMPLSTGEN(aSor, aFelt, stem, arr(fields));
  table::WorkArea* work = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
  table::workAreas().select(h);
  if (!work || work->number() == h || work->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
  } else {
    std::string title = std::string(s.sales ? "Értékesítési" : "Szállítói") + " számla ÁFA lista (";
    const Value pFrom = from;
    const Value pTo = period.isArray() && period.asArray()->size() >= 2 ? period.asArray()->at(2) : Value();
    title += dateOf(pFrom).empty() ? std::string() : rt::dtoc(dateOf(pFrom));
    if (!dateOf(pTo).empty()) title += "-" + rt::dtoc(dateOf(pTo));
    title += std::string(")") + (lt ? " teljesítés alapján" : " pü-i kiegyenlítés alapján");
    DescView view(desc);
    view.setTitle(title);
    const Value columns = arr(cols), totals = arr(sums);
    const Value open = blockOf([h, s] {
      if (s.sales) callOrSay("SZAMLAKARB", {fieldOf(h, 1), Value(4)}, "A számla megtekintése (SZAMLAKARB)");
      else callOrSay("BSZKARB", {fieldOf(h, 1), Value(4)}, "A beérkező számla megtekintése (BSZKARB)");
      return Value();
    }, s.sales ? "{||SZAMLAKARB(FieldGet(1),4)}" : "{||BSZKARB(FieldGet(1),4)}");
    const Value noEdit = Value::array(std::vector<Value>(cols.size(), Value(false)));
    for (;;) {
      const Value choice = callOrSay("BOXMENU", {arr({arr({Value("Képernyőre")}), arr({Value("Nyomtatóra")})}),
                                                 arr({Value("Az ÁFA lista képernyőre készül"), Value("ÁFA lista közvetlenül nyomtatóra készül")}),
                                                 Value("Válasszon !"), Value(1),
                                                 arr({Value(8), Value(20), Value(14), Value(57), Value(), Value(true), Value(3), Value(1), Value::number(-1.0, 1)})},
                                     "A választódoboz (BOXMENU)");
      callIfExists("ABLAKZAR");
      const int c = static_cast<int>(choice.numberOr(0));
      table::workAreas().select(h);
      if (c == 1) {
        const Value maxRow = callIfExists("RMAXROW");
        callOrSay("KODBROWSE", {view.value(), arr({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)}),
                                arr({Value(title), Value(WMG("KPS"))}), columns, totals, Value(), Value(), Value(), Value(false), Value(), Value(),
                                open, area, noEdit},
                  "A lista böngészése (KODBROWSE)");
      } else if (c == 2) {
        callOrSay("LISTAZ", {view.value(), area, rt::publics::get("Felhnev"), columns, totals, Value(60), Value(), Value(), Value(1)},
                  "A lista nyomtatása (LISTAZ)");
      } else {
        break;
      }
      table::workAreas().select(h);
    }
  }
  // The work table goes before the report follows.
  if (area.isNumeric() && static_cast<int>(area.asNumber()) != h) WORKDEL(Value(stem), area);
  area = Value();
  table::workAreas().select(h);
  const std::string a = rt::upper(text(callIfExists(
      "RMESSAGEBOX", {Value(), Value(), Value("A tételes belföldi összesítőt is elkészíti ?"), Value(), Value("IN")})));
  if (a.starts_with("I")) AFAJELENT(Value(1), Value(false), period.isArray() ? period : arr({Value(), Value()}));
  if (back > 0 && table::workAreas().area(back)) table::workAreas().select(back);
}

VAB_REGISTER(finance_vat_list) {
  rt::registerEntryPoint("AFALIST", [](rt::Args a) { return AFALIST(a[1], a[2]), Value(); }, 0, 2);
  rt::registerFunction("AFARET", [](rt::Args a) { return Value(AFARET(static_cast<int>(a[1].numberOr(0)))); }, 1, 1, true);
  rt::registerFunction("BELFSZLA", [](rt::Args) { return Value(BELFSZLA()); }, 0, 0, true);
  rt::registerFunction("AFACBGEN", [](rt::Args a) {
    return AFACBGEN(static_cast<int>(a[1].numberOr(1)), a[2].logicalOr(false), static_cast<int>(a[3].numberOr(0)));
  }, 3, 3);
  rt::registerFunction("AFACBGENF", [](rt::Args a) {
    return AFACBGEN(static_cast<int>(a[1].numberOr(1)), a[2].logicalOr(false), static_cast<int>(a[3].numberOr(0)));
  }, 3, 3);
}

}  // namespace vab::finance::vat
