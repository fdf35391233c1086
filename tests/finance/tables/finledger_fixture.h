// What the ledger-check tests share: a data directory of their own with small charts, partner,
// VAT-rate, journal and account-pair tables, an entry field standing in for the form's active
// one, and recording stand-ins for the message box, the code check and the choosers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/data_dir_fixture.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/ledger_detail.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::finance::finledger_test {

using rt::Value;

// The active entry field: its value, its changed flag and what was set into it.
class FinledgerField : public rt::Object {
 public:
  std::string className() const override { return "XBPGET"; }
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "CHANGED") return Value(changed);
    return {};
  }
  Value callMethod(std::string_view name, rt::Args a) override {
    const std::string n = rt::upper(name);
    if (n == "GETDATA") return value;
    if (n == "SETDATA") {
      value = a[1];
      sets.push_back(a[1].stringOr(""));
    }
    return {};
  }
  Value value{std::string()};
  bool changed = true;
  std::vector<std::string> sets;
};

class FinledgerTest : public vab::testing::DataDirTest {
 protected:
  FinledgerTest() : DataDirTest("finledger", "I", [](int) {}) {}

  void resetState() override {
    ledger_detail::resetSettings();
    ledger_detail::resetVatAccounts();
    ledger_detail::resetCompletion();
    ledger_detail::setMainThreadTest({});
  }

  void SetUp() override {
    DataDirTest::SetUp();
    rt::clock::setFixedLocal(2024, 3, 20, 10);
    rt::publics::set("R_Nyelv", Value(1));
    rt::publics::set("FelhNev", Value("DEMO KFT."));
    rt::publics::set("nIllKulcs", Value(5));
    rt::publics::set("nFSzMezo", Value(2));
    field = std::make_shared<FinledgerField>();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      letters.push_back(a[5].stringOr(""));
      if (answers.empty()) return Value("");
      const std::string ans = answers.front();
      answers.pop_front();
      return Value(ans);
    });
    rt::registerFunction("XGETACTIVE", [this](rt::Args) { return Value(rt::ObjectPtr(field)); });
    rt::registerFunction("KODKIFIR", [this](rt::Args a) { return beside.push_back(a[2].stringOr("")), Value(); });
    rt::registerFunction("KODELL", [this](rt::Args a) { return codeCheck("KODELL", a); });
    rt::registerFunction("KODELLEDIT", [this](rt::Args a) { return codeCheck("KODELLEDIT", a); });
    rt::registerFunction("OSZTEDIT", [this](rt::Args a) {
      choosers.push_back("OSZTEDIT " + a[4].stringOr(""));
      return chosenAccount.empty() ? Value::array() : Value::array({Value(chosenAccount)});
    });
    rt::registerFunction("VEVOEDIT", [this](rt::Args) {
      choosers.push_back("VEVOEDIT");
      if (chosenPartner <= 0) return Value::array();
      // The chooser leaves the partner table on the chosen partner.
      table::WorkArea* w = table::workAreas().currentArea();
      w->setOrder(1);
      w->seek(Value(chosenPartner));
      return Value::array({Value(chosenPartner)});
    });
  }

  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    DataDirTest::TearDown();
  }

  // The code check: records its call and accepts (empty allowed, or found in the chart).
  Value codeCheck(const char* name, rt::Args a) {
    codeChecks.push_back(std::string(name) + (a[3].logicalOr(false) ? " empty" : " required"));
    return Value(codeCheckAnswer);
  }

  // A table made in the data directory, described under `var`, with rows of values in field order.
  Value table(const char* var, const char* file, const std::vector<table::FieldDef>& fields,
              const std::vector<std::vector<Value>>& rows, std::vector<IndexSpec> indexes = {}) {
    table::createTable(root_ + "/" + file + ".DBF", fields);
    const Value d = makeDescriptor(TableHead{file, file, false, {}}, Value::array(), {}, indexes);
    rt::publics::set(var, d);
    EXPECT_TRUE(DBSELECT(d, Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& r : rows) {
      EXPECT_TRUE(w->append());
      for (size_t i = 0; i < r.size(); ++i) w->fieldPut(static_cast<int>(i + 1), r[i]);
      w->commit();
    }
    w->unlockAll();
    DB_IO(d, DBIO_CLOSE);
    return d;
  }

  // The chart: account, name, ledger-card flag, category; orders by value and by text.
  void chart(const std::vector<std::vector<Value>>& rows) {
    table("foksz", "FOKSZ", {{"FOKSZAM", 'C', 9, 0}, {"FOKNEV", 'C', 40, 0}, {"FOKKARTON", 'L', 1, 0}, {"KATEGORIA", 'N', 2, 0}},
          rows, {testing::ix("FOK_VKOD", "Val(FOKSZAM)"), testing::ix("FOK_KOD", "FOKSZAM")});
  }
  void partners(const std::vector<std::vector<Value>>& rows) {
    table("partner", "PARTNER", {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 60, 0}, {"PVEVOF", 'C', 9, 0}}, rows,
          {testing::ix("PSZAM", "PSZAM"), testing::ix("PNEV", "PNEV")});
  }

  // The field holds `text`, as the user typed it (changed).
  void typed(const std::string& text, bool changed = true) {
    field->value = Value(rt::padr(text, 9));
    field->changed = changed;
  }

  std::shared_ptr<FinledgerField> field;
  std::vector<std::string> boxes, letters, beside, codeChecks, choosers;
  std::deque<std::string> answers;
  bool codeCheckAnswer = true;
  std::string chosenAccount;
  int chosenPartner = 0;
};

}  // namespace vab::finance::finledger_test
