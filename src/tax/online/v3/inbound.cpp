#include "tax/online/v3/inbound.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "platform/net/codec.h"
#include "platform/net/https.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_tables.h"
#include "tax/online/service_post.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/xml_schema.h"
#include "tax/online/xml_nodes.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tax::v3 {

using rt::Value;
namespace pub = rt::publics;

namespace {

using xml_nodes::child;
using xml_nodes::text;

constexpr const char* kTable = "OSBESZLA";
// A digest that claims more pages than this is not believed.
constexpr int kMaxPages = 1000;
// The largest amount the table's fields (N 15 2) hold.
constexpr double kLargestAmount = 999999999999.99;

std::mutex gDescMutex;

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::string digits8(std::string_view s) {
  std::string d;
  for (char c : s) {
    if (c >= '0' && c <= '9') d += c;
    if (d.size() == 8) break;
  }
  return d;
}

rt::Date isoDate(std::string_view s) {
  std::string d;
  for (char c : s.substr(0, 10))
    if (c != '-') d += c;
  return rt::Date::stod(d);
}

std::string isoText(rt::Date d) {
  const std::string s = d.dtos();
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

double amount(const xmlNode* n) { return n ? rt::parseNumber(rt::alltrim(text(n))) : 0; }

// The gzip-compressed invoice data of an answer, inflated; nullopt when it is not gzip.
std::optional<std::string> gunzipped(const std::string& in) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

std::string serviceMessage(const xmlNode* root) {
  const xmlNode* result = child(root, "result");
  std::string m = std::string(rt::alltrim(text(child(result, "errorCode"))));
  const std::string why(rt::alltrim(text(child(result, "message"))));
  if (!why.empty()) m += (m.empty() ? "" : ": ") + why;
  return m;
}

// Posts the request to the operation's 3.0 resource and reads the answer: nullptr (with `why`)
// when nothing came back, the answer is not of the published form, answers another request or
// is not OK.
Doc exchange(const char* operation, const char* answerRoot, const RequestContext& ctx, const BuiltRequest& request,
             std::string& why) {
  Doc none(nullptr, &xmlFreeDoc);
  if (!request.ok()) {
    why = "a kérés nem felel meg a 3.0 sémának, nem küldhető el: " + request.problems();
    return none;
  }
  net::HttpsService service;
  if (!net::httpsServiceFromSettings(invoiceServicePrefix(!ONLSZELES()), service, why)) return none;
  net::HttpsRequest r;
  r.path = std::string("/invoiceService/v3/") + operation;
  r.body = request.xml;
  r.waitText = "Online számla lekérdezés...";
  const net::HttpsReply reply = net::httpsPost(service, r);
  Doc doc(reply.body.empty() ? nullptr
                             : xmlReadMemory(reply.body.data(), static_cast<int>(reply.body.size()), "answer.xml", nullptr,
                                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
          &xmlFreeDoc);
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!reply.ok()) {
    // An error answer of the service says why in its own words.
    const std::string said = root ? serviceMessage(root) : std::string();
    why = !said.empty() ? said : !reply.detail.empty() ? reply.detail : "HTTP " + std::to_string(reply.status);
    return none;
  }
  const SchemaCheck check = checkAgainstSchema(reply.body, OnlineSchema::InvoiceApi3);
  if (!check.valid) {
    why = "hibás válasz: " + (check.messages.empty() ? std::string() : check.messages.front());
    return none;
  }
  if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != answerRoot) {
    why = "hibás válasz: nem a lekérdezés válasza";
    return none;
  }
  if (text(child(child(root, "header"), "requestId")) != ctx.requestId) {
    why = "hibás válasz: idegen requestId";
    return none;
  }
  if (text(child(child(root, "result"), "funcCode")) != "OK") {
    why = serviceMessage(root);
    if (why.empty()) why = "a szolgáltatás nem válaszolt OK-val";
    return none;
  }
  return doc;
}

ReportedInvoice fromDigest(const xmlNode* d) {
  ReportedInvoice inv;
  inv.supplierTaxNumber = text(child(d, "supplierTaxNumber"));
  inv.supplierName = std::string(rt::alltrim(text(child(d, "supplierName"))));
  inv.invoiceNumber = std::string(rt::alltrim(text(child(d, "invoiceNumber"))));
  inv.issueDate = isoDate(text(child(d, "invoiceIssueDate")));
  inv.category = text(child(d, "invoiceCategory"));
  inv.operation = text(child(d, "invoiceOperation"));
  inv.currency = text(child(d, "currency"));
  if (inv.currency.empty()) inv.currency = "HUF";
  // The forint amounts; a forint invoice that gives only its own currency's amounts is the same.
  const bool huf = inv.currency == "HUF";
  const xmlNode* net = child(d, "invoiceNetAmountHUF");
  const xmlNode* vat = child(d, "invoiceVatAmountHUF");
  inv.net = amount(net ? net : huf ? child(d, "invoiceNetAmount") : nullptr);
  inv.vat = amount(vat ? vat : huf ? child(d, "invoiceVatAmount") : nullptr);
  inv.gross = rt::money::add(inv.net, inv.vat);
  return inv;
}

// The invoice's data document from the data answer; nullopt (with `why`) when there is none.
std::optional<std::string> invoiceData(const xmlNode* root, std::string& why) {
  const xmlNode* result = child(root, "invoiceDataResult");
  if (!result) {
    why = "a szolgáltatás nem adta meg a számla adatait";
    return std::nullopt;
  }
  std::optional<std::string> data = net::base64Decode(rt::alltrim(text(child(result, "invoiceData"))));
  if (data && text(child(result, "compressedContentIndicator")) == "true") data = gunzipped(*data);
  if (!data || data->empty()) {
    why = "a számla adatai nem olvashatók";
    return std::nullopt;
  }
  return data;
}

void buildDescriptor() {
  std::vector<Value> titles;
  for (const char* t : {"Adószám", "Szállító", "Számlaszám", "Kelte", "Nettó Ft", "ÁFA Ft", "Bruttó Ft", "Deviza", "Típus",
                        "Művelet", "Lekérdezve", "Számla adatai"})
    titles.emplace_back(t);
  const Value list = Value::array(std::move(titles));
  pub::set(kTable, makeDescriptor(TableHead{kTable, "Online szállítói számlák", false, {}}, list, list,
                                  {IndexSpec{kTable, "OBADOSZAM+UPPER(OBSZLASZ)", Value("Adószám+számlaszám")}}));
}

std::string trimmed(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

// ---- the recorded side ----------------------------------------------------------------------

struct Partner {
  std::string taxNumber, name;
};

// The partners' tax numbers and names by partner code, read once for a comparison.
std::map<long, Partner> partners() {
  std::map<long, Partner> out;
  const Value desc = pub::get("partner");
  if (!TableDesc::isDescriptor(desc)) return out;
  Value save;
  if (!DBSET(desc, save, Value(0))) return out;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const int tax = w->fieldPos("PADO"), name = w->fieldPos("PNEV");
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      Partner p;
      if (tax > 0) p.taxNumber = trimmed(w->fieldGet(tax));
      if (name > 0) p.name = trimmed(w->fieldGet(name));
      out[static_cast<long>(w->fieldGet(1).numberOr(0))] = p;
    }
  }
  DBREST(save);
  return out;
}

