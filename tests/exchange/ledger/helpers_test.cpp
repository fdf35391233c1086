// The small routines other subsystems call by name: the stock-handling check as the movement
// form runs it, the warehouse right, the discount readers, the partner-name key in an index key,
// the XML text form, the site warehouse, the PDF printer choice, the EUR rate, the local work
// drive, the user name and the foreign-invoice switch.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <QPrinter>

#include "exchange/ledger/kept_values.h"
#include "exchange/ledger/list_columns.h"
#include "exchange/ledger/order_discount.h"
#include "exchange/ledger/partner_key.h"
#include "exchange/ledger/pdf_printer.h"
#include "exchange/ledger/run_switches.h"
#include "exchange/ledger/stock_checks.h"
#include "exchange/ledger/user_names.h"
#include "exchange/ledger/xml_text.h"
#include "platform/rt/macro.h"
#include "util/hungarian.h"
#include "print/graphic/rprinter.h"
#include "sales/helpers/variants.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_fixture.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class LedgerHelpers : public MovementTest {
 protected:
  void extraTables() override {
    if (!fs::exists(data_ / "ILLETEK.DBF")) makeCatalogueTable("ILLETEK", (data_ / "ILLETEK.DBF").string());
  }
  void SetUp() override {
    MovementTest::SetUp();
    ledger::helpers_detail::reset();
    sales::variants_detail::reset();
    savedPrinters_ = printerProvider();
  }
  void TearDown() override {
    setPrinterProvider(savedPrinters_);
    ledger::helpers_detail::reset();
    sales::variants_detail::reset();
    ::unsetenv("RVAB");
    MovementTest::TearDown();
  }
  void firm(const char* name) {
    rt::publics::set("FelhNev", Value(name));
    sales::variants_detail::reset();
  }
  void printers(std::vector<std::string> names) {
    PrinterProvider p;
    p.names = [names] { return names; };
    p.open = [](const std::string&) { return std::unique_ptr<QPrinter>(); };
    setPrinterProvider(p);
  }
  PrinterProvider savedPrinters_;
};

TEST_F(LedgerHelpers, TheMovementFormRefusesAnArticleWithoutStockHandling) {
  // "0" and "I" keep stock (as the article form reads the field), "N" or a count does not.
  seed("agtor", {{{"ASZAM", Value("K-0")}, {"AKESZLKEZ", Value("0")}},
                 {{"ASZAM", Value("K-I")}, {"AKESZLKEZ", Value("I")}},
                 {{"ASZAM", Value("K-N")}, {"AKESZLKEZ", Value("N")}},
                 {{"ASZAM", Value("K-1")}, {"AKESZLKEZ", Value("1")}}});
  rt::registerFunction("AGKODELL", [](rt::Args) { return Value(true); });
  const std::vector<std::pair<const char*, bool>> cases = {{"A-100", true}, {"K-0", true}, {"K-I", true}, {"K-N", false}, {"K-1", false}};
  std::vector<bool> accepted;
  std::vector<size_t> shown;
  inForm = [&] {
    const size_t before = boxes.size();
    Value get = util::varValue("aGet");
    get.asArray()->at(2) = Value(2);  // a receipt: no issuing warehouse to check
    Value check;
    for (const Value& row : forms.back().fields.asArray()->items)
      if (row.isArray() && row.asArray()->size() >= 3 && row.asArray()->at(3).isBlock() &&
          row.asArray()->at(3).asBlock()->source().find("KESZLKI") != std::string::npos)
        check = row.asArray()->at(3);
    ASSERT_TRUE(check.isBlock());
    for (const auto& [article, _] : cases) {
      activate(Value(article));
      accepted.push_back(rt::evalBlock(check).logicalOr(false));
      shown.push_back(boxes.size() - before);
    }
  };
  typing = {{27, {}}};
  stock::FORG_KARB(Value(0), Value(1));
  std::vector<bool> want;
  for (const auto& c : cases) want.push_back(c.second);
  EXPECT_EQ(accepted, want);
  EXPECT_EQ(shown, (std::vector<size_t>{0, 0, 0, 1, 2}));
  EXPECT_EQ(boxes.back(), "Az árunál kikapcsolt készletkezelés van beállítva !|Áruforgalom erre a termékre nem rögzíthető !");
}

