// Bank documents as the bookkeeper meets them, over a data directory made by `vab --create-data`
// on Monday 4 March 2024 at site 1 with the finance part present, the bank tables added as an
// installation keeps them: a forint and a euro account (the euro one keeping its currency stock
// on the documents), the document kinds, and one open statement of each account as the bank gave
// them; supplier invoices are kept. Partner 7 has an earlier own transfer in the forint statement.
//
// What the bookkeeper does here: the own-transfer menu's "Nem kapcsolódik számlához" on the real
// kind menu and bank document form (F5 copies the partner's earlier document, PgDn stores, the
// form comes back) and the pending list of the forint statement taking the document in; a
// receipt and a payment in the euro statement on the form the statement window opens, the
// payment valued at the account's average rate; a bank cost on the payment from the modify list,
// which gives a coded line of its own; two supplier invoices settled by one own transfer through
// the kind menu's invoice selection; two workstations saving receipts at once.
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "finance/bank_posting/bank_tables.h"
#include "platform/gui/browse.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/desk_test.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "station_process.h"

namespace vab {
namespace {

namespace key = gui::key;
namespace bank = finance::bank;
using rt::Value;
using testing::allTexts;
using testing::entries;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

const char* const kForint = "11700000-12345678-00000000";
const char* const kEuro = "11700000-12345678-10000000";
const char* const kPartnerAccount = "10700024-12345678-00000000";

bool has(const std::string& text, const std::string& part) { return testing::hasSqueezed(text, part); }
// An amount as an entry shows it, without its thousands separators.
std::string plain(std::string shown) {
  std::erase(shown, ',');
  return shown;
}

// What both stations of the bank acceptance do: the finance part's start-up over the data
// directory, and documents entered in the euro statement.
class AccBankStation : public testing::FinanceDeskTest {
 protected:
  // The finance part started over the data directory as a workstation starts it.
  void startFinance() {
    openData();
    rt::publics::set("lPenzugy", Value(true));
    rt::publics::set("SMPBizKell", Value(false));
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
  }
  void stationSettings() {
    rt::publics::set("nIllKulcs", Value(9));
    rt::publics::set("TelepSzam", Value(1));
    rt::publics::set("nRogz", Value(1));
  }

  // A new document of kind `kind` inside the euro statement, on the form the statement window
  // outside the system opens (the window called as it calls it): partner 7, account 454, the
  // rate typed when `rate` is not empty, the currency amount `amount`; the forint amount shown
  // once it is computed waits for `expected`; PgDn stores it and the window ends.
  // `beforeSaving`, when given, runs once the form is filled, before PgDn.
  void enterInEuroStatement(const char* kind, const std::string& rate, const std::string& amount, const std::string& expected,
                            const std::string& expectedRate, const std::function<void()>& beforeSaving = {}) {
    table::workAreas().closeAll();
    FunctionThreadRef t = std::make_shared<THREAD_R>();
    const std::string dir = dir_.string();
    t->start([dir, kind] {
      rt::setTaskDataDir(dir);
      rt::callFunction("BBIZ_KARB", {Value(0), Value(1), Value::array({Value(kind), Value(2), Value(kEuro), Value("OTP")}),
                                     Value("K"), Value(false)});
    });
    [&] {
      auto form = top(t, "E-1 sz. kivonat");
      ASSERT_TRUE(form) << onTop(t);
      ASSERT_TRUE(has(form->title(), "felvitel")) << form->title();
      EXPECT_EQ(testing::shown(*form, bank::kDeviza), "EUR") << entries(*form);
      ASSERT_TRUE(testing::fill(t, *form, bank::kParner, "7"));
      ASSERT_TRUE(testing::fill(t, *form, bank::kFok, "454")) << entries(*form);
      if (!rate.empty()) {
        ASSERT_TRUE(testing::fill(t, *form, bank::kDevszorz, rate)) << entries(*form);
      }
      ASSERT_TRUE(testing::fill(t, *form, bank::kDevertek, amount)) << entries(*form);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return plain(testing::shown(*form, bank::kOsszeg)) == expected; }, 30000)) << entries(*form);
      EXPECT_EQ(testing::shown(*form, bank::kDevszorz), expectedRate) << entries(*form);
      if (rate.empty()) {
        // The rate of a payment is closed: leaving the currency the cursor passes it.
        ASSERT_TRUE(testing::fill(t, *form, bank::kDeviza, ""));
        EXPECT_TRUE(gui::test::pumpUntil([&] {
          return testing::focusedField(*form) == bank::kDevertek && gui::test::readsInput(*t->task());
        }, 30000)) << entries(*form);
      }
      if (beforeSaving) beforeSaving();
      ASSERT_TRUE(testing::press(t, *form, key::PgDn));
      EXPECT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
    }();
    leave(t);
  }
};

