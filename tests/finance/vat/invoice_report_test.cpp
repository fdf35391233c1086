// The cash-invoice report for the form-filling program: pages of at most 30 invoices of one date
// and one site character, the identifiers of page and row, whole-unit amounts; the collection of
// a period's cash-paid invoices with their kinds, referenced numbers, buyers and currencies; the
// whole file byte for byte; the marker file's folder and form program, started with one argument
// in its own folder and never through a command interpreter; a file that cannot be written.
#include "finance/vat/invoice_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QString>
#include <QXmlStreamReader>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "test_paths.h"

namespace vab::finance::vat {
namespace {

namespace fs = std::filesystem;
using rt::Value;

std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The identifier → content pairs of the mezo lines, in order.
std::vector<std::pair<std::string, std::string>> fields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  static const std::regex line("      <mezo eazon=\"([0-9A-Z]+)\">([^<]*)</mezo>\r\n");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
    out.emplace_back((*it)[1].str(), (*it)[2].str());
  return out;
}

std::string valueOf(const std::string& text, const std::string& id) {
  for (const auto& [k, v] : fields(text))
    if (k == id) return v;
  return "<missing>";
}

bool hasId(const std::string& text, const std::string& id) { return valueOf(text, id) != "<missing>"; }

std::string pad4(int n) {
  const std::string s = std::to_string(n);
  return std::string(4 - s.size(), '0') + s;
}

InvoiceReportRow row(const std::string& number, rt::Date date, const std::string& kind = "NOR", double gross = 100) {
  return {number, date, kind, "", "Vevő", "1111 Budapest, Fő utca 1", "HUF", gross};
}

class SzlaRepTest : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::publics::set("FelhNev", Value("Próba Kft."));
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(answer);
    });
    rt::registerFunction("MOZIZ", [this](rt::Args a) {
      if (a[1].isNumeric()) progress = a[1].asInt();
      return Value(false);
    });
    rt::registerFunction("GENLEV", [this](rt::Args) {
      if (period.empty()) return Value::array();
      return Value::array({Value::array({Value(period[0]), Value(period[1])})});
    });
    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    period = {rt::Date::fromYmd(2024, 5, 1), rt::Date::fromYmd(2024, 5, 31)};
  }

  void sites(const std::vector<std::vector<Value>>& rows) {
    makeTable("TPHELY", "tphely",
              {{"TPSZAM", 'N', 3, 0}, {"TPNEV", 'C', 30, 0}, {"TPCEGNEV", 'C', 50, 0}, {"TPCIM", 'C', 50, 0}, {"TPPOSTCIM", 'C', 50, 0},
               {"TPTELEFON", 'C', 30, 0}, {"TPADOSZAM", 'N', 11, 0}, {"TPBANKSZ", 'C', 34, 0}, {"TPUGYINT", 'C', 30, 0}},
              {"TPSZAM"}, rows);
  }
  void partners(const std::vector<std::vector<Value>>& rows) {
    makeTable("PARTNER", "partner",
              {{"PSZAM", 'N', 4, 0}, {"PNEV", 'C', 60, 0}, {"PRNEV", 'C', 20, 0}, {"PORSZ", 'C', 3, 0}, {"PMEGYE", 'C', 2, 0},
               {"PCIM", 'C', 60, 0}, {"PSZCIM", 'C', 60, 0}, {"PTEL", 'C', 30, 0}, {"PKSH", 'C', 10, 0}, {"PADO", 'C', 15, 0}},
              {"PSZAM"}, rows);
  }
  struct Inv {
    const char* number;
    rt::Date done, dated;
    int payer;
    const char* reference;
    const char* mode;
    double gross;
    const char* note = "";
    const char* currency = "";
    double currencyGross = 0;
    const char* cashCustomer = "";
  };
  void invoices(const std::vector<Inv>& list) {
    std::vector<std::vector<Value>> rows;
    for (const Inv& i : list) {
      std::vector<Value> r(24);
      r[0] = Value(i.number);
      r[1] = Value(i.done);
      r[2] = Value(i.dated);
      r[5] = Value(i.payer);
      r[6] = Value(i.reference);
      r[9] = Value(i.mode);
      r[11] = Value::number(i.gross, 2);
      r[16] = Value(i.note);
      r[18] = Value(i.currency);
      r[20] = Value::number(i.currencyGross, 2);
      r[23] = Value(i.cashCustomer);
      rows.push_back(r);
    }
    makeTable("SZLAFEJ", "szlafej",
              {{"SZAMLSZAM", 'C', 10, 0}, {"SZALLDAT", 'D', 8, 0}, {"SZAMLDAT", 'D', 8, 0}, {"FIZHAT", 'D', 8, 0},
               {"VEVOKOD", 'N', 4, 0},    {"FIZETOKOD", 'N', 4, 0}, {"VRENDSZAM", 'C', 20, 0}, {"SZBANK", 'C', 15, 0},
               {"SZBANKSZ", 'C', 34, 0},  {"FIZETMOD", 'C', 3, 0},  {"UTFIZDAT", 'D', 8, 0},  {"SZOSSZEG", 'N', 14, 2},
               {"LKESZ", 'N', 1, 0},      {"ROGZKOD", 'N', 3, 0},   {"ROGZDAT", 'D', 8, 0},   {"UTALANDO", 'N', 14, 2},
               {"SZMEGJ", 'C', 60, 0},    {"PUTELJDAT", 'D', 8, 0}, {"DEVNEM", 'C', 3, 0},    {"DEVSZORZ", 'N', 9, 5},
               {"DEVOSSZEG", 'N', 12, 2}, {"RENDSZAM", 'N', 10, 0}, {"KTELEPKOD", 'N', 2, 0}, {"SZKPVEVO", 'C', 30, 0}},
              {"SZAMLSZAM"}, rows);
    rt::publics::set("nSzDevPos", Value(19));
  }
  // The usual firm: site 1 with a name that holds a placeholder word, no clerk.
  void firm() {
    sites({{Value(1), Value("Központ"), Value("TELEFON & Társa Kft."), Value("1051 Budapest, Nádor utca 12."),
            Value("1245 Budapest, Pf. 1000"), Value("06-1-234-5678"), Value::number(12345678242.0, 0), Value(""), Value("")}});
    partners({{Value(1), Value("Vevő Kft."), Value(), Value("H"), Value(), Value("Budapest|1111|Fő utca 1.")},
              {Value(2), Value("Cím Nélküli Bt."), Value(), Value("H"), Value(), Value("")}});
  }
  fs::path reportPath(const char* name = "PTGSZ_20240501_20240531.xml") const { return fs::path(root_) / name; }

  std::vector<std::string> messages;
  std::string answer = "N";
  int progress = 0;
  std::vector<rt::Date> period;
};

