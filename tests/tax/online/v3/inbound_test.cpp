// The suppliers' invoices fetched from a mock of the 3.0 service on the loopback interface
// (test-made authority): the digest of a period page after page and the data of every invoice,
// every request valid against the 3.0 schema; kept once in their table however often the period
// is fetched; set against the supplier invoices and the incoming supplies recorded here; a
// refused request leaves the table as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <mutex>

#include "db/dict/create.h"
#include "tax/online/online_service_fixture.h"
#include "tax/online/v3/inbound.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/xml_schema.h"

namespace vab::testing {
namespace {

using namespace online_test;
namespace v3 = tax::v3;
using Kind = v3::InboundDifference::Kind;

std::string inner(const std::string& xml, const std::string& element) {
  return between(xml, "<" + element + ">", "</" + element + ">");
}

std::string answer3(const std::string& root, const std::string& requestId, const std::string& result,
                    const std::string& rest = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"
         "<common:header><common:requestId>" + requestId + "</common:requestId>"
         "<common:timestamp>2025-04-02T09:00:01.123Z</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
         "<common:headerVersion>1.0</common:headerVersion></common:header>"
         "<common:result>" + result + "</common:result>"
         "<software><softwareId>HU11111111SERVICE0</softwareId><softwareName>mock</softwareName>"
         "<softwareOperation>ONLINE_SERVICE</softwareOperation><softwareMainVersion>3.0</softwareMainVersion>"
         "<softwareDevName>mock</softwareDevName><softwareDevContact>mock@example.hu</softwareDevContact></software>" +
         rest + "</" + root + ">";
}

std::string gzipped(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A supplier invoice the mock service holds.
struct Held {
  std::string number, date, tax, name, currency, net, vat, netHuf, vatHuf;
  int page;
  bool compressed;
};

class InboundService {
 public:
  HttpsTestServer::Answer operator()(const HttpsTestServer::Request& r) {
    const std::string id = inner(r.body, "common:requestId");
    std::lock_guard lk(m_);
    const std::string op = r.path.substr(r.path.rfind('/') + 1);
    paths_.push_back(op);
    bodies_.push_back(r.body);
    if (op == refuse_) {
      const std::string a = answer3("GeneralErrorResponse", id,
                                    "<common:funcCode>ERROR</common:funcCode><common:errorCode>INVALID_REQUEST</common:errorCode>"
                                    "<common:message>Hibás kérés a teszten</common:message>");
      return {500, a};
    }
    std::string a;
    if (op == "queryInvoiceDigest") {
      const int page = std::stoi(inner(r.body, "page"));
      std::string digests;
      int pages = 0;
      for (const Held& h : held_) {
        pages = std::max(pages, h.page);
        if (h.page != page) continue;
        digests += "<invoiceDigest><invoiceNumber>" + h.number + "</invoiceNumber><invoiceOperation>CREATE</invoiceOperation>"
                   "<invoiceCategory>NORMAL</invoiceCategory><invoiceIssueDate>" + h.date + "</invoiceIssueDate>"
                   "<supplierTaxNumber>" + h.tax + "</supplierTaxNumber><supplierName>" + h.name + "</supplierName>"
                   "<customerTaxNumber>12345676</customerTaxNumber><currency>" + h.currency + "</currency>"
                   "<invoiceNetAmount>" + h.net + "</invoiceNetAmount>" +
                   (h.netHuf.empty() ? "" : "<invoiceNetAmountHUF>" + h.netHuf + "</invoiceNetAmountHUF>") +
                   "<invoiceVatAmount>" + h.vat + "</invoiceVatAmount>" +
                   (h.vatHuf.empty() ? "" : "<invoiceVatAmountHUF>" + h.vatHuf + "</invoiceVatAmountHUF>") +
                   "<insDate>2025-03-21T10:00:00.000Z</insDate></invoiceDigest>";
      }
      a = answer3("QueryInvoiceDigestResponse", id, "<common:funcCode>OK</common:funcCode>",
                  "<invoiceDigestResult><currentPage>" + std::to_string(page) + "</currentPage><availablePage>" +
                      std::to_string(pages) + "</availablePage>" + digests + "</invoiceDigestResult>");
    } else if (op == "queryInvoiceData") {
      const std::string number = inner(r.body, "invoiceNumber");
      std::string found;
      for (const Held& h : held_)
        if (h.number == number && h.tax == inner(r.body, "supplierTaxNumber")) {
          const std::string doc = dataOf(h);
          found = "<invoiceDataResult><invoiceData>" + net::base64Encode(h.compressed ? gzipped(doc) : doc) +
                  "</invoiceData><auditData><insdate>2025-03-21T10:00:00.000Z</insdate><insCusUser>user0001</insCusUser>"
                  "<source>MGM</source><originalRequestVersion>3.0</originalRequestVersion></auditData>"
                  "<compressedContentIndicator>" + (h.compressed ? "true" : "false") +
                  "</compressedContentIndicator></invoiceDataResult>";
        }
      a = answer3("QueryInvoiceDataResponse", id, "<common:funcCode>OK</common:funcCode>", found);
    } else {
      return {404, "", {}, "text/plain"};
    }
    const tax::SchemaCheck check = tax::checkAgainstSchema(a, tax::OnlineSchema::InvoiceApi3);
    if (!check.valid) invalid_.push_back(op + ": " + (check.messages.empty() ? "" : check.messages[0]));
    return {200, a};
  }
  static std::string dataOf(const Held& h) { return "<InvoiceData><invoiceNumber>" + h.number + "</invoiceNumber></InvoiceData>"; }

  void hold(std::vector<Held> h) {
    std::lock_guard lk(m_);
    held_ = std::move(h);
  }
  void refuse(std::string op) {
    std::lock_guard lk(m_);
    refuse_ = std::move(op);
  }
  std::vector<std::string> paths() {
    std::lock_guard lk(m_);
    return paths_;
  }
  std::vector<std::string> bodies() {
    std::lock_guard lk(m_);
    return bodies_;
  }
  std::vector<std::string> invalid() {
    std::lock_guard lk(m_);
    return invalid_;
  }

 private:
  std::mutex m_;
  std::vector<Held> held_;
  std::string refuse_;
  std::vector<std::string> paths_, bodies_, invalid_;
};

const std::vector<Held> kHeld = {
    {"ALFA-2025/001", "2025-03-05", "11111111", "Alfa Kft.", "HUF", "100000", "27000", "", "", 1, false},
    {"B-17", "2025-03-10", "22222222", "Béta Bt.", "EUR", "200.00", "54.00", "80000.00", "21600.00", 1, false},
    {"G/55", "2025-03-20", "33333333", "Gamma Zrt.", "HUF", "5000", "1350", "5000", "1350", 2, true},
};

class TaxInbound3 : public TaxOnlineTest {
 protected:
  void SetUp() override {
    TaxOnlineTest::SetUp();
    std::ofstream(data_ / tax::online::kInterface3Marker) << "3.0\r\n";
    env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
    env_.set("VAB_ONLINE_INVOICE_DEV_CONTACT", "online@example.hu");
    // The finance part with its supplier invoices.
    std::ofstream(data_ / "PENZUGY.TXT") << "1";
    db::createCatalogueTable(data_.string(), *db::Catalogue::builtin().table("BSZLAFEJ"));
    rt::callFunction("FILES_KP");
    server_.respond([m = mock_](const HttpsTestServer::Request& r) { return (*m)(r); });
    serve(server_);
    mock_->hold(kHeld);
  }

  static rt::Value day(int y, int m, int d) { return rt::Value(rt::Date::fromYmd(y, m, d)); }

  // The recorded side: the suppliers (one tax number written with dashes and a blank), their
  // finance invoices and an incoming supply.
  void record() {
    seedTable("partner", std::vector<std::vector<std::pair<const char*, rt::Value>>>{
        {{"PSZAM", rt::Value(1)}, {"PNEV", rt::Value("Alfa Kft.")}, {"PADO", rt::Value("11111111-2-41")}},
        {{"PSZAM", rt::Value(2)}, {"PNEV", rt::Value("Béta Bt.")}, {"PADO", rt::Value("22222222-1-13")}},
        {{"PSZAM", rt::Value(3)}, {"PNEV", rt::Value("Gamma Zrt.")}, {"PADO", rt::Value("3333 3333-2-05")}}});
    seedTable("bszlafej", std::vector<std::vector<std::pair<const char*, rt::Value>>>{
        // Reported: the number written in small letters with blanks around it.
        {{"BSZLASZAM", rt::Value(1)}, {"BSZHIVSZ", rt::Value(" alfa-2025/001 ")}, {"BSZLADAT", day(2025, 3, 6)},
         {"BSZALLKOD", rt::Value(1)}, {"BSZOSSZEG", rt::Value::number(127000, 2)}, {"BNETOSSZ", rt::Value::number(100000, 2)}},
        // Not reported, in the period: a credit note.
        {{"BSZLASZAM", rt::Value(2)}, {"BSZHIVSZ", rt::Value("J:ALFA-2025/002")}, {"BSZLADAT", day(2025, 3, 15)},
         {"BSZALLKOD", rt::Value(1)}, {"BSZOSSZEG", rt::Value::number(-12700, 2)}, {"BNETOSSZ", rt::Value::number(-10000, 2)}},
        // Not reported, after the period.
        {{"BSZLASZAM", rt::Value(3)}, {"BSZHIVSZ", rt::Value("ALFA-2025/003")}, {"BSZLADAT", day(2025, 4, 2)},
         {"BSZALLKOD", rt::Value(1)}, {"BSZOSSZEG", rt::Value::number(1270, 2)}, {"BNETOSSZ", rt::Value::number(1000, 2)}}});
    // The reported Gamma invoice came as a supply without a finance invoice; another supply is
    // the finance invoice 2 again and counts once.
    seedTable("bszfej", std::vector<std::vector<std::pair<const char*, rt::Value>>>{
        {{"BSZLSZAM", rt::Value(10)}, {"BSZLAZON", rt::Value("g/55")}, {"BSZLDAT", day(2025, 3, 21)}, {"BSZALLKOD", rt::Value(3)}},
        {{"BSZLSZAM", rt::Value(11)}, {"BSZLAZON", rt::Value("ALFA-2025/002")}, {"BSZLDAT", day(2025, 3, 15)},
         {"BSZALLKOD", rt::Value(1)}, {"BPSZAMLA", rt::Value("2")}},
        // Not reported: its totals come from its items, the VAT from the article's rate.
        {{"BSZLSZAM", rt::Value(12)}, {"BSZLAZON", rt::Value("D-1")}, {"BSZLDAT", day(2025, 3, 12)}, {"BSZALLKOD", rt::Value(2)}}});
    seedTable("agtor", std::vector<std::vector<std::pair<const char*, rt::Value>>>{
        {{"ASZAM", rt::Value("A27")}, {"ANEV", rt::Value("Csavar")}, {"AAFA", rt::Value("27")}}});
    seedTable("bsztet", std::vector<std::vector<std::pair<const char*, rt::Value>>>{
        {{"BSZLSZM", rt::Value(12)}, {"BTETSZ", rt::Value(1)}, {"BCIKKSZAM", rt::Value("A27")},
         {"BEMENNY", rt::Value::number(2, 2)}, {"BEEGYSAR", rt::Value::number(1000, 2)}}});
    table::workAreas().closeAll();
  }

  // The table's rows, by field number, trimmed.
  std::vector<std::vector<std::string>> stored() {
    std::vector<std::vector<std::string>> out;
    if (!v3::OSBESZLADBF()) return out;
    const rt::Value desc = rt::publics::get("OSBESZLA");
    if (!DBSELECT(desc, rt::Value(false), rt::Value(0))) return out;
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      std::vector<std::string> r(13);
      for (int i = 1; i <= 12 && i <= w->fieldCount(); ++i) {
        const rt::Value v = w->fieldGet(i);
        r[static_cast<size_t>(i)] = v.isNumeric() ? rt::fixedText(v.numberOr(0), 2)
                                    : v.isDate()  ? v.asDate().dtos()
                                                  : std::string(rt::alltrim(v.stringOr("")));
      }
      out.push_back(r);
    }
    DB_IO(desc, DBIO_CLOSE);
    return out;
  }

  std::shared_ptr<InboundService> mock_ = std::make_shared<InboundService>();
  HttpsTestServer server_{pki_.localhost};
};

TEST_F(TaxInbound3, APeriodIsFetchedPageByPageWithEachInvoicesDataAndStoredOnce) {
  const rt::Date from = rt::Date::fromYmd(2025, 3, 1), to = rt::Date::fromYmd(2025, 3, 31);
  v3::InboundFetch f = v3::fetchInboundInvoices(from, to);
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(mock_->paths(), (std::vector<std::string>{"queryInvoiceDigest", "queryInvoiceDigest", "queryInvoiceData",
                                                      "queryInvoiceData", "queryInvoiceData"}));
  EXPECT_TRUE(mock_->invalid().empty()) << mock_->invalid()[0];
  const std::vector<std::string> bodies = mock_->bodies();
  for (size_t i = 0; i < bodies.size(); ++i) {
    const tax::SchemaCheck check = tax::checkAgainstSchema(bodies[i], tax::OnlineSchema::InvoiceApi3);
    EXPECT_TRUE(check.valid) << (check.messages.empty() ? "" : check.messages[0]) << bodies[i];
    EXPECT_EQ(inner(bodies[i], "invoiceDirection"), "INBOUND") << i;
  }
  EXPECT_EQ(inner(bodies[0], "page"), "1");
  EXPECT_EQ(inner(bodies[1], "page"), "2");
  EXPECT_EQ(inner(bodies[0], "dateFrom") + " " + inner(bodies[0], "dateTo"), "2025-03-01 2025-03-31");
  // Each invoice asked by its number and its supplier.
  EXPECT_EQ(inner(bodies[3], "invoiceNumber") + " " + inner(bodies[3], "supplierTaxNumber"), "B-17 22222222");
  EXPECT_EQ(inner(bodies[4], "invoiceNumber") + " " + inner(bodies[4], "supplierTaxNumber"), "G/55 33333333");
  ASSERT_EQ(f.invoices.size(), 3u);
  // The compressed data arrives inflated.
  EXPECT_EQ(f.invoices[2].data, InboundService::dataOf(kHeld[2]));

  std::string why;
  ASSERT_TRUE(v3::storeInboundInvoices(f.invoices, why)) << why;
  auto rows = stored();
  ASSERT_EQ(rows.size(), 3u);
  // The foreign-currency invoice in forints.
  EXPECT_EQ(rows[1][1] + "|" + rows[1][2] + "|" + rows[1][3] + "|" + rows[1][4], "22222222|Béta Bt.|B-17|20250310");
  EXPECT_EQ(rows[1][5] + "|" + rows[1][6] + "|" + rows[1][7] + "|" + rows[1][8], "80000.00|21600.00|101600.00|EUR");
  EXPECT_EQ(rows[0][5] + "|" + rows[0][6] + "|" + rows[0][7], "100000.00|27000.00|127000.00");
  EXPECT_EQ(rows[2][12], InboundService::dataOf(kHeld[2]));

  // Fetched again, the service listing one invoice a second time on the next page with its
  // supplier's new name: asked once, updated, never doubled.
  std::vector<Held> changed = kHeld;
  changed.push_back(kHeld[1]);
  changed.back().page = 2;
  changed.back().name = "Béta és Társa Bt.";
  mock_->hold(changed);
  f = v3::fetchInboundInvoices(from, to);
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(mock_->paths().size(), 10u);
  ASSERT_TRUE(v3::storeInboundInvoices(f.invoices, why)) << why;
  rows = stored();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][2], "Béta és Társa Bt.");
}

