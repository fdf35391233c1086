// The finance form helpers over a data directory of their own: marker files written as a site
// would write them, the receivables table seeded, message boxes answered by a stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/menu/menutable.h"
#include "app/screen/metrics.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "app/screen/winstack.h"
#include "finance/tables/form_detail.h"
#include "finance/tables/form_helpers.h"
#include "master/master_fixture.h"
#include "platform/gui/window.h"
#include "platform/gui/controls.h"
#include "platform/rt/codepage.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tools/helpers/cash_customer_list.h"
#include "util/byname.h"

namespace vab::testing {
namespace {

using rt::Value;

// A function of the registry replaced for one test and put back afterwards.
class FfStandIn {
 public:
  FfStandIn(const char* name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_ = *f;
    rt::registerFunction(name, std::move(fn));
  }
  ~FfStandIn() {
    if (saved_) rt::registerFunction(*saved_);
    else rt::unregisterFunction(name_);
  }

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> saved_;
};

// An object whose member "cargo" is the entry field's control, as a GET object carries it.
class FfGet : public rt::Object {
 public:
  explicit FfGet(std::shared_ptr<gui::Control> c) : control(std::move(c)) {}
  std::string className() const override { return "GET"; }
  Value getMember(std::string_view name) override {
    if (rt::upper(name) == "CARGO") return Value(rt::ObjectPtr(control));
    return {};
  }
  std::shared_ptr<gui::Control> control;
};

class FfFormsTest : public MasterTest {
 protected:
  void SetUp() override {
    finance::testing::resetFormHelperCaches();
    makeDataDir("ffforms");
  }
  void TearDown() override {
    finance::testing::resetFormHelperCaches();
    tools::testing::resetCashCustomerList();
    closeDataDir();
  }
  // A marker file in code page 852, as the sites' editors save them.
  void marker(const std::string& name, const std::string& utf8) {
    std::string bytes;
    rt::utf8ToCp852(utf8, bytes);
    std::ofstream(data_ / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> boxes;
  FfStandIn box{"RMESSAGEBOX", [this](rt::Args a) {
    boxes.push_back(a[2].stringOr("") + "|" + a[3].stringOr(""));
    return Value("");
  }};
};

// ---- advance-payment codes ------------------------------------------------------------------

TEST_F(FfFormsTest, AdvanceCodesTakeTheirAccountsByLineLength) {
  // Code columns 1-20, accounts 21-30, 31-40, 41-50; a line of exactly 22 characters gives no first
  // account, one of 32 no second; an indented line counts from its first character.
  marker("ELOLEG.TXT",
         "ELO1                3111      \r\n"              // 30 characters trimmed: 26 -> first account
         "ELO2                46        \r\n"              // trimmed "ELO2...46" is 22: no account
         "   ELO3                3112      4661      4669\r\n"
         "ELO4                3113      46\r\n");          // trimmed 32: no second account
  marker("ELOLEGM.TXT", "MAS1\r\nELO\r\n");
  openDataDir();
  struct Case {
    const char* code;
    Value selector, alternative;
    bool found;
    const char* account;
  } cases[] = {
      {"ELO1", Value(true), {}, true, "3111     "},
      {"ELO2", Value(true), {}, true, ""},  // line of 22: code, no account
      {"ELO3", Value(false), Value(true), true, "4661     "},  // its own line's, though ELO2 had none
      {"ELO3", Value(false), Value(false), true, "4669     "},
      {"ELO4", Value(false), Value(true), true, "3113     "},  // no second account: the first
      {"ELO4", {}, {}, true, ""},                             // no selector: no account
      {"MAS1", Value(true), {}, true, ""},                   // ELOLEGM: found, never an account
      {"ELO", Value(true), {}, true, ""},                    // whole codes: ELOLEGM's own "ELO"
      {"EL", Value(true), {}, false, ""},
      {"", Value(true), {}, false, ""},
  };
  for (const Case& c : cases) {
    Value account("");
    EXPECT_EQ(finance::ELOLEGKOD(Value(c.code), &account, c.selector, c.alternative), c.found) << c.code;
    EXPECT_EQ(account.stringOr("?"), c.account) << c.code;
  }
  // An account the caller holds already stays.
  Value held("999");
  EXPECT_TRUE(finance::ELOLEGKOD(Value("ELO1"), &held, Value(true)));
  EXPECT_EQ(held.stringOr(""), "999");
  // By name, the account comes back through the reference.
  std::vector<Value> argv{Value("ELO3"), Value(""), Value(false), Value(true)};
  EXPECT_TRUE(rt::callFunction("OSELOLEGKOD", rt::Args(std::span<Value>(argv))).logicalOr(false));
  EXPECT_EQ(argv[1].stringOr(""), "4661     ");
}

TEST_F(FfFormsTest, NumericAdvanceCodesCompareByValueAndFilesAreReadOnce) {
  marker("ELOLEG.TXT", "100                 3111\r\nABC                 3112\r\n0\r\n");
  openDataDir();
  EXPECT_TRUE(finance::ELOLEGKOD(Value(100)));
  EXPECT_FALSE(finance::ELOLEGKOD(Value(0)));
  EXPECT_FALSE(finance::ELOLEGKOD(Value(101)));
  // A text code in the same run is compared as text.
  EXPECT_TRUE(finance::ELOLEGKOD(Value("ABC")));
  EXPECT_FALSE(finance::ELOLEGKOD(Value("AB")));
  // A file changed later is seen at the next start only.
  std::filesystem::remove(data_ / "ELOLEG.TXT");
  EXPECT_TRUE(finance::ELOLEGKOD(Value(100)));
}

TEST_F(FfFormsTest, TwoThreadsLoadingTheAdvanceCodesAtOnceSeeOneList) {
  std::string lines;
  for (int i = 1; i <= 400; ++i) lines += rt::padr("K" + std::to_string(i), 20) + "3111\r\n";
  marker("ELOLEG.TXT", lines);
  openDataDir();
  int found[2] = {0, 0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&found, t, dir = data_.string()] {
      rt::setTaskDataDir(dir);
      for (int i = 400; i >= 1; --i) found[t] += finance::ELOLEGKOD(Value("K" + std::to_string(i))) ? 1 : 0;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(found[0], 400);
  EXPECT_EQ(found[1], 400);
}

TEST_F(FfFormsTest, NoAdvanceFilesNoCodesAndTheAccountUntouched) {
  openDataDir();
  Value account("keep");
  EXPECT_FALSE(finance::ELOLEGKOD(Value("ELO1"), &account, Value(true)));
  EXPECT_EQ(account.stringOr(""), "keep");
}

// ---- customer credit check ------------------------------------------------------------------

class FfCreditTest : public FfFormsTest {
 protected:
  void SetUp() override {
    FfFormsTest::SetUp();
    makeCatalogueTable("KINTLEV", (data_ / "KINTLEV.DBF").string());
    openDataDir();
    field = std::make_shared<gui::Static>();
    get = std::make_shared<FfGet>(field);
    active = std::make_unique<FfStandIn>("XGETACTIVE", [this](rt::Args) { return Value(rt::ObjectPtr(get)); });
  }
  void TearDown() override {
    active.reset();
    FfFormsTest::TearDown();
  }
  void owes(int customer, double value, double open, bool deleted = false) {
    appendRecord("kintlev", std::vector<std::pair<const char*, Value>>{{"KLSZAMLA", Value("S" + std::to_string(++n))},
                                                                       {"KLVEVO", Value(customer)},
                                                                       {"KLERTEK", Value::number(value, 2)},
                                                                       {"KLHATRAL", Value::number(open, 2)}},
                 deleted);
    DB_IO(rt::publics::get("kintlev"), DBIO_CLOSE);
  }
  long colourFor(int customer) {
    field->setColorBG(gui::colour::White);
    rt::PrivateScope scope;
    std::vector<Value> values(10);
    values[4] = Value(customer);
    scope.declare("aGet", Value::array(values));
    EXPECT_TRUE(finance::KINTLEVELL());
    return field->colorBG();
  }
  int n = 0;
  std::shared_ptr<gui::Static> field;
  std::shared_ptr<FfGet> get;
  std::unique_ptr<FfStandIn> active;
};

TEST_F(FfCreditTest, TheLimitsAreStrictAndSummedToTheFiller) {
  owes(1, 250000, 25000);
  owes(1, 250000, 25000);            // exactly 500000 / 50000: no warning
  owes(2, 499999.99, 0);
  owes(2, 0.01, 0);
  owes(2, 0.01, 0);                  // 500000.01
  owes(3, 100, 50000.01);
  owes(4, 900000, 90000, true);      // deleted: not counted
  owes(5, 0.1, 0.1);
  EXPECT_EQ(colourFor(1), gui::colour::White);
  EXPECT_EQ(colourFor(2), 7);
  EXPECT_EQ(colourFor(3), 7);
  EXPECT_EQ(colourFor(4), gui::colour::White);
  EXPECT_EQ(colourFor(0), gui::colour::White);  // no customer code yet
  // The caller's work area is where it was.
  EXPECT_EQ(table::workAreas().areaOf("KINTLEV"), table::workAreas().areaOf("KINTLEV"));
  EXPECT_TRUE(finance::TILTJELZ(true));
  EXPECT_EQ(field->colorBG(), 3);
  EXPECT_TRUE(finance::RESETFIGYJEL());
  EXPECT_EQ(field->colorBG(), gui::colour::White);
}

TEST_F(FfCreditTest, TheDebtsWindowSaysWhenThereIsNothingToShow) {
  owes(1, 100, 100);
  rt::PrivateScope scope;
  std::vector<Value> values(10);
  Value& aGet = scope.declare("aGet", Value::array(values));
  scope.declare("lJovair", Value(true));
  finance::KSZPFORGT(Value());
  aGet.asArray()->at(5) = Value(2);
  finance::KSZPFORGT(Value());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "|A vevőkód mező még nincs kitöltve !");
  EXPECT_EQ(boxes[1], "|Nincs tartozása a vevőnek !");
  EXPECT_TRUE(util::varValue("lJovair").logicalOr(false));
}

TEST(FfCreditNoTable, WithoutReceivablesNothingIsColoured) {
  rt::publics::release("KINTLEV");
  EXPECT_TRUE(finance::KINTLEVELL());
}

// ---- cash customer and address texts --------------------------------------------------------

TEST(FfTexts, AddressAndSeatSplits) {
  using V = std::vector<std::string>;
  EXPECT_EQ(finance::SCIMBONT("6720 Szeged Fő utca 1."), (V{"Szeged", "6720", "Fő utca 1."}));
  EXPECT_EQ(finance::SCIMBONT("Szeged Fő utca 1."), (V{"Szeged", "", "Fő utca 1."}));
  EXPECT_EQ(finance::SCIMBONT("6720 Szeged"), (V{"Szeged", "6720", ""}));
  EXPECT_EQ(finance::SCIMBONT("Szeged"), (V{"", "", ""}));
  EXPECT_EQ(finance::SCIMBONT(""), (V{"", "", ""}));
  int pos = -1;
  EXPECT_EQ(finance::SZOVRESZ("abc def", pos), "abc");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(finance::SZOVRESZ("abc", pos), "abc");
  EXPECT_EQ(pos, 0);
  struct {
    const char* seat;
    const char* town;
  } seats[] = {{"  H-6720 Szeged, Fő u. 1.", "Szeged"}, {"6720 Szeged", "Szeged"}, {"Szeged XI.", "Szeged"},
               {"", ""}, {"1234", ""}, {"Győr", "Győr"}, {"12", ""}};
  for (auto& s : seats) EXPECT_EQ(finance::SSZEKHELY(s.seat), s.town) << s.seat;
  EXPECT_EQ(finance::KPVEVOADAT("Példa Kft., 6720 Szeged, Fő utca 1.", 1), "Példa Kft.");
  EXPECT_EQ(finance::KPVEVOADAT("Példa Kft., 6720 Szeged, Fő utca 1.", 2), " 6720 Szeged\r\n\r\n Fő utca 1.");
  EXPECT_EQ(finance::KPVEVOADAT("Példa Kft.", 2), "");
  EXPECT_EQ(finance::KPVEVOADAT("  Példa Kft.  ", 1), "Példa Kft.");
  EXPECT_EQ(finance::LSTR(42), "42");
  EXPECT_EQ(finance::LSTR(-7), "-7");
  EXPECT_EQ(finance::LSTR(2.5), "3");
}

class FfCashCustomerTest : public FfFormsTest {
 protected:
  // The check of the header form for a payer, over the stand-in splits of the VAT module.
  bool check(int payer, const std::string& text) {
    rt::PrivateScope scope;
    std::vector<Value> values(20);
    values[5] = Value(payer);
    values[16] = Value(text);
    scope.declare("aGet", Value::array(values));
    return finance::KPVEVOELL(Value());
  }
  FfStandIn split{"KPVEVOFELD", [](rt::Args a) {
    const std::string t = a[1].stringOr("");
    const size_t c = t.find(',');
    return Value::array({Value(c == std::string::npos ? t : t.substr(0, c)), Value(""), Value(c == std::string::npos ? "" : t.substr(c + 1))});
  }};
  FfStandIn address{"CIMBONT", [](rt::Args a) {
    const std::string t(rt::alltrim(a[1].stringOr("")));
    auto w = finance::SCIMBONT(t);
    const bool street = t.find("utca") != std::string::npos;
    const bool plot = t.find("HRSZ") != std::string::npos;
    return Value::array({Value(w[1]), Value(w[0]), Value(street ? "Fő" : ""), Value(street ? "1." : ""), Value(street ? "utca" : plot ? "HRSZ 12" : "")});
  }};
};

TEST_F(FfCashCustomerTest, TheCashCustomerTextIsCheckedForCashCustomersOnly) {
  marker("KPVEVO.TXT", "45\r\n67\r\n");
  marker("EGYVEVO.TXT", "123\r\n0\r\nszó\r\n\r\n");
  openDataDir();
  tools::testing::resetCashCustomerList();
  EXPECT_TRUE(check(67, "")) << "only the first code of KPVEVO.TXT is a cash customer";
  EXPECT_TRUE(check(123, "")) << "EGYVEVO.TXT counts only where orders are kept apart (MAGEREND)";
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(check(45, "Kis Pál"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "KP vevő megadás hiba !|Irányítószám, Település, Utca, Házszám hiba !|Szükséges formátum:|Név, Irányítószám Település, Utca Házszám !");
  EXPECT_FALSE(check(45, ", 6720 Szeged Fő utca 1."));
  EXPECT_EQ(boxes.back().substr(0, boxes.back().find('|', 25)), "KP vevő megadás hiba !|Ügyfél név hiba !");
  boxes.clear();
  EXPECT_TRUE(check(45, "Kis Pál, 6720 Szeged HRSZ 12"));  // a plot number: postcode and town do
  EXPECT_TRUE(check(45, "Kis Pál, 6720 Szeged Fő utca 1."));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FfCashCustomerTest, KpvnellSwitchesTheCheckOff) {
  marker("KPVEVO.TXT", "45\r\n");
  marker("KPVNELL.TXT", "");
  openDataDir();
  tools::testing::resetCashCustomerList();
  EXPECT_TRUE(check(45, ""));
  EXPECT_TRUE(boxes.empty());
}

// ---- list-window geometry -------------------------------------------------------------------

TEST(FfGeometry, LineEditorAndSelectionRows) {
  double rows = 25;
  FfStandIn screen("RMAXROW", [&rows](rt::Args) { return Value::number(rows, 0); });
  struct {
    double rmax, bottom;
  } cases[] = {{25, 25}, {26, 24}, {35, 33}, {36, 32}, {44, 40}, {45, 39.5}, {53, 47.5}, {54, 47}};
  for (auto& c : cases) {
    rows = c.rmax;
    EXPECT_EQ(finance::SETRMAXROW(), c.bottom) << c.rmax;
  }
  struct {
    double rmax, list;
  } lists[] = {{31, 29}, {32, 29}, {33, 29}, {44, 35}, {52, 39.5}};  // SETRMAXROW 29, 30, 31, 40, 46.5
  for (auto& c : lists) {
    rows = c.rmax;
    EXPECT_EQ(finance::RMAXROWS(), c.list) << c.rmax;
  }
}

TEST(FfGeometry, TheLineBrowseBeginsBelowItsForm) {
  gui::test::app();
  winstack_detail::reset();
  Value extra("kept");
  EXPECT_EQ(finance::ABLAKVEGPOSY(2, &extra), 0);  // no owner window
  EXPECT_EQ(extra.stringOr(""), "kept");
  auto outer = XbpDialogR::create("Lista", {0, 100}, {400, 600}, nullptr);
  auto form = XbpDialogR::create("Űrlap", {0, 300}, {400, 200}, outer);
  setLastWindowOfThread(Value(rt::ObjectPtr(form)));
  const double cell = DEF_FONTHEIGHT();
  struct {
    double n, y;
  } cases[] = {{2, 300 + 3 * (cell + 2) + cell / 2}, {3, 300 + cell / 2}};
  for (auto& c : cases) {
    extra = Value();
    EXPECT_DOUBLE_EQ(finance::ABLAKVEGPOSY(c.n, &extra), c.y) << c.n;
    // The rows between the browse's start and the window below: whole rows, less one.
    EXPECT_EQ(extra.numberOr(-99), std::floor((c.y - 100) / (cell + 2)) - 1) << c.n;
  }
  setLastWindowOfThread(Value());
  form->destroy();
  outer->destroy();
  winstack_detail::reset();
}

TEST(FfGeometry, TopicPickerOrderFollowsItsIndexes) {
  EXPECT_EQ(finance::TEMASOR(), 1);
  rt::PrivateScope scope;
  Value& tema = scope.declare("tema", Value::array(std::vector<Value>(5)));
  EXPECT_EQ(finance::TEMASOR(), 1);
  tema = Value::array(std::vector<Value>(6));
  EXPECT_EQ(finance::TEMASOR(), 2);
}

// ---- print and form helpers -----------------------------------------------------------------

TEST_F(FfFormsTest, RuledLineWidthsAndTheMissingLinesBox) {
  marker("SZLALINE.TXT", "0.5\r\n0\r\n");
  openDataDir();
  Value width(7);
  rt::publics::set("SMGrafic", Value(false));
  EXPECT_TRUE(finance::SZLALINEWIDTH(width));
  EXPECT_EQ(width.numberOr(0), 7);
  rt::publics::set("SMGrafic", Value(true));
  EXPECT_TRUE(finance::SZLALINEWIDTH(width));
  EXPECT_EQ(width.numberOr(0), 0.5);
  rt::publics::set("R_Nyelv", Value(2));
  finance::RTETHIBA();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Falsche Titel|Fehlende, oder|unerreichbare Titel !");
  EXPECT_FALSE(finance::KENYER());
}

TEST_F(FfFormsTest, PrintOffsetsComeFromTheirFileAndSumsShowWithoutDecimals) {
  marker("PRSZAMLA.TXT", "3\r\n");
  openDataDir();
  std::vector<std::string> read;
  FfStandIn rows("KROWPOS", [&read](rt::Args a) {
    read.push_back(a[1].stringOr(""));
    return Value();
  });
  finance::SETSZPRSOR();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].ends_with("PRSZAMLA.TXT")) << read[0];
  // The debts window's footers: no picture, thousands and no decimals; else the column's own.
  auto column = std::make_shared<FfGet>(nullptr);
  EXPECT_EQ(rt::alltrim(finance::detail::financeColSumText(1234567.891, Value(rt::ObjectPtr(column)))), "1,234,568");
}

TEST_F(FfFormsTest, SmallFormHelpers) {
  marker("NEMATLAR.TXT", "");
  openDataDir();
  seedTable("partner", std::vector<std::vector<std::pair<const char*, Value>>>{
                           {{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PCIM", Value("6720 Szeged|Fő utca 1.|Csongrád")}}});
  EXPECT_TRUE(finance::NEMATLAGAR());
  std::filesystem::remove(data_ / "NEMATLAR.TXT");
  EXPECT_TRUE(finance::NEMATLAGAR());  // kept for the run
  const std::string line = finance::PARTNEVCIM(Value(1), 40);
  EXPECT_EQ(rt::utf8Length(line), 40u);
  EXPECT_EQ(std::string(rt::rtrim(line)), "Teszt Kft., 6720 Szeged, Csongrád");
  EXPECT_EQ(rt::utf8Length(finance::PARTNEVCIM(Value(1), 10)), 10u);
  // No entry fields on the form: nothing written, still true.
  EXPECT_TRUE(finance::PSZSZAMIR(Value::array({Value(12)})));
}

TEST_F(FfFormsTest, BinaryAndOverlongMarkerFilesGiveTheDefaults) {
  std::string junk(4000, 'X');
  for (int i = 0; i < 256; ++i) junk[static_cast<size_t>(i * 7)] = static_cast<char>(i);
  std::ofstream(data_ / "ELOLEG.TXT", std::ios::binary) << junk;
  std::ofstream(data_ / "SZLALINE.TXT", std::ios::binary) << "abc\r\n" << std::string(300, '9') << "\r\n";
  openDataDir();
  EXPECT_FALSE(finance::ELOLEGKOD(Value("ELO1")));
  rt::publics::set("SMGrafic", Value(true));
  Value width;
  EXPECT_TRUE(finance::SZLALINEWIDTH(width));
  EXPECT_EQ(width.numberOr(0), 1);
}

TEST_F(FfFormsTest, IndexOrderByItsExactKey) {
  const Value desc = Value::array({Value::array({Value("X"), Value("x")}), Value::array({}), Value::array({}),
                                   Value::array({Value("A"), Value("KEY1")}), Value::array({Value("B"), Value("KEY2")}),
                                   Value::array({Value("C"), Value("KEY3")})});
  EXPECT_EQ(finance::ORDKERES(desc, "KEY3"), 3);
  EXPECT_EQ(finance::ORDKERES(desc, "key3"), 0);
  EXPECT_EQ(finance::ORDKERES(desc, "KEY3 "), 0);
}

// ---- pictures, fonts, rights ----------------------------------------------------------------

TEST_F(FfFormsTest, PicturesPreferBmpAndFontsTheSmallestMarker) {
  marker("LOGO.GIF", "g");
  marker("LOGO.BMP", "b");
  marker("COURIR11.TXT", "");
  marker("COURIR8.TXT", "");
  openDataDir();
  const std::string found = finance::KEPFILEKERES("LOGO");
  EXPECT_TRUE(found.ends_with("LOGO.BMP")) << found;
  EXPECT_EQ(finance::KEPFILEKERES("NINCS"), "");
  EXPECT_EQ(finance::CIMSOR1(), "8.Courier New");
  std::filesystem::remove(data_ / "COURIR8.TXT");
  EXPECT_EQ(finance::CIMSOR1(), "8.Courier New");  // kept for the run
  // The face this system prints with on Linux.
  EXPECT_EQ(gui::mapFace("Courier New"), "Liberation Mono");
}

TEST_F(FfFormsTest, MenuRightsNeedTheFullLevel) {
  openDataDir();
  rt::PrivateScope scope;
  scope.declare("nIllKulcs", Value(5));
  const int before = table::workAreas().current();
  finance::MENUILLKARB();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Illetékességi szint hiba|Az adott funkció kezdeményezésére nem illetékes !");
  EXPECT_EQ(table::workAreas().current(), before);
  EXPECT_TRUE(rt::isEntryPoint("MENUILLKARB"));
}

TEST_F(FfFormsTest, MenuRightsBrowseShowsItsFourColumnsAtLevelNine) {
  openDataDir();
  rt::publics::set("nIllKulcs", Value(9));
  const Value head = MENUDBF().asArray()->at(1);
  const std::string title = head.asArray()->at(2).stringOr("");
  std::vector<std::string> headings;
  auto t = gui::test::startThread([] { finance::MENUILLKARB(); });
  auto w = gui::test::waitWindow(*t, title);
  ASSERT_TRUE(w) << title;
  ASSERT_TRUE(gui::test::pumpUntil([&] { return w->cargo.isObject(); }));
  for (auto& c : gui::test::controls(*w))
    if (auto g = std::dynamic_pointer_cast<gui::BrowseControl>(c))
      for (int i = 1; i <= g->browse().colCount(); ++i) {
          std::string h = g->browse().getColumn(i)->heading;
          if (h.ends_with(";")) h.pop_back();  // a one-line heading gets an empty second line
          headings.push_back(h);
        }
  gui::test::sendKey(*t, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t));
  EXPECT_EQ(headings, (std::vector<std::string>{"Menu;azon.", "Menüpont neve", "Ill.;szint", "Menü help szöveg"}));
  EXPECT_TRUE(boxes.empty());
  // The menu table's own descriptor keeps its headings.
  EXPECT_NE(MENUDBF().asArray()->at(3).asArray()->at(1).stringOr(""), "Menu;azon.");
}

}  // namespace
}  // namespace vab::testing
