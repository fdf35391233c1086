// The debtor list over small invoice tables: partners (two of them namesakes), open and closed
// sales invoices with their payment links; the questions answered from a table of texts, the
// browse recorded row by row with its keys pressed on a chosen row, the notice printing and the
// bank amounts as stand-ins that say what they were handed. Every routine replaced here is put
// back afterwards, and the clock stands on a fixed day.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../settlement/slink_fixture.h"
#include "finance/debtors/debtor_list.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "print/lists/query_select.h"
#include "util/byname.h"

namespace vab::testing {

struct DadosShown {
  std::string title, help, descTitle;
  std::vector<std::string> headings;
  std::vector<std::vector<Value>> rows;  // the cells of each row, evaluated as the browse shows them
  std::vector<std::string> numbers;      // the invoice number of each row, in the browse's order
  std::vector<double> bank;              // W1 of the bank work table beside each row (NIL: 0)
  std::map<int, bool> keys;              // which of F2, F5, F6, F7, F9 were bound
  bool started = false;                  // a start block was given
};

struct DadosNotice {
  double workArea = 0, row = 0, partner = 0;
  std::string level;
  std::vector<std::string> covered;  // the invoices of the rows from `row` on that share its key
};

class DadosTest : public SlinkTest {
 protected:
  static constexpr int kF2 = -1, kF5 = -4, kF6 = -5, kF7 = -6, kF9 = -8;

