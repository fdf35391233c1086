// The sales report by invoice over a new firm's tables: the rows its criteria window offers for
// the installation, the columns and totals of each layout with their values on a cash sale, a
// transfer, a credit note and a storno invoice, the daily retail forms, the posted marker, the
// advance-reduced values, and the deleted-records setting and the title after every way out.
// The criteria window, the sort dialog and the browse are stand-ins that answer as the clerk
// would and record what they were given; the real query runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "reports/doclists/item_lists_fixture.h"
#include "reports/evaluations/document_evaluation.h"
#include "reports/evaluations/invoice_values.h"
#include "platform/rt/numbers.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab {
namespace {

using rt::Value;
using Row = std::vector<std::pair<const char*, Value>>;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value day(int y, int m, int d) { return Value(rt::Date::fromYmd(y, m, d)); }
Value el(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }

// A column or criteria row named as a test reads it: "#n" for a field, "@k.f" for a reached
// field, else its title.
std::string nameOf(const Value& spec) {
  if (spec.isNumeric()) return "#" + std::to_string(spec.asInt());
  if (el(spec, 1).isArray()) return "@" + std::to_string(el(spec, 2).asInt()) + "." + std::to_string(el(spec, 3).asInt());
  return el(spec, 1).stringOr("?");
}
std::vector<std::string> namesOf(const Value& specs) {
  std::vector<std::string> out;
  if (specs.isArray())
    for (const Value& s : specs.asArray()->items) out.push_back(nameOf(s));
  return out;
}

// A computed cell as the list shows it: a number at its decimals, a text trimmed.
std::string cellText(const Value& v) {
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), v.decimals());
  return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string("?");
}

// An installation switch set for the test (the registry is put back when it ends).
void on(const char* name, bool value = true) {
  rt::registerFunction(name, [value](rt::Args) { return Value(value); }, 0, 0);
}

// What one browse showed: per listed header, its number and the text of every computed column.
struct Shown {
  std::string title, heading;
  Value columns, sums, edits, opening, order;
  std::vector<std::string> numbers;
  std::vector<std::map<std::string, std::string>> cells;
  std::vector<bool> marked;  // drawn in the colour pair {1, 2}
  bool deletedHidden = true;
  Value listKind;
};

