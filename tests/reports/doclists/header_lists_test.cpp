// The header criteria windows (lines offered per table, window places, checks) and the header
// lists over the real query: criteria on dates and the partner's name, sites outside 1-999,
// the partner window left with Esc, titles kept in the list's own window, work tables gone
// after every pass, a planted work table of another station left alone.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "platform/gui/window.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/header_criteria.h"
#include "reports/doclists/header_lists.h"
#include "reports/doclists/doclists_fixture.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"

namespace vab::doclists::test {

namespace {

std::vector<table::FieldDef> invoiceFields(bool contract) {
  std::vector<table::FieldDef> f{{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"FIZHAT", 'D', 8, 0},
                                 {"VEVOKOD", 'N', 4, 0},   {"FIZETOKOD", 'N', 4, 0}, {"VRENDSZAM", 'C', 20, 0}, {"SZBANK", 'C', 15, 0},
                                 {"SZBANKSZ", 'C', 34, 0}, {"FIZETMOD", 'C', 2, 0},  {"UTFIZDAT", 'D', 8, 0},  {"SZOSSZEG", 'N', 14, 2}};
  for (int i = 13; i <= 22; ++i) f.push_back({"F" + std::to_string(i), 'C', 5, 0});
  f.push_back({"KTELEPKOD", 'N', 2, 0});
  if (contract) {
    for (int i = 24; i <= 27; ++i) f.push_back({"F" + std::to_string(i), 'C', 5, 0});
    f.push_back({"SZERZSZAM", 'C', 10, 0});
  }
  return f;
}

std::vector<table::FieldDef> plainFields(const char* stem, int count) {
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= count; ++i) f.push_back({std::string(stem) + std::to_string(i), i == 1 ? 'N' : 'C', 10, 0});
  return f;
}

// An invoice header: number, invoice date, payer, total, site.
std::vector<Value> invoice(const char* no, Value date, int payer, double total, int site) {
  std::vector<Value> r(23);
  r[0] = Value(no);
  r[2] = std::move(date);
  r[4] = Value(payer);
  r[5] = Value(payer);
  r[11] = Value::number(total);
  r[22] = Value(site);
  return r;
}

// An empty criteria row per offered line.
Value emptyRows(size_t n) {
  std::vector<Value> v;
  for (size_t i = 0; i < n; ++i) v.push_back(arr({Value(), Value()}));
  return arr(std::move(v));
}

}  // namespace

class DocHeaderLists : public DocListTest {
 protected:
  void SetUp() override {
    DocListTest::SetUp();
    rt::registerFunction("LEKMMG", [this](rt::Args a) {
      a.ref(2) = Value(partnerWanted);
      return Value(partnerWanted);
    }, 1, 2);
    rt::registerFunction("LEKABLZAR", [this](rt::Args) { ++promptsClosed; return Value(false); }, 0, 1);
    rt::registerFunction("PART_LEV2", [this](rt::Args a) {
      partnerAskedWith = static_cast<int>(a[1].numberOr(-1));
      if (partnerPrefix.empty()) return arr({arr({}), arr({}), Value("Partnerek"), Value("")});
      return arr({arr({arr({Value(partnerPrefix), Value()})}), nums({2}), Value("Partnerek"), Value(" Név: " + partnerPrefix)});
    }, 0, 2);
    rt::registerFunction("SZAMLAKARB", [this](rt::Args a) { viewed.push_back(text(a[1]) + "/" + text(a[2])); return Value(); }, 0, 3);
  }

