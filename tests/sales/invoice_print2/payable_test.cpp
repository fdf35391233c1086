// The payable block of the layout-2 print as the text printer gets it, run after the real totals
// block: the grand total and its cash rounding, the advance invoices of the reference split over
// the VAT codes in the column and the table form, the final amounts, the amount in words, a
// foreign document's rate, and the totals written back into the header (also when another
// station holds the header record).
#include "sales/invoice_print2/payable.h"

#include <cstdlib>
#include <map>

#include "../invoice_print/printed_totals.h"
#include "platform/rt/picture.h"
#include "sales/invoice_print/advance_invoices.h"
#include "sales/invoice_print2/print_run.h"
#include "sales/invoice_print2/totals.h"
#include "util/words.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using sales::PrintRun2;

std::string pic(double x) { return std::string(rt::alltrim(rt::transform(Value::number(x), "999,999,999.99"))); }

class Payable2Test : public PrintTotalsTest {
 protected:
  void SetUp() override {
    PrintTotalsTest::SetUp();
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("dTeljDat", Value(rt::Date::fromYmd(2025, 3, 10)));
    stand(sales::kHeader2Stage, [](rt::Args a) {
      a.ref(1) = Value::number(a[1].numberOr(0) + 1);
      return Value();
    });
    seedTable("fado", std::vector<Fields>{{{"FAKOD", Value("27")}}, {{"FAKOD", Value(" 5")}}, {{"FAKOD", Value(" 0")}}});
    // An advance's totals by VAT code {net, VAT}, whichever advance is asked.
    stand("SZLAOSSZ", [this](rt::Args a) {
      const auto it = advance.find(a[3].stringOr(""));
      if (it == advance.end()) return Value::number(0);
      return Value::number(a[2].logicalOr(false) ? it->second.first : it->second.second);
    });
    // The real split, with the numbers and signs it was handed noted.
    stand("ELOSZBONT", [this](rt::Args a) {
      split.emplace_back(a[1].stringOr(""), rt::isEmpty(a[8]) ? 1 : a[8].numberOr(1));
      Value vats = a[2], nets = a[3], elVats = a[5], elNets = a[6], elRates = a[7];
      sales::ELOSZBONT(a[1], vats, nets, a[4], elVats, elNets, elRates, a[8], false);
      a.ref(5) = elVats;
      a.ref(6) = elNets;
      a.ref(7) = elRates;
      return Value();
    });
  }
  void TearDown() override {
    scope_.reset();
    fs::remove(data_ / "FEMIR.TXT");
    PrintTotalsTest::TearDown();
  }

  // A run on header `number` with the VAT codes {code, net} as the lines met them.
  std::shared_ptr<PrintRun2> run2(const char* number, std::vector<std::pair<std::string, double>> codes) {
    auto r = std::make_shared<PrintRun2>();
    standOn(number);
    r->nFejArea = table::workAreas().current();
    r->nTetel = 1;
    for (auto& [code, net] : codes) {
      r->aAfa.push_back({sales::ratePercent(code), static_cast<int>(r->aAfa.size()) + 1, code});
      r->aAfaNetto.push_back(net);
      r->aAfaErt.push_back(0);
    }
    return r;
  }
  void foreign(PrintRun2& r, const char* currency, double rate) {
    r.lForint = r.lKerekFt = false;
    r.cDevNem = currency;
    r.nDevSzorzo = rate;
  }
  // The totals and then the payable block, as the run calls them.
  void print(PrintRun2& r) {
    split.clear();
    capture([&] {
      rt::callFunction(sales::kTotals2Stage, {r.value()});
      rt::callFunction(sales::kPayable2Stage, {r.value()});
    });
  }
  std::string trimmed(const Value& v) const { return std::string(rt::rtrim(v.stringOr(""))); }

  std::map<std::string, std::pair<double, double>> advance;
  std::vector<std::pair<std::string, double>> split;
  std::unique_ptr<rt::PrivateScope> scope_;
};