class SalesReportTest : public testing::ItemListTest {
 protected:
  void SetUp() override {
    ItemListTest::SetUp();
    evaluations::forgetInvoiceValues();
    seed("partner", std::vector<testing::ItemFields>{{{"PSZAM", Value(1)}, {"PRNEV", Value("Abc")}, {"PCIM", Value("Szeged|6720")}},
                                                     {{"PSZAM", Value(2)}, {"PRNEV", Value("Bcd")}, {"PCIM", Value("Pécs|7600")}}});
    seed("agtor", std::vector<testing::ItemFields>{{{"ASZAM", Value("A27")}, {"AAFA", Value("27")}}});
    auto header = [](const char* no, const char* mode, double total, Value date, const char* ref = "", const char* voucher = "") {
      return testing::ItemFields{{"SZAMLSZAM", Value(no)}, {"FIZETMOD", Value(mode)}, {"SZOSSZEG", Value::number(total, 2)},
                                 {"SZALLDAT", std::move(date)}, {"SZAMLDAT", day(2024, 5, 6)}, {"VEVOKOD", Value(1)},
                                 {"FIZETOKOD", Value(1)}, {"VRENDSZAM", Value(ref)}, {"SZBANK", Value(voucher)}, {"KTELEPKOD", Value(1)}};
    };
    seed("szlafej", std::vector<testing::ItemFields>{header("S1", "KP", 1002, day(2024, 5, 2), "", "100"),
                                                     header("S2", "AT", 2000.5, day(2024, 5, 3)),
                                                     header("S3", "KP", 500, day(2024, 5, 4), "Jóváírás S2"),
                                                     header("S5", "KP", 77, day(2024, 6, 1))});
    testing::appendRecord("szlafej", header("S4", "KP", 300, day(2024, 5, 5)), true);
    seed("szlatet", std::vector<testing::ItemFields>{{{"SZAMLSZM", Value("S1")}, {"CIKKSZAM", Value("A27")}, {"ELMENNY", Value::number(2, 2)},
                                                      {"ELEGYSAR", Value::number(1000, 2)}}});
    sourceDesc = rt::publics::get("szlafej");
    // May: the first criteria row is the performance date.
    answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
    rt::registerFunction("GENLEV", [this](rt::Args a) {
      windows.push_back({a[2], a[3], a[4], a[5], a[6], a[8]});
      criteriaTitle24.push_back(field24Title());
      if (a.count() >= 11) a.ref(11) = Value(" Telj.: 2024.05.01-2024.05.31");
      if (inCriteria) inCriteria();
      if (answers.empty()) return arr({});
      auto next = answers.front();
      answers.pop_front();
      return next(a[5]);
    }, 0, 11);
    rt::registerFunction("SORTBEKER", [this](rt::Args a) {
      ++sortAsked;
      a.ref(1) = sortOrder;
      return Value();
    }, 1, 3);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      questions.push_back(a[3].stringOr(""));
      if (replies.empty()) return Value("N");
      const std::string r = replies.front();
      replies.erase(replies.begin());
      return Value(r);
    }, 0, 6);
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      Shown s;
      s.title = TableDesc(a[1]).title();
      s.heading = el(a[3], 1).stringOr("");
      s.opening = el(a[3], 4);
      s.columns = a[4];
      s.sums = a[5];
      s.edits = a[14];
      s.order = util::varValue("aSor");
      s.listKind = util::varValue("nSListFaj");
      s.deletedHidden = rt::currentTask().settings.deleted;
      const Value colour = el(a[8], 1);
      table::WorkArea* src = table::workAreas().currentArea();
      table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      if (src && work) {
        for (work->goTop(); !work->eof(); work->skip(1)) {
          if (work != src) src->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
          s.numbers.emplace_back(rt::rtrim(src->fieldGet(1).stringOr("")));
          std::map<std::string, std::string> row;
          for (const Value& c : a[4].asArray()->items)
            if (el(c, 2).isBlock()) row[nameOf(c)] = cellText(rt::evalBlock(el(c, 2)));
          s.cells.push_back(row);
          const Value pair = rt::evalBlock(colour);
          s.marked.push_back(el(pair, 1).numberOr(0) == 1);
        }
      }
      shown.push_back(s);
      if (inBrowse) inBrowse();
      return Value();
    }, 0, 19);
  }

  std::string field24Title() const {
    const rt::Array& d = TableDesc(taskView(rt::publics::get("szlafej"))).array();
    return d.size() >= 2 ? el(d.at(2), 24).stringOr("") : std::string();
  }

  // The cells of column `name` of the rows shown, in list order.
  static std::vector<std::string> column(const Shown& s, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& r : s.cells) out.push_back(r.count(name) ? r.at(name) : "-");
    return out;
  }


  Value sourceDesc;
  std::vector<Shown> shown;
  std::vector<std::string> questions, replies, criteriaTitle24;
  int sortAsked = 0;
};

