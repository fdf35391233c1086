// The check of an invoice's data XML before its first official print: the issue date question
// in each language, the schema check with its error list, the address check where the schema
// cannot be used; the amount comparison of a sent document with the stored invoice; the check
// reached from the official print.
#include "tax/online/invoice_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "sales/invoice_print/official_print.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

const std::string kValid =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">\n"
    " <invoiceAnnulment>\n  <annulmentReference>A1</annulmentReference>\n"
    "  <annulmentTimestamp>2026-11-17T09:00:00.000Z</annulmentTimestamp>\n"
    "  <annulmentCode>ERRATIC_DATA</annulmentCode>\n  <annulmentReason>x</annulmentReason>\n"
    " </invoiceAnnulment>\n</Invoice>";
const std::string kInvalid =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns=\"http://schemas.nav.gov.hu/OSA/1.0/data\">\n"
    " <invoiceExchange><wrongElement/></invoiceExchange>\n</Invoice>";

// The parties' elements in the order of the invoice data document.
std::string parties(const std::string& sellerTax, const std::string& buyerTax, const std::string& buyerPostal) {
  auto address = [](const std::string& postal, const std::string& city) {
    return "<simpleAddress><countryCode>HU</countryCode><postalCode>" + postal + "</postalCode><city>" + city +
           "</city><additionalAddressDetail>Fő utca 1.</additionalAddressDetail></simpleAddress>";
  };
  std::string xml = "<Invoice><supplierInfo><supplierTaxNumber><taxpayerId>" + sellerTax +
                    "</taxpayerId><vatCode>2</vatCode></supplierTaxNumber><supplierName>Eladó Kft.</supplierName>"
                    "<supplierAddress>" + address("1111", "Budapest") + "</supplierAddress></supplierInfo><customerInfo>";
  if (!buyerTax.empty())
    xml += "<customerTaxNumber><taxpayerId>" + buyerTax + "</taxpayerId></customerTaxNumber>";
  return xml + "<customerName>Vevő Bt.</customerName><customerAddress>" + address(buyerPostal, "Győr") +
         "</customerAddress></customerInfo></Invoice>";
}

class TaxInvoiceCheck : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    openDataDir();
    tax::invoice_check_detail::reset();
    rt::clock::setFixedLocal(2026, 11, 17, 10);
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      letters.push_back(a[5].stringOr(""));
      captions.push_back(a[4].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MEDIT", [this](rt::Args a) {
      lists.push_back(a[1].stringOr(""));
      titles.push_back(a[3].stringOr(""));
      EXPECT_FALSE(a[4].logicalOr(true));  // read-only
      return a[1];
    });
    rt::registerFunction("ONLSZLAJEL", [this](rt::Args a) {
      built.push_back(a[1].stringOr(""));
      stamps.push_back(a[3].stringOr(""));
      // The header is current while the document is built: its date is what goes in.
      const Value d = table::workAreas().currentArea()->fieldGet(3);
      builtWithDate.push_back(d.isDate() ? d.asDate().dtos() : "");
      table::workAreas().select(1);
      rt::writeFileAtomic(tax::exchangePath("xmlkuld/" + a[1].stringOr("") + ".xml"), document);
      return Value();
    });
  }
  void TearDown() override {
    tax::invoice_check_detail::reset();
    tax::invoice_check_detail::setSchemaLoads({});
    rt::publics::set("R_Nyelv", 1);
    rt::clock::setFixed(std::nullopt);
    TaxLogTest::TearDown();
  }
  // The invoice "A1" dated `daysBack` before today, current in its header table.
  void invoice(int daysBack, double total = 1270) {
    appendRecord("szlafej", std::vector<std::pair<const char*, Value>>{
                                {"SZAMLSZAM", Value("A1")},
                                {"SZAMLDAT", Value(rt::clock::today() + (-daysBack))},
                                {"FIZETOKOD", Value(2)},
                                {"SZOSSZEG", Value(total, 2)}});
  }
  rt::Date headerDate() {
    const Value d = table::workAreas().currentArea()->fieldGet(3);
    return d.isDate() ? d.asDate() : rt::Date();
  }
  void clear() {
    messages.clear();
    letters.clear();
    captions.clear();
    lists.clear();
    titles.clear();
    built.clear();
    builtWithDate.clear();
  }

  std::string answer, document = kValid;
  std::vector<std::string> letters, captions, lists, titles, built, stamps, builtWithDate;
};