// Another station holding the table (its fetch being written) keeps this one from writing over
// it: said, nothing written; once it lets go, the fetch goes in whole.
TEST_F(TaxInbound3, ATableHeldByAnotherStationIsNotWrittenOver) {
  const v3::InboundFetch f = v3::fetchInboundInvoices(rt::Date::fromYmd(2025, 3, 1), rt::Date::fromYmd(2025, 3, 31));
  ASSERT_TRUE(f.ok) << f.error;
  ASSERT_TRUE(v3::OSBESZLADBF(true));
  table::OpenSpec spec;
  spec.file = (data_ / "OSBESZLA.DBF").string();
  spec.alias = "OTHER";
  const int other = table::workAreas().use(spec);
  ASSERT_GT(other, 0);
  ASSERT_TRUE(table::workAreas().area(other)->flock());
  std::string why;
  EXPECT_FALSE(v3::storeInboundInvoices(f.invoices, why));
  EXPECT_NE(why.find("nem zárolható"), std::string::npos) << why;
  table::workAreas().area(other)->unlockAll();
  table::workAreas().close(other);
  EXPECT_EQ(stored().size(), 0u);
  ASSERT_TRUE(v3::storeInboundInvoices(f.invoices, why)) << why;
  EXPECT_EQ(stored().size(), 3u);
}