TEST_F(SalesReportTest, StandardLayoutListsStornoAndCreditNoteWithSignedRoundedValues) {
  sortOrder = arr({Value(1)});
  const std::string sharedTitle = TableDesc(sourceDesc).title();
  evaluations::ERT_KIMF({}, {}, {});

  ASSERT_EQ(shown.size(), 1u);
  const Shown& s = shown[0];
  // The storno invoice takes part while the report runs, in its own colour.
  EXPECT_FALSE(s.deletedHidden);
  EXPECT_EQ(s.numbers, (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
  EXPECT_EQ(s.marked, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(namesOf(s.columns), (std::vector<std::string>{"#1", "@5.3", "#2", "#3", "#4", "#10", "Számla;összege", "Nettó érték",
                                                          "Összes ÁFA", "Kerekítve"}));
  EXPECT_EQ(namesOf(s.sums), (std::vector<std::string>{"Számla;összege", "Nettó érték", "Összes ÁFA", "Kerekítve"}));
  EXPECT_EQ(column(s, "Számla;összege"), (std::vector<std::string>{"1002.00", "2000.50", "-500.00", "300.00"}));
  EXPECT_EQ(column(s, "Kerekítve"), (std::vector<std::string>{"1000.00", "2000.50", "-500.00", "300.00"}));
  EXPECT_EQ(column(s, "Nettó érték"), (std::vector<std::string>{"2000.00", "0.00", "0.00", "0.00"}));
  // The heading is the window's own: another window keeps the table's title.
  EXPECT_EQ(s.heading, "Kimutatás az értékesítésről Telj.: 2024.05.01-2024.05.31");
  EXPECT_EQ(s.title, s.heading);
  EXPECT_EQ(TableDesc(sourceDesc).title(), sharedTitle);
  EXPECT_EQ(namesOf(s.order), (std::vector<std::string>{"#1"}));
  EXPECT_TRUE(s.edits.isNil());
  // Two criteria windows (the second left with Esc), each closed; nothing left behind.
  EXPECT_EQ(windows.size(), 2u);
  EXPECT_GE(closed, 2);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(TableDesc(taskView(sourceDesc)).title(), sharedTitle);
}

TEST_F(SalesReportTest, NoMatchingInvoiceSaysSoAndAsksAgain) {
  answers.clear();
  answers.push_back(rowsWith({{1, arr({day(2023, 1, 1), day(2023, 1, 31)})}}));
  evaluations::ERT_KIMF({}, {}, {});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(noData, 1);
  EXPECT_EQ(windows.size(), 2u);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(SalesReportTest, LayoutsOfTheInstallations) {
  struct Case {
    const char* what;
    std::function<void(SalesReportTest&)> setUp;
    std::vector<std::string> fromSeventh, sums;
  };
  const std::vector<Case> cases{
      {"cash desks", [](SalesReportTest&) { on("LMEPOV"); },
       {"Számla;összege", "Nettó érték", "Összes ÁFA", "Kerekítve", "Bankkártya", "Étk.utalv.", "Készpénz"},
       {"Számla;összege", "Nettó érték", "Összes ÁFA", "Kerekítve", "Bankkártya", "Étk.utalv.", "Készpénz"}},
      {"bank module", [](SalesReportTest&) { on("VANBANKBIZ"); },
       {"Számla;összege", "Nettó érték", "Összes ÁFA", "Teljesített", "Hátralék", "Kerekítve"},
       {"Számla;összege", "Nettó érték", "Összes ÁFA", "Kerekítve", "Hátralék", "Teljesített"}},
      {"B.IL", [](SalesReportTest&) { rt::publics::set("FelhNev", Value("B.IL Kft.")); },
       {"Számla;összege", "Nettó érték", "Összes ÁFA", ""}, {"Számla;összege", "Nettó érték", "Összes ÁFA"}},
      {"cash customer and region", [](SalesReportTest&) { on("LKIBAV"); on("FOFADO"); },
       {"Számla;összege", "Nettó érték", "Összes ÁFA", "Kerekítve", "#24", "Helység", "@6.14"},
       {"Számla;összege", "Nettó érték", "Összes ÁFA", "Kerekítve"}},
  };
  for (const Case& c : cases) {
    shown.clear();
    answers.clear();
    // Site 1 named: with the cash customer an empty site would be a condition of its own.
    answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}, {3, arr({Value(1), Value(1)})}}));
    rt::publics::set("FelhNev", Value("Demo Kft."));
    c.setUp(*this);
    evaluations::ERT_KIMF({}, {}, {});
    ASSERT_EQ(shown.size(), 1u) << c.what;
    std::vector<std::string> names = namesOf(shown[0].columns);
    ASSERT_GE(names.size(), 7u) << c.what;
    names.erase(names.begin(), names.begin() + 6);
    // The agents' column closes every layout where the agents' table is there.
    if (!names.empty() && names.back() == "#14") names.pop_back();
    EXPECT_EQ(names, c.fromSeventh) << c.what;
    EXPECT_EQ(namesOf(shown[0].sums), c.sums) << c.what;
    for (const char* sw : {"LMEPOV", "VANBANKBIZ", "LKIBAV", "FOFADO"}) on(sw, false);
  }
}

