// The demo firm's bank part as a first start sees it: the bank tables described, a forint and a
// euro account (the euro one keeping its stock on the documents), the kinds the bank menus offer
// and a statement of each account, with foreign currencies on in the finance parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "finance/bank_documents/kinds.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/tables/structures.h"
#include "master/master_fixture.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "tools/demo/demo_firm.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace bank = finance::bank;

class BtabDemoFirmTest : public MasterTest {
 protected:
  void TearDown() override {
    bank::resetBankSwitches();
    closeDataDir();
  }
};

TEST_F(BtabDemoFirmTest, BankPartIsThereOnTheDemoFirm) {
  makeDataDir("btabdemo");
  data_ = dir_ / "DEMO";
  tools::createDemoDataDir({data_.string(), "Demo Kft.", 1});
  table::workAreas().closeAll();
  rt::publics::clearAll();
  openDataDir();
  ASSERT_TRUE(bank::VANBANKBIZ());
  EXPECT_EQ(bank::BANKDEVNEM("11700000-12345678-00000000"), "   ");
  EXPECT_EQ(bank::BANKDEVNEM("11700000-12345678-10000000"), "EUR");
  EXPECT_EQ(bank::DKEREK("11700000-12345678-00000000"), 0);
  int pos = 0, count = 0;
  EXPECT_TRUE(bank::VANDEVBANK(pos, count));
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(DBSELECT(bank::bankbiz(), Value(false), Value(1)));
  const bank::BankFields f = bank::fieldsOf(*table::workAreas().currentArea());
  EXPECT_TRUE(f.currency());
  EXPECT_TRUE(f.keepsStock());
  EXPECT_EQ(f.field(bank::kDdbnkktg), 27);
  // One statement of each account, open.
  ASSERT_TRUE(DBSELECT(bank::kivonat(), Value(false), Value(1)));
  table::WorkArea* k = table::workAreas().currentArea();
  std::vector<std::string> accounts;
  for (k->goTop(); !k->eof(); k->skip(1)) {
    accounts.push_back(std::string(rt::rtrim(k->fieldGet(4).stringOr(""))));
    EXPECT_FALSE(k->fieldGet("KKESZ").logicalOr(true));
  }
  EXPECT_EQ(accounts, (std::vector<std::string>{"11700000-12345678-00000000", "11700000-12345678-10000000"}));
  // The kinds: the own transfer, and the non-bank ones the non-bank menu picks from.
  ASSERT_TRUE(DBSELECT(bank::bbiztip(), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  int nonBank = 0;
  bool transfer = false;
  for (t->goTop(); !t->eof(); t->skip(1)) {
    nonBank += t->fieldGet(2).stringOr("").starts_with(bank::kNemBanki);
    transfer = transfer || t->fieldGet(1).stringOr("") == "-AT ";
  }
  EXPECT_EQ(nonBank, 2);
  EXPECT_TRUE(transfer);
  // Foreign currencies are on once the finance part has read its parameters.
  rt::publics::set("DEVIZAS", Value(false));
  finance::PARAMGEN();
  finance::PARAMALL(false);
  EXPECT_TRUE(rt::publics::get("DEVIZAS").logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
