// A data directory for the late payers' lists: sales invoice headers (with the business-line
// field), supplier invoice headers from their catalogue entry, partners; the working-day
// corrections, the interest, the rates, the letters and the screens replaced by small stand-ins
// that record what the lists hand them (and put back afterwards).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "finance/debtors/late_payers.h"
#include "finance/tables/finmoney_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::testing {

// One browse as the list opened it: its title, column headings and the rows it walked.
struct DkesBrowse {
  std::string title, help;
  std::vector<std::string> headings, sums;
  std::vector<std::string> numbers;    // field 1 of each header row, in work-table order
  std::vector<std::string> keys;       // the work table's first key field per row
  std::vector<std::vector<Value>> rows;
  Value fldKieg, nOsszeg;              // the screen list's extra columns and running sum
  bool workTableThere = false;
  std::string workFile;
};

class DkesTest : public FinMoneyTest {
 protected:
  void SetUp() override {
    FinMoneyTest::SetUp();
    supplierTable(false);
    rt::publics::set("nSzDevPos", Value(19));
    rt::publics::set("DEVIZAS", Value(true));
    rt::publics::set("lAgExport", Value(false));
    partner(1, "Kovács", "H ");
    partner(2, "Kovács", "H ");
    partner(3, "Alfa", "D ");
    // Working days: Monday to Friday less 10.23 (the one holiday these cases meet).
    replace("KORRFH", [](rt::Args a) {
      if (!a[1].isDate() || a[1].asDate().empty()) return a[1];
      rt::Date d = a[1].asDate();
      while (!workingDay(d)) d = d + 1;
      return Value(d);
    });
    replace("KORRTDAT", [](rt::Args a) { return a[1].isDate() ? Value(a[1].asDate() - 1) : a[1]; });
    replace("KKAMAT", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      const Value n = w->fieldGet(1);
      const std::string key = n.isString() ? std::string(rt::rtrim(n.asString())) : rt::fixedText(n.numberOr(0), 0);
      kkamatCalls.push_back(key + (rt::isEmpty(a[4]) ? " A" : " B"));
      const auto it = interest.find(key);
      return Value(it == interest.end() ? 0.0 : it->second, 2);
    });
    replace("VANUZLETAG", [this](rt::Args) { return Value(businessLines); });
    replace("VABPRG", [](rt::Args) { return Value(true); });
    replace("DEVTIP", [this](rt::Args) { return rateModel; });
    replace("BSZKDEV", [this](rt::Args a) {
      rateDays.push_back(a[1].asDate().dtos());
      a.ref(2) = a[1];
      return Value(385.12345, 5);
    });
    replace("SLKIEGARF", [this](rt::Args a) {
      slCalls.push_back(a[3].logicalOr(false));
      a.ref(2) = Value(rt::Date::fromYmd(2023, 10, 23));
      return Value(400.5, 5);
    });
    for (const char* n : {"KAMATTER", "SZEGYENL"})
      replace(n, [this, n](rt::Args a) {
        letters.push_back(std::string(n) + " " + rt::fixedText(a[3].numberOr(0), 0));
        // The choices asked at the first letter come back for the next.
        if (a[4].isNil()) a.ref(4) = Value(true);
        else letters.back() += " again";
        return Value();
      });
    replace("MMG", [this](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
    replace("BOXMENU", [this](rt::Args) { return Value(sortChoice); });
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "HELPCOLLECT", "HELPCLOSE", "MOZIZ"}) replace(n, [](rt::Args) { return Value(); });
    replace("SAYGEN", [this](rt::Args a) { return labels.push_back(a[6].stringOr("")), Value(); });
    // An entry field: {name, set/get block, valid}.
    replace("GETGEN", [](rt::Args a) { return Value::array({a[9], a[8], a[7]}); });
    // The read: the script's entries typed into the named fields, each checked as it is left;
    // a refused entry ends the read with Esc.
    replace("READMODALR", [this](rt::Args a) {
      ++reads;
      fields.clear();
      for (const Value& g : a[1].asArray()->items) {
        const std::string name = g.asArray()->at(1).stringOr("");
        fields.push_back(name);
        const auto it = typed.find(name);
        if (it == typed.end()) continue;
        Value v = it->second;
        (*g.asArray()->at(2).asBlock())(v);
        const Value valid = g.asArray()->at(3);
        if (valid.isBlock() && !(*valid.asBlock())().logicalOr(false)) {
          refused.push_back(name);
          return Value(27);
        }
      }
      return Value(readKey);
    });
    replace("KODBROWSE", [this](rt::Args a) {
      DkesBrowse b;
      b.title = a[3].asArray()->at(1).stringOr("");
      b.help = a[3].asArray()->at(2).stringOr("");
      for (const Value& c : a[4].asArray()->items) b.headings.push_back(heading(c));
      for (const Value& c : a[5].asArray()->items) b.sums.push_back(heading(c));
      b.fldKieg = var("SLFldKieg");
      b.nOsszeg = var("nOsszeg");
      table::WorkArea* h = table::workAreas().currentArea();
      const int headNo = h->number();
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      if (w && w->number() != headNo) {
        b.workTableThere = true;
        b.workFile = w->file().path();
        for (w->goTop(); !w->eof(); w->skip(1)) {
          h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
          const Value n = h->fieldGet(1);
          b.numbers.push_back(n.isString() ? std::string(rt::rtrim(n.asString())) : rt::fixedText(n.numberOr(0), 0));
          b.keys.push_back(w->fieldGet(2).stringOr(""));
          std::vector<Value> row;
          for (const Value& c : a[4].asArray()->items) {
            row.push_back(c.isNumeric() || !c.asArray()->at(2).isBlock() ? Value() : c.asArray()->at(2).asBlock()->call({}));
            table::workAreas().select(headNo);
          }
          b.rows.push_back(row);
        }
        // The keys of the browse, on the first row.
        w->goTop();
        h->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        for (int key : pressed) {
          const Value blk = util::callIfExists("SETKEY_R", {Value(key)});
          if (blk.isBlock()) blk.asBlock()->call({});
          table::workAreas().select(headNo);
        }
      }
      browses.push_back(b);
      return Value();
    });
    rt::currentTask().settings.deleted = false;
  }
  void TearDown() override {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) rt::registerFunction(*it);
    for (const std::string& n : added_) rt::unregisterFunction(n);
    rt::currentTask().settings.deleted = false;
    FinMoneyTest::TearDown();
  }

  void replace(const std::string& name, rt::NativeFn f) {
    if (const rt::FunctionInfo* old = rt::findFunction(name)) replaced_.push_back(*old);
    else added_.push_back(name);
    rt::registerFunction(name, std::move(f));
  }
  void remove(const std::string& name) {
    if (const rt::FunctionInfo* old = rt::findFunction(name)) replaced_.push_back(*old);
    rt::unregisterFunction(name);
  }

  // The program's own routine back for this test (the one in place before SetUp replaced it).
  void restore(const std::string& name) {
    for (auto it = replaced_.begin(); it != replaced_.end(); ++it)
      if (rt::upper(it->name) == rt::upper(name)) {
        rt::registerFunction(*it);
        return;
      }
    rt::unregisterFunction(name);
  }

  static bool workingDay(rt::Date d) { return d.dow() >= 2 && d.dow() <= 6 && !(d.month() == 10 && d.day() == 23); }

  static std::string heading(const Value& c) {
    if (c.isNumeric()) return "field " + std::to_string(static_cast<int>(c.asNumber()));
    if (c.isArray() && c.asArray()->size() >= 1 && c.asArray()->at(1).isString()) return c.asArray()->at(1).asString();
    if (c.isArray() && c.asArray()->size() >= 2) return "look-up " + std::to_string(static_cast<int>(c.asArray()->at(2).numberOr(0)));
    return "?";
  }
  static Value var(const char* name) {
    Value v;
    rt::findVar(name, v);
    return v;
  }

  // The supplier invoice headers from their catalogue entry, with the business-line field when asked.
  void supplierTable(bool withLine) {
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.path().filename().string().rfind("BSZLAFEJ", 0) == 0 || e.path().filename().string().rfind("BLAF", 0) == 0)
        std::filesystem::remove(e.path());
    std::vector<table::FieldDef> extra;
    if (withLine) extra.push_back({"SZFUZLAG", 'N', 2, 0});
    makeCatalogueTable("BSZLAFEJ", (data_ / "BSZLAFEJ.DBF").string(), extra);
    rt::publics::set("bszlafej", makeDescriptor({"BSZLAFEJ", "Beérkező számla", false, {}}, {}, {}, {ix("BLAF_SZ", "BSZLASZAM")}));
  }

  void partner(int code, const char* shortName, const char* country) {
    add("partner", {{"PSZAM", Value(code)}, {"PNEV", Value(std::string(shortName) + " Kft.")}, {"PRNEV", Value(shortName)},
                    {"PORSZ", Value(country)}});
  }

  struct Sale {
    const char* number;
    rt::Date due, settled;
    int payer = 1;
    int state = 6;
    double total = 1000;
    const char* reference = "";
    const char* line = " ";
    double currencyValue = 0;
    bool deleted = false;
  };
  void sale(const Sale& s) {
    add("szlafej", {{"SZAMLSZAM", Value(s.number)}, {"SZALLDAT", Value(s.due)}, {"SZAMLDAT", Value(s.due)}, {"FIZHAT", Value(s.due)},
                    {"VEVOKOD", Value(s.payer)}, {"FIZETOKOD", Value(s.payer)}, {"VRENDSZAM", Value(s.reference)},
                    {"SZOSSZEG", Value(s.total, 2)}, {"LKESZ", Value(s.state)}, {"PUTELJDAT", Value(s.settled)},
                    {"DEVOSSZEG", Value(s.currencyValue, 2)}, {"SZFUZLAG", Value(s.line)}},
        s.deleted);
  }
  struct Purchase {
    int number;
    rt::Date due, settled;
    int supplier = 1;
    int state = 6;
    double total = 1000;
    const char* reference = "";
    rt::Date performed = rt::Date::fromYmd(2023, 10, 2);
    int line = 0;
    bool deleted = false;
  };
  void purchase(const Purchase& p) {
    FinMoneyFields f{{"BSZLASZAM", Value(p.number)},   {"BSZHIVSZ", Value(p.reference)}, {"BSZALLDAT", Value(p.performed)},
                     {"BSZLADAT", Value(p.performed)}, {"BHATIDO", Value(p.due)},        {"BVEVOKOD", Value(p.supplier + 10)},
                     {"BSZALLKOD", Value(p.supplier)}, {"BSZOSSZEG", Value(p.total, 2)},  {"BKESZ", Value(p.state)},
                     {"BPUTELJDAT", Value(p.settled)}};
    if (p.line) f.push_back({"SZFUZLAG", Value(p.line)});
    add("bszlafej", f, p.deleted);
  }

  // The criteria the forms leave, for a list called straight.
  struct Criteria {
    Value dAlsD{rt::Date()}, dFelsD{rt::Date()}, alsn{0}, felsn{0}, partTol{0}, partIg{0}, ertTol{0}, ertIg{0}, lBelf{" "};
    Value line1{}, line2{};
    size_t rows = 11;
  };
  void runList(const Criteria& c, void (*list)(const std::string&, Value&)) {
    rt::PrivateScope scope;
    scope.declare("dAlsD", c.dAlsD);
    scope.declare("dFelsD", c.dFelsD);
    scope.declare("alsn", c.alsn);
    scope.declare("felsn", c.felsn);
    scope.declare("PartTol", c.partTol);
    scope.declare("PartIg", c.partIg);
    scope.declare("nErtTol", c.ertTol);
    scope.declare("nErtIg", c.ertIg);
    scope.declare("lBelf", c.lBelf);
    scope.declare("nUzletagB1", c.line1);
    scope.declare("nUzletagB2", c.line2);
    std::vector<Value> rows;
    for (size_t i = 0; i < c.rows; ++i) rows.push_back(Value::array({Value(), Value()}));
    scope.declare("aFelt", Value::array(rows));
    Value site;
    list("Lista", site);
  }

  // WD*.DBF files left in the work folders the lists use.
  size_t workFilesLeft() const {
    size_t n = 0;
    for (const auto& dir : {data_, dir_}) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string f = rt::upper(e.path().filename().string());
        if (f.rfind("WD", 0) == 0 && f.ends_with(".DBF")) ++n;
      }
    }
    return n;
  }

  static rt::Date date(int y, int m, int d) { return rt::Date::fromYmd(y, m, d); }

  std::map<std::string, double> interest;
  std::vector<std::string> kkamatCalls, rateDays, letters, labels, fields, refused;
  std::vector<bool> slCalls;
  std::map<std::string, Value> typed;
  std::vector<DkesBrowse> browses;
  std::vector<int> pressed;
  Value rateModel;
  bool businessLines = false;
  int sortChoice = 1, readKey = 3, reads = 0, noData = 0;

 private:
  std::vector<rt::FunctionInfo> replaced_;
  std::vector<std::string> added_;
};

}  // namespace vab::testing
