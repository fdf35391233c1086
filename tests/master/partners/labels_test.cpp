// Address labels: the sheet layout file, the labels a character printer receives (bytes, rows,
// pages), who gets a label, and the marking and entry windows that lead to them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "master/partners/label_marking.h"
#include "master/partners/label_printing.h"
#include "master/partners/partner_fixture.h"
#include "other_workstation.h"
#include "platform/print/printer_device.h"
#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "print/graphic/rprinter.h"
#include "print/text/printer_codes.h"

namespace vab::testing {
namespace {

using partners::ETIKETTV;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Labels : public PartnerTest {
 protected:
  void extraTables() override {
    makeCatalogueTable("PARTNER", {{"PZOLUJSAG", 'L', 1, 0}, {"PKARLAP", 'L', 1, 0}, {"PLISTA3", 'L', 1, 0},
                                   {"PLISTA4", 'L', 1, 0}, {"PLISTA5", 'L', 1, 0}});
  }
  void SetUp() override {
    PartnerTest::SetUp();
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPRTIP", Value("EPSON FX"));
    detail::resetPrinterCodes();
    out_ = (dir_ / "labels.prn").string();
    print::PrinterDevice::setPrintFile(out_);
    // The address lines belong to the correspondence module: here the first three "|" parts of
    // the current partner's address.
    rt::registerFunction("CIMGEN", [](rt::Args) {
      table::WorkArea* w = table::workAreas().currentArea();
      const std::string text = w ? w->fieldGet("PCIM").stringOr("") : std::string();
      std::vector<Value> lines;
      size_t start = 0;
      for (int i = 0; i < 5; ++i) {
        const size_t bar = std::min(text.find('|', start), text.size());
        lines.emplace_back(start <= text.size() ? text.substr(start, bar - start) : std::string());
        start = bar + 1;
      }
      return Value::array(std::move(lines));
    });
  }
  void TearDown() override {
    print::PrinterDevice::close();
    detail::resetPrinterCodes();
    PartnerTest::TearDown();
  }

  // Partners with their own flag of list 1 set, codes 1..n, names "Partner <code>".
  void partnersOnList(int n) {
    std::vector<FieldValues> rows;
    for (int i = 1; i <= n; ++i)
      rows.push_back({{"PSZAM", Value(i)}, {"PNEV", Value("Partner " + std::to_string(i))}, {"PCIM", Value("Vac|2600|Fo u. 1.||")},
                      {"PZOLUJSAG", Value(true)}});
    seed("partner", rows);
  }

  // Prints list `list` over `from`..`to` and returns what the printer received.
  std::string print(int list, int from = 0, int to = 0) {
    const Value partner = rt::publics::get("partner");
    EXPECT_TRUE(DBSELECT(partner, Value(false), Value(1)));
    ETIKETTV(Value(table::workAreas().current()), Value(list), Value(from), Value(to));
    print::PrinterDevice::close();
    return readAll(out_);
  }

  // The printed pages as lines without printer codes and trailing blanks.
  static std::vector<std::vector<std::string>> pages(std::string bytes) {
    for (const std::string& code : {std::string("\x1bx\x01\x1bk\x00", 6), std::string("\x1b-\x01"), std::string("\x1b-\x00", 3),
                                    std::string("\x1b" "E"), std::string("\x1b" "F"), std::string("\x1b@")})
      for (size_t p; (p = bytes.find(code)) != std::string::npos;) bytes.erase(p, code.size());
    std::vector<std::vector<std::string>> out(1);
    std::string line;
    auto endLine = [&] {
      out.back().emplace_back(rt::rtrim(line));
      line.clear();
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\f') {
        endLine();
        out.emplace_back();
      } else if (bytes.compare(i, 2, "\r\n") == 0) {
        endLine();
        ++i;
      } else {
        line += bytes[i];
      }
    }
    endLine();
    return out;
  }

