// The HTTPS client of every exchange with a web service: one POST, one answer. The server's
// certificate and host name are always checked (against the authorities of the CA file when one
// is set, else the system's store), redirects are never followed (a 3xx answer is reported as
// it is) and only https is spoken; plain http is allowed only where the service says so, and
// then only on the loopback interface (a local service or a test fixture). The exchange runs on
// the network worker (offthread.h): the task that asks waits in its own loop meanwhile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vab::net {

struct HttpsService {
  std::string url;     // the service's address; the request's path is added to it. Empty: not set
  std::string caFile;  // PEM file of the trusted authorities; empty: the system's store
  long connectTimeoutSeconds = 15;
  long timeoutSeconds = 60;  // the whole exchange
  long timeoutMilliseconds = 0;  // above 0: the whole exchange (and its connect) instead, finer
  bool loopbackHttp = false;  // plain http accepted on 127.0.0.1, ::1 and localhost
};

struct HttpsRequest {
  std::string path;  // added to the service's address ("/invoiceService/tokenExchange")
  std::string contentType = "application/xml; charset=utf-8";
  std::vector<std::string> headers;  // further "Name: value" lines
  std::string body;
  std::string waitText;  // shown in the title of the task's top window while the exchange runs
};

struct HttpsReply {
  bool sent = false;      // the request went to the service (false: refused before anything was sent)
  bool answered = false;  // a whole HTTP answer came back
  long status = 0;        // its status code
  std::string body;       // its body, also with an error status
  std::string detail;     // why the exchange failed, for the user's message
  bool ok() const { return answered && status >= 200 && status < 300; }
};

// The service described by the settings `<prefix>_URL`, `<prefix>_CAFILE` and
// `<prefix>_TIMEOUT` (seconds, a fraction with a point: "0.5"). There is no default address: false with the message in `why`
// when `<prefix>_URL` is not set.
bool httpsServiceFromSettings(std::string_view prefix, HttpsService& out, std::string& why);

// Posts the request and waits for the answer. An address that is not set or not https (see
// above) is refused before anything is sent. A wait given up with Esc answers at once (not
// answered); the exchange then ends on its own and its answer is dropped.
HttpsReply httpsPost(const HttpsService& service, const HttpsRequest& request);

}  // namespace vab::net