TEST_F(LedgerHelpers, OnlyATiedUserBelowNineIsKeptToTheOwnWarehouse) {
  struct Case {
    const char* firm;
    int level;
    Value tied, code, quiet;
    bool allowed, told;
  };
  const Case cases[] = {
      {"LI Kereskedő Kft", 5, Value(2), Value(3), Value(), false, true},
      {"LI Kereskedő Kft", 5, Value(2), Value(3), Value(true), false, false},
      {"LI Kereskedő Kft", 5, Value(2), Value(2), Value(), true, false},
      {"LI Kereskedő Kft", 9, Value(2), Value(3), Value(), true, false},
      {"LI Kereskedő Kft", 5, Value(0), Value(3), Value(), true, false},  // tied to no warehouse
      {"LI", 5, Value(2), Value(3), Value(), true, false},                // the code alone is no "LI "
      {"LIGA Kft", 5, Value(2), Value(3), Value(), true, false},
  };
  for (const Case& c : cases) {
    firm(c.firm);
    rt::publics::set("nIllKulcs", Value(c.level));
    rt::publics::set("nRogzRakt", c.tied);
    boxes.clear();
    EXPECT_EQ(ledger::ILLSZEMELYELL(c.code, c.quiet), c.allowed) << c.firm << " " << c.level;
    EXPECT_EQ(boxes.size(), c.told ? 1u : 0u) << c.firm << " " << c.level;
  }
}

TEST_F(LedgerHelpers, DiscountReadersLookAtTheCurrentTable) {
  const std::string path = (data_ / "RFHEAD.DBF").string();
  table::createTable(path, {{"RSZAM", 'N', 6, 0}, {"RFENG", 'N', 5, 1}});
  const int area = table::workAreas().use({path, "RFHEAD", false, false, {}});
  table::WorkArea* w = table::workAreas().area(area);
  ASSERT_TRUE(w->append());
  w->fieldPut(2, Value::number(12.5, 1));
  ASSERT_TRUE(w->append());
  w->commit();
  w->goTo(1);
  EXPECT_EQ(ledger::RFENGPOS(), 2);
  EXPECT_DOUBLE_EQ(rt::callFunction("RF_ENG").numberOr(-1), 12.5);
  w->goTo(2);
  EXPECT_DOUBLE_EQ(ledger::RF_ENG(), 0);
  // A table without the field.
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  EXPECT_EQ(ledger::RFENGPOS(), 0);
  EXPECT_DOUBLE_EQ(ledger::RF_ENG(), 0);
  table::workAreas().close(area);
}

TEST_F(LedgerHelpers, PartnerNameKeyRunsInARestrictedKeyAndKeepsItsLength) {
  seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("árvíztűrő tükörfúrógép Kft")}}});
  // Without PNEVILEN.TXT five characters, and that stays for the run.
  EXPECT_EQ(rt::macroEval("PNK(7)", rt::MacroMode::Restricted).stringOr(""), HUPPER("árvíz"));
  std::ofstream(data_ / "PNEVILEN.TXT") << "20";
  EXPECT_EQ(ledger::PNK(Value(7)), HUPPER("árvíz"));
  // A length PNEVILEN refuses gives 15; an unknown partner gives blanks.
  ledger::helpers_detail::reset();
  std::ofstream(data_ / "PNEVILEN.TXT") << "40";
  EXPECT_EQ(ledger::PNK(Value(7)), HUPPER("árvíztűrő tükör"));
  EXPECT_EQ(ledger::PNK(Value(99)), std::string(15, ' '));
}

