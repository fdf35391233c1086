// The change trace of written and removed links, and a link table of the conversion's
// structure as an independent reader sees it.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "db/trace/trace.h"
#include "finance/settlement/links.h"
#include "finance/settlement/slink_fixture.h"
#include "finance/tables/finstru_fixture.h"
#include "finance/tables/structures.h"
#include "platform/table/python_reader.h"

namespace vab::testing {
namespace {

using finance::settle::KAPOCS;

class SlinkTraceTest : public SlinkTest {
 protected:
  void TearDown() override {
    TRACEKAPCSOL(Value());
    trace_detail::reset();
    SlinkTest::TearDown();
  }
  // "alias|voucher|invoice|kind" of each trace entry.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    CurrentAreaBack back;
    table::OpenSpec spec;
    spec.file = (data_ / "TRANZF.DBF").string();
    spec.alias = "TRACE";
    if (!table::workAreas().use(spec)) return out;
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back(std::string(rt::rtrim(w->fieldGet("TRFILE").stringOr(""))) + "|" +
                    rt::fixedText(w->fieldGet("TRREKORD").numberOr(-1), 0) + "|" +
                    std::string(rt::rtrim(w->fieldGet("TRKULCS").stringOr(""))) + "|" + w->fieldGet("TRJELL").stringOr(""));
    table::workAreas().close(w->number());
    return out;
  }
};

TEST_F(SlinkTraceTest, EveryLinkWrittenOrRemovedLeavesItsEntry) {
  makeCatalogueTable("TRANZF", (data_ / "TRANZF.DBF").string());
  makeCatalogueTable("TRANZT", (data_ / "TRANZT.DBF").string());
  trace_detail::reset();
  ASSERT_TRUE(TRACEKELL());
  salesInvoice("A1", 1000);
  salesInvoice("A2", 1000);
  table::workAreas().closeAll();
  EXPECT_TRUE(KAPOCS(Value("+"), list({Value("A1"), Value("A2")}), Value(77), list({Value(10.0, 2), Value(20.0, 2)}),
                     Value(1), Value("P")));
  EXPECT_TRUE(KAPOCS(Value("-"), list({Value(9001)}), Value(12), list({Value(5.0, 2)}), Value(1), Value("B")));
  EXPECT_TRUE(KAPOCS(Value("+"), Value("A2"), Value(77), Value(), Value(3), Value("P")));
  EXPECT_TRUE(KAPOCS(Value("+"), Value(), Value(77), Value(), Value(3), Value("P")));
  table::workAreas().closeAll();
  EXPECT_EQ(entries(), (std::vector<std::string>{"SZLAFEJ|77|A1|O", "SZLAFEJ|77|A2|O", "BSZLAFEJ|12|9001|O", "SZLAFEJ|77|A2|S",
                                                 "SZLAFEJ|77||S"}));
}

TEST_F(SlinkTraceTest, AnIndependentReaderReadsTheLinksOfTheConvertedStructure) {
  table::workAreas().closeAll();
  ASSERT_TRUE(DBSELECT(rt::publics::get("kszamban"), Value(false), Value(0)));
  const finance::Structure fields = finance::KSZBSTRU(false);
  table::workAreas().closeAll();
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (e.path().filename().string().starts_with("KSZAMBAN") || e.path().filename().string().starts_with("KSB_"))
      std::filesystem::remove(e.path());
  table::createTable((data_ / "KSZAMBAN.DBF").string(), fields);
  EXPECT_TRUE(KAPOCS(Value("+"), list({Value("A/0001"), Value("B2")}), Value(4711), list({Value(1234.56, 2), Value(-0.01, 2)}),
                     Value(1), Value("P")));
  table::workAreas().closeAll();
  const std::string out = (dir_ / "links.txt").string();
  ASSERT_EQ(table::testing::runPython((dir_ / "read.py").string(), finance::finstru_test::kReadTable,
                                      {(data_ / "KSZAMBAN.DBF").string(), out}),
            0);
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  EXPECT_NE(text.find("KSZAMSZAM C(10)"), std::string::npos) << text;
  EXPECT_NE(text.find("KERTEK N(13,2)"), std::string::npos) << text;
  // A cash link leaves the bank document's field empty.
  EXPECT_NE(text.find("\nA/0001||1234.56|4711\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nB2||-0.01|4711\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
}  // namespace vab::testing