// The service takes at most 35 days a query: a longer period goes in parts that meet without a gap.
TEST_F(TaxInbound3, ALongPeriodIsAskedInParts) {
  mock_->hold({});
  const v3::InboundFetch f = v3::fetchInboundInvoices(rt::Date::fromYmd(2025, 3, 1), rt::Date::fromYmd(2025, 4, 15));
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_TRUE(f.invoices.empty());
  const auto bodies = mock_->bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(inner(bodies[0], "dateFrom") + " " + inner(bodies[0], "dateTo"), "2025-03-01 2025-04-05");
  EXPECT_EQ(inner(bodies[1], "dateFrom") + " " + inner(bodies[1], "dateTo"), "2025-04-06 2025-04-15");
  EXPECT_TRUE(mock_->invalid().empty()) << mock_->invalid()[0];
}

TEST_F(TaxInbound3, BothKindsOfDifferenceAreListedWithTheirAmounts) {
  ASSERT_NO_FATAL_FAILURE(record());
  const rt::Date from = rt::Date::fromYmd(2025, 3, 1), to = rt::Date::fromYmd(2025, 3, 31);
  const v3::InboundFetch f = v3::fetchInboundInvoices(from, to);
  ASSERT_TRUE(f.ok) << f.error;
  std::string why;
  ASSERT_TRUE(v3::storeInboundInvoices(f.invoices, why)) << why;
  const std::vector<v3::InboundDifference> d = v3::inboundDifferences(from, to);
  std::vector<std::string> got;
  for (const auto& x : d)
    got.push_back(std::string(x.kind == Kind::ReportedNotRecorded ? "reported " : "recorded ") + x.taxNumber + " " +
                  x.invoiceNumber + " " + x.date.dtos() + " " + rt::fixedText(x.net, 2) + " " + rt::fixedText(x.vat, 2) + " " +
                  rt::fixedText(x.gross, 2) + (x.record ? " row" : ""));
  EXPECT_EQ(got, (std::vector<std::string>{"reported 22222222 B-17 20250310 80000.00 21600.00 101600.00 row",
                                           "recorded 11111111 ALFA-2025/002 20250315 -10000.00 -2700.00 -12700.00",
                                           "recorded 22222222 D-1 20250312 2000.00 540.00 2540.00"}));
  EXPECT_EQ(v3::inboundKey("HU 1111-1111-2-41", " abc/1 "), v3::inboundKey("11111111", "ABC/1"));
}

