// Bank documents of the bank posting tests: a BANKBIZ with the second currency, the hand-over
// mark and the stock fields, the own accounts of SBANK and the statements of KIVONAT, made from
// short rows. Stand-ins of the bank routines another module supplies are registered only while
// the name is missing, and go again at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "finance/bank_posting/bank_fixture_tables.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "ui/lookup/code_lookup.h"

namespace vab::finance::bank::bpost_test {

// A registered routine replaced for one test and put back after it.
class BpostReplace {
 public:
  BpostReplace(const std::string& name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_ = *f;
    rt::registerFunction(name, std::move(fn));
  }
  ~BpostReplace() {
    if (saved_) rt::registerFunction(*saved_);
    else rt::unregisterFunction(name_);
  }

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> saved_;
};

struct BpostDoc {
  double serial;
  double statement;  // 0: outside statements
  const char* kind;
  double forint;     // BBOSSZEG
  double amount;     // BBDEVERTEK
  double rate;       // BBDEVSZORZ
  const char* notice = "";
  const char* account = "EUR1";
  const char* currency = "EUR";
  double stock = 0;  // BBDKESZL and the value after it
  double value = 0;
  const char* mark = "";  // BBFELJEL
  double secondAmount = 0;  // BBSZDEVERT, BBSZDEVSZ
  double secondRate = 0;
};

struct BpostAccount {
  const char* number;
  const char* currency;
  double decimals;
  double rate = 0;  // SDSZORZO
  const char* ledger = "384";
};

class BpostTest : public vab::testing::HelpersTest {
 protected:
  static constexpr int kStock = 34;  // BBDKESZL; its value at 35
  static constexpr int kMark = 33;   // BBFELJEL

  void SetUp() override {
    HelpersTest::SetUp();
    standIn("BANKDEVNEM", [](rt::Args a) {
      const rt::Value v = lookup::KODKIF(rt::publics::get("sbank"), rt::Value(rt::padr(a[1].stringOr(""), 26)), rt::Value(5), rt::Value(false));
      const std::string c = rt::padr(v.stringOr(""), 3);
      return rt::Value(c == "HUF" ? std::string("   ") : c);
    });
    accounts({{"EUR1", "EUR", 0}, {"USD1", "USD", 2}, {"HUF1", "", 0}});
  }
  void TearDown() override {
    table::workAreas().closeAll();
    for (const std::string& n : standIns_) rt::unregisterFunction(n);
    HelpersTest::TearDown();
  }

  // Registers `fn` under `name` for this test only when nothing else supplies the name.
  void standIn(const std::string& name, rt::NativeFn fn) {
    if (rt::functionExists(name)) return;
    rt::registerFunction(name, std::move(fn));
    standIns_.push_back(name);
  }

  void accounts(const std::vector<BpostAccount>& rows) {
    std::vector<std::vector<rt::Value>> data;
    for (const BpostAccount& a : rows)
      data.push_back({rt::Value(a.number), rt::Value("Bank"), rt::Value(a.ledger), rt::Value::number(a.decimals),
                      rt::Value(a.currency), rt::Value::number(a.rate, 5)});
    table::workAreas().closeAll();
    makeTable("SBANK", "sbank", fixture_tables::sbankFields(), {}, data);
  }

  static std::vector<table::FieldDef> bankFields() {
    std::vector<table::FieldDef> f = fixture_tables::bankFieldsToMark();
    f.push_back({"BBDKESZL", 'N', 14, 2});
    f.push_back({"BBDKESZLE", 'N', 14, 2});
    return f;
  }

  static std::vector<rt::Value> docValues(const BpostDoc& d) {
    std::vector<rt::Value> v(35);
    v[0] = rt::Value::number(d.serial);
    v[1] = rt::Value::number(d.statement);
    v[2] = rt::Value(d.kind);
    v[4] = date(2024, 5, 1 + static_cast<int>(d.serial) % 28);
    v[11] = rt::Value(d.account);
    v[13] = rt::Value(d.notice);
    v[14] = rt::Value::number(d.forint, 2);
    v[22] = rt::Value(d.currency);
    v[23] = rt::Value::number(d.amount, 2);
    v[24] = rt::Value::number(d.rate, 5);
    v[27] = rt::Value::number(d.secondAmount, 2);
    v[28] = rt::Value::number(d.secondRate, 5);
    v[32] = rt::Value(d.mark);
    v[33] = rt::Value::number(d.stock, 2);
    v[34] = rt::Value::number(d.value, 2);
    return v;
  }

  // `fields`: the table's first fields only (31: no hand-over mark, no stock).
  void docs(const std::vector<BpostDoc>& rows, size_t fields = 35) {
    table::workAreas().closeAll();
    for (int i = 1; i <= 3; ++i) std::filesystem::remove(root_ + "/BANKBIZ" + std::to_string(i) + ".NTX");
    std::vector<std::vector<rt::Value>> data;
    for (const BpostDoc& d : rows) {
      std::vector<rt::Value> v = docValues(d);
      v.resize(fields);
      data.push_back(v);
    }
    std::vector<table::FieldDef> defs = bankFields();
    defs.resize(fields);
    makeTable("BANKBIZ", "bankbiz", defs, {"BBSORSZAM", "BBKIVONAT", "BBPARNER"}, data);
  }

  table::WorkArea& open() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("bankbiz"), rt::Value(false), rt::Value(1)));
    return *table::workAreas().currentArea();
  }
  // A document appended as a save appends it: the new record current and locked.
  table::WorkArea& appendDoc(const BpostDoc& d) {
    table::WorkArea& t = open();
    EXPECT_TRUE(t.append());
    const std::vector<rt::Value> v = docValues(d);
    for (size_t i = 0; i < v.size(); ++i)
      if (!v[i].isNil()) t.fieldPut(static_cast<int>(i) + 1, v[i]);
    t.commit();
    return t;
  }

  struct Stored {
    double stock, value, rate, forint;
    std::string mark;
  };
  Stored stored(uint32_t r) {
    table::WorkArea& t = open();
    const uint32_t back = t.recNo();
    t.goTo(r);
    Stored s{t.fieldGet(kStock).numberOr(-1), t.fieldGet(kStock + 1).numberOr(-1), t.fieldGet(25).numberOr(-1),
             t.fieldGet(15).numberOr(-1), std::string(rt::alltrim(t.fieldGet(kMark).stringOr("")))};
    t.goTo(back);
    return s;
  }

 private:
  std::vector<std::string> standIns_;
};

}  // namespace vab::finance::bank::bpost_test