class AccBankAcceptance : public AccBankStation {
 protected:
  void SetUp() override {
    begin("vab-accept-bank", 2024, 3, 4);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    // The installation keeps supplier invoices.
    for (const auto& t : db::Catalogue::builtin().tables())
      if (t.file == "BSZLAFEJ") db::createCatalogueTable(dir_.string(), t);
    ASSERT_NO_FATAL_FAILURE(startFinance());
    // The bank tables: the document table as the program describes it with the currency stock
    // fields, the statements, kinds, accounts and counters empty.
    makeMissingTables({"KIVONAT", "BBIZTIP", "SBANK", "SZAMLAL"});
    std::vector<table::FieldDef> fields = table::structureFromArray(rt::callFunction("BANKBSTRU", {Value(false)}));
    fields.push_back({"BBDKESZL", 'N', 14, 2});
    fields.push_back({"BBDKESZLFT", 'N', 14, 2});
    table::createTable((dir_ / "BANKBIZ.DBF").string(), fields);
    rt::callFunction("FILESBANKBIZ");
    ASSERT_TRUE(rt::callFunction("VANBANKBIZ").logicalOr(false));
    {
      std::vector<testing::FieldValues> accounts;
      for (const char* a : {"384", "454", "5391", "5392", "911"})
        accounts.push_back({{"FOKSZAM", Value(a)}, {"FOKNEV", Value(std::string("Számla ") + a)}, {"FOKKARTON", Value(true)}});
      testing::seedFields("foksz", accounts);
    }
    testing::seedFields("Sbank", {{{"SCSEKK", Value(kForint)}, {"SBANKNEV", Value("OTP Bank")}, {"SFOKSZAM", Value("384")},
                                   {"SDKEREKIT", Value(0)}, {"SDEV", Value("   ")}, {"SDSZORZO", Value::number(0, 5)},
                                   {"SBSZTIP", Value("U")}},
                                  {{"SCSEKK", Value(kEuro)}, {"SBANKNEV", Value("OTP Bank")}, {"SFOKSZAM", Value("384")},
                                   {"SDKEREKIT", Value(2)}, {"SDEV", Value("EUR")}, {"SDSZORZO", Value::number(0, 5)},
                                   {"SBSZTIP", Value("U")}}});
    const auto kind = [](const char* code, const char* name) {
      return testing::FieldValues{{"BTKOD", Value(code)}, {"BTNEV", Value(name)}};
    };
    testing::seedFields("bbiztip", {kind("-AT ", "Saját átutalás"), kind("+AT ", "Beérkező átutalás"), kind("-ABK", "Bankköltség"),
                                    kind("+ABK", "Bevételhez kapcsolódó bankköltség"), kind("+NBM", "Nem banki"),
                                    kind("-NBM", "Nem banki")});
    const auto statement = [](int serial, const char* number, const char* account) {
      return testing::FieldValues{{"KSORSZAM", Value(serial)}, {"KIVONATS", Value(number)},
                                  {"KDATUM", Value(rt::Date::fromYmd(2024, 3, 1))}, {"KCSEKK", Value(account)},
                                  {"KBANK", Value("OTP")}, {"KKESZ", Value(false)}};
    };
    testing::seedFields("kivonat", {statement(1, "1", kForint), statement(2, "E-1", kEuro)});
    testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Szállító Kft.")}, {"PRNEV", Value("Szállító")}}});
    // Partner 7's earlier own transfer, in the forint statement, its serial drawn from the
    // counters as a save draws it.
    ASSERT_EQ(rt::callFunction("UJSORSZ", {Value("BANKBIZ"), Value(1), Value(), Value(true)}).numberOr(0), 1);
    testing::seedFields("bankbiz", {{{"BBSORSZAM", Value(1)}, {"BBKIVONAT", Value(1)}, {"BBTIPUS", Value("-AT ")},
                                     {"BBSZAM", Value("UT-0")}, {"BBDATUM", Value(rt::Date::fromYmd(2024, 3, 1))},
                                     {"BBPARNER", Value(7)}, {"BBPCSEKK", Value(kPartnerAccount)}, {"BBFOK", Value("454")},
                                     {"BBCSEKK", Value(kForint)}, {"BBKOZLEM", Value("Bérleti díj")},
                                     {"BBOSSZEG", Value::number(1500, 2)}}});
    table::workAreas().closeAll();
    stationSettings();
    desk_.open();
  }