TEST_F(SalesReportTest, WithTheCashCustomerAnEmptySiteIsACondition) {
  on("LKIBAV");
  evaluations::ERT_KIMF({}, {}, {});
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(noData, 1);
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}, {3, arr({Value(1), Value(1)})}}));
  evaluations::ERT_KIMF({}, {}, {});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].numbers.size(), 4u);
}

TEST_F(SalesReportTest, CashDeskColumnsAndTheStornoOfBIl) {
  on("LMEPOV");
  evaluations::ERT_KIMF({}, {}, {});
  ASSERT_EQ(shown.size(), 1u);
  // S1: cash 1002 with 100 in meal vouchers; S2 a transfer; S3 a cash credit note.
  EXPECT_EQ(column(shown[0], "Kerekítve"), (std::vector<std::string>{"1000.00", "2000.50", "-500.00", "300.00"}));
  EXPECT_EQ(column(shown[0], "Bankkártya"), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
  EXPECT_EQ(column(shown[0], "Étk.utalv."), (std::vector<std::string>{"100.00", "0.00", "0.00", "0.00"}));
  EXPECT_EQ(column(shown[0], "Készpénz"), (std::vector<std::string>{"900.00", "0.00", "-500.00", "300.00"}));

  on("LMEPOV", false);
  shown.clear();
  rt::publics::set("FelhNev", Value("B.IL Kft."));
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
  evaluations::ERT_KIMF({}, {}, {});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(column(shown[0], "Számla;összege"), (std::vector<std::string>{"1002.00", "2000.50", "-500.00", "0.00"}));
  EXPECT_EQ(column(shown[0], ""), (std::vector<std::string>{"", "", "Jóváírás S2", "STORNO"}));
}

// The cash-desk columns and the storno criterion as the report hands them over, evaluated on
// single invoices: the cash rounding from 2008.03.01 on, the meal voucher taken from the cash
// part, the yes-letter of each language for a cancelled invoice; and the shop turnover's start
// action posting key 15 to the browse of the thread.
TEST_F(SalesReportTest, CashColumnsStornoLettersAndShopStartOnSingleInvoices) {
  auto header = [](const char* no, double total, Value date, const char* voucher) {
    return testing::ItemFields{{"SZAMLSZAM", Value(no)}, {"FIZETMOD", Value("KP")}, {"SZOSSZEG", Value::number(total, 2)},
                               {"SZALLDAT", std::move(date)}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)},
                               {"SZBANK", Value(voucher)}, {"KTELEPKOD", Value(1)}};
  };
  testing::appendRecord("szlafej", header("S6", 3000, day(2024, 5, 9), "500"));
  testing::appendRecord("szlafej", header("S7", 1002, day(2008, 2, 29), ""));
  testing::appendRecord("szlafej", header("S8", 1002, day(2008, 3, 1), ""));
  on("LMEPOV");
  evaluations::ERT_KIMF({}, {}, {});
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_FALSE(windows.empty());
  const Value columns = shown[0].columns, criteria = windows[0].fields;
  auto blockOf = [](const Value& specs, const std::string& title) {
    for (const Value& c : specs.asArray()->items)
      if (nameOf(c) == title && el(c, 2).isBlock()) return el(c, 2);
    return Value();
  };
  struct Case {
    const char* number;
    const char* name;
    int language;
    const char* shown;
  };
  const Case cases[] = {
      {"S6", "Kerekítve", 1, "3000.00"},  {"S6", "Étk.utalv.", 1, "500.00"}, {"S6", "Készpénz", 1, "2500.00"},
      {"S7", "Kerekítve", 1, "1002.00"},  {"S8", "Kerekítve", 1, "1000.00"}, {"S3", "Kerekítve", 1, "-500.00"},
      {"S4", "Stornó (I/N)", 1, "I"},     {"S4", "Stornó (I/N)", 2, "J"},    {"S4", "Stornó (I/N)", 3, "Y"},
      {"S1", "Stornó (I/N)", 2, "N"},
  };
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej")));
  table::WorkArea* w = table::workAreas().currentArea();
  const bool hidden = rt::currentTask().settings.deleted;
  rt::currentTask().settings.deleted = false;
  for (const Case& c : cases) {
    const Value b = blockOf(columns, c.name).isBlock() ? blockOf(columns, c.name) : blockOf(criteria, c.name);
    ASSERT_TRUE(b.isBlock()) << c.name;
    rt::publics::set("R_Nyelv", Value(c.language));
    bool found = false;
    for (w->goTop(); !w->eof() && !found; w->skip(1))
      if (rt::rtrim(w->fieldGet(1).stringOr("")) == c.number) {
        found = true;
        EXPECT_EQ(cellText(rt::evalBlock(b)), c.shown) << c.number << " " << c.name << " " << c.language;
      }
    EXPECT_TRUE(found) << c.number;
  }
  rt::publics::set("R_Nyelv", Value(1));
  rt::currentTask().settings.deleted = hidden;

  std::vector<Value> posted;
  rt::registerFunction("POSTAPPEVENT", [&](rt::Args a) {
    posted = {a[1], a[2], a[3], a[4]};
    return Value(true);
  }, 0, 4);
  rt::registerFunction("GETKBROWS", [](rt::Args) { return Value("the list"); }, 0, 0);
  shown.clear();
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
  evaluations::ERT_KIMF({}, Value(true), {});
  ASSERT_FALSE(shown.empty());
  ASSERT_TRUE(shown[0].opening.isBlock());
  rt::evalBlock(shown[0].opening);
  ASSERT_EQ(posted.size(), 4u);
  EXPECT_EQ(posted[0].numberOr(0), 1048580);
  EXPECT_EQ(posted[1].numberOr(0), 15);
  EXPECT_TRUE(posted[2].isNil());
  EXPECT_EQ(posted[3].stringOr(""), "the list");
}