  // Line numbers of a page where a label row starts (a line naming a partner at column 5).
  static std::vector<int> rowStarts(const std::vector<std::string>& page) {
    std::vector<int> at;
    for (size_t i = 0; i < page.size(); ++i)
      if (page[i].starts_with("     Partner")) at.push_back(static_cast<int>(i));
    return at;
  }

  std::string out_;
};

TEST_F(Labels, TheLayoutFileKeepsItsDefaultsOutsideTheLimitsAndSaysSo) {
  struct Case {
    const char* file;  // nullptr: no file
    int columns, lines;
    bool told;
  } cases[] = {
      {nullptr, 2, 9, false}, {"3\n6\n", 3, 6, false}, {"1\r\n7\r\n", 1, 7, false}, {"0\n-4\n", 2, 9, false},
      {"\n8\n", 2, 8, false}, {"4\n6\n", 2, 6, true},   {"3\n10\n", 3, 9, true},    {"2\n5\n", 2, 9, true},
      {"2.5\n", 2, 9, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(data_ / "PRETIKET.TXT");
    if (c.file) marker("PRETIKET.TXT", c.file);
    std::string told;
    const partners::LabelLayout l = partners::labelLayout(&told);
    EXPECT_EQ(l.columns, c.columns) << (c.file ? c.file : "none");
    EXPECT_EQ(l.lines, c.lines) << (c.file ? c.file : "none");
    EXPECT_EQ(!told.empty(), c.told) << (c.file ? c.file : "none");
  }
  marker("PRETIKET.TXT", "5\n9\n");
  partnersOnList(1);
  print(1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("PRETIKET.TXT"), std::string::npos);
}

TEST_F(Labels, APartnerLabelReachesTheCharacterPrinterByteForByte) {
  seed("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kft.")}, {"PCIM", Value("Budapest|1111|Fo u. 1.||")},
                    {"PZOLUJSAG", Value(true)}}});
  const std::string sp10(10, ' '), sp43(43, ' ');
  const std::string bold = "\x1b" "E", plain = "\x1b" "F", under = "\x1b-\x01", noUnder("\x1b-\x00", 3);
  const std::string expected = std::string("\x1bx\x01\x1bk\x00", 6) +                                        // letter quality
                               bold + "     Alfa Kft." + std::string(26 + 3, ' ') + plain +                    // name
                               bold + "\r\n" + sp43 + plain +                                                 // no rest
                               "\r\n" + sp43 +                                                                // no person
                               under + bold + "\r\n" + sp10 + "Budapest" + noUnder + plain +                  // place, text only
                               "\r\n" + sp10 + "Fo u. 1." + std::string(22 + 3, ' ') +                        // street
                               bold + "\r\n" + sp10 + "1111" + std::string(26 + 3, ' ') + plain +             // postcode
                               "\f\x1b@";
  EXPECT_EQ(print(1), expected);
}

// A runtime error part way through the labels (an address read for a row, the graphic job's
// preview) ends them with the output back on the screen and the run's graphic job closed.
TEST_F(Labels, ARuntimeErrorMidPrintLeavesTheScreenAndNoJobOpen) {
  partnersOnList(2);
  const auto fail = [](const char* where) { throw rt::RuntimeError(rt::makeError(rt::EG_ARG, where, "Argument error")); };
  std::shared_ptr<RPrinter> job;
  rt::registerFunction("PRNTJELZ", [](rt::Args) { return Value(); });
  rt::registerFunction("RPREVIEW", [&](rt::Args) -> Value {
    job = currentRPrinter();
    fail("RPREVIEW");
    return Value();
  });
  struct Case {
    const char* what;
    bool graphic;
  } cases[] = {{"graphic", true}, {"character printer", false}};  // the address read fails from the second on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("SMGrafic", Value(c.graphic));
    rt::publics::set("SMPdf", Value(false));
    job.reset();
    if (!c.graphic)
      rt::registerFunction("CIMGEN", [&](rt::Args) -> Value {
        fail("CIMGEN");
        return Value();
      });
    rt::currentTask().settings.device = "SCREEN";
    std::string error;
    try {
      print(1);
    } catch (const rt::RuntimeError& e) {
      error = e.what();
    }
    EXPECT_FALSE(error.empty()) << "the labels ran to their end";
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
    if (c.graphic) {
      ASSERT_TRUE(job);
      EXPECT_TRUE(job->destroyed()) << "the job was left open";
    }
    EXPECT_FALSE(currentRPrinter());
    table::workAreas().closeAll();
  }
}