  // Invoices and their payers: A1 (Abc, Feb), A2 (Abc, Apr), B1 (Bcd, Mar), Z0 (Abc, site 0),
  // D1 (deleted, Abc, Jan).
  void makeInvoices(bool contract = false) {
    makeTable("PARTNER", "partner", {{"PKOD", 'N', 4, 0}, {"PNEV", 'C', 30, 0}}, "PKOD",
              {{Value(1), Value("Abc Kft")}, {Value(2), Value("Bcd Bt")}});
    rt::publics::set("PartLstSp", nums({2}));
    makeTable("SZLAFEJ", "szlafej", invoiceFields(contract), "SZAMLSZAM",
              {invoice("A1", date(2019, 2, 10), 1, 100.10, 1), invoice("A2", date(2019, 4, 1), 1, 50, 1),
               invoice("B1", date(2019, 3, 31), 2, 30.20, 2), invoice("Z0", date(2019, 2, 1), 1, 999, 0),
               invoice("D1", date(2019, 1, 5), 1, 7, 1)},
              "Számlák");
    table::OpenSpec own = openSpec(root_ + "/SZLAFEJ.DBF", "DEL");
    own.shared = false;
    const int a = table::workAreas().use(own);
    table::workAreas().area(a)->goTo(5);
    table::workAreas().area(a)->deleteRecord();
    table::workAreas().area(a)->commit();
    table::workAreas().close(a);
    rt::publics::set("SzlafLstSp", nums({1, 3, 12}));
    rt::publics::set("SzlafSumSp", nums({12}));
    sharedDesc = rt::publics::get("szlafej");
    sourceAlias = "SZLAFEJ";
  }

  // Criteria rows of the invoice window: invoice date from `from` to `to`.
  static Value invoiceDates(Value from, Value to) {
    Value rows = emptyRows(15);
    rows.asArray()->at(4) = arr({std::move(from), std::move(to)});
    return rows;
  }

  bool partnerWanted = false;
  std::string partnerPrefix;
  int partnerAskedWith = -1, promptsClosed = 0;
  std::vector<std::string> viewed;
};

// The lines each header window offers and where it stands, as the table at hand has them.
TEST_F(DocHeaderLists, EachHeaderWindowOffersItsLinesInItsPlace) {
  struct Case {
    const char* fn;
    HeaderKind kind;
    int variant;  // invoices: with the contract field; supplies: field count
    int placement;
    size_t lines;
    std::vector<int> window;  // top, left, bottom, right
    bool beside;
    int distance, width;
  } cases[] = {
      {"SZLAF_LEV2", HeaderKind::Invoices, 0, 0, 15, {2, 1, 18, 57}, false, 15, 30},
      {"SZLAF_LEV2", HeaderKind::Invoices, 1, 0, 16, {2, 1, 18, 57}, false, 15, 30},
      {"SZLAF_LEV2", HeaderKind::Invoices, 0, 1, 15, {2, 20, 19, 77}, true, 15, 30},
      {"BSZF_LEV2", HeaderKind::Supplies, 15, 0, 12, {0, 1, 12, 58}, false, 18, 35},
      {"BSZF_LEV2", HeaderKind::Supplies, 15, 3, 12, {2, 20, 14, 77}, true, 18, 35},
      {"BSZF_LEV2", HeaderKind::Supplies, 14, 0, 11, {1, 1, 12, 58}, false, 18, 35},
      {"BSZF_LEV2", HeaderKind::Supplies, 13, 0, 10, {1, 1, 12, 58}, false, 18, 35},
      {"RENDF_LEV2", HeaderKind::Orders, 0, 1, 14, {3, 20, 17, 77}, true, 15, 28},
      {"RENDF_LEV2", HeaderKind::Orders, 0, 0, 14, {1, 1, 15, 58}, false, 15, 28},
      {"SRENDF_LEV2", HeaderKind::OwnOrders, 0, 0, 11, {1, 1, 13, 58}, false, 15, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " variant " + std::to_string(c.variant) + " placement " + std::to_string(c.placement));
    table::workAreas().closeAll();
    asked.clear();
    switch (c.kind) {
      case HeaderKind::Invoices: makeTable("SZLAFEJ", "szlafej", invoiceFields(c.variant == 1), "SZAMLSZAM"); break;
      case HeaderKind::Supplies: makeTable("BSZFEJ", "Bszfej", plainFields("B", c.variant), "B1"); break;
      case HeaderKind::Orders: makeTable("RENDFEJ", "rendfej", plainFields("R", 16), "R1"); break;
      case HeaderKind::OwnOrders: makeTable("SRENDFEJ", "Srendfej", plainFields("S", 13), "S1"); break;
    }
    answers = {{arr({arr({Value(1), Value(2)})}), " Telephely: 1-2"}};
    const Value r = rt::callFunction(c.fn, {Value(c.placement)});
    ASSERT_EQ(asked.size(), 1u);
    const Asked& a = asked[0];
    EXPECT_EQ(sizeOf(a.fields), c.lines);
    EXPECT_EQ(sizeOf(a.specs), c.lines);
    std::vector<int> win;
    for (size_t i = 1; i <= 4; ++i) win.push_back(static_cast<int>(at(a.window, i).numberOr(-1)));
    EXPECT_EQ(win, c.window);
    EXPECT_TRUE(at(a.window, 5).isNil());
    EXPECT_TRUE(at(a.window, 6).logicalOr(false));
    EXPECT_EQ(at(a.window, 7).isArray(), c.beside);
    EXPECT_EQ(a.distance, c.distance);
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.placement.numberOr(-1), c.placement);
    // The result: the rows, the fields as offered, the title and the criteria text.
    EXPECT_EQ(sizeOf(at(r, 1)), 1u);
    EXPECT_EQ(sizeOf(at(r, 2)), c.lines);
    EXPECT_EQ(at(r, 3).stringOr(""), a.title);
    EXPECT_EQ(at(r, 4).stringOr(""), " Telephely: 1-2");
    // No two lines share one option array: the window completes each in place.
    std::set<const void*> arrays;
    for (const Value& s : a.specs.asArray()->items)
      if (s.isArray()) {
        EXPECT_TRUE(arrays.insert(s.asArray().get()).second);
      }
    // The site is the first line and a range everywhere; the invoices' last extra line too.
    EXPECT_EQ(at(at(a.specs, 1), 1).logicalOr(false), true);
    EXPECT_TRUE(at(at(a.specs, c.lines), 1).logicalOr(false) || c.kind != HeaderKind::Invoices || c.variant == 0);
  }
}

