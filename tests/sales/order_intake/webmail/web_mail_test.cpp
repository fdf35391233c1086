// Webshop order mails of both layouts taken in: what the order header, its items, the partner
// and the memo get, the cases of the mail's header and items as tables over edited fixtures,
// the duplicate check, the mails that make no order (kept and named), the copies' names, and
// the quoted-printable letters.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "sales/order_intake/web_mail.h"
#include "sales/order_intake/webmail/webmail_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using sales::order_intake::FROM_UNICODE;
using sales::order_intake::NOPARENDVOLT;
using sales::order_intake::RENDMFELDF1;
using sales::order_intake::SZOVVAG;
namespace fs = std::filesystem;

class WebMail : public WebMailTest {
 protected:
  bool take(const std::string& text, bool save = false) {
    return RENDMFELDF1(mailRecord(text), save, "mailment", "mailegyeb", 1, Value());
  }
  bool takeFile(const std::string& text, const std::string& name = "MAILOLV/stored.eml") {
    fs::create_directories((data_ / name).parent_path());
    std::ofstream(data_ / name, std::ios::binary) << text;
    // The folder as the caller writes it, in another case.
    return RENDMFELDF1(Value(rt::lower(name)), false, "", "", 1, Value());
  }
};

TEST_F(WebMail, AnHtmlMailBecomesAnOrderOfAWebshopPartnerWithItsFreeLine) {
  fs::create_directories(data_ / "MAILMENT");
  const std::string mail = fixtureMail("order_html.eml");
  ASSERT_TRUE(take(mail, true));
  const auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  const auto& o = h[0];
  EXPECT_EQ(o[1].numberOr(0), 1);
  EXPECT_EQ(o[2].numberOr(0), 2025100001.0);
  EXPECT_EQ(o[3].asDate(), ymd(2025, 3, 5));
  EXPECT_EQ(str(o[5]), "W1001");
  EXPECT_EQ(o[6].numberOr(0), 7001234);
  EXPECT_EQ(o[7].numberOr(0), 7001234);
  EXPECT_EQ(o[8].asDate(), ymd(2025, 3, 12));
  EXPECT_EQ(str(o[9]), "UT");
  EXPECT_EQ(o[14].numberOr(-9), 0);
  // Field 18 is numeric here: the shipping address goes to the note, before the remarks.
  EXPECT_EQ(o[18].numberOr(-1), 0);
  EXPECT_EQ(o[13].stringOr(""),
            "Szállítási cím: Kiss Anna: 9999 Falu, Fő utca 1.\r\nkedvezmények: nincs\r\n"
            "<div>Megjegyzés: kérem délután hozzák\r\n<div>Fizetés: utánvét\r\n");
  const auto it = items(2025100001.0);
  ASSERT_EQ(it.size(), 3u);
  EXPECT_EQ(it[0].article, "22001001");
  EXPECT_EQ(it[0].quantity, 2);
  EXPECT_DOUBLE_EQ(it[0].price, 1000.00);  // 2540 / 2 without 27 % VAT
  EXPECT_EQ(it[0].discount, 0);
  EXPECT_EQ(it[1].article, "22001002");
  EXPECT_DOUBLE_EQ(it[1].price, 3333.33);
  EXPECT_EQ(it[2].line, 3);
  EXPECT_EQ(it[2].article, "22001057");
  EXPECT_EQ(it[2].quantity, 1);
  EXPECT_EQ(it[2].price, 100);
  EXPECT_EQ(it[2].discount, 100);
  // The discount rules saw no customer code yet, the mail's gross total and the order date.
  ASSERT_EQ(discountArgs.size(), 3u);
  EXPECT_TRUE(rt::isEmpty(discountArgs[0]));
  EXPECT_EQ(discountArgs[1].numberOr(0), 15240);
  EXPECT_EQ(discountArgs[2].asDate(), ymd(2025, 3, 5));
  // A new partner in the webshop range, with the country, the ledger accounts and the county
  // of its town (its postcode is not in the postcode table).
  const auto p = partner(7001234);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(str(p.at("PNEV")), "Kiss Anna");
  EXPECT_EQ(str(p.at("PRNEV")), "Kiss Anna");
  EXPECT_EQ(str(p.at("PORSZ")), "H");
  EXPECT_EQ(str(p.at("PMEGYE")), "07");
  EXPECT_EQ(str(p.at("PCIM")), "Falu|9999|Fő utca 1.||");
  EXPECT_EQ(str(p.at("PSZCIM")), "Kiss Anna: 9999 Falu, Fő utca 1.");
  EXPECT_EQ(str(p.at("PTEL")), "+36 30 123 4567");
  EXPECT_EQ(str(p.at("PVFOLY")), "311");
  EXPECT_EQ(str(p.at("PSZFOLY")), "4541");
  EXPECT_EQ(str(p.at("PMAIL")), "kiss.anna@example.hu");
  // The copy as received, in the saved mails' folder however the caller wrote its name.
  EXPECT_EQ(copies("MAILMENT"), std::vector<std::string>{"0305100000_01.eml"});
  std::string saved;
  ASSERT_TRUE(rt::readFile((data_ / "MAILMENT" / "0305100000_01.eml").string(), saved));
  EXPECT_EQ(saved, mail);
  // The memo: who sent it, the copy, what was read.
  EXPECT_EQ(prints, 1);
  for (const char* s : {"Mail cím : rendeles@webshop.example", "Mentett változat : mailment\\0305100000_01",
                        "Érkezett: 2025.03.05. 10:00", "Azonosító: W 1001", "Törzsszám:1234", "Számlázási adatok",
                        "22001002   Zöld körte, 2 kg", "15 240 Ft", "Megjegyzés: kérem délután hozzák"})
    EXPECT_NE(printed.find(s), std::string::npos) << s << " in\n" << printed;
  EXPECT_TRUE(boxes.empty());
}

