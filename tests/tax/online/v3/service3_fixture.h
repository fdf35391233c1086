// What the tests against a mock of the 3.0 service share: reading a value out of a request, and
// the service's answers (the common header echoing the request id, the result, its software).
#pragma once

#include <string>

namespace vab::testing {

// The text of the first `element` holding text (its attributes skipped); searched, not matched by a regular
// expression, which recurses per character of a long Base64 text.
inline std::string inner(const std::string& xml, const std::string& element) {
  const std::string open = "<" + element, close = "</" + element + ">";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const char next = xml[at + open.size()];
    if (next != '>' && next != ' ') continue;
    const size_t gt = xml.find('>', at);
    const size_t end = gt == std::string::npos ? gt : xml.find('<', gt);
    if (end == std::string::npos) return {};
    // Only an element holding text (a manage request's item holds an element of its own name).
    if (xml.compare(end, close.size(), close) != 0) continue;
    return xml.substr(gt + 1, end - gt - 1);
  }
  return {};
}

// An answer of the 3.0 service: the common header echoing the request id, the result (its
// funcCode, then `resultExtra`: an error code and message), the service's software block, then
// what the operation adds.
inline std::string answer3(const std::string& root, const std::string& requestId, const std::string& funcCode,
                           const std::string& rest = {}, const std::string& resultExtra = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root +
         " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\""
         " xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\">"
         "<common:header><common:requestId>" + requestId + "</common:requestId>"
         "<common:timestamp>2025-03-20T09:00:01.123Z</common:timestamp><common:requestVersion>3.0</common:requestVersion>"
         "<common:headerVersion>1.0</common:headerVersion></common:header>"
         "<common:result><common:funcCode>" + funcCode + "</common:funcCode>" + resultExtra + "</common:result>"
         "<software><softwareId>HU11111111SERVICE0</softwareId><softwareName>mock</softwareName>"
         "<softwareOperation>ONLINE_SERVICE</softwareOperation><softwareMainVersion>3.0</softwareMainVersion>"
         "<softwareDevName>mock</softwareDevName><softwareDevContact>mock@example.hu</softwareDevContact></software>" +
         rest + "</" + root + ">";
}

// The service's refusal of a request: HTTP 400 with this general error answer.
inline std::string refusal3(const std::string& requestId, const std::string& code, const std::string& message) {
  return answer3("GeneralErrorResponse", requestId, "ERROR", {},
                 "<common:errorCode>" + code + "</common:errorCode><common:message>" + message + "</common:message>");
}

}  // namespace vab::testing