  // The kind menu's row `row` (from 1) chosen with the Down arrow and Enter once the menu titled
  // `title` reads.
  static void chooseRow(const FunctionThreadRef& t, const std::string& title, int row) {
    auto menu = top(t, title);
    ASSERT_TRUE(menu) << onTop(t);
    for (int i = 1; i < row; ++i) gui::test::sendKey(*t, key::Down);
    gui::test::sendKey(*t, key::Enter);
    gui::test::pumpUntil([&] { return gui::Window::topWindowOf(*t->task()) != menu; }, 20000);
  }

  // "Saját átutalás", "Nem kapcsolódik számlához": the form of the own transfer, titled with the
  // kind's name. Partner 7 typed, F5 lists the partner's earlier documents and Enter copies the
  // chosen one's partner account, ledger account, remark and amount into the form; PgDn stores the
  // document pending (no statement) and the form comes back for the next one.
  void enterCopiedTransfer() {
    FunctionThreadRef t = desk_.fromMenu("Saját átutalás");
    ASSERT_TRUE(t);
    [&] {
      chooseRow(t, "Saját átutalás", 2);
      auto form = top(t, "Saját átutalás felvitel");
      ASSERT_TRUE(form) << onTop(t);
      ASSERT_TRUE(has(allTexts(*form), "F5 : Előzőből választ")) << allTexts(*form);
      ASSERT_TRUE(testing::fill(t, *form, bank::kSzam, "UT-1"));
      ASSERT_TRUE(testing::fill(t, *form, bank::kParner, "7"));
      ASSERT_TRUE(testing::press(t, *form, key::fn(5)));
      auto picker = nextReading(t, form);
      ASSERT_TRUE(picker) << onTop(t);
      auto grid = testing::gridOf(*picker);
      ASSERT_TRUE(grid) << allTexts(*picker);
      const std::vector<std::string> listed = testing::rowsOf(*grid, 5);
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_TRUE(has(listed[0], "Bérleti díj")) << listed[0];
      gui::test::sendKey(*t, key::Enter);
      ASSERT_TRUE(gui::test::pumpUntil([&] { return testing::shown(*form, bank::kKozlem) == "Bérleti díj"; }, 30000))
          << entries(*form);
      EXPECT_EQ(testing::shown(*form, bank::kPcsekk), kPartnerAccount) << entries(*form);
      EXPECT_TRUE(has(testing::shown(*form, bank::kOsszeg), "1,500.00") || has(testing::shown(*form, bank::kOsszeg), "1500.00"))
          << entries(*form);
      gui::test::sendKey(*t, key::PgDn);
      // The own account left empty: its picker offers both accounts, the forint one taken.
      auto own = nextReading(t, form);
      ASSERT_TRUE(own) << onTop(t);
      ASSERT_TRUE(has(own->title(), "Saját bankszámlaszámok")) << allTexts(*own);
      auto ownGrid = testing::gridOf(*own);
      ASSERT_TRUE(ownGrid);
      ASSERT_TRUE(testing::cursorOnto(ownGrid, kForint, key::Down)) << testing::rowsOf(*ownGrid, 2).front();
      gui::test::sendKey(*t, key::Enter);
      // The next document's form.
      std::shared_ptr<gui::Window> next;
      ASSERT_TRUE(gui::test::pumpUntil([&] {
        next = gui::Window::topWindowOf(*t->task());
        if (next && next != form && gui::test::readsInput(*t->task()) && has(allTexts(*next), "?")) {
          gui::test::answer(*t, "N");
          return false;
        }
        return next && next != form && gui::test::readsInput(*t->task()) &&
               next->title().find("Saját átutalás felvitel") != std::string::npos;
      }, 30000)) << onTop(t);
      gui::test::sendKey(*t, key::Esc);
    }();
    leave(t);
  }
};