TEST_F(WebMail, PlainStoredAndQuotedPrintableMailsGiveTheSameOrder) {
  struct Case {
    const char* fixture;
    const char* firm;  // the installation that classifies and decodes its mails, or another
  } cases[] = {{"order_plain.eml", "NOPAN KFT"}, {"order_plain_qp.eml", "NOPAN KFT"}, {"order_plain.eml", "TESZT KFT"}};
  double number = 2025100000;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.firm);
    firm(c.firm);
    const std::string id = "P " + std::to_string(2002 + n);
    std::string mail = fixtureMail(c.fixture);
    mail = edit(mail, "P 2002", id);
    ASSERT_TRUE(takeFile(mail, "MAILOLV/m" + std::to_string(++n) + ".eml"));
    const auto h = headers();
    ASSERT_EQ(h.size(), static_cast<size_t>(n));
    const auto& o = h.back();
    EXPECT_EQ(o[2].numberOr(0), ++number);
    EXPECT_EQ(str(o[5]), rt::strtran(id, " ", ""));
    // 12345678: the last seven digits, moved into the webshop range.
    EXPECT_EQ(o[6].numberOr(0), 9345678);
    EXPECT_EQ(o[3].asDate(), ymd(2025, 3, 5));
    EXPECT_EQ(str(o[9]), "UT");
    const auto it = items(number);
    ASSERT_EQ(it.size(), 3u);
    EXPECT_EQ(it[0].article, "22001001");
    EXPECT_EQ(it[0].quantity, 2);
    EXPECT_DOUBLE_EQ(it[0].price, 1000.00);
    EXPECT_EQ(it[1].quantity, 3);
    EXPECT_DOUBLE_EQ(it[1].price, 3333.33);
    EXPECT_EQ(it[2].article, "22001057");
    EXPECT_NE(o[13].stringOr("").find("Megjegyzés: a kapunál csengessenek\r\n"), std::string::npos) << o[13].stringOr("");
    const auto p = partner(9345678);
    EXPECT_EQ(str(p.at("PCIM")), "Falu|9999|Fő utca 1.||");
    EXPECT_EQ(str(p.at("PMAIL")), "kiss.anna@example.hu");
  }
  // The stored files stay where they are.
  EXPECT_EQ(copies("MAILOLV").size(), 3u);
}

