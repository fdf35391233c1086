// What the supply item tests share: a data directory with two articles at 27 %, a supplier, the
// header work copy a new supply's header form leaves open (its letter "A"), stored supplies, and
// small stand-ins for the item value routines and the work-file routines of the header side.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "purchase/supplies/items.h"
#include "purchase/supplies/supply_state.h"
#include "sales/helpers/variants.h"
#include "sales/sales_fixture.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;

class BitemsTest : public SalesTest {
 protected:
  // `beforeOpen` may replace tables of the new data directory before the task opens it.
  void start(const std::function<void()>& beforeOpen = {}) {
    makeDataDir("bitems");
    if (beforeOpen) beforeOpen();
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("FelhNev", Value("TESZT KFT"));
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    rt::publics::set("nTphKod", 1);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
      if (answers.empty()) return Value("N");
      const std::string r = answers.front();
      answers.erase(answers.begin());
      return Value(r);
    });
    rt::registerFunction("MMG", [this](rt::Args) {
      boxes.push_back("MMG");
      return Value(mmgYes);
    });
    // The stock-change confirmation lives with the maintenance jobs, which this program does not
    // link: the same box.
    if (!rt::functionExists("MMGKER"))
      rt::registerFunction("MMGKER", [](rt::Args) {
        return util::callIfExists("RMESSAGEBOX", {Value(), Value("Készletmódosítás következik !"),
                                                  Value("A beszállító véglegesítése és a|készletváltozás átvezetése következik.|A rögzítés hibátlan ?"),
                                                  Value(), Value("IN")});
      });
    rt::registerFunction("WMG", [](rt::Args a) { return Value("[" + a[1].stringOr("") + "]"); });
    rt::registerFunction("APPDESKTOPY", [](rt::Args) { return Value(600); });
    valueStandIns();
    workFileStandIns();
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AAFA", Value("27")}},
                                       {{"ASZAM", Value("A2")}, {"ANEV", Value("Anya")}, {"AMEE", Value("kg")}, {"AAFA", Value("27")}}});
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(10)}, {"PNEV", Value("Szállító Kft.")}, {"PORSZ", Value("HU")}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    purchase::supplies::dropSupplyEntryState();
    form::SETOGETACTIVE(Value());
    form::SETAGETLIST(Value());
    scope_.reset();
    sales::variants_detail::reset();
    lookup::switches_detail::reset();
    SalesTest::TearDown();
  }

  // The item value routines as plain arithmetic on the current item: value = quantity × price
  // (× the multiplier), VAT 27 %; the computed entries and the total check are the module's own.
  void valueStandIns() {
    auto item = [](const char* f) {
      table::WorkArea* w = table::workAreas().currentArea();
      return w && !w->eof() && w->fieldPos(f) > 0 ? w->fieldGet(f).numberOr(0) : 0.0;
    };
    rt::registerFunction("ERTSZAM", [item](rt::Args a) {
      return Value(rt::str(item("BEMENNY") * item("BEEGYSAR") * a[2].numberOr(1), 12, 2));
    });
    rt::registerFunction("BERTSZAM1", [item](rt::Args) { return Value::number(item("BEMENNY") * item("BEEGYSAR"), 2); });
    rt::registerFunction("BTAFA", [](rt::Args a) { return Value::number(a[1].numberOr(0) * 27 / 100); });
    rt::registerFunction("BTETSUMSTR", [](rt::Args a) {
      return Value("S" + rt::fixedText(a[1].numberOr(0), 0) + (a[2].isNil() ? "" : "x" + rt::fixedText(a[2].numberOr(0), 0)));
    });
    rt::registerFunction("COLSUMSTR", [](rt::Args a) { return Value("C" + rt::fixedText(a[1].numberOr(0), 2)); });
    rt::registerFunction("BSTETSZAM", [this](rt::Args a) {
      calls.push_back("BSTETSZAM(" + (a[1].isNil() ? std::string() : rt::fixedText(a[1].numberOr(0), 0)) +
                      (a[2].isNil() ? std::string() : "," + rt::fixedText(a[2].numberOr(0), 0)) + ")");
      return Value(true);
    });
    rt::registerFunction("ELSZARBEIR", [this](rt::Args) { return calls.push_back("ELSZARBEIR"), Value(true); });
    rt::registerFunction("VANARUGB", [this](rt::Args) { return calls.push_back("VANARUGB"), Value(stockOk); });
    rt::registerFunction("VANARUGBR", [this](rt::Args a) {
      return calls.push_back("VANARUGBR(" + rt::fixedText(a[1].numberOr(0), 0) + ")"), Value(stockOk);
    });
  }
  // The header side's work-file letter and erase: letter "A" in the data directory.
  void workFileStandIns() {
    rt::registerFunction("BSZLA_FILE", [](rt::Args) { return Value("A"); });
    rt::registerFunction("BSZERASE", [this](rt::Args a) {
      for (const char* ext : {".DBF", ".NTX", ".DBT", ".CDX", ".FPT"}) std::filesystem::remove(data_ / (a[1].stringOr("") + "A" + ext));
      return Value();
    });
  }
  bool workFile(const char* base) const { return std::filesystem::exists(data_ / (std::string(base) + "A.DBF")); }

  // Header values of a supply: site 1, supplier 10, delivered 2025-03-10.
  Row headerRow(double number, const char* currency, double rate) const {
    return Row{{"BTELEPKOD", Value(1)},         {"BSZLSZAM", Value::number(number)}, {"BSZLAZON", Value("SZ-1")},
               {"BSZLDAT", Value(ymd(2025, 3, 10))}, {"BSZALLKOD", Value(10)},          {"BDEVIZA", Value(currency)},
               {"BDEVSZORZ", Value::number(rate, 5)}};
  }
  // The header form's values of the current header record become aGet.
  void takeHeaderValues() {
    table::WorkArea* w = table::workAreas().currentArea();
    std::vector<Value> values;
    for (int n = 1; n <= w->fieldCount(); ++n) values.push_back(w->fieldGet(n));
    headerGet = Value::array(std::move(values));
    scope_.reset();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("aGet", headerGet);
    scope_->declare("lJovair", Value(creditNote));
    scope_->declare("lBrutto", Value(false));
  }
  // A new supply's header as its form leaves it: the work copy BSZFEJA open and current on it.
  void newHeader(const char* currency = "HUF", double rate = 1) {
    table::workAreas().closeAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("bszfej"), Value(false), Value(1)));
    table::WorkArea* real = table::workAreas().currentArea();
    const auto structure = real->structure();
    const std::string path = (data_ / "BSZFEJA.DBF").string();
    table::createTable(path, structure, real->engine());
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "BSZFEJA";
    const int area = table::workAreas().use(spec, 0);
    ASSERT_GT(area, 0);
    table::workAreas().select(area);
    table::WorkArea* w = table::workAreas().currentArea();
    w->append();
    for (const auto& [name, v] : headerRow(0, currency, rate)) w->fieldPut(name, v);
    w->commit();
    takeHeaderValues();
  }
  // A stored supply with its items ("article qty price" each); the header table stays current.
  void storedSupply(double number, const std::vector<std::tuple<const char*, double, double>>& items, const char* currency = "HUF",
                    double rate = 1) {
    int no = 0;
    for (const auto& [article, qty, price] : items)
      appendRecord("bsztet", Row{{"BSZLSZM", Value::number(number)}, {"BTETSZ", Value(++no)}, {"BCIKKSZAM", Value(article)},
                                 {"BEMENNY", Value(qty, 2)}, {"BEEGYSAR", Value(price, 2)}});
    appendRecord("bszfej", headerRow(number, currency, rate));
    takeHeaderValues();
  }
  // The open supplier-order rows of the entry, usual layout: article, to deliver, order, item,
  // name, price, flag.
  void orderRows(const std::vector<std::vector<Value>>& rows) {
    auto& st = purchase::supplies::supplyEntryState();
    std::vector<Value> list, recs;
    for (const auto& r : rows) {
      list.push_back(Value::array(r));
      recs.emplace_back(static_cast<int>(recs.size()) + 1);
    }
    st.aSzRendTet = Value::array(std::move(list));
    st.aSzRendRec = Value::array(std::move(recs));
  }
  // Every item of a table: "supply item article quantity price".
  std::vector<std::string> rows(const Value& desc) {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(desc, Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back(rt::fixedText(w->fieldGet(1).numberOr(0), 0) + " " + rt::fixedText(w->fieldGet(2).numberOr(0), 0) + " " +
                    std::string(rt::rtrim(w->fieldGet(3).stringOr(""))) + " " + rt::fixedText(w->fieldGet(4).numberOr(0), 2) + " " +
                    rt::fixedText(w->fieldGet(5).numberOr(0), 2));
    return out;
  }
  int run(double number, int mode) { return purchase::supplies::BSZTETKARB(Value::number(number), mode); }

  Value headerGet;
  std::vector<std::string> boxes, answers, calls;
  bool mmgYes = false, stockOk = true, creditNote = false;
  std::unique_ptr<rt::PrivateScope> scope_;
};

}  // namespace
}  // namespace vab::testing