// The own transfer entered on its form is stored pending, beside the partner's earlier one.
TEST_F(AccBankAcceptance, OwnTransferCopiedFromThePartnersEarlierDocumentAndStored) {
  ASSERT_NO_FATAL_FAILURE(enterCopiedTransfer());
  const std::vector<std::string> rows =
      testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBKIVONAT,BBTIPUS,BBSZAM,BBPARNER,BBPCSEKK,BBFOK,BBCSEKK,BBKOZLEM,BBOSSZEG");
  ASSERT_EQ(rows.size(), 2u) << testing::squeezed(rows.empty() ? "" : rows[0]);
  EXPECT_EQ(rows[1], std::string("2|0|-AT|UT-1|7|") + kPartnerAccount + "|454|" + kForint + "|Bérleti díj|1500.0");
}

// The statement window outside the system calls the pending list of its kind and statement: the
// forint statement's pending own transfers list the new document (not the one already in the
// statement); Enter opens it taking it into the statement, PgDn accepts, the list comes back.
TEST_F(AccBankAcceptance, PendingListOfTheForintStatementTakesTheTransferIn) {
  ASSERT_NO_FATAL_FAILURE(enterCopiedTransfer());
  table::workAreas().closeAll();
  FunctionThreadRef t = std::make_shared<THREAD_R>();
  const std::string dir = dir_.string();
  t->start([dir] {
    rt::setTaskDataDir(dir);
    rt::callFunction("BBIZ_LST", {Value(5), Value("-AT "), Value(1)});
  });
  [&] {
    auto list = top(t, "banksz. függő");
    ASSERT_TRUE(list) << onTop(t);
    EXPECT_TRUE(has(list->title(), std::string(kForint) + " banksz. függő Saját átutalások")) << list->title();
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    const std::vector<std::string> pending = testing::rowsOf(*grid, 4);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(testing::cellsOfRow(pending[0]).front(), "2") << pending[0];
    gui::test::sendKey(*t, key::Enter);
    auto form = nextReading(t, list);
    ASSERT_TRUE(form) << onTop(t);
    EXPECT_TRUE(has(form->title(), "Saját átutalás")) << allTexts(*form);
    ASSERT_TRUE(has(allTexts(*form), "UT-1")) << allTexts(*form);
    ASSERT_TRUE(has(allTexts(*form), "PgDn : Jóváhagyás")) << allTexts(*form);
    // Accepted with the window's OK button, which stands for PgDn.
    std::shared_ptr<gui::PushButton> ok;
    for (auto& c : gui::test::controls(*form, gui::ControlKind::PushButton))
      if (std::string(rt::alltrim(c->caption())) == "OK") ok = std::dynamic_pointer_cast<gui::PushButton>(c);
    ASSERT_TRUE(ok) << allTexts(*form);
    ok->click();
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      auto w = gui::Window::topWindowOf(*t->task());
      return w && w != form && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
  }();
  leave(t);
  const std::vector<std::string> rows = testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBKIVONAT,BBSZAM");
  EXPECT_EQ(rows, (std::vector<std::string>{"1|1|UT-0", "2|1|UT-1"}));
}