TEST_F(DocHeaderLists, InvoiceLinesComeInOfferOrderWithTheirTitle) {
  makeTable("SZLAFEJ", "szlafej", invoiceFields(true), "SZAMLSZAM");
  for (int lang : {1, 2, 3}) {
    rt::publics::set("R_Nyelv", Value(lang));
    const Value r = rt::callFunction("SZLAF_LEV2", {Value(0)});
    std::vector<int> fields;
    for (const Value& f : at(r, 2).asArray()->items) fields.push_back(static_cast<int>(f.numberOr(0)));
    EXPECT_EQ(fields, (std::vector<int>{23, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 17, 22, 19, 28}));
    const char* titles[] = {"Számlafejek leválogatása", "Rechnungskopfselektion", "Invoice header selection"};
    EXPECT_EQ(at(r, 3).stringOr(""), titles[lang - 1]);
    // Esc: no rows.
    EXPECT_EQ(sizeOf(at(r, 1)), 0u);
  }
  // The payment mode and the currency take upper case.
  const Value specs = asked.back().specs;
  EXPECT_EQ(at(at(specs, 11), 3).stringOr(""), "@!");
  EXPECT_EQ(at(at(specs, 15), 3).stringOr(""), "@!");
}

// The bank line takes any value while excise mode is on; otherwise the bank table decides, and
// an empty value always passes for every code check.
TEST_F(DocHeaderLists, BankLineTakesAnyValueInExciseMode) {
  makeTable("BANK", "bank", {{"BKOD", 'C', 4, 0}}, "BKOD");
  std::vector<std::vector<Value>> calls;
  rt::registerFunction("KODELLEDIT", [&](rt::Args a) {
    calls.push_back({a[2], a[3], a[4]});
    return Value(false);
  }, 1, 12);
  const Value check = bankCheck();
  rt::publics::set("lJovedeki", Value(true));
  EXPECT_TRUE(check.asBlock()->call(rt::Args{}).logicalOr(false));
  EXPECT_TRUE(calls.empty());
  rt::publics::set("lJovedeki", Value(false));
  EXPECT_FALSE(check.asBlock()->call(rt::Args{}).logicalOr(true));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0][0].logicalOr(false));  // the key-help picker
  EXPECT_TRUE(calls[0][1].logicalOr(false));  // empty allowed
}