struct Recorded {
  std::string key, taxNumber, name, number;
  rt::Date date;
  double net = 0, vat = 0, gross = 0;
};

// The supplier's own invoice number as the clerk wrote it ("J:" in front marks a credit note).
std::string supplierNumber(const Value& v) {
  std::string n = trimmed(v);
  if (n.size() >= 2 && (n[0] == 'J' || n[0] == 'j') && n[1] == ':') n = std::string(rt::alltrim(n.substr(2)));
  return n;
}

// The finance part's supplier invoices: number (field 2), invoice date (4), supplier (7), gross
// (12) and net (13), in forints.
void financeInvoices(const std::map<long, Partner>& who, std::vector<Recorded>& out) {
  const Value desc = pub::get("bszlafej");
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE("BSZLAFEJ")) return;
  Value save;
  if (!DBSET(desc, save, Value(0))) return;
  if (table::WorkArea* w = table::workAreas().currentArea(); w && w->fieldCount() >= 13) {
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      Recorded r;
      r.number = supplierNumber(w->fieldGet(2));
      if (r.number.empty()) continue;
      const Value date = w->fieldGet(4);
      r.date = date.isDate() ? date.asDate() : rt::Date();
      const auto p = who.find(static_cast<long>(w->fieldGet(7).numberOr(0)));
      if (p != who.end()) {
        r.taxNumber = p->second.taxNumber;
        r.name = p->second.name;
      }
      r.gross = w->fieldGet(12).numberOr(0);
      r.net = w->fieldGet(13).numberOr(0);
      r.vat = rt::money::add(r.gross, -r.net);
      r.key = inboundKey(r.taxNumber, r.number);
      out.push_back(std::move(r));
    }
  }
  DBREST(save);
}

