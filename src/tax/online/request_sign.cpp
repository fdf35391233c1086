#include "tax/online/request_sign.h"

#include "platform/net/codec.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value.h"
#include "platform/rt/value_access.h"

namespace vab::tax {

using rt::Value;

std::string passwordHash(std::string_view password) { return net::hexUpper(net::sha512(rt::rtrim(password))); }

std::string signatureTime(std::string_view timestamp) {
  std::string digits;
  for (char c : timestamp)
    if (c != '-' && c != ':' && c != 'Z' && c != 'T') digits += c;
  if (const size_t ms = digits.find(".000"); ms != std::string::npos) digits.erase(ms, 4);
  return digits;
}

std::string REQUESTSIGN(std::string_view requestId, std::string_view timestamp, std::string_view signingKey,
                        std::string_view crcText) {
  std::string input(requestId);
  input += signatureTime(timestamp);
  input += rt::rtrim(signingKey);
  input += crcText;
  return net::hexUpper(net::sha512(input));
}

std::string CRCSZAMSTR(std::string_view text) { return std::to_string(net::crc32(text)); }

namespace {

using rt::text;

}  // namespace

VAB_REGISTER(tax_request_sign) {
  rt::registerFunction("Sha_512", [](rt::Args a) { return Value(net::sha512(text(a[1]))); }, 1, 1, true);
  rt::registerFunction("StrToHex", [](rt::Args a) { return Value(net::hexUpper(text(a[1]))); }, 1, 1, true);
  rt::registerFunction("REQUESTSIGN", [](rt::Args a) {
    return Value(REQUESTSIGN(text(a[1]), text(a[2]), text(a[3]), text(a[4])));
  }, 3, 4, true);
  rt::registerFunction("CRCSZAMSTR", [](rt::Args a) { return Value(CRCSZAMSTR(text(a[1]))); }, 1, 1, true);
  rt::registerFunction("BASE64ENCODE", [](rt::Args a) { return Value(net::base64Encode(text(a[1]))); }, 1, 1, true);
  // A text that is not Base64 decodes to the empty text: these routines report no error.
  rt::registerFunction("BASE64DECODE", [](rt::Args a) { return Value(net::base64Decode(text(a[1])).value_or("")); },
                       1, 1, true);
  // Unsigned as the CRC text has it: the top bit never makes the number negative.
  rt::registerFunction("CRC32", [](rt::Args a) { return Value(static_cast<unsigned long>(net::crc32(text(a[1])))); }, 1, 1,
                       true);
}

}  // namespace vab::tax
