// The item key at the order tables' width whatever the number carries, read back straight from
// the index file's bytes; the order form texts by language; the small checks of the item form.
#include <filesystem>

#include "db/engine/engine.h"
#include "platform/rt/macro.h"
#include "platform/table/index_test_util.h"
#include "sales/orders/order_texts.h"
#include "sales/orders/values/values_fixture.h"

namespace vab::testing {
namespace {

using OrderKeys = OrderValuesTest;

TEST_F(OrderKeys, KeysTakeTheOrderWidthWhateverTheNumberCarries) {
  ASSERT_NE(rt::findFunction("IND_KIF"), nullptr);
  EXPECT_TRUE(rt::findFunction("IND_KIF")->pure);
  const struct {
    const char* call;
    const char* key;
  } cases[] = {
      {"Ind_Kif(123, 5)", "       123 5"},
      {"Ind_Kif(123, 12)", "       12312"},
      {"Ind_Kif(123.50, 5)", "       123 5"},
      {"Ind_Kif(Val('123'), 5)", "       123 5"},  // a number of width 3
      {"Ind_Kif(Val('123.25'), 5)", "       123 5"},
      {"Ind_Kif(7, 1)", "         7 1"},
      {"Ind_Kif(1234567890, 99)", "123456789099"},
      {"Ind_Kif('A-17', 3)", "A-17 3"},  // a text number unchanged
      {"Ind_Kif('      A-17', 3)", "      A-17 3"},
  };
  // The first call of a run decides nothing: a short number first, a long one after.
  for (const auto& c : cases) EXPECT_EQ(rt::macroEval(c.call).stringOr("?"), c.key) << c.call;
  for (const auto& c : cases) EXPECT_EQ(rt::macroEval(c.call).stringOr("?"), c.key) << c.call << " again";
  EXPECT_EQ(rt::macroEval("Len(Ind_Kif(12345678901, 1))").numberOr(0), 22);  // too wide: its own width, no stars
}

// The item index's keys as the file holds them, read by the independent NTX reader; a seek with
// the key of a computed number finds the item.
TEST_F(OrderKeys, ItemIndexKeysInTheFile) {
  item(123, 5, "A27", 1, 10);
  item(123, 12, "A27", 1, 10);
  item(7, 1, "A27", 1, 10);
  item(1234567890, 99, "A27", 1, 10);
  item(123, 1, "A27", 1, 10, 0, {}, false, "rendteta");
  DB_CLOSEALL();
  auto keysOf = [&](const char* file) {
    std::filesystem::path path;
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (rt::upper(e.path().filename().string()) == file) path = e.path();
    EXPECT_FALSE(path.empty()) << file;
    return table::testutil::readNtxIndependently(table::testutil::readFile(path.string()));
  };
  EXPECT_EQ(keysOf("RTET_FT.NTX"), (table::testutil::Entries{{"         7 1", 3},
                                                              {"       123 5", 1},
                                                              {"       12312", 2},
                                                              {"123456789099", 4}}));
  EXPECT_EQ(keysOf("RTETA_FT.NTX"), (table::testutil::Entries{{"       123 1", 1}}));
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(2)));
  table::WorkArea* w = table::workAreas().currentArea();
  ASSERT_TRUE(w->seek(rt::macroEval("Ind_Kif(Val('123'), 12)"), false));
  EXPECT_EQ(w->recNo(), 2u);
}

TEST_F(OrderKeys, FormTextsByLanguage) {
  const struct {
    const char* code;
    int lang;
    const char* text;
  } cases[] = {
      {"1", 1, "Rendelés adat "}, {"1", 3, "Order data "},          {"8", 2, "Angebotsdaten "},
      {"2", 1, "Megjegyzések"},   {"3", 1, "Nemlétező azonosító"}, {"3", 2, "Falsche Kode"},
      {"3", 3, "Nonexistent code"}, {"4", 3, "Search for order nr.: "}, {"9", 2, "Gesuchte Angebotsnr:"},
      {"5", 1, "Rendelés leválogatás"}, {"7", 1, ".sz.Rendelés"}, {"0", 2, ". Angebot"},
      {"X", 1, ""},               {"", 1, ""},                    {"12", 1, ""},
  };
  for (const auto& c : cases) {
    rt::publics::set("R_Nyelv", c.lang);
    EXPECT_EQ(rt::callFunction("R_WMG", {Value(c.code)}).stringOr("?"), c.text) << c.code << " " << c.lang;
  }
  rt::publics::set("R_Nyelv", 1);
}

TEST_F(OrderKeys, SmallChecksOfTheItemForm) {
  for (const auto& [v, ok] : std::vector<std::pair<Value, bool>>{
           {Value(0), false}, {Value(-1), false}, {Value(0.001, 3), true}, {Value(5), true}, {Value("5"), false}})
    EXPECT_EQ(rt::callFunction("ME1ELL", {v}).logicalOr(!ok), ok);
  EXPECT_EQ(rt::macroEval("TO_STR(123, 6)").stringOr("?"), "   123");
  EXPECT_EQ(rt::macroEval("TO_STR(Val('42'))").stringOr("?"), "42");
  EXPECT_EQ(rt::macroEval("TO_STR('ab', 6)").stringOr("?"), "ab");
  // The 99th item fits; the 100th is refused with a message (its key would be another's).
  for (int n : {1, 99}) EXPECT_TRUE(sales::orders::RTETSZELL(Value(n))) << n;
  EXPECT_TRUE(boxes.empty());
  for (int n : {100, 0}) EXPECT_FALSE(sales::orders::RTETSZELL(Value(n))) << n;
  EXPECT_EQ(boxes, (std::vector<std::string>(2, "Egy rendelésnek legfeljebb 99 tétele lehet !")));
}

}  // namespace
}  // namespace vab::testing