TEST_F(SalesReportTest, CriteriaRowsOfTheInstallation) {
  answers.clear();
  // Two-digit years first (the start-up's year check decides it for real data).
  rt::publics::set("lEv2000", Value(false));
  auto rows = [this] {
    windows.clear();
    const Value r = evaluations::ERT_KIMF2({}, {});
    EXPECT_EQ(windows.size(), 1u);
    return r;
  };
  Value r = rows();
  std::vector<std::string> names = namesOf(el(r, 2));
  ASSERT_GE(names.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
            (std::vector<std::string>{"#2", "Fizetési mód (röv.)", "#23", "#1", "#5", "#6", "Stornó (I/N)",
                                      util::callIfExists("TELJEVHOSZ").stringOr("?"), "#4"}));
  EXPECT_EQ(el(r, 3).stringOr(""), "Kimutatás az értékesítésről");
  EXPECT_EQ(namesOf(windows[0].window), (std::vector<std::string>{"#7", "#16", "#12", "#62", "?", "?", "#3", "#1"}));
  const Value specs = windows[0].specs;
  EXPECT_EQ(el(el(specs, 1), 1).logicalOr(false), true);
  EXPECT_EQ(el(el(specs, 7), 3).stringOr(""), "!");
  EXPECT_EQ(el(el(specs, 8), 4).stringOr(""), "EVHO");
  EXPECT_EQ(el(el(specs, 8), 3).stringOr(""), util::callIfExists("TELJEVHOP").stringOr("?"));
  // The storno row's value: the yes letter of the language for a deleted header.
  ASSERT_TRUE(DBSELECT(sourceDesc, Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  const Value storno = el(el(r, 2), 7);
  std::vector<std::string> letters;
  rt::currentTask().settings.deleted = false;
  for (int lang : {1, 3}) {
    rt::publics::set("R_Nyelv", Value(lang));
    for (h->goTop(); !h->eof(); h->skip(1))
      if (rt::rtrim(h->fieldGet(1).stringOr("")) == "S4" || rt::rtrim(h->fieldGet(1).stringOr("")) == "S1")
        letters.push_back(rt::evalBlock(el(storno, 2)).stringOr("?"));
  }
  rt::currentTask().settings.deleted = true;
  rt::publics::set("R_Nyelv", Value(1));
  EXPECT_EQ(letters, (std::vector<std::string>{"N", "I", "N", "Y"}));

  // Four-digit years widen the window; the cash-desk firm adds its rows under its own title.
  rt::publics::set("lEv2000", Value(true));
  rt::publics::set("FelhNev", Value("VOZOV Bt."));
  on("LKIBAV");
  answers.push_back(rowsWith({}));
  r = rows();
  EXPECT_EQ(namesOf(windows[0].window), (std::vector<std::string>{"#7", "#14", "#12", "#64", "?", "?", "#3", "#1"}));
  names = namesOf(el(r, 2));
  for (const char* row : {"#24", "#3", "Kirendeltség", "Nagyker/Kisker", "#10"})
    EXPECT_NE(std::find(names.begin(), names.end(), row), names.end()) << row;
  const size_t wholesale = static_cast<size_t>(std::find(names.begin(), names.end(), "Nagyker/Kisker") - names.begin()) + 1;
  ASSERT_LT(wholesale, names.size());
  EXPECT_EQ(names[wholesale - 2], "#24");
  EXPECT_EQ(el(el(windows[0].specs, wholesale - 1), 3).stringOr(""), "99");
  EXPECT_EQ(el(el(windows[0].specs, wholesale), 3).stringOr(""), "!");
  EXPECT_EQ(names[wholesale], "#10");
  EXPECT_TRUE(el(el(windows[0].specs, wholesale + 1), 7).logicalOr(false));
  EXPECT_EQ(criteriaTitle24.back(), "Pénztár");
  EXPECT_NE(field24Title(), "Pénztár");
  // With the cash customer the site row takes an exact, empty-passing pair of marks.
  const Value site = el(el(r, 1), 3);
  ASSERT_GE(site.isArray() ? site.asArray()->size() : 0u, 4u);
  EXPECT_EQ(el(site, site.asArray()->size() - 1).stringOr("?"), "");
  EXPECT_TRUE(el(site, site.asArray()->size()).logicalOr(false));
}

TEST_F(SalesReportTest, DailyRetailFormsSortByTheDateRows) {
  answers.clear();
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 2), Value()})}}));
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
  evaluations::ERT_KIMF({}, Value(true), {});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(sortAsked, 0);
  EXPECT_EQ(shown[0].order.isArray() ? shown[0].order.asArray()->size() : 0u, 1u);
  EXPECT_EQ(el(shown[0].order, 1).stringOr(""), "2");
  ASSERT_EQ(shown[1].order.isArray() ? shown[1].order.asArray()->size() : 0u, 2u);
  EXPECT_EQ(el(shown[1].order, 2).stringOr(""), "1");
  EXPECT_EQ(shown[1].listKind.numberOr(0), 1);
  EXPECT_TRUE(shown[1].opening.isBlock());
  EXPECT_EQ(namesOf(windows[0].fields), (std::vector<std::string>{"#2"}));
  EXPECT_TRUE(util::varValue("nSListFaj").isNil());

  // The day's turnover at once: no criteria window, one pass.
  shown.clear();
  windows.clear();
  evaluations::ERT_KIMF({}, Value(true), Value(true));
  EXPECT_TRUE(windows.empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].heading, "Napi kisker forgalom");
  EXPECT_EQ(shown[0].numbers.size(), 5u);
  EXPECT_EQ(el(shown[0].order, 1).stringOr(""), "2");
  EXPECT_TRUE(workFiles().empty());
}

