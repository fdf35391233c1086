// The request documents of the online invoice interface 3.0 (request version 3.0, header 1.0):
// the common header, the user block with the SHA-512 password hash and the SHA3-512 request
// signature, the software block, and the body of each operation. Every document is checked
// against the built-in 3.0 schema before it is handed out; one that fails is not handed out, and
// the check says which element and why. The secrets of the technical user go in only as their
// hashes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/clock.h"
#include "tax/online/log_tables.h"
#include "tax/online/xml_schema.h"

namespace vab::tax::v3 {

inline constexpr const char* kApiNamespace = "http://schemas.nav.gov.hu/OSA/3.0/api";
inline constexpr const char* kCommonNamespace = "http://schemas.nav.gov.hu/NTCA/1.0/common";
inline constexpr const char* kDataNamespace = "http://schemas.nav.gov.hu/OSA/3.0/data";
inline constexpr const char* kBaseNamespace = "http://schemas.nav.gov.hu/OSA/3.0/base";
inline constexpr const char* kAnnulNamespace = "http://schemas.nav.gov.hu/OSA/3.0/annul";

// A manage request carries at most this many invoices (or annulments).
inline constexpr size_t kMaxOperations = 100;

// The upper-case hexadecimal SHA3-512 digest of the bytes (128 digits).
std::string sha3_512Hex(std::string_view bytes);

// The request timestamp "yyyy-mm-ddThh:mm:ss.mmmZ" of the instant, in UTC, with its milliseconds.
std::string requestTimestamp(rt::clock::TimePoint t);
// The 14 digits yyyymmddhhmmss of a request timestamp (the milliseconds and the zone left out).
std::string signatureTime(std::string_view timestamp);

// One invoice (or annulment) of a manage request: its operation (CREATE, MODIFY, STORNO; ANNUL)
// and the Base64 text of its document.
struct IndexedData {
  std::string operation;
  std::string base64;
};

// The partial authentication: request id + the timestamp's 14 digits + the signing key (its
// trailing blanks removed).
std::string partialAuthentication(std::string_view requestId, std::string_view timestamp, std::string_view signingKey);
// The request signature: the upper-case SHA3-512 of the partial authentication followed, for a
// manage request, by the upper-case SHA3-512 of operation + Base64 text of every item in index
// order; for every other request `items` is empty.
std::string requestSignature(std::string_view requestId, std::string_view timestamp, std::string_view signingKey,
                             const std::vector<IndexedData>& items = {});

// What every request of one post shares: its id and timestamp, and the technical user.
struct RequestContext {
  std::string requestId;
  std::string timestamp;
  TechnicalUser user;
};
// The context of a request made now: the id of `idBase` (an invoice number, or a word of the
// operation) with a tail no other request shares, the UTC timestamp of the same instant, the
// technical user of the firm.
RequestContext newRequest(std::string_view idBase, rt::clock::TimePoint now = rt::clock::now());

// A built request: the document, and its check against the 3.0 schema. The document is empty
// when the check failed (it never leaves).
struct BuiltRequest {
  std::string xml;
  SchemaCheck check;
  bool ok() const { return check.valid && !xml.empty(); }
  // "element X: why" lines of the check, joined for the clerk.
  std::string problems() const;
};

// The software block's values: the edition's id and name, and the developer's name and e-mail
// from the settings VAB_ONLINE_INVOICE_DEV_NAME and VAB_ONLINE_INVOICE_DEV_CONTACT (the service
// wants both; unset, the request fails its check and says so).
struct Software {
  std::string id, name, mainVersion, devName, devContact, devCountry, devTaxNumber;
};
Software software();

BuiltRequest tokenExchange(const RequestContext& ctx);
// A manage-invoice request of 1 to 100 invoices, indexed 1, 2, ... in the order given.
BuiltRequest manageInvoice(const RequestContext& ctx, std::string_view token, const std::vector<IndexedData>& invoices);
// A technical annulment request of 1 to 100 annulments (operation "ANNUL").
BuiltRequest manageAnnulment(const RequestContext& ctx, std::string_view token, const std::vector<IndexedData>& annulments);
BuiltRequest queryTransactionStatus(const RequestContext& ctx, std::string_view transactionId, bool returnOriginalRequest = false);
// direction "OUTBOUND" (our invoices) or "INBOUND" (suppliers' invoices; then the supplier's tax
// number may narrow it).
BuiltRequest queryInvoiceData(const RequestContext& ctx, std::string_view invoiceNumber, std::string_view direction = "OUTBOUND",
                              std::string_view supplierTaxNumber = {});
BuiltRequest queryInvoiceCheck(const RequestContext& ctx, std::string_view invoiceNumber, std::string_view direction = "OUTBOUND");
BuiltRequest queryTaxpayer(const RequestContext& ctx, std::string_view taxNumber8);
// The transactions of the firm posted between the two timestamps ("yyyy-mm-ddThh:mm:ss.mmmZ").
BuiltRequest queryTransactionList(const RequestContext& ctx, std::string_view from, std::string_view to, int page = 1);

// The exchange token of a token answer: the Base64 text decoded, then decrypted with AES-128
// ECB and the exchange key (its trailing blanks removed). Nullopt when it cannot be decoded.
std::optional<std::string> decodeExchangeToken(std::string_view encoded, std::string_view exchangeKey);

// The request document's id (the text of its requestId element); "" when it has none.
std::string requestIdOf(std::string_view xml);

// A page (1, 2, ...) of the digest of the invoices issued from `dateFrom` to `dateTo`
// ("yyyy-mm-dd", the service takes at most 35 days between them), as supplier ("OUTBOUND") or
// as customer ("INBOUND": the suppliers' invoices to the firm).
BuiltRequest queryInvoiceDigest(const RequestContext& ctx, int page, std::string_view direction, std::string_view dateFrom,
                                std::string_view dateTo);

}  // namespace vab::tax::v3