// ---- pages ---------------------------------------------------------------------------------

TEST_F(SzlaRepTest, PagesBreakAtThirtyAndAtEachDateAndSite) {
  const rt::Date d1 = rt::Date::fromYmd(2024, 5, 2), d2 = rt::Date::fromYmd(2024, 5, 3), d3 = rt::Date::fromYmd(2024, 5, 6);
  auto same = [](int n, rt::Date d, const char* site = "1") {
    std::vector<InvoiceReportRow> out;
    for (int i = 1; i <= n; ++i) out.push_back(row(std::string("2024") + site + std::to_string(10000 + i), d));
    return out;
  };
  auto join = [](std::vector<std::vector<InvoiceReportRow>> parts) {
    std::vector<InvoiceReportRow> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* what;
    std::vector<InvoiceReportRow> rows;
    int pages;
    std::vector<std::string> dates;  // DATUM of each page's header
  };
  const Case cases[] = {
      {"one", same(1, d1), 1, {"20240502"}},
      {"thirty of a date", same(30, d1), 1, {"20240502"}},
      {"thirty-one of a date", same(31, d1), 2, {"20240502", "20240502"}},
      {"sixty: a full last page", same(60, d1), 2, {"20240502", "20240502"}},
      {"three dates, a few each", join({same(2, d1), same(3, d2), same(1, d3)}), 3, {"20240502", "20240503", "20240506"}},
      {"one date, two site characters", join({same(2, d1, "1"), same(2, d1, "2")}), 2, {"20240502", "20240502"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int pages = -1;
    const std::string text = SZLAJELTET(c.rows, pages, {"Cég", "", "12345678242", "", "", ""}, {"Bolt", {"1051", "Budapest", "Nádor", "12.", "utca"}});
    EXPECT_EQ(pages, c.pages);
    std::vector<std::string> dates;
    for (int p = 1; hasId(text, "0B" + pad4(p) + "B001A"); ++p) dates.push_back(valueOf(text, "0B" + pad4(p) + "B001A"));
    EXPECT_EQ(dates, c.dates);
    // Every invoice once, six lines each (ordinary invoices).
    EXPECT_EQ(fields(text).size(), c.rows.size() * 6 + static_cast<size_t>(c.pages) * 10);
  }
  // The 31st invoice opens page 2 as its row 1.
  int pages = 0;
  const std::string text = SZLAJELTET(same(31, d1), pages, {}, {});
  EXPECT_EQ(valueOf(text, "0B0001C0030AA"), "2024110030");
  EXPECT_EQ(valueOf(text, "0B0002C0001AA"), "2024110031");
  EXPECT_EQ(valueOf(text, "0B0002B002A"), "2");
  EXPECT_FALSE(hasId(text, "0B0002C0002AA"));
  // Headers of all pages come first, then the lines.
  EXPECT_LT(text.find("0B0002B001A"), text.find("0B0001C0001AA"));
}

TEST_F(SzlaRepTest, IdentifiersCarryPageAndRowAndValuesGoInUnchanged) {
  const rt::Date d = rt::Date::fromYmd(2024, 5, 2);
  std::vector<InvoiceReportRow> rows;
  for (int i = 1; i <= 11 * 30 + 6; ++i) rows.push_back(row("20241" + std::to_string(10000 + i), d));
  // The seventh invoice of page 12: a corrective invoice whose note named no number, a buyer
  // whose name holds the placeholder words, a foreign-currency credit of -12.5.
  rows.push_back({"2024110337", d, "MN", "", "DEV BRUTTO SZLASZAM Kft.", "", "EUR", -12.5});
  rows.push_back({"2024110338", d, "SZN", "2024110001", "Vevő", "1111 Budapest, Fő utca 1", "EUR", 12.49});
  rows.push_back({"2024110339", d, "ESN", "2024110002", "Vevő", "", "HUF", 0.4});
  int pages = 0;
  const std::string text = SZLAJELTET(rows, pages, {"ADOSZAM CEGNEV Kft.", "", "12345678242", "", "", ""},
                                      {"DATUM VAROS", {"1051", "LAP", "Nádor", "12.", "utca"}});
  EXPECT_EQ(pages, 12);
  const std::map<std::string, std::string> want = {
      {"0B0012C0007AA", "2024110337"}, {"0B0012C0007BA", "MN"},  {"0B0012C0007CA", ""},
      {"0B0012C0007DA", "DEV BRUTTO SZLASZAM Kft."},             {"0B0012C0007EA", ""},
      {"0B0012C0007FA", "EUR"},        {"0B0012C0007GA", "-13"}, {"0B0012C0008GA", "12"},
      {"0B0012C0008CA", "2024110001"}, {"0B0012C0009GA", "0"},   {"0B0012B001A", "20240502"},
      {"0B0012B002A", "12"},           {"0B0012B003A", "12345678242"},
      {"0B0012B005A", "DATUM VAROS"},  {"0B0012B006A", "ADOSZAM CEGNEV Kft."},
      {"0B0012B007A", "1051"},         {"0B0012B008A", "LAP"},   {"0B0012B009A", "Nádor"},
      {"0B0012B010A", "utca"},         {"0B0012B011A", "12."},
  };
  for (const auto& [id, value] : want) EXPECT_EQ(valueOf(text, id), value) << id;
  // "ESN" and "NOR" have no referenced-number line; the other kinds have it, empty or not.
  EXPECT_FALSE(hasId(text, "0B0012C0009CA"));
  EXPECT_FALSE(hasId(text, "0B0012C0001CA"));
  // The seven lines of the corrective invoice, in column order.
  std::vector<std::string> ids;
  for (const auto& [id, v] : fields(text))
    if (id.starts_with("0B0012C0007")) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"0B0012C0007AA", "0B0012C0007BA", "0B0012C0007CA", "0B0012C0007DA", "0B0012C0007EA",
                                           "0B0012C0007FA", "0B0012C0007GA"}));
  // Header field 4 does not exist; no header field has a field number of two digits.
  EXPECT_FALSE(hasId(text, "0B0001B004A"));
}