TEST_F(TaxInvoiceCheck, TheIssueDateIsTodayOnlyOnTheClerksYes) {
  const std::string today = rt::clock::today().dtos(), yesterday = (rt::clock::today() + (-1)).dtos();
  struct Case {
    const char* what;
    int language;
    int daysBack;
    const char* answer;
    bool asked, result;
    std::string dateAfter;
  } cases[] = {
      {"dated today: no question", 1, 0, "", false, true, today},
      {"yes", 1, 1, "I", true, true, today},
      {"a late submission keeps its date", 1, 1, "P", true, true, yesterday},
      {"no", 1, 1, "N", true, false, yesterday},
      {"Esc", 1, 1, " ", true, false, yesterday},
      {"German yes", 2, 1, "J", true, true, today},
      {"German P", 2, 1, "P", true, true, yesterday},
      {"German: a Hungarian-only letter is no yes", 2, 1, "Y", true, false, yesterday},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("R_Nyelv", c.language);
    clear();
    invoice(c.daysBack);
    answer = c.answer;
    EXPECT_EQ(tax::ONLSZLAELL(), c.result);
    EXPECT_EQ(messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(messages[0], "A számla kiállítás dátuma csak a mai nap lehet !|Módosíttatja a programmal ?");
      EXPECT_EQ(letters[0], "INP");
      EXPECT_EQ(captions[0], "Pótlólagos beküldés");
    }
    EXPECT_EQ(headerDate().dtos(), c.dateAfter);
    // A refused invoice is not built; an accepted one with the date it keeps.
    EXPECT_EQ(built, c.result ? std::vector<std::string>{"A1"} : std::vector<std::string>{});
    if (c.result) {
      EXPECT_EQ(builtWithDate[0], c.dateAfter);
    }
    EXPECT_TRUE(lists.empty());
  }
  ASSERT_FALSE(stamps.empty());
  EXPECT_EQ(stamps[0].size(), 24u);
  EXPECT_EQ(stamps[0].substr(0, 11), "2026-11-17T");
  EXPECT_EQ(stamps[0].substr(19), ".000Z");
}

TEST_F(TaxInvoiceCheck, AnInvalidDocumentIsListedAndNotPrinted) {
  invoice(0);
  document = kInvalid;
  EXPECT_FALSE(tax::ONLSZLAELL());
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Számla xml hibalista");
  EXPECT_NE(lists[0].find("wrongElement"), std::string::npos) << lists[0];
  std::string saved;
  ASSERT_TRUE(rt::readFile(tax::exchangePath("xmlkuld/A1.hiba"), saved));
  EXPECT_EQ(saved, lists[0]);
  // Made valid: printed, the old list gone; no failure ever switches the check off.
  clear();
  document = kValid;
  EXPECT_TRUE(tax::ONLSZLAELL());
  EXPECT_TRUE(lists.empty());
  EXPECT_FALSE(fs::exists(tax::exchangePath("xmlkuld/A1.hiba")));
  EXPECT_FALSE(fs::exists(data_ / "Xml2XsdN.TXT"));
  // A document that never came about is no checked one.
  rt::unregisterFunction("ONLSZLAJEL");
  clear();
  EXPECT_FALSE(tax::ONLSZLAELL());
  EXPECT_FALSE(fs::exists(tax::exchangePath("xmlkuld/A1.xml")));
}

