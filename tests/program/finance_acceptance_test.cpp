// The finance part at the start of the real program: a data directory made by `vab --create-data`
// for "Demo Kft." on 14 March 2025, the finance marker "PENZUGY.TXT" added. The program runs from
// its MAIN, with no users in the rights table: the first start makes the cash-desk tables and
// describes them, the voucher list's columns headed as the clerk will see them. An installation of
// an older version keeps ten desks and numeric voucher numbers with their items and invoice links;
// the next start turns every voucher number into text and every link still finds its voucher.
// python3-dbf reads the tables back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "program/clerk_state.h"
#include "program/form_driver.h"
#include "program/invoice_print_desk.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using testing::allTexts;

class Acc80FinanceStart : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    testing::forgetClerkState();
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    dir_ = testing::freshDir("vab-accept-finance");
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
  }
  void TearDown() override {
    testing::forgetClerkState();
    testing::leaveDataDir(dir_);
  }

  // The program started from its MAIN in the data directory (`user` logs in when given); once
  // its root window shows, `work` runs, then "Kilépés" and its question answered yes. MAIN's exit code; `stuck` names a step
  // that never came.
  int start(const std::function<void()>& work, std::string& stuck, const std::string& user = {}, const std::string& password = {}) {
    testing::forgetClerkState();
    table::workAreas().closeAll();
    rt::publics::clearAll();
    testing::useWorkDir(dir_);
    testing::startIn(dir_);
    // The first start asks whether a cash invoice waits for its cash voucher: the clerk takes
    // the offered answer with Enter.
    const auto question = [] { return testing::mainWindowTitled("Válasszon"); };
    const auto rootReady = [] { return ROOTWINDOW() && ROOTWINDOW()->isVisible() && !splashWindow(); };
    const auto quitBox = [] { return testing::mainWindowTitled("Kilép"); };
    bool worked = false;
    const auto doWork = [&] {
      worked = true;
      work();
      testing::ProgramDesk desk;
      desk.attachToProgram();
      EXPECT_TRUE(desk.select("Kilépés"));
    };
    const auto answerQuit = [&] {
      if (auto w = quitBox())
        if (auto b = gui::buttonByLetter(*w, "I")) b->click();
    };
    std::vector<testing::ProgramStep> steps;
    if (!user.empty())
      steps.push_back({"the log-in", [] { return testing::mainWindowTitled("Belépés") != nullptr; }, [&] {
                         auto w = testing::mainWindowTitled("Belépés");
                         auto fields = gui::test::controls(*w, gui::ControlKind::EntryField);
                         ASSERT_EQ(fields.size(), 2u) << allTexts(*w);
                         gui::test::sendKeys(fields[0], user);
                         gui::test::sendKey(fields[0], gui::key::Enter);
                         gui::test::sendKeys(fields[1], password);
                         gui::test::sendKey(fields[1], gui::key::Enter);
                       }});
    const std::vector<testing::ProgramStep> after = {
        {"the start-up's question or the program", [&] { return question() != nullptr || rootReady(); },
         [&] {
           if (auto w = question()) {
             asked_ = true;
             gui::test::sendKey(w, gui::key::Enter);
           } else {
             doWork();
           }
         }},
        {"the program started", [&] { return worked ? quitBox() != nullptr : rootReady() && !question(); },
         [&] { worked ? answerQuit() : doWork(); }},
        {"the quit question", [&] { return quitBox() != nullptr; }, answerQuit},
    };
    steps.insert(steps.end(), after.begin(), after.end());
    const int code = testing::runProgram(steps, stuck, 60000);
    table::workAreas().closeAll();
    return code;
  }

  // The type, width and the trimmed values of field `field` of table `file`, opened as a table.
  struct Acc80Column {
    char type = 0;
    int width = 0;
    std::vector<std::string> values;
  };
  Acc80Column column(const std::string& file, const std::string& field) {
    Acc80Column out;
    table::OpenSpec spec;
    spec.file = (dir_ / (file + ".DBF")).string();
    const int n = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(n);
    if (!w) return out;
    const int pos = w->fieldPos(field);
    if (pos > 0) {
      out.type = w->fieldDef(pos).type;
      out.width = w->fieldDef(pos).len;
      for (w->goTop(); !w->eof(); w->skip(1)) {
        const Value v = w->fieldGet(pos);
        out.values.push_back(v.isNumeric() ? std::to_string(static_cast<long long>(v.numberOr(0))) : std::string(rt::alltrim(v.stringOr(""))));
      }
    }
    table::workAreas().close(n);
    return out;
  }

  // Rows appended to table `file` field by field, as an older version left them.
  void plant(const std::string& file, const std::vector<testing::FieldValues>& rows) {
    table::OpenSpec spec;
    spec.file = (dir_ / (file + ".DBF")).string();
    const int n = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(n);
    ASSERT_TRUE(w) << file;
    for (const auto& r : rows) {
      ASSERT_TRUE(w->append()) << file;
      for (const auto& [field, v] : r) {
        ASSERT_GT(w->fieldPos(field), 0) << file << "." << field;
        w->fieldPut(field, v);
      }
      w->commit();
    }
    table::workAreas().close(n);
  }

  fs::path dir_;
  bool asked_ = false;
};

