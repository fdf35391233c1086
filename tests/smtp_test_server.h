// A mail server for tests, on the loopback interface and a port of its own: SMTP with STARTTLS
// and AUTH PLAIN/LOGIN, over certificates made here (a test authority, and server certificates
// for "localhost" or another name, signed by it or by an authority the client does not trust).
// It records every command it sees, apart by whether the connection was encrypted yet, and the
// messages it took; a reader of the MIME text the client sent is beside it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vab::testing {

// Environment settings for one test, put back as they were when it ends.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
  void set(const std::string& name, const std::string& value) {
    keep(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    keep(name);
    ::unsetenv(name.c_str());
  }

 private:
  void keep(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// ---- certificates -------------------------------------------------------------------------------

// A listening socket on the loopback interface, on a port the system picks (set in `port`).
inline int listenOnLoopback(long& port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, backlog);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

struct TestCert {
  std::shared_ptr<EVP_PKEY> key;
  std::shared_ptr<X509> cert;
};

inline std::shared_ptr<EVP_PKEY> testKey() { return {EVP_EC_gen("P-256"), EVP_PKEY_free}; }

inline void addExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

// A certificate for `cn`: an authority (self-signed when `issuer` is null) or a server
// certificate for the names of `san` ("DNS:localhost,IP:127.0.0.1").
inline TestCert makeCert(const char* cn, const TestCert* issuer, const char* san = nullptr) {
  static std::atomic<long> serial{1000};
  TestCert c{testKey(), std::shared_ptr<X509>(X509_new(), X509_free)};
  X509* x = c.cert.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, c.key.get());
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509* signer = issuer ? issuer->cert.get() : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  addExt(x, signer, NID_subject_key_identifier, "hash");
  addExt(x, signer, NID_authority_key_identifier, "keyid:always");
  if (!issuer) {
    addExt(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExt(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExt(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExt(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExt(x, signer, NID_ext_key_usage, "serverAuth");
    if (san) addExt(x, signer, NID_subject_alt_name, san);
  }
  X509_sign(x, issuer ? issuer->key.get() : c.key.get(), EVP_sha256());
  return c;
}

inline void writePem(const TestCert& c, const std::filesystem::path& file) {
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return;
  PEM_write_X509(f, c.cert.get());
  std::fclose(f);
}

// ---- Base64 and the MIME reader ------------------------------------------------------------

inline std::string b64decode(std::string_view in) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  int bits = 0, acc = 0;
  for (char c : in) {
    const int v = val(c);
    if (v < 0) continue;
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

struct MailPart {
  std::map<std::string, std::string> headers;  // lower-case names, unfolded values
  std::string body;                            // decoded
};

struct ParsedMail {
  std::map<std::string, std::string> headers;
  std::string subject;  // the encoded words decoded
  std::vector<MailPart> parts;  // the leaves; one for a single-part message
};

inline std::string lowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline void splitEntity(const std::string& text, std::map<std::string, std::string>& headers, std::string& body) {
  size_t end = text.find("\r\n\r\n");
  const std::string head = text.substr(0, end == std::string::npos ? text.size() : end);
  body = end == std::string::npos ? std::string() : text.substr(end + 4);
  std::string name, value;
  size_t pos = 0;
  auto flush = [&] {
    if (!name.empty()) headers[lowerAscii(name)] = value;
    name.clear();
    value.clear();
  };
  while (pos < head.size()) {
    size_t eol = head.find("\r\n", pos);
    if (eol == std::string::npos) eol = head.size();
    const std::string line = head.substr(pos, eol - pos);
    pos = eol + 2;
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      value += line;
      continue;
    }
    flush();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    name = line.substr(0, colon);
    value = line.substr(colon + 1);
    while (!value.empty() && value[0] == ' ') value.erase(0, 1);
  }
  flush();
}

inline std::string decodeWords(const std::string& v) {
  std::string out;
  size_t pos = 0;
  bool lastWasWord = false;
  while (pos < v.size()) {
    const size_t w = v.find("=?", pos);
    if (w == std::string::npos) {
      out += v.substr(pos);
      break;
    }
    const std::string between = v.substr(pos, w - pos);
    if (!(lastWasWord && between.find_first_not_of(" \t\r\n") == std::string::npos)) out += between;
    const size_t q1 = v.find('?', w + 2), q2 = q1 == std::string::npos ? q1 : v.find('?', q1 + 1);
    const size_t e = q2 == std::string::npos ? q2 : v.find("?=", q2 + 1);
    if (e == std::string::npos) {
      out += v.substr(w);
      break;
    }
    out += b64decode(v.substr(q2 + 1, e - q2 - 1));
    pos = e + 2;
    lastWasWord = true;
  }
  return out;
}

inline std::string headerParam(const std::string& value, const std::string& name) {
  const std::string low = lowerAscii(value);
  size_t p = low.find(name + "=");
  if (p == std::string::npos) return {};
  p += name.size() + 1;
  if (p < value.size() && value[p] == '"') {
    const size_t e = value.find('"', p + 1);
    return value.substr(p + 1, e - p - 1);
  }
  const size_t e = value.find_first_of("; \r\n", p);
  return value.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

inline void readParts(const std::string& text, std::vector<MailPart>& parts, std::map<std::string, std::string>* top = nullptr) {
  MailPart part;
  splitEntity(text, part.headers, part.body);
  if (top) *top = part.headers;
  const std::string type = part.headers.count("content-type") ? part.headers["content-type"] : "text/plain";
  if (lowerAscii(type).rfind("multipart/", 0) == 0) {
    const std::string delim = "--" + headerParam(type, "boundary");
    size_t pos = part.body.find(delim);
    while (pos != std::string::npos) {
      pos += delim.size();
      if (part.body.compare(pos, 2, "--") == 0) break;
      pos = part.body.find("\r\n", pos) + 2;
      const size_t next = part.body.find("\r\n" + delim, pos);
      if (next == std::string::npos) break;
      readParts(part.body.substr(pos, next - pos), parts);
      pos = next + 2;
    }
    return;
  }
  if (part.headers.count("content-transfer-encoding") && lowerAscii(part.headers["content-transfer-encoding"]) == "base64")
    part.body = b64decode(part.body);
  parts.push_back(std::move(part));
}

inline ParsedMail parseMail(const std::string& text) {
  ParsedMail m;
  readParts(text, m.parts, &m.headers);
  m.subject = decodeWords(m.headers["subject"]);
  return m;
}

// ---- the server -------------------------------------------------------------------------------

class SmtpTestServer {
 public:
  struct Config {
    Config(TestCert c) : cert(std::move(c)) {}  // NOLINT: braces give the certificate alone
    TestCert cert;
    bool offerStartTls = true;
    bool acceptAuth = true;  // with the right user and password
    bool acceptRcpt = true;
    std::string user = "mailer";
    std::string password = "Tit0k-Jelszo";
  };
  struct Session {
    std::vector<std::string> clear;   // commands before TLS
    std::vector<std::string> secure;  // commands over TLS
    bool tls = false;
    bool authed = false;
    std::string authUser, authPassword;
    std::string mailFrom;
    std::vector<std::string> rcpt;
    std::string data;  // the message taken (dots unstuffed), empty when none
  };

  explicit SmtpTestServer(Config cfg) : cfg_(std::move(cfg)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cfg_.cert.cert.get());
    SSL_CTX_use_PrivateKey(ctx_, cfg_.cert.key.get());
    fd_ = listenOnLoopback(port_, 8);
    thread_ = std::thread([this] { run(); });
  }
  ~SmtpTestServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  long port() const { return port_; }
  // The finished sessions, after waiting (at most `seconds`) until there are `n`.
  std::vector<Session> sessions(size_t n = 1, int seconds = 20) {
    std::unique_lock lk(m_);
    cv_.wait_for(lk, std::chrono::seconds(seconds), [&] { return done_.size() >= n; });
    return done_;
  }

 private:
  struct Conn {
    int fd;
    SSL* ssl = nullptr;
    std::string buf;
  };

  void run() {
    // A client that hangs up while the server still writes must not end the test program: the
    // signal stays pending on this thread and the write fails instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      timeval tv{10, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      Session s;
      serve(c, s);
      {
        std::lock_guard lk(m_);
        done_.push_back(std::move(s));
      }
      cv_.notify_all();
    }
  }

  static bool send(Conn& c, const std::string& text) {
    if (c.ssl) return SSL_write(c.ssl, text.data(), static_cast<int>(text.size())) > 0;
    return ::send(c.fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  static bool line(Conn& c, std::string& out) {
    for (;;) {
      const size_t eol = c.buf.find("\r\n");
      if (eol != std::string::npos) {
        out = c.buf.substr(0, eol);
        c.buf.erase(0, eol + 2);
        return true;
      }
      char tmp[4096];
      const int n = c.ssl ? SSL_read(c.ssl, tmp, sizeof tmp) : static_cast<int>(::recv(c.fd, tmp, sizeof tmp, 0));
      if (n <= 0) return false;
      c.buf.append(tmp, static_cast<size_t>(n));
    }
  }

  void serve(int fd, Session& s) {
    Conn c{fd, nullptr, {}};
    send(c, "220 localhost ESMTP test\r\n");
    std::string cmd;
    while (line(c, cmd)) {
      (c.ssl ? s.secure : s.clear).push_back(cmd);
      const std::string up = upperAscii(cmd.substr(0, cmd.find(' ')));
      if (up == "EHLO" || up == "HELO") {
        std::string reply = "250-localhost\r\n";
        if (!c.ssl && cfg_.offerStartTls) reply += "250-STARTTLS\r\n";
        reply += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
        send(c, reply);
      } else if (up == "STARTTLS" && !c.ssl && cfg_.offerStartTls) {
        send(c, "220 2.0.0 Ready to start TLS\r\n");
        c.buf.clear();
        c.ssl = SSL_new(ctx_);
        SSL_set_fd(c.ssl, fd);
        if (SSL_accept(c.ssl) <= 0) break;
        s.tls = true;
      } else if (up == "AUTH") {
        if (!auth(c, cmd, s)) break;
      } else if (up == "MAIL") {
        s.mailFrom = cmd.substr(cmd.find(':') + 1);
        send(c, "250 2.1.0 Ok\r\n");
      } else if (up == "RCPT") {
        s.rcpt.push_back(cmd.substr(cmd.find(':') + 1));
        send(c, cfg_.acceptRcpt ? "250 2.1.5 Ok\r\n" : "550 5.1.1 No such user\r\n");
      } else if (up == "DATA") {
        send(c, "354 End data with <CR><LF>.<CR><LF>\r\n");
        std::string d, l;
        while (line(c, l) && l != ".") d += (l.rfind("..", 0) == 0 ? l.substr(1) : l) + "\r\n";
        s.data = d;
        send(c, "250 2.0.0 Ok: queued\r\n");
      } else if (up == "QUIT") {
        send(c, "221 2.0.0 Bye\r\n");
        break;
      } else if (up == "RSET" || up == "NOOP") {
        send(c, "250 2.0.0 Ok\r\n");
      } else {
        send(c, "502 5.5.2 Error: command not recognized\r\n");
      }
    }
    if (c.ssl) {
      SSL_shutdown(c.ssl);
      SSL_free(c.ssl);
    }
    ::close(fd);
  }

  bool auth(Conn& c, const std::string& cmd, Session& s) {
    std::vector<std::string> w;
    for (size_t p = 0; p < cmd.size();) {
      const size_t e = cmd.find(' ', p);
      w.push_back(cmd.substr(p, e == std::string::npos ? std::string::npos : e - p));
      p = e == std::string::npos ? cmd.size() : e + 1;
    }
    const std::string mech = w.size() > 1 ? upperAscii(w[1]) : std::string();
    std::string l;
    if (mech == "PLAIN") {
      std::string resp = w.size() > 2 ? w[2] : std::string();
      if (resp.empty()) {
        send(c, "334 \r\n");
        if (!line(c, resp)) return false;
      }
      const std::string dec = b64decode(resp);
      const size_t a = dec.find('\0'), b = a == std::string::npos ? a : dec.find('\0', a + 1);
      if (b != std::string::npos) {
        s.authUser = dec.substr(a + 1, b - a - 1);
        s.authPassword = dec.substr(b + 1);
      }
    } else if (mech == "LOGIN") {
      std::string u = w.size() > 2 ? w[2] : std::string();
      if (u.empty()) {
        send(c, "334 VXNlcm5hbWU6\r\n");
        if (!line(c, u)) return false;
      }
      send(c, "334 UGFzc3dvcmQ6\r\n");
      if (!line(c, l)) return false;
      s.authUser = b64decode(u);
      s.authPassword = b64decode(l);
    } else {
      return send(c, "504 5.5.4 Unrecognized mechanism\r\n");
    }
    s.authed = cfg_.acceptAuth && s.authUser == cfg_.user && s.authPassword == cfg_.password;
    return send(c, s.authed ? "235 2.7.0 Authentication successful\r\n" : "535 5.7.8 Authentication failed\r\n");
  }

  static std::string upperAscii(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  }

  Config cfg_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  long port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Session> done_;
};

// The authorities and server certificates of a test, and the trusted authority's PEM file.
struct TestPki {
  TestCert ca = makeCert("vab test CA", nullptr);
  TestCert otherCa = makeCert("vab untrusted CA", nullptr);
  TestCert localhost = makeCert("localhost", &ca, "DNS:localhost,IP:127.0.0.1");
  TestCert wrongName = makeCert("other.example", &ca, "DNS:other.example");
  TestCert untrusted = makeCert("localhost", &otherCa, "DNS:localhost,IP:127.0.0.1");
  std::filesystem::path caFile;

  explicit TestPki(const std::filesystem::path& dir) : caFile(dir / "test-ca.pem") { writePem(ca, caFile); }
};

}  // namespace vab::testing
