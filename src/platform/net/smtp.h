// The SMTP submission client: one message, UTF-8 MIME, over a connection that must be turned to
// TLS with STARTTLS before anything of the mail or the login is sent. The server's certificate
// and host name are always checked; the password is given to the transport only, and nothing
// this client reports or traces carries it (nor the encoded login).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/codec.h"

namespace vab::net {

struct SmtpAttachment {
  std::string name;         // the file name the recipient sees
  std::string contentType;  // e.g. "application/pdf"
  std::string data;         // the file's bytes
};

struct SmtpMessage {
  std::string from;     // the sender's address (bare: "a@b.hu")
  std::string to;       // the recipient's address (bare)
  std::string subject;  // UTF-8
  std::string body;     // UTF-8, lines separated by CR LF (a lone LF is made CR LF)
  std::vector<SmtpAttachment> attachments;
};

struct SmtpServer {
  std::string host;  // name or address the certificate must be made out to
  long port = 587;
  std::string user;      // empty: no login
  std::string password;  // in clear here only; never logged
  std::string caFile;    // PEM file of the trusted authorities; empty: the system's store
  long connectTimeoutSeconds = 15;
  long timeoutSeconds = 60;  // the whole exchange
};

struct SmtpResult {
  bool sent = false;   // the server took the message (250 after the data)
  std::string detail;  // why not, for the user's message; never holds the password
};

// A protocol line for a diagnostic trace: direction ('>' sent, '<' received, '*' transport
// note) and the line. Login lines arrive replaced by "AUTH ***".
using SmtpTrace = std::function<void(char direction, const std::string& line)>;

// Splits "host:port" or "[v6]:port"; a port given there beats `defaultPort`. False when the
// text holds no host or a bad port.
bool splitHostPort(std::string_view text, long defaultPort, std::string& host, long& port);

// An address that can go into a command and a header: one "@" with text on both sides, no
// blanks, controls, "<", ">", ",", ";", quotes or brackets.
bool plainAddress(std::string_view address);

// A header text as RFC 2047 encoded words (UTF-8, Base64), folded so no line passes 76 bytes;
// plain printable ASCII stays as it is.
std::string encodeHeaderText(std::string_view text);
// The whole message as it goes after DATA (CR LF line ends). `date` and `messageId` are given
// by the caller so the text can be checked.
std::string composeMessage(const SmtpMessage& m, const std::string& date, const std::string& messageId);

// Sends the message. Refuses at once (sent false) addresses that plainAddress rejects.
SmtpResult smtpSend(const SmtpServer& server, const SmtpMessage& message, const SmtpTrace& trace = {});

}  // namespace vab::net