// The incoming supplies that carry the supplier's invoice number and stand for no finance
// invoice (that one is counted already): their totals summed from the items, in forints.
void supplies(const std::map<long, Partner>& who, bool financeKept, std::vector<Recorded>& out) {
  const Value head = pub::get("bszfej"), items = pub::get("bsztet");
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(items) || !VANDBFILE("BSZFEJ")) return;
  struct Supply {
    Value number;
    double rate = 1;
    Recorded r;
  };
  std::vector<Supply> found;
  Value save;
  if (!DBSET(head, save, Value(0))) return;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const int finance = w->fieldPos("BPSZAMLA");
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      if (financeKept && finance > 0 && !trimmed(w->fieldGet(finance)).empty()) continue;
      Supply s;
      s.r.number = supplierNumber(w->fieldGet("BSZLAZON"));
      if (s.r.number.empty()) continue;
      s.number = w->fieldGet("BSZLSZAM");
      const Value date = w->fieldGet("BSZLDAT");
      s.r.date = date.isDate() ? date.asDate() : rt::Date();
      const auto p = who.find(static_cast<long>(w->fieldGet("BSZALLKOD").numberOr(0)));
      if (p != who.end()) {
        s.r.taxNumber = p->second.taxNumber;
        s.r.name = p->second.name;
      }
      const std::string currency = trimmed(w->fieldGet("BDEVIZA"));
      const double rate = w->fieldGet("BDEVSZORZ").numberOr(0);
      if (!currency.empty() && currency != "HUF" && rate != 0) s.rate = rate;
      s.r.key = inboundKey(s.r.taxNumber, s.r.number);
      found.push_back(std::move(s));
    }
  }
  DBREST(save);
  if (found.empty()) return;
  // The items' totals come from the supplies' own routine.
  Value itemsSave;
  if (!DBSET(items, itemsSave, Value(1))) return;
  for (Supply& s : found) {
    const Value t = util::callIfExists("BBSZLAOSSZ", {s.number});
    if (t.isArray() && t.asArray()->size() >= 3) {
      const auto& a = *t.asArray();
      s.r.net = rt::roundHalfAway(rt::money::times(a.at(1).numberOr(0), s.rate), 2);
      s.r.vat = rt::roundHalfAway(rt::money::times(a.at(2).numberOr(0), s.rate), 2);
      s.r.gross = rt::money::add(s.r.net, s.r.vat);
    }
    out.push_back(std::move(s.r));
  }
  DBREST(itemsSave);
}

struct Reported {
  std::string key;
  InboundDifference row;
};

std::vector<Reported> reportedRows() {
  std::vector<Reported> out;
  if (!OSBESZLADBF()) return out;
  const Value desc = pub::get(kTable);
  Value save;
  if (!DBSET(desc, save, Value(0))) return out;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    for (w->goTop(); !w->eof(); w->skip(1)) {
      if (w->deleted()) continue;
      Reported r;
      r.row.taxNumber = trimmed(w->fieldGet(1));
      r.row.supplierName = trimmed(w->fieldGet(2));
      r.row.invoiceNumber = trimmed(w->fieldGet(3));
      const Value d = w->fieldGet(4);
      r.row.date = d.isDate() ? d.asDate() : rt::Date();
      r.row.net = w->fieldGet(5).numberOr(0);
      r.row.vat = w->fieldGet(6).numberOr(0);
      r.row.gross = w->fieldGet(7).numberOr(0);
      r.row.record = w->recNo();
      r.key = inboundKey(r.row.taxNumber, r.row.invoiceNumber);
      out.push_back(std::move(r));
    }
  }
  DBREST(save);
  return out;
}

bool inPeriod(rt::Date d, rt::Date from, rt::Date to) { return !d.empty() && d >= from && d <= to; }

bool bySupplierAndNumber(const InboundDifference& a, const InboundDifference& b) {
  if (a.taxNumber != b.taxNumber) return a.taxNumber < b.taxNumber;
  return rt::upper(a.invoiceNumber) < rt::upper(b.invoiceNumber);
}

}  // namespace

