// A data directory for the bank document window tests: the dictionary's tables, the bank tables
// made as the installation makes them (with the second currency when asked), a forint account
// kept to the fillér, a whole-forint account, a euro account and a marker-rate account, a
// statement of each of the first and the euro account, the kinds, and a PRIVATE field array for
// the form routines that read aGet.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/bank_posting/bank_tables.h"
#include "master/master_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"

namespace vab::finance::bank::bwin_test {

using rt::Value;

inline const char* kHuf = "11700000-00000001";    // forint, 2 decimals
inline const char* kWhole = "11700000-00000009";  // forint, 0 decimals
inline const char* kEur = "11700000-00000002";    // euro, 0 decimals
inline const char* kMarker = "11700000-00000003"; // euro, rate field 900

// An entry field as the form routines see it: its changed mark and edit buffer.
class BwinEntry : public rt::Object {
 public:
  explicit BwinEntry(bool changed, std::string buffer = {}) : changed_(changed), buffer_(std::move(buffer)) {}
  std::string className() const override { return "tdcXget"; }
  Value getMember(std::string_view name) override {
    if (rt::upperName(name) == "CHANGED") return Value(changed_);
    return Value();
  }
  Value callMethod(std::string_view name, rt::Args) override {
    const std::string n = rt::upperName(name);
    if (n == "GETEDITBUFFER") return Value(buffer_);
    if (n == "GETDATA") return Value(buffer_);
    return Value();
  }

 private:
  bool changed_;
  std::string buffer_;
};

class BwinTest : public vab::testing::MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("bwin");
    if (secondCurrency_) std::ofstream(data_ / "BBMASDEV.TXT") << "1";
    openDataDir();
    ASSERT_TRUE(createBankTables(stock_));
    FILESBANKBIZ();
    standIn("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    vab::testing::seedTable("sbank", std::vector<std::vector<std::pair<const char*, Value>>>{
        {{"SCSEKK", Value(kHuf)}, {"SBANKNEV", Value("OTP Bank")}, {"SDKEREKIT", Value(2)}, {"SDEV", Value("   ")}},
        {{"SCSEKK", Value(kWhole)}, {"SBANKNEV", Value("OTP Bank")}, {"SDKEREKIT", Value(0)}, {"SDEV", Value("HUF")}},
        {{"SCSEKK", Value(kEur)}, {"SBANKNEV", Value("OTP Bank")}, {"SDKEREKIT", Value(0)}, {"SDEV", Value("EUR")}},
        {{"SCSEKK", Value(kMarker)}, {"SBANKNEV", Value("K&H")}, {"SDKEREKIT", Value(0)}, {"SDEV", Value("EUR")},
         {"SDSZORZO", Value(900.0, 5)}}});
    vab::testing::seedTable("kivonat", std::vector<std::vector<std::pair<const char*, Value>>>{
        {{"KSORSZAM", Value(1)}, {"KIVONATS", Value("1/2026")}, {"KDATUM", Value(rt::Date::fromYmd(2026, 12, 1))},
         {"KCSEKK", Value(kHuf)}, {"KKESZ", Value(false)}},
        {{"KSORSZAM", Value(2)}, {"KIVONATS", Value("2/2026")}, {"KDATUM", Value(rt::Date::fromYmd(2026, 12, 2))},
         {"KCSEKK", Value(kEur)}, {"KKESZ", Value(true)}}});
    vab::testing::seedTable("bbiztip", std::vector<std::vector<std::pair<const char*, Value>>>{
        {{"BTKOD", Value("-AT ")}, {"BTNEV", Value("Átutalás")}},
        {{"BTKOD", Value("+NBM")}, {"BTNEV", Value("Nem bank mozgás")}},
        {{"BTKOD", Value("+ABK")}, {"BTNEV", Value("Bankköltség")}}});
  }
  void TearDown() override {
    standIns_.clear();
    form::SETOGETACTIVE(Value());
    form::SETGETLASTKEY(Value());
    table::workAreas().closeAll();
    closeDataDir();
  }

  // A PRIVATE aGet of the full field list, BANKBIZ open, own account `account`.
  Value formArray(rt::PrivateScope& scope, const char* account) {
    EXPECT_TRUE(DBSELECT(bankbiz(), Value(false), Value(1)));
    Value a = scope.declare("aGet", Value::array(std::vector<Value>(kFullCount, Value())));
    for (int p : {kOsszeg, kDevertek, kDevszorz, kSzdevert, kSzdevsz}) a.asArray()->at(p) = Value(0);
    for (int p : {kDeviza, kSzdeviza}) a.asArray()->at(p) = Value("   ");
    a.asArray()->at(kCsekk) = Value(rt::padr(account, 26));
    a.asArray()->at(kTipus) = Value("-AT ");
    return a;
  }
  static void active(bool changed, std::string buffer = {}) {
    form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<BwinEntry>(changed, std::move(buffer)))));
  }

  void standIn(const std::string& name, rt::NativeFn fn) {
    standIns_.push_back(std::make_unique<vab::testing::NamedStandIn>(name, std::move(fn)));
  }

  std::vector<std::unique_ptr<vab::testing::NamedStandIn>> standIns_;
  bool secondCurrency_ = true;
  bool stock_ = false;
  std::vector<std::string> messages;
  std::string answer = "I";
};

}  // namespace vab::finance::bank::bwin_test
