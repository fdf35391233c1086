// The EU VAT-number service (VIES checkVatService, SOAP over HTTPS): asks whether a number is
// registered. The endpoint is the caller's; certificates are always checked, and a plain-HTTP
// endpoint is accepted only on the loopback interface (a local service or a test fixture).
#pragma once

#include <string>
#include <string_view>

namespace vab::net {

enum class ViesStatus {
  Valid,       // the service knows the number
  Invalid,     // the service answered that the number is not valid
  Unavailable  // no answer: network, certificate, HTTP or service fault
};

struct ViesAnswer {
  ViesStatus status = ViesStatus::Unavailable;
  std::string detail;  // the service's fault text or the transport error, for the message
};

// The service of the European Commission.
std::string viesDefaultEndpoint();
// The SOAP request for a number given with its country prefix ("DE123456789"); the prefix is
// the first two characters, the rest the national number, both escaped for XML.
std::string viesRequest(std::string_view number);
// Reads the service's reply (HTTP status and body).
ViesAnswer viesParse(long httpStatus, std::string_view body);
// Sends the request and reads the reply; `timeoutSeconds` bounds the whole exchange.
ViesAnswer viesCheck(const std::string& endpoint, std::string_view number, long timeoutSeconds = 20);

}  // namespace vab::net