TEST_F(Payable2Test, GrandTotalAndTheCashPaymentRoundedToFive) {
  cashRounding();
  struct Case {
    const char* mode;
    double total;
    const char* currency;  // with a currency code, a forint document all the same
    double rate;
    const char* label;
    const char* payable;  // "" when no rounding row is printed
  } cases[] = {
      {"KP", 1232, "", 0, "Számla végösszege        :", "1,230.00"},
      {"KP", 1233, "", 0, "Számla végösszege        :", "1,235.00"},
      {"KP", 1230, "", 0, "Számla végösszege        :", ""},
      {"AT", 1232, "", 0, "Számla végösszege        :", ""},  // a transfer is not rounded
      {"KP", 1232, "EUR", 0, "Számla végösszege  (EUR) :", "1,230.00"},
      {"KP", 1232, "EUR", 400, "Számla végösszege  (EUR) :", ""},  // an exchange rate: never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.total) + " " + c.currency);
    setHeader("T1", "FIZETMOD", Value(c.mode));
    auto r = run2("T1", {{" 0", c.total}});
    r->cDevNem = c.currency;
    if (c.rate != 0) foreign(*r, c.currency, c.rate);
    print(*r);
    const Said total = where(c.label);
    ASSERT_GE(total.row, 0) << text();
    EXPECT_EQ(total.col, 38);
    EXPECT_EQ(at(total.row, 66), pic(c.total)) << text();
    const Said pay = where("Fizetendő :");
    if (*c.payable == 0) {
      EXPECT_EQ(pay.row, -1) << text();
    } else {
      ASSERT_EQ(pay.row, total.row + 2) << text();
      EXPECT_EQ(pay.col, 38);
      EXPECT_EQ(at(pay.row, 66), c.payable);
    }
    // The words of the whole total behind "azaz "; the payable amount is not rounded. A
    // document without an exchange rate is a forint one whatever its currency code: forint words.
    const std::string words = BETUVEL(c.total, c.rate != 0 ? Value(c.currency) : Value());
    const Said azaz = where("azaz " + words);
    EXPECT_GE(azaz.row, 0) << text();
    EXPECT_EQ(azaz.col, 3);
    if (c.rate == 0) {
      EXPECT_DOUBLE_EQ(r->nFizetendo, c.total);
      ASSERT_FALSE(modes.empty());
      EXPECT_EQ(modes.back(), c.mode);  // the header's payment mode decides
    }
  }
  // A delivery note says so and prints no words.
  invoice("L1", {{"FIZETMOD", Value("AT")}});
  auto note = run2("L1", {{" 0", 500}});
  note->lSzamla = false;
  note->cDokNev = "Száll. ";
  print(*note);
  EXPECT_TRUE(printed("Száll. végösszege        :")) << text();
  EXPECT_FALSE(printed("azaz")) << text();
}

// Line-VAT mode 2: the final amount, and the cash payment rounded under it, moved left by the
// currency code's room like the totals row.
TEST_F(Payable2Test, TheFinalAmountOfTheTableFormAndItsCashRounding) {
  cashRounding();
  setHeader("T1", "FIZETMOD", Value("KP"));
  for (const char* currency : {"", "EUR"}) {
    SCOPED_TRACE(currency);
    auto r = run2("T1", {{" 0", 1232}});
    r->nTetelAfa = 2;
    r->cDevNem = currency;
    print(*r);
    const Said final = where("A számla végösszege :");
    ASSERT_GE(final.row, 0) << text();
    EXPECT_EQ(final.col, 30);
    EXPECT_EQ(at(final.row, 77, 11), "1.232,-");
    const Said pay = where("Fizetendő :");
    ASSERT_EQ(pay.row, final.row + 2) << text();
    EXPECT_EQ(pay.col, *currency ? 27 : 30);
    EXPECT_EQ(at(pay.row, 75, 13), "1.230,-");
    EXPECT_DOUBLE_EQ(r->nFizetendo, 1232);
  }
}