std::string inboundKey(std::string_view taxNumber, std::string_view invoiceNumber) {
  return digits8(taxNumber) + "|" + rt::upper(rt::alltrim(invoiceNumber));
}

InboundFetch fetchInboundInvoices(rt::Date from, rt::Date to) {
  InboundFetch f;
  if (from.empty() || to.empty() || to < from) {
    f.error = "Hibás időszak !";
    return f;
  }
  // The digest of every part of the period, page after page.
  // Every request of the fetch has an id of its own: the part and page, the invoice's place.
  std::vector<ReportedInvoice> listed;
  int part = 0;
  for (rt::Date partFrom = from; partFrom <= to; partFrom = partFrom + kDigestDays + 1) {
    ++part;
    const rt::Date partTo = std::min(to, partFrom + kDigestDays);
    int available = 1;
    for (int page = 1; page <= available; ++page) {
      const RequestContext ctx = newRequest("INB" + std::to_string(part) + "P" + std::to_string(page));
      const BuiltRequest request = queryInvoiceDigest(ctx, page, "INBOUND", isoText(partFrom), isoText(partTo));
      std::string why;
      const Doc doc = exchange("queryInvoiceDigest", "QueryInvoiceDigestResponse", ctx, request, why);
      if (!doc) {
        f.error = "A szállítói számlák listájának lekérdezése nem sikerült (" + isoText(partFrom) + " - " + isoText(partTo) +
                  ", " + std::to_string(page) + ". oldal):|" + why;
        return f;
      }
      const xmlNode* result = child(xmlDocGetRootElement(doc.get()), "invoiceDigestResult");
      if (page == 1) available = std::min(kMaxPages, static_cast<int>(rt::parseNumber(text(child(result, "availablePage")))));
      for (const xmlNode* d = result ? result->children : nullptr; d; d = d->next)
        if (d->type == XML_ELEMENT_NODE && std::string_view(reinterpret_cast<const char*>(d->name)) == "invoiceDigest") {
          listed.push_back(fromDigest(d));
          const ReportedInvoice& inv = listed.back();
          if (std::fabs(inv.net) > kLargestAmount || std::fabs(inv.vat) > kLargestAmount || std::fabs(inv.gross) > kLargestAmount) {
            f.error = "A(z) " + inv.supplierTaxNumber + " adószámú szállító " + inv.invoiceNumber +
                      " számlájának összege nem tárolható (túl nagy) !";
            return f;
          }
        }
    }
  }
  // An invoice listed twice (a supplier's duplicate report, a page that moved on) is asked once.
  {
    std::map<std::string, size_t> at;
    std::vector<ReportedInvoice> once;
    for (ReportedInvoice& inv : listed) {
      const auto [it, fresh] = at.try_emplace(inboundKey(inv.supplierTaxNumber, inv.invoiceNumber), once.size());
      if (fresh) once.push_back(std::move(inv));
      else once[it->second] = std::move(inv);
    }
    listed = std::move(once);
  }
  // The data of each invoice, asked by its number and its supplier's tax number.
  for (size_t i = 0; i < listed.size(); ++i) {
    ReportedInvoice& inv = listed[i];
    const RequestContext ctx = newRequest("INB" + std::to_string(i + 1) + "_" + inv.invoiceNumber);
    const BuiltRequest request = queryInvoiceData(ctx, inv.invoiceNumber, "INBOUND", inv.supplierTaxNumber);
    std::string why;
    const Doc doc = exchange("queryInvoiceData", "QueryInvoiceDataResponse", ctx, request, why);
    std::optional<std::string> data;
    if (doc) data = invoiceData(xmlDocGetRootElement(doc.get()), why);
    if (!data) {
      f.error = "A(z) " + inv.supplierTaxNumber + " adószámú szállító " + inv.invoiceNumber +
                " számlájának lekérdezése nem sikerült:|" + why;
      return f;
    }
    inv.data = std::move(*data);
  }
  f.ok = true;
  f.invoices = std::move(listed);
  return f;
}

bool OSBESZLADBF(bool make) {
  {
    std::lock_guard lock(gDescMutex);
    if (!pub::exists(kTable)) buildDescriptor();
  }
  if (VANDBFILE(kTable) || !make) return VANDBFILE(kTable);
  // Beside the report log, as the catalogue describes it.
  const std::string log = realPath(FILEPATH("OSSZAMLA.DBF"));
  const db::CatalogueTable* t = db::Catalogue::builtin().table(kTable);
  if (log.empty() || !t) return false;
  try {
    db::createCatalogueTable(std::filesystem::path(log).parent_path().string(), *t);
  } catch (const std::exception&) {
    return false;
  }
  return VANDBFILE(kTable);
}

