// One invoice's lines collected for the tax files: signs, VAT codes, free texts, the header
// discount line, the online report's rounding correction and advance deduction.
#include "tax/exports/line_collection.h"

#include <gtest/gtest.h>

#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"

namespace vab::tax::exports {
namespace {

using rt::Value;

Value at(const Value& list, size_t n) { return list.asArray()->at(static_cast<int64_t>(n)); }

class TaxLineCollection : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    detail::resetLineCollection();
    // The line arithmetic of the current line record: quantity times unit price, no discount.
    rt::registerFunction("OSNETAR", [](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      return Value(w->fieldGet(4).numberOr(0) * w->fieldGet(5).numberOr(0), 2);
    });
    rt::registerFunction("OSKEREKAR", [](rt::Args) { return Value(table::workAreas().currentArea()->fieldGet(5).numberOr(0), 2); });
    rt::registerFunction("LSTRX", [](rt::Args a) {
      std::string t = rt::fixedText(a[1].numberOr(0), static_cast<int>(a[3].numberOr(0)));
      if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
      }
      return Value(rt::padl(t, 12));
    });
    rt::registerFunction("OSELOLEGKOD", [](rt::Args a) { return Value(std::string(rt::rtrim(a[1].stringOr(""))) == "ELOLEG"); });
    // The VAT code by the performance date: the stored 25 % became 27 % from 2012.
    rt::registerFunction("AFAELL2006", [this](rt::Args a) {
      Value d;
      rt::findVar("dTeljDat", d);
      seenDate_ = d;
      const std::string code = a[1].stringOr("");
      return Value(code == "25" ? std::string("27") : code);
    });
    makeTable("SZLAFEJ", "szlafej",
              {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"F4", 'C', 1, 0},
               {"VEVOKOD", 'N', 6, 0}, {"FIZETOKOD", 'N', 6, 0}, {"SZTIPUS", 'C', 10, 0}, {"SZMEGJ", 'C', 40, 0},
               {"VRENDSZAM", 'C', 20, 0}, {"SZFENG", 'N', 5, 2}},
              {"SZAMLSZAM"},
              {{Value("2021000001"), date(2021, 3, 10), {}, {}, {}, {}, Value("Számla")},
               {Value("2021000003"), date(2021, 3, 10), {}, {}, {}, {}, Value("Jóváírás")},
               {Value("2021000004"), date(2021, 3, 10), {}, {}, {}, {}, Value("Számla"), {}, {}, Value(10, 2)},
               {Value("2021000005"), date(2021, 3, 10), {}, {}, {}, {}, Value("Számla")},
               {Value("2021000006"), date(2021, 3, 10), {}, {}, {}, {}, Value("Számla"), Value("E:2021000007")},
               {Value("2021000007"), date(2021, 2, 1), {}, {}, {}, {}, Value("Számla")},
               {Value("2021000008"), date(2021, 3, 10), {}, {}, {}, {}, Value("Számla")}});
    makeTable("AGTOR", "agtor", {{"ACIKK", 'C', 10, 0}, {"ANEV", 'C', 30, 0}, {"AME", 'C', 5, 0}, {"F4", 'C', 1, 0},
                                 {"F5", 'C', 1, 0}, {"AAFA", 'C', 2, 0}, {"AITJ", 'C', 10, 0}},
              {"ACIKK"},
              {{Value("A"), Value("Alma"), Value("DB"), {}, {}, Value("25"), Value("0808")},
               {Value("B"), Value("Körte"), Value("KG"), {}, {}, Value("27")},
               {Value("X"), Value("* Szabad szöveg"), Value("DB"), {}, {}, Value("27")},
               {Value("R"), Value("Fémhulladék"), Value("KG"), {}, {}, Value("FA")},
               {Value("ELOLEG"), Value("Előleg"), Value("DB"), {}, {}, Value("27")}});
    auto l = [](const char* nr, int item, const char* code, double qty, double price, const char* text = "") {
      return std::vector<Value>{Value(nr), Value(item), Value(code), Value(qty, 2), Value(price, 2), Value(text)};
    };
    makeTable("SZLATET", "szlatet",
              {{"SZAMLSZM", 'C', 10, 0}, {"TETSZ", 'N', 3, 0}, {"CIKKSZAM", 'C', 10, 0}, {"ELMENNY", 'N', 12, 2},
               {"ELEGYSAR", 'N', 14, 2}, {"TMEGJ", 'C', 60, 0}},
              {"SZAMLSZM"},
              {l("2021000001", 1, "A", 2, 100), l("2021000001", 2, "B", 0, 80, "2021. MÁRCIUS"),
               l("2021000001", 3, "X", 1, 50, ""), l("2021000001", 4, "A", 1, 10), l("2021000003", 1, "A", 1, 100),
               l("2021000004", 1, "A", 9, 100), l("2021000005", 1, "A", 1, 600.15), l("2021000005", 2, "B", 1, 400),
               l("2021000006", 1, "B", 1, 1000), l("2021000007", 1, "ELOLEG", 1, 300), l("2021000008", 1, "R", 2, 50),
               l("2021000008", 2, "X", 1, 10, "Fuvar\r\nRaktártól")});
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(false), Value(1)));
    table::WorkArea& w = *table::workAreas().currentArea();
    w.goTo(4);
    ASSERT_TRUE(w.rlock());
    w.deleteRecord();
    w.unlockAll();
    w.commit();
    table::workAreas().closeAll();
  }
  void TearDown() override {
    detail::resetLineCollection();
    HelpersTest::TearDown();
  }
  // The invoice's header made current, then its lines collected.
  Value collect(const char* number, const LineTotals& t, int kind = 0, bool domestic = true, bool online = false) {
    EXPECT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
    header_ = table::workAreas().currentArea();
    EXPECT_TRUE(header_->seek(Value(number)));
    advance_.clear();
    reverse_.clear();
    return SZLATGYUJT(t, kind, domestic, 0, advance_, reverse_, online);
  }
  static std::vector<double> amounts(const Value& line) {
    return {at(line, 4).numberOr(-1), at(line, 5).numberOr(-1), at(line, 6).numberOr(-1)};
  }
  Value seenDate_;
  table::WorkArea* header_ = nullptr;
  std::string advance_, reverse_;
};