class PostedMarkerTest : public SalesReportTest {
 protected:
  void replaceTables() override {
    std::vector<table::FieldDef> extra{{"SZPOSTAZ", 'C', 1, 0}};
    replaceTable("SZLAFEJ", testing::itemLayout("SZLAFEJ", 99, extra));
  }
};

TEST_F(PostedMarkerTest, ThePostedMarkerIsTheOneEditableColumn) {
  evaluations::ERT_KIMF(Value(true), {}, {});
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(DBSELECT(sourceDesc, Value(false), Value(1)));
  const int pos = table::workAreas().currentArea()->fieldPos("SZPOSTAZ");
  ASSERT_GT(pos, 0);
  EXPECT_EQ(nameOf(el(shown[0].columns, 2)), "#" + std::to_string(pos));
  ASSERT_TRUE(shown[0].edits.isArray());
  ASSERT_EQ(shown[0].edits.asArray()->size(), shown[0].columns.asArray()->size());
  for (size_t i = 1; i <= shown[0].edits.asArray()->size(); ++i) {
    const Value e = el(shown[0].edits, i);
    if (i == 2) {
      EXPECT_TRUE(el(e, 1).isBlock());
      EXPECT_EQ(el(e, 2).stringOr(""), "!");
    } else {
      EXPECT_FALSE(e.isArray()) << i;
    }
  }
  // The marker is a criteria row too.
  const std::vector<std::string> rows = namesOf(windows[0].fields);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "#" + std::to_string(pos)), rows.end());
}

