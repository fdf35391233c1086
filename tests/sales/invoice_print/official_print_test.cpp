// The print type of an invoice: the plain choice, the reporting gate at its thresholds, the
// online check that refuses an official print, the private person and the company without a
// tax number, the PDF entry, an invoice printed before, no test print, the road-freight
// reminder; and a PDF choice that sends the print into a PDF file.
#include "invoice_print_fixture.h"
#include "sales/invoice_print/official_print.h"
#include "sales/invoice_print/print_language.h"

namespace vab::testing {
namespace {

class OfficialPrintTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    sales::official_print_detail::reset();
    sales::print_language_detail::reset();
    add("partner", {{"PSZAM", Value(2)}, {"PNEV", Value("Adós Kft.")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345678-2-42")}});
    add("partner", {{"PSZAM", Value(3)}, {"PNEV", Value("Kiss Béla")}, {"PORSZ", Value("H")}, {"PADO", Value("8123456789")}});
    add("partner", {{"PSZAM", Value(4)}, {"PNEV", Value("Müller GmbH")}, {"PORSZ", Value("DE")}, {"PADO", Value("DE123456789")}});
    add("partner", {{"PSZAM", Value(5)}, {"PNEV", Value("Horvát d.o.o.")}, {"PORSZ", Value("HR")}, {"PADO", Value("HR12345678")}});
    stand("SZLAOSSZR", [this](rt::Args a) {
      std::string flags;
      for (size_t i = 2; i <= 5; ++i) flags += a[i].isNil() ? "-" : a[i].logicalOr(false) ? "T" : "F";
      totals.push_back(flags);
      return Value::number(a[2].logicalOr(false) ? net : gross);
    });
    stand("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); });
    // As for an ordinary invoice not reported yet: the check is wanted when its VAT is due.
    stand("ONLSZLAKELL", [this](rt::Args a) {
      kell.push_back(a[1].logicalOr(false));
      return Value(kellAnswer.value_or(a[1].logicalOr(false)));
    });
    stand("ONLSZLAELL", [this](rt::Args) { return ++checked, Value(checkPasses); });
    stand("ONLSZLABEJEGYZ", [this](rt::Args) {
      registered.push_back(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr(""))));
      return Value();
    });
    stand("PARTKARB", [this](rt::Args a) {
      partnerForms.push_back({a[1].numberOr(0), a[2].numberOr(0)});
      return Value();
    });
    stand("PDFSZLAKELL", [this](rt::Args) { return Value(pdfEntry); });
    stand("PAGEVKFT", [this](rt::Args) { return Value(roadFreight); });
    standInChoiceBox(box);
    stand("ABLAKZAR", [this](rt::Args) { return ++closed, Value(); });
  }
  void TearDown() override {
    sales::official_print_detail::reset();
    sales::print_language_detail::reset();
    InvoicePrintTest::TearDown();
  }

  // An invoice of payer `payer` with the performance year `year`, the total `total` and the
  // VAT content `vat` (gross less net as the totals give them), dated `issued` (the rule of
  // 2018, before 2020.07.01, unless `more` says otherwise).
  void reported(const char* number, int payer, int year, double total, double vat, Fields more = {}) {
    Fields f{{"FIZETOKOD", Value(payer)}, {"SZALLDAT", Value(rt::Date::fromYmd(year, 3, 10))},
             {"SZOSSZEG", Value(total, 2)}, {"SZAMLDAT", Value(issued)}};
    f.insert(f.end(), more.begin(), more.end());
    invoice(number, f);
    gross = total;
    net = total - vat;
  }
  int type(const char* number, Value noBox = {}, Value* pdf = nullptr, const char* table = "szlafej") {
    standOn(number, table);
    box.shown = closed = checked = 0;
    kell.clear();
    registered.clear();
    partnerForms.clear();
    totals.clear();
    boxes.clear();
    pos = Value();
    return sales::SZLANYTIP(pos, noBox, pdf);
  }

  rt::Date issued = rt::Date::fromYmd(2019, 3, 11);
  double gross = 0, net = 0;
  std::optional<bool> kellAnswer;
  bool checkPasses = true, pdfEntry = false, roadFreight = false;
  ChoiceBox box;
  int closed = 0, checked = 0;
  Value pos;
  std::vector<bool> kell;
  std::vector<std::string> registered, totals;
  std::vector<std::pair<double, double>> partnerForms;
};

TEST_F(OfficialPrintTest, AnInvoiceBeforeTheReportingYearsGetsThePlainChoice) {
  reported("P2016", 2, 2016, 10000000, 2700000);
  box.answer = 2;
  EXPECT_EQ(type("P2016"), 2);
  EXPECT_EQ(pos.numberOr(0), table::workAreas().currentArea()->fieldPos("SZLAPLD"));
  EXPECT_EQ(kell, std::vector<bool>{false});
  EXPECT_EQ(checked, 0);
  EXPECT_TRUE(totals.empty());  // the year settles it: no totals summed
  EXPECT_EQ(box.entries, (std::vector<std::string>{"Próba számla", "Hivatalos számla"}));
  EXPECT_EQ(box.helps, box.entries);
  EXPECT_EQ(box.title, "Számla nyomtatás");
  EXPECT_EQ(box.start, 2);
  EXPECT_EQ(box.place, (std::vector<double>{2, 2, 29, 9}));  // radio buttons from row 2, column 2
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(registered.empty());
  box.answer = 0;
  EXPECT_EQ(type("P2016"), 0);
  box.answer = 1;
  EXPECT_EQ(type("P2016"), 1);
}

TEST_F(OfficialPrintTest, TheReportingGateAtItsThresholds) {
  struct Case {
    const char* number;
    int year;
    double total, vat;
    bool due;
  } cases[] = {
      {"T1", 2017, 470000, 100000, true},  // every threshold exactly
      {"T2", 2018, 470000, -100000, true}, // the VAT content by its absolute value
      {"T3", 2017, 469999.99, 100000, false},
      {"T4", 2017, 470000, 99999.99, false},
      {"T5", 2016, 470000, 100000, false},
  };
  checkPasses = false;
  for (const auto& c : cases) {
    reported(c.number, 2, c.year, c.total, c.vat);
    kellAnswer = true;  // the online reporting wants the check either way: it is refused
    EXPECT_EQ(type(c.number), 1) << c.number;
    EXPECT_EQ(kell, std::vector<bool>{c.due}) << c.number;
    EXPECT_EQ(checked, 1) << c.number;
    EXPECT_EQ(box.shown, 0) << c.number;
    EXPECT_TRUE(registered.empty()) << c.number;
  }
  // The totals as the gate asks for them: gross, then net.
  reported("T6", 2, 2017, 470000, 100000);
  type("T6");
  EXPECT_EQ(totals, (std::vector<std::string>{"F-TT", "TT-T"}));
}

TEST_F(OfficialPrintTest, ACheckedInvoiceIsRegisteredWhenPrintedOfficially) {
  reported("R1", 2, 2024, 1000000, 270000);
  struct Case {
    int answer;
    int type;
    bool registered;
  } cases[] = {{2, 2, true}, {1, 1, false}, {0, 0, false}};
  for (const auto& c : cases) {
    box.answer = c.answer;
    EXPECT_EQ(type("R1"), c.type) << c.answer;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(registered, c.registered ? std::vector<std::string>{"R1"} : std::vector<std::string>{}) << c.answer;
  }
  // Not due, but the reporting wants it checked (a storno of a reported invoice): registered too.
  reported("R2", 2, 2024, 1000, 270);
  kellAnswer = true;
  box.answer = 2;
  EXPECT_EQ(type("R2"), 2);
  EXPECT_EQ(kell, std::vector<bool>{false});
  EXPECT_EQ(registered, std::vector<std::string>{"R2"});
  // The invoice date before the reporting began: no check at all.
  reported("R3", 2, 2018, 1000000, 270000, {{"SZAMLDAT", Value(rt::Date::fromYmd(2018, 6, 30))}});
  kellAnswer.reset();
  EXPECT_EQ(type("R3"), 2);
  EXPECT_TRUE(kell.empty());
  EXPECT_TRUE(registered.empty());
}

TEST_F(OfficialPrintTest, APayerWithoutATaxNumberIsAPrivatePersonOrACompany) {
  reported("N1", 1, 2024, 1000000, 100000);  // partner 1 has no tax number
  box.answer = 2;
  EXPECT_EQ(type("N1"), 2);
  EXPECT_TRUE(kell.empty());  // no online check
  EXPECT_EQ(box.entries, (std::vector<std::string>{"Próba számla", "Hivatalos számla magánszemélynek",
                                               "Hivatalos számla cégnek (adószám!!)"}));
  EXPECT_EQ(box.helps[1], "Hivatalos számla ÁFA 100 000,- Ft !!!");
  EXPECT_EQ(box.helps[2], box.entries[2]);
  EXPECT_TRUE(partnerForms.empty());
  box.answer = 3;
  EXPECT_EQ(type("N1"), 3);
  EXPECT_EQ(partnerForms, (std::vector<std::pair<double, double>>{{1, 2}}));
  // Esc: nothing is printed, but the tax number is asked for all the same.
  box.answer = 0;
  EXPECT_EQ(type("N1"), 0);
  EXPECT_EQ(partnerForms.size(), 1u);
  // Below the gate: the plain choice.
  reported("N2", 1, 2024, 1000000, 99999);
  box.answer = 2;
  EXPECT_EQ(type("N2"), 2);
  EXPECT_EQ(box.entries.size(), 2u);
  EXPECT_TRUE(partnerForms.empty());
}

TEST_F(OfficialPrintTest, PersonalTaxNumbersAndForeignPayersAreNotChecked) {
  struct Case {
    int payer;
    bool checked;
  } cases[] = {{2, true}, {3, false}, {4, false}, {5, false}};  // HU firm, "8…" person, DE, HR
  box.answer = 2;
  for (const auto& c : cases) {
    const std::string number = "C" + std::to_string(c.payer);
    reported(number.c_str(), c.payer, 2024, 1000000, 270000);
    EXPECT_EQ(type(number.c_str()), 2) << c.payer;
    EXPECT_EQ(checked, c.checked ? 1 : 0) << c.payer;
    EXPECT_EQ(box.entries.size(), 2u) << c.payer;
    EXPECT_TRUE(partnerForms.empty()) << c.payer;
  }
  // "H " is domestic as well: the no-tax-number choice of partner 1 above shows it.
}

// Under the rules in force now every payer is reported: each invoice is checked and registered,
// a small one without a tax number with the plain choice; a large one still asks whether the
// payer is a private person, and its official print is reported all the same.
TEST_F(OfficialPrintTest, NowEveryPayerIsCheckedAndRegistered) {
  issued = rt::Date::fromYmd(2025, 3, 10);
  box.answer = 2;
  for (int payer : {1, 2, 3, 4, 5}) {
    const std::string number = "A" + std::to_string(payer);
    reported(number.c_str(), payer, 2025, 1270, 270);
    EXPECT_EQ(type(number.c_str()), 2) << payer;
    EXPECT_EQ(kell, std::vector<bool>{true}) << payer;
    EXPECT_EQ(checked, 1) << payer;
    EXPECT_EQ(registered, std::vector<std::string>{number}) << payer;
    EXPECT_EQ(box.entries.size(), 2u) << payer;
  }
  reported("A6", 1, 2025, 1000000, 100000);
  EXPECT_EQ(type("A6"), 2);
  EXPECT_EQ(box.entries.size(), 3u);
  EXPECT_EQ(registered, std::vector<std::string>{"A6"});
  EXPECT_TRUE(partnerForms.empty());
}

TEST_F(OfficialPrintTest, PrintedBeforeDeletedNoTestPrintAndDeliveryNotes) {
  reported("D1", 2, 2024, 1000000, 270000, {{"SZLAPLD", Value(1)}});
  EXPECT_EQ(type("D1"), 2);
  EXPECT_EQ(box.shown + checked, 0);
  EXPECT_TRUE(kell.empty());

  invoice("D2", {{"FIZETOKOD", Value(2)}}, "szlafej", true);
  EXPECT_EQ(type("D2"), 2);
  EXPECT_EQ(box.shown + checked, 0);

  {
    // A header table without a copy counter (delivery notes kept apart).
    const std::string path = (data_ / "NOCOUNT.DBF").string();
    table::createTable(path, {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}});
    auto& areas = table::workAreas();
    table::OpenSpec spec;
    spec.file = path;
    const int a = areas.use(spec);
    areas.area(a)->append();
    pos = Value();
    EXPECT_EQ(sales::SZLANYTIP(pos), 1);
    EXPECT_DOUBLE_EQ(pos.numberOr(-1), 0);
    areas.close(a);
  }

