// The movement form's small routines: direction flags and the warehouses they empty, the
// proposed price and value, the material warehouse, production-number entries, the texts and
// the remote-site check.
#include "stock/movements/movement_fixture.h"

namespace vab::testing {
namespace {

class MovementRules : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    scope_.declare("aGet", Value::array(std::vector<Value>(15)));
    scope_.declare("lKiMozg", Value(false));
    scope_.declare("lBeMozg", Value(false));
    get_ = util::varValue("aGet");
  }
  Value& at(int n) { return get_.asArray()->at(n); }
  bool flag(const char* name) { return util::varValue(name).logicalOr(false); }

  rt::PrivateScope scope_;
  Value get_;
};

TEST_F(MovementRules, DirectionFlagsAndTheWarehousesTheyEmpty) {
  const struct {
    int code;
    bool out, in;
    double issuing, receiving;  // after the code's check, both filled before
  } cases[] = {{3, true, true, 1, 2}, {2, false, true, 0, 2}, {1, true, false, 1, 0}, {9, false, false, 0, 0}};
  for (const auto& c : cases) {
    at(2) = Value(c.code);
    at(3) = Value(1);
    at(4) = Value(2);
    EXPECT_TRUE(stock::KIVETELL());
    EXPECT_EQ(flag("lKiMozg"), c.out) << c.code;
    EXPECT_EQ(flag("lBeMozg"), c.in) << c.code;
    EXPECT_EQ(at(3).numberOr(-1), c.issuing) << c.code;
    EXPECT_EQ(at(4).numberOr(-1), c.receiving) << c.code;
  }
  // With the flag only the flags are set.
  at(2) = Value(2);
  at(3) = Value(1);
  EXPECT_TRUE(stock::KIVETELL(Value(true)));
  EXPECT_EQ(at(3).numberOr(-1), 1);
}

TEST_F(MovementRules, ProposedPriceAndValue) {
  seed("agtor", {{{"ASZAM", Value("E-500")}, {"AELSZAR", Value::number(7.5)}}});
  at(6) = Value("E-500");
  at(7) = Value::number(4);
  const Value prices = Value::array({Value(), Value()});
  // A new movement gets the article's price and its value.
  EXPECT_TRUE(stock::FARIR(Value(""), Value(1), prices));
  EXPECT_DOUBLE_EQ(at(8).numberOr(0), 7.5);
  EXPECT_DOUBLE_EQ(at(15).numberOr(0), 30);
  // Modified with the same article: untouched; with another one: proposed again.
  at(8) = Value::number(9);
  EXPECT_TRUE(stock::FARIR(Value("E-500"), Value(2), prices));
  EXPECT_DOUBLE_EQ(at(8).numberOr(0), 9);
  EXPECT_TRUE(stock::FARIR(Value("A-100"), Value(2), prices));
  EXPECT_DOUBLE_EQ(at(8).numberOr(0), 7.5);
  // A price typed and the form left with PgDn stays.
  at(8) = Value::number(9);
  form::SETGETLASTKEY(Value(3));
  EXPECT_TRUE(stock::FARIR(Value(""), Value(1), prices));
  EXPECT_DOUBLE_EQ(at(8).numberOr(0), 9);
  form::SETGETLASTKEY(Value(0));
  // FNINCSAR.TXT: no proposal, but an empty price still takes the article's.
  marker("FNINCSAR.TXT");
  at(8) = Value::number(0);
  at(15) = Value::number(0);
  EXPECT_TRUE(stock::FARIR(Value(""), Value(1), prices));
  EXPECT_DOUBLE_EQ(at(8).numberOr(0), 0);
  EXPECT_TRUE(stock::FERTEKIR());
  EXPECT_DOUBLE_EQ(at(8).numberOr(0), 7.5);
  EXPECT_DOUBLE_EQ(at(15).numberOr(0), 30);
}

TEST_F(MovementRules, MaterialWarehouse) {
  const struct {
    const char* content;
    double warehouse;
  } cases[] = {{nullptr, 2}, {"5", 5}, {"0", 2}, {"raktár", 2}};
  for (const auto& c : cases) {
    std::filesystem::remove(data_ / "ALAPARAK.TXT");
    if (c.content) marker("ALAPARAK.TXT", c.content);
    stock::movement_rules_detail::resetForTests();
    EXPECT_EQ(stock::ANYAGRAK(), c.warehouse) << (c.content ? c.content : "none");
  }
  std::filesystem::remove(data_ / "ALAPARAK.TXT");
  EXPECT_EQ(stock::ANYAGRAK(), 2) << "kept for the run";
}

TEST_F(MovementRules, SmallChecksAndTexts) {
  const struct {
    const char* entry;
    bool ok;
  } entries[] = {{"12,3.5", true}, {"123", false}, {"1,2,3", false}, {"", false}};
  for (const auto& c : entries) EXPECT_EQ(stock::JOTERMSZAM(Value(c.entry)), c.ok) << c.entry;
  EXPECT_EQ(stock::FO_WMG(Value("6")), "Beépüléses mozgás nem módosítható");
  EXPECT_EQ(stock::FO_WMG(Value("8")), "");
  // The remote site differs from both warehouses.
  const struct {
    int out, in, site;
    bool ok;
  } sites[] = {{1, 2, 1, false}, {1, 2, 2, false}, {1, 2, 3, true}, {0, 0, 3, true}};
  for (const auto& c : sites) {
    at(3) = Value(c.out);
    at(4) = Value(c.in);
    at(10) = Value(c.site);
    EXPECT_EQ(stock::FORGRAKTELL(), c.ok) << c.out << c.in << c.site;
  }
  EXPECT_TRUE(boxes.empty()) << "refused without a message";
}

}  // namespace
}  // namespace vab::testing