TEST_F(Labels, RowsAndPagesFollowTheLayout) {
  struct Case {
    const char* file;
    int labels;
    std::vector<std::vector<int>> starts;   // per page: lines where a label row begins
    std::vector<int> perRow;                // labels side by side in each row
  } cases[] = {
      // 2 across, 9 lines: eight rows a page (a row at 72 would pass 70).
      {nullptr, 17, {{0, 9, 18, 27, 36, 45, 54, 63}, {0}}, {2, 2, 2, 2, 2, 2, 2, 2, 1}},
      {nullptr, 5, {{0, 9, 18}}, {2, 2, 1}},
      // 3 across, 6 lines: no blank line between rows.
      {"3\n6\n", 5, {{0, 6}}, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.labels) + (c.file ? c.file : ""));
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "PARTNER.DBF");
    makeCatalogueTable("PARTNER", {{"PZOLUJSAG", 'L', 1, 0}, {"PKARLAP", 'L', 1, 0}, {"PLISTA3", 'L', 1, 0},
                                   {"PLISTA4", 'L', 1, 0}, {"PLISTA5", 'L', 1, 0}});
    for (const char* f : {"PART_SZ", "PART_NEV", "PART_KSH", "PART_CIM"}) std::filesystem::remove(data_ / (std::string(f) + ".NTX"));
    std::filesystem::remove(data_ / "PRETIKET.TXT");
    if (c.file) marker("PRETIKET.TXT", c.file);
    partnersOnList(c.labels);
    print::PrinterDevice::setPrintFile(out_);
    const auto p = pages(print(1));
    ASSERT_EQ(p.size(), c.starts.size() + 1);  // the closing eject leaves an empty page
    std::vector<int> perRow;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_EQ(rowStarts(p[i]), c.starts[i]) << "page " << i + 1;
      for (int at : rowStarts(p[i])) {
        int n = 0;
        for (size_t pos = 0; (pos = p[i][static_cast<size_t>(at)].find("Partner", pos)) != std::string::npos; ++pos) ++n;
        perRow.push_back(n);
      }
    }
    EXPECT_EQ(perRow, c.perRow);
  }
}

