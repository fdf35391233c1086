// The stock key and the storage warehouse's partner key.
#include <gtest/gtest.h>

#include "db/keys/keys.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"

namespace vab {
namespace {

using rt::Value;

class StockKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { db::keys_detail::resetForTests(); }
  void TearDown() override {
    db::keys_detail::resetForTests();
    rt::publics::release("P_ASZAM_");
  }
};

TEST_F(StockKeyTest, BuildersByLayout) {
  const std::string code = "ABC-12" + std::string(8, ' ');
  struct Case {
    Value builder;
    Value warehouse, article;
    std::string key;
  } cases[] = {
      {db::RAKKBLOCK(3, 6), Value(1), Value(471), "  1   471"},
      {db::RAKKBLOCK(2), Value(5), Value(code), " 5" + code},
      // The article code goes in as passed: neither padded nor trimmed.
      {db::RAKKBLOCK(2), Value(5), Value("ABC-12"), " 5ABC-12"},
      {db::RAKBLOCK(6), Value(1), Value(471), " 1   471"},
      {rt::callFunction("RAKKBLOCK", {Value(3)}), Value(12), Value("X"), " 12X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ((*c.builder.asBlock())(c.warehouse, c.article).asString(), c.key);
  }
}

TEST_F(StockKeyTest, InstalledOnceForTheRun) {
  EXPECT_TRUE(db::RAKKULCS(Value(1), Value(471)).isNil());
  EXPECT_TRUE(db::RAKKULCS(db::RAKKBLOCK(3, 6)).isNil());
  EXPECT_EQ(rt::callFunction("RAKKULCS", {Value(1), Value(471)}).asString(), "  1   471");
  // A later builder is no key to build and replaces nothing.
  EXPECT_TRUE(db::RAKKULCS(db::RAKKBLOCK(2)).isNil());
  EXPECT_EQ(db::RAKKULCS(Value(25), Value(5)).asString(), " 25     5");
}

TEST_F(StockKeyTest, PartnerKeyChosenByTheFirstArticle) {
  rt::publics::set("P_ASZAM_", Value("999999"));
  const Value k = db::RAKKULCSP(Value(25), Value(471));
  ASSERT_TRUE(k.isNumeric());
  EXPECT_DOUBLE_EQ(k.asNumber(), 25000471);
  EXPECT_DOUBLE_EQ(db::RAKKULCSP(Value(1), Value(999999)).asNumber(), 1999999);

  db::keys_detail::resetForTests();
  const std::string code = "ABC-12" + std::string(8, ' ');
  EXPECT_EQ(db::RAKKULCSP(Value(25), Value(code)).asString(), "  25" + code);
}

}  // namespace
}  // namespace vab
