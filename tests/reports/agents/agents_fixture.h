// What the agent report tests share: a data directory with the agent table, product groups with
// commission bands, articles with a second purchase price and partners with a credit limit; a
// small May 2024 sales history of four agents; the period dialog answered through its entry
// fields' own value blocks; and a browse stand-in that reads every row's cells as the list
// shows them (look-ups and computed columns evaluated on the row).
#pragma once

#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "reports/doclists/item_lists_fixture.h"
#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "ui/lookup/code_lookup.h"

namespace vab::testing {

class AgentsTest : public ItemListTest {
 protected:
  struct Shown {
    std::string title, help;
    Value columns, sums, area;
    std::vector<std::vector<Value>> rows;  // the cells of each row, in browse order
    std::vector<double> totals;            // the sum of each column of the sum set
  };

  void replaceTables() override {
    replaceTable("UGYNOKOK", itemLayout("UGYNOKOK", 99));
    replaceTable("AGTOR", itemLayout("AGTOR", 99, {{"AEL_AR", 'N', 12, 2}}));
    std::vector<table::FieldDef> partner = itemLayout("PARTNER", 99);
    if (withLimit) partner.push_back({"PHKERET", 'N', 12, 0});
    replaceTable("PARTNER", partner);
    std::ofstream(data_ / "ACSOPIND.TXT") << "I";
    replaceTable("ARUCSOP", {{"ACSOPKOD", 'C', 4, 0}, {"ACSOPNEV", 'C', 20, 0}, {"ACSOPMENNY", 'N', 10, 2}, {"JUTAL05", 'N', 5, 2},
                             {"JUTAL10", 'N', 5, 2}, {"JUTAL15", 'N', 5, 2}, {"JUTAL20", 'N', 5, 2}, {"JUTAL30", 'N', 5, 2}});
  }