TEST_F(Labels, PersonsOnTheListGetTheLabelsElseThePartnerByItsOwnFlag) {
  const std::string longName = "Nagyon Hosszu Nevu Kereskedelmi Szolgaltato es Kft";  // 50 characters
  ASSERT_EQ(longName.size(), 50u);
  seed("partner", {{{"PSZAM", Value(50)}, {"PNEV", Value("Kivul Also")}, {"PZOLUJSAG", Value(true)}},
                   {{"PSZAM", Value(100)}, {"PNEV", Value(longName)}, {"PCIM", Value("Gyor|9021|Ut 2.||")}},
                   {{"PSZAM", Value(150)}, {"PNEV", Value("Csak Sajat")}, {"PZOLUJSAG", Value(true)}},
                   {{"PSZAM", Value(160)}, {"PNEV", Value("Senki Sem")}, {"PZOLUJSAG", Value(true)}},
                   {{"PSZAM", Value(200)}, {"PNEV", Value("Hatar Felso Kereskedelmi es Szolgaltato Kft.")}, {"PZOLUJSAG", Value(true)}},
                   {{"PSZAM", Value(201)}, {"PNEV", Value("Kivul Felso")}, {"PZOLUJSAG", Value(true)}}});
  seed("pszemely", {{{"SZKOD", Value(100)}, {"VEZETEKNEV", Value("Kiss")}, {"SZEMNEV", Value("Anna")}, {"BEOSZTAS", Value("vezeto")},
                     {"ZOLDUJSAG", Value(true)}},
                    {{"SZKOD", Value(100)}, {"VEZETEKNEV", Value("Nagy")}, {"SZEMNEV", Value("Bela")}, {"ZOLDUJSAG", Value(false)}},
                    {{"SZKOD", Value(100)}, {"VEZETEKNEV", Value("Toth")}, {"SZEMNEV", Value("Cili")}, {"ZOLDUJSAG", Value(true)}},
                    {{"SZKOD", Value(160)}, {"VEZETEKNEV", Value("Kovacs")}, {"SZEMNEV", Value("Dani")}, {"KARACSONY", Value(true)}}});
  seedTable("pszemely", std::vector<FieldValues>{{{"SZKOD", Value(100)}, {"VEZETEKNEV", Value("Torolt")}, {"ZOLDUJSAG", Value(true)}}},
            true);
  const auto p = pages(print(1, 100, 200));
  ASSERT_EQ(p.size(), 2u);
  const std::string all = [&] {
    std::string s;
    for (const auto& l : p[0]) s += l + "\n";
    return s;
  }();
  for (const char* absent : {"Kivul", "Senki", "Nagy Bela", "Torolt"}) EXPECT_EQ(all.find(absent), std::string::npos) << absent;
  // Row 1: the two persons of partner 100; the name cut at its last blank before 40 is centred,
  // its rest on line 2, the person on line 3, the address of the partner on both.
  const std::string first = "Nagyon Hosszu Nevu Kereskedelmi";
  const std::string head = rt::padc(first, 40) + "   ";
  EXPECT_EQ(p[0][0], head + std::string(rt::rtrim(head)));
  const std::string rest = "     " + rt::padr("Szolgaltato es Kft", 35) + "   ";
  EXPECT_EQ(p[0][1], rest + std::string(rt::rtrim(rest)));
  EXPECT_EQ(p[0][2], "     " + rt::padr("Kiss Anna vezeto", 38) + "     Toth Cili");
  EXPECT_EQ(p[0][3], "          " + rt::padr("Gyor", 33) + "          Gyor");
  // Row 2: the partners without persons whose own flag is set, side by side; the rest of a
  // long name stands under its own label.
  EXPECT_EQ(p[0][9], "     " + rt::padr("Csak Sajat", 38) + "Hatar Felso Kereskedelmi es Szolgaltato");
  EXPECT_EQ(p[0][10], std::string(43 + 5, ' ') + "Kft.");
  EXPECT_EQ(p[0].size(), 9u + 6u);
}

// ---- marking ---------------------------------------------------------------------------------

class LabelMarks : public PartnerTest {
 protected:
  void SetUp() override {
    PartnerTest::SetUp();
    seed("partner", {{{"PSZAM", Value(1)}, {"PNEV", Value("Egy")}, {"PJEL", Value("A")}},
                     {{"PSZAM", Value(2)}, {"PNEV", Value("Ketto")}},
                     {{"PSZAM", Value(3)}, {"PNEV", Value("Harom")}},
                     {{"PSZAM", Value(4)}, {"PNEV", Value("Negy")}, {"PJEL", Value("C")}}});
    seedTable("partner", std::vector<FieldValues>{{{"PSZAM", Value(5)}, {"PNEV", Value("Torolt")}, {"PJEL", Value("D")}}}, true);
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    partners_ = table::workAreas().currentArea();
  }

  // The marks of records 1..5 (deleted ones included).
  std::string marks() {
    std::string s;
    const uint32_t keep = partners_->recNo();
    for (uint32_t r = 1; r <= 5; ++r) {
      partners_->goTo(r);
      s += partners_->fieldGet("PJEL").stringOr("?");
    }
    partners_->goTo(keep);
    return s;
  }