TEST_F(DocHeaderLists, InvoicePartnerPickerShowsNameAndAddressOnlyWithTheVariant) {
  makeTable("PARTNER", "partner", {{"PKOD", 'N', 4, 0}}, "PKOD");
  Value columns;
  rt::registerFunction("KODELLEDIT", [&](rt::Args a) {
    columns = a[6];
    return Value(true);
  }, 1, 12);
  for (bool variant : {false, true}) {
    SCOPED_TRACE(variant);
    rt::registerFunction("ZAFATLINE", [variant](rt::Args) { return Value(variant); }, 0, 0);
    EXPECT_TRUE(partnerCheck(true).asBlock()->call(rt::Args{}).logicalOr(false));
    bool nameColumn = false;
    for (const Value& c : columns.asArray()->items) nameColumn = nameColumn || (c.isArray() && at(c, 1).stringOr("") == "Név és cím");
    EXPECT_EQ(nameColumn, variant);
    EXPECT_EQ(sizeOf(columns), variant ? 5u : 7u);
  }
}

// From the dates 2019.01-2019.03 and the payer's name prefix: the live headers of a real site
// in the order asked, the totals of those rows, Enter views the invoice; every pass's work
// table is gone afterwards and the shared title is the table's own again.
TEST_F(DocHeaderLists, InvoiceListSelectsByDatesAndPayerPrefix) {
  makeInvoices();
  sumField = 12;
  partnerWanted = true;
  partnerPrefix = "Ab";
  sortOrder = arr({Value(4)});
  answers = {{invoiceDates(date(2019, 1, 1), date(2019, 3, 31)), " Számla dátuma: 2019.01.01-2019.03.31"},
             {invoiceDates(date(2019, 1, 1), date(2019, 3, 31)), " Számla dátuma: 2019.01.01-2019.03.31"}};
  bool partnerLeft = false;
  inside = [&] {
    if (browsed.size() == 1) {
      table::WorkArea* src = table::workAreas().area(table::workAreas().areaOf("SZLAFEJ"));
      src->goTo(1);
      browsed.back().enter.asBlock()->call(rt::Args{});
      // The second pass goes without the partner's criteria (Esc in their window).
      partnerPrefix.clear();
      partnerLeft = true;
    }
  };
  const bool deletedBefore = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;
  headerList(HeaderKind::Invoices);
  ASSERT_EQ(browsed.size(), 2u);
  ASSERT_TRUE(partnerLeft);
  const Browsed& b = browsed[0];
  EXPECT_EQ(b.firstFields, (std::vector<std::string>{"A1"}));  // A2 out of range, B1 another payer, Z0 site 0, D1 deleted
  EXPECT_TRUE(b.deletedHidden);
  EXPECT_TRUE(b.sourceCurrent);
  EXPECT_DOUBLE_EQ(b.total, 100.10);
  EXPECT_DOUBLE_EQ(browsed[1].total, 130.30);
  EXPECT_EQ(partnerAskedWith, 15);
  EXPECT_EQ(sortHighest, (std::vector<int>{16, 15}));
  EXPECT_EQ(b.help, WMG("K") + "," + LMG(3));
  EXPECT_EQ(b.title.rfind("Számlafejek leválogatása Számla dátuma: 2019.01.01-2019.03.31 Név: Ab", 0), 0u) << b.title;
  EXPECT_EQ(b.viewTitle, b.title);
  EXPECT_EQ(b.sharedTitle, "Számlák");
  // The payer's name joins the columns after the table's own.
  ASSERT_EQ(sizeOf(b.columns), 4u);
  EXPECT_TRUE(at(b.columns, 4).isArray());
  EXPECT_EQ(at(at(b.columns, 4), 2).numberOr(0), 6);
  EXPECT_EQ(sizeOf(b.sums), 1u);
  EXPECT_EQ(viewed, (std::vector<std::string>{"A1/4"}));
  // Header criteria alone: B1 too, in invoice-date order.
  EXPECT_EQ(browsed[1].firstFields, (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(sizeOf(browsed[1].columns), 3u);
  EXPECT_EQ(promptsClosed, 3);  // the partner window left with Esc at once, and each pass's close
  EXPECT_EQ(windowsClosed, 3);  // two passes and the Esc that ended the list
  EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), "Számlák");
  EXPECT_EQ(workTablesLeft(), workTablesBefore);
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = deletedBefore;
}

}  // namespace vab::doclists::test

