// The batch print of invoices and delivery notes: the chosen documents printed one by one with
// the pause between them, the count question, the picker columns of the number criterion, a
// deleted invoice printed as storno without counting a copy, and the postal address list read
// back by an independent CSV reader.
#include "sales/invoice_print/batch_print.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "invoice_print_fixture.h"
#include "print/lists/work_tables.h"
#include "sales/invoice_print/closing.h"
#include "sales/invoice_print/page_header.h"
#include "sales/invoice_print/pauses.h"

namespace vab::testing {
namespace {

using sales::PrintJob;

std::vector<double> numbers(const Value& a) {
  std::vector<double> out;
  if (a.isArray())
    for (const Value& v : a.asArray()->items) out.push_back(v.numberOr(-1));
  return out;
}

class BatchPrintTest : public InvoicePrintTest {
 protected:
  void SetUp() override {
    InvoicePrintTest::SetUp();
    sales::batch_print_detail::reset();
    sales::setPauseClock([this](double seconds, bool keyEnds) {
      EXPECT_FALSE(keyEnds);
      pauses.push_back(seconds);
    });
    stand("GENLEV", [this](rt::Args a) {
      genlevArgs.assign(a.span().begin(), a.span().end());
      return leaveCriteria ? Value::array() : Value::array({Value("feltétel")});
    });
    // The query picks the records the case names, in that order.
    stand("TEMPLSTGEN", [this](rt::Args a) {
      Value name = a[3];
      const Value work = WORKGENA(name, Value::array(chosen));
      a.ref(3) = name;
      workName = name.stringOr("");
      return work;
    });
    stand("MOZIZ", [this](rt::Args a) { return progress.push_back(a[1]), Value(false); });
    stand("ABLAKZAR", [](rt::Args) { return Value(); });
    stand("MMG", [this](rt::Args a) { return noData += a[1].numberOr(0) == 2, Value(); });
    stand("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    stand("SZLANYTIP", [](rt::Args a) {
      a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(2);
    });
    rt::publics::set("FelhNev", Value("Demo Kft."));
  }
  void TearDown() override {
    sales::setPauseClock(nullptr);
    sales::batch_print_detail::reset();
    InvoicePrintTest::TearDown();
  }