  // A selection list's work table listing partner records `recs`, current on its `at`th row.
  table::WorkArea* workList(std::vector<int> recs, uint32_t at) {
    const std::string file = (dir_ / "WD1.DBF").string();
    table::createTable(file, {{"RECNO", 'N', 8, 0}});
    table::OpenSpec spec;
    spec.file = file;
    spec.alias = "WD123456";
    const int area = table::workAreas().use(spec, 0);
    table::WorkArea* w = table::workAreas().area(area);
    for (int r : recs) {
      w->append();
      w->fieldPut(1, Value(r));
    }
    w->goTo(at);
    table::workAreas().select(table::workAreas().areaOf("PARTNER"));
    return w;
  }

  table::WorkArea* partners_ = nullptr;
};

TEST_F(LabelMarks, F4MarksTheListedPartnersOrEveryPartnerAndEnterTheCurrentOne) {
  partners_->goTo(3);
  partners::ETIKJEL(Value("B"), Value(0));
  EXPECT_EQ(marks(), "BBBBD") << "no work table: every partner, deleted ones hidden";

  table::WorkArea* list = workList({4, 2}, 2);
  partners::ETIKJEL(Value("E"), Value(0));
  EXPECT_EQ(marks(), "BEBED");
  EXPECT_EQ(list->recNo(), 2u) << "the list stays on its row";
  EXPECT_EQ(partners_->recNo(), 2u);

  partners_->goTo(1);
  partners::ETIKJEL(Value("f"), Value(1));
  EXPECT_EQ(marks(), "FEBED");
}

TEST_F(LabelMarks, APartnerAnotherWorkstationHoldsIsPassedOver) {
  OtherWorkstation other(data_ / "PARTNER.DBF", OtherWorkstation::Holds::Record, 2);
  ASSERT_TRUE(other.took());
  int retryAsked = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    ++retryAsked;
    return Value("N");
  });
  partners::ETIKJEL(Value("X"), Value(0));
  other.release();
  EXPECT_EQ(marks(), "X XXD");
  EXPECT_EQ(retryAsked, 1);
  for (uint32_t r = 1; r <= 4; ++r) EXPECT_FALSE(partners_->isLocked(r)) << r;
}

TEST_F(LabelMarks, ClearingAllMarksOnlyWhenAgreed) {
  for (const char* no : {"N", ""}) {
    answers = {no};
    partners::ETIKINIT();
    EXPECT_EQ(marks(), "A  CD") << no;
  }
  answers = {"I"};
  partners::ETIKINIT();
  EXPECT_EQ(marks(), "    D") << "the deleted partner keeps its mark";
  EXPECT_EQ(boxes.back(), "Minden jelölés törlődik ! Folytatja ?");
}

// The entry windows, read by a stand-in that types the next answer into the entries.
class LabelWindows : public LabelMarks {
 protected:
  struct Answer {
    std::vector<Value> values;
    int key;
  };
  void SetUp() override {
    LabelMarks::SetUp();
    for (const char* n : {"ABLAKNYIT", "ABLAKZAR", "SAYGEN"}) rt::registerFunction(n, [](rt::Args) { return Value(); });
    rt::registerFunction("GETGEN", [this](rt::Args a) {
      valids.push_back(a[7]);
      datas.push_back(a[8]);
      return a[8];
    });
    rt::registerFunction("READMODALR", [this](rt::Args a) {
      const Answer ans = script.empty() ? Answer{{}, 27} : script.front();
      if (!script.empty()) script.pop_front();
      const auto& gets = a[1].asArray()->items;
      for (size_t i = 0; i < ans.values.size() && i < gets.size(); ++i) {
        Value v = ans.values[i];
        rt::evalBlock(gets[i], std::span<Value>(&v, 1));
      }
      return Value(ans.key);
    });
  }
  std::deque<Answer> script;
  std::vector<Value> valids, datas;
};