TEST_F(SzlaRepTest, OneShopPerSiteShowsEachSitesPostalAddress) {
  rt::publics::set("FelhNev", Value("Nepomuk Bt."));
  sites({{Value(1), Value("Első"), Value("Nepo"), Value(""), Value("1011 Budapest, Fő utca 1.")},
         {Value(2), Value("Második"), Value("Nepo"), Value(""), Value("6720 Szeged, Kárász utca 5.")}});
  const rt::Date d = rt::Date::fromYmd(2024, 5, 2);
  std::vector<InvoiceReportRow> rows;
  for (int i = 1; i <= 31; ++i) rows.push_back(row("20241" + std::to_string(10000 + i), d));
  rows.push_back(row("2024210001", d));
  int pages = 0;
  const std::string text = SZLAJELTET(rows, pages, {"Nepo", "", "", "", "", ""}, {"Nem ez", {"9999", "Sehol", "", "", ""}});
  EXPECT_EQ(pages, 3);
  // Page 2 began because page 1 was full: still site 1.
  for (const char* p : {"0001", "0002"}) {
    EXPECT_EQ(valueOf(text, std::string("0B") + p + "B007A"), "1011") << p;
    EXPECT_EQ(valueOf(text, std::string("0B") + p + "B008A"), "Budapest") << p;
  }
  EXPECT_EQ(valueOf(text, "0B0003B007A"), "6720");
  EXPECT_EQ(valueOf(text, "0B0003B008A"), "Szeged");
  EXPECT_EQ(valueOf(text, "0B0003B009A"), "Kárász");
  EXPECT_EQ(valueOf(text, "0B0003B011A"), "5.");
  EXPECT_EQ(text.find("Sehol"), std::string::npos) << "the caller's shop block is not used";
}