// The header values of mails edited from the fixtures, for both layouts where the rule holds
// for both.
TEST_F(WebMail, HeaderCasesOfBothLayouts) {
  struct Case {
    const char* name;
    bool html;
    std::vector<std::pair<std::string, std::string>> edits;
    rt::Date date, deadline;
    double code;
    const char* payment;  // "CSK" kept as the two-character field holds it
    const char* address;  // the partner's address ("" to skip)
  } cases[] = {
      {"html at month end: next month's first working day", true, {{"2025.03.05. 10:00", "2025.03.31. 10:00"}},
       ymd(2025, 4, 1), ymd(2025, 4, 8), 7001234, "UT", ""},
      {"plain at month end keeps the date", false, {{"2025.03.05. 10:00", "2025.03.31. 10:00"}},
       ymd(2025, 3, 31), ymd(2025, 4, 7), 9345678, "UT", ""},
      {"a plain mail with <tr> anywhere is read as html", false,
       {{"2025.03.05. 10:00", "2025.03.31. 10:00"}, {"csengessenek", "csengessenek <tr>"}}, ymd(2025, 4, 1),
       ymd(2025, 4, 8), 9345678, "UT", ""},
      {"15:59 the same day's deadline", true, {{"2025.03.05. 10:00", "2025.03.05. 15:59"}}, ymd(2025, 3, 5), ymd(2025, 3, 12), 7001234, "UT", ""},
      {"16:00 the next day's", true, {{"2025.03.05. 10:00", "2025.03.05. 16:00"}}, ymd(2025, 3, 5), ymd(2025, 3, 13), 7001234, "UT", ""},
      {"eight digits keep the last seven", true, {{"törzsszám: 1234", "törzsszám: 127654321"}}, ymd(2025, 3, 5),
       ymd(2025, 3, 12), 7654321, "UT", ""},
      {"below 1000: read after the prefix and its dash", true, {{"törzsszám: 1234", "törzsszám: WS--0001234"}},
       ymd(2025, 3, 5), ymd(2025, 3, 12), 7001234, "UT", ""},
      {"csekk in any case anywhere", true, {{"utánvét", "CseKK"}}, ymd(2025, 3, 5), ymd(2025, 3, 12), 7001234, "CS", ""},
      {"plain csekk", false, {{"csengessenek", "csekkel fizetek"}}, ymd(2025, 3, 5), ymd(2025, 3, 12), 9345678, "CS", ""},
      {"a billing town without postcode stays as it is", true,
       {{"Számlázási adatok<br/>\r\nKiss Anna<br/>\r\n9999 Falu", "Számlázási adatok<br/>\r\nKiss Anna<br/>\r\nFalu"},
        {"törzsszám: 1234", "törzsszám: 4321"}},
       ymd(2025, 3, 5), ymd(2025, 3, 12), 7004321, "UT", "FaluFő utca 1.||"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string mail = fixtureMail(c.html ? "order_html.eml" : "order_plain.eml");
    for (const auto& [from, to] : c.edits) mail = edit(mail, from, to);
    // Each its own identifier and partner.
    mail = edit(mail, c.html ? "W 1001" : "P 2002", "X " + std::to_string(++n));
    // A mail read as html from a plain text finds no rows: the gift row makes it an order.
    gifts = true;
    const size_t before = headers().size();
    ASSERT_TRUE(take(mail));
    const auto h = headers();
    ASSERT_EQ(h.size(), before + 1);
    const auto& o = h.back();
    EXPECT_EQ(str(o[5]), "X" + std::to_string(n));
    EXPECT_EQ(o[3].asDate(), c.date);
    EXPECT_EQ(o[8].asDate(), c.deadline);
    EXPECT_EQ(o[6].numberOr(0), c.code);
    EXPECT_EQ(str(o[9]), c.payment);
    if (*c.address) {
      EXPECT_EQ(str(partner(c.code).at("PCIM")), c.address);
    }
  }
}

TEST_F(WebMail, ItemCasesPricesAndTheFreeLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    bool gifts;
    int category;  // the partner's price category, 0 for a new partner
    std::vector<StoredItem> want;
    std::vector<std::string> memo;
    bool stored;
  } cases[] = {
      {"quantity 0: no unit price, named in the memo",
       {{"<td align=\"right\">3</td>", "<td align=\"right\">0</td>"}},
       false, 0,
       {{1, "22001001", 2, 1000, 0}, {2, "22001002", 0, 0, 0}, {3, "22001057", 1, 100, 100}},
       {"Mennyiség 0: 22001002, egységár 0"}, true},
      {"an article the table lacks: price 0, named",
       {{"<td>22001002</td>", "<td>99999999</td>"}},
       false, 0,
       {{1, "22001001", 2, 1000, 0}, {2, "99999999", 3, 0, 0}, {3, "22001057", 1, 100, 100}},
       {"Ismeretlen cikkszám: 99999999, egységár 0"}, true},
      {"price category 2: sale price II, the free line price I",
       {}, false, 2,
       {{1, "22001001", 2, 900, 0}, {2, "22001002", 3, 2800, 0}, {3, "22001057", 1, 100, 100}}, {}, true},
      {"gift rows before the free line",
       {}, true, 0,
       {{1, "22001001", 2, 1000, 0}, {2, "22001002", 3, 3333.33, 0}, {3, "22001050", 1, 0, 100}, {4, "22001057", 1, 100, 100}},
       {}, true},
      {"a span in the first cell shifts the row's further cells by 40",
       {{"<tr><td>22001002</td><td style=\"width:300px\">Zöld körte, 2 kg</td><td align=\"right\">3</td>",
         "<tr><td><span style=\"color:#336699\">22001002</span></td><td style=\"width:300px\">Zöld körte, 2 kg</td>"
         "<td style=\"padding-right:4px;color:#000\" align=\"right\">3</td><td style=\"padding-right:4px;color:#000\" "}},
       false, 0,
       {{1, "22001001", 2, 1000, 0}, {2, "22001002", 3, 3333.33, 0}, {3, "22001057", 1, 100, 100}}, {}, true},
      {"no Ft after the items start: only the gift rows are stored",
       {{" Ft</td>", "</td>"}, {" Ft</td>", "</td>"}, {" Ft</td>", "</td>"}}, true, 0,
       {{1, "22001050", 1, 0, 100}, {2, "22001057", 1, 100, 100}}, {}, true},
      {"no Ft and no gift: the memo only",
       {{" Ft</td>", "</td>"}, {" Ft</td>", "</td>"}, {" Ft</td>", "</td>"}}, false, 0, {}, {"Azonosító:"}, false},
  };
  int n = 0;
  double number = 2025100000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string mail = fixtureMail("order_html.eml");
    for (const auto& [from, to] : c.edits) mail = edit(mail, from, to);
    const std::string code = std::to_string(2000 + ++n);
    mail = edit(mail, "törzsszám: 1234", "törzsszám: " + code);
    mail = edit(mail, "W 1001", "I " + code);
    if (c.category)
      seedTable("partner", std::vector<Row>{{{"PSZAM", Value(7000000.0 + n + 2000, 0)}, {"PNEV", Value("Kiss Anna")},
                                             {"PCIM", Value("Falu|9999|Fő utca 1.||")}, {"PARTIP", Value(c.category)}}});
    gifts = c.gifts;
    printed.clear();
    const int before = prints;
    EXPECT_EQ(take(mail), c.stored);
    EXPECT_EQ(prints, before + 1);
    for (const std::string& m : c.memo) EXPECT_NE(printed.find(m), std::string::npos) << m << " in\n" << printed;
    if (!c.stored) continue;
    const auto it = items(++number);
    ASSERT_EQ(it.size(), c.want.size());
    for (size_t k = 0; k < it.size(); ++k) {
      EXPECT_EQ(it[k].line, c.want[k].line) << k;
      EXPECT_EQ(it[k].article, c.want[k].article) << k;
      EXPECT_EQ(it[k].quantity, c.want[k].quantity) << k;
      EXPECT_DOUBLE_EQ(it[k].price, c.want[k].price) << k;
      EXPECT_EQ(it[k].discount, c.want[k].discount) << k;
    }
  }
}

