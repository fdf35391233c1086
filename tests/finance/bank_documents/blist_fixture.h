// A data directory with the bank tables of the dictionary (BANKBIZ, KIVONAT, BBIZTIP, SBANK), the
// invoice links of both sides, small sales and supplier invoice headers and partners, and the
// message box and routines the bank lists call caught for the test; every routine it replaces is
// put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "finance/bank_documents/statements.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"

namespace vab::finance::bank::blist_test {

using rt::Value;

inline Value d(int y, int m, int dd) { return Value(rt::Date::fromYmd(y, m, dd)); }

// One bank document as the tests write it.
struct BlistDoc {
  double serial = 0;
  std::string kind = "+AT ";
  double amount = 0;
  double partner = 7;
  double statement = 0;
  Value date = d(2026, 3, 2);
  Value due;
  std::string account = "11111111-22222222";
  bool deleted = false;
  std::string currency;
  double currencyValue = 0;
  double rate = 0;
};

class BlistTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    for (const char* n : {"DEVIZAS", "lFelad", "FelhNev", "OsszFt", "R_Nyelv"}) {
      Value v;
      if (rt::publics::tryGet(n, v)) kept_.emplace_back(n, v);
      else unset_.push_back(n);
    }
    HelpersTest::SetUp();
    rt::publics::set("R_Nyelv", Value(1));
    rt::clock::setFixedLocal(2026, 3, 10, 10, 0, 0);
    ASSERT_TRUE(createBankTables());
    FILESBANKBIZ();
    ASSERT_TRUE(TableDesc::isDescriptor(bankbiz()));
    makeTable("KSZAMBAN", "kszamban", {{"KSZAMSZAM", 'C', 10, 0}, {"KBIZBANK", 'N', 5, 0}, {"KERTEK", 'N', 13, 2}, {"KPENZTSZ", 'N', 10, 0}},
              {"KSZAMSZAM", "KBIZBANK", "KPENZTSZ"});
    makeTable("BSZAMBAN", "bszamban", {{"BSZAMSZAM", 'N', 10, 0}, {"BBIZSZAM", 'N', 5, 0}, {"BERTEK", 'N', 13, 2}, {"BPENZTSZ", 'N', 10, 0}},
              {"BSZAMSZAM", "BBIZSZAM", "BPENZTSZ"});
    std::vector<table::FieldDef> sales{{"SZSZAM", 'C', 10, 0}, {"SZDATUM", 'D', 8, 0}, {"SZTELJ", 'D', 8, 0}, {"SZFIZH", 'D', 8, 0},
                                       {"SZFIZM", 'C', 2, 0},  {"SZVEVO", 'N', 4, 0},  {"SZTIPUS", 'C', 20, 0}};
    makeTable("SZLAFEJ", "szlafej", sales, {"SZSZAM"});
    std::vector<table::FieldDef> supplier{{"BSZAZON", 'N', 10, 0}, {"BSZSZAM", 'C', 20, 0}, {"BSZDAT", 'D', 8, 0}, {"BSZTELJ", 'D', 8, 0},
                                          {"BSZFIZH", 'D', 8, 0},  {"BSZFIZM", 'C', 2, 0},  {"BSZSZALL", 'N', 4, 0}, {"BSZX8", 'C', 1, 0},
                                          {"BSZCSEKK", 'C', 26, 0}};
    for (int i = 10; i <= 19; ++i) supplier.push_back({"BSZX" + std::to_string(i), 'C', 1, 0});
    supplier.push_back({"BSZDEV", 'C', 3, 0});
    supplier.push_back({"BSZARF", 'N', 9, 5});
    makeTable("BSZLAFEJ", "bszlafej", supplier, {"BSZAZON"});
    makeTable("PARTNER", "partner", {{"PKOD", 'N', 4, 0}, {"PNEV", 'C', 30, 0}, {"PLNEV", 'C', 30, 0}, {"PCSEKK", 'C', 26, 0},
                                      {"PVEVOF", 'C', 9, 0}, {"PSZALLF", 'C', 9, 0}},
              {"PKOD"}, {{Value(7), Value("Hét Kft."), Value("Hét Kft."), Value("99999999-1"), Value("311"), Value("454")}});
    catchAll();
  }

  void TearDown() override {
    for (const auto& n : added_) rt::unregisterFunction(n);
    for (const auto& f : saved_) rt::registerFunction(f);
    rt::currentTask().settings.deleted = true;
    rt::clock::setFixed(std::nullopt);
    HelpersTest::TearDown();
    for (const auto& [n, v] : kept_) rt::publics::set(n, v);
    for (const auto& n : unset_) rt::publics::release(n);
  }

  // Replaces routine `name` for the test (put back, or removed, at the end).
  void stand(const char* name, rt::NativeFn fn) {
    if (!replaced_.count(name)) {
      replaced_[name] = true;
      if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_.push_back(*f);
      else added_.push_back(name);
    }
    rt::registerFunction(name, std::move(fn));
  }
  // Removes routine `name` for the test (a later subsystem's that is not there).
  void absent(const char* name) {
    if (!replaced_.count(name)) {
      replaced_[name] = true;
      if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_.push_back(*f);
    }
    rt::unregisterFunction(name);
  }

  void catchAll() {
    // The error box of a refused lock comes through MESSAGEBOX; it answers as RMESSAGEBOX does.
    stand("MESSAGEBOX", [](rt::Args a) { return util::callIfExists("RMESSAGEBOX", {a[1], a[2], a[3], a[4], a[5]}); });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      if (a[5].isString()) {
        questions.push_back(a[3].stringOr(""));
        const std::string ans = answers.empty() ? std::string("N") : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return Value(ans);
      }
      return Value();
    });
    stand("MESSAGW", [](rt::Args) { return Value(); });
    stand("ABLAKZAR", [](rt::Args) { return Value(); });
  }

  // A document with the serial, kind and amount, the rest as `more` sets it.
  void doc(double serial, const std::string& kind, double amount, const std::function<void(BlistDoc&)>& more = {}) {
    BlistDoc b;
    b.serial = serial;
    b.kind = kind;
    b.amount = amount;
    if (more) more(b);
    write(b);
  }
  void write(const BlistDoc& b) {
    EXPECT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    const BankFields f = fieldsOf(w);
    ASSERT_TRUE(w.append());
    f.put(w, kSorszam, Value::number(b.serial));
    f.put(w, kKivonat, Value::number(b.statement));
    f.put(w, kTipus, Value(b.kind));
    f.put(w, kDatum, b.date);
    f.put(w, kParner, Value::number(b.partner));
    f.put(w, kCsekk, Value(b.account));
    f.put(w, kOsszeg, Value::number(b.amount, 2));
    if (!b.due.isNil()) f.put(w, kFizeth, b.due);
    if (!b.currency.empty()) {
      f.put(w, kDeviza, Value(b.currency));
      f.put(w, kDevertek, Value::number(b.currencyValue, 2));
      f.put(w, kDevszorz, Value::number(b.rate, 5));
    }
    if (b.deleted) w.deleteRecord();
    w.unlockAll();
    w.commit();
    table::workAreas().close(w.number());
  }
  void statement(double serial, const char* number, Value date, const char* account) {
    append(kivonat(), {{Value::number(serial), Value(number), date, Value(account)}});
  }
  void salesLink(const char* invoice, double serial, double value) {
    append(rt::publics::get("kszamban"), {{Value(invoice), Value::number(serial), Value::number(value, 2)}});
  }
  void supplierLink(double invoice, double serial, double value) {
    append(rt::publics::get("bszamban"), {{Value::number(invoice), Value::number(serial), Value::number(value, 2)}});
  }
  void salesInvoice(const char* number, double partner, Value due = {}, const char* kind = "Számla") {
    append(rt::publics::get("szlafej"), {{Value(number), Value(), Value(), due, Value(), Value::number(partner), Value(kind)}});
  }
  void supplierInvoice(double id, const char* number, double partner, Value due = {}, const char* account = "") {
    append(rt::publics::get("bszlafej"),
           {{Value::number(id), Value(number), Value(), Value(), due, Value(), Value::number(partner), Value(), Value(account)}});
  }

  // The bank table opened in this task and standing on the document `serial`.
  table::WorkArea& on(double serial) {
    EXPECT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    EXPECT_TRUE(w.seek(Value::number(serial), false)) << serial;
    return w;
  }
  Value field(double serial, int pos) {
    table::WorkArea& w = on(serial);
    return fieldsOf(w).get(w, pos);
  }

  std::vector<std::string> messages, questions, answers;

 private:
  std::map<std::string, bool> replaced_;
  std::vector<rt::FunctionInfo> saved_;
  std::vector<std::string> added_;
  std::vector<std::pair<std::string, Value>> kept_;
  std::vector<std::string> unset_;
};

}  // namespace vab::finance::bank::blist_test