// The reference names advance invoices as wide as the number field with one separator between
// two; a first number one short (its last place no digit) makes every number one short.
TEST_F(Payable2Test, TheNumbersOfTheReferenceAreSplitWithTheirOwnSign) {
  advance["27"] = {100, 27};
  invoice("2025000001");
  invoice("2025000002", {{"VRENDSZAM", Value("Jóváírás")}});
  invoice("202500001 ");
  invoice("202500002 ");
  struct Case {
    const char* reference;
    std::vector<std::pair<std::string, double>> split;
    double net;      // the document's net left at 27 %
    double payable;  // its gross left
  } cases[] = {
      {"E:2025000001,2025000002", {{"2025000001", 1}, {"2025000002", -1}}, 1000, 1270},
      // A credited advance first: the ordinary one after it keeps its own sign.
      {"E:2025000002,2025000001", {{"2025000002", -1}, {"2025000001", 1}}, 1000, 1270},
      {"E:2025000001", {{"2025000001", 1}}, 900, 1143},
      {"E:202500001,202500002", {{"202500001 ", 1}, {"202500002 ", 1}}, 800, 1016},
      // Not an invoice number: passed over.
      {"E:0000000005", {}, 1000, 1270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    setHeader("T1", "SZMEGJ", Value(c.reference));
    auto r = run2("T1", {{"27", 1000}});
    r->nElolegOssz = 127;  // as the set-up summed them
    // The header table in another order: the advances are found by number all the same.
    table::WorkArea* h = standOn("T1");
    const uint32_t rec = h->recNo();
    h->setOrder(2);
    print(*r);
    EXPECT_EQ(split, c.split);
    EXPECT_DOUBLE_EQ(r->aAfaNetto[0], c.net);
    EXPECT_DOUBLE_EQ(r->nNetto, c.net);
    EXPECT_DOUBLE_EQ(r->nElolegOssz, 1270 - c.payable);
    EXPECT_DOUBLE_EQ(r->nFizetendo, c.payable);
    EXPECT_EQ(h->order(), 2);
    EXPECT_EQ(h->recNo(), rec);
    EXPECT_EQ(table::workAreas().current(), r->nFejArea);
    h->setOrder(1);
  }
}

TEST_F(Payable2Test, AdvancesInTheColumnForm) {
  setHeader("T1", "SZMEGJ", Value("E:2025000001"));
  invoice("2025000001");
  advance["27"] = {1000, 270};
  advance[" 5"] = {200, 10};
  auto r = run2("T1", {{"27", 3000}, {" 5", 1000}});
  r->nElolegOssz = 1480;
  print(*r);
  const Said net = where("Előszámlával fizetve net.:");
  ASSERT_GE(net.row, 0) << text();
  EXPECT_EQ(net.col, 38);
  EXPECT_EQ(at(net.row, 66), "-1,200.00");
  // The advance's rates as the split met them, each with its own VAT.
  EXPECT_EQ(at(net.row + 1, 38, 26), "Ált. forgalmi adó (27 %) :");
  EXPECT_EQ(at(net.row + 1, 66), "-270.00");
  EXPECT_EQ(at(net.row + 2, 38, 26), "Ált. forgalmi adó ( 5 %) :");
  EXPECT_EQ(at(net.row + 2, 66), "-10.00");
  EXPECT_EQ(at(net.row + 3, 38, 26), "Előszámlával fizetve bru.:");
  EXPECT_EQ(at(net.row + 3, 66), "-1,480.00");
  EXPECT_EQ(at(net.row + 4, 38, 42), rt::replicate("─", 42));
  EXPECT_EQ(at(net.row + 6, 38, 26), "Fizetendő netto          :");
  EXPECT_EQ(at(net.row + 6, 66), "2,800.00");
  // What is left of each code, in the breakdown's order.
  EXPECT_EQ(where(" 5 % adóalap :", net.row).row, net.row + 7) << text();
  EXPECT_EQ(where(" 5 % adóalap :", net.row).col, 38);
  EXPECT_EQ(at(net.row + 7, 52), "800.00");
  EXPECT_EQ(at(net.row + 8, 38, 14), "ÁFA      5 % :");
  EXPECT_EQ(at(net.row + 8, 66), "40.00");
  EXPECT_EQ(at(net.row + 9, 38, 14), "27 % adóalap :");
  EXPECT_EQ(at(net.row + 9, 52), "2,000.00");
  EXPECT_EQ(at(net.row + 10, 66), "540.00");
  EXPECT_EQ(at(net.row + 11, 38, 26), "Fizetendő brutto         :");
  EXPECT_EQ(at(net.row + 11, 66), "3,380.00");
  EXPECT_EQ(where("azaz " + BETUVEL(3380)).row, net.row + 13) << text();
  EXPECT_DOUBLE_EQ(r->nElolegOssz, 1480);
  EXPECT_DOUBLE_EQ(r->nFizetendo, 3380);
  // The header keeps the whole total.
  EXPECT_DOUBLE_EQ(headerField("T1", "SZOSSZEG").numberOr(0), 4860);

  // The installation that never deducts in this layout: the whole total is payable.
  marker("FEMIR.TXT", "");
  sales::variants_detail::reset();
  auto femir = run2("T1", {{"27", 3000}, {" 5", 1000}});
  femir->nElolegOssz = 1480;
  print(*femir);
  EXPECT_FALSE(printed("Előszámlával")) << text();
  EXPECT_TRUE(split.empty());
  const Said total = where("Számla végösszege");
  ASSERT_GE(total.row, 0) << text();
  EXPECT_EQ(at(total.row, 66), "4,860.00");
  EXPECT_DOUBLE_EQ(femir->nFizetendo, 4860);
}

TEST_F(Payable2Test, AdvancesInTheTableFormAndTheFinalAmount) {
  setHeader("T1", "SZMEGJ", Value("E:2025000001"));
  invoice("2025000001");
  advance["27"] = {1000, 270};
  for (const int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    auto r = run2("T1", {{"27", 3000}, {"", 100}});
    r->nTetelAfa = mode;
    r->nElolegOssz = 1270;
    print(*r);
    const int cim = mode == 2 ? 30 : 38, pos = mode == 2 ? 58 : 66;
    const Said total = where("Összesen :");
    ASSERT_GE(total.row, 0) << text();
    EXPECT_EQ(total.col, cim);
    EXPECT_EQ(at(total.row, pos - 11, 11), "3.100,-");
    EXPECT_EQ(at(total.row, pos + 6, 11), "810,-");
    EXPECT_EQ(at(total.row, pos + 19, 11), "3.910,-");
    const Said paid = where("Előszámlával fizetve (2025000001 sz.)");
    ASSERT_EQ(paid.row, total.row + 2) << text();
    // The advance's amounts without a sign.
    EXPECT_EQ(at(paid.row + 1, cim, 10), "27 % ÁFA :");
    EXPECT_EQ(at(paid.row + 1, pos - 11, 11), "1.000,-");
    EXPECT_EQ(at(paid.row + 1, pos + 6, 11), "270,-");
    EXPECT_EQ(at(paid.row + 1, pos + 19, 11), "1.270,-");
    EXPECT_EQ(at(paid.row + 2, cim, 10), "Összesen :");
    EXPECT_EQ(at(paid.row + 2, pos + 19, 11), "1.270,-");
    EXPECT_EQ(at(paid.row + 4, cim, 9), "Fizetendő");
    // The payable rows under the breakdown's labels.
    EXPECT_EQ(at(paid.row + 5, cim, 10), "Adómentes:");
    EXPECT_EQ(at(paid.row + 5, pos + 19, 11), "100,-");
    EXPECT_EQ(at(paid.row + 6, cim, 10), "27 % ÁFA :");
    EXPECT_EQ(at(paid.row + 6, pos - 11, 11), "2.000,-");
    EXPECT_EQ(at(paid.row + 6, pos + 6, 11), "540,-");
    EXPECT_EQ(at(paid.row + 7, cim, 10), "Összesen :");
    EXPECT_EQ(at(paid.row + 7, pos + 19, 11), "2.640,-");
    const Said final = where("A számla végösszege :");
    if (mode == 3) {
      EXPECT_EQ(final.row, -1) << text();
    } else {
      ASSERT_EQ(final.row, paid.row + 8) << text();
      EXPECT_EQ(at(final.row, pos + 19, 11), "2.640,-");
    }
    EXPECT_GE(where("azaz " + BETUVEL(2640)).row, 0) << text();
    EXPECT_DOUBLE_EQ(r->nFizetendo, 2640);
  }
}

TEST_F(Payable2Test, AGermanInvoiceInEurosShowsItsTotalsInForintsTooAndNoWords) {
  invoice("D1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}, {"FIZETMOD", Value("AT")}});
  auto r = run2("D1", {{"27", 1000}});
  foreign(*r, "EUR", 400);
  r->nTetelAfa = 2;
  r->nNyelvPos = 2;
  print(*r);
  const Said total = where("Betrag EUR :");
  ASSERT_GE(total.row, 0) << text();
  EXPECT_EQ(total.col, 27);
  EXPECT_EQ(at(total.row, 47, 11), "1.000,-");
  EXPECT_EQ(at(total.row, 77, 11), "1.270,-");
  EXPECT_EQ(at(total.row + 1, 27, 12), "Betrag HUF :");
  EXPECT_EQ(at(total.row + 1, 47, 11), "400.000,-");
  EXPECT_EQ(at(total.row + 1, 64, 11), "108.000,-");
  EXPECT_EQ(at(total.row + 1, 77, 11), "508.000,-");
  EXPECT_EQ(at(where("Total EUR :").row, 77, 11), "1.270,-") << text();
  EXPECT_EQ(at(where("A számla végösszege Ft-ban :").row, 77, 11), "508.000,-") << text();
  EXPECT_FALSE(printed("azaz")) << text();
  EXPECT_FALSE(printed("HUF/")) << text();
  EXPECT_DOUBLE_EQ(headerField("D1", "DEVOSSZEG").numberOr(0), 1270);
  EXPECT_DOUBLE_EQ(headerField("D1", "SZOSSZEG").numberOr(0), 508000);

  // Before 2008 the forint row is left out.
  rt::assignVar("dTeljDat", Value(rt::Date::fromYmd(2007, 12, 31)));
  auto old = run2("D1", {{"27", 1000}});
  foreign(*old, "EUR", 400);
  old->nTetelAfa = 2;
  old->nNyelvPos = 2;
  print(*old);
  EXPECT_FALSE(printed("Betrag HUF :")) << text();
}

TEST_F(Payable2Test, AForeignInvoiceInHungarianWithAnAdvance) {
  invoice("D1", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(325.12, 5)}, {"SZMEGJ", Value("E:2025000001")}});
  invoice("2025000001", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(325.12, 5)}});
  advance["27"] = {100, 27};
  auto r = run2("D1", {{"27", 1000}});
  foreign(*r, "EUR", 325.12);
  r->nElolegOssz = 127;
  print(*r);
  // The net left of a foreign document: its net total less the advance's.
  EXPECT_EQ(at(where("Fizetendő netto          :").row, 66), "900.00") << text();
  EXPECT_EQ(at(where("Fizetendő brutto         :").row, 66), "1,143.00") << text();
  const Said words = where("azaz " + BETUVEL(1143, Value("EUR")));
  ASSERT_GE(words.row, 0) << text();
  const Said rate = where("( 325.12000 HUF/EUR )");
  ASSERT_EQ(rate.row, words.row + 2) << text();
  EXPECT_EQ(rate.col, 8);
  EXPECT_EQ(where("azaz " + BETUVEL(412902.4)).row, rate.row + 2) << text();
  // The header holds the whole total; the advance is taken off at the document's rate.
  EXPECT_DOUBLE_EQ(headerField("D1", "SZOSSZEG").numberOr(0), 412902.4);
  EXPECT_DOUBLE_EQ(headerField("D1", "DEVOSSZEG").numberOr(0), 1270);
  EXPECT_DOUBLE_EQ(r->nFizetendo, 412902.4 - 41290.24);
}

