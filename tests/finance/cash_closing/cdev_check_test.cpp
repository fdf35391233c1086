// The currency stock check list: which desks it refuses and how, the keys it offers by
// installation, the work table it leaves behind (none), and its recomputation keys on a voucher of
// a closed period.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/cash_closing/currency_stock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::finance::closing::cdev_check_test {

using rt::Value;

class CdevCheck : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    for (const char* n : {"RMESSAGEBOX", "BOXMENU", "ABLAKZAR", "KODBROWSE", "SETKEY_R", "SAVSETK", "RESTSETK", "ONLFELAD", "LVOGAP"}) {
      const rt::FunctionInfo* f = rt::findFunction(n);
      saved_[n] = f ? std::optional<rt::FunctionInfo>(*f) : std::nullopt;
    }
    rt::unregisterFunction("ONLFELAD");
    rt::registerFunction("LVOGAP", [](rt::Args) { return Value(false); });
    rt::publics::set("lTobbPenzt", Value(true));
    rt::publics::set("pnaplo", Value());
    rt::publics::set("FelhNev", Value("Minta Kft"));
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said_.push_back(a[3].stringOr(""));
      return Value(answer_);
    });
    rt::registerFunction("BOXMENU", [this](rt::Args) { return Value(desk_); });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    rt::registerFunction("SAVSETK", [](rt::Args) { return Value("keys"); });
    rt::registerFunction("RESTSETK", [this](rt::Args a) {
      restored_ = a[1].stringOr("");
      return Value();
    });
    rt::registerFunction("SETKEY_R", [this](rt::Args a) {
      keys_[static_cast<int>(a[1].numberOr(0))] = a[2];
      return Value();
    });
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++browsed_;
      help_ = a[3].isArray() ? a[3].asArray()->at(2).stringOr("") : "";
      title_ = a[3].isArray() ? a[3].asArray()->at(1).stringOr("") : "";
      table::WorkArea* wk = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      if (!wk) return Value();
      workPath_ = wk->file().path();
      for (wk->goTop(); !wk->eof(); wk->skip(1)) rows_.push_back(static_cast<int>(wk->fieldGet(1).numberOr(0)));
      if (inBrowse_) inBrowse_(*wk);
      return Value();
    });
    makeTable("PENZTAR", "penztar",
              {{"PTKOD", 'N', 1, 0}, {"PTNEV", 'C', 15, 0}, {"PTFOK", 'C', 9, 0}, {"PTDEV", 'C', 3, 0}}, {"PTKOD"},
              {{Value(1), Value("Házipénztár"), Value("381"), Value("")}, {Value(2), Value("Valuta"), Value("3812"), Value("EUR")}});
  }
  void TearDown() override {
    table::workAreas().closeAll();
    for (auto& [n, f] : saved_) {
      if (f) rt::registerFunction(*f);
      else rt::unregisterFunction(n);
    }
    rt::publics::set("FelhNev", Value());
    HelpersTest::TearDown();
  }

  // Vouchers {number, kind, day of May, amount, desk, rate, stock}; `stockFields`: the table keeps them.
  void vouchers(bool stockFields, const std::vector<std::vector<double>>& rows) {
    std::vector<table::FieldDef> f = {{"PTSZAM", 'N', 10, 0},    {"PTKIBE", 'C', 1, 0},     {"PTDATUM", 'D', 8, 0},
                                      {"PTPARKOD", 'N', 4, 0},   {"PTPARTNER", 'C', 30, 0}, {"PTOSSZEG", 'N', 13, 2},
                                      {"PTMELL", 'N', 3, 0},     {"PTKIALL", 'N', 3, 0},    {"PTELLEN", 'N', 3, 0},
                                      {"PTUTAL", 'N', 3, 0},     {"PTPENZTAR", 'N', 3, 0},  {"PTTELJDAT", 'D', 8, 0},
                                      {"PTROGZDAT", 'D', 8, 0},  {"PTROGZKOD", 'N', 2, 0},  {"PTPENZTKOD", 'N', 1, 0},
                                      {"PTSZLAKOD", 'N', 1, 0},  {"PTDEVNEM", 'C', 3, 0},   {"PTDSZORZ", 'N', 9, 5}};
    if (stockFields) {
      f.push_back({"PTDKESZL", 'N', 13, 2});
      f.push_back({"PTDKESZLF", 'N', 13, 2});
    }
    std::vector<std::vector<Value>> data;
    for (const auto& r : rows) {
      std::vector<Value> v(f.size());
      v[0] = Value::number(r[0]);
      v[1] = Value(r[1] > 0 ? "B" : "K");
      v[2] = date(2024, 5, static_cast<int>(r[2]));
      v[5] = Value::number(r[3], 2);
      v[14] = Value::number(r[4]);
      v[16] = Value(r[4] == 2 ? "EUR" : "HUF");
      v[17] = Value::number(r[5], 5);
      if (stockFields) {
        v[18] = Value::number(r[6], 2);
        v[19] = Value::number(r[6] * r[5], 2);
      }
      data.push_back(v);
    }
    makeTable("PTARFEJ", "ptarfej", f, {"PTSZAM"}, data);
  }
  double stockOf(uint32_t r, int field = 19) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::WorkArea& t = *table::workAreas().currentArea();
    t.goTo(r);
    return t.fieldGet(field).numberOr(-1);
  }
  // Runs the key's action with the cursor on work-table row `row`.
  void press(table::WorkArea& wk, int key, uint32_t row) {
    wk.goTo(row);
    table::WorkArea* t = table::workAreas().area(table::workAreas().areaOf("PTARFEJ"));
    ASSERT_NE(t, nullptr);
    table::workAreas().select(t->number());
    t->goTo(static_cast<uint32_t>(wk.fieldGet(1).numberOr(0)));
    ASSERT_TRUE(keys_[key].isBlock()) << key;
    rt::evalBlock(keys_[key]);
  }

  std::map<std::string, std::optional<rt::FunctionInfo>> saved_;
  std::vector<std::string> said_;
  std::string answer_ = "N";
  int desk_ = 2;
  int browsed_ = 0;
  std::string help_, title_, restored_, workPath_;
  std::vector<int> rows_;
  std::map<int, Value> keys_;
  std::function<void(table::WorkArea&)> inBrowse_;
};