TEST_F(LabelWindows, TheMarkLetterIsUpperCaseAndF4LivesOnlyWhileTheListIsOpen) {
  std::vector<std::string> shown;
  std::vector<bool> f4;
  rt::registerFunction("PARTLEV", [&](rt::Args a) {
    shown.push_back(a[1].stringOr(""));
    f4.push_back(rt::callFunction("SETKEY_R", {Value(-3)}).isBlock());
    return Value();
  });
  script = {{{Value("a")}, 3}, {{Value(" ")}, 3}, {{Value("b")}, 27}};
  partners::ETIKVAL(Value());
  EXPECT_EQ(shown, std::vector<std::string>{"A"});
  EXPECT_EQ(f4, std::vector<bool>{true});
  EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(-3)}).isBlock());
}

TEST_F(LabelWindows, TheMailingListLetterAndCodeRangeReachThePrinter) {
  std::vector<std::vector<double>> printed;
  rt::registerFunction("ETIKETTV", [&](rt::Args a) {
    printed.push_back({a[2].numberOr(0), a[3].numberOr(0), a[4].numberOr(0)});
    return Value();
  });
  script = {{{Value("g"), Value(100), Value(200)}, 3}, {{Value("x"), Value(0), Value(0)}, 3}, {{}, 27}};
  partners::ETIKPRINTV();
  EXPECT_EQ(printed, (std::vector<std::vector<double>>{{3, 100, 200}}));
  ASSERT_GE(valids.size(), 3u);
  struct Case {
    const char* letter;
    double from, to;
    bool letterOk, fromOk, toOk;
  } cases[] = {{"Z", 0, 0, true, true, true},    {"F", 10, 10, true, true, false}, {"K", 10, 11, true, true, true},
               {"Q", -1, 5, false, false, true}, {" ", 5, -1, false, true, false}, {"E", 0, 3, true, true, true}};
  for (const Case& c : cases) {
    Value v[3] = {Value(c.letter), Value::number(c.from), Value::number(c.to)};
    for (size_t i = 0; i < 3; ++i) rt::evalBlock(datas[i], std::span<Value>(&v[i], 1));
    const bool ok[3] = {c.letterOk, c.fromOk, c.toOk};
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(rt::evalBlock(valids[i]).logicalOr(!ok[i]), ok[i]) << c.letter << " " << c.from << " " << c.to << " entry " << i + 1;
  }
}

TEST_F(LabelWindows, PrintingByMarkSaysWhenNobodyCarriesTheLetterAndAsksAgain) {
  std::vector<std::string> queried;
  std::vector<int> messages;
  std::vector<uint32_t> printed;
  int workDeleted = 0;
  // The query: a work table listing the partners that carry the letter asked for.
  rt::registerFunction("TEMPLSTGEN", [&](rt::Args a) {
    const std::string letter = a[2].asArray()->at(1).asArray()->at(1).stringOr("");
    queried.push_back(letter);
    std::vector<int> recs;
    for (uint32_t r = 1; r <= 4; ++r) {
      partners_->goTo(r);
      if (partners_->fieldGet("PJEL").stringOr("") == letter) recs.push_back(static_cast<int>(r));
    }
    workList(recs, 1);
    return Value(table::workAreas().areaOf("WD123456"));
  });
  rt::registerFunction("MMG", [&](rt::Args a) {
    messages.push_back(static_cast<int>(a[1].numberOr(0)));
    return Value();
  });
  rt::registerFunction("WORKDEL", [&](rt::Args a) {
    ++workDeleted;
    table::workAreas().close(static_cast<int>(a[2].numberOr(0)));
    return Value();
  });
  rt::registerFunction("ETIKETT", [&](rt::Args a) {
    printed.push_back(table::workAreas().area(static_cast<int>(a[2].numberOr(0)))->lastRec());
    return Value();
  });
  script = {{{Value("q")}, 3}, {{Value("c")}, 3}, {{}, 27}};
  partners::ETIKPRINT();
  EXPECT_EQ(queried, (std::vector<std::string>{"Q", "C"}));
  EXPECT_EQ(messages, std::vector<int>{2}) << "the no-data message for the letter nobody carries";
  EXPECT_EQ(printed, std::vector<uint32_t>{1});
  EXPECT_EQ(workDeleted, 2) << "no work table is left behind";
}

}  // namespace
}  // namespace vab::testing
