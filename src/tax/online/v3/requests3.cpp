#include "tax/online/v3/requests3.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "platform/net/codec.h"
#include "platform/rt/strings.h"
#include "tax/online/request_sign.h"
#include "tax/online/requests.h"
#include "tax/online/v3/xml_out.h"

namespace vab::tax::v3 {

namespace {

std::string digitsOf(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(rt::alltrim(v)) : std::string();
}

std::string unescaped(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) s = rt::strtran(s, from, to);
  return s;
}

// The text of the first element of that local name (any prefix) in a document written here.
std::string firstText(std::string_view xml, std::string_view name) {
  for (size_t from = 0;;) {
    const size_t lt = xml.find('<', from);
    if (lt == std::string_view::npos) return {};
    const size_t gt = xml.find('>', lt);
    if (gt == std::string_view::npos) return {};
    std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
    tag = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    if (const size_t colon = tag.find(':'); colon != std::string_view::npos) tag.remove_prefix(colon + 1);
    if (tag == name && xml[gt - 1] != '/') {
      const size_t end = xml.find('<', gt + 1);
      if (end == std::string_view::npos) return {};
      return unescaped(std::string(xml.substr(gt + 1, end - gt - 1)));
    }
    from = gt + 1;
  }
}

// The root, the common header and the user block, the software block; the body follows.
XmlOut start(const char* root, const RequestContext& ctx, const std::vector<IndexedData>& items = {}) {
  XmlOut x;
  x.open(root, std::string("xmlns=\"") + kApiNamespace + "\" xmlns:common=\"" + kCommonNamespace + "\"");
  x.open("common:header");
  x.data("common:requestId", ctx.requestId);
  x.data("common:timestamp", ctx.timestamp);
  x.data("common:requestVersion", "3.0");
  x.data("common:headerVersion", "1.0");
  x.close();
  x.open("common:user");
  x.data("common:login", std::string(rt::alltrim(ctx.user.login)));
  x.data("common:passwordHash", passwordHash(ctx.user.password), "cryptoType=\"SHA-512\"");
  x.data("common:taxNumber", digitsOf(ctx.user.taxNumber).substr(0, 8));
  x.data("common:requestSignature", requestSignature(ctx.requestId, ctx.timestamp, ctx.user.signingKey, items),
         "cryptoType=\"SHA3-512\"");
  x.close();
  const Software s = software();
  x.open("software");
  x.data("softwareId", s.id);
  x.data("softwareName", s.name);
  x.data("softwareOperation", "LOCAL_SOFTWARE");
  x.data("softwareMainVersion", s.mainVersion);
  x.data("softwareDevName", s.devName);
  x.data("softwareDevContact", s.devContact);
  x.optional("softwareDevCountryCode", s.devCountry);
  x.optional("softwareDevTaxNumber", s.devTaxNumber);
  x.close();
  return x;
}

BuiltRequest finish(XmlOut& x) {
  x.close();
  BuiltRequest b;
  b.check = checkAgainstSchema(x.text(), OnlineSchema::InvoiceApi3);
  if (b.check.valid) b.xml = x.text();
  return b;
}

BuiltRequest refused(std::string why) {
  BuiltRequest b;
  b.check.messages.push_back(std::move(why));
  return b;
}

BuiltRequest manage(const char* root, const char* listName, const char* itemName, const char* dataName,
                    const RequestContext& ctx, std::string_view token, const std::vector<IndexedData>& items) {
  if (items.empty() || items.size() > kMaxOperations)
    return refused("a kérés 1-" + std::to_string(kMaxOperations) + " számlát vihet, nem " + std::to_string(items.size()) + "-t");
  if (rt::alltrim(token).empty()) return refused("A számla beküldéshez hiányzik a token !");
  XmlOut x = start(root, ctx, items);
  x.data("exchangeToken", token);
  x.open(listName);
  if (std::string_view(root) == "ManageInvoiceRequest") x.data("compressedContent", "false");
  for (size_t i = 0; i < items.size(); ++i) {
    x.open(itemName);
    x.data("index", std::to_string(i + 1));
    x.data(itemName, items[i].operation);
    x.data(dataName, items[i].base64);
    x.close();
  }
  x.close();
  return finish(x);
}

}  // namespace

std::string sha3_512Hex(std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha3_512(), nullptr) != 1) return {};
  return net::hexUpper(std::string_view(reinterpret_cast<const char*>(out), len));
}