// ---- the whole report ----------------------------------------------------------------------

// A period of cash invoices of every kind, written byte for byte as the form program reads it.
TEST_F(SzlaRepTest, TheReportFileOfAPeriodEqualsItsFixture) {
  firm();
  const auto d = [](int m, int day) { return rt::Date::fromYmd(2024, m, day); };
  invoices({
      {"2024000005", d(5, 3), d(5, 3), 1, "", "KP", 1000, "S:2024000001 storno"},  // storno mark, no credit note: NOR
      {"2024000001", d(5, 2), d(5, 2), 1, "", "KP", 12700},
      {"2024000002", d(5, 2), d(5, 2), 2, "Jóváírás", "KP", 5000},  // plain credit note: negated
      {"2024000003", d(5, 3), d(5, 3), 1, "Jóváírás", "KPB", -3000, "S:2024000001"},
      {"2024000004", d(5, 3), d(5, 3), 1, "", "KP", 2540, "H:2021000123"},
      {"2024000006", d(5, 31), d(6, 2), 3, "", "KP", 5000, "", "EUR", 12.5, "Kiss Péter, 1234 Falu, Fő u. 1"},
      {"2024000007", d(5, 10), d(5, 10), 1, "", "UT", 999},     // transfer
      {"2024000008", d(5, 10), d(5, 10), 1, "", "AKP", 999},    // "KP" later in the mode is no cash
      {"2024000009", d(4, 30), d(5, 2), 1, "", "KP", 999},      // completed before the period
      {"2024000010", d(6, 1), d(5, 31), 1, "", "KP", 999},      // completed after it
  });
  EXPECT_TRUE(SZLAJELENT());
  const std::string got = fileText(reportPath());
  const std::string want = fileText(fs::path(VAB_TEST_SOURCE_DIR) / "finance/vat/fixtures/PTGSZ_20240501_20240531.xml");
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(got, want);
  EXPECT_TRUE(messages.empty()) << "no marker file: no question";
  EXPECT_EQ(progress, 10) << "every record read advances the progress window";
}