TEST_F(LedgerHelpers, XmlTextForm) {
  struct Case {
    const char* in;
    bool drop;
    const char* want;
  };
  const Case cases[] = {
      {"a<b", false, "a&lt;b"},
      {"\"Kis & Tsa\" 'Bt' >", true, "&quot;Kis &amp; Tsa&quot; &apos;Bt&apos; &gt;"},
      {"{x|y}~", false, "{x|y}~"},
      {"{x|y}~", true, "xy"},
      {"Árvíztűrő tükörfúrógép", true, "Árvíztűrő tükörfúrógép"},
      {"Łódź", false, "Łódź"},  // letters the pair list does not know pass without the flag
      {"Łódź", true, "ód"},
      {"a\x01" "b\tc", false, "ab\tc"},  // a control character XML cannot hold
      {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ledger::TO_WIN2M(c.in, c.drop), c.want) << c.in << " " << c.drop;
  EXPECT_EQ(rt::macroEval("TO_WIN2M('<{>', 1)", rt::MacroMode::Restricted).stringOr(""), "&lt;&gt;");
}

TEST_F(LedgerHelpers, SiteWarehouseIsReadOnceFromTheDataDirectory) {
  EXPECT_DOUBLE_EQ(ledger::TP_K_RAK(), 0);
  ledger::helpers_detail::reset();
  std::ofstream(data_ / "RAKTKOD.TXT") << " 3\r\n";
  EXPECT_DOUBLE_EQ(ledger::TP_K_RAK(), 3);
  std::ofstream(data_ / "RAKTKOD.TXT") << "4";
  EXPECT_DOUBLE_EQ(ledger::TP_K_RAK(), 3);
}

// A PDF printer among the installed ones is chosen; without one the program's own PDF writer
// takes the letter (SMPdf on), the printer setting unchanged.
TEST_F(LedgerHelpers, PdfPrinterChoice) {
  struct Case {
    bool graphic, busut;
    const char* answer;
    std::vector<std::string> installed;
    bool chosen, asked;
    const char* printer;
    bool ownWriter;
  };
  const std::vector<std::string> withPdf{"HP LaserJet", "Microsoft Print to PDF", "cute pdf"};
  const Case cases[] = {
      {true, true, "P", withPdf, true, true, "Microsoft Print to PDF", false},
      {true, true, "N", withPdf, false, true, "Régi", false},
      {true, true, "P", {"HP LaserJet"}, true, true, "Régi", true},
      {true, true, "P", {}, true, true, "Régi", true},
      {false, true, "P", withPdf, false, false, "Régi", false},
      {true, false, "P", withPdf, false, false, "Régi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed.size());
    rt::publics::set("SMGrafic", Value(c.graphic));
    rt::publics::set("SMPRTIP_G", Value("Régi"));
    rt::publics::set("SMPdf", Value(false));
    rt::registerFunction("BUSUT", [b = c.busut](rt::Args) { return Value(b); }, 0, 0);
    printers(c.installed);
    boxes.clear();
    answers = {c.answer};
    EXPECT_EQ(ledger::BUSUTPDF(), c.chosen) << c.printer;
    EXPECT_EQ(rt::publics::get("SMPRTIP_G").stringOr(""), c.printer);
    EXPECT_EQ(rt::publics::get("SMPdf").logicalOr(false), c.ownWriter);
    EXPECT_EQ(boxes, c.asked ? std::vector<std::string>{"Nyomtatóra nyomtat vagy PDF állományba ?"} : std::vector<std::string>{});
  }
  rt::publics::set("SMPdf", Value(false));
}

class EurRate : public LedgerHelpers {
 protected:
  void SetUp() override {
    LedgerHelpers::SetUp();
    rt::clock::setFixedLocal(2024, 5, 15, 12);
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      shown.push_back(a[1].stringOr(""));
      titleSeen = a[3].stringOr("");
      if (typed.empty()) return Value("380");
      const Value v = typed.front();
      typed.pop_front();
      return v;
    });
  }
  void dated(const std::string& content, int daysAgo) {
    const fs::path p = data_ / "SZKDEVSZ.TXT";
    std::ofstream(p) << content;
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysAgo));
    rt::clock::setFixed(std::chrono::system_clock::now());
  }
  std::string file() const {
    std::string s;
    rt::readFile((data_ / "SZKDEVSZ.TXT").string(), s);
    return s;
  }
  std::deque<Value> typed;
  std::vector<std::string> shown;
  std::string titleSeen;
};

TEST_F(EurRate, AskedUntilInsideTheBoundsThenWrittenAndKept) {
  typed = {Value("200"), Value(), Value("450"), Value(""), Value("380")};
  EXPECT_DOUBLE_EQ(ledger::SZEURSZORZ(), 380);
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown.front(), std::string(20, ' '));
  EXPECT_EQ(titleSeen, "EUR árfolyam a külföldi számlákra");
  EXPECT_EQ(file(), "380");
  EXPECT_DOUBLE_EQ(rt::callFunction("SZEURSZORZ").numberOr(0), 380);
  EXPECT_EQ(shown.size(), 5u) << "no second question in the run";
}

TEST_F(EurRate, TodaysFileStandsAnOlderOneIsAskedAgain) {
  dated("385.5", 0);
  EXPECT_DOUBLE_EQ(ledger::SZEURSZORZ(), 385.5);
  EXPECT_TRUE(shown.empty());

  ledger::helpers_detail::reset();
  dated("abc", 0);  // today's, but no rate
  typed = {Value("390")};
  EXPECT_DOUBLE_EQ(ledger::SZEURSZORZ(), 390);
  EXPECT_EQ(shown, std::vector<std::string>{"abc"});

  ledger::helpers_detail::reset();
  shown.clear();
  dated("391", 3);
  typed = {Value("392")};
  EXPECT_DOUBLE_EQ(ledger::SZEURSZORZ(), 392);
  EXPECT_EQ(shown, std::vector<std::string>{"391"});
  EXPECT_EQ(file(), "392");
}

