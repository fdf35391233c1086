// The authentication values of the online invoice requests: the password hash, the request
// signature and the CRC text of an invoice's Base64 text, with the digest, hexadecimal, Base64
// and CRC routines that the request builder, the invoice data document and the token reader
// call by name (`Sha_512`, `StrToHex`, `BASE64ENCODE`, `BASE64DECODE`, `CRC32`, `CRCSZAMSTR`,
// `REQUESTSIGN`). Texts are hashed and encoded as the bytes they hold.
#pragma once

#include <string>
#include <string_view>

namespace vab::tax {

// StrToHex(Sha_512(password)) of the password with its trailing blanks removed: 128 upper-case
// hexadecimal digits.
std::string passwordHash(std::string_view password);

// The request timestamp ("2018-10-04T15:30:12.000Z") reduced to its 14 digits.
std::string signatureTime(std::string_view timestamp);

// REQUESTSIGN: StrToHex(Sha_512(request id + the timestamp's 14 digits + signing key (trailing
// blanks removed) + CRC text)). The CRC text is empty for every request but a manage-invoice one.
std::string REQUESTSIGN(std::string_view requestId, std::string_view timestamp, std::string_view signingKey,
                        std::string_view crcText);

// CRCSZAMSTR: zlib's CRC-32 of the text as an unsigned decimal number, no blanks.
std::string CRCSZAMSTR(std::string_view text);

}  // namespace vab::tax