// The voucher list's column headings: a field number is headed by the descriptor's heading of
// that field, a computed column by its own heading.
std::vector<std::string> voucherListHeads() {
  std::vector<std::string> out;
  const Value desc = rt::publics::get("ptarfej");
  const Value set = rt::publics::get("PtfFoSp");
  if (!TableDesc::isDescriptor(desc) || !set.isArray()) return {"no ptarfej or PtfFoSp"};
  const rt::Array* heads = db::headingsOf(desc);
  for (const Value& c : set.asArray()->items) {
    if (c.isNumeric()) {
      const size_t n = static_cast<size_t>(c.numberOr(0));
      out.push_back(heads && n >= 1 && n <= heads->size() ? heads->at(n).stringOr("?") : "?");
    } else if (c.isArray() && !c.asArray()->items.empty()) {
      out.push_back(c.asArray()->at(1).stringOr("?"));
    } else {
      out.push_back("?");
    }
  }
  return out;
}

// The first start makes the desks' table of 7 fields and the other cash tables; the voucher
// list is headed from the voucher number to the cashier; a second start finds them made.
TEST_F(Acc80FinanceStart, FirstStartMakesTheCashTablesAndHeadsTheVoucherList) {
  ASSERT_FALSE(fs::exists(dir_ / "PENZTAR.DBF"));
  std::string stuck;
  asked_ = false;
  std::vector<std::string> heads;
  bool finance = false, menuRow = false;
  const int code = start([&] {
    finance = rt::publics::get("lPenzugy").logicalOr(false);
    heads = voucherListHeads();
    testing::ProgramDesk desk;
    desk.attachToProgram();
    // The finance menu is there, with its cash voucher rows.
    std::function<bool(gui::MenuBase&)> find = [&](gui::MenuBase& m) {
      for (int i = 1; i <= m.numItems(); ++i) {
        const gui::MenuItem* it = m.getItem(i);
        if (!it) continue;
        std::string c = it->caption;
        std::erase(c, '~');
        if (c == "Pénztárbizonylat áttekintés") return true;
        if (it->submenu && find(*it->submenu)) return true;
      }
      return false;
    };
    menuRow = desk.bar && find(*desk.bar);
  }, stuck);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(finance) << "the finance part is on with its marker";
  EXPECT_TRUE(menuRow);
  EXPECT_TRUE(asked_) << "the first start asks about the cash vouchers of cash invoices";
  for (const char* file : {"PENZTAR", "PNAPLO", "PTARFEJ", "PTARTET", "KSZAMBAN", "BSZAMBAN"})
    EXPECT_TRUE(fs::exists(dir_ / (std::string(file) + ".DBF"))) << file;
  // python3-dbf reads the desks' table: its 7 fields, no desk yet.
  EXPECT_EQ(testing::readBack(dir_, "PENZTAR", "PTKOD,PTNEV,PTFOK,PTDEV,PTCIMLET,PTDEVSZ,PTTILT"), std::vector<std::string>{});
  {
    table::OpenSpec spec;
    spec.file = (dir_ / "PENZTAR.DBF").string();
    const int n = table::workAreas().use(spec);
    ASSERT_TRUE(table::workAreas().area(n));
    EXPECT_EQ(table::workAreas().area(n)->fieldCount(), 7);
    table::workAreas().close(n);
  }
  ASSERT_FALSE(heads.empty());
  EXPECT_EQ(heads.front(), "Bizonylat;szám") << ::testing::PrintToString(heads);
  EXPECT_EQ(heads.back(), "Pénztáros") << ::testing::PrintToString(heads);
  // Number, receipt or expense, date, partner, receipt, expense, the four signatories.
  EXPECT_EQ(heads, (std::vector<std::string>{"Bizonylat;szám", "Ki;Be", "Dátum", "Partner", "Bevétel", "Kiadás", "Kiállító",
                                             "Ellenőr", "Utalványozó", "Pénztáros"}));
  // A second start finds the tables made and the answer kept.
  const auto before = fs::last_write_time(dir_ / "PTARFEJ.DBF");
  stuck.clear();
  asked_ = false;
  EXPECT_EQ(start([] {}, stuck), 0);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_FALSE(asked_);
  EXPECT_EQ(fs::last_write_time(dir_ / "PTARFEJ.DBF"), before);
}