TEST_F(SzlaRepTest, NothingToReportWritesNothing) {
  firm();
  invoices({{"2024000001", rt::Date::fromYmd(2024, 5, 2), rt::Date::fromYmd(2024, 5, 2), 1, "", "KP", 100},
            {"2024000002", rt::Date::fromYmd(2024, 5, 3), rt::Date::fromYmd(2024, 5, 3), 1, "", "UT", 100}});
  struct Case {
    const char* what;
    std::vector<rt::Date> period;
    bool result;
    const char* file;
  };
  const Case cases[] = {
      {"Esc in the period window", {}, false, nullptr},
      {"first day after the last", {rt::Date::fromYmd(2024, 5, 3), rt::Date::fromYmd(2024, 5, 2)}, false, nullptr},
      {"no cash invoice in the period", {rt::Date::fromYmd(2024, 5, 3), rt::Date::fromYmd(2024, 5, 3)}, false, nullptr},
      {"a day of one cash invoice", {rt::Date::fromYmd(2024, 5, 2), rt::Date::fromYmd(2024, 5, 2)}, true, "PTGSZ_20240502_20240502.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    period = c.period;
    EXPECT_EQ(SZLAJELENT(), c.result);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(root_))
      if (e.path().filename().string().starts_with("PTGSZ")) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, c.file ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    EXPECT_TRUE(messages.empty());
  }
  // The report of one day: one page, no clerk line, the page count on page A.
  const std::string text = fileText(reportPath("PTGSZ_20240502_20240502.xml"));
  EXPECT_EQ(valueOf(text, "0A0001D005A"), "1");
  EXPECT_FALSE(hasId(text, "0A0001C027A"));
  EXPECT_EQ(text.find("megjegyzes"), std::string::npos);
}

// Hostile texts in the tables leave the file well-formed, and each reads back as it was stored.
TEST_F(SzlaRepTest, TextsFromTheTablesCannotBreakTheFile) {
  sites({{Value(1), Value("Központ"), Value("<Cég> & \"Társa\" 'Kft'"), Value("1051 Budapest, Nádor utca 12/<b>."),
          Value(""), Value("</mezo>"), Value::number(12345678242.0, 0), Value(""), Value("Kiss & Nagy")}});
  partners({{Value(1), Value("Vevő </mezo><mezo> Kft."), Value(), Value("H"), Value(), Value("Budapest|1111|Fő & <utca> 1.")}});
  invoices({{"2024&<01", rt::Date::fromYmd(2024, 5, 2), rt::Date::fromYmd(2024, 5, 2), 1, "", "KP", 100, "", "E&<"},
            {"2024000002", rt::Date::fromYmd(2024, 5, 2), rt::Date::fromYmd(2024, 5, 2), 1, "", "KP", 100, "", "", 0,
             "A]]>B, 1234 Falu, <Fő> u. 1"}});
  ASSERT_TRUE(SZLAJELENT());
  const std::string text = fileText(reportPath());
  QXmlStreamReader xml(QString::fromStdString(text));
  std::map<std::string, std::string> read;
  std::string id;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QStringLiteral("mezo"))
      id = xml.attributes().value(QStringLiteral("eazon")).toString().toStdString();
    if (xml.isCharacters() && !id.empty()) read[id] += xml.text().toString().toStdString();
    if (xml.isEndElement()) id.clear();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << text;
  const std::map<std::string, std::string> want = {
      {"0A0001C004A", "<Cég> & \"Társa\" 'Kft'"}, {"0A0001C027A", "Kiss & Nagy"},  {"0A0001C028A", "</mezo>"},
      {"0B0001C0001AA", "2024&<01"},             {"0B0001C0001FA", "E&<"},        {"0B0001C0001DA", "Vevő </mezo><mezo> Kft."},
      {"0B0001C0001EA", "1111 Budapest, Fő & <utca> 1."}, {"0B0002C0001DA", "A]]>B,"}, {"0B0002C0001EA", "1234 Falu, <Fő> u. 1"},
  };
  for (const auto& [k, v] : want) EXPECT_EQ(read[k], v) << k;
}

