#include "platform/net/vies.h"

#include <curl/curl.h>

#include <mutex>

namespace vab::net {

namespace {

constexpr size_t kMaxReply = 1 << 20;

std::string xmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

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

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  if (out->size() + n > kMaxReply) return 0;  // a reply this large is not the service's
  out->append(data, n);
  return n;
}

bool loopbackHttp(const std::string& url) {
  for (const char* prefix : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                             "http://[::1]:", "http://[::1]/"})
    if (url.rfind(prefix, 0) == 0) return true;
  return false;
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
         xmlEscape(country) + "</urn:countryCode><urn:vatNumber>" + xmlEscape(national) +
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
  if (endpoint.rfind("https://", 0) != 0 && !loopbackHttp(endpoint))
    return {ViesStatus::Unavailable, "the service address must be https: " + endpoint};
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return {ViesStatus::Unavailable, "no HTTP client"};
  const std::string request = viesRequest(number);
  std::string reply;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
  headers = curl_slist_append(headers, "SOAPAction: \"\"");
  curl_easy_setopt(curl, CURLOPT_URL, endpoint.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 10L));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return {ViesStatus::Unavailable, curl_easy_strerror(rc)};
  return viesParse(status, reply);
}

}  // namespace vab::net
