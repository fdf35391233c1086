#include "platform/net/vies.h"

#include <algorithm>

#include "platform/net/codec.h"
#include "platform/net/https.h"

namespace vab::net {

namespace {

// The text of the first element whose local name is `name` (any namespace prefix), "" when
// there is none; `found` tells which.
std::string element(std::string_view body, std::string_view name, bool* found = nullptr) {
  if (found) *found = false;
  size_t pos = 0;
  while ((pos = body.find('<', pos)) != std::string_view::npos) {
    size_t end = body.find('>', pos);
    if (end == std::string_view::npos) return {};
    std::string_view tag = body.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (tag.empty() || tag[0] == '/' || tag[0] == '?' || tag[0] == '!') continue;
    std::string_view tagName = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    if (size_t colon = tagName.find(':'); colon != std::string_view::npos) tagName = tagName.substr(colon + 1);
    if (tagName != name) continue;
    if (found) *found = true;
    if (tag.back() == '/') return {};
    size_t close = body.find("</", pos);
    return std::string(body.substr(pos, close == std::string_view::npos ? 0 : close - pos));
  }
  return {};
}

std::string trim(std::string s) {
  const char* ws = " \t\r\n";
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

}  // namespace

std::string viesDefaultEndpoint() { return "https://ec.europa.eu/taxation_customs/vies/services/checkVatService"; }

std::string viesRequest(std::string_view number) {
  const std::string_view country = number.substr(0, std::min<size_t>(2, number.size()));
  const std::string_view national = number.size() > 2 ? number.substr(2) : std::string_view();
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:urn=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
         "<soapenv:Header/><soapenv:Body><urn:checkVat><urn:countryCode>" +
         xmlEscaped(country) + "</urn:countryCode><urn:vatNumber>" + xmlEscaped(national) +
         "</urn:vatNumber></urn:checkVat></soapenv:Body></soapenv:Envelope>";
}

ViesAnswer viesParse(long httpStatus, std::string_view body) {
  bool fault = false;
  element(body, "Fault", &fault);
  if (fault) {
    const std::string text = trim(element(body, "faultstring"));
    // The service refuses a malformed number with this fault; everything else is its outage.
    if (text == "INVALID_INPUT") return {ViesStatus::Invalid, text};
    return {ViesStatus::Unavailable, text.empty() ? "SOAP fault" : text};
  }
  if (httpStatus != 200) return {ViesStatus::Unavailable, "HTTP " + std::to_string(httpStatus)};
  bool found = false;
  const std::string valid = trim(element(body, "valid", &found));
  if (found && valid == "true") return {ViesStatus::Valid, {}};
  if (found && valid == "false") return {ViesStatus::Invalid, {}};
  return {ViesStatus::Unavailable, "unreadable reply"};
}

ViesAnswer viesCheck(const std::string& endpoint, std::string_view number, long timeoutSeconds) {
  HttpsService service;
  service.url = endpoint;
  service.timeoutSeconds = timeoutSeconds;
  service.connectTimeoutSeconds = std::min(timeoutSeconds, 10L);
  service.loopbackHttp = true;
  HttpsRequest request;
  request.contentType = "text/xml; charset=utf-8";
  request.headers = {"SOAPAction: \"\""};
  request.body = viesRequest(number);
  const HttpsReply reply = httpsPost(service, request);
  if (!reply.answered) return {ViesStatus::Unavailable, reply.detail};
  return viesParse(reply.status, reply.body);
}

}  // namespace vab::net
