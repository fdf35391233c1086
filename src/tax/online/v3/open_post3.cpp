#include "tax/online/v3/open_post3.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/net/codec.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "tax/online/answers.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_tables.h"
#include "tax/online/requests.h"
#include "tax/online/service_post.h"
#include "tax/online/v3/requests3.h"
#include "tax/online/xml_schema.h"
#include "tax/online/xml_nodes.h"
#include "util/workarea_save.h"

namespace vab::tax::v3 {

using namespace std::chrono_literals;

namespace {

using xml_nodes::child;
using xml_nodes::children;
using xml_nodes::trimmedText;

constexpr int kListKind = 6;
constexpr int kMaxPages = 10;
// The service decides a post within five minutes of taking it; the window around the post
// allows for the two clocks being apart.
constexpr auto kDecided = 5min;
constexpr auto kBefore = 15min;
constexpr auto kAfter = 15min;

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Outside input: no network, no entities substituted; a document type is refused.
Doc parse(std::string_view text) {
  if (text.empty() || text.size() > 64u * 1024 * 1024) return {};
  Doc d(xmlReadMemory(text.data(), static_cast<int>(text.size()), "answer.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!d || d->intSubset || !xmlDocGetRootElement(d.get())) return {};
  return d;
}

std::string trimmed(std::string_view s) { return std::string(rt::alltrim(s)); }

// The instant of the mark: its UTC line, else its local line (a mark of an older program).
std::optional<rt::clock::TimePoint> markInstant(const std::vector<std::string>& lines) {
  std::tm tm{};
  if (lines.size() > 1 && std::sscanf(lines[1].c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                                      &tm.tm_hour, &tm.tm_min, &tm.tm_sec) == 6) {
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return std::chrono::system_clock::from_time_t(::timegm(&tm));
  }
  tm = {};
  if (!lines.empty() && std::sscanf(lines[0].c_str(), "%4d%2d%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                                    &tm.tm_min, &tm.tm_sec) == 6) {
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t != static_cast<std::time_t>(-1)) return std::chrono::system_clock::from_time_t(t);
  }
  return std::nullopt;
}

// Every transaction id the invoice's log rows hold.
std::set<std::string> loggedTransactions(const std::string& number) {
  std::set<std::string> ids;
  if (!OSSZLADBF()) return ids;
  rt::Value save;
  if (!DBSET(rt::publics::get("OSSZAMLA"), save, rt::Value(1))) return ids;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const size_t width = static_cast<size_t>(w->fieldDef(1).len);
    const std::string want = rt::padr(number, width).substr(0, width);
    if (w->seek(rt::Value(want), false))
      for (; !w->eof() && w->fieldGet(1).stringOr("") == want; w->skip(1))
        if (const std::string id = trimmed(w->fieldGet(5).stringOr("")); !id.empty()) ids.insert(id);
  }
  DBREST(save);
  return ids;
}

// One exchange of the settlement: posted, its answer read when it is the service's own answer to
// this request (valid against the schema, of the expected root, this request's id, "OK").
class Exchange {
 public:
  Exchange(std::string number, OpenPostFinding& finding) : number_(std::move(number)), finding_(finding) {}

  Doc post(const BuiltRequest& request, const RequestContext& ctx, int kind, const char* root, const char* step) {
    noteSentRequest(SentRequest{kListKind, number_, ctx.requestId, {}});
    if (!request.ok()) return fail(std::string(step) + ": " + request.problems());
    const net::HttpsReply reply = postToInvoiceService(kind, request.xml, !ONLSZELES());
    if (!reply.ok())
      return fail(std::string(step) + ": " + (reply.detail.empty() ? "HTTP " + std::to_string(reply.status) : reply.detail));
    const SchemaCheck check = checkAgainstSchema(reply.body, OnlineSchema::InvoiceApi3);
    if (!check.valid)
      return fail(std::string(step) + ": Hibás válasz: " + (check.messages.empty() ? std::string() : check.messages.front()));
    Doc d = parse(reply.body);
    const xmlNode* r = d ? xmlDocGetRootElement(d.get()) : nullptr;
    if (!r || xml_nodes::localName(r) != root) return fail(std::string(step) + ": Hibás válasz: váratlan elem " + xml_nodes::localName(r));
    if (trimmedText(child(child(r, "header"), "requestId")) != ctx.requestId) return fail(std::string(step) + ": Hibás válasz: idegen requestId");
    const xmlNode* result = child(r, "result");
    if (trimmedText(child(result, "funcCode")) != "OK")
      return fail(std::string(step) + ": " + trimmedText(child(result, "errorCode")) + " " + trimmedText(child(result, "message")));
    return d;
  }

 private:
  Doc fail(const std::string& why) {
    finding_.kind = OpenPostFinding::Kind::Unsure;
    finding_.why = why;
    logExchangeFailure(kListKind, why);
    return {};
  }
  std::string number_;
  OpenPostFinding& finding_;
};

// The invoice (or annulled invoice) number of an original request the status answer gives back.
std::string originalNumber(const xmlNode* processingResult) {
  if (trimmedText(child(processingResult, "compressedContentIndicator")) == "true") return {};  // never one of ours
  const std::optional<std::string> doc = net::base64Decode(trimmedText(child(processingResult, "originalRequest")));
  if (!doc) return {};
  const Doc d = parse(*doc);
  const xmlNode* root = d ? xmlDocGetRootElement(d.get()) : nullptr;
  if (xml_nodes::localName(root) == "InvoiceData") return trimmedText(child(root, "invoiceNumber"));
  if (xml_nodes::localName(root) == "InvoiceAnnulment") return trimmedText(child(root, "annulmentReference"));
  return {};
}

}  // namespace

std::string inFlightMarkText(rt::clock::TimePoint at, bool annulment) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(at);
  std::tm tm{};
  ::localtime_r(&tt, &tm);
  char local[48];
  std::snprintf(local, sizeof local, "%04d%02d%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return std::string(local) + "\n" + requestTimestamp(at) + "\n" + (annulment ? "manageAnnulment" : "manageInvoice") + "\n";
}

OpenPostFinding findOpenPost(const std::string& givenNumber, const std::string& markText) {
  const std::string number = trimmed(givenNumber);
  OpenPostFinding finding;
  std::vector<std::string> lines;
  {
    std::istringstream in(markText);
    for (std::string l; std::getline(in, l);) lines.push_back(trimmed(l));
  }
  const rt::clock::TimePoint now = rt::clock::now();
  const std::optional<rt::clock::TimePoint> posted = markInstant(lines);
  if (posted && now < *posted + kDecided) {
    finding.kind = OpenPostFinding::Kind::Early;
    finding.why = "a beküldés eredménye 5 perc után kérdezhető le";
    return finding;
  }
  // A mark without its time: the widest span the service lists, up to now.
  rt::clock::TimePoint from = posted ? *posted - kBefore : now - std::chrono::hours(24 * 35) + 1min;
  rt::clock::TimePoint to = posted ? std::min(now, *posted + kAfter) : now;
  const rt::clock::TimePoint earliest = std::chrono::system_clock::from_time_t(1262304000);  // 2010-01-01, the service's first day
  from = std::max(from, earliest);
  to = std::max(to, from);
  std::optional<bool> annulment;
  if (lines.size() > 2 && lines[2] == "manageAnnulment") annulment = true;
  if (lines.size() > 2 && lines[2] == "manageInvoice") annulment = false;

  const std::set<std::string> known = loggedTransactions(number);
  Exchange exchange(number, finding);
  std::vector<std::string> candidates;
  for (int page = 1, pages = 1; page <= pages && page <= kMaxPages; ++page) {
    const RequestContext ctx = newRequest(number);
    const Doc d = exchange.post(queryTransactionList(ctx, requestTimestamp(from), requestTimestamp(to), page), ctx, kListKind,
                                "QueryTransactionListResponse", "tranzakciók listája");
    if (!d) return finding;
    const xmlNode* result = child(xmlDocGetRootElement(d.get()), "transactionListResult");
    pages = static_cast<int>(rt::parseNumber(trimmedText(child(result, "availablePage"))));
    for (const xmlNode* t : children(result, "transaction")) {
      const std::string id = trimmedText(child(t, "transactionId"));
      if (id.empty() || known.count(id)) continue;
      if (annulment && (trimmedText(child(t, "technicalAnnulment")) == "true") != *annulment) continue;
      candidates.push_back(id);
    }
  }
  for (const std::string& id : candidates) {
    const RequestContext ctx = newRequest(number);
    const Doc d = exchange.post(queryTransactionStatus(ctx, id, true), ctx, 3, "QueryTransactionStatusResponse",
                                "tranzakció állapota");
    if (!d) return finding;
    for (const xmlNode* r : children(child(xmlDocGetRootElement(d.get()), "processingResults"), "processingResult"))
      if (originalNumber(r) == number) {
        finding.kind = OpenPostFinding::Kind::Found;
        finding.transaction = id;
        forgetSentRequest();
        return finding;
      }
  }
  forgetSentRequest();
  finding.kind = OpenPostFinding::Kind::NotPosted;
  return finding;
}

}  // namespace vab::tax::v3