// Ten desks and numeric voucher numbers, with their items and their links to invoices, as an
// older version kept them: the next start turns the voucher number into right-aligned text
// everywhere it is kept, and every item and link finds its voucher.
TEST_F(Acc80FinanceStart, TenDesksTurnTheVoucherNumbersIntoTextAtTheNextStart) {
  std::string stuck;
  ASSERT_EQ(start([] {}, stuck), 0) << stuck;
  ASSERT_EQ(column("PTARFEJ", "PTSZAM").type, 'N');
  // Desks 1 to 9 and 0.
  std::vector<testing::FieldValues> desks;
  for (int i = 1; i <= 10; ++i)
    desks.push_back({{"PTKOD", Value(i % 10)}, {"PTNEV", Value("Pénztár " + std::to_string(i))}});
  ASSERT_NO_FATAL_FAILURE(plant("PENZTAR", desks));
  ASSERT_NO_FATAL_FAILURE(plant("PTARFEJ", {{{"PTSZAM", Value(1)}, {"PTKIBE", Value("B")}, {"PTOSSZEG", Value::number(1000, 2)},
                                             {"PTPENZTKOD", Value(1)}},
                                            {{"PTSZAM", Value(12)}, {"PTKIBE", Value("K")}, {"PTOSSZEG", Value::number(250, 2)},
                                             {"PTPENZTKOD", Value(9)}}}));
  ASSERT_NO_FATAL_FAILURE(plant("PTARTET", {{{"PTTSOR", Value(1)}, {"PTTTETEL", Value(1)}, {"PTTOSSZEG", Value::number(600, 2)}},
                                            {{"PTTSOR", Value(1)}, {"PTTTETEL", Value(2)}, {"PTTOSSZEG", Value::number(400, 2)}},
                                            {{"PTTSOR", Value(12)}, {"PTTTETEL", Value(1)}, {"PTTOSSZEG", Value::number(250, 2)}}}));
  ASSERT_NO_FATAL_FAILURE(plant("KSZAMBAN", {{{"KSZAMSZAM", Value("2025000001")}, {"KERTEK", Value::number(400, 2)}, {"KPENZTSZ", Value(1)}}}));
  ASSERT_NO_FATAL_FAILURE(plant("BSZAMBAN", {{{"BSZAMSZAM", Value(77)}, {"BERTEK", Value::number(250, 2)}, {"BPENZTSZ", Value(12)}}}));

  stuck.clear();
  // In the started program the voucher list's number order finds each voucher by its text.
  std::vector<std::string> found;
  ASSERT_EQ(start([&] {
    const Value desc = rt::publics::get("ptarfej");
    if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return found.push_back("no ptarfej");
    table::WorkArea* w = table::workAreas().currentArea();
    const int width = w->fieldDef(1).len;
    for (const char* number : {"1", "12", "2"}) {
      const std::string key = std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(std::strlen(number)))), ' ') + number;
      found.push_back(std::string(number) + (w->seek(Value(key)) ? " found" : " not found"));
    }
    table::workAreas().closeAll();
  }, stuck), 0);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_EQ(found, (std::vector<std::string>{"1 found", "12 found", "2 not found"}));
  const struct {
    const char* file;
    const char* field;
    std::vector<std::string> values;
  } kept[] = {{"PTARFEJ", "PTSZAM", {"1", "12"}}, {"PTARTET", "PTTSOR", {"1", "1", "12"}}, {"KSZAMBAN", "KPENZTSZ", {"1"}},
              {"BSZAMBAN", "BPENZTSZ", {"12"}}};
  const Acc80Column headers = column("PTARFEJ", "PTSZAM");
  for (const auto& k : kept) {
    const Acc80Column c = column(k.file, k.field);
    EXPECT_EQ(c.type, 'C') << k.file;
    EXPECT_EQ(c.width, headers.width) << k.file;
    EXPECT_EQ(c.values, k.values) << k.file;
    for (const std::string& v : c.values)
      EXPECT_NE(std::find(headers.values.begin(), headers.values.end(), v), headers.values.end()) << k.file << " " << v;
  }
  // Right-aligned text of the field's width: as python3-dbf reads it, unstripped.
  EXPECT_EQ(testing::readBack(dir_, "PTARFEJ", "PTSZAM,PTKIBE,PTOSSZEG"), (std::vector<std::string>{"1|B|1000.0", "12|K|250.0"}));
  EXPECT_EQ(testing::readBack(dir_, "KSZAMBAN", "KSZAMSZAM,KERTEK,KPENZTSZ"), std::vector<std::string>{"2025000001|400.0|1"});
  {
    table::OpenSpec spec;
    spec.file = (dir_ / "PTARFEJ.DBF").string();
    const int n = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(n);
    ASSERT_TRUE(w);
    w->goTop();
    EXPECT_EQ(w->fieldGet(1).stringOr(""), std::string(static_cast<size_t>(headers.width) - 1, ' ') + "1");
    table::workAreas().close(n);
  }
  // The third start finds them converted and keeps them.
  stuck.clear();
  ASSERT_EQ(start([] {}, stuck), 0) << stuck;
  EXPECT_EQ(column("PTARTET", "PTTSOR").values, (std::vector<std::string>{"1", "1", "12"}));
  EXPECT_EQ(column("PTARFEJ", "PTSZAM").type, 'C');
}