// In the euro statement a receipt of 100 EUR at 400 and then a payment of 30 EUR: the payment's
// rate is the account's average, 400.00000 (its entry closed), its forint amount 12000, and the
// account keeps 70 EUR worth 28000 after it.
TEST_F(AccBankAcceptance, EuroStatementReceiptThenPaymentAtTheAverageRate) {
  ASSERT_NO_FATAL_FAILURE(enterInEuroStatement("+AT ", "400", "100", "40000.00", "400.00000"));
  ASSERT_NO_FATAL_FAILURE(enterInEuroStatement("-AT ", "", "30", "12000.00", "400.00000"));
  EXPECT_EQ(testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBKIVONAT,BBTIPUS,BBDEVIZA,BBDEVERTEK,BBDEVSZORZ,BBOSSZEG,BBDKESZL,BBDKESZLFT"),
            (std::vector<std::string>{"1|1|-AT||None|None|1500.0|None|None", "2|2|+AT|EUR|100.0|400.0|40000.0|100.0|40000.0",
                                      "3|2|-AT|EUR|30.0|400.0|12000.0|70.0|28000.0"}));
}



// The payment changed from the modify list: a bank cost of 5 EUR on it gives a bank cost line of
// its own, kind "-ABK", 5 EUR worth 2000 at the document's rate, its remark naming the payment's
// serial; the line's account comes from the account memory file's second line (the payment's
// side) and its coding window shows it; accepted, the list comes back.
TEST_F(AccBankAcceptance, BankCostOfTheEuroPaymentGivesItsOwnCodedLine) {
  ASSERT_NO_FATAL_FAILURE(enterInEuroStatement("+AT ", "400", "100", "40000.00", "400.00000"));
  ASSERT_NO_FATAL_FAILURE(enterInEuroStatement("-AT ", "", "30", "12000.00", "400.00000"));
  std::ofstream(dir_ / "BBBNKKTG.TXT", std::ios::binary) << "5391     \r\n5392     \r\n";
  FunctionThreadRef t = desk_.fromMenu("Bankbizonylat módosítása");
  ASSERT_TRUE(t);
  [&] {
    auto list = top(t, "Bankbizonylatok listája");
    ASSERT_TRUE(list) << onTop(t);
    ASSERT_TRUE(has(allTexts(*list), "Módosítás : Enter")) << allTexts(*list);
    auto grid = testing::gridOf(*list);
    ASSERT_TRUE(grid) << allTexts(*list);
    // The list opens on the last document, the payment.
    ASSERT_TRUE(testing::cursorOnto(grid, "3", key::Up));
    gui::test::sendKey(*t, key::Enter);
    auto form = nextReading(t, list);
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(has(form->title(), "Saját átutalás módosítása")) << allTexts(*form);
    ASSERT_TRUE(testing::fill(t, *form, bank::kDbankktg, "5")) << entries(*form);
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    auto coding = nextReading(t, form);
    ASSERT_TRUE(coding) << onTop(t);
    ASSERT_TRUE(has(coding->title(), "Bankbizonylat kontírozás")) << allTexts(*coding);
    EXPECT_EQ(testing::shown(*coding, bank::kTipus), "-ABK") << entries(*coding);
    EXPECT_EQ(testing::shown(*coding, bank::kFok), "5392") << entries(*coding);
    EXPECT_EQ(plain(testing::shown(*coding, bank::kOsszeg)), "2000.00") << entries(*coding);
    ASSERT_TRUE(testing::press(t, *coding, key::PgDn));
    ASSERT_TRUE(gui::test::pumpUntil([&] {
      auto w = gui::Window::topWindowOf(*t->task());
      return w == list && gui::test::readsInput(*t->task());
    }, 30000)) << onTop(t);
  }();
  leave(t);
  const std::vector<std::string> rows =
      testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBKIVONAT,BBTIPUS,BBFOK,BBKOZLEM,BBDEVIZA,BBDEVERTEK,BBDEVSZORZ,BBOSSZEG,BBDBANKKTG");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2], "3|2|-AT|454||EUR|30.0|400.0|12000.0|5.0") << rows[2];
  EXPECT_EQ(rows[3], "4|2|-ABK|5392|3 BB Dev. utalás bankköltsége|EUR|5.0|400.0|2000.0|None") << rows[3];
  // The coding wrote the line's account back in its place: the file is unchanged.
  EXPECT_EQ(testing::fileBytes(dir_ / "BBBNKKTG.TXT"), "5391     \r\n5392     \r\n");
}



