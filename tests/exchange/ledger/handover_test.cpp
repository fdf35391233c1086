// The hand-over to the accounting program: the posting and partner files read back at their
// positions, the partner mapping table and the stamps of the invoices handed over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>

#include "exchange/ledger/handover.h"
#include "platform/rt/clock.h"
#include "decimal_oracle.h"
#include "platform/rt/dates.h"
#include "sales/invoices/invoice_fixture.h"

namespace vab::testing {

namespace {

using rt::Date;

class LedgerHandOver : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    rt::clock::setFixedLocal(2026, 3, 14, 10, 20, 30);
    setKerekit("0");
    rt::registerFunction("DATBEKER", [this](rt::Args a) {
      asked.push_back(a[2].stringOr(""));
      return period;
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isString() && a[1].asString() == "E") progressTitles.push_back(a[2].stringOr(""));
      return Value(false);
    });
    seedTable("partner",
              std::vector<Fields>{{{"PSZAM", Value(31)}, {"PNEV", Value("Győri Kereskedő Kft.")}, {"PRNEV", Value("Győri")},
                                   {"PORSZ", Value("H")}, {"PCIM", Value("Győr|9021|Fő utca 1.")},
                                   {"PFIZMOD", Value("KP")}, {"PVFOLY", Value("311")}, {"PSZFOLY", Value("454")}},
                                  {{"PSZAM", Value(32)}, {"PNEV", Value("Wiener Handel GmbH")}, {"PORSZ", Value("A")},
                                   {"PCIM", Value("Wien|1010|Ring 2")}, {"PFIZMOD", Value("AT")}},
                                  {{"PSZAM", Value(41)}, {"PNEV", Value("Régi Partner Bt.")}, {"PORSZ", Value("H")}}});
    // Partner 41 is known to the accounting program under 777.
    rt::publics::set("fkpart", ledger::fkpartDescriptor());
    seedTable("fkpart", std::vector<Fields>{{{"FKMPART", Value(41)}, {"FKPNEV", Value("Régi Partner Bt.")},
                                             {"FKKOD", Value(777)}}});
    table::workAreas().closeAll();
  }
  void TearDown() override {
    rt::clock::setFixed(std::nullopt);
    InvoiceTest::TearDown();
  }

  // A header performed on `day` of March 2026, paid by `payer`.
  void header(const char* number, int payer, int day, Fields more = {}) {
    Fields f{{"SZALLDAT", Value(Date::fromYmd(2026, 3, day))}, {"SZAMLDAT", Value(Date::fromYmd(2026, 3, day + 1))},
             {"FIZHAT", Value(Date::fromYmd(2026, 3, day + 9))}, {"FIZETOKOD", Value(payer)}};
    f.insert(f.end(), more.begin(), more.end());
    invoice(number, f);
  }

  void run(int fromDay = 1, int toDay = 31) {
    period = Value::array({Value(Date::fromYmd(2026, 3, fromDay)), Value(Date::fromYmd(2026, 3, toDay))});
    table::workAreas().closeAll();
    ledger::KONTATAD();
    table::workAreas().closeAll();
  }

  std::string file(const std::string& name) {
    std::ifstream in(data_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (size_t p = 0; p < text.size();) {
      const size_t e = text.find("\r\n", p);
      if (e == std::string::npos) {
        out.push_back(text.substr(p) + "<no CR LF>");
        break;
      }
      out.push_back(text.substr(p, e + 2 - p));
      p = e + 2;
    }
    return out;
  }
  // Positions from 1, as the accounting program reads them.
  static std::string at(const std::string& line, size_t from, size_t to) {
    return from - 1 < line.size() ? line.substr(from - 1, to - from + 1) : std::string();
  }
  // FKPART in record order: "partner>code".
  std::vector<std::string> mapping() {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("fkpart"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out.push_back(std::to_string(w->fieldGet(1).asInt()) + ">" + std::to_string(w->fieldGet(3).asInt()));
    table::workAreas().closeAll();
    return out;
  }
  std::string stamp(const char* number) { return std::string(rt::rtrim(headerField(number, "SZBANK").stringOr(""))); }
  // The posting lines of an invoice, by the invoice number's characters from the third on.
  std::vector<std::string> postingsOf(const std::string& pv, const char* number) {
    std::vector<std::string> out;
    for (const std::string& l : linesOf(pv))
      if (rt::rtrim(at(l, 9, 16)) == std::string(number).substr(2)) out.push_back(l);
    return out;
  }

  Value period;
  std::vector<std::string> asked, progressTitles;
};

TEST_F(LedgerHandOver, PostingAndPartnerLinesAtTheirPositions) {
  header("SZ26000001", 31, 2);
  line("SZ26000001", "A27", 1, 1000, "27");
  line("SZ26000001", "A18", 2, 50, "18");
  line("SZ26000001", "A27", 1, 10, "  ");
  header("SZ26000002", 32, 3, {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(385.5, 5)}});
  line("SZ26000002", "A27", 1, 10, " 0");
  run();

  EXPECT_EQ(asked, std::vector<std::string>{"Főkönyvi feladás időszaka"});
  EXPECT_EQ(progressTitles, (std::vector<std::string>{"Számlák főkönyvi feladása", "Partnerek főkönyvi feladása",
                                                      "Főkönyvi feladása adminisztrálása"}));
  const std::string pv = file("PV260314.TXT");
  const auto lines = linesOf(pv);
  ASSERT_EQ(lines.size(), 4u) << pv;
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 210u) << l;
  struct Want {
    const char* code;
    const char* net;
    const char* vat;
  } want[] = {{"18", "100.00", "18.00"}, {"27", "1000.00", "270.00"}, {"  ", "10.00", "0.00"}};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& l = lines[i];
    SCOPED_TRACE(l);
    EXPECT_EQ(at(l, 1, 8), "PV000001");
    EXPECT_EQ(at(l, 9, 16), "26000001");
    EXPECT_EQ(at(l, 17, 36), std::string(20, ' '));
    EXPECT_EQ(at(l, 37, 41), "00031");
    EXPECT_EQ(at(l, 42, 51), "2026.03.02");
    EXPECT_EQ(at(l, 52, 61), "2026.03.03");
    EXPECT_EQ(at(l, 62, 71), "2026.03.11");
    EXPECT_EQ(at(l, 72, 83), std::string(12, ' '));
    EXPECT_EQ(std::string(rt::alltrim(at(l, 84, 98))), want[i].net);
    EXPECT_EQ(at(l, 84, 84), " ");
    EXPECT_EQ(at(l, 99, 99), "1");
    EXPECT_EQ(at(l, 100, 101), want[i].code);
    EXPECT_EQ(std::string(rt::alltrim(at(l, 102, 116))), want[i].vat);
    EXPECT_EQ(at(l, 117, 146), std::string(30, ' '));
    EXPECT_EQ(at(l, 147, 154), "921     ");
    EXPECT_EQ(at(l, 155, 174), std::string(20, ' '));
    EXPECT_EQ(at(l, 175, 182), "4670    ");
    EXPECT_EQ(at(l, 183, 210), std::string(26, ' ') + "\r\n");
  }
  // The euro invoice: its currency and rate, its amounts in forints, the foreign revenue account.
  const std::string& eur = lines[3];
  EXPECT_EQ(at(eur, 37, 41), "00032");
  EXPECT_EQ(at(eur, 72, 74), "EUR");
  EXPECT_EQ(at(eur, 75, 83), "385.50000");
  EXPECT_EQ(at(eur, 84, 98), "        3855.00");
  EXPECT_EQ(at(eur, 100, 101), " 0");
  EXPECT_EQ(at(eur, 147, 154), "931     ");

  const auto partners = linesOf(file("PU260314.TXT"));
  ASSERT_EQ(partners.size(), 2u);
  for (const std::string& l : partners) EXPECT_EQ(l.size(), 251u);
  const std::string& p = partners[0];
  EXPECT_EQ(at(p, 1, 13), "PU00000100031");
  // "Győri Kereskedő Kft." in the stored code page: "ő" is 0x8B.
  EXPECT_EQ(at(p, 14, 83), rt::fromUtf8Subst(rt::padr("Győri Kereskedő Kft.", 70), rt::CodePage::Cp852));
  EXPECT_EQ(at(p, 16, 16), "\x8B");
  EXPECT_EQ(at(p, 84, 103), rt::fromUtf8Subst(rt::padr("Győri", 20), rt::CodePage::Cp852));
  EXPECT_EQ(at(p, 104, 113), "9021      ");
  EXPECT_EQ(at(p, 114, 138), rt::fromUtf8Subst(rt::padr("Győr", 25), rt::CodePage::Cp852));
  EXPECT_EQ(at(p, 139, 163), rt::fromUtf8Subst(rt::padr("Fő utca 1.", 25), rt::CodePage::Cp852));
  EXPECT_EQ(at(p, 164, 164), "k");
  EXPECT_EQ(at(p, 165, 193), std::string(29, ' '));
  EXPECT_EQ(at(p, 194, 201), "311     ");
  EXPECT_EQ(at(p, 202, 221), std::string(20, ' '));
  EXPECT_EQ(at(p, 222, 229), "454     ");
  EXPECT_EQ(at(p, 230, 251), std::string(20, ' ') + "\r\n");
  EXPECT_EQ(at(partners[1], 9, 13), "00032");
  EXPECT_EQ(at(partners[1], 164, 164), "1");

  EXPECT_EQ(stamp("SZ26000001"), "260314 10:20:30");
  EXPECT_EQ(stamp("SZ26000002"), "260314 10:20:30");
  // Both partners are known to the accounting program from now on, under their own codes.
  EXPECT_EQ(mapping(), (std::vector<std::string>{"41>777", "31>31", "32>32"}));
}

