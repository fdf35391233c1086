// The request documents of the online invoice interface (request version 1.1, header 1.0):
// 1 manage invoice (the report, or the technical annulment of a reported invoice), 2 query of an
// invoice's data, 3 query of its processing status, 4 query of a taxpayer, 5 token exchange.
// Every document is checked against the built-in invoiceApi.xsd by the tests; the secrets of the
// technical user go in only as their hashes, never into a file of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/clock.h"

namespace vab::tax {

// The namespaces of the interface's documents.
inline constexpr const char* kApiNamespace = "http://schemas.nav.gov.hu/OSA/1.0/api";
inline constexpr const char* kDataNamespace = "http://schemas.nav.gov.hu/OSA/1.0/data";

// The part of a request identifier that no other request of the firm shares (the service
// refuses an id used before): the seconds since 2010 at `at`, a part drawn at random once per
// process (another station, another program, a restart), and a counter of this process, each
// in base 36 with a fixed width: 16 characters of [0-9A-Z].
std::string uniqueRequestTail(rt::clock::TimePoint at);
// The request identifier of invoice `number` made at `at`: the letters, digits, "+" and "_" of
// the number (the interface allows no others; cut to leave room), "_", the unique tail; at most
// 30 characters. A-123 gives A123_ followed by the tail.
std::string requestIdFor(std::string_view number, rt::clock::TimePoint at);

// The request timestamp "yyyy-mm-ddThh:mm:ss.000Z" of the instant, in UTC.
std::string requestTimestamp(rt::clock::TimePoint t);

// ZTSZOFTVER: the software block of every request.
std::string ZTSZOFTVER();

// ONLSZLAREQUEST: the request document of `kind` for invoice `number`; `tokenOrTransaction` is
// the exchange token (kind 1) or the transaction id (kind 3); `annulment` makes a manage request
// the technical annulment of the invoice, with `annulmentReason` as its reason and
// `annulmentCode` as its code (empty: "ERRATIC_DATA"). Nullopt when a manage request cannot be
// built (no token: after the message; no invoice data document; a code the interface lacks).
std::optional<std::string> ONLSZLAREQUEST(int kind, const std::string& number, const std::string& tokenOrTransaction = {},
                                          bool annulment = false, const std::string& annulmentReason = {},
                                          const std::string& annulmentCode = {});

// ONLSZLABASICRESPONSE: the skeleton of a basic answer.
std::string ONLSZLABASICRESPONSE();

// The mask of a stored copy: the contents of passwordHash and requestSignature become 128
// zeros, of exchangeToken and encodedExchangeToken zeros of their length.
std::string maskedCopyText(std::string_view xml);

// What the last request built on this thread was: the answer readers check the answer's request
// id against it and log the invoice number as it was sent.
struct SentRequest {
  int kind = 0;
  std::string number;     // as the caller gave it
  std::string requestId;  // as sent (A123_140509)
  std::string transaction;  // a status query: the transaction asked about
};
std::optional<SentRequest> lastSentRequest();
void forgetSentRequest();
// The request being posted, as the transport read it (its number empty when it was not built
// here: the readers then take it from the request id).
void noteSentRequest(SentRequest sent);

}  // namespace vab::tax