// "Szállítói számla teljesítése": partner 7's open supplier invoices 15 (1000) and 16 (2500) both
// taken with "+" and confirmed with Ctrl+Enter; the form of the transfer comes with the partner
// and their sum, the partner's account and the ledger account typed, PgDn and the own account
// chosen store one own transfer of 3500 (pending, so no remark and no side: "-AT " as stored ends
// in a blank), both invoices linked to it and settled (covered, no payment date known yet); the
// selection comes back showing them paid, unmarked.
TEST_F(AccBankAcceptance, SupplierInvoicesSettledByOneTransfer) {
  const auto invoice = [](int own, const char* theirs, double gross) {
    const Value d(rt::Date::fromYmd(2024, 2, 20));
    return testing::FieldValues{{"BSZLASZAM", Value(own)}, {"BSZHIVSZ", Value(theirs)}, {"BSZALLDAT", d}, {"BSZLADAT", d},
                                {"BHATIDO", Value(rt::Date::fromYmd(2024, 3, 5))}, {"BVEVOKOD", Value(7)}, {"BSZALLKOD", Value(7)},
                                {"BFIZMOD", Value("AT")}, {"BSZOSSZEG", Value::number(gross, 2)}, {"BKESZ", Value(0)},
                                {"BFIZETOKOD", Value(7)}};
  };
  testing::seedFields("bszlafej", {invoice(15, "SZ-2024/15", 1000), invoice(16, "SZ-2024/16", 2500)});
  table::workAreas().closeAll();
  FunctionThreadRef t = desk_.fromMenu("Saját átutalás");
  ASSERT_TRUE(t);
  [&] {
    chooseRow(t, "Saját átutalás", 1);
    auto selection = top(t, "Utalandó szállítói számlák");
    ASSERT_TRUE(selection) << onTop(t);
    auto grid = testing::gridOf(*selection);
    ASSERT_TRUE(grid) << allTexts(*selection);
    ASSERT_EQ(testing::rowsOf(*grid, 2), (std::vector<std::string>{"SZ-2024/15|1,000.00", "SZ-2024/16|2,500.00"}));
    for (int k : {int('+'), key::Down, int('+')}) {
      gui::test::sendKey(*t, k);
      ASSERT_TRUE(gui::test::waitReading(*t, 20000));
    }
    gui::test::sendKey(*t, key::CtrlEnter);
    auto form = nextReading(t, selection);
    ASSERT_TRUE(form) << onTop(t);
    ASSERT_TRUE(has(form->title(), "Saját átutalás felvitel")) << allTexts(*form);
    EXPECT_EQ(testing::shown(*form, bank::kParner), "7") << entries(*form);
    EXPECT_EQ(plain(testing::shown(*form, bank::kOsszeg)), "3500.00") << entries(*form);
    ASSERT_TRUE(testing::fill(t, *form, bank::kSzam, "UT-2"));
    ASSERT_TRUE(testing::fill(t, *form, bank::kPcsekk, kPartnerAccount));
    ASSERT_TRUE(testing::fill(t, *form, bank::kFok, "454"));
    ASSERT_TRUE(testing::press(t, *form, key::PgDn));
    auto own = nextReading(t, form);
    ASSERT_TRUE(own) << onTop(t);
    ASSERT_TRUE(has(own->title(), "Saját bankszámlaszámok")) << allTexts(*own);
    auto ownGrid = testing::gridOf(*own);
    ASSERT_TRUE(ownGrid);
    ASSERT_TRUE(testing::cursorOnto(ownGrid, kForint, key::Down));
    gui::test::sendKey(*t, key::Enter);
    auto again = top(t, "Utalandó szállítói számlák", own);
    ASSERT_TRUE(again) << onTop(t);
    auto left = testing::gridOf(*again);
    ASSERT_TRUE(left);
    EXPECT_EQ(testing::rowsOf(*left, 4),
              (std::vector<std::string>{"SZ-2024/15|1,000.00|1,000.00|0.00", "SZ-2024/16|2,500.00|2,500.00|0.00"}));
  }();
  leave(t);
  EXPECT_EQ(testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBKIVONAT,BBTIPUS,BBSZAM,BBPARNER,BBPCSEKK,BBFOK,BBCSEKK,BBKOZLEM,BBOSSZEG").back(),
            std::string("2|0|-AT|UT-2|7|") + kPartnerAccount + "|454|" + kForint + "||3500.0");
  EXPECT_EQ(testing::readBack(dir_, "BSZAMBAN", "BSZAMSZAM,BBIZSZAM,BERTEK"), (std::vector<std::string>{"15|2|1000.0", "16|2|2500.0"}));
  EXPECT_EQ(testing::readBack(dir_, "BSZLAFEJ", "BSZLASZAM,BKESZ"), (std::vector<std::string>{"15|4", "16|4"}));
}


