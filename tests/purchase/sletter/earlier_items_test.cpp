// The open items of the supplier's earlier orders after a FOFADO letter: only when asked for,
// on a page of their own, only open items with their open quantity and the unit code, grouped
// by order from the nearest one back; for a request the orders of its supplier.
#include <gtest/gtest.h>

#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "sletter_fixture.h"

namespace vab::testing {
namespace {

class SupplierLetterEarlier : public SletterTest {
 protected:
  void SetUp() override {
    SletterTest::SetUp();
    rt::publics::set("FelhNev", Value("FOFA Kft."));
    item({10, 1, "A27", 5, 100, 0, 2});            // 3 open
    item({10, 2, "A5", 4, 100, 0, 4});             // delivered
    item({10, 3, "B5", 2, 100, 0, 0, "", true});   // deleted
    item({11, 1, "A27", 1, 100, 0, 1});            // delivered
    item({12, 1, "A5", 7, 100, 0, 7});             // another supplier's, delivered
    appendRecord("srendfej", Row{{"STELEPKOD", Value(1)}, {"SRENDSZAM", Value(14)}, {"SSZALLKOD", Value(2)}});
    item({14, 1, "A5", 1, 100});
    item({13, 1, "A27", 2, 100});
    item({70, 1, "A5", 1, 100}, "srendtta");
  }
  // What the letter printed from the page of the earlier items on.
  std::string earlierPage(const std::string& t) {
    const size_t at = t.find("HEAD p2");
    return at == std::string::npos ? std::string() : t.substr(at);
  }
};

TEST_F(SupplierLetterEarlier, TheOpenItemsOfTheSuppliersEarlierOrders) {
  answers = {"I"};
  const std::string t = charText(13);
  EXPECT_EQ(heads, (std::vector<std::string>{"p1 lang1 SRENDFEJ", "p2 lang1 earlier SRENDFEJ"}));
  const std::string page = earlierPage(t);
  const std::vector<std::string> lines = sletterLines(page);
  const std::string group = sletterLine(lines, "Rendelésszám :");
  EXPECT_EQ(group, "    Rendelésszám : 10   Megrend. dátuma : " + rt::dtoc(rt::Date::fromYmd(2025, 1, 7)) +
                       ", Kért száll.dátum : " + rt::dtoc(rt::Date::fromYmd(2025, 1, 31)));
  const std::string row = sletterLine(lines, "A27");
  // Number at 0, code at 4, the name after it, the open quantity at 50 (its ".00" cut, three
  // blanks in front), the unit code at 60.
  EXPECT_EQ(row, "     1  A27            Csavar                                 3 DB");
  for (const char* absent : {"Könyv", "Újság", ": 11", ": 12", ": 13", "darab"}) EXPECT_FALSE(sletterHas(page, absent)) << absent << "\n" << page;
}

// No page when it is not asked for, when the supplier has no earlier order, or when all its
// earlier orders are delivered.
TEST_F(SupplierLetterEarlier, NoPageWithoutOpenEarlierItems) {
  struct Case {
    const char* answer;
    double order;
  } cases[] = {{"N", 13}, {"I", 10}, {"I", 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.order));
    answers = {c.answer};
    heads.clear();
    const std::string t = charText(c.order);
    EXPECT_EQ(heads.size(), 1u) << t;
    EXPECT_FALSE(sletterHas(t, "Rendelésszám :")) << t;
  }
}

// A request stands in its own table: the earlier items are those of its supplier's orders,
// the nearest first, never an order found by the request's record number.
TEST_F(SupplierLetterEarlier, ARequestListsTheOrdersOfItsSupplier) {
  answers = {"I"};
  const std::string page = earlierPage(charText(70, true));
  ASSERT_FALSE(page.empty());
  const size_t at13 = page.find("Rendelésszám : 13"), at10 = page.find("Rendelésszám : 10");
  ASSERT_NE(at13, std::string::npos) << page;
  ASSERT_NE(at10, std::string::npos) << page;
  EXPECT_LT(at13, at10);
  EXPECT_FALSE(sletterHas(page, ": 12")) << page;
  EXPECT_EQ(heads.back(), "p2 lang1 request earlier SRENDFJA");
}

}  // namespace
}  // namespace vab::testing