// Refusals: a message each, no list.
TEST_F(CdevCheck, RefusedDesksOnlySaySo) {
  struct Case {
    int desk;
    bool stockFields;
    const char* said;
  } cases[] = {{1, true, "Ft pénztárnál nincs ellenőrzési lehetőség !"},
               {2, false, "EUR pénztárnál nincs devizakészlet-nyilvántartás !"},
               {2, true, "Nincs adott devizanemű pénztárbizonylat !"}};
  for (const Case& c : cases) {
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PTARFEJ1.NTX");
    vouchers(c.stockFields, {{1, 1, 2, 100, 1, 1, 0}});
    said_.clear();
    desk_ = c.desk;
    PBDEVKELL();
    ASSERT_FALSE(said_.empty()) << c.said;
    EXPECT_EQ(said_.back(), c.said);
    EXPECT_EQ(browsed_, 0) << c.said;
  }
}

// The keys by installation, the order of the rows, and the work table gone afterwards.
TEST_F(CdevCheck, KeysByFirmAndRowOrder) {
  struct Case {
    const char* firm;
    const char* dateOrder;
    bool f5;
    std::vector<int> rows;
  } cases[] = {{"Minta Kft", "N", true, {1, 3, 4}}, {"VOGAP ALU Kft", "I", false, {3, 1, 4}}};
  for (const Case& c : cases) {
    table::workAreas().closeAll();
    std::filesystem::remove(root_ + "/PTARFEJ1.NTX");
    vouchers(true, {{1, 1, 3, 100, 2, 400, 100}, {2, 1, 1, 50, 1, 1, 0}, {3, 1, 2, 10, 2, 390, 110}, {4, -1, 4, 5, 2, 0, 0}});
    rt::publics::set("FelhNev", Value(c.firm));
    keys_.clear();
    rows_.clear();
    answer_ = c.dateOrder;
    PBDEVKELL();
    EXPECT_EQ(title_, "Pénztárbizonylatok pénzkészlet adatokkal");
    EXPECT_EQ(rows_, c.rows) << c.firm;
    EXPECT_EQ(keys_.count(-4) > 0, c.f5) << c.firm;
    EXPECT_TRUE(keys_.count(-5) > 0);
    EXPECT_EQ(help_.find("F5:Átszámol az adott bizonylattól") != std::string::npos, c.f5);
    EXPECT_NE(help_.find(",F6:Egyenleget javít az adott bizonylattól"), std::string::npos);
    EXPECT_EQ(restored_, "keys");
    ASSERT_FALSE(workPath_.empty());
    EXPECT_FALSE(std::filesystem::exists(workPath_)) << "work table left: " << workPath_;
  }
}

// F5 on a voucher of a closed period is refused with both messages; F6 there recomputes the stocks.
TEST_F(CdevCheck, ClosedPeriodRefusesRatesNotStocks) {
  vouchers(true, {{1, 1, 2, 100, 2, 390, 100}, {2, 1, 3, 100, 2, 400, 1}, {3, -1, 4, 50, 2, 410, 1}});
  makeTable("NAPLO", "naplo", {{"NDATUM", 'D', 8, 0}, {"NZDATUM", 'D', 8, 0}, {"NSZAM", 'N', 5, 0}, {"NALLAPOT", 'C', 1, 0}},
            {"NDATUM"}, {{date(2024, 5, 1), date(2024, 5, 31), Value(1), Value("Z")}});
  inBrowse_ = [this](table::WorkArea& wk) {
    answer_ = "I";
    said_.clear();
    press(wk, -4, 1);
    EXPECT_EQ(said_, (std::vector<std::string>{"Az adott pénztárbizonylattól|újraszámítja az árfolyamot és a készleteket ?",
                                               "Lezárt időszak !", "Feladott bizonylat nem értékelhető át !"}));
    EXPECT_DOUBLE_EQ(stockOf(2), 1) << "nothing written";
    press(wk, -5, 1);
    EXPECT_DOUBLE_EQ(stockOf(2), 200);
    EXPECT_DOUBLE_EQ(stockOf(3), 150);
    EXPECT_DOUBLE_EQ(stockOf(3, 18), 410) << "stock only keeps the rate";
  };
  answer_ = "N";
  PBDEVKELL();
  EXPECT_EQ(browsed_, 1);
}

}  // namespace vab::finance::closing::cdev_check_test
