#include "platform/net/https.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/net/offthread.h"
#include "platform/rt/registry.h"

namespace vab::net {

namespace {

// An answer this large is not a web service's.
constexpr size_t kMaxAnswer = 64u << 20;

std::string setting(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

std::string trim(std::string s) {
  const char* ws = " \t\r\n";
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

// The user's language (R_NYELVM: 1 Hungarian, 2 German, 3 English) where the routine is there.
const char* pick(const char* hu, const char* de, const char* en) {
  if (const rt::FunctionInfo* f = rt::findFunction("R_NYELVM")) {
    const rt::Value v = f->fn({});
    if (v.isNumeric() && v.asInt() == 2) return de;
    if (v.isNumeric() && v.asInt() == 3) return en;
  }
  return hu;
}

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  if (out->size() + n > kMaxAnswer) return 0;
  out->append(data, n);
  return n;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool loopbackHttp(const std::string& url) {
  for (const char* prefix : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                             "http://[::1]:", "http://[::1]/"})
    if (startsWith(url, prefix)) return true;
  return url == "http://127.0.0.1" || url == "http://localhost" || url == "http://[::1]";
}

// The address with the path added, one "/" between them.
std::string join(const std::string& base, const std::string& path) {
  if (path.empty()) return base;
  if (!base.empty() && base.back() == '/' && path.front() == '/') return base + path.substr(1);
  if ((base.empty() || base.back() != '/') && path.front() != '/') return base + "/" + path;
  return base + path;
}

HttpsReply perform(const HttpsService& service, const HttpsRequest& request, const std::string& url, bool plain) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpsReply reply;
  CURL* curl = curl_easy_init();
  if (!curl) {
    reply.detail = "no HTTP client";
    return reply;
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
  headers = curl_slist_append(headers, "Expect:");
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  const long timeout = std::max(1L, service.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!service.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, service.caFile.c_str());
  // The loopback interface is never reached through a proxy.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (service.timeoutMilliseconds > 0) {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, service.timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(service.connectTimeoutSeconds * 1000, service.timeoutMilliseconds));
  } else {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::clamp(service.connectTimeoutSeconds, 1L, timeout));
  }
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  const CURLcode rc = curl_easy_perform(curl);
  long requestSize = 0;
  curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestSize);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  reply.sent = requestSize > 0;
  if (rc != CURLE_OK) {
    reply.status = 0;
    reply.body.clear();
    reply.detail = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
    return reply;
  }
  reply.answered = true;
  if (!reply.ok()) reply.detail = "HTTP " + std::to_string(reply.status);
  return reply;
}

}  // namespace

bool httpsServiceFromSettings(std::string_view prefix, HttpsService& out, std::string& why) {
  const std::string p(prefix);
  out = HttpsService{};
  out.url = trim(setting(p + "_URL"));
  if (out.url.empty()) {
    why = std::string(pick("A szolgáltatás címe nincs beállítva (", "Die Adresse des Dienstes ist nicht eingestellt (",
                           "The service address is not set (")) +
          p + "_URL) !";
    return false;
  }
  out.caFile = trim(setting(p + "_CAFILE"));
  if (const std::string t = trim(setting(p + "_TIMEOUT")); !t.empty()) {
    char* end = nullptr;
    const long s = std::strtol(t.c_str(), &end, 10);
    if (end != t.c_str() && *end == '\0' && s > 0) {
      out.timeoutSeconds = s;
    } else if (end != t.c_str() && *end == '.' && s >= 0 && s < 3600) {
      // A fraction of a second, read digit by digit (never by the locale's decimal sign).
      long ms = s * 1000, scale = 100;
      const char* d = end + 1;
      for (; *d >= '0' && *d <= '9'; ++d, scale /= 10) ms += (*d - '0') * scale;
      if (*d == '\0' && ms > 0) {
        out.timeoutMilliseconds = ms;
        out.timeoutSeconds = std::max(1L, (ms + 999) / 1000);
      }
    }
  }
  out.connectTimeoutSeconds = std::min(out.connectTimeoutSeconds, out.timeoutSeconds);
  return true;
}

HttpsReply httpsPost(const HttpsService& service, const HttpsRequest& request) {
  HttpsReply refused;
  const std::string base = trim(service.url);
  if (base.empty()) {
    refused.detail = pick("A szolgáltatás címe nincs beállítva !", "Die Adresse des Dienstes ist nicht eingestellt !",
                          "The service address is not set !");
    return refused;
  }
  const bool plain = service.loopbackHttp && loopbackHttp(base);
  if (!startsWith(base, "https://") && !plain) {
    refused.detail = std::string(pick("A szolgáltatás címe csak https lehet: ", "Die Adresse des Dienstes muss https sein: ",
                                      "the service address must be https: ")) +
                     base;
    return refused;
  }
  const std::string url = join(base, request.path);
  std::optional<HttpsReply> done =
      runOffThread<HttpsReply>(request.waitText, [service, request, url, plain] { return perform(service, request, url, plain); });
  if (done) return std::move(*done);
  HttpsReply gaveUp;
  gaveUp.sent = true;  // it may have gone already
  gaveUp.detail = pick("A várakozás megszakítva.", "Das Warten wurde abgebrochen.", "The wait was given up.");
  return gaveUp;
}

}  // namespace vab::net