TEST_F(WebMail, RemarksStopAtTheUnderscoreLineAndStartAtTheDiscounts) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> edits;
    const char* note;
  } cases[] = {
      {{}, "kedvezmények: nincs\r\nMegjegyzés: a kapunál csengessenek\r\n"},
      {{{"Igénybe vett kedvezmények: nincs\r\n", ""}, {"__________", "_x"}}, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string mail = fixtureMail("order_plain.eml");
    for (const auto& [from, to] : c.edits) mail = edit(mail, from, to);
    mail = edit(mail, "P 2002", "R " + std::to_string(++n));
    ASSERT_TRUE(take(mail));
    const std::string note = headers().back()[13].stringOr("");
    if (c.note) {
      EXPECT_EQ(note, std::string("Szállítási cím: Kiss Anna: 9999 Falu, Fő utca 1.\r\n") + c.note);
    } else {
      // Without the discounts line the remarks start at the top of the mail.
      EXPECT_NE(note.find("Subject: Uj megrendeles\r\n"), std::string::npos) << note;
      EXPECT_EQ(note.find("Ez egy automatikus"), std::string::npos) << note;
    }
  }
}

TEST_F(WebMail, AStoredFileWithoutEmailLeavesItEmptyAMailboxMailTakesTheSender) {
  const std::string mail = edit(fixtureMail("order_plain.eml"), "Vevő e-mail: kiss.anna@example.hu", "Vevő e-mail: nincs");
  ASSERT_TRUE(takeFile(mail));
  EXPECT_EQ(str(partner(9345678).at("PMAIL")), "");
  ASSERT_TRUE(take(edit(edit(mail, "P 2002", "P 2003"), "12345678", "5")));
  EXPECT_EQ(str(partner(7000005).at("PMAIL")), "rendeles@webshop.example");
}