// The firms table stands before the site table; one installation's seat is the site's postal
// address while its shop shows the site address; another reports its sites 1 and 2 only, site by
// site.
TEST_F(SzlaRepTest, FirmDataAndTheInstallationsThatDiffer) {
  sites({{Value(1), Value("Központ"), Value("Telep Kft."), Value("6720 Szeged, Kárász utca 5."), Value("1245 Budapest, Pf. 1000"),
          Value("06-62-123"), Value::number(11111111111.0, 0), Value(""), Value("Ügyintéző")},
         {Value(2), Value("Fiók"), Value("Telep Kft."), Value(""), Value("7621 Pécs, Király utca 2.")}});
  partners({{Value(1), Value("Vevő"), Value(), Value("H"), Value(), Value("")}});
  const rt::Date d2 = rt::Date::fromYmd(2024, 5, 2), d3 = rt::Date::fromYmd(2024, 5, 3);
  invoices({{"2024100001", d3, d3, 1, "", "KP", 100}, {"2024200001", d2, d2, 1, "", "KP", 100}, {"2024300001", d2, d2, 1, "", "KP", 100}});
  struct Case {
    const char* what;
    const char* user;
    bool firms;
    std::map<std::string, std::string> want;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"the firms table", "Próba", true,
       {{"0A0001C004A", "Cégek Zrt."}, {"0A0001C001A", "22222222222"}, {"0A0001C008A", "Győr"}, {"0A0001C028A", "06-96-1"},
        {"0B0001B005A", "Cégek Zrt."}, {"0B0001B008A", "Győr"}, {"0A0001D005A", "3"}},
       {"0A0001C027A"}},
      {"the site table", "Próba", false,
       {{"0A0001C004A", "Telep Kft."}, {"0A0001C001A", "11111111111"}, {"0A0001C008A", "Szeged"}, {"0A0001C027A", "Ügyintéző"},
        {"0B0001B008A", "Szeged"}, {"0B0001C0001AA", "2024200001"}, {"0B0002C0001AA", "2024300001"}, {"0B0003C0001AA", "2024100001"}},
       {}},
      {"seat at the postal address", "RAFU KFT", false,
       {{"0A0001C007A", "1245"}, {"0A0001C019A", "Budapest"}, {"0B0001B007A", "6720"}, {"0B0001B008A", "Szeged"}}, {}},
      {"sites 1 and 2, site by site", "NEPO BT", false,
       {{"0A0001C008A", "Szeged"}, {"0A0001D005A", "2"}, {"0B0001C0001AA", "2024100001"}, {"0B0001B008A", "Budapest"},
        {"0B0002C0001AA", "2024200001"}, {"0B0002B008A", "Pécs"}},
       {"0B0003B001A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::publics::set("FelhNev", Value(c.user));
    if (c.firms) {
      makeTable("CEGEK", "cegek",
                {{"CKOD", 'N', 3, 0}, {"CNEV", 'C', 40, 0}, {"CX", 'C', 5, 0}, {"CCIM", 'C', 50, 0}, {"CY", 'C', 5, 0},
                 {"CTEL", 'C', 20, 0}, {"CADO", 'N', 11, 0}},
                {"CKOD"}, {{Value(1), Value("Cégek Zrt."), Value(), Value("9021 Győr, Baross út 3."), Value(), Value("06-96-1"),
                            Value::number(22222222222.0, 0)}});
    } else {
      rt::publics::release("cegek");
    }
    ASSERT_TRUE(SZLAJELENT());
    const std::string text = fileText(reportPath());
    for (const auto& [k, v] : c.want) EXPECT_EQ(valueOf(text, k), v) << k;
    for (const std::string& k : c.missing) EXPECT_FALSE(hasId(text, k)) << k;
    table::workAreas().closeAll();
  }
}

// The referenced number is read by the tax exports' rule; without it the report says so.
TEST_F(SzlaRepTest, WithoutTheInvoiceNumberRuleNothingIsWritten) {
  firm();
  invoices({{"2024000001", rt::Date::fromYmd(2024, 5, 2), rt::Date::fromYmd(2024, 5, 2), 1, "", "KP", 100}});
  rt::unregisterFunction("SZSZAMKERES");
  EXPECT_FALSE(SZLAJELENT());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("A hivatkozott számlaszám keresése|")) << messages[0];
  EXPECT_FALSE(fs::exists(reportPath()));
}

// ---- the marker file, the form program, the file ---------------------------------------------