// The demo firm that `./dev run` makes carries the finance marker: the clerk logs in, the start
// makes the cash tables and the finance part is on.
TEST_F(Acc80FinanceStart, TheDemoFirmStartsWithTheFinancePart) {
  fs::remove_all(dir_);
  ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1", "--demo"}), 0);
  ASSERT_TRUE(fs::exists(dir_ / "PENZUGY.TXT"));
  std::string stuck;
  bool finance = false;
  EXPECT_EQ(start([&] { finance = rt::publics::get("lPenzugy").logicalOr(false) && TableDesc::isDescriptor(rt::publics::get("ptarfej")); },
                  stuck, "1", "demo"),
            0);
  EXPECT_TRUE(stuck.empty()) << "stuck at " << stuck;
  EXPECT_TRUE(finance);
  for (const char* file : {"PENZTAR", "PTARFEJ", "PTARTET", "KSZAMBAN"}) EXPECT_TRUE(fs::exists(dir_ / (std::string(file) + ".DBF"))) << file;
}

// Cash invoices rounded to 5 forints as the clerk meets them: an invoice of 1233 in cash ("KP")
// and one of 1232, each printed officially from "Számlák nyomtatása"; the totals box after the
// print shows the payable rounded ("Kerekítve") to 1235 and 1230, and the printed invoice says
// so. The gross totals come from one line at 5 % VAT (1174.29 + 58.71, 1173.33 + 58.67).
class Acc80CashRounding : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-fin-round"));
    testing::seedFields("agtor", {{{"ASZAM", Value("A5")}, {"ANEV", Value("Könyv")}, {"AMEE", Value("db")}, {"AAFA", Value(" 5")}}});
    const struct {
      const char* number;
      double net, gross;
    } invoices[] = {{"2025100001", 1174.29, 1233}, {"2025100002", 1173.33, 1232}};
    for (const auto& i : invoices) {
      testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(i.number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 14))},
                                       {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 14))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 14))},
                                       {"VEVOKOD", Value(5)}, {"FIZETOKOD", Value(5)}, {"LKESZ", Value(2)}, {"KTELEPKOD", Value(1)},
                                       {"FIZETMOD", Value("KP")}, {"SZOSSZEG", Value::number(i.gross, 2)}, {"SZLAPLD", Value(0)}}});
      testing::seedFields("szlatet", {{{"SZAMLSZM", Value(i.number)}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A5")}, {"CFAJTA", Value("1")},
                                       {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(i.net, 2)},
                                       {"SZTAFA", Value(" 5")}}});
    }
    open();
  }
};