  void SetUp() override {
    ItemListTest::SetUp();
    for (const char* name : {"ABLAKNYIT", "SAYGEN", "HELPCOLLECT", "HELPCLOSE", "MOZIZ"})
      rt::registerFunction(name, [](rt::Args) { return Value(); }, 0, -1);
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fieldsByName[rt::upper(a[9].stringOr(""))] = a[8];
      validOf[rt::upper(a[9].stringOr(""))] = a[7];
      return Value();
    }, 0, -1);
    rt::registerFunction("READMODALR", [this](rt::Args) {
      ++reads;
      if (dialogKey == 27) return Value(27);
      for (const auto& [name, v] : dialog)
        if (fieldsByName.count(name) && fieldsByName[name].isBlock()) {
          std::vector<Value> args{v};
          fieldsByName[name].asBlock()->call(rt::Args(std::span<Value>(args)));
        }
      return Value(3);
    }, 0, -1);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      return Value(answer);
    }, 0, -1);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      shownLists.push_back(read(a));
      return Value();
    }, 0, -1);
  }

  // The rows a browse shows, each column's cell as the list computes it.
  Shown read(rt::Args a) {
    Shown s;
    s.title = TableDesc(a[1]).title();
    s.help = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
    s.columns = a[4];
    s.sums = a[5];
    s.area = a[13];
    auto& areas = table::workAreas();
    table::WorkArea* shown = areas.currentArea();
    table::WorkArea* order = a[13].isNil() ? shown : areas.area(static_cast<int>(a[13].numberOr(0)));
    if (!shown || !order) return s;
    const auto& cols = a[4].asArray()->items;
    for (order->goTop(); !order->eof(); order->skip(1)) {
      if (order != shown) shown->goTo(static_cast<uint32_t>(order->fieldGet(1).numberOr(0)));
      areas.select(shown->number());
      std::vector<Value> row;
      for (const Value& c : cols) row.push_back(cell(c));
      areas.select(shown->number());
      s.rows.push_back(row);
    }
    for (const Value& sum : a[5].asArray()->items) {
      double t = 0;
      for (size_t i = 0; i < cols.size(); ++i)
        if (sameColumn(cols[i], sum))
          for (const auto& row : s.rows) t += row[i].numberOr(0);
      s.totals.push_back(rt::roundHalfAway(t, 2));
    }
    return s;
  }

  static bool sameColumn(const Value& a, const Value& b) {
    if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
    return a.isArray() && b.isArray() && a.asArray() == b.asArray();
  }

  static Value cell(const Value& c) {
    table::WorkArea* w = table::workAreas().currentArea();
    if (c.isNumeric()) return w->fieldGet(c.asInt());
    const auto& e = c.asArray()->items;
    if (e.size() >= 2 && e[1].isBlock()) return e[1].asBlock()->call(rt::Args{});
    const int back = table::workAreas().current();
    const Value v = lookup::KODKIF(e[0], w->fieldGet(e[1].asInt()), e[2], Value(false));
    table::workAreas().select(back);
    return v;
  }

  // The column whose heading (or field number) is given.
  static size_t columnOf(const Shown& s, const std::string& heading) {
    const auto& cols = s.columns.asArray()->items;
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].isArray() && cols[i].asArray()->at(1).isString() && cols[i].asArray()->at(1).asString() == heading) return i;
    ADD_FAILURE() << "no column " << heading;
    return 0;
  }

  // The May 2024 history: agents 1 and 2 in the agent table, 3 and 99 only on invoices.
  void seedHistory() {
    seed("ugynokok", {{{"UKOD", Value(1)}, {"UNEV", Value("Kovács")}}, {{"UKOD", Value(2)}, {"UNEV", Value("Nagy")}}});
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Abc Kft")}, {"PRNEV", Value("Abc")}, {"PUGYNOK", Value(1)}},
                     {{"PSZAM", Value(2)}, {"PNEV", Value("Bcd Bt")}, {"PRNEV", Value("Bcd")}, {"PUGYNOK", Value(2)}}});
    seed("agtor", {article("A1", "Alma", "G1", "", 80, 10, 50), article("B2", "Birs", "G2", "", 10, 5, 0),
                   article("C3", "Citrom", "G1", "", 1000, 10, 0), article("S1", "Szállítás", "G2", "N", 50, 0, 0)});
    seed("arucsop", {{{"ACSOPKOD", Value("G1")}, {"ACSOPMENNY", Value::number(7, 2)}, {"JUTAL05", Value::number(1, 2)},
                      {"JUTAL10", Value::number(2, 2)}, {"JUTAL15", Value::number(3, 2)}, {"JUTAL20", Value::number(4, 2)},
                      {"JUTAL30", Value::number(5, 2)}}});
    seed("szlafej", {invoice("I1", date(2024, 5, 10), 1, 1), invoice("I2", date(2024, 5, 12), 2, 2), invoice("I3", date(2024, 4, 1), 1, 1),
                     invoice("I4", date(2024, 5, 20), 2, 99, 300), invoice("I5", date(2024, 5, 15), 1, 3)});
    seed("szlatet", {line("I1", 1, "A1", 2, 100, 60), line("I1", 2, "S1", 1, 50, 0), line("I2", 1, "A1", 1, 120, 60),
                     line("I2", 2, "A1", -1, 120, 60), line("I3", 1, "A1", 5, 100, 60), line("I4", 1, "B2", 1, 10, 5),
                     line("NOHEAD", 1, "A1", 1, 100, 60), line("I1", 3, "B2", 3, 0, 5), line("I5", 1, "C3", 1, 1234.5, 0)});
  }

  static ItemFields article(const char* code, const char* name, const char* group, const char* noStock, double price, double rate,
                            double purchase2) {
    return {{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"ACSOP", Value(group)}, {"AKESZLKEZ", Value(noStock)},
            {"AAR1", Value::number(price, 2)}, {"AJUTALEK", Value::number(rate, 2)}, {"AEL_AR", Value::number(purchase2, 2)}};
  }
  static ItemFields invoice(const char* no, Value when, int customer, int agent, double rate = 0) {
    ItemFields f{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", when}, {"SZAMLDAT", when}, {"VEVOKOD", Value(customer)},
                 {"FIZETOKOD", Value(customer)}, {"SZUGYNOK", Value(agent)}, {"KTELEPKOD", Value(1)}};
    if (rate != 0) {
      f.push_back({"DEVNEM", Value("EUR")});
      f.push_back({"DEVSZORZ", Value::number(rate, 5)});
    }
    return f;
  }
  static ItemFields line(const char* no, int item, const char* article, double qty, double price, double settlement,
                         const char* kind = "", double discount = 0) {
    return {{"SZAMLSZM", Value(no)},          {"TETSZ", Value(item)},
            {"CIKKSZAM", Value(article)},     {"ELMENNY", Value::number(qty, 2)},
            {"ELEGYSAR", Value::number(price, 2)}, {"ARENGEDM", Value::number(discount, 1)},
            {"CFAJTA", Value(kind)},          {"ELSZAMAR", Value::number(settlement, 2)}};
  }
  static Value date(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }

  // The dialog's answer: May 2024, no product group.
  void may() {
    dialog = {{"DDATOL", date(2024, 5, 1)}, {"DDATIG", date(2024, 5, 31)}};
  }

  bool withLimit = true;
  std::map<std::string, Value> fieldsByName, validOf, dialog;
  int dialogKey = 3, reads = 0;
  std::vector<Shown> shownLists;
  std::vector<std::string> questions;
  std::string answer = "N";
};

}  // namespace vab::testing