class SzlaRepImportTest : public SzlaRepTest {
 protected:
  void SetUp() override {
    SzlaRepTest::SetUp();
    firm();
    invoices({{"2024000001", rt::Date::fromYmd(2024, 5, 2), rt::Date::fromYmd(2024, 5, 2), 1, "", "KP", 100}});
    // The form program's folder, outside the data directory; its stub writes down what it got.
    std::string tmpl = (fs::temp_directory_path() / "vab_formprog_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    programDir = tmpl;
    record = programDir / "got.txt";
    program = programDir / "start form";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > '" << record.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(programDir, ec);
    SzlaRepTest::TearDown();
  }
  void marker(const std::string& text) { std::ofstream(fs::path(root_) / "ABEVPAR.TXT", std::ios::binary) << text; }
  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  fs::path programDir, program, record;
};

TEST_F(SzlaRepImportTest, TheFormProgramGetsTheImportCommandInItsOwnFolder) {
  // A folder whose name a command interpreter would act on.
  const fs::path out = fs::path(root_) / "ki $(touch HACKED) & x;";
  fs::create_directory(out);
  marker("  " + program.string() + "  \r\n" + out.string() + "/\r\n");
  answer = "I";
  EXPECT_TRUE(SZLAJELENT());
  const fs::path report = out / "PTGSZ_20240501_20240531.xml";
  EXPECT_TRUE(fs::exists(report));
  EXPECT_EQ(messages, std::vector<std::string>{"Az adat import indítható ?"});
  EXPECT_EQ(recorded(), (std::vector<std::string>{"1", "cmd:file.import " + report.string(), programDir.string()}));
  EXPECT_FALSE(fs::exists(programDir / "HACKED"));
  EXPECT_FALSE(fs::exists(fs::path(root_) / "HACKED"));
  EXPECT_FALSE(fs::exists(fs::path(root_) / "AFAIMP.BAT"));
  EXPECT_FALSE(fs::exists(programDir / "AFAIMP.BAT"));

  // No: the file stays, nothing runs.
  fs::remove(record);
  answer = "N";
  messages.clear();
  EXPECT_TRUE(SZLAJELENT());
  EXPECT_EQ(messages, std::vector<std::string>{"Az adat import indítható ?"});
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(SzlaRepImportTest, AProgramTheInstallationCannotVouchForIsNotRun) {
  // A program in the data directory (any workstation writes there), and one named relatively.
  const fs::path planted = fs::path(root_) / "planted";
  fs::copy_file(program, planted);
  fs::permissions(planted, fs::perms::owner_all);
  answer = "I";
  for (const std::string& line : {planted.string(), std::string("planted"), std::string("ABEV\\planted")}) {
    SCOPED_TRACE(line);
    messages.clear();
    marker(line + "\r\n");
    EXPECT_TRUE(SZLAJELENT()) << "the file is written all the same";
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].starts_with("Az adat import nem indítható !")) << messages[1];
    EXPECT_FALSE(fs::exists(record));
  }
}

TEST_F(SzlaRepImportTest, AFileThatCannotBeWrittenIsReportedAndNothingRuns) {
  answer = "I";
  // The folder of line 2 does not exist.
  marker(program.string() + "\r\n" + root_ + "/nincs/\r\n");
  EXPECT_FALSE(SZLAJELENT());
  EXPECT_EQ(messages, std::vector<std::string>{"Hiba az " + root_ + "/nincs/PTGSZ_20240501_20240531.xml megnyitásakor"});
  // A folder stands where the file belongs.
  messages.clear();
  marker(program.string() + "\r\n");
  fs::create_directory(reportPath());
  EXPECT_FALSE(SZLAJELENT());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Hiba az PTGSZ_20240501_20240531.xml írásakor")) << messages[0];
  EXPECT_FALSE(fs::exists(record));
  // Nothing half-written is left beside it.
  for (const auto& e : fs::directory_iterator(root_)) EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  // An earlier report is replaced whole.
  fs::remove(reportPath());
  std::ofstream(reportPath()) << std::string(100000, 'x');
  messages.clear();
  answer = "N";
  EXPECT_TRUE(SZLAJELENT());
  const std::string text = fileText(reportPath());
  EXPECT_TRUE(text.starts_with("<?xml")) << text.substr(0, 20);
  EXPECT_EQ(text.find('x' + std::string(10, 'x')), std::string::npos);
}

}  // namespace
}  // namespace vab::finance::vat