  // Record numbers of the header table, as the query copies them.
  void choose(std::vector<int> records) {
    chosen.clear();
    for (int r : records) chosen.push_back(Value(r));
  }
  std::string fileText(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::filesystem::path postalList() const { return data_ / "PK250310.CSV"; }

  std::vector<Value> chosen, genlevArgs, progress;
  std::vector<double> pauses;
  std::string workName;
  std::string answer = "I";
  bool leaveCriteria = false;
  int noData = 0;
};

TEST_F(BatchPrintTest, EachChosenDocumentIsPrintedWithThePauseBetweenTwo) {
  struct Case {
    const char* file;  // "SZNYVIDO.TXT", nullptr: none
    std::vector<double> pauses;
  } cases[] = {{nullptr, {}}, {"500", {}}, {"0", {}}, {"szöveg", {}}, {"150", {1.5, 1.5}}, {"499", {4.99, 4.99}}};
  invoice("B1");
  invoice("B2");
  invoice("B3");
  for (const auto& c : cases) {
    std::filesystem::remove(data_ / "SZNYVIDO.TXT");
    if (c.file) marker("SZNYVIDO.TXT", c.file);
    sales::batch_print_detail::reset();
    calls.clear();
    boxes.clear();
    pauses.clear();
    progress.clear();
    choose({3, 1, 2});
    sales::SZLA_NY();
    EXPECT_EQ(pauses, c.pauses) << (c.file ? c.file : "none");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "A számlák nyomtatása indítható ( 3 db )  ?");
    EXPECT_EQ(of("header").size(), 3u);
    // The progress window opened, counted each document and closed.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.front().stringOr(""), "E");
    EXPECT_EQ(progress[3].numberOr(0), 3);
    EXPECT_EQ(progress.back().stringOr(""), "U");
  }
  // The work table is gone, deleted records are hidden again, and no postal list was asked for.
  EXPECT_FALSE(workName.empty());
  EXPECT_TRUE(rt::currentTask().settings.deleted);
  EXPECT_FALSE(std::filesystem::exists(postalList()));
}

TEST_F(BatchPrintTest, TheCriteriaWindowGetsTheNumberAndDateWithACounterPicker) {
  invoice("B1");
  choose({1});
  Value columns;
  stand("KODELLEDIT", [&](rt::Args a) {
    columns = a[6];
    return Value(true);
  });
  sales::SZLA_NY(Value("lista"));
  ASSERT_EQ(genlevArgs.size(), 12u);
  EXPECT_EQ(genlevArgs[3].stringOr(""), "Nyomtatandó számlák kijelölése");
  EXPECT_EQ(numbers(genlevArgs[4]), (std::vector<double>{1, 3}));
  EXPECT_EQ(genlevArgs[6].numberOr(0), 16);
  EXPECT_EQ(genlevArgs[7].numberOr(0), 30);
  EXPECT_EQ(genlevArgs[11].stringOr(""), "lista");
  // The picker of the number: SzlafFoSp without its first and last columns, the counter second.
  const Value picker = genlevArgs[5].asArray()->at(1).asArray()->at(2);
  ASSERT_TRUE(picker.isBlock());
  rt::evalBlock(picker);
  const auto& set = rt::publics::get("SzlafFoSp").asArray()->items;
  ASSERT_TRUE(columns.isArray());
  const auto& got = columns.asArray()->items;
  ASSERT_EQ(got.size(), set.size() - 1);
  EXPECT_EQ(got[1].numberOr(0), 29);
  EXPECT_EQ(got[0].numberOr(0), set[1].numberOr(-1));
  EXPECT_EQ(got[2].numberOr(0), set[2].numberOr(-1));
}

TEST_F(BatchPrintTest, PickerColumns) {
  auto set = [](const std::vector<double>& cols) {
    std::vector<Value> v;
    for (double c : cols) v.push_back(Value::number(c));
    return Value::array(v);
  };
  struct Case {
    std::vector<double> in;
    int counter;
    bool own;
    std::vector<double> out;
  } cases[] = {
      {{1, 2, 3, 4, 5}, 29, true, {2, 29, 3, 4}},
      {{1, 2, 3, 4, 5}, 29, false, {1, 29, 2, 3, 4}},
      {{1, 29, 3, 4}, 29, true, {1, 29, 3, 4}},      // the counter second already: unchanged
      {{1, 2, 3, 4}, 0, true, {1, 2, 3, 4}},         // no counter: unchanged
      {{1, 2, 29, 4, 5}, 29, true, {2, 29, 4}},      // a counter column further on moves
  };
  for (const auto& c : cases) {
    const Value got = sales::batchPickerColumns(set(c.in), c.counter, c.own);
    EXPECT_EQ(numbers(got), c.out) << c.in.size() << " " << c.own;
  }
}

TEST_F(BatchPrintTest, NothingIsPrintedWhenTheClerkLeavesDeclinesOrNothingMatches) {
  invoice("B1");
  struct Case {
    bool leave;
    std::string answer;
    std::vector<int> records;
    size_t questions;
    int noData;
  } cases[] = {{true, "I", {1}, 0, 0}, {false, "N", {1}, 1, 0}, {false, "I", {}, 0, 1}};
  for (const auto& c : cases) {
    leaveCriteria = c.leave;
    answer = c.answer;
    choose(c.records);
    boxes.clear();
    calls.clear();
    noData = 0;
    workName.clear();
    sales::SZLA_NY();
    EXPECT_TRUE(calls.empty()) << c.answer;
    EXPECT_EQ(boxes.size(), c.questions);
    EXPECT_EQ(noData, c.noData);
    if (!workName.empty()) {
      // The work table was deleted.
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(workName), std::string::npos) << e.path();
    }
  }
}

TEST_F(BatchPrintTest, DeliveryNotesComeFromTheirOwnTable) {
  invoice("L1", {}, "szallfej");
  choose({1});
  std::vector<std::string> printed;
  stand("SZ2NYOM", [&](rt::Args a) {
    EXPECT_TRUE(a[1].logicalOr(false));
    printed.push_back(std::string(rt::rtrim(table::workAreas().currentArea()->fieldGet(1).stringOr(""))));
    return Value::number(0);
  });
  sales::SZLA_NY(Value(), Value(true));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "A szállítók nyomtatása indítható ( 1 db )  ?");
  EXPECT_EQ(printed, std::vector<std::string>{"L1"});
}

