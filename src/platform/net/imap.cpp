#include "platform/net/imap.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string_view>

namespace vab::net {

namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool plainHost(std::string_view host) {
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_';
  });
}

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The trace with the login hidden: a command line naming LOGIN or AUTHENTICATE, and every
// line sent while an authentication exchange goes on, become "LOGIN ***".
struct TraceState {
  const ImapTrace* sink;
  const std::string* user;
  const std::string* password;
  bool inAuth = false;
};

void traceLines(TraceState& st, char dir, std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    const std::string up = upper(line);
    if (dir == '>') {
      if (up.find(" AUTHENTICATE") != std::string::npos) st.inAuth = true;
      if (st.inAuth || up.find(" LOGIN") != std::string::npos) line = "LOGIN ***";
    } else if (dir == '<' && st.inAuth && line.rfind("+", 0) != 0) {
      st.inAuth = false;
    }
    if (!st.password->empty() && line.find(*st.password) != std::string::npos) line = "***";
    (*st.sink)(dir, line);
  }
}

int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* st = static_cast<TraceState*>(user);
  const std::string_view text(data, size);
  switch (type) {
    case CURLINFO_TEXT: traceLines(*st, '*', text); break;
    case CURLINFO_HEADER_IN: traceLines(*st, '<', text); break;
    case CURLINFO_HEADER_OUT: traceLines(*st, '>', text); break;
    default: break;  // the mails themselves and the TLS records are not traced
  }
  return 0;
}

// The numbers of the "* SEARCH" answers, ascending.
std::vector<uint64_t> searchNumbers(const std::string& text) {
  std::vector<uint64_t> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (upper(line).rfind("* SEARCH", 0) != 0) continue;
    std::istringstream words(line.substr(8));
    std::string w;
    while (words >> w) {
      if (w.empty() || w.size() > 19 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      out.push_back(std::stoull(w));
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string failure(CURLcode rc, const char* errbuf, long reply, const ImapServer& server) {
  std::string detail = curl_easy_strerror(rc);
  if (std::string e = trim(errbuf); !e.empty() && e != detail) detail += ": " + e;
  if (reply > 0) detail += " (" + std::to_string(reply) + ")";
  for (const std::string* secret : {&server.password}) {
    if (secret->empty()) continue;
    for (size_t p; (p = detail.find(*secret)) != std::string::npos;) detail.replace(p, secret->size(), "***");
  }
  return detail;
}

}  // namespace

bool plainFolder(const std::string& folder) {
  if (folder.empty() || folder.front() == '/' || folder.find("..") != std::string::npos) return false;
  return std::all_of(folder.begin(), folder.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '/';
  });
}

ImapResult imapFetchUnseen(const ImapServer& server, std::size_t max, const ImapTrace& trace) {
  ImapResult r;
  if (!plainHost(server.host) || server.port <= 0 || server.port > 65535) {
    r.detail = "invalid mail server";
    return r;
  }
  if (!plainFolder(server.folder)) {
    r.detail = "invalid mail folder";
    return r;
  }
  if (max == 0) {
    r.ok = true;
    return r;
  }
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.detail = "no mail client";
    return r;
  }
  const bool v6 = server.host.find(':') != std::string::npos;
  const std::string base =
      "imaps://" + (v6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port) + "/" + server.folder;
  char errbuf[CURL_ERROR_SIZE] = {0};
  TraceState ts{&trace, &server.user, &server.password};
  std::string body;

  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "imaps");
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!server.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, server.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::max(1L, std::min(server.connectTimeoutSeconds, server.timeoutSeconds)));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(1L, server.timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  if (trace) {
    // Verbose output goes to the filtering callback only, never to stderr.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &ts);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  }

  // The unseen mails by their lasting numbers, then each one in turn on the same connection;
  // fetching its text marks it seen.
  curl_easy_setopt(curl, CURLOPT_URL, base.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "UID SEARCH UNSEEN");
  CURLcode rc = curl_easy_perform(curl);
  long reply = 0;
  if (rc != CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    r.detail = failure(rc, errbuf, reply, server);
    curl_easy_cleanup(curl);
    return r;
  }
  r.ok = true;
  const std::vector<uint64_t> uids = searchNumbers(body);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  for (size_t i = 0; i < uids.size() && r.messages.size() < max; ++i) {
    body.clear();
    errbuf[0] = 0;
    const std::string url = base + "/;UID=" + std::to_string(uids[i]);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
      r.detail = failure(rc, errbuf, reply, server);
      break;
    }
    r.messages.push_back(std::move(body));
  }
  curl_easy_cleanup(curl);
  return r;
}

}  // namespace vab::net
