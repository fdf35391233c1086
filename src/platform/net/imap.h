// The IMAP reading client: the unseen mails of one folder over IMAPS (TLS from the first byte,
// the server's certificate and host name always checked). Each mail fetched is marked seen by
// the server, so a later call gets the mails no earlier call got. The password is given to the
// transport only, and nothing this client reports or traces carries it (nor the login).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vab::net {

struct ImapServer {
  std::string host;  // name or address the certificate must be made out to
  long port = 993;
  std::string user;
  std::string password;  // in clear here only; never logged
  std::string folder = "INBOX";
  std::string caFile;  // PEM file of the trusted authorities; empty: the system's store
  long connectTimeoutSeconds = 15;
  long timeoutSeconds = 60;  // each exchange
};

struct ImapResult {
  bool ok = false;                    // the folder was read (the mails below, maybe none)
  std::vector<std::string> messages;  // the raw mails, oldest first
  std::string detail;                 // why not, for the user's message; never holds the password
};

// A protocol line for a diagnostic trace: direction ('>' sent, '<' received, '*' transport
// note) and the line. The login arrives as "LOGIN ***".
using ImapTrace = std::function<void(char direction, const std::string& line)>;

// A folder name that can go into the address as it stands: letters, digits, ".", "_", "-", "/".
bool plainFolder(const std::string& folder);

// Fetches at most `max` unseen mails of the folder (none asked: none fetched, no connection).
// A mail that could not be fetched after the first ends the call with those before it.
ImapResult imapFetchUnseen(const ImapServer& server, std::size_t max, const ImapTrace& trace = {});

}  // namespace vab::net