  void SetUp() override {
    SlinkTest::SetUp();
    rt::clock::setFixedLocal(2024, 3, 15, 10, 0, 0);
    today = rt::Date::fromYmd(2024, 3, 15);
    rt::publics::set("FelhNev", Value("Demo Kft."));
    rt::publics::set("lAgExport", Value(false));
    rt::publics::set("lEv2000", Value(true));
    rt::currentTask().settings.deleted = false;
    for (const char* n : {"KODBROWSE", "RMESSAGEBOX", "MMG", "TEMPLSTGEN", "BOXMENU", "ABLAKZAR", "FIZFEL", "BIPIVOBANK", "SZAMLAKARB",
                          "NYPOSSET", "FFELVISSZA", "FIZFELUGYV", "GLEVSORT", "MOZIZ", "KKAMATIS"})
      replace(n);
    // The reminder-state readers and column functions: the real ones where they are built.
    if (!rt::functionExists("KSZNEMKP"))
      standIn("KSZNEMKP", [](rt::Args) {
        const Value f = table::workAreas().currentArea()->fieldGet(10);
        return Value(rt::rtrim(f.stringOr("")).starts_with("KP") ? "2" : "1");
      });
    if (!rt::functionExists("SZLAFORINT"))
      standIn("SZLAFORINT", [](rt::Args) {
        const std::string c(rt::alltrim(table::workAreas().currentArea()->fieldGet(19).stringOr("")));
        return Value(c.empty() || c == "HUF" ? "I" : "N");
      });
    if (!rt::functionExists("FELSZAM"))
      standIn("FELSZAM", [](rt::Args a) {
        const std::string m = rt::padr(a[1].stringOr(""), 12);
        return Value(std::string(rt::substr(m, 12, 1)));
      });
    if (!rt::functionExists("FELDAT")) standIn("FELDAT", [](rt::Args a) { return Value(rt::padr(a[1].stringOr(""), 10)); });
    if (!rt::functionExists("EBANKFORG"))
      standIn("EBANKFORG", [](rt::Args a) {
        table::WorkArea* w = table::workAreas().area(static_cast<int>(a[1].numberOr(0)));
        return w ? w->fieldGet(1) : Value();
      });
    rt::registerFunction("MOZIZ", [](rt::Args) { return Value(); });
    rt::registerFunction("KKAMATIS", [this](rt::Args) { return Value(interest); });
    rt::registerFunction("FIZFELUGYV", [this](rt::Args a) {
      lawyer.push_back({a[1].numberOr(0), a[2].numberOr(0), a[3].numberOr(0)});
      return Value();
    });
    rt::registerFunction("GLEVSORT", [](rt::Args) { return Value(" Rendezettség : Név"); });
    rt::registerFunction("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string q = a[3].stringOr("");
      asked.push_back(q);
      for (const auto& [part, letter] : answers)
        if (q.find(part) != std::string::npos) return Value(letter);
      return Value("N");
    });
    rt::registerFunction("MMG", [this](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
    rt::registerFunction("BOXMENU", [this](rt::Args) { return ++boxes_, Value(circle); });
    rt::registerFunction("TEMPLSTGEN", [this](rt::Args a) {
      std::string name = a[3].stringOr("");
      QueryOptions opt;
      opt.silent = Value(true);
      const Value area = TEMPLSTGEN(a[1], a[2], name, a[4], opt);
      a.ref(3) = Value(name);
      if (table::WorkArea* w = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr)
        workFile = w->file().path();
      return area;
    });
    rt::registerFunction("BIPIVOBANK", [this](rt::Args a) {
      bankAsked.push_back(a[1].numberOr(0));
      const auto it = bankAmounts.find(static_cast<int>(a[1].numberOr(0)));
      return it == bankAmounts.end() ? Value() : Value(it->second, 2);
    });
    rt::registerFunction("FIZFEL", [this](rt::Args a) {
      DadosNotice n;
      n.workArea = a[1].numberOr(0);
      n.row = a[2].numberOr(0);
      n.partner = a[3].numberOr(0);
      n.level = a[4].stringOr("");
      // The notice's own walk: from the given row while the work table's second field holds.
      table::WorkArea* w = table::workAreas().area(static_cast<int>(n.workArea));
      table::WorkArea* h = table::workAreas().currentArea();
      const uint32_t back = w->recNo(), hb = h->recNo();
      w->goTo(static_cast<uint32_t>(n.row));
      const Value key = w->fieldGet(2);
      for (; !w->eof() && w->fieldGet(2).stringOr("") == key.stringOr(""); w->skip(1)) {
        h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        n.covered.emplace_back(rt::rtrim(h->fieldGet(1).stringOr("")));
      }
      w->goTo(back);
      h->goTo(hb);
      if (a.count() >= 5) a.ref(5) = Value(true);
      notices.push_back(n);
      return Value();
    });
    rt::registerFunction("FFELVISSZA", [this](rt::Args) {
      taken.emplace_back(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr("")));
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      DadosShown s;
      s.title = a[3].asArray()->at(1).stringOr("");
      s.help = a[3].asArray()->at(2).stringOr("");
      s.started = a[3].asArray()->size() >= 3 && a[3].asArray()->at(3).isBlock();
      s.descTitle = TableDesc(a[1]).title();
      for (int k : {kF2, kF5, kF6, kF7, kF9}) s.keys[k] = util::callIfExists("SETKEY_R", {Value(k)}).isBlock();
      const auto& cols = a[4].asArray()->items;
      for (const Value& c : cols) {
        if (c.isNumeric()) s.headings.push_back("field " + std::to_string(static_cast<int>(c.asNumber())));
        else if (c.isArray() && c.asArray()->at(1).isString()) s.headings.push_back(c.asArray()->at(1).asString());
        else s.headings.push_back("look-up");
      }
      table::WorkArea* h = table::workAreas().currentArea();
      const int headNo = h->number();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      const Value nWork1 = util::varValue("nWork1");
      table::WorkArea* bank = nWork1.isNumeric() ? table::workAreas().area(static_cast<int>(nWork1.asNumber())) : nullptr;
      std::vector<uint32_t> order;
      for (w->goTop(); !w->eof(); w->skip(1)) order.push_back(w->recNo());
      for (uint32_t r : order) {
        w->goTo(r);
        h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        s.numbers.emplace_back(rt::rtrim(h->fieldGet(1).stringOr("")));
        std::vector<Value> row;
        for (const Value& c : cols) {
          table::workAreas().select(headNo);
          if (c.isNumeric()) row.push_back(h->fieldGet(static_cast<int>(c.asNumber())));
          else if (c.isArray() && c.asArray()->at(2).isBlock()) row.push_back(c.asArray()->at(2).asBlock()->call({}));
          else row.emplace_back();
        }
        if (bank) {
          bank->goTo(r);
          s.bank.push_back(bank->fieldGet(1).numberOr(0));
        }
        s.rows.push_back(row);
      }
      table::workAreas().select(headNo);
      shown.push_back(s);
      // The keys pressed on the rows asked for, the header standing on the row's invoice.
      for (const auto& [rowNo, key] : presses) {
        w->goTo(order.at(static_cast<size_t>(rowNo - 1)));
        h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        table::workAreas().select(headNo);
        const Value handler = util::callIfExists("SETKEY_R", {Value(key)});
        if (handler.isBlock()) handler.asBlock()->call({});
        table::workAreas().select(headNo);
      }
      return Value();
    });
    // Partners: 7 and 8 share a short name.
    add("partner", {{"PSZAM", Value(5)}, {"PNEV", Value("Alfa Kereskedelmi Kft.")}, {"PRNEV", Value("Alfa")}, {"PORSZ", Value("H")}});
    add("partner", {{"PSZAM", Value(7)}, {"PNEV", Value("Kovács és Társa Bt.")}, {"PRNEV", Value("Kovács")}, {"PORSZ", Value("H")}});
    add("partner", {{"PSZAM", Value(8)}, {"PNEV", Value("Kovács Gépjavító Kft.")}, {"PRNEV", Value("Kovács")}, {"PORSZ", Value("H")}});
    add("partner", {{"PSZAM", Value(9)}, {"PNEV", Value("Zeta GmbH")}, {"PRNEV", Value("Zeta")}, {"PORSZ", Value("D")}});
    table::workAreas().closeAll();
  }

