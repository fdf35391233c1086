// Shelf labels of changed prices: counts adjusted in the work table, the price field by the
// price type, the list file kept until printing is confirmed; and the label dialogs.
#include "sales/helpers/shelf_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "helpers_fixture.h"
#include "platform/rt/registry.h"
#include "sales/helpers/variants.h"

namespace vab::sales::shelf_labels_test {

using rt::Value;
namespace fs = std::filesystem;

class ShelfLabels : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    variants_detail::reset();
    // A work directory of this test's own, so that only its own work tables are seen.
    if (const char* w = std::getenv("VAB_WORK_DIR")) oldWorkDir = w;
    ::setenv("VAB_WORK_DIR", (root_ + "/work").c_str(), 1);
    for (const char* f : {"ABLAKNYIT", "WMG", "SAYGEN", "ABLAKZAR"}) rt::registerFunction(f, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      fields.push_back({a[8], a[7]});
      return Value();
    });
    // Each read: values typed into the fields in order (NIL: kept), then the key.
    rt::registerFunction("READMODALR", [this](rt::Args) {
      const auto& [typed, key] = script.at(reads++);
      valid.clear();
      for (size_t i = 0; i < fields.size(); ++i) {
        if (i < typed.size() && !typed[i].isNil()) {
          Value v = typed[i];
          rt::evalBlock(fields[i].first, std::span<Value>(&v, 1));
        }
        valid.push_back(fields[i].second.isBlock() ? rt::evalBlock(fields[i].second).logicalOr(false) : true);
      }
      fields.clear();
      return Value(key);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      said.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("ARVALTFILE", [this](rt::Args) { return Value(root_ + "/ARVALT.TXT"); });
    rt::registerFunction("CIMKEKULD", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().currentArea();
      sent.push_back(w->fieldGet(1).stringOr("") + ":" + std::to_string(a[1].asInt()) + "@" + std::to_string(a[2].asInt()));
      return Value();
    });
    // The browse: the clerk sets the second article's count to 0.
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(table::workAreas().areaOf(TableDesc(a[1]).alias()));
      browsed = w != nullptr;
      if (w && zeroSecond) {
        w->goTo(2);
        w->fieldPut(2, Value(0));
      }
      return Value();
    });
    rt::publics::set("A_KULCS", Value("XXXXX"));
    rt::publics::set("P_ASZAM_", Value("XXXXX"));
    std::vector<table::FieldDef> f{{"ACIKK", 'C', 5, 0}};
    for (int i = 2; i <= 16; ++i) f.push_back({"F" + std::to_string(i), 'N', 6, 0});
    makeTable("AGTOR", "agtor", f, {"ACIKK"}, {{Value("A")}, {Value("B")}, {Value("C")}});
    std::ofstream(root_ + "/ARVALT.TXT") << "A\r\nB\r\n\r\nC\r\n";
  }
  void TearDown() override {
    if (oldWorkDir) ::setenv("VAB_WORK_DIR", oldWorkDir->c_str(), 1);
    else ::unsetenv("VAB_WORK_DIR");
    HelpersTest::TearDown();
  }
  bool workTableLeft() {
    for (const auto& e : fs::directory_iterator(rt::workDir()))
      if (e.path().filename().string().starts_with("VKWORK")) return true;
    return false;
  }

  std::optional<std::string> oldWorkDir;
  std::vector<std::pair<Value, Value>> fields;
  std::vector<bool> valid;
  std::vector<std::pair<std::vector<Value>, int>> script;
  std::vector<std::string> said, sent;
  std::string answer = "I";
  bool zeroSecond = true, browsed = false;
  size_t reads = 0;
};

TEST_F(ShelfLabels, EscBeforeAnyWork) {
  script = {{{}, 27}};
  rt::callFunction("BARCODES");
  EXPECT_FALSE(browsed);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(fs::exists(root_ + "/ARVALT.TXT"));
}

TEST_F(ShelfLabels, CountsAndPriceFieldAndTheListKeptUntilConfirmed) {
  struct Case {
    const char* firm;
    int type;
    std::string answer;
    std::vector<std::string> sent;
    bool listLeft;
  } cases[] = {{"Demo", 2, "I", {"A    :3@7", "C    :3@7"}, false},
               {"Vozove-Ku Kft.", 2, "N", {}, true}};
  for (const auto& c : cases) {
    variants_detail::reset();
    rt::publics::set("FelhNev", Value(c.firm));
    std::ofstream(root_ + "/ARVALT.TXT") << "A\r\nB\r\nC\r\n";
    reads = 0;
    sent.clear();
    script = {{{Value(3), Value(c.type)}, 3}};
    answer = c.answer;
    BARCODES();
    EXPECT_TRUE(browsed);
    EXPECT_EQ(sent, c.sent) << c.firm;
    EXPECT_EQ(fs::exists(root_ + "/ARVALT.TXT"), c.listLeft) << c.firm;
    EXPECT_FALSE(workTableLeft());
  }
  variants_detail::reset();
  rt::publics::set("FelhNev", Value("Vozove-Ku Kft."));
  reads = 0;
  sent.clear();
  answer = "N";
  zeroSecond = false;
  script = {{{Value(1), Value(2)}, 3}};
  std::vector<std::string> questions;
  rt::registerFunction("RMESSAGEBOX", [&](rt::Args a) {
    questions.push_back(a[3].stringOr(""));
    return Value(questions.size() == 1 ? "I" : "N");
  });
  BARCODES();
  EXPECT_EQ(sent, (std::vector<std::string>{"A    :1@15", "B    :1@15", "C    :1@15"}));
  EXPECT_TRUE(fs::exists(root_ + "/ARVALT.TXT"));  // printing not confirmed
}

TEST_F(ShelfLabels, NoChangedArticlesSaysSo) {
  fs::remove(root_ + "/ARVALT.TXT");
  script = {{{Value(1)}, 3}};
  BARCODES();
  EXPECT_EQ(said, std::vector<std::string>{"Nincs megváltozott árú árucikk !"});
  EXPECT_FALSE(browsed);
}

TEST_F(ShelfLabels, CrateTicketsUpToTheMaximum) {
  script = {{{Value(5), Value("I")}, 3}, {{Value(4), Value("N")}, 3}};
  bool label = true;
  EXPECT_EQ(LADAPLD(Value(4), Value("Szállító"), label), 4);
  EXPECT_FALSE(label);
  EXPECT_EQ(reads, 2u);
  reads = 0;
  script = {{{Value(2), Value("I")}, 3}};
  EXPECT_EQ(LADAPLD(Value(4), Value(""), label), 2);
  EXPECT_TRUE(label);
}

TEST_F(ShelfLabels, CountAndBarcodeAskAgainUntilGiven) {
  script = {{{Value(0)}, 3}, {{Value(2)}, 3}};
  EXPECT_EQ(AGETIKDB(), 2);
  EXPECT_EQ(reads, 2u);
  reads = 0;
  script = {{{}, 13}, {{}, 13}, {{}, 27}};
  VKODTKERES();
  EXPECT_EQ(reads, 3u);
}

}  // namespace vab::sales::shelf_labels_test