TEST_F(BatchPrintTest, ADeletedInvoiceIsPrintedAsStornoAndCountsNoCopy) {
  textOutput();
  // The real page header and closing block.
  stand(sales::kHeaderStage, [](rt::Args a) {
    Value page = a[1];
    sales::SZFEJNYOM(page, a[2], a[3], a[4], a[5]);
    a.ref(1) = page;
    return Value();
  });
  stand(sales::kClosingStage, [](rt::Args a) {
    PrintJob* job = sales::printJobOf(a[1]);
    Value vat = a[2];
    const double r = job ? sales::SZZARNYOM(*job, vat) : 0;
    a.ref(2) = vat;
    return Value::number(r);
  });
  invoice("B1");
  invoice("B2", {}, "szlafej", true);
  line("B1", "A27", 1, 100);
  line("B2", "A27", 1, 100, "szlatet", true);
  choose({1, 2});
  sales::SZLA_NY();
  EXPECT_EQ(headerField("B1", "SZLAPLD").numberOr(-1), 1);
  EXPECT_EQ(headerField("B2", "SZLAPLD").numberOr(-1), 0);
  print::PrinterDevice::close();
  const std::string out = fileText(dir_ / "out.prn");
  const size_t first = out.find("STORNIROZOTT SZ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("STORNIROZOTT SZ", first + 1), std::string::npos);
  EXPECT_TRUE(rt::currentTask().settings.deleted);
}

// The postal list as Python's csv module reads it from code page 1250: one row a line, the
// fields joined by " | ".
std::vector<std::string> readCsv(const std::filesystem::path& p) {
  const std::string cmd = "/usr/bin/python3 -c \"import csv,sys\n"
                          "with open(sys.argv[1], encoding='cp1250', newline='') as f:\n"
                          "  for r in csv.reader(f, delimiter=';'): sys.stdout.buffer.write((' | '.join(r) + '\\n').encode())\" '" +
                          p.string() + "'";
  std::vector<std::string> rows;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return rows;
  std::string text;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
  ::pclose(f);
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    rows.push_back(text.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return rows;
}

TEST_F(BatchPrintTest, ThePostalListHasOneLinePerPayerWithItsInvoices) {
  marker("POSTA_K.TXT", "");
  add("partner", {{"PSZAM", Value(2)}, {"PNEV", Value("Kovács \"Fa\" Bt.")}, {"PCIM", Value("Budapest 1111")}});
  add("partner", {{"PSZAM", Value(3)}, {"PNEV", Value("Ősz; Társa")}, {"PCIM", Value("Szeged 6720 Kárász u.")}});
  stand("CIMBONT", [](rt::Args a) {
    // "town postcode [street]" in these cases.
    const std::string s = a[1].stringOr("");
    const size_t b1 = s.find(' '), b2 = s.find(' ', b1 + 1);
    const std::string town = s.substr(0, b1), code = s.substr(b1 + 1, b2 == std::string::npos ? b2 : b2 - b1 - 1);
    const std::string street = b2 == std::string::npos ? "" : s.substr(b2 + 1);
    return Value::array({Value(code), Value(town), Value(street), Value(""), Value("")});
  });
  invoice("P1", {{"FIZETOKOD", Value(3)}});
  invoice("P2", {{"FIZETOKOD", Value(2)}});
  invoice("P3", {{"FIZETOKOD", Value(3)}});
  choose({1, 2, 3});
  sales::SZLA_NY();
  EXPECT_EQ(readCsv(postalList()), (std::vector<std::string>{"Ügyfélkód | Ügyfélnév | Cím | Számlák",
                                                             "3 | Ősz; Társa | 6720 Szeged Kárász u. | 'P1, P3",
                                                             "2 | Kovács \"Fa\" Bt. | 1111 Budapest  | 'P2"}));
  const std::string bytes = fileText(postalList());
  EXPECT_EQ(bytes.substr(0, 2), "\"\xDC");  // "Ü" in code page 1250
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "\"'P2\"");
  EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos);
}

TEST_F(BatchPrintTest, ThePostalListIsWrittenAfterALeftWindowAndAFailureNamesTheFile) {
  marker("POSTA_K.TXT", "");
  leaveCriteria = true;
  sales::SZLA_NY();
  EXPECT_EQ(fileText(postalList()), "\"\xDC" "gyf\xE9lk\xF3" "d\";\"\xDC" "gyf\xE9ln\xE9v\";\"C\xEDm\";\"Sz\xE1ml\xE1k\"\r\n");
  // A folder where the list should be: the file cannot be written, and the clerk is told.
  std::filesystem::remove(postalList());
  std::filesystem::create_directory(postalList());
  boxes.clear();
  sales::SZLA_NY();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("PK250310.CSV"), std::string::npos) << boxes[0];
}

TEST_F(BatchPrintTest, CsvFieldsAndTheHeaderFieldPosition) {
  struct Case {
    Value value, width, decimals, last;
    std::string field;
  } cases[] = {{Value(12), Value(5), Value(0), Value(), "12;"},
               {Value::number(1234567), Value(5), Value(0), Value(), "1234567;"},
               {Value("a \"b\"; c"), Value(), Value(), Value(), "\"a \"\"b\"\"; c\";"},
               {Value("'P1, P2"), Value(), Value(), Value(true), "\"'P1, P2\""},
               {Value(), Value(), Value(), Value(true), ""}};
  for (const auto& c : cases) EXPECT_EQ(sales::Csv(c.value, c.width, c.decimals, c.last), c.field);
  // The field position of the invoice headers; the current work area stays.
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  const int here = table::workAreas().current();
  EXPECT_EQ(sales::SZFEJPOS(Value("SZLAPLD")), 29);
  EXPECT_EQ(sales::SZFEJPOS(Value("NINCSILYEN")), 0);
  EXPECT_EQ(table::workAreas().current(), here);
}

}  // namespace
}  // namespace vab::testing