TEST_F(LedgerHelpers, LocalWorkDrive) {
  Value drive("Q");
  EXPECT_FALSE(ledger::LOCALWORK(drive));
  EXPECT_EQ(drive.stringOr(""), "Q");

  ledger::helpers_detail::reset();
  std::ofstream(data_ / "SZLOKWRK.TXT") << "";
  EXPECT_TRUE(ledger::LOCALWORK(drive));
  EXPECT_EQ(drive.stringOr(""), "V");

  ledger::helpers_detail::reset();
  ::setenv("RVAB", "X", 1);
  EXPECT_TRUE(ledger::LOCALWORK(drive));
  EXPECT_EQ(drive.stringOr(""), "X");
  ::setenv("RVAB", "Y", 1);
  Value again;
  EXPECT_TRUE(ledger::LOCALWORK(again));
  EXPECT_EQ(again.stringOr(""), "X") << "the drive is fixed on the first call";
}

TEST_F(LedgerHelpers, UserNameByCodeLeavesTheWorkAreaAsItWas) {
  {
    const int n = table::workAreas().use({(data_ / "ILLETEK.DBF").string(), "ILL", false, false, {}});
    table::WorkArea* w = table::workAreas().area(n);
    for (const auto& [code, name] : std::vector<std::pair<int, const char*>>{{3, "Kiss Péter"}, {5, "Nagy Éva"}}) {
      ASSERT_TRUE(w->append());
      w->fieldPut("FKOD", Value(code));
      w->fieldPut("FNEV", Value(name));
    }
    w->commit();
    table::workAreas().close(n);
  }
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  const int here = table::workAreas().current();
  EXPECT_EQ(ledger::ILLDOLGNEV(Value(5)), "Nagy Éva");
  EXPECT_EQ(ledger::ILLDOLGNEV(Value(4)), "");
  EXPECT_EQ(table::workAreas().current(), here);
}

TEST_F(LedgerHelpers, ForeignInvoiceSwitch) {
  struct Case {
    const char* firm;
    bool marker, on;
  };
  const Case cases[] = {{"LIX Kft", false, true}, {"LI", false, true}, {"L Bt", false, false}, {"Demo Kft.", true, true}};
  for (const Case& c : cases) {
    firm(c.firm);
    if (c.marker) std::ofstream(data_ / "SZKDEVIS.TXT") << "";
    EXPECT_EQ(rt::callFunction("LSZKELLDEVIS").logicalOr(!c.on), c.on) << c.firm;
  }
}

TEST_F(LedgerHelpers, LookUpColumnsOfAnotherTableAreAddedOnceAgainstTheList) {
  const Value agtor = rt::publics::get("agtor");
  const Value had = Value::array({agtor, Value(3), Value(2)});
  const Value list = Value::array({Value(1), Value(2), had});
  const Value specs = Value::array({Value(2), Value(5), Value(5)});
  const Value out = rt::callFunction("TOMBSUM2S", {list, specs, Value("agtor"), Value(3)});
  ASSERT_TRUE(out.isArray());
  // {agtor, 3, 2} is in the list; the twice given 5 is added twice.
  ASSERT_EQ(out.asArray()->size(), 5u);
  for (size_t i : {4u, 5u}) {
    const Value e = out.asArray()->at(static_cast<int64_t>(i));
    ASSERT_TRUE(e.isArray());
    EXPECT_TRUE(TableDesc::isDescriptor(e.asArray()->at(1)));
    EXPECT_EQ(e.asArray()->at(2).asInt(), 3);
    EXPECT_EQ(e.asArray()->at(3).asInt(), 5);
  }
  EXPECT_EQ(list.asArray()->size(), 3u) << "the list passed in is not changed";
  EXPECT_EQ(rt::macroEval("RIFOCIKKR('AB', 4) + RIFOCIKKR('ABCDEFGH', 4)", rt::MacroMode::Restricted).stringOr(""), "ABABCD");
}

TEST_F(LedgerHelpers, FieldEnablingCondition) {
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array({Value(), Value("x"), Value(0)}));
  const Value filled = rt::callFunction("WHENEMPTYBLK", {Value(2)});
  const Value empty = rt::callFunction("WHENEMPTYBLK", {Value(3)});
  EXPECT_TRUE(rt::evalBlock(filled).logicalOr(false));
  EXPECT_FALSE(rt::evalBlock(empty).logicalOr(true));
  util::varValue("aGet").asArray()->at(3) = Value(4);
  EXPECT_TRUE(rt::evalBlock(empty).logicalOr(false));
}

}  // namespace
}  // namespace vab::testing