namespace vab::doclists::test {

// Every way out of a pass (the browse left, no data, an error inside the browse) leaves the
// table's own title, no work table of the pass, the deleted-records setting, the caller's work
// area and the header's record as they were; a work table another station made under the same
// name root is left alone.
TEST_F(DocHeaderLists, EveryWayOutPutsBackWhatThePassChanged) {
  makeInvoices();
  // Another station's work table under this second's name root.
  const std::string planted = rt::workDir() + "/WD101112.DBF";
  std::ofstream(planted) << "other station";
  struct Case {
    const char* what;
    bool matches, fails;
  } cases[] = {{"browse left", true, false}, {"no data", false, false}, {"error in the browse", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    browsed.clear();
    messages.clear();
    table::workAreas().closeAll();
    makeTable("OTHER", "other", {{"X", 'C', 1, 0}}, "X", {{Value("a")}, {Value("b")}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("other"), Value(false), Value(1)));
    table::WorkArea* caller = table::workAreas().currentArea();
    caller->goTo(2);
    rt::currentTask().settings.deleted = false;
    answers = {{invoiceDates(c.matches ? date(2019, 1, 1) : date(2020, 1, 1), c.matches ? date(2019, 12, 31) : date(2020, 12, 31)), ""}};
    inside = [&] {
      if (c.fails) rt::argError("KODBROWSE");
    };
    bool raised = false;
    try {
      headerList(HeaderKind::Invoices);
    } catch (const rt::RuntimeError&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.fails);
    EXPECT_EQ(browsed.size(), c.matches ? 1u : 0u);
    EXPECT_EQ(messages, c.matches ? std::vector<int>{} : std::vector<int>{2});
    EXPECT_EQ(TableDesc(rt::publics::get("szlafej")).title(), "Számlák");
    EXPECT_EQ(TableDesc(taskView(rt::publics::get("szlafej"))).title(), "Számlák");
    EXPECT_FALSE(rt::currentTask().settings.deleted);
    EXPECT_EQ(table::workAreas().currentArea(), caller);
    EXPECT_EQ(caller->recNo(), 2u);
    EXPECT_TRUE(std::filesystem::exists(planted));
    EXPECT_EQ(gui::Window::topWindowOf(rt::currentTask()), nullptr);  // no window of the pass stays
    std::vector<std::string> left = workTablesLeft();
    std::erase(left, "WD101112.DBF");
    EXPECT_EQ(left, workTablesBefore);
  }
  rt::currentTask().settings.deleted = true;
  std::filesystem::remove(planted);
}

// The order, supply and own-order lists: with neither a criterion nor a sort the query works
// on the header table itself, which stays open; Enter views the document by its number.
TEST_F(DocHeaderLists, ListsWithoutCriteriaBrowseTheHeaderTableItself) {
  struct Case {
    HeaderKind kind;
    const char* file;
    const char* desc;
    int fields;
    const char* form;
  } cases[] = {{HeaderKind::Orders, "RENDFEJ", "rendfej", 16, "RENDFKARB"},
               {HeaderKind::Supplies, "BSZFEJ", "Bszfej", 13, "BSZKARB"},
               {HeaderKind::OwnOrders, "SRENDFEJ", "Srendfej", 13, "SRENDFKARB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    browsed.clear();
    table::workAreas().closeAll();
    std::vector<table::FieldDef> f = plainFields("H", c.fields);
    makeTable(c.file, c.desc, f, "H1", {{Value(1), Value("7")}, {Value(2), Value("8")}});
    sharedDesc = rt::publics::get(c.desc);
    sourceAlias = c.file;
    sourceField = 2;
    std::vector<std::string> views;
    rt::registerFunction(c.form, [&](rt::Args a) { views.push_back(text(a[1]) + "/" + text(a[2])); return Value(); }, 0, 3);
    sortOrder = Value();
    Value none = emptyRows(c.kind == HeaderKind::Orders ? 14 : c.kind == HeaderKind::Supplies ? 10 : 11);
    answers = {{none, ""}};
    inside = [&] { browsed.back().enter.asBlock()->call(rt::Args{}); };
    headerList(c.kind);
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0].firstFields, (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(browsed[0].area.numberOr(0), table::workAreas().areaOf(c.file));
    EXPECT_GT(table::workAreas().areaOf(c.file), 0);  // not closed by the clean-up
    EXPECT_TRUE(browsed[0].sums.isNil());
    EXPECT_EQ(views, (std::vector<std::string>{"8/4"}));  // the record the browse stood on, by field 2
  }
}

}  // namespace vab::doclists::test