TEST_F(WebMail, TheIdentifierChecksEveryHeaderAndAnEmptyOneNeverMatches) {
  // An old order of the same identifier, with 150 newer ones after it; and blank identifiers.
  std::vector<Row> rows{{{"RRENDSZAM", Value::number(2024100001)}, {"RVRENDSZAM", Value("W1001")}}};
  for (int k = 2; k <= 151; ++k) rows.push_back({{"RRENDSZAM", Value::number(2024100000 + k)}, {"RVRENDSZAM", Value("")}});
  seedTable("rendfej", rows);
  const std::string mail = fixtureMail("order_html.eml");
  EXPECT_FALSE(take(mail));
  EXPECT_EQ(headers().size(), 151u);
  EXPECT_EQ(prints, 0);
  EXPECT_EQ(partnerCount(), 0);
  EXPECT_TRUE(boxes.empty());
  // Without an identifier the mail is an order of its own.
  EXPECT_TRUE(take(edit(mail, "azonosító: <b>W 1001</b>", "azonosító: <b></b>")));
  EXPECT_EQ(headers().size(), 152u);

  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  const Value blank = Value::array(std::vector<Value>(20, Value("")));
  EXPECT_FALSE(NOPARENDVOLT(blank));
  blank.asArray()->at(5) = Value("W1001");
  // One check through the order on the reference, over 152 headers; the figure is reported.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(NOPARENDVOLT(blank));
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  RecordProperty("duplicate_check_ms", std::to_string(ms));
  blank.asArray()->at(5) = Value("W100");
  EXPECT_FALSE(NOPARENDVOLT(blank));
  // A deleted order still took its mail.
  seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value::number(2024100999)}, {"RVRENDSZAM", Value("DEL1")}}}, true);
  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  blank.asArray()->at(5) = Value("DEL1");
  EXPECT_TRUE(NOPARENDVOLT(blank));
}

