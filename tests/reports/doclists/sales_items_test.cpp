// The sales item lists of invoices and delivery notes: their criteria rows and browse columns in
// each installation, the letter rows' checks, and whole passes over the real query: lines of
// site 0 left out under the finance link, one quantity total, the settlement value, Enter
// viewing the document, the heading the window's own, no work table left.
#include <set>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "reports/doclists/item_lists_fixture.h"
#include "reports/doclists/sales_items.h"

namespace vab::testing {
namespace {

Value num(double v, int dec = 2) { return Value::number(v, dec); }
Value at(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
size_t sizeOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }
std::string sharedTitle(const char* desc) { return rt::publics::get(desc).asArray()->at(1).asArray()->at(2).stringOr(""); }

// The heading of each computed column of a field list, "" for the others.
std::vector<std::string> computedTitles(const Value& list) {
  std::vector<std::string> r;
  for (const Value& f : list.asArray()->items) r.push_back(f.isArray() && at(f, 1).isString() ? at(f, 1).asString() : "");
  return r;
}

class SalesItems : public ItemListTest {
 protected:
  void replaceTables() override {
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
  }
  void switches(bool vozove, bool kibav) {
    rt::registerFunction("LVOZOVE", [vozove](rt::Args) { return Value(vozove); }, 0, 0);
    rt::registerFunction("LKIBAV", [kibav](rt::Args) { return Value(kibav); }, 0, 0);
  }
  // The setup a list's criteria step hands back, the criteria window answering Esc.
  Value setup(bool notes) { return notes ? doclists::SZALLT_LST2() : doclists::SZLAT_LST2(); }
};

TEST_F(SalesItems, CriteriaRowsPerInstallation) {
  // Field numbers as itemFieldNumbers gives them; -1 a computed row or a column-set element.
  const std::vector<int> base{1, 102, 105, 3, -1, -1, -1, 119};
  auto with = [](std::vector<int> head, const std::vector<int>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  std::vector<int> cash = base;
  cash[7] = 124;  // the cash customer's name in place of the currency
  const std::vector<int> own{331, 308, -1, -1, -1, 10506};
  const struct Case {
    const char* name;
    bool notes, vozove, kibav;
    std::vector<int> fields;
  } cases[] = {
      {"invoices", false, false, false, base},
      {"invoices, cash-customer installation", false, false, true, with(cash, {123})},
      {"invoices, own-numbers installation", false, true, false, with(with(base, own), {-1})},
      {"delivery notes", true, false, false, with(base, {113})},
      {"delivery notes, cash-customer installation", true, false, true, with(cash, {123, 113})},
      {"delivery notes, own-numbers installation", true, true, false, with(with(base, own), {-1, -1, 113})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switches(c.vozove, c.kibav);
    windows.clear();
    EXPECT_EQ(itemFieldNumbers(at(setup(c.notes), 2)), c.fields);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(TableDesc(windows[0].table).file(), TableDesc(rt::publics::get(c.notes ? "szalltet" : "szlatet")).file());
    EXPECT_EQ(windows[0].title.stringOr(""), c.notes ? "Értékesítési lista a szállítókról" : "Értékesítési lista");
    EXPECT_EQ(sizeOf(windows[0].fields), sizeOf(windows[0].specs));
  }
  // The own-numbers rows by their headings, in their order.
  switches(true, false);
  const std::vector<std::string> invoiceTitles = computedTitles(at(setup(false), 2));
  EXPECT_EQ(std::vector<std::string>(invoiceTitles.begin() + 8, invoiceTitles.end()),
            (std::vector<std::string>{"", "", "KINELUZ (I/N)", "KI cikkszám", "KI Kat.(B/M/C)", "", "KI jel.napja"}));
  const std::vector<std::string> noteTitles = computedTitles(at(setup(true), 2));
  EXPECT_EQ(std::vector<std::string>(noteTitles.begin() + 8, noteTitles.end()),
            (std::vector<std::string>{"", "", "KINELUZ (I/N)", "KI cikkszám", "KI Kat.(B/M/C)", "", "Vevő/Akc.bolt", "KI jel.napja", ""}));
}

TEST_F(SalesItems, LetterRowsTakeOnlyTheirLetters) {
  switches(true, false);
  // The entry field the checks read through XGETACTIVE and GETBUFFER.
  class Entry : public rt::Object {
   public:
    std::string className() const override { return "SALESENTRY"; }
    Value getMember(std::string_view) override { return {}; }
    Value callMethod(std::string_view, rt::Args) override { return {}; }
  };
  std::string entry;
  const Value field(std::make_shared<Entry>());
  rt::registerFunction("XGETACTIVE", [field](rt::Args) { return field; });
  rt::registerFunction("GETBUFFER", [&entry](rt::Args) { return Value(entry); });
  auto accepts = [&](const Value& spec, const std::string& v) {
    entry = v;
    return at(spec, 2).asBlock()->call(rt::Args{}).logicalOr(false);
  };
  setup(false);
  const Value invoiceSpecs = windows.back().specs;
  setup(true);
  const Value noteSpecs = windows.back().specs;
  const struct {
    const char* row;
    Value spec;
    const char* accepted;
    const char* refused;
  } cases[] = {
      {"invoices KINELUZ", at(invoiceSpecs, 11), " IN", "XB"},
      {"invoices KI Kat.", at(invoiceSpecs, 13), " BMC", "XI"},
      {"notes KI Kat.", at(noteSpecs, 13), " BMC", "XI"},
      {"notes Vevő/Akc.bolt", at(noteSpecs, 15), " VA", "XB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(at(c.spec, 2).isBlock());
    EXPECT_EQ(at(c.spec, 3).stringOr(""), "!");
    EXPECT_TRUE(accepts(c.spec, ""));
    for (const char* p = c.accepted; *p; ++p) EXPECT_TRUE(accepts(c.spec, std::string(1, *p))) << *p;
    for (const char* p = c.refused; *p; ++p) EXPECT_FALSE(accepts(c.spec, std::string(1, *p))) << *p;
  }
  // On the delivery notes the KINELUZ row takes any one upper-case letter.
  EXPECT_TRUE(at(at(noteSpecs, 11), 2).isNil());
  EXPECT_EQ(at(at(noteSpecs, 11), 3).stringOr(""), "!");
}

TEST_F(SalesItems, BrowseColumnsPerInstallation) {
  switches(false, false);
  Value s = setup(false);
  std::vector<int> cols = itemFieldNumbers(at(s, 4));
  EXPECT_EQ(cols, (std::vector<int>{1, 102, 10503, 302, -1, -1, -1, 119}));
  EXPECT_EQ(sizeOf(at(s, 3)), 2u);
  EXPECT_EQ(at(at(s, 3), 1).asArray(), rt::publics::get("SzlaTFoSp").asArray()->at(4).asArray());
  EXPECT_EQ(at(at(s, 3), 2).asArray(), rt::publics::get("SzlaTFoSp").asArray()->at(8).asArray());

  rt::publics::set("lAgExport", true);
  s = setup(false);
  cols = itemFieldNumbers(at(s, 4));
  EXPECT_EQ(cols.size(), 9u);
  EXPECT_EQ(at(at(s, 4), 8).asArray(), rt::publics::get("SzlaTFoSp").asArray()->at(9).asArray());
  EXPECT_EQ(cols.back(), 120);
  rt::publics::set("lAgExport", false);

  switches(true, false);
  s = setup(false);
  cols = itemFieldNumbers(at(s, 4));
  ASSERT_GE(cols.size(), 13u);
  EXPECT_EQ(cols[2], 10502);
  EXPECT_EQ(at(at(at(s, 4), 4), 1).stringOr(""), "KI jel.napja");
  EXPECT_EQ(cols[4], 302);
  EXPECT_EQ(std::vector<int>(cols.end() - 4, cols.end()), (std::vector<int>{328, -1, -1, 10529}));
  EXPECT_EQ(sizeOf(at(s, 3)), 4u);
  s = setup(true);
  cols = itemFieldNumbers(at(s, 4));
  EXPECT_EQ(cols[3], 10506);
  EXPECT_EQ(cols[4], 302);
}

// Invoice lines with a serial number and invoice headers with a business line.
class SalesItemsWide : public SalesItems {
 protected:
  void replaceTables() override {
    SalesItems::replaceTables();
    replaceTable("SZLATET", itemLayout("SZLATET", 14, {{"SGYARISZAM", 'C', 20, 0}}));
    replaceTable("SZLAFEJ", itemLayout("SZLAFEJ", 32, {{"SZFUZLAG", 'N', 2, 0}}));
  }
};

TEST_F(SalesItemsWide, SerialNumberAndBusinessLineRows) {
  const int serial = 15;    // after the 14 fields of the lines
  const int line = 100 + 33;  // header field 33, after the header's 32
  switches(false, false);
  std::vector<int> want{1, 102, 105, 3, -1, -1, -1, 119, line, serial};
  EXPECT_EQ(itemFieldNumbers(at(setup(false), 2)), want);
  // The cash-customer installation has the site row and no business-line row.
  switches(false, true);
  want = {1, 102, 105, 3, -1, -1, -1, 124, 123, serial};
  EXPECT_EQ(itemFieldNumbers(at(setup(false), 2)), want);
  // The serial number is a browse column of the pass, not of the criteria.
  switches(false, false);
  EXPECT_EQ(itemFieldNumbers(at(setup(false), 4)).back(), 119);
  seed("szlafej", {{{"SZAMLSZAM", Value("S1")}, {"KTELEPKOD", Value(1)}}});
  seed("szlatet", {{{"SZAMLSZM", Value("S1")}, {"SGYARISZAM", Value("SN-1")}}});
  answers = {rowsWith({})};
  doclists::SZLAT_LST();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(itemFieldNumbers(browses[0].columns).back(), serial);
}

TEST(SettlementValue, RoundedToWholeForintsOnlyAtAPositivePrice) {
  const struct {
    double price, quantity, unitPrice, want;
  } cases[] = {{333.33, 3, 333.33, 1000}, {10, 2, 0, 0}, {10, 2, -1, 0}, {0.5, 3, 1, 2}, {-0.5, 3, 1, -2}, {100.49, 1, 5, 100}};
  for (const auto& c : cases)
    EXPECT_EQ(doclists::settlementValue(c.price, c.quantity, c.unitPrice), c.want) << c.price << " x " << c.quantity;
}

class SalesItemPasses : public SalesItems {
 protected:
  void SetUp() override {
    SalesItems::SetUp();
    switches(false, false);
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Vevő Egy")}, {"PRNEV", Value("Egy")}}});
    seed("agtor", {{{"ASZAM", Value("A1")}, {"ANEV", Value("Alma")}}, {{"ASZAM", Value("B1")}, {"ANEV", Value("Barack")}}});
    auto head = [](const char* no, int site) {
      return ItemFields{{"SZAMLSZAM", Value(no)}, {"SZALLDAT", Value(rt::Date::fromYmd(2024, 5, 2))}, {"VEVOKOD", Value(1)},
                        {"KTELEPKOD", Value(site)}};
    };
    auto line = [](const char* no, const char* article, double qty, double price, double settle) {
      return ItemFields{{"SZAMLSZM", Value(no)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", num(qty)}, {"ELEGYSAR", num(price)},
                        {"ELSZAMAR", num(settle)}};
    };
    for (const char* h : {"szlafej", "szallfej"}) seed(h, {head("S1", 1), head("S2", 0), head("S3", 1)});
    for (const char* t : {"szlatet", "szalltet"})
      seed(t, {line("S1", "B1", 3, 333.33, 333.33), line("S1", "A1", 2, -1, 10), line("S2", "A1", 5, 7, 7),
               line("S3", "A1", 1, 0, 50)});
    rt::publics::set("lPenzugy", true);
    sortOrder = Value::array({Value("4")});
    rt::registerFunction("SZAMLAKARB", [this](rt::Args a) {
      viewed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + "/" + std::to_string(a[2].asInt()) + "/" +
                       (a.count() >= 4 && a[4].logicalOr(false) ? "note" : "invoice"));
      return Value();
    });
  }
  std::vector<std::string> viewed;
};

TEST_F(SalesItemPasses, OnePassPerCriteriaUntilEsc) {
  for (const bool notes : {false, true}) {
    SCOPED_TRACE(notes ? "delivery notes" : "invoices");
    const char* lines = notes ? "szalltet" : "szlatet";
    const std::string titleBefore = sharedTitle(lines);
    windows.clear();
    browses.clear();
    viewed.clear();
    answers = {rowsWith({})};
    std::vector<double> settled;
    std::string titleDuring;
    inBrowse = [&] {
      table::WorkArea* w = table::workAreas().currentArea();
      titleDuring = sharedTitle(lines);
      const Browse& b = browses.back();
      const Value& valueColumn = b.columns.asArray()->items.back();
      for (uint32_t rec : b.records) {
        w->goTo(rec);
        settled.push_back(at(valueColumn, 2).asBlock()->call(rt::Args{}).numberOr(-1));
      }
      w->goTo(b.records.front());
      b.enter.asBlock()->call(rt::Args{});
    };
    if (notes) doclists::SZALLT_LST(Value(true));
    else doclists::SZLAT_LST(Value(true));

    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(windows.size(), 2u);  // the second criteria window answered Esc
    const Browse& b = browses[0];
    // Sorted by article; the site-0 invoice's line is not there.
    ASSERT_EQ(b.records, (std::vector<uint32_t>{2, 4, 1}));
    EXPECT_EQ(settled, (std::vector<double>{0, 0, 1000}));
    // Quantity, forint value and the settlement value: the article sort adds no second quantity.
    EXPECT_EQ(sizeOf(b.sums), 3u);
    EXPECT_EQ(at(b.columns, 8).numberOr(0), 8);
    EXPECT_EQ(at(at(b.columns, 9), 1).stringOr(""), "Érték;elsz.áron");
    EXPECT_TRUE(b.title.starts_with(std::string(notes ? "Értékesítési lista a szállítókról" : "Értékesítési lista") + " (1)")) << b.title;
    EXPECT_NE(b.title.find("Rendezettség"), std::string::npos) << b.title;
    EXPECT_EQ(titleDuring, titleBefore);  // other windows see the table's own title
    EXPECT_EQ(sharedTitle(lines), titleBefore);
    EXPECT_EQ(viewed, (std::vector<std::string>{std::string("S1/4/") + (notes ? "note" : "invoice")}));
    EXPECT_TRUE(workFiles().empty());
  }
}

TEST_F(SalesItemPasses, WithoutFinanceLinkSiteZeroIsListedAndOneQuantityTotal) {
  rt::publics::set("lPenzugy", false);
  answers = {rowsWith({})};
  doclists::SZLAT_LST();
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(std::set<uint32_t>(browses[0].records.begin(), browses[0].records.end()), (std::set<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(sizeOf(browses[0].sums), 2u);
  // The browse gets no editable cell.
  EXPECT_EQ(itemFieldNumbers(browses[0].columns), (std::vector<int>{1, 102, 10503, 302, -1, -1, -1, 119}));
}

TEST_F(SalesItemPasses, NoMatchSaysSoAndAsksAgain) {
  answers = {rowsWith({{3, Value::array({Value(77), Value(77)})}}), rowsWith({{4, Value::array({Value("A1"), Value("A1")})}})};
  doclists::SZLAT_LST();
  EXPECT_EQ(noData, 1);
  ASSERT_EQ(browses.size(), 1u);
  EXPECT_EQ(browses[0].records, (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(windows.size(), 3u);
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