TEST_F(SalesReportTest, WithoutThePostedFieldNothingIsEditable) {
  evaluations::ERT_KIMF(Value(true), {}, {});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(nameOf(el(shown[0].columns, 2)), "@5.3");
  EXPECT_TRUE(shown[0].edits.isNil());
}

TEST_F(SalesReportTest, DeletedSettingAndTitleBackAfterEscAndAfterAnError) {
  const std::string sharedTitle = TableDesc(sourceDesc).title();
  answers.clear();
  evaluations::ERT_KIMF({}, {}, {});
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_EQ(closed, 1);

  // A window that showed deleted records keeps doing so.
  rt::currentTask().settings.deleted = false;
  answers.push_back(rowsWith({}));
  evaluations::ERT_KIMF({}, {}, {});
  EXPECT_FALSE(rt::currentTask().settings.deleted);
  rt::currentTask().settings.deleted = true;

  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
  inBrowse = [] { throw std::runtime_error("the browse failed"); };
  EXPECT_THROW(evaluations::ERT_KIMF({}, {}, {}), std::runtime_error);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(TableDesc(taskView(sourceDesc)).title(), sharedTitle);
}

TEST_F(SalesReportTest, AdvanceReducedValuesWhenAskedEachPass) {
  std::ofstream(data_ / "ELOLEG.TXT") << "1";
  rt::registerFunction("SZLAOSSZ_E", [](rt::Args a) { return Value::number(100.0 * a[1].numberOr(0), 2); }, 1, 1);
  answers.push_back(rowsWith({{1, arr({day(2024, 5, 1), day(2024, 5, 31)})}}));
  replies = {"N", "I"};
  evaluations::ERT_KIMF({}, {}, {});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(std::count(questions.begin(), questions.end(), "Az előleg értékkel csökkentett listát kér ?"), 2);
  EXPECT_EQ(column(shown[0], "Számla;összege"), (std::vector<std::string>{"1002.00", "2000.50", "-500.00", "300.00"}));
  EXPECT_EQ(column(shown[1], "Számla;összege"), (std::vector<std::string>{"100.00", "100.00", "-100.00", "100.00"}));
  EXPECT_EQ(column(shown[1], "Összes ÁFA"), (std::vector<std::string>{"300", "300", "-300", "300"}));
  // The totals follow the replaced columns.
  EXPECT_EQ(cellText(rt::evalBlock(el(el(shown[1].sums, 1), 2))), cellText(rt::evalBlock(el(el(shown[1].columns, 7), 2))));
  EXPECT_EQ(cellText(rt::evalBlock(el(el(shown[1].sums, 1), 2))), "100.00");
}

