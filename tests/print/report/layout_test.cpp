// Column layout of a printed list: widths, alignment, heading rows, sum columns, text files.
#include "print/report/layout.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/rt/codepage.h"
#include "ui/browse/kbrowse_registry.h"
#include "report_support.h"

namespace vab::test {
namespace {

using rt::Value;
using namespace report;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value konst(Value v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args) { return v; }));
}
// A computed column {heading, block, type[, picture]}.
Value column(const char* head, Value v, const char* type, const char* picture = nullptr) {
  std::vector<Value> c{Value(head), konst(v), Value(type)};
  if (picture) c.push_back(Value(picture));
  return arr(c);
}

class LayoutTest : public ReportTest {};

TEST_F(LayoutTest, WidthsAlignmentAndSumColumns) {
  const Value amount = column("Érték", Value(12345.67, 2), "N", "99999.99");
  const Value name = column("Megnevezés", Value("abcdef"), "C");
  const Value qty = column("Db", Value(7.5, 1), "N", "999.9");
  ctx().keys.nKeyLevels = 2;
  ctx().layout.aFields = arr({amount, name, qty});
  Value heads, browse, footing;
  const Value align = FEJLECGEN(Value(), arr({amount, qty}), false, Value(false), Value(), &heads, Value(), &browse, &footing);
  const ListColumnLayout& L = ctx().layout;
  // 8 wide number under a 5 wide heading; a 6 wide text under a 10 wide heading.
  EXPECT_EQ(L.cHeadLine1, "   Érték Megnevezés    Db");
  EXPECT_EQ(L.nListWidth, 25);
  EXPECT_EQ(L.cHeadLine2, "");
  ASSERT_EQ(align.asArray()->size(), 3u);
  EXPECT_EQ(align.asArray()->at(1).asNumber(), 0);
  EXPECT_EQ(align.asArray()->at(2).asNumber(), -4);
  EXPECT_EQ(align.asArray()->at(3).asNumber(), 0);
  // Sum columns: print width one more than the column, decimals after the point.
  const Value w1 = L.aColWidth.asArray()->at(1), w3 = L.aColWidth.asArray()->at(3);
  EXPECT_EQ(w1.asArray()->at(1).asNumber(), 9);
  EXPECT_EQ(w1.asArray()->at(2).asNumber(), 2);
  EXPECT_EQ(L.aColWidth.asArray()->at(2).asNumber(), 10);
  EXPECT_EQ(w3.asArray()->at(1).asNumber(), 6);
  EXPECT_EQ(w3.asArray()->at(2).asNumber(), 1);
  // One accumulator per key level and one for the grand total.
  EXPECT_EQ(L.aColSums.asArray()->at(1).asArray()->size(), 3u);
  EXPECT_TRUE(L.aColSums.asArray()->at(2).isNil());
  EXPECT_EQ(L.nFirstSumPos, 0);  // the first sum column stands at the left edge; the later one keeps it
  EXPECT_EQ(heads.asArray()->size(), 3u);
  EXPECT_TRUE(browse.isNil());
  EXPECT_FALSE(footing.asLogical());

  // With key texts the first sum position is left alone; a sum column further right sets it.
  ctx().layout = ListColumnLayout{};
  ctx().layout.aFields = arr({name, amount});
  FEJLECGEN(Value(), arr({amount}), true, Value(false), Value());
  EXPECT_EQ(ctx().layout.nFirstSumPos, 0);
  FEJLECGEN(Value(), arr({amount}), false, Value(false), Value());
  EXPECT_EQ(ctx().layout.nFirstSumPos, 11);
}

TEST_F(LayoutTest, TwoRowHeadingsMemoAndPictures) {
  const Value qty = column("Mennyiség;db", Value(3), "N", "9999");
  const Value code = column("Vevő;kód", Value("V0012345"), "C");
  const Value memo = column("Megjegyzés", Value("egy nagyon hosszú megjegyzés szövege"), "M");
  ctx().layout.aFields = arr({qty, code, memo});
  const Value align = FEJLECGEN(Value(), Value::array(), false, Value(false), Value());
  const ListColumnLayout& L = ctx().layout;
  // The shorter second part is centred under the first; a longer one widens the first.
  EXPECT_EQ(L.cHeadLine1, "Mennyiség Vevő     Megjegyzés");
  EXPECT_EQ(L.cHeadLine2, "   db     kód     ");
  EXPECT_EQ(align.asArray()->at(3).asString(), "10");  // a memo is as wide as its heading
  EXPECT_EQ(L.aColHeads.asArray()->at(2).asString(), "Vevő\nkód");
}