std::string requestTimestamp(rt::clock::TimePoint t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const long long millis = ((ms % 1000) + 1000) % 1000;
  const std::time_t tt = static_cast<std::time_t>((ms - millis) / 1000);
  std::tm tm{};
  ::gmtime_r(&tt, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

std::string signatureTime(std::string_view timestamp) {
  std::string digits;
  for (char c : timestamp.substr(0, timestamp.find('.')))
    if (c >= '0' && c <= '9') digits += c;
  return digits.substr(0, 14);
}

std::string partialAuthentication(std::string_view requestId, std::string_view timestamp, std::string_view signingKey) {
  std::string s(requestId);
  s += signatureTime(timestamp);
  s += rt::rtrim(signingKey);
  return s;
}

std::string requestSignature(std::string_view requestId, std::string_view timestamp, std::string_view signingKey,
                             const std::vector<IndexedData>& items) {
  std::string base = partialAuthentication(requestId, timestamp, signingKey);
  for (const IndexedData& item : items) base += sha3_512Hex(item.operation + item.base64);
  return sha3_512Hex(base);
}

RequestContext newRequest(std::string_view idBase, rt::clock::TimePoint now) {
  RequestContext c;
  c.requestId = requestIdFor(idBase, now);
  c.timestamp = requestTimestamp(now);
  c.user = technicalUser().value_or(TechnicalUser{});
  return c;
}

std::string BuiltRequest::problems() const {
  static const std::regex ns(R"(\{[^}]*\})");
  std::string out;
  for (const std::string& m : check.messages) out += (out.empty() ? "" : "\n") + std::regex_replace(m, ns, "");
  return out;
}

Software software() {
  Software s;
  // The edition's id and name are those the older interface sends.
  const std::string block = ZTSZOFTVER();
  s.id = firstText(block, "softwareId");
  s.name = firstText(block, "softwareName");
  s.mainVersion = firstText(block, "softwareMainVersion");
  s.devName = setting("VAB_ONLINE_INVOICE_DEV_NAME");
  s.devContact = setting("VAB_ONLINE_INVOICE_DEV_CONTACT");
  // The id begins with the developer's country and tax number.
  if (s.id.size() >= 10 && digitsOf(s.id.substr(2, 8)).size() == 8) {
    s.devCountry = s.id.substr(0, 2);
    s.devTaxNumber = s.id.substr(2, 8);
  }
  return s;
}

BuiltRequest tokenExchange(const RequestContext& ctx) {
  XmlOut x = start("TokenExchangeRequest", ctx);
  return finish(x);
}

BuiltRequest manageInvoice(const RequestContext& ctx, std::string_view token, const std::vector<IndexedData>& invoices) {
  return manage("ManageInvoiceRequest", "invoiceOperations", "invoiceOperation", "invoiceData", ctx, token, invoices);
}

BuiltRequest manageAnnulment(const RequestContext& ctx, std::string_view token, const std::vector<IndexedData>& annulments) {
  return manage("ManageAnnulmentRequest", "annulmentOperations", "annulmentOperation", "invoiceAnnulment", ctx, token,
                annulments);
}

BuiltRequest queryTransactionStatus(const RequestContext& ctx, std::string_view transactionId, bool returnOriginalRequest) {
  XmlOut x = start("QueryTransactionStatusRequest", ctx);
  x.data("transactionId", transactionId);
  x.data("returnOriginalRequest", returnOriginalRequest ? "true" : "false");
  return finish(x);
}

namespace {
void invoiceNumberQuery(XmlOut& x, std::string_view number, std::string_view direction, std::string_view supplier) {
  x.open("invoiceNumberQuery");
  x.data("invoiceNumber", rt::alltrim(number));
  x.data("invoiceDirection", direction);
  if (direction == "INBOUND") x.optional("supplierTaxNumber", digitsOf(supplier).substr(0, 8));
  x.close();
}
}  // namespace

BuiltRequest queryInvoiceData(const RequestContext& ctx, std::string_view invoiceNumber, std::string_view direction,
                              std::string_view supplierTaxNumber) {
  XmlOut x = start("QueryInvoiceDataRequest", ctx);
  invoiceNumberQuery(x, invoiceNumber, direction, supplierTaxNumber);
  return finish(x);
}

BuiltRequest queryInvoiceCheck(const RequestContext& ctx, std::string_view invoiceNumber, std::string_view direction) {
  XmlOut x = start("QueryInvoiceCheckRequest", ctx);
  invoiceNumberQuery(x, invoiceNumber, direction, {});
  return finish(x);
}

BuiltRequest queryTaxpayer(const RequestContext& ctx, std::string_view taxNumber8) {
  XmlOut x = start("QueryTaxpayerRequest", ctx);
  x.data("taxNumber", digitsOf(taxNumber8).substr(0, 8));
  return finish(x);
}

BuiltRequest queryTransactionList(const RequestContext& ctx, std::string_view from, std::string_view to, int page) {
  XmlOut x = start("QueryTransactionListRequest", ctx);
  x.data("page", std::to_string(page));
  x.open("insDate");
  x.data("dateTimeFrom", from);
  x.data("dateTimeTo", to);
  x.close();
  return finish(x);
}

std::optional<std::string> decodeExchangeToken(std::string_view encoded, std::string_view exchangeKey) {
  const std::optional<std::string> cipher = net::base64Decode(rt::alltrim(encoded));
  if (!cipher || cipher->empty()) return std::nullopt;
  std::optional<std::string> clear = net::aes128EcbDecrypt(*cipher, rt::rtrim(exchangeKey));
  if (!clear || clear->empty()) return std::nullopt;
  return clear;
}

std::string requestIdOf(std::string_view xml) { return firstText(xml, "requestId"); }

BuiltRequest queryInvoiceDigest(const RequestContext& ctx, int page, std::string_view direction, std::string_view dateFrom,
                                std::string_view dateTo) {
  XmlOut x = start("QueryInvoiceDigestRequest", ctx);
  x.data("page", std::to_string(page));
  x.data("invoiceDirection", direction);
  x.open("invoiceQueryParams");
  x.open("mandatoryQueryParams");
  x.open("invoiceIssueDate");
  x.data("dateFrom", dateFrom);
  x.data("dateTo", dateTo);
  x.close();
  x.close();
  x.close();
  return finish(x);
}

}  // namespace vab::tax::v3