TEST_F(TaxInvoiceCheck, WithoutTheSchemaTheAddressCheckDecides) {
  invoice(0);
  int loads = 0;
  tax::invoice_check_detail::setSchemaLoads([&] { return ++loads, false; });
  document = parties("12345678", "87654321", "9021");
  EXPECT_TRUE(tax::ONLSZLAELL());
  EXPECT_EQ(loads, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "A számla xml ellenőrzést végző elem(ek) hiányoznak:|invoiceData.xsd");
  // The next invoice: no second message, the address check again; a wrong address stops it.
  clear();
  document = parties("1234567", "87654321", "9021");
  EXPECT_FALSE(tax::ONLSZLAELL());
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "A1 xml hibalista");
  EXPECT_EQ(lists[0], "Eladó adószám hiba : 1234567");

  // The marker switches the schema check off without asking for the schema.
  tax::invoice_check_detail::reset();
  tax::invoice_check_detail::setSchemaLoads([&] { return ++loads, true; });
  rt::writeFileAtomic((data_ / "Xml2XsdN.TXT").string(), "");
  clear();
  document = kValid;  // no address in it: the address check refuses it
  EXPECT_FALSE(tax::ONLSZLAELL());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(titles, std::vector<std::string>{"A1 xml hibalista"});
}

TEST_F(TaxInvoiceCheck, TheAddressLines) {
  invoice(0);
  struct Case {
    std::string xml, list;
  } cases[] = {
      {parties("12345678", "87654321", "9021"), ""},
      {parties("12345678", "87654321", "902"), "Vevő ir.szám hiba : 902"},
      {parties("12345678", "87654321", "0999"), "Vevő ir.szám hiba : 0999"},
      // Without the buyer's tax number its elements are searched from the 10th character: the
      // seller's are found again and pass.
      {parties("12345678", "", "9021"), "Vevő adószám hiba : "},
      {"<Invoice/>", "Eladó adószám hiba : \r\nEladó országkód hiba : \r\nEladó ir.szám hiba : \r\n"
                     "Eladó település hiba : \r\nEladó cím hiba : \r\nVevő adószám hiba : \r\n"
                     "Vevő országkód hiba : \r\nVevő ir.szám hiba : \r\nVevő település hiba : \r\nVevő cím hiba : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    clear();
    document = c.xml;
    EXPECT_EQ(tax::OSXMLELL(), c.list.empty());
    EXPECT_EQ(lists, c.list.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.list});
  }
}

