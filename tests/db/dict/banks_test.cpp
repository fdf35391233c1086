// The bank codes and the optional production contracts.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"

namespace vab {
namespace {

using rt::Value;

class BankTest : public testing::DictTest {};

TEST_F(BankTest, WithoutTheContractTableThereAreNoContractSets) {
  language(2);
  runAll();
  const Value bank = pub("bank");
  EXPECT_EQ(TableDesc(bank).title(), "Banken");
  EXPECT_EQ(bank.asArray()->at(2).asArray(), bank.asArray()->at(3).asArray());
  for (const char* name : {"Szerzod", "SzerzFoSp", "SzerzLstSp", "SzerzSumSp"}) EXPECT_FALSE(rt::publics::exists(name)) << name;
}

TEST_F(BankTest, ContractsListTheirClientArticleAndAmounts) {
  makeFromCatalogue("SZERZOD");
  runAll();
  TableDesc d(pub("szerzod"));
  EXPECT_EQ(d.title(), "Termeltetési szerződések");
  EXPECT_EQ(d.index(3).title.asString(), "Ügyfél");
  const Value fo = pub("SzerzFoSp");
  ASSERT_EQ(fo.asArray()->size(), 14u);
  EXPECT_EQ(pub("SzerzLstSp").asArray(), fo.asArray());
  const Value sum = pub("SzerzSumSp");
  const std::vector<int> totalled{7, 8, 9, 11};
  ASSERT_EQ(sum.asArray()->size(), totalled.size());
  for (size_t i = 0; i < totalled.size(); ++i)
    EXPECT_TRUE(sum.asArray()->at(i + 1).isNumeric() ? sum.asArray()->at(i + 1).asNumber() == fo.asArray()->at(totalled[i]).asNumber()
                                                    : sum.asArray()->at(i + 1).asArray() == fo.asArray()->at(totalled[i]).asArray());
  // The client's and the article's names come from their tables, headed by the key fields.
  const rt::Array& client = *fo.asArray()->at(3).asArray();
  EXPECT_EQ(client.size(), 4u);
  EXPECT_EQ(client.at(1).asArray(), pub("partner").asArray());
  EXPECT_EQ(fo.asArray()->at(12).asArray()->at(1).asArray(), pub("agtor").asArray());
  // Used and repaid amounts: numbers from their functions, which give 0 here.
  stand("SZFELH", [](rt::Args) { return Value(0); });
  stand("BSZFELH", [](rt::Args) { return Value(0); });
  ASSERT_TRUE(DBSELECT(pub("szerzod"), Value(false), Value(1)));
  for (int col : {8, 9}) {
    const rt::Array& c = *fo.asArray()->at(col).asArray();
    EXPECT_EQ(c.at(3).asString(), "N");
    EXPECT_EQ(c.at(4).asString(), "999999999.99");
    EXPECT_EQ((*c.at(2).asBlock())().asNumber(), 0);
  }
  table::workAreas().closeAll();
}

}  // namespace
}  // namespace vab