TEST_F(Acc80CashRounding, TheTotalsBoxAndThePrintRoundACashInvoiceToFive) {
  const struct {
    const char* number;
    const char* gross;
    const char* rounded;
  } cases[] = {{"2025100001", "1,233", "1,235"}, {"2025100002", "1,232", "1,230"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    std::shared_ptr<gui::Window> list;
    testing::FunctionThreadRef t = printFromList(list, c.number);
    ASSERT_TRUE(t && list);
    const std::string listTitle = list->title();
    ASSERT_TRUE(choosePrintType(t, list, "H"));
    auto box = testing::top(t, "Összesítés");
    ASSERT_TRUE(box) << testing::onTop(t);
    const std::string shown = allTexts(*box) + " " + testing::entries(*box);
    EXPECT_TRUE(testing::hasSqueezed(shown, "Kerekítve")) << shown;
    // Payable, rounded, paid, change: the rounded amount right after the payable.
    const std::string e = testing::entries(*box);
    EXPECT_NE(e.find(std::string("=") + c.gross + " "), std::string::npos) << e;
    EXPECT_NE(e.find(std::string("=") + c.rounded + " "), std::string::npos) << e;
    EXPECT_LT(e.find(std::string("=") + c.gross + " "), e.find(std::string("=") + c.rounded + " ")) << e;
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(testing::top(t, listTitle, box)) << testing::onTop(t);
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << testing::onTop(t);
    const std::string pdf = (dir_ / "PDFDIR" / (std::string("S") + c.number + ".pdf")).string();
    ASSERT_TRUE(fs::is_regular_file(pdf));
    const std::string text = testing::tool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    std::string grossText = c.gross, roundedText = c.rounded;
    grossText += ".00";
    roundedText += ".00";
    for (const std::string& part : {grossText, std::string("Fizetendő :"), roundedText})
      EXPECT_TRUE(testing::hasSqueezed(text, part)) << part << "\n" << text;
  }
}


// The finance part on beside the invoices: the marker there, the finance tables made and
// described as the start-up does, a voucher of 1000 with its item, invoices in forints and in
// euros, one linked 400 to the voucher.
class Acc80FinanceDesk : public testing::InvoicePrintDesk {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(prepare("vab-accept-fin-desk"));
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    rt::callFunction("FILESTPH");
    rt::callFunction("FILES");
    ASSERT_TRUE(rt::publics::get("lPenzugy").logicalOr(false));
    rt::callFunction("FILES_KP");
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("kszamban")));
    ASSERT_TRUE(TableDesc::isDescriptor(rt::publics::get("ptarfej")));
    table::workAreas().closeAll();
    testing::seedFields("partner", {{{"PSZAM", Value(6)}, {"PNEV", Value("Euro GmbH")}, {"PRNEV", Value("Euro")}, {"PORSZ", Value("DE")},
                                     {"PCIM", Value("Berlin|10115|Hauptstraße 1.")}, {"PFIZMOD", Value("KP")}}});
    const struct {
      const char* number;
      int partner;
      const char* note;
      const char* currency;
      double rate;
    } invoices[] = {{"2025100003", 5, "", "", 0},
                    {"2025100004", 6, "", "EUR", 380.5},
                    {"2025100005", 5, "", "HUF", 1},
                    {"2025100006", 5, "SZTORNO 12", "", 0},
                    {"2025100007", 5, "H:12345", "", 0}};
    for (const auto& i : invoices)
      testing::seedFields("szlafej", {{{"SZAMLSZAM", Value(i.number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 14))},
                                       {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 14))}, {"FIZHAT", Value(rt::Date::fromYmd(2025, 3, 14))},
                                       {"VEVOKOD", Value(i.partner)}, {"FIZETOKOD", Value(i.partner)}, {"LKESZ", Value(0)},
                                       {"KTELEPKOD", Value(1)}, {"FIZETMOD", Value("KP")}, {"SZOSSZEG", Value::number(1000, 2)},
                                       {"SZLAPLD", Value(0)}, {"SZMEGJ", Value(i.note)}, {"DEVNEM", Value(i.currency)},
                                       {"DEVSZORZ", Value::number(i.rate, 5)}}});
    // The euro invoice's one line: 10.01 at 27 %, its VAT 2.7027 in euros.
    testing::seedFields("agtor", {{{"ASZAM", Value("A27")}, {"ANEV", Value("Toll")}, {"AMEE", Value("db")}, {"AAFA", Value("27")}}});
    testing::seedFields("szlatet", {{{"SZAMLSZM", Value("2025100004")}, {"TETSZ", Value(1)}, {"CIKKSZAM", Value("A27")}, {"CFAJTA", Value("1")},
                                     {"STRAKTAR", Value(1)}, {"ELMENNY", Value::number(1, 2)}, {"ELEGYSAR", Value::number(10.01, 2)},
                                     {"SZTAFA", Value("27")}}});
    // The voucher number in the type its fields have here: a number, or right-aligned text.
    ASSERT_NO_FATAL_FAILURE(plantWithVoucher("ptarfej", "PTSZAM",
                                             {{"PTKIBE", Value("B")}, {"PTOSSZEG", Value::number(1000, 2)}, {"PTPENZTKOD", Value(1)}}));
    ASSERT_NO_FATAL_FAILURE(plantWithVoucher("ptartet", "PTTSOR", {{"PTTTETEL", Value(1)}, {"PTTOSSZEG", Value::number(1000, 2)}}));
    ASSERT_NO_FATAL_FAILURE(
        plantWithVoucher("kszamban", "KPENZTSZ", {{"KSZAMSZAM", Value("2025100003")}, {"KERTEK", Value::number(400, 2)}}));
    open();
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove(dir_ / "DEVKEREK.TXT", ec);
    finance::money_detail::forgetCaches();
    prices::detail::forgetTotalsDecimals();
    sales::totals_detail::forgetCaches();
    testing::InvoicePrintDesk::TearDown();
  }

  // One row into the table of descriptor `name`, its field `voucher` holding voucher 1.
  static void plantWithVoucher(const char* name, const char* voucher, const testing::FieldValues& rest) {
    const Value desc = rt::publics::get(name);
    ASSERT_TRUE(TableDesc::isDescriptor(desc)) << name;
    ASSERT_TRUE(DBSELECT(desc));
    ASSERT_TRUE(DB_IO(desc, DBIO_APPEND));
    table::WorkArea* w = table::workAreas().currentArea();
    const int pos = w->fieldPos(voucher);
    ASSERT_GT(pos, 0) << name << "." << voucher;
    const table::FieldDef f = w->fieldDef(pos);
    w->fieldPut(pos, f.type == 'C' ? Value(std::string(static_cast<size_t>(f.len) - 1, ' ') + "1") : Value(1));
    for (const auto& [field, v] : rest) {
      ASSERT_GT(w->fieldPos(field), 0) << name << "." << field;
      w->fieldPut(field, v);
    }
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
    DB_IO(desc, DBIO_CLOSE);
  }

  // The stored header of invoice `number` made current in the invoice table; `call` runs on it.
  template <class F>
  void onHeader(const char* number, F call) {
    const Value desc = rt::publics::get("szlafej");
    ASSERT_TRUE(DBSELECT(desc, Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_TRUE(w->seek(Value(std::string(number)))) << number;
    call();
    DB_IO(desc, DBIO_CLOSE);
  }
};

// The invoice linked 400 to the voucher of 1000: "Számla módosítása" refuses it with the
// settlement message, and what of the voucher is still free to link is 600.
TEST_F(Acc80FinanceDesk, ALinkedInvoiceIsNotModifiedAndTheVoucherKeepsItsRemainder) {
  std::shared_ptr<gui::Window> list;
  std::shared_ptr<gui::BrowseControl> grid;
  testing::FunctionThreadRef t = listFromMenu("Számla módosítása", "Számla fejléc adatok", list, grid);
  ASSERT_TRUE(t && list && grid);
  gui::Browse& b = grid->browse();
  ASSERT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 1; })) << allTexts(*list);
  ASSERT_TRUE(testing::cursorOnto(grid, "2025100003", gui::key::Up)) << allTexts(*list);
  gui::test::sendKey(grid, gui::key::Enter);
  auto box = testing::top(t, "", list);
  ASSERT_TRUE(box) << testing::onTop(t);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*box), "Teljesítés adat van !")) << allTexts(*box);
  EXPECT_TRUE(testing::hasSqueezed(allTexts(*box), "A számla már nem módosítható !")) << allTexts(*box);
  gui::test::sendKey(*t, gui::key::Enter);
  ASSERT_TRUE(testing::top(t, "Számla fejléc adatok", box)) << testing::onTop(t);
  gui::test::sendKey(grid, gui::key::Esc);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << t->lastError();
  table::workAreas().closeAll();
  // The voucher's links to sales invoices, summed; the remainder of its amount.
  const Value linked = rt::callFunction("SZAMVISZ", {Value(1), Value("+"), Value(), Value("P")});
  EXPECT_EQ(rt::fixedText(linked.numberOr(-1), 2), "400.00");
  EXPECT_EQ(rt::fixedText(1000 - linked.numberOr(-1), 2), "600.00");
  // An invoice without a link is not held back.
  EXPECT_FALSE(rt::callFunction("VANKAPOCS1", {Value("2025100004"), Value("+"), Value(2)}).logicalOr(true));
}