TEST_F(TaxInvoiceCheck, TheAmountDifferenceList) {
  // Two lines stored 100 and 200; the stand-in net value is the unit price.
  rt::registerFunction("OSNETAR", [](rt::Args) { return table::workAreas().currentArea()->fieldGet(5); });
  seedTable("szlatet", std::vector<std::vector<std::pair<const char*, Value>>>{
                           {{"SZAMLSZM", Value("A1")}, {"TETSZ", Value(1)}, {"ELMENNY", Value(1)}, {"ELEGYSAR", Value(100)}},
                           {{"SZAMLSZM", Value("A1")}, {"TETSZ", Value(2)}, {"ELMENNY", Value(0)}, {"ELEGYSAR", Value(50)}},
                           {{"SZAMLSZM", Value("A1")}, {"TETSZ", Value(3)}, {"ELMENNY", Value(2)}, {"ELEGYSAR", Value(200)}},
                           {{"SZAMLSZM", Value("A2")}, {"TETSZ", Value(1)}, {"ELMENNY", Value(1)}, {"ELEGYSAR", Value(999)}}});
  invoice(0, 1270);
  tax::DIRSTRUELL();
  const std::string pad(60, ' ');
  auto doc = [&](const std::vector<std::string>& lines, const std::string& gross) {
    std::string x = "<Invoice>";
    for (const auto& l : lines)
      x += "<line><lineNetAmountData><lineNetAmount>" + l + "</lineNetAmount><lineNetAmountHUF>" + l +
           "</lineNetAmountHUF></lineNetAmountData>" + pad + "</line>";
    return x + "<summaryGrossData><invoiceGrossAmount>" + gross + "</invoiceGrossAmount><invoiceGrossAmountHUF>" +
           gross + "</invoiceGrossAmountHUF></summaryGrossData></Invoice>";
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* gross;
    std::string list;  // "" no list
  } cases[] = {
      {"the same", {"100", "200"}, "1270", ""},
      {"a difference of 1 is none", {"101", "199"}, "1270", ""},
      {"101.5 is one", {"101.5", "200"}, "1270", "1\t100\t101.50\t\r\n3\t200\t200\t\r\n"},
      {"signs do not count on lines", {"-100", "-200"}, "-1270", ""},
      {"a smaller total is none", {"100", "200"}, "1000", ""},
      {"a larger total is one", {"100", "200"}, "1272", "0\t1270\t1272\t\r\n1\t100\t100\t\r\n3\t200\t200\t\r\n"},
      {"one more line alone makes no list", {"100", "200", "-30"}, "1270", ""},
      {"with another difference it ends the list", {"100", "205", "-30"}, "1270",
       "1\t100\t100\t\r\n3\t200\t205\t\r\n999\t0\t-30\t\r\n"},
  };
  const std::string list = tax::exchangePath("xmlkuld/A1.txt");
  int errors = 0, expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(list);
    rt::writeFileAtomic(tax::exchangePath("xmlkuld/A1.xml"), doc(c.lines, c.gross));
    tax::SZLAXMLUTOELL(Value::array({Value::array({Value("A1")})}));
    tax::SZLAXMLFELD(Value("A1"), errors);
    expected += c.list.empty() ? 0 : 1;
    EXPECT_EQ(errors, expected);
    std::string got;
    EXPECT_EQ(rt::readFile(list, got), !c.list.empty());
    // Numbers as the number-to-text conversion writes them, right-aligned: compared trimmed.
    std::string squeezed;
    for (char ch : got)
      if (ch != ' ') squeezed += ch;
    EXPECT_EQ(squeezed, c.list);
  }
  // Line 1 stored at 1.39 and sent as 2.39 differs by 1 (1.0000000000000002 in doubles): none.
  rt::registerFunction("OSNETAR", [](rt::Args) {
    table::WorkArea* a = table::workAreas().currentArea();
    return a->fieldGet("TETSZ").numberOr(0) == 1 ? Value::number(1.39, 2) : a->fieldGet(5);
  });
  fs::remove(list);
  rt::writeFileAtomic(tax::exchangePath("xmlkuld/A1.xml"), doc({"2.39", "200"}, "1270"));
  tax::SZLAXMLUTOELL(Value::array({Value::array({Value("A1")})}));
  tax::SZLAXMLFELD(Value("A1"), errors);
  EXPECT_EQ(errors, expected);
  EXPECT_FALSE(fs::exists(list));
  // No document, or an invoice not stored: nothing.
  errors = 0;
  tax::SZLAXMLFELD(Value("A9"), errors);
  rt::writeFileAtomic(tax::exchangePath("xmlkuld/A3.xml"), doc({"1"}, "5000"));
  tax::SZLAXMLFELD(Value("A3"), errors);
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(fs::exists(tax::exchangePath("xmlkuld/A3.txt")));
}

TEST_F(TaxInvoiceCheck, TheOfficialPrintIsRefusedForAnInvalidDocument) {
  appendRecord("partner", std::vector<std::pair<const char*, Value>>{
                              {"PSZAM", Value(2)}, {"PNEV", Value("Adós Kft.")}, {"PORSZ", Value("HU")}, {"PADO", Value("12345678-2-42")}});
  rt::registerFunction("ONLSZLADAT", [](rt::Args) { return Value(rt::Date::fromYmd(2018, 7, 1)); });
  rt::registerFunction("ONLSZLAKELL", [](rt::Args) { return Value(true); });
  rt::registerFunction("SZLAOSSZR", [](rt::Args a) { return Value::number(a[2].logicalOr(false) ? 1000 : 1270); });
  int registered = 0;
  rt::registerFunction("ONLSZLABEJEGYZ", [&](rt::Args) { return ++registered, Value(); });
  invoice(0);
  document = kInvalid;
  Value pos;
  EXPECT_EQ(sales::SZLANYTIP(pos, Value(true)), 1);  // a test print only
  EXPECT_EQ(titles, std::vector<std::string>{"Számla xml hibalista"});
  EXPECT_EQ(built, std::vector<std::string>{"A1"});
  EXPECT_EQ(registered, 0);
  // Valid: the official print goes on and the invoice is registered for the report.
  clear();
  document = kValid;
  EXPECT_EQ(sales::SZLANYTIP(pos, Value(true)), 2);
  EXPECT_EQ(registered, 1);
  EXPECT_TRUE(titles.empty());
}

}  // namespace
}  // namespace vab::testing