TEST_F(TaxLineCollection, LinesOfAnInvoiceWithTheirSignsAndCodes) {
  rt::PrivateScope scope;
  scope.declare("nHonap", Value(0));
  scope.declare("nNegyedEv", Value(0));
  const Value lines = collect("2021000001", {});
  ASSERT_EQ(lines.asArray()->size(), 2u);  // the zero and the deleted line give none
  const Value a = at(lines, 1), x = at(lines, 2);
  EXPECT_EQ(at(a, 1).stringOr(""), "Alma");
  EXPECT_EQ(at(a, 2).stringOr(""), "2");
  EXPECT_EQ(at(a, 3).stringOr(""), "DB");
  EXPECT_EQ(amounts(a), (std::vector<double>{200, 100, 54}));
  EXPECT_EQ(at(a, 8).stringOr(""), "0808");
  EXPECT_EQ(at(a, 9).stringOr(""), "27");  // the stored 25 by the performance date
  EXPECT_EQ(at(a, 11).numberOr(0), 1);
  EXPECT_TRUE(at(a, 12).isNil());  // a forint invoice has no currency amounts
  EXPECT_EQ(std::string(rt::rtrim(at(a, 15).stringOr(""))), "A");
  EXPECT_EQ(at(x, 1).stringOr(""), "Egyéb");  // a free-text article with an empty text
  EXPECT_EQ(amounts(x), (std::vector<double>{50, 50, 14}));  // 13.5 rounds away from zero
  ASSERT_TRUE(seenDate_.isDate());
  EXPECT_EQ(seenDate_.asDate().julian(), rt::Date::fromYmd(2021, 3, 10).julian());
  // The zero-quantity line's text still named the period.
  Value month;
  rt::findVar("nHonap", month);
  EXPECT_EQ(month.numberOr(0), 3);

  struct Case {
    const char* number;
    int kind;
    bool domestic;
    std::vector<double> first;
    const char* vat;
    const char* reverse;
  };
  const Case cases[] = {
      {"2021000001", 2, true, {-200, -100, -54}, "27", ""},  // storno
      {"2021000001", 1, true, {200, 100, 54}, "27", ""},     // corrective: stored signs
      {"2021000003", 0, true, {-100, -100, -27}, "27", ""},  // credit note
      {"2021000001", 0, false, {200, 100, 0}, "0", ""},      // foreign buyer
      {"2021000008", 0, false, {100, 50, 0}, "FA", "true"},  // reverse charge stays
  };
  for (const Case& c : cases) {
    const Value l = collect(c.number, {}, c.kind, c.domestic);
    ASSERT_FALSE(l.asArray()->items.empty()) << c.number;
    EXPECT_EQ(amounts(at(l, 1)), c.first) << c.number << " kind " << c.kind;
    EXPECT_EQ(at(at(l, 1), 9).stringOr(""), c.vat) << c.number;
    EXPECT_EQ(reverse_, c.reverse) << c.number;
  }
  const Value fuvar = at(collect("2021000008", {}), 2);
  EXPECT_EQ(at(fuvar, 1).stringOr(""), "Fuvar Raktártól");
}

