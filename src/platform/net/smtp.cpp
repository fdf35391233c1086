#include "platform/net/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

namespace vab::net {

namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

bool asciiLower(std::string_view a, std::string_view prefix) {
  if (a.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

// Base64 in lines of 76 characters, each ended by CR LF.
std::string base64Lines(std::string_view bytes) {
  const std::string flat = base64Encode(bytes);
  std::string out;
  out.reserve(flat.size() + flat.size() / 76 * 2 + 2);
  for (size_t i = 0; i < flat.size(); i += 76) {
    out.append(flat, i, 76);
    out += "\r\n";
  }
  return out;
}

// Every line end made CR LF.
std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

bool printableAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// A MIME parameter: quoted when it is plain ASCII, else the RFC 2231 form.
std::string mimeParam(const char* name, std::string_view value) {
  const bool plain = printableAscii(value) && value.find_first_of("\"\\") == std::string_view::npos;
  if (plain) return std::string(name) + "=\"" + std::string(value) + "\"";
  std::string out = std::string(name) + "*=UTF-8''";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct Upload {
  const std::string* data;
  size_t pos = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  const size_t n = std::min(size * count, up->data->size() - up->pos);
  std::memcpy(buffer, up->data->data() + up->pos, n);
  up->pos += n;
  return n;
}

// The protocol trace with every line of a login exchange hidden: from the AUTH command until
// the server's answer that is not a continuation (334).
struct TraceState {
  const SmtpTrace* sink;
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
    if (dir == '>') {
      if (asciiLower(line, "AUTH")) st.inAuth = true;
      if (st.inAuth) line = "AUTH ***";
    } else if (dir == '<' && st.inAuth && !asciiLower(line, "334")) {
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
    default: break;  // the message itself and the TLS records are not traced
  }
  return 0;
}

bool plainHost(std::string_view host) {
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_';
  });
}

std::string rfc5322Date() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

std::string newMessageId(const std::string& from) {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx.%lld", static_cast<unsigned long long>(gen()),
                static_cast<long long>(std::time(nullptr)));
  const size_t at = from.rfind('@');
  return "<" + std::string(buf) + (at == std::string::npos ? "@localhost" : from.substr(at)) + ">";
}

}  // namespace

bool splitHostPort(std::string_view text, long defaultPort, std::string& host, long& port) {
  const std::string t = trim(text);
  std::string portText;
  if (!t.empty() && t[0] == '[') {
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    host = t.substr(1, close - 1);
    const std::string rest = t.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      portText = rest.substr(1);
    }
  } else if (std::count(t.begin(), t.end(), ':') == 1) {
    const size_t colon = t.find(':');
    host = t.substr(0, colon);
    portText = t.substr(colon + 1);
  } else {
    host = t;  // a name, or an IPv6 address without brackets
  }
  if (!plainHost(host)) return false;
  port = defaultPort;
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    port = std::stol(portText);
  }
  return port > 0 && port < 65536;
}

bool plainAddress(std::string_view a) {
  const size_t at = a.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string_view::npos)
    return false;
  for (unsigned char c : a) {
    if (c <= 0x20 || c == 0x7f) return false;
    if (std::strchr("<>,;\"()[]\\", c)) return false;
  }
  return true;
}

std::string encodeHeaderText(std::string_view text) {
  std::string flat(text);
  std::replace(flat.begin(), flat.end(), '\r', ' ');
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  if (printableAscii(flat) && flat.find("=?") == std::string::npos && flat.size() <= 60) return flat;
  // Words of at most 39 bytes (52 Base64 characters), never cutting a character in two.
  std::string out;
  size_t i = 0;
  while (i < flat.size()) {
    size_t end = std::min(flat.size(), i + 39);
    while (end < flat.size() && end > i && (static_cast<unsigned char>(flat[end]) & 0xC0) == 0x80) --end;
    if (end == i) end = std::min(flat.size(), i + 39);
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64Encode(std::string_view(flat).substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

std::string composeMessage(const SmtpMessage& m, const std::string& date, const std::string& messageId) {
  std::string out;
  out += "Date: " + date + "\r\n";
  out += "From: <" + m.from + ">\r\n";
  out += "To: <" + m.to + ">\r\n";
  out += "Subject: " + encodeHeaderText(m.subject) + "\r\n";
  out += "Message-ID: " + messageId + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  const std::string textPart =
      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(crlf(m.body));
  if (m.attachments.empty()) return out + textPart;
  // "_" never occurs in Base64, so the boundary cannot meet a part's text.
  const std::string boundary = "=_vab_" + base64Encode(messageId).substr(0, 24);
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "This is a MIME message.\r\n";
  out += "--" + boundary + "\r\n" + textPart;
  for (const SmtpAttachment& a : m.attachments) {
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + (a.contentType.empty() ? std::string("application/octet-stream") : a.contentType) + "; " +
           mimeParam("name", a.name) + "\r\n";
    out += "Content-Disposition: attachment; " + mimeParam("filename", a.name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(a.data);
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

SmtpResult smtpSend(const SmtpServer& server, const SmtpMessage& message, const SmtpTrace& trace) {
  if (!plainAddress(message.from)) return {false, "invalid sender address"};
  if (!plainAddress(message.to)) return {false, "invalid recipient address"};
  if (!plainHost(server.host) || server.port <= 0 || server.port > 65535) return {false, "invalid mail server"};
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return {false, "no mail client"};

  const bool v6 = server.host.find(':') != std::string::npos;
  const std::string url =
      "smtp://" + (v6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
  const std::string body = composeMessage(message, rfc5322Date(), newMessageId(message.from));
  const std::string from = "<" + message.from + ">";
  const std::string to = "<" + message.to + ">";
  curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
  Upload up{&body};
  char errbuf[CURL_ERROR_SIZE] = {0};
  TraceState ts{&trace, &server.password};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  // STARTTLS or nothing: without it the login and the mail would travel in clear.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!server.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, server.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::max(1L, std::min(server.connectTimeoutSeconds, server.timeoutSeconds)));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(1L, server.timeoutSeconds));
  if (!server.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &up);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  if (trace) {
    // Verbose output goes to the filtering callback only, never to stderr.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &ts);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  }
  const CURLcode rc = curl_easy_perform(curl);
  long reply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);

  SmtpResult r;
  r.sent = rc == CURLE_OK;
  if (!r.sent) {
    r.detail = curl_easy_strerror(rc);
    if (std::string e = trim(errbuf); !e.empty() && e != r.detail) r.detail += ": " + e;
    if (reply > 0) r.detail += " (" + std::to_string(reply) + ")";
    if (!server.password.empty()) {
      for (size_t p; (p = r.detail.find(server.password)) != std::string::npos;)
        r.detail.replace(p, server.password.size(), "***");
    }
  }
  return r;
}

}  // namespace vab::net
