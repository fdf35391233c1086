// The articles that share a barcode: which come, in what order, with which stock.
#include <gtest/gtest.h>

#include "db/keys/keys.h"
#include "exchange/ledger/barcode_list.h"
#include "exchange/ledger/ledger_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;

class BarcodeList : public LedgerTest {
 protected:
  // The stock key as the dictionary run installs it: warehouse in 3, the article code after.
  void SetUp() override {
    LedgerTest::SetUp();
    db::keys_detail::resetForTests();
    db::RAKKULCS(db::RAKKBLOCK(3, 0));
  }
  void TearDown() override {
    db::keys_detail::resetForTests();
    LedgerTest::TearDown();
  }
  void articles(const std::vector<std::tuple<const char*, const char*, double>>& rows) {
    const auto fields = catalogueFields("AGTOR");
    std::vector<std::vector<Value>> data;
    for (const auto& [code, name, barcode] : rows)
      data.push_back(row(fields, {{"ASZAM", Value(code)}, {"ANEV", Value(name)}, {"AVONALKOD", Value(barcode, 0)}}));
    makeTable("AGTOR", "agtor", fields, {"ASZAM", "Upper(ANEV)", "AVONALKOD"}, data);
  }
  void stock(const std::vector<std::tuple<int, const char*, double>>& rows) {
    const auto fields = catalogueFields("RAKTAR");
    std::vector<std::vector<Value>> data;
    for (const auto& [warehouse, code, qty] : rows)
      data.push_back(row(fields, {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(code)}, {"RNYITOKM", Value(qty, 3)}}));
    makeTable("RAKTAR", "raktar", fields, {"Str(RAKSZAM,3)+RASZAM", "RASZAM"}, data);
  }
  // The rows as "code|name|barcode|stock".
  static std::vector<std::string> shown(const Value& rows) {
    std::vector<std::string> out;
    for (const Value& r : rows.asArray()->items) {
      const auto& c = r.asArray()->items;
      out.push_back(rt_trim(c[0].stringOr("")) + "|" + rt_trim(c[1].stringOr("")) + "|" + rt::fixedText(c[2].numberOr(-1), 0) +
                    "|" + rt::fixedText(c[3].numberOr(-1), 1));
    }
    return out;
  }
};

TEST_F(BarcodeList, SharedBarcodesTogetherInBarcodeOrder) {
  articles({{"A1", "Első", 5990000000017},
            {"U1", "Egyedi", 5990000000024},
            {"N1", "Kód nélkül", 0},
            {"Z1", "Nulla kezdetű", 599123456789},  // "0599123456789" on the label
            {"A2", "Második", 5990000000017},
            {"N2", "Kód nélkül is", 0},
            {"Z2", "Nulla kezdetű is", 599123456789},
            {"A3", "Harmadik", 5990000000017}});
  stock({{15, "A1", 4}, {1, "A1", 100}, {15, "Z2", 2.5}});
  EXPECT_EQ(shown(ledger::sameBarcodeRows()), (std::vector<std::string>{
                                                  "Z1|Nulla kezdetű|599123456789|0.0",
                                                  "Z2|Nulla kezdetű is|599123456789|2.5",
                                                  "A1|Első|5990000000017|4.0",
                                                  "A2|Második|5990000000017|0.0",
                                                  "A3|Harmadik|5990000000017|0.0",
                                              }));
}

TEST_F(BarcodeList, TheListShowsInThePickerAndAnEmptyOneSaysSo) {
  Value shownTitle, shownRows;
  rt::registerFunction("BVALASZT", [&](rt::Args a) {
    shownTitle = a[2];
    shownRows = a[3];
    return Value(true);
  });
  std::vector<int> messages;
  rt::registerFunction("MMG", [&](rt::Args a) {
    messages.push_back(static_cast<int>(a[1].numberOr(-1)));
    return Value();
  });
  articles({{"A1", "Első", 123}, {"A2", "Második", 123}});
  stock({});
  ledger::LIGVKODLIST();
  ASSERT_TRUE(shownTitle.isArray());
  EXPECT_EQ(shownTitle.asArray()->at(1).stringOr(""), "Azonos vonalkódú áruk");
  EXPECT_EQ(shown(shownRows).size(), 2u);

  shownRows = Value();
  table::workAreas().closeAll();  // the list leaves the articles open in its thread
  articles({{"A1", "Első", 123}, {"A2", "Második", 0}, {"A3", "Harmadik", 0}});
  ledger::LIGVKODLIST();
  EXPECT_TRUE(shownRows.isNil());  // no picker over nothing, the "no data" message instead
  EXPECT_EQ(messages, std::vector<int>{2});
  EXPECT_TRUE(ledger::sameBarcodeRows().asArray()->items.empty());
}

}  // namespace
}  // namespace vab::testing