  void TearDown() override {
    table::workAreas().closeAll();
    for (const auto& n : missing_) rt::unregisterFunction(n);
    for (const auto& f : saved_) rt::registerFunction(f);
    rt::currentTask().settings.deleted = false;
    SlinkTest::TearDown();
  }

  // An open invoice of `payer` due `due` days before today (negative: after), `amount` forints.
  void owed(const char* number, int payer, int dueDaysAgo, double amount = 1000, int state = 2, FinMoneyFields more = {}) {
    more.push_back({"FIZETOKOD", Value(payer)});
    more.push_back({"FIZHAT", Value(today - dueDaysAgo)});
    more.push_back({"SZAMLDAT", Value(today - dueDaysAgo - 8)});
    salesInvoice(number, amount, state, more);
  }

  // The list run with the criteria of the selection form (as ADOS_BE leaves them) and `set`.
  void runList(std::map<std::string, Value> set = {}, const Value& code = {}, const Value& automatic = {}) {
    table::workAreas().closeAll();
    rt::PrivateScope scope;
    std::map<std::string, Value> v{{"dAlsD", Value(rt::Date())}, {"dFelsD", Value(rt::Date())}, {"also", Value(0)}, {"felso", Value(0)},
                                   {"lForint", Value()},          {"cElso", Value(" ")},         {"PartTol", Value(0)}, {"PartIg", Value(0)},
                                   {"nUzletagB1", Value()},       {"nUzletagB2", Value()},       {"cDevNem", Value("   ")},
                                   {"cFokszam", Value(std::string(9, ' '))}, {"cSzlaKezd", Value(std::string(10, ' '))},
                                   {"cSzlaVeg", Value(std::string(10, ' '))}, {"cKatTol", Value("    ")}, {"cKatIg", Value("    ")},
                                   {"SZ_DEVIZAS", Value(false)}};
    for (auto& [k, x] : set) v[k] = x;
    for (auto& [k, x] : v) scope.declare(k, x);
    std::vector<Value> felt;
    for (int i = 0; i < 23; ++i) felt.push_back(Value::array({Value(), Value()}));
    scope.declare("aFelt", Value::array(felt));
    finance::debtors::ADOS_LEV(Value("Tartozó cégek listája"), code, Value(false), automatic);
  }

  // The invoice numbers the last browse showed, in its order.
  std::vector<std::string> listed() const { return shown.empty() ? std::vector<std::string>{} : shown.back().numbers; }
  // The column of the last browse under `heading`, as numbers or texts.
  int columnOf(const std::string& heading) const {
    const auto& h = shown.back().headings;
    for (size_t i = 0; i < h.size(); ++i)
      if (h[i] == heading) return static_cast<int>(i);
    return -1;
  }
  // Work tables of the list left in the data and work directories.
  std::vector<std::string> workFilesLeft() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(data_)) {
      const std::string n = rt::upper(e.path().filename().string());
      if (n.starts_with("WD") || n.starts_with("WI")) out.push_back(n);
    }
    return out;
  }

  void replace(const char* n) {
    if (const rt::FunctionInfo* f = rt::findFunction(n)) saved_.push_back(*f);
    else missing_.push_back(n);
  }
  void standIn(const char* n, rt::NativeFn fn) {
    missing_.push_back(n);
    rt::registerFunction(n, std::move(fn));
  }

  rt::Date today;
  std::map<std::string, std::string> answers;  // part of a question → the letter answered
  std::vector<std::string> asked;
  std::vector<DadosShown> shown;
  std::vector<DadosNotice> notices;
  std::vector<std::pair<int, int>> presses;  // (row in the browse's order, key) pressed in the browse
  std::vector<std::string> taken;
  std::map<int, double> bankAmounts;
  std::vector<double> bankAsked;
  std::string workFile;
  std::vector<std::vector<double>> lawyer;  // work area, row, partner of each hand-over
  bool interest = false;                    // KKAMATIS's answer
  int noData = 0, closed = 0, boxes_ = 0, circle = 3;

 private:
  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> missing_;
};

}  // namespace vab::testing