bool storeInboundInvoices(const std::vector<ReportedInvoice>& invoices, std::string& why) {
  if (!OSBESZLADBF(true)) {
    why = "Az online szállítói számlák táblája (OSBESZLA.DBF) nem hozható létre !";
    return false;
  }
  const Value desc = pub::get(kTable);
  CurrentAreaBack back;
  if (!DBSELECT(desc, Value(false), Value(1))) {
    why = "Az online szállítói számlák táblája nem nyitható meg !";
    return false;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  // Under the table's lock: two stations fetching at once never add the same invoice twice.
  if (!w || !DB_IO(desc, DBIO_FLOCK)) {
    why = "Az online szállítói számlák táblája nem zárolható !";
    DB_IO(desc, DBIO_CLOSE);
    return false;
  }
  std::map<std::string, uint32_t> rows;
  for (w->goTop(); !w->eof(); w->skip(1))
    if (!w->deleted()) rows[inboundKey(trimmed(w->fieldGet(1)), trimmed(w->fieldGet(3)))] = w->recNo();
  const rt::Date today = rt::clock::today();
  bool ok = true;
  for (const ReportedInvoice& inv : invoices) {
    const std::string key = inboundKey(inv.supplierTaxNumber, inv.invoiceNumber);
    const auto at = rows.find(key);
    if (at != rows.end()) {
      w->goTo(at->second);
    } else if (w->append()) {
      rows[key] = w->recNo();
    } else {
      ok = false;
      break;
    }
    w->fieldPut(1, Value(digits8(inv.supplierTaxNumber)));
    w->fieldPut(2, Value(inv.supplierName));
    w->fieldPut(3, Value(inv.invoiceNumber));
    w->fieldPut(4, Value(inv.issueDate));
    w->fieldPut(5, Value::number(inv.net, 2));
    w->fieldPut(6, Value::number(inv.vat, 2));
    w->fieldPut(7, Value::number(inv.gross, 2));
    w->fieldPut(8, Value(inv.currency));
    w->fieldPut(9, Value(inv.category));
    w->fieldPut(10, Value(inv.operation));
    w->fieldPut(11, Value(today));
    w->fieldPut(12, Value(inv.data));
    w->commit();
  }
  w->commit();
  w->unlockAll();
  DB_IO(desc, DBIO_CLOSE);
  if (!ok) why = "Az online szállítói számlák táblája nem írható !";
  return ok;
}

std::vector<InboundDifference> inboundDifferences(rt::Date from, rt::Date to) {
  const std::map<long, Partner> who = partners();
  std::vector<Recorded> recorded;
  const bool financeKept = TableDesc::isDescriptor(pub::get("bszlafej")) && VANDBFILE("BSZLAFEJ");
  financeInvoices(who, recorded);
  supplies(who, financeKept, recorded);
  const std::vector<Reported> reported = reportedRows();

  std::map<std::string, bool> recordedKeys, reportedKeys;
  for (const Recorded& r : recorded) recordedKeys[r.key] = true;
  for (const Reported& r : reported) reportedKeys[r.key] = true;

  std::vector<InboundDifference> notRecorded, notReported;
  for (const Reported& r : reported)
    if (inPeriod(r.row.date, from, to) && !recordedKeys.count(r.key)) notRecorded.push_back(r.row);
  std::map<std::string, bool> listed;
  for (const Recorded& r : recorded) {
    if (!inPeriod(r.date, from, to) || reportedKeys.count(r.key) || listed.count(r.key)) continue;
    listed[r.key] = true;
    InboundDifference d;
    d.kind = InboundDifference::Kind::RecordedNotReported;
    d.taxNumber = digits8(r.taxNumber);
    d.supplierName = r.name;
    d.invoiceNumber = r.number;
    d.date = r.date;
    d.net = r.net;
    d.vat = r.vat;
    d.gross = r.gross;
    notReported.push_back(std::move(d));
  }
  std::sort(notRecorded.begin(), notRecorded.end(), bySupplierAndNumber);
  std::sort(notReported.begin(), notReported.end(), bySupplierAndNumber);
  notRecorded.insert(notRecorded.end(), notReported.begin(), notReported.end());
  return notRecorded;
}

}  // namespace vab::tax::v3