TEST_F(WebMail, MailsThatMakeNoOrderAreKeptAndNamed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    bool save;
    const char* folder;  // where the copy is kept
    const char* message;
  } cases[] = {
      {"no date", {{"érkezett: 2025.03.05.", "érkezett: tegnap"}}, false, "MAILEGYEB",
       "A rendelés dátuma nem megálapítható !|A levélből nem készült rendelés: rendeles@webshop.example (Új megrendelés)"
       "|Megőrzött másolat: mailegyeb\\0305100000_01"},
      {"a year before 2008, saved", {{"érkezett: 2025.03.05.", "érkezett: 2007.03.05."}}, true, "MAILMENT",
       "A rendelés dátuma nem megálapítható !|A levélből nem készült rendelés: rendeles@webshop.example (Új megrendelés)"
       "|Megőrzött másolat: mailment\\0305100000_01"},
      {"an item row without its article code", {{"<td>22001002</td>", "<td>220010022200100222001</td>"}}, false,
       "MAILEGYEB", "Cikkszám nélküli tétel a levélben !|A levélből"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"MAILMENT", "MAILEGYEB"}) {
      fs::remove_all(data_ / f);
      fs::create_directories(data_ / f);
    }
    boxes.clear();
    std::string mail = fixtureMail("order_html.eml");
    for (const auto& [from, to] : c.edits) mail = edit(mail, from, to);
    EXPECT_FALSE(take(mail, c.save));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(c.message, 0), 0u) << boxes[0];
    EXPECT_EQ(copies(c.folder), std::vector<std::string>{"0305100000_01.eml"});
    EXPECT_TRUE(headers().empty());
    EXPECT_EQ(itemCount(), 0);
  }
  // A stored file is itself the copy: named, left where it is.
  boxes.clear();
  EXPECT_FALSE(takeFile(edit(fixtureMail("order_plain.eml"), "érkezett: 2025", "érkezett: x"), "MailOlv/bad.eml"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("A levélből nem készült rendelés: mailolv/bad.eml"), std::string::npos) << boxes[0];
  EXPECT_TRUE(fs::exists(data_ / "MailOlv" / "bad.eml"));
}