// A table browse of the thread as the layout sees it: its cargo and its columns' footings.
struct FakeGrid : rt::Object {
  std::string file;
  std::vector<std::string> footings;
  struct Column : rt::Object {
    std::string footing;
    std::string className() const override { return "XbpColumn"; }
    Value getMember(std::string_view n) override { return rt::upperName(n) == "FOOTING" ? Value(footing) : Value(); }
  };
  std::string className() const override { return "XbpBrowse"; }
  Value getMember(std::string_view n) override {
    return rt::upperName(n) == "CARGO" ? arr({Value(1), Value(1), Value(file)}) : Value();
  }
  Value callMethod(std::string_view n, rt::Args a) override {
    if (rt::upperName(n) == "COLCOUNT") return Value(static_cast<int>(footings.size()));
    if (rt::upperName(n) == "GETCOLUMN") {
      auto c = std::make_shared<Column>();
      const int64_t i = a[1].asInt();
      if (i >= 1 && i <= static_cast<int64_t>(footings.size())) c->footing = footings[i - 1];
      return Value(rt::ObjectPtr(c));
    }
    return Value();
  }
};

TEST_F(LayoutTest, BrowseFootingsWidenTheirColumns) {
  makeTable("cikk", {{"NEV", 'C', 4, 0}}, {{Value("abcd")}});
  const browse::KBrowseSlots saved = browse::saveKBrowse();
  auto grid = std::make_shared<FakeGrid>();
  grid->file = "CIKK";
  grid->footings = {"", "  1234567.00 "};
  browse::registerKBrowse(Value(rt::ObjectPtr(grid)), Value());
  const Value price = column("Ár", Value(12.5, 2), "N", "9999.99");
  ctx().layout.aFields = arr({column("Név", Value("ab"), "C"), price});
  const Value desc = arr({arr({Value("CIKK"), Value("Cikkek")})});
  Value browse, footing;
  FEJLECGEN(desc, arr({price}), false, Value(false), Value(), nullptr, Value(), &browse, &footing);
  browse::restoreKBrowse(saved);
  EXPECT_TRUE(footing.asLogical());
  EXPECT_TRUE(browse.isObject());
  // The number heading is padded on the left to the footing's trimmed length.
  EXPECT_EQ(ctx().layout.cHeadLine1, "Név         Ár");
  EXPECT_EQ(ctx().layout.aColWidth.asArray()->at(2).asArray()->at(1).asNumber(), 11);
  // Another table's browse is not consulted.
  grid->file = "MASIK";
  browse::registerKBrowse(Value(rt::ObjectPtr(grid)), Value());
  FEJLECGEN(desc, arr({price}), false, Value(false), Value(), nullptr, Value(), &browse, &footing);
  browse::restoreKBrowse(saved);
  EXPECT_FALSE(footing.asLogical());
  EXPECT_EQ(ctx().layout.cHeadLine1, "Név      Ár");
}

TEST_F(LayoutTest, TextFileHeadings) {
  const Value amount = column("Érték", Value(1.5, 2), "N", "99.99");
  const Value code = column("Vevő;kód", Value("V1"), "C");
  ctx().layout.aFields = arr({code, amount});
  const std::string path = file("out.csv");
  {
    rt::PrivateScope s;
    s.declare("SMTabChar", Value(";"));
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    const Value r = FEJLECGEN(Value(), Value::array(), false, Value(true), Value(), nullptr, Value(fd));
    ::close(fd);
    ASSERT_EQ(r.asArray()->size(), 1u);
    EXPECT_EQ(r.asArray()->at(1).asNumber(), 1);
  }
  EXPECT_EQ(print::test::readFile(path), rt::fromUtf8Subst("Vevő kód;Érték;\r\n", rt::CodePage::Cp1250));
  // Fixed columns: the heading rows as printed, separator blank at the end of the first.
  {
    rt::PrivateScope s;
    s.declare("SMNoTab", Value(true));
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    FEJLECGEN(Value(), Value::array(), false, Value(true), Value(), nullptr, Value(fd));
    ::close(fd);
  }
  EXPECT_EQ(print::test::readFile(path), rt::fromUtf8Subst("Vevő Érték \r\nkód \r\n", rt::CodePage::Cp1250));
}

TEST_F(LayoutTest, EmptyListAndExtraColumns) {
  ctx().layout.aFields = Value::array();
  EXPECT_TRUE(FEJLECGEN(Value(), Value::array(), false, Value(false), Value()).asArray()->items.empty());
  EXPECT_EQ(ctx().layout.cHeadLine1, "");
  EXPECT_EQ(ctx().layout.nListWidth, 0);
  EXPECT_EQ(LCIMLEN(), 0);
  rt::PrivateScope s;
  s.declare("aSemiColumn", arr({arr({Value("Arány"), konst(Value(12.5, 1)), Value("N"), Value("999.9")})}));
  ctx().layout.aFields = arr({column("Kód", Value("AB"), "C")});
  const Value align = FEJLECGEN(Value(), Value::array(), false, Value(false), Value());
  EXPECT_EQ(ctx().layout.cHeadLine1, "Kód Arány");
  EXPECT_EQ(align.asArray()->size(), 2u);
  EXPECT_EQ(ctx().layout.aColWidth.asArray()->size(), 1u);  // extra columns have no width entry
  EXPECT_EQ(LCIMLEN(), 9);
  EXPECT_EQ(LCIMGET(Value()), "Kód Arány");
  EXPECT_EQ(LCIMGET(Value(1)), "");
}

}  // namespace
}  // namespace vab::test
