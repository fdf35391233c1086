// Removing one invoice link of a cash voucher: one link asked at once, one of three chosen in
// the picker, a link found in the opposite direction, the picker or the question left, a voucher
// without links; the linked invoices of a voucher.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "finance/cash/voucher_window.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::cash::cashmore_link_removal_test {

using rt::Value;

class CashmoreLinks : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    makeTable("PTARFEJ", "ptarfej", {{"PTSZAM", 'N', 10, 0}, {"PTKIBE", 'C', 1, 0}, {"PTDATUM", 'D', 8, 0}}, {"PTSZAM"},
              {{Value(1), Value("B"), Value(rt::Date::fromYmd(2024, 4, 2))}});
    for (const char* t : {"KSZAMBAN", "BSZAMBAN"})
      makeTable(t, rt::lower(t), {{"SZAM", 'C', 10, 0}, {"BANK", 'N', 5, 0}, {"ERTEK", 'N', 13, 2}, {"PENZTSZ", 'N', 10, 0}},
                {"SZAM", "BANK", "PENZTSZ"});
    // The settlement routines: KAPOCS mode 3 removes the voucher's link to the invoice (all of
    // them without one); SZKESZALL notes the invoices it recomputes.
    rt::registerFunction("KAPOCS", [this](rt::Args a) {
      removals.push_back(a[1].stringOr("") + (a[2].isNil() ? std::string("*") : std::string(rt::rtrim(a[2].stringOr("")))));
      CurrentAreaBack back;
      EXPECT_TRUE(DBSELECT(rt::publics::get(a[1].stringOr("") == "+" ? "kszamban" : "bszamban"), Value(false), Value(1)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        if (w.deleted() || w.fieldGet(4).numberOr(0) != a[3].numberOr(-1)) continue;
        if (!a[2].isNil() && rt::rtrim(w.fieldGet(1).stringOr("")) != rt::rtrim(a[2].stringOr(""))) continue;
        EXPECT_TRUE(w.rlock());
        w.deleteRecord();
        w.commit();
        w.unlockAll();
      }
      return Value(true);
    });
    rt::registerFunction("SZKESZALL", [this](rt::Args a) {
      for (const Value& v : a[1].asArray()->items) recomputed.push_back(a[2].stringOr("") + std::string(rt::rtrim(v.stringOr(""))));
      return Value();
    });
    rt::registerFunction("BVALASZT", [this](rt::Args a) {
      shown.clear();
      for (const Value& r : a[3].asArray()->items)
        shown.push_back(std::string(rt::rtrim(r.asArray()->at(1).stringOr(""))) + "=" + std::string(rt::alltrim(rt::str(r.asArray()->at(2).numberOr(0), 0))));
      if (pick < 1) return Value(false);
      return a[3].asArray()->at(static_cast<size_t>(pick));
    });
  }
  void link(const char* table, const char* invoice, double value, double voucher = 1) {
    append(rt::publics::get(table), {{Value(invoice), Value(0), Value::number(value, 2), Value(voucher, 0)}});
  }
  // The invoices still linked to voucher 1 in a table.
  std::set<std::string> left(const char* table) {
    std::set<std::string> out;
    CurrentAreaBack back;
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    for (uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      if (!w.deleted() && w.fieldGet(4).numberOr(0) == 1) out.insert(std::string(rt::rtrim(w.fieldGet(1).stringOr(""))));
    }
    return out;
  }
  void removeFrom(const char* kind) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("ptarfej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTo(1);
    rt::callFunction("PSKTOR", {Value(1), Value(kind)});
  }

  std::vector<std::string> messages, removals, recomputed, shown;
  std::string answer = "I";
  int pick = 0;
};

