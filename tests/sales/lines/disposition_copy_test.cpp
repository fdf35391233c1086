// The line entry and the disposition lots chosen for its lines: the link copy the choice leaves
// open is closed and its files removed when the entry ends.
#include <filesystem>
#include <fstream>

#include "sales/lines/line_editor.h"
#include "sales/lines/lines_fixture.h"
#include "stock/lots/dispositions/choice.h"

namespace vab::testing {
namespace {

class LineDispositionCopy : public LineEditorTest {
 protected:
  void SetUp() override {
    LineEditorTest::SetUp();
    makeCatalogueTable("BESZALL", (data_ / "BESZALL.DBF").string());
    makeCatalogueTable("KGYKSZL", (data_ / "KGYKSZL.DBF").string());
    rt::callFunction("BSZFILES", {Value(), Value(10)});
    rt::publics::set("lFemir", Value(true));
    seedTable("beszall", std::vector<Fields>{{{"BSZSORSZ", Value(7)}, {"BSZRAKTAR", Value(1)}, {"BSZCIKK", Value("A27")},
                                              {"BSZMENNY", Value(5.0, 3)}, {"BSZDISPO", Value("D1")}}});
    rt::registerFunction("DISPOKELL", [](rt::Args) { return Value(true); });
    rt::registerFunction("SAYGEN", [](rt::Args) { return Value(); });
    // The clerk takes what the line needs from the first lot.
    rt::registerFunction("KODBROWSE", [this](rt::Args) {
      ++choices;
      rt::evalBlock(rt::callFunction("SETKEY_R", {Value(static_cast<int>('+'))}));
      return Value();
    });
  }
  int choices = 0;
};

TEST_F(LineDispositionCopy, EntryEndRemovesTheLinkCopy) {
  std::string alias, path;
  std::vector<std::string> chosen;
  browse({escape([&](table::WorkArea& w) {
    fill(w, "A27", 2, 1000);
    Value area;
    stock::dispo::SZDISZPOVAL(Value(1), area, Value(), Value());
    table::WorkArea* copy = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    ASSERT_NE(copy, nullptr);
    alias = copy->alias();
    path = stock::dispo::linkCopyPath(alias);
    for (copy->goTop(); !copy->eof(); copy->skip(1))
      chosen.push_back(std::to_string(copy->fieldGet(3).asInt()) + " " + rt::fixedText(copy->fieldGet(4).numberOr(0), 2));
  })});
  const int work = newInvoice();
  EXPECT_EQ(sales::lines::SZTETKARB(args("", 1, work)), 0);
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(chosen, std::vector<std::string>{"7 2.00"});
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(table::workAreas().areaOf(alias), 0);
  EXPECT_FALSE(std::filesystem::exists(path + ".DBF"));
  EXPECT_FALSE(std::filesystem::exists(path + ".NTX"));
  EXPECT_TRUE(stock::dispo::linkCopyPath(alias).empty());
}

}  // namespace
}  // namespace vab::testing