TEST_F(Payable2Test, ANegativeCorrectiveInvoiceBecomesACreditWithAbsoluteTotals) {
  invoice("H1");
  invoice("H2", {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}});
  struct Case {
    const char* number;
    bool foreign;
    int lines;
    double field12, field21;
    const char* words;
  } cases[] = {
      {"H1", false, 1, 1270, 5, ""},
      {"H1", false, 0, 5, 5, ""},  // no printed line: the totals stay, the mark is set
      {"H2", true, 1, 508000, 1270, "EUR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " lines " + std::to_string(c.lines));
    setHeader(c.number, "VRENDSZAM", Value(""));
    setHeader(c.number, "SZOSSZEG", Value(5, 2));
    setHeader(c.number, "DEVOSSZEG", Value(5, 2));
    auto r = run2(c.number, {{"27", -1000}});
    r->lHelyesbito = true;
    r->nTetel = c.lines;
    if (c.foreign) foreign(*r, "EUR", 400);
    print(*r);
    EXPECT_DOUBLE_EQ(r->Ossz, -1270);
    EXPECT_EQ(trimmed(headerField(c.number, "VRENDSZAM")), "Jóváírás");
    EXPECT_DOUBLE_EQ(headerField(c.number, "SZOSSZEG").numberOr(0), c.field12);
    EXPECT_DOUBLE_EQ(headerField(c.number, "DEVOSSZEG").numberOr(0), c.field21);
    EXPECT_DOUBLE_EQ(r->nFizetendo, c.foreign ? 508000 : 1270);
    // The words are those of the amount: no sign.
    EXPECT_GE(where("azaz " + BETUVEL(1270, *c.words ? Value(c.words) : Value())).row, 0) << text();
  }
  // A positive corrective invoice is no credit.
  setHeader("H1", "VRENDSZAM", Value(""));
  auto plus = run2("H1", {{"27", 1000}});
  plus->lHelyesbito = true;
  print(*plus);
  EXPECT_EQ(trimmed(headerField("H1", "VRENDSZAM")), "");
}