TEST_F(CashmoreLinks, RemovingOneLink) {
  struct Case {
    const char* what;
    const char* kind;
    std::vector<std::pair<const char*, const char*>> links;  // table, invoice
    int pick;
    std::string answer;
    std::vector<std::string> picker;  // rows the picker showed ("" none shown)
    std::vector<std::string> removed, recomputedOnes;
    std::set<std::string> sales, supplier;  // links left
  };
  const Case cases[] = {
      {"one sales invoice: asked at once", "B", {{"kszamban", "S1"}}, 0, "I", {}, {"+S1"}, {"+S1"}, {}, {}},
      {"one of three: only the chosen goes",
       "B",
       {{"kszamban", "S1"}, {"kszamban", "S2"}, {"kszamban", "S3"}},
       2,
       "I",
       {"S1=10", "S2=20", "S3=30"},
       {"+S2"},
       {"+S2"},
       {"S1", "S3"},
       {}},
      {"a receipt on supplier credit notes: the opposite table",
       "B",
       {{"bszamban", "C1"}, {"bszamban", "C2"}},
       1,
       "J",
       {"C1=10", "C2=20"},
       {"-C1"},
       {"-C1"},
       {},
       {"C2"}},
      {"an expense on a supplier invoice", "K", {{"bszamban", "B7"}}, 0, "Y", {}, {"-B7"}, {"-B7"}, {}, {}},
      {"the picker left: no question, nothing removed",
       "B",
       {{"kszamban", "S1"}, {"kszamban", "S2"}},
       0,
       "I",
       {"S1=10", "S2=20"},
       {},
       {},
       {"S1", "S2"},
       {}},
      {"no at the question", "B", {{"kszamban", "S1"}}, 0, "N", {}, {}, {}, {"S1"}, {}},
  };
  for (const Case& c : cases) {
    for (const char* t : {"kszamban", "bszamban"}) {
      CurrentAreaBack back;
      ASSERT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1)));
      table::WorkArea& w = *table::workAreas().currentArea();
      for (uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        ASSERT_TRUE(w.rlock());
        w.deleteRecord();
        w.commit();
        w.unlockAll();
      }
    }
    table::workAreas().closeAll();
    double value = 10;
    for (const auto& [t, inv] : c.links) {
      link(t, inv, value);
      value += 10;
    }
    link("kszamban", "OTHER", 5, 2);  // another voucher's link stays whatever happens
    messages.clear();
    removals.clear();
    recomputed.clear();
    shown.clear();
    pick = c.pick;
    answer = c.answer;
    removeFrom(c.kind);
    EXPECT_EQ(shown, c.picker) << c.what;
    const bool asked = !messages.empty() && messages.back() == "Valóban töröljük a kapcsolatot ?";
    EXPECT_EQ(asked, c.pick > 0 || c.picker.empty()) << c.what;
    EXPECT_EQ(removals, c.removed) << c.what;
    EXPECT_EQ(recomputed, c.recomputedOnes) << c.what;
    table::workAreas().closeAll();
    EXPECT_EQ(left("kszamban"), c.sales) << c.what;
    EXPECT_EQ(left("bszamban"), c.supplier) << c.what;
  }
}

TEST_F(CashmoreLinks, AVoucherWithoutLinksSaysSo) {
  link("kszamban", "OTHER", 5, 2);
  removeFrom("B");
  EXPECT_EQ(messages, std::vector<std::string>{"Nincs számlával összerendelve !"});
  EXPECT_TRUE(removals.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(CashmoreLinks, LinkedInvoicesOfTheVoucherPrimaryDirectionFirst) {
  link("bszamban", "C1", 10);
  const auto numbers = [](const Value& v) {
    std::vector<std::string> out;
    for (const Value& x : v.asArray()->items) out.emplace_back(rt::rtrim(x.stringOr("")));
    return out;
  };
  EXPECT_EQ(numbers(rt::callFunction("PSKVISZ", {Value(1), Value("B")})), std::vector<std::string>{"C1"});
  link("kszamban", "S1", 10);
  link("kszamban", "S2", 10);
  EXPECT_EQ(numbers(rt::callFunction("PSKVISZ", {Value(1), Value("B")})), (std::vector<std::string>{"S1", "S2"}));
  EXPECT_EQ(numbers(rt::callFunction("PSKVISZ", {Value(1), Value("K")})), std::vector<std::string>{"C1"});
  EXPECT_TRUE(numbers(rt::callFunction("PSKVISZ", {Value(3), Value("K")})).empty());
}

}  // namespace vab::finance::cash::cashmore_link_removal_test