  marker("SZPPROBN.TXT", "");
  sales::official_print_detail::reset();
  reported("D4", 2, 2024, 1000000, 270000);
  EXPECT_EQ(type("D4"), 3);
  EXPECT_EQ(box.shown, 0);
  EXPECT_EQ(registered, std::vector<std::string>{"D4"});  // checked and registered
  EXPECT_EQ(type("D4", Value(true)), 2);
  // Kept for the run.
  std::filesystem::remove(data_ / "SZPPROBN.TXT");
  EXPECT_EQ(type("D4"), 3);
}

TEST_F(OfficialPrintTest, ThePdfEntryIsAnOfficialPrintIntoAFile) {
  pdfEntry = true;
  reported("F1", 2, 2024, 1000000, 270000);
  for (int a : {3, 2}) {
    box.answer = a;
    Value pdf(false);
    EXPECT_EQ(type("F1", {}, &pdf), 2) << a;
    EXPECT_EQ(box.entries, (std::vector<std::string>{"Próba számla", "Hivatalos számla", "Hivatalos számla pdf-be"}));
    EXPECT_EQ(pdf.logicalOr(false), a == 3) << a;
    EXPECT_EQ(registered, std::vector<std::string>{"F1"}) << a;
  }
  // After the private-person and company entries.
  reported("F2", 1, 2024, 1000000, 270000);
  box.answer = 4;
  Value pdf;
  EXPECT_EQ(type("F2", {}, &pdf), 2);
  EXPECT_EQ(box.entries.size(), 4u);
  EXPECT_TRUE(pdf.logicalOr(false));
  EXPECT_TRUE(partnerForms.empty());
}

TEST_F(OfficialPrintTest, TheRoadFreightReminder) {
  roadFreight = true;
  box.answer = 2;
  struct Case {
    int year;
    double net;
    bool said;
    std::vector<std::string> totals;
  } cases[] = {
      {2024, 5000000, true, {"F-TT", "TT-T"}},  // the net of the gate
      {2024, 4999999, false, {"F-TT", "TT-T"}},
      {2016, 5000000, true, {"TTTT"}},  // summed now, with the totals written anew
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string number = "E" + std::to_string(++n);
    reported(number.c_str(), 2, c.year, c.net + 1350000, 1350000);
    EXPECT_EQ(type(number.c_str()), 2);
    EXPECT_EQ(totals, c.totals) << n;
    EXPECT_EQ(boxes, c.said ? std::vector<std::string>{"Ne felejtsen el EKAER bejelentést tenni !"} : std::vector<std::string>{})
        << n;
  }
}

TEST_F(OfficialPrintTest, AnOfficialPrintChosenIntoPdfIsAPdfJob) {
  pdfEntry = true;
  std::vector<bool> pdfJobs;
  lineHook = [&](sales::PrintJob& job) { pdfJobs.push_back(job.lPdfSzla); };
  stand("SZLANYTIP", [](rt::Args a) {
    Value pos, pdf = a[3];
    const int t = sales::SZLANYTIP(pos, a[2], &pdf);
    a.ref(1) = pos;
    if (a.count() >= 3) a.ref(3) = pdf;
    return Value(t);
  });
  // Each one never printed before (an official print counts a copy).
  for (const auto& [number, a] : {std::pair{"G1", 3}, std::pair{"G2", 2}}) {
    reported(number, 2, 2024, 1000, 270);
    line(number, "A27", 1, 1000);
    box.answer = a;
    standOn(number);
    Value vat, lang;
    sales::SZNYOM(Value(false), vat, lang);
  }
  EXPECT_EQ(pdfJobs, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vab::testing
