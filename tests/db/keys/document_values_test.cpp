// Values of the current sales document and of articles, and the fixed switches.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"
#include "db/keys/keys.h"
#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"

namespace vab {
namespace {

using rt::Value;

class DocumentValueTest : public testing::DictTest {
 protected:
  table::WorkArea& open(const std::string& file, const std::string& alias) {
    table::OpenSpec os;
    os.file = root_ + "/" + file + ".DBF";
    os.alias = alias;
    const int n = table::workAreas().use(os);
    EXPECT_GT(n, 0);
    return *table::workAreas().area(n);
  }
};

TEST_F(DocumentValueTest, CreditNotesCountNegative) {
  rows("SZLAFEJ", {{{"VRENDSZAM", Value("Jóváírás 12")}}, {{"VRENDSZAM", Value("Jóv")}}, {{"VRENDSZAM", Value("")}}});
  table::WorkArea& a = open("SZLAFEJ", "SZLAFEJ");
  std::vector<int> signs;
  for (a.goTop(); !a.eof(); a.skip()) signs.push_back(static_cast<int>(rt::macroEval("SZFEJSZORZO()").asInt()));
  EXPECT_EQ(signs, (std::vector<int>{-1, 1, 1}));
}

TEST_F(DocumentValueTest, YearAndMonthOfADate) {
  rt::currentTask().settings.dateFormat = "yyyy.mm.dd";
  EXPECT_EQ(db::EVHO(rt::Date::fromYmd(2019, 3, 15)), "2019.03");
  EXPECT_EQ(db::EVHO(rt::Date()), "    .  ");
  stand("TELJEVHO", [](rt::Args) { return Value("from the owner"); });
  EXPECT_EQ(rt::macroEval("EVHO(CToD('2019.03.15'))").asString(), "from the owner");
}

TEST_F(DocumentValueTest, ConsumerPriceIsPriceOneWithItsVat) {
  runAll();
  rows("AGTOR", {{{"ASZAM", Value("A1")}, {"AAR1", Value(100)}, {"AAFA", Value("27")}},
                 {{"ASZAM", Value("A2")}, {"AAR1", Value(100)}, {"AAFA", Value("5")}},
                 {{"ASZAM", Value("A3")}, {"AAR1", Value(10.01, 2)}, {"AAFA", Value("27")}}});
  for (const char* ix : {"AGTOR_SZ.NTX", "AGTOR_NV.NTX", "AGTOR_VK.NTX"})  // built anew with the records
    std::filesystem::remove(std::filesystem::path(root_) / ix);
  table::WorkArea& other = open("FIZMOD", "OTHER");
  struct Case {
    const char* code;
    double price;
  } cases[] = {{"A1", 127.00}, {"A2", 105.00}, {"A3", 12.71}, {"NINCS", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_DOUBLE_EQ(db::FOGYAR1(Value(rt::padr(c.code, 14))), c.price);
    EXPECT_EQ(table::workAreas().current(), other.number());  // the caller's area again
  }
}

TEST_F(DocumentValueTest, ArticleNameInKeysIsAlwaysTwentyWide) {
  runAll();
  EXPECT_EQ(db::ANEV(Value("A1")), std::string(20, ' '));  // no look-up: blanks
  stand("KODKIF", [](rt::Args a) {
    return Value(a[2].asString() == "A1" ? "Hosszú nevű csavaranya, horganyzott" : std::string(40, ' '));
  });
  EXPECT_EQ(db::ANEV(Value("A1")), "Hosszú nevű csavaran");
  EXPECT_EQ(db::ANEV(Value("A9")), std::string(20, ' '));
}

TEST_F(DocumentValueTest, LineAmountsTakeTheirOwnHeadersRateAndDiscount) {
  rt::publics::set("Sz_ArLen", Value(11));
  makeFromCatalogue("SZALLFEJ");
  makeFromCatalogue("SZALLTET");
  // Invoice and delivery-note headers, one each, with their discounts.
  rows("SZLAFEJ", {{{"SZAMLSZAM", Value("S1")}, {"SZFENG", Value(10)}, {"DEVSZORZ", Value(0)}}});
  rows("SZALLFEJ", {{{"SZAMLSZAM", Value("D1")}, {"SZFENG", Value(0)}, {"DEVSZORZ", Value(2)}}});
  rows("SZLATET", {{{"SZAMLSZM", Value("S1")}}});
  rows("SZALLTET", {{{"SZAMLSZM", Value("D1")}}});
  rt::publics::set("szlafej", makeDescriptor(TableHead{"SZLAFEJ", "", false, {}}, {}, {}, {testing::ix("SZLAF_T", "SZAMLSZAM")}));
  rt::publics::set("szallfej", makeDescriptor(TableHead{"SZALLFEJ", "", false, {}}, {}, {}, {testing::ix("SZALF_T", "SZAMLSZAM")}));
  // The look-up positions the header on the line's document and gives its rate.
  std::vector<std::string> lookedIn;
  stand("KODKIF", [&](rt::Args a) {
    const TableDesc d(a[1]);
    lookedIn.push_back(d.file());
    rt::Value save;
    auto& areas = table::workAreas();
    const int back = areas.current();
    DBSELECT(a[1], Value(false), Value(1));
    areas.currentArea()->seek(a[2]);
    const Value v = areas.currentArea()->fieldGet(static_cast<int>(a[3].asInt()));
    areas.select(back);
    return v;
  });
  std::vector<double> rates;
  stand("SZFTSZAM", [&](rt::Args a) {
    rates.push_back(a[2].asNumber());
    return Value(rt::str(1000 * a[2].asNumber(), 11, 2));
  });
  open("SZLATET", "SZLATET").goTop();
  EXPECT_EQ(db::SZTERT(1), "     900.00");
  table::WorkArea& d = open("SZALLTET", "SZALLTET");
  d.goTop();
  EXPECT_EQ(db::SZTERT(0), "    2000.00");
  EXPECT_EQ(lookedIn, (std::vector<std::string>{"SZLAFEJ", "SZALLFEJ"}));
  EXPECT_EQ(rates, (std::vector<double>{1, 2}));
  EXPECT_EQ(table::workAreas().current(), d.number());
  // A header table without the discount field reads 0, as a discount of 0 does.
  EXPECT_EQ(db::SZFENGPOS(), 0);
  EXPECT_EQ(db::SZF_ENG(), 0);
  EXPECT_EQ(db::SZAMLAENG(rt::publics::get("szallfej")), 0);
}

TEST_F(DocumentValueTest, FixedSwitches) {
  EXPECT_FALSE(rt::macroEval("VANTERMSZAM()").asLogical());
  EXPECT_FALSE(rt::macroEval("KATOCIKKSZ()").asLogical());
  EXPECT_TRUE(rt::macroEval("VEVOENG('A', {})").asLogical());
  EXPECT_EQ(rt::macroEval("ARUMEZODB()").asNumber(), 1);
}

}  // namespace
}  // namespace vab