// A refused or failed request is said plainly with the service's own words, and nothing of the
// fetch reaches the table, whichever request it was.
TEST_F(TaxInbound3, ARefusedRequestLeavesTheTableAsItWas) {
  const rt::Date from = rt::Date::fromYmd(2025, 3, 1), to = rt::Date::fromYmd(2025, 3, 31);
  for (const char* op : {"queryInvoiceDigest", "queryInvoiceData"}) {
    SCOPED_TRACE(op);
    mock_->refuse(op);
    const v3::InboundFetch f = v3::fetchInboundInvoices(from, to);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(f.invoices.empty());
    EXPECT_NE(f.error.find("INVALID_REQUEST: Hibás kérés a teszten"), std::string::npos) << f.error;
    EXPECT_EQ(stored().size(), 0u);
  }
  // An amount wider than the table's fields: said, and nothing written either.
  mock_->refuse("");
  std::vector<Held> huge = kHeld;
  huge[2].netHuf = "1000000000000.00";
  mock_->hold(huge);
  v3::InboundFetch wide = v3::fetchInboundInvoices(from, to);
  EXPECT_FALSE(wide.ok);
  EXPECT_NE(wide.error.find("G/55"), std::string::npos) << wide.error;
  EXPECT_EQ(stored().size(), 0u);
  // A request that fails its schema check (no developer named for the software block) never
  // leaves; nor does any without the service's address.
  const size_t asked = mock_->paths().size();
  env_.unset("VAB_ONLINE_INVOICE_DEV_NAME");
  v3::InboundFetch f = v3::fetchInboundInvoices(from, to);
  EXPECT_FALSE(f.ok);
  EXPECT_NE(f.error.find("3.0 sémának"), std::string::npos) << f.error;
  env_.set("VAB_ONLINE_INVOICE_DEV_NAME", "Fejlesztő Kft.");
  env_.unset("VAB_ONLINE_INVOICE_URL");
  f = v3::fetchInboundInvoices(from, to);
  EXPECT_FALSE(f.ok);
  EXPECT_FALSE(f.error.empty());
  EXPECT_EQ(mock_->paths().size(), asked);
}

}  // namespace
}  // namespace vab::testing