TEST_F(Payable2Test, AHeaderHeldByAnotherStationIsLoggedAndTold) {
  const fs::path work = dir_ / "work";
  fs::create_directories(work);
  // The trace goes into a work directory of the test's own; the lock's tries need no real pauses.
  struct Back {
    explicit Back(const fs::path& w) {
      ::setenv("VAB_WORK_DIR", w.c_str(), 1);
      rt::setTaskSleepHook([](int) {});
    }
    ~Back() {
      rt::setTaskSleepHook(nullptr);
      ::unsetenv("VAB_WORK_DIR");
    }
  } back(work);
  // The table layer asks whether to try again: no.
  std::vector<std::string> questions;
  stand("MESSAGEBOX", [&questions](rt::Args a) { return questions.push_back(a[3].stringOr("")), Value("N"); });

  invoice("K1", {{"SZOSSZEG", Value(100, 2)}});
  auto r = run2("K1", {{"27", 1000}});
  // A second handle on the file holds the record, as another workstation would.
  table::WorkArea* mine = standOn("K1");
  table::OpenSpec spec;
  spec.file = mine->file().path();
  spec.alias = "MASIK";
  const int other = table::workAreas().use(spec);
  ASSERT_GT(other, 0);
  table::workAreas().area(other)->goTo(mine->recNo());
  ASSERT_TRUE(table::workAreas().area(other)->rlock());
  const uint32_t rec = mine->recNo();
  table::workAreas().select(mine->number());
  print(*r);
  table::workAreas().close(other);

  EXPECT_FALSE(questions.empty());
  EXPECT_DOUBLE_EQ(headerField("K1", "SZOSSZEG").numberOr(0), 100);
  EXPECT_DOUBLE_EQ(r->nFizetendo, 1270);  // the print itself goes on
  std::vector<std::string> traces;
  for (const auto& e : fs::directory_iterator(work)) {
    if (!e.path().filename().string().starts_with("XF")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    traces.push_back(rt::cp852ToUtf8(std::string(std::istreambuf_iterator<char>(in), {})));
  }
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_TRUE(traces[0].starts_with("SZLAFEJ állomány " + std::to_string(rec) + " rekod 12 mező értékadás ")) << traces[0];
  EXPECT_TRUE(traces[0].ends_with(" sikertelen")) << traces[0];
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem sikerült a számla fejébe írni"), std::string::npos) << boxes[0];
}

// An invoice whose official copy has been counted keeps the totals it was issued with; a later
// print with other totals says so.
TEST_F(Payable2Test, ACountedCopyKeepsItsHeader) {
  invoice("C1", {{"SZOSSZEG", Value(100, 2)}, {"SZLAPLD", Value(1)}});
  auto r = run2("C1", {{"27", 1000}});
  print(*r);
  EXPECT_DOUBLE_EQ(headerField("C1", "SZOSSZEG").numberOr(0), 100);
  EXPECT_DOUBLE_EQ(r->nFizetendo, 1270);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("eltér"), std::string::npos) << boxes[0];
}

// A credit's words are those of its amount, in forints for a domestic header with "HUF".
TEST_F(Payable2Test, TheWordsOfACreditWithAHufHeaderAreForintsOfTheAmount) {
  setHeader("T1", "DEVNEM", Value("HUF"));
  auto r = run2("T1", {{"27", -2000}});
  r->cDevNem = "HUF";
  r->lHelyesbito = true;
  print(*r);
  // -2,000 and -540 VAT: 2,540 in words, no sign, no "HUF".
  EXPECT_GE(where("azaz Kettőezer-ötszáznegyven Forint").row, 0) << text();
  EXPECT_FALSE(printed("Mínusz")) << text();
  EXPECT_FALSE(printed("negyven HUF")) << text();
}

}  // namespace
}  // namespace vab::testing