// Within an intake run the faults go to the run's report, no box per mail; the missing order
// date keeps its own message even there.
TEST_F(WebMail, AnIntakeRunCollectsTheFaultsAndOnlyTheDateHasItsBox) {
  rt::PrivateScope run;
  const Value faults = run.declare(sales::order_intake::kMailFaults, Value::array());
  for (const char* f : {"MAILMENT", "MAILEGYEB"}) fs::create_directories(data_ / f);
  EXPECT_FALSE(take(edit(fixtureMail("order_html.eml"), "<td>22001002</td>", "<td>220010022200100222001</td>")));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(faults.asArray()->size(), 1u);
  EXPECT_EQ(faults.asArray()->at(1).stringOr(""), "Cikkszám nélküli tétel a levélben !");
  EXPECT_EQ(copies("MAILEGYEB").size(), 1u);  // still kept

  faults.asArray()->items.clear();
  EXPECT_FALSE(take(edit(fixtureMail("order_html.eml"), "érkezett: 2025.03.05.", "érkezett: tegnap")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("A rendelés dátuma nem megálapítható !", 0), 0u) << boxes[0];
  EXPECT_TRUE(faults.asArray()->items.empty());
  EXPECT_TRUE(headers().empty());
}

TEST_F(WebMail, AnOtherMailIsSavedAsOtherAndMakesNothing) {
  fs::create_directories(data_ / "MAILEGYEB");
  EXPECT_FALSE(take("Subject: hello\r\n\r\nKöszönöm a megrendelést, de 2025.03.05. nem jó.\r\n", true));
  EXPECT_EQ(copies("MAILEGYEB"), std::vector<std::string>{"0305100000_01.eml"});
  EXPECT_EQ(prints, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(headers().empty());
}

TEST_F(WebMail, CopyNamesTakenWithinTheSecondGoOnPastZ) {
  fs::create_directories(data_ / "MAILEGYEB");
  std::ofstream(data_ / "MAILEGYEB" / "0305100000_07.eml") << "x";
  for (char c = 'a'; c <= 'z'; ++c) std::ofstream(data_ / "MAILEGYEB" / (std::string("0305100000_07") + c + ".eml")) << "x";
  for (int k = 0; k < 2; ++k) EXPECT_FALSE(RENDMFELDF1(mailRecord("other mail text"), true, "MAILMENT", "MAILEGYEB", 7, Value()));
  const auto got = copies("MAILEGYEB");
  EXPECT_EQ(got.size(), 29u);
  EXPECT_NE(std::find(got.begin(), got.end(), "0305100000_07z1.eml"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "0305100000_07z2.eml"), got.end());
  std::string text;
  ASSERT_TRUE(rt::readFile((data_ / "MAILEGYEB" / "0305100000_07z1.eml").string(), text));
  EXPECT_EQ(text, "other mail text");
}

TEST_F(WebMail, TooShortArgumentsDoNothing) {
  EXPECT_FALSE(RENDMFELDF1(Value("a.em"), false, "", "", 1, Value()));
  EXPECT_FALSE(RENDMFELDF1(Value::array({Value("x"), Value("y")}), true, "MAILMENT", "MAILEGYEB", 1, Value()));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(fs::exists(data_ / "MAILEGYEB"));
}

TEST_F(WebMail, TheWaitWindowShowsTheCopyAndTheOrderDate) {
  fs::create_directories(data_ / "MAILMENT");
  auto caption = fakeObj();
  ASSERT_TRUE(RENDMFELDF1(mailRecord(fixtureMail("order_html.eml")), true, "MAILMENT", "MAILEGYEB", 3, val(caption)));
  EXPECT_EQ(caption->members["CAPTION"].stringOr(""), "MAILMENT\\0305100000_03  2025.03.05");
}

TEST(WebMailTexts, SzovvagCases) {
  struct Case {
    const char* marker;
    const char* text;
    long start, len;
    const char* want;
    long found;
  } cases[] = {
      {"azonosító:", "Rendelési azonosító: W 1<br/>\r\nx", 0, 50, "W 1", 12},
      {"azonosító:", "azonosító:  W", 0, 5, " W", 2},   // one blank skipped, not two
      {"hiányzó:", "semmi", 0, 10, "", 0},
      {"e-mail:", "e-mail: nincs\r\n", 0, 40, "", 2},
      {"e-mail:", "e-mail: a@b.hu\r\n", 0, 40, "a@b.hu", 2},
      {"telefonszám:", "telefonszám: nincs\r\n", 0, 15, "", 2},
      {"\r\n", "első\r\nmásodik\r\nharmadik", 0, 40, "második", 5},
      {"\r\n", "első\r\nmásodik\r\nharmadik", 8, 40, "harmadik", 14},
      {"érkezett:", "érkezett:\r\n2025.03.05", 0, 20, "2025.03.05", 1},  // a value on the next line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    long found = -1;
    EXPECT_EQ(SZOVVAG(c.marker, c.text, c.start, c.len, &found), c.want);
    EXPECT_EQ(found, c.found);
  }
}

// Quoted-printable as RFC 2045 writes the Hungarian letters of ISO 8859-2 / Windows 1250, and
// its soft line breaks; other codes stay as they are.
TEST(WebMailTexts, FromUnicodeDecodesTheHungarianLettersAndSoftBreaks) {
  EXPECT_EQ(FROM_UNICODE("=E1=C1=E9=C9=ED=CD=F3=D3=F6=D6=F5=D5=FA=DA=FC=DC=FB=DB"), "áÁéÉíÍóÓöÖőŐúÚüÜűŰ");
  EXPECT_EQ(FROM_UNICODE("Sz=E1ml=E1z=E1si adat=\r\nok"), "Számlázási adatok");
  EXPECT_EQ(FROM_UNICODE("a=3Db =20"), "a=3Db =20");
  EXPECT_EQ(FROM_UNICODE(""), "");
  // The fixture encoded by an RFC 2045 encoder decodes to the plain one's body.
  const std::string qp = fixtureMail("order_plain_qp.eml"), plain = fixtureMail("order_plain.eml");
  const auto body = [](const std::string& m) { return m.substr(m.find("\r\n\r\n")); };
  EXPECT_EQ(FROM_UNICODE(body(qp)), body(plain));
}

}  // namespace
}  // namespace vab::testing
