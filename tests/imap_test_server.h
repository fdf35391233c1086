// An IMAP server for tests, on the loopback interface and a port of its own: IMAPS (TLS from the
// first byte) over the test certificates of smtp_test_server.h, LOGIN, SELECT, UID SEARCH
// UNSEEN and UID FETCH of BODY[] (which marks the mail seen). It records the commands it sees.
#pragma once

#include "smtp_test_server.h"

namespace vab::testing {

class ImapTestServer {
 public:
  struct Config {
    Config(TestCert c) : cert(std::move(c)) {}  // NOLINT: braces give the certificate alone
    TestCert cert;
    std::string user = "rendeles";
    std::string password = "Tit0k-Jelszo";
    std::string folder = "INBOX";
  };
  struct Mail {
    uint64_t uid;
    std::string text;
    bool seen = false;
  };

  explicit ImapTestServer(Config cfg) : cfg_(std::move(cfg)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cfg_.cert.cert.get());
    SSL_CTX_use_PrivateKey(ctx_, cfg_.cert.key.get());
    fd_ = listenOnLoopback(port_, 8);
    thread_ = std::thread([this] { run(); });
  }
  ~ImapTestServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  ImapTestServer(const ImapTestServer&) = delete;
  ImapTestServer& operator=(const ImapTestServer&) = delete;

  long port() const { return port_; }
  // Puts a mail into the folder, unseen; its UID follows the last one (gaps as a server has).
  void deliver(const std::string& text, bool seen = false) {
    std::lock_guard lk(m_);
    nextUid_ += 3;
    mails_.push_back({nextUid_, text, seen});
  }
  std::vector<Mail> mails() {
    std::lock_guard lk(m_);
    return mails_;
  }
  // Every command seen so far, in order, over all connections.
  std::vector<std::string> commands() {
    std::lock_guard lk(m_);
    return commands_;
  }
  int connections() {
    std::lock_guard lk(m_);
    return connections_;
  }

 private:
  struct Conn {
    int fd;
    SSL* ssl = nullptr;
    std::string buf;
  };

  void run() {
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
      {
        std::lock_guard lk(m_);
        ++connections_;
      }
      serve(c);
    }
  }

  static bool send(Conn& c, const std::string& text) { return SSL_write(c.ssl, text.data(), static_cast<int>(text.size())) > 0; }
  static bool line(Conn& c, std::string& out) {
    for (;;) {
      const size_t eol = c.buf.find("\r\n");
      if (eol != std::string::npos) {
        out = c.buf.substr(0, eol);
        c.buf.erase(0, eol + 2);
        return true;
      }
      char tmp[4096];
      const int n = SSL_read(c.ssl, tmp, sizeof tmp);
      if (n <= 0) return false;
      c.buf.append(tmp, static_cast<size_t>(n));
    }
  }
  static std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> w;
    size_t p = 0;
    while (p < s.size()) {
      if (s[p] == ' ') {
        ++p;
        continue;
      }
      if (s[p] == '"') {
        std::string q;
        ++p;
        while (p < s.size() && s[p] != '"') {
          if (s[p] == '\\' && p + 1 < s.size()) ++p;
          q += s[p++];
        }
        ++p;
        w.push_back(q);
        continue;
      }
      const size_t e = s.find(' ', p);
      w.push_back(s.substr(p, e == std::string::npos ? std::string::npos : e - p));
      p = e == std::string::npos ? s.size() : e;
    }
    return w;
  }
  static std::string upperAscii(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  }

  void serve(int fd) {
    Conn c{fd, SSL_new(ctx_), {}};
    SSL_set_fd(c.ssl, fd);
    if (SSL_accept(c.ssl) > 0) {
      send(c, "* OK test IMAP ready\r\n");
      bool authed = false, selected = false;
      std::string cmd;
      while (line(c, cmd)) {
        {
          std::lock_guard lk(m_);
          commands_.push_back(cmd);
        }
        std::vector<std::string> w = words(cmd);
        if (w.size() < 2) {
          send(c, "* BAD no tag\r\n");
          continue;
        }
        const std::string tag = w[0], verb = upperAscii(w[1]);
        if (verb == "CAPABILITY") {
          send(c, "* CAPABILITY IMAP4rev1\r\n" + tag + " OK done\r\n");
        } else if (verb == "LOGIN" && w.size() >= 4) {
          authed = w[2] == cfg_.user && w[3] == cfg_.password;
          send(c, tag + (authed ? " OK logged in\r\n" : " NO [AUTHENTICATIONFAILED] bad login\r\n"));
        } else if ((verb == "SELECT" || verb == "EXAMINE") && authed && w.size() >= 3) {
          selected = w[2] == cfg_.folder;
          std::lock_guard lk(m_);
          if (selected)
            send(c, "* " + std::to_string(mails_.size()) + " EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n" + tag + " OK [READ-WRITE] done\r\n");
          else
            send(c, tag + " NO no such folder\r\n");
        } else if (verb == "UID" && selected && w.size() >= 4 && upperAscii(w[2]) == "SEARCH") {
          std::string found = "* SEARCH";
          std::lock_guard lk(m_);
          for (const Mail& m : mails_)
            if (!m.seen) found += " " + std::to_string(m.uid);
          send(c, found + "\r\n" + tag + " OK done\r\n");
        } else if (verb == "UID" && selected && w.size() >= 4 && upperAscii(w[2]) == "FETCH") {
          const uint64_t uid = std::strtoull(w[3].c_str(), nullptr, 10);
          std::string out;
          std::lock_guard lk(m_);
          for (size_t i = 0; i < mails_.size(); ++i) {
            if (mails_[i].uid != uid) continue;
            mails_[i].seen = true;
            out = "* " + std::to_string(i + 1) + " FETCH (UID " + std::to_string(uid) + " BODY[] {" +
                  std::to_string(mails_[i].text.size()) + "}\r\n" + mails_[i].text + ")\r\n";
          }
          send(c, out + tag + " OK done\r\n");
        } else if (verb == "LOGOUT") {
          send(c, "* BYE\r\n" + tag + " OK done\r\n");
          break;
        } else if (verb == "NOOP") {
          send(c, tag + " OK done\r\n");
        } else {
          send(c, tag + " BAD not understood\r\n");
        }
      }
      SSL_shutdown(c.ssl);
    }
    SSL_free(c.ssl);
    ::close(fd);
  }

  Config cfg_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  long port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<Mail> mails_;
  uint64_t nextUid_ = 100;
  std::vector<std::string> commands_;
  int connections_ = 0;
};

}  // namespace vab::testing