TEST_F(SalesReportTest, GrossValueModeReadsAnEditedInvoiceAfreshAtTheNextPass) {
  on("NOPANUZI");
  replies = {"I"};
  answers.clear();
  answers.push_back(rowsWith({{1, arr({Value("S1"), Value("S1")})}}));
  answers.push_back(rowsWith({{1, arr({Value("S1"), Value("S1")})}}));
  inBrowse = [this] {
    if (shown.size() != 1) return;
    // The invoice is changed between the passes.
    ASSERT_TRUE(DBSELECT(rt::publics::get("szlatet"), Value(true), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(w->rlock());
    w->fieldPut("ELEGYSAR", Value::number(1500, 2));
    w->commit();
    w->unlockAll();
    ASSERT_TRUE(DBSELECT(sourceDesc, Value(false), Value(1)));
  };
  evaluations::ERT_KIMF({}, {}, {});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(questions.front(), "Bruttó értéken kíván kimutatást készíteni ?");
  std::vector<std::string> names = namesOf(shown[0].columns);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
            (std::vector<std::string>{"#1", "@5.3", "#2", "#3", "Nettó ;érték", "Bruttó;érték", "Nettó ;kedv.érték", "Bruttó;kedv.érték"}));
  EXPECT_EQ(names.back(), "Számla megr.;mód (AEFPDJ)");
  EXPECT_EQ(namesOf(shown[0].sums), (std::vector<std::string>{"Nettó ;érték", "Bruttó;érték", "Nettó ;kedv.érték", "Bruttó;kedv.érték"}));
  EXPECT_EQ(column(shown[0], "Bruttó;érték"), (std::vector<std::string>{"2540.00"}));
  EXPECT_EQ(column(shown[1], "Bruttó;érték"), (std::vector<std::string>{"3810.00"}));
  // The gross rows: number, dates, customer, payment mode and the customer's county, agent, address.
  const std::vector<std::string> rows = namesOf(windows[0].fields);
  ASSERT_GE(rows.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 8),
            (std::vector<std::string>{"#1", "#2", "#3", "#5", "#10", "@5.5", "@5.14", "@5.6"}));
}

// An installation whose invoice headers carry both agent fields and a delivery place.
class AgentAndPlaceTest : public SalesReportTest {
 protected:
  void replaceTables() override {
    // The headers hold SZUGYNOK already; UGYNOK stands before it.
    std::vector<table::FieldDef> fields = testing::itemLayout("SZLAFEJ", 99, {{"SZHELY", 'C', 4, 0}});
    fields.insert(fields.begin() + 24, table::FieldDef{"UGYNOK", 'N', 2, 0});
    replaceTable("SZLAFEJ", fields);
    replaceTable("UGYNOKOK", {{"UKOD", 'N', 2, 0}, {"UNEV", 'C', 30, 0}});
  }
  int position(const char* name) {
    const CurrentAreaBack back;
    if (!DBSELECT(sourceDesc, Value(false), Value(1))) return 0;
    return table::workAreas().currentArea()->fieldPos(name);
  }
};

// The agent row stands on the agent field further right; the delivery-place row is offered only
// where the delivery places are described, with their check.
TEST_F(AgentAndPlaceTest, AgentRowOnTheFieldFurtherRightAndThePlaceRowWithItsTable) {
  const int szugynok = position("SZUGYNOK"), place = position("SZHELY"), ugynok = position("UGYNOK");
  ASSERT_TRUE(ugynok > 0 && place > 0 && szugynok > ugynok);
  auto rowsOf = [&] {
    windows.clear();
    answers.clear();
    evaluations::ERT_KIMF2(Value(), Value());
    return windows.empty() ? std::vector<std::string>{} : namesOf(windows.back().fields);
  };
  auto has = [](const std::vector<std::string>& rows, int field) {
    return std::find(rows.begin(), rows.end(), "#" + std::to_string(field)) != rows.end();
  };
  std::vector<std::string> rows = rowsOf();
  EXPECT_TRUE(has(rows, szugynok));
  EXPECT_FALSE(has(rows, ugynok));
  EXPECT_FALSE(has(rows, place));

  rt::publics::set("szhtorzs", rt::publics::get("partner"));
  rows = rowsOf();
  ASSERT_TRUE(has(rows, place));
  const auto at = static_cast<size_t>(std::find(rows.begin(), rows.end(), "#" + std::to_string(place)) - rows.begin()) + 1;
  EXPECT_TRUE(el(el(windows.back().specs, at), 2).isBlock());
}

}  // namespace
}  // namespace vab