// Two workstations save a receipt of 100 EUR at 400 in the euro statement at once: this test
// program again, in a process of its own on the same data directory, fills its form while this
// one fills its own; when both are filled, both press PgDn. Each document gets a serial of its
// own, and each stock counts the documents before it: 100 worth 40000, then 200 worth 80000.
TEST_F(AccBankAcceptance, TwoStationsSavingReceiptsAtOnce) {
  namespace fs = std::filesystem;
  const fs::path ready = dir_ / "station2.ready", go = dir_ / "stations.go";
  testing::SecondStation other("VAB_BANK_STATION_DIR", dir_, "AccBankSecondStation.*");
  ASSERT_TRUE(other.started());
  ASSERT_NO_FATAL_FAILURE(enterInEuroStatement("+AT ", "400", "100", "40000.00", "400.00000", [&] {
    EXPECT_TRUE(gui::test::pumpUntil([&] { return fs::exists(ready) || !other.running(); }, 120000));
    testing::touch(go);
  }));
  other.finish(120000);
  const std::vector<std::string> rows =
      testing::readBack(dir_, "BANKBIZ", "BBSORSZAM,BBKIVONAT,BBTIPUS,BBDEVERTEK,BBOSSZEG,BBDKESZL,BBDKESZLFT");
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()),
            (std::vector<std::string>{"2|2|+AT|100.0|40000.0|100.0|40000.0", "3|2|+AT|100.0|40000.0|200.0|80000.0"}));
}

// The second workstation of the test above, run by it in a process of its own on its data
// directory (VAB_BANK_STATION_DIR): its receipt's form filled, it says so and saves when told.
class AccBankSecondStation : public AccBankStation {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("VAB_BANK_STATION_DIR");
    if (!dir) GTEST_SKIP() << "the second workstation of AccBankAcceptance.TwoStationsSavingReceiptsAtOnce, which runs it";
    begin("vab-accept-bank-T2", 2024, 3, 4);
    scratch_ = dir_;
    dir_ = dir;
    ASSERT_NO_FATAL_FAILURE(startFinance());
    rt::callFunction("FILESBANKBIZ");
    stationSettings();
  }
  void TearDown() override {
    if (scratch_.empty()) return;
    // The shared data directory is the first station's to remove.
    dir_ = scratch_;
    AccBankStation::TearDown();
  }
  std::filesystem::path scratch_;
};

TEST_F(AccBankSecondStation, SavesAReceiptWhenTheOtherDoes) {
  const std::filesystem::path shared = std::getenv("VAB_BANK_STATION_DIR");
  ASSERT_NO_FATAL_FAILURE(enterInEuroStatement("+AT ", "400", "100", "40000.00", "400.00000", [&] {
    testing::touch(shared / "station2.ready");
    EXPECT_TRUE(gui::test::pumpUntil([&] { return std::filesystem::exists(shared / "stations.go"); }, 120000));
  }));
}

}  // namespace
}  // namespace vab