// An invoice in euros at 380.5 is foreign, its amounts rounded to 2 decimals, to 3 once
// "DEVKEREK.TXT" says "3"; one at rate 1 counts as domestic.
TEST_F(Acc80FinanceDesk, AnEuroInvoiceRoundsToTheCurrencyDecimalsAndRateOneIsDomestic) {
  bool domestic = true;
  ASSERT_NO_FATAL_FAILURE(onHeader("2025100004", [&] { domestic = rt::callFunction("SZBELF").logicalOr(true); }));
  EXPECT_FALSE(domestic);
  ASSERT_NO_FATAL_FAILURE(onHeader("2025100005", [&] { domestic = rt::callFunction("SZBELF").logicalOr(false); }));
  EXPECT_TRUE(domestic);
  ASSERT_NO_FATAL_FAILURE(onHeader("2025100003", [&] { domestic = rt::callFunction("SZBELF").logicalOr(false); }));
  EXPECT_TRUE(domestic);
  EXPECT_EQ(rt::callFunction("SZDEVNEM", {Value("2025100004")}).stringOr(""), "EUR");
  table::workAreas().closeAll();
  // The decimals the invoice's foreign amounts are rounded to: its VAT 2.7027 to 2.70 or
  // 2.703; the totals themselves kept to 3 places here, so that the difference shows.
  std::ofstream(dir_ / "KEREKIT.TXT", std::ios::binary | std::ios::trunc) << "3\r\n";
  prices::detail::forgetTotalsDecimals();
  const struct {
    const char* marker;
    int places;
    const char* gross;  // the invoice's gross total in euros
  } cases[] = {{nullptr, 2, "12.7100"}, {"3", 3, "12.7130"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.places);
    if (c.marker) std::ofstream(dir_ / "DEVKEREK.TXT", std::ios::binary) << c.marker;
    finance::money_detail::forgetCaches();
    const Value places = rt::callFunction("DEVKEREK");
    EXPECT_EQ(places.numberOr(-1), c.places);
    sales::totals_detail::forgetCaches();
    const Value gross = rt::callFunction("SZLAOSSZ", {Value("2025100004"), Value(false), Value(), Value(), Value(), Value(), Value(), Value(true)});
    table::workAreas().closeAll();
    EXPECT_EQ(rt::fixedText(gross.numberOr(-1), 4), c.gross);
  }
}

// The kind of an invoice from its stored note, as the print and the list read it: a note
// beginning "SZTORNO 12" a cancelling invoice (2), one with "H:12345" a correcting one (1), a
// plain note neither.
TEST_F(Acc80FinanceDesk, TheStoredNoteGivesTheInvoiceItsKind) {
  const struct {
    const char* number;
    int kind;
  } cases[] = {{"2025100006", 2}, {"2025100007", 1}, {"2025100003", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    int kind = -1;
    ASSERT_NO_FATAL_FAILURE(onHeader(c.number, [&] { kind = static_cast<int>(rt::callFunction("SPECSZLA").numberOr(-1)); }));
    EXPECT_EQ(kind, c.kind);
  }
}

}  // namespace
}  // namespace vab