// A currency invoice's forint figures are its amounts times the rate on their decimals: 0.30 EUR
// at 389.15 is 116.745 forints, 116.75 at two decimals, with a VAT code and without one.
TEST_F(LedgerHandOver, ForintFiguresAreExactAtTheHalfFiller) {
  setKerekit("2");
  header("SZ26000003", 31, 2, {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(389.15, 5)}});
  line("SZ26000003", "A27", 1, 0.30, "27");
  line("SZ26000003", "A27", 1, 0.30, "  ");
  run();
  std::map<std::string, std::string> nets;
  for (const std::string& l : postingsOf(file("PV260314.TXT"), "SZ26000003")) nets[at(l, 100, 101)] = std::string(rt::alltrim(at(l, 84, 98)));
  EXPECT_EQ(nets, (std::map<std::string, std::string>{{"  ", "116.75"}, {"27", "116.75"}}));
}

// The decimal oracle of the hand-over: currency invoices with lines at a VAT code and without
// one, each code's net handed over as the sum of its line values times the rate, rounded at the
// totals' and then at the currency's decimals, worked out here exactly in whole units.
TEST_F(LedgerHandOver, ForintFiguresOfGeneratedInvoicesAreTheExactOnes) {
  using namespace oracle;
  setKerekit("2");
  Gen g;
  Tally t;
  struct Invoice {
    std::string number, inputs;
    std::map<std::string, Dec> nets;  // code -> the sum of its line values
    Dec rate;
  };
  std::vector<Invoice> invoices;
  for (int n = 0; n < 60; ++n) {
    Invoice inv;
    inv.number = "SZ26" + std::to_string(100000 + n);
    // Rates at five decimals, at two, and at a half forint (an odd number of fillér at 385.50 is
    // a tie at the half fillér).
    inv.rate = n % 3 == 0 ? Dec{g.in(20000000, 50000000), 5} : n % 3 == 1 ? Dec{g.in(20000, 50000), 2} : Dec{100 * g.in(200, 500) + 50, 2};
    header(inv.number.c_str(), 31, 2 + n % 20, {{"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(nearest(inv.rate), 5)}});
    inv.inputs = inv.number + " at " + text(inv.rate) + ":";
    const int count = static_cast<int>(g.in(1, 5));
    for (int k = 0; k < count; ++k) {
      const char* code = g.in(0, 1) ? "27" : "  ";
      const Dec qty = g.in(0, 1) ? Dec{g.in(1, 20) * 50, 2} : Dec{g.in(1, 9999), 2};
      const Dec price = g.amount(999999);
      line(inv.number.c_str(), "A27", nearest(qty), nearest(price), code);
      inv.inputs += " " + text(qty) + " x " + text(price) + " (" + code + ")";
      const Dec value = oracle::at(mul(qty, price), 2);
      const auto it = inv.nets.find(code);
      inv.nets[code] = it == inv.nets.end() ? value : oracle::add(it->second, value);
    }
    invoices.push_back(inv);
  }
  run();
  const std::string pv = file("PV260314.TXT");
  for (const Invoice& inv : invoices) {
    std::map<std::string, std::string> got, want;
    for (const std::string& l : postingsOf(pv, inv.number.c_str())) got[at(l, 100, 101)] = std::string(rt::alltrim(at(l, 84, 98)));
    for (const auto& [code, net] : inv.nets) {
      const Dec product = mul(net, inv.rate);
      t.noteTie(product, 2);
      want[code] = text(oracle::at(oracle::at(product, 2), 2));
    }
    for (const auto& [code, figure] : want) t.checkText("KONTATAD net " + code, inv.inputs, got.count(code) ? got[code] : "none", figure);
  }
  EXPECT_EQ(t.firstDiff, "");
  EXPECT_GT(t.ties, 5);
}

TEST_F(LedgerHandOver, PartnersAsTheAccountingProgramKnowsThem) {
  struct Case {
    const char* number;
    int payer;
    const char* code;     // in the posting line
    const char* account;  // revenue account
    bool partnerLine;
  } cases[] = {
      {"SZ26000010", 0, "00000", "931", false},  // no partner
      {"SZ26000011", 1, "00001", "921", false},  // the cash customer
      {"SZ26000012", 41, "00777", "921", false},  // mapped by FKPART
      {"SZ26000013", 99, "00099", "931", true},   // missing from the partner table
      {"SZ26000014", 2, "00002", "931", true},
      {"SZ26000015", 2, "00002", "931", false},   // the same partner again: one partner line
  };
  for (const Case& c : cases) {
    header(c.number, c.payer, 5);
    line(c.number, "A27", 1, 100, "27");
  }
  run();
  const std::string pv = file("PV260314.TXT");
  for (const Case& c : cases) {
    const auto l = postingsOf(pv, c.number);
    ASSERT_EQ(l.size(), 1u) << c.number;
    EXPECT_EQ(at(l[0], 37, 41), c.code) << c.number;
    EXPECT_EQ(std::string(rt::rtrim(at(l[0], 147, 154))), c.account) << c.number;
  }
  const auto pu = linesOf(file("PU260314.TXT"));
  ASSERT_EQ(pu.size(), 2u);
  EXPECT_EQ(at(pu[0], 9, 13), "00099");
  // A partner missing from the partner table: blanks for every text.
  EXPECT_EQ(at(pu[0], 14, 163), std::string(150, ' '));
  EXPECT_EQ(at(pu[0], 194, 201), std::string(8, ' '));
  EXPECT_EQ(at(pu[1], 9, 13), "00002");
  EXPECT_EQ(mapping(), (std::vector<std::string>{"41>777", "99>99", "2>2"}));
}

TEST_F(LedgerHandOver, WhatCannotBeHandedOverWholeIsNamedAndLeftUnstamped) {
  header("SZ26000020", 32, 4);  // a reduced rate besides the standard one
  line("SZ26000020", "A27", 1, 100, "27");
  line("SZ26000020", "A05", 1, 100, " 5");
  header("SZ26000022", 31, 4);  // nothing to hand over, stamped all the same
  line("SZ26000022", "A27", 0, 100, "27");
  header("SZ26000023", 31, 4);
  line("SZ26000023", "A27", 1, 100, "27");
  header("SZ26000024", 31, 20);  // outside the period
  line("SZ26000024", "A27", 1, 100, "27");
  header("SZ26000025", 31, 4, {{"SZBANK", Value("260301 08:00:00")}});  // handed over before
  line("SZ26000025", "A27", 1, 100, "27");
  run(1, 10);

  const std::string pv = file("PV260314.TXT");
  EXPECT_EQ(linesOf(pv).size(), 1u) << pv;
  EXPECT_EQ(postingsOf(pv, "SZ26000023").size(), 1u);
  EXPECT_EQ(stamp("SZ26000020"), "");
  EXPECT_EQ(stamp("SZ26000022"), "260314 10:20:30");
  EXPECT_EQ(stamp("SZ26000023"), "260314 10:20:30");
  EXPECT_EQ(stamp("SZ26000024"), "");
  EXPECT_EQ(stamp("SZ26000025"), "260301 08:00:00");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("SZ26000020"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("\" 5\""), std::string::npos) << boxes[0];
  // Partner 32 came only with the refused invoice: no partner line for it.
  const auto pu = linesOf(file("PU260314.TXT"));
  ASSERT_EQ(pu.size(), 1u);
  EXPECT_EQ(at(pu[0], 9, 13), "00031");
}

TEST_F(LedgerHandOver, ASecondRunOfTheDayKeepsTheFirstRunsLines) {
  header("SZ26000030", 31, 2);
  line("SZ26000030", "A27", 1, 100, "27");
  run();
  header("SZ26000031", 32, 3);
  line("SZ26000031", "A27", 1, 200, "27");
  run();
  const std::string pv = file("PV260314.TXT");
  EXPECT_EQ(linesOf(pv).size(), 2u) << pv;
  EXPECT_EQ(postingsOf(pv, "SZ26000030").size(), 1u);
  EXPECT_EQ(postingsOf(pv, "SZ26000031").size(), 1u);
  EXPECT_EQ(linesOf(file("PU260314.TXT")).size(), 2u);
  // A run with nothing due leaves the day's files as they are and stamps nothing.
  const std::string pu = file("PU260314.TXT");
  run();
  EXPECT_EQ(file("PV260314.TXT"), pv);
  EXPECT_EQ(file("PU260314.TXT"), pu);
}

TEST_F(LedgerHandOver, AFileThatCannotBeWrittenStampsAndRecordsNothing) {
  header("SZ26000045", 31, 2);
  line("SZ26000045", "A27", 1, 100, "27");
  // A folder where the partner file is to go.
  std::filesystem::create_directory(data_ / "PU260314.TXT");
  run();
  EXPECT_FALSE(std::filesystem::exists(data_ / "PV260314.TXT"));
  EXPECT_EQ(stamp("SZ26000045"), "");
  EXPECT_EQ(mapping(), std::vector<std::string>{"41>777"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem írhatók"), std::string::npos) << boxes[0];
  std::filesystem::remove(data_ / "PU260314.TXT");
  run();
  EXPECT_EQ(linesOf(file("PV260314.TXT")).size(), 1u);
  EXPECT_EQ(stamp("SZ26000045"), "260314 10:20:30");
}

TEST_F(LedgerHandOver, EscEndsWithNothingWrittenOrStamped) {
  header("SZ26000040", 31, 2);
  line("SZ26000040", "A27", 1, 100, "27");
  table::workAreas().closeAll();
  period = Value();
  ledger::KONTATAD();
  table::workAreas().closeAll();
  EXPECT_FALSE(std::filesystem::exists(data_ / "PV260314.TXT"));
  EXPECT_FALSE(std::filesystem::exists(data_ / "PU260314.TXT"));
  EXPECT_EQ(stamp("SZ26000040"), "");
  EXPECT_TRUE(progressTitles.empty());
}

TEST_F(LedgerHandOver, TheRunDateChoosesTheStandardRateAndTheDateFormatTheWidth) {
  header("SZ26000050", 31, 2);
  line("SZ26000050", "A27", 1, 100, "25");
  // Before 2012 the standard rate is 25 %, and the short date format narrows each date.
  rt::clock::setFixedLocal(2011, 12, 30, 9, 0, 0);
  rt::setDateFormat(rt::currentTask().settings, "yy.mm.dd");
  run();
  rt::setDateFormat(rt::currentTask().settings, "yyyy.mm.dd");
  const auto l = linesOf(file("PV111230.TXT"));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].size(), 204u);
  EXPECT_EQ(at(l[0], 42, 49), "26.03.02");
  EXPECT_EQ(at(l[0], 94, 95), "25");
  EXPECT_EQ(stamp("SZ26000050"), "111230 09:00:00");
  // From 2012 on an invoice at 25 % is no longer handed over.
  header("SZ26000051", 31, 2);
  line("SZ26000051", "A27", 1, 100, "25");
  rt::clock::setFixedLocal(2012, 1, 2, 9, 0, 0);
  run();
  EXPECT_TRUE(linesOf(file("PV120102.TXT")).empty());
  EXPECT_EQ(stamp("SZ26000051"), "");
}

TEST_F(LedgerHandOver, TwoStationsHandEachInvoiceOverOnce) {
  for (const char* n : {"SZ26000060", "SZ26000061"}) {
    header(n, 31, 2);
    line(n, "A27", 1, 100, "27");
  }
  table::workAreas().closeAll();
  // The other station stops in the middle of its run, before its stamps, until this one has
  // tried its own.
  int reached[2], goOn[2];
  ASSERT_EQ(::pipe(reached), 0);
  ASSERT_EQ(::pipe(goOn), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    rt::registerFunction("MOZIZ", [&](rt::Args a) {
      if (a[1].isString() && a[1].asString() == "E" && a[2].stringOr("") == "Főkönyvi feladása adminisztrálása") {
        char c = 'x';
        (void)!::write(reached[1], &c, 1);
        (void)!::read(goOn[0], &c, 1);
      }
      return Value(false);
    });
    period = Value::array({Value(Date::fromYmd(2026, 3, 1)), Value(Date::fromYmd(2026, 3, 31))});
    ledger::KONTATAD();
    table::workAreas().closeAll();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(reached[0], &c, 1), 1);
  run();
  (void)!::write(goOn[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  for (int fd : {reached[0], reached[1], goOn[0], goOn[1]}) ::close(fd);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("másik munkaállomáson"), std::string::npos) << boxes[0];
  const std::string pv = file("PV260314.TXT");
  EXPECT_EQ(postingsOf(pv, "SZ26000060").size(), 1u) << pv;
  EXPECT_EQ(postingsOf(pv, "SZ26000061").size(), 1u) << pv;
  EXPECT_EQ(stamp("SZ26000060"), "260314 10:20:30");
  EXPECT_EQ(mapping(), (std::vector<std::string>{"41>777", "31>31"}));
}

}  // namespace

}  // namespace vab::testing
