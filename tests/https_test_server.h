// A web service for tests, on the loopback interface and a port of its own: HTTPS with a
// certificate made by the test authority of smtp_test_server.h (TestPki: trusted, foreign, or
// made out to another name). It records every request it reads (method, path, headers, body)
// and answers each with the next queued answer, else with what the responder gives, else 404.
// One request per connection; the connection is closed after the answer. An answer may come
// late (`delayMs`, for a client's time-out) or never (`drop`: the connection is closed unanswered).
#pragma once

#include <deque>
#include <functional>

#include "smtp_test_server.h"

namespace vab::testing {

class HttpsTestServer {
 public:
  struct Answer {
    Answer(int s = 200, std::string b = {}, std::vector<std::string> h = {},  // NOLINT: {status, body} reads well
           std::string type = "application/xml;charset=UTF-8")
        : status(s), body(std::move(b)), headers(std::move(h)), contentType(std::move(type)) {}
    int status;
    std::string body;
    std::vector<std::string> headers;  // further "Name: value" lines
    std::string contentType;
    int delayMs = 0;    // written this late
    bool drop = false;  // never written: the connection is closed after the request is read
  };
  struct Request {
    std::string method, path;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
  };
  using Responder = std::function<Answer(const Request&)>;

  explicit HttpsTestServer(TestCert cert) : cert_(std::move(cert)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert_.cert.get());
    SSL_CTX_use_PrivateKey(ctx_, cert_.key.get());
    fd_ = listenOnLoopback(port_, 16);
    thread_ = std::thread([this] { run(); });
  }
  ~HttpsTestServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  long port() const { return port_; }
  // The address by name ("https://localhost:<port>"): the host the certificate must be made out to.
  std::string url() const { return "https://localhost:" + std::to_string(port_); }

  void queue(Answer a) {
    std::lock_guard lk(m_);
    queued_.push_back(std::move(a));
  }
  void respond(Responder r) {
    std::lock_guard lk(m_);
    responder_ = std::move(r);
  }
  // The requests read so far, after waiting (at most `seconds`) until there are `n`.
  std::vector<Request> requests(size_t n = 0, int seconds = 20) {
    std::unique_lock lk(m_);
    cv_.wait_for(lk, std::chrono::seconds(seconds), [&] { return requests_.size() >= n; });
    return requests_;
  }
  // Connections taken, whether or not their handshake and request came through.
  size_t connections() {
    std::lock_guard lk(m_);
    return connections_;
  }

 private:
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
      {
        std::lock_guard lk(m_);
        ++connections_;
      }
      timeval tv{10, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      serve(c);
    }
  }

  static bool readRequest(SSL* ssl, Request& r) {
    std::string buf;
    size_t headEnd = std::string::npos;
    char tmp[8192];
    while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
      const int n = SSL_read(ssl, tmp, sizeof tmp);
      if (n <= 0) return false;
      buf.append(tmp, static_cast<size_t>(n));
    }
    const std::string head = buf.substr(0, headEnd);
    std::string body = buf.substr(headEnd + 4);
    size_t eol = head.find("\r\n");
    const std::string first = head.substr(0, eol);
    const size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
    r.method = first.substr(0, sp1);
    r.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    for (size_t pos = eol == std::string::npos ? head.size() : eol + 2; pos < head.size();) {
      size_t e = head.find("\r\n", pos);
      if (e == std::string::npos) e = head.size();
      const std::string line = head.substr(pos, e - pos);
      pos = e + 2;
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value[0] == ' ') value.erase(0, 1);
      r.headers[lowerAscii(line.substr(0, colon))] = value;
    }
    const size_t want = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    while (body.size() < want) {
      const int n = SSL_read(ssl, tmp, sizeof tmp);
      if (n <= 0) return false;
      body.append(tmp, static_cast<size_t>(n));
    }
    r.body = body.substr(0, want);
    return true;
  }

  static std::string reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 400: return "Bad Request";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      default: return "Status";
    }
  }

  void serve(int fd) {
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    Request r;
    if (SSL_accept(ssl) > 0 && readRequest(ssl, r)) {
      Answer a;
      {
        std::unique_lock lk(m_);
        if (!queued_.empty()) {
          a = std::move(queued_.front());
          queued_.pop_front();
        } else if (responder_) {
          Responder copy = responder_;
          lk.unlock();
          a = copy(r);
        } else {
          a = Answer{404, "", {}, "text/plain"};
        }
      }
      {
        std::lock_guard lk(m_);
        requests_.push_back(r);
      }
      cv_.notify_all();
      if (a.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
      if (a.drop) {
        SSL_free(ssl);
        ::close(fd);
        return;
      }
      std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
      out += "Content-Type: " + a.contentType + "\r\n";
      out += "Content-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n";
      for (const std::string& h : a.headers) out += h + "\r\n";
      out += "\r\n" + a.body;
      SSL_write(ssl, out.data(), static_cast<int>(out.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
  }

  TestCert cert_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  long port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Answer> queued_;
  Responder responder_;
  std::vector<Request> requests_;
  size_t connections_ = 0;
};

}  // namespace vab::testing