TEST_F(TaxLineCollection, HeaderDiscountLineAndOnlineRounding) {
  LineTotals t;
  t.net = 1000;
  t.vat = 243;
  const Value d = collect("2021000004", t);
  ASSERT_EQ(d.asArray()->size(), 2u);
  const Value disc = at(d, 2);
  EXPECT_EQ(at(disc, 1).stringOr(""), "Árengedmény");
  EXPECT_EQ(at(disc, 2).stringOr(""), "1");
  EXPECT_EQ(at(disc, 3).stringOr(""), "DB");
  EXPECT_EQ(amounts(disc), (std::vector<double>{100, 100, 0}));
  EXPECT_EQ(at(disc, 9).stringOr(""), "27");
  EXPECT_EQ(at(disc, 15).stringOr(""), "ENGEDMENY");

  rt::PrivateScope scope;
  scope.declare("cVoltMod", Value(""));
  t.vat = 270;
  // Lines 600.15 + 400 against a header net of 1000: online the larger line gives up 0.15.
  EXPECT_EQ(at(at(collect("2021000005", t), 1), 4).numberOr(0), 600.15);  // the audit export keeps it
  const Value on = collect("2021000005", t, 0, true, true);
  EXPECT_DOUBLE_EQ(at(at(on, 1), 4).numberOr(0), 600.0);
  EXPECT_EQ(at(at(on, 2), 4).numberOr(0), 400);
  Value note;
  rt::findVar("cVoltMod", note);
  EXPECT_EQ(note.stringOr(""), "2021000005 netto        0.15\r\n");
  t.net = 1000.05;  // 0.10 off: left alone
  rt::assignVar("cVoltMod", Value(""));
  EXPECT_DOUBLE_EQ(at(at(collect("2021000005", t, 0, true, true), 1), 4).numberOr(0), 600.15);
  rt::findVar("cVoltMod", note);
  EXPECT_EQ(note.stringOr("?"), "");
}

TEST_F(TaxLineCollection, OnlineReportDeductsTheNamedAdvanceInvoice) {
  rt::registerFunction("SZLAOSSZR", [](rt::Args a) {
    EXPECT_EQ(std::string(rt::rtrim(a[1].stringOr(""))), "2021000007");
    return Value(a[2].logicalOr(false) ? -300.0 : -381.0, 2);
  });
  LineTotals t;  // the final invoice's own lines: no rounding correction
  t.net = 1000;
  t.vat = 270;
  const Value audit = collect("2021000006", t);
  EXPECT_EQ(audit.asArray()->size(), 1u);  // the tax-audit export ignores the reference
  const uint32_t rec = header_->recNo();
  const Value on = collect("2021000006", t, 0, true, true);
  ASSERT_EQ(on.asArray()->size(), 2u);
  const Value adv = at(on, 2);
  EXPECT_EQ(at(adv, 1).stringOr(""), "Előleg");
  EXPECT_EQ(at(adv, 2).stringOr(""), "-1");
  EXPECT_EQ(amounts(adv), (std::vector<double>{-300, 300, -81}));
  EXPECT_EQ(at(adv, 7).stringOr(""), "1");  // the advance invoice's own mark
  EXPECT_EQ(advance_, "");                  // the final invoice's flag is not touched
  EXPECT_EQ(table::workAreas().current(), header_->number());
  EXPECT_EQ(header_->recNo(), rec);
}

}  // namespace
}  // namespace vab::tax::exports
