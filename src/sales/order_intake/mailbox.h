// The mailbox intake of webshop orders: the mails are fetched through the mail-intake module
// "TOLMEK" (over IMAPS, or from a Maildir folder set in its place), a temporary copy of each is
// kept in "MAILOLV", each mail of a configured webshop sender goes to the installation's parser,
// and the run counts the orders and the other mails (at most 20) and offers the review of the
// new orders. The review lists every order header not reviewed yet and opens each in the form.
#pragma once

#include <string>
#include <vector>

#include "platform/net/imap.h"
#include "platform/rt/value.h"

namespace vab::sales::order_intake {

// Where the mails come from, from the environment: VAB_IMAP_HOST ("host" or "host:port", 993 by
// default), VAB_IMAP_USER, VAB_IMAP_PASSWORD (scrambled as ENCRYPT scrambles), VAB_IMAP_FOLDER
// ("INBOX"), VAB_IMAP_CAFILE, VAB_IMAP_TIMEOUT (seconds); or, with no server set, VAB_MAILDIR
// (a Maildir folder; a relative one lies in the task's data directory). VAB_WEBSHOP_SENDERS: the
// addresses whose mails are orders, separated by commas, semicolons or blanks.
struct MailboxSettings {
  bool fromMaildir = false;
  std::string maildir;
  net::ImapServer server;
  std::vector<std::string> senders;  // lower case
};
// False with the reason when the mailbox or the senders are not set.
bool mailboxSettings(MailboxSettings& out, std::string& why);

// A MailRecord of a mail as received: {sender's address, subject, date, recipient, {text}}.
rt::Value mailRecordOf(const std::string& raw);
// True when the address (a bare one, or "Name <a@b>") is one of the senders, any case.
bool webshopSender(const std::string& address, const std::vector<std::string>& senders);

// The mail-intake module's function: (flag, max) the next unseen mails, at most `max` (20 when
// not given), as MailRecords; an empty array when none is waiting; NIL, after a message, when
// the mailbox could not be read.
rt::Value KMailFogad(rt::Args a);

// The name of the temporary copy of the mail at `position` of a batch stamped `stamp` ("MMDD" +
// "HHMMSS"), in the folder; a letter is added when another station holds that name already.
// Empty when it could not be written.
std::string writeMailCopy(const std::string& folder, const std::string& stamp, int position, const std::string& text);
// The batch time stamp: month and day, and the time of day without separators.
std::string batchStamp();
// The folder of that name in the task's data directory, any case; the path to create when
// there is none.
std::string dataFolder(const std::string& name);

void RENDMAILFELD();
void RENDMAILTESZT();
void TESZTMAILFELD(const rt::Value& file);
void UJREND(const rt::Value& noQuestion);
// Opens the wait window titled `title`; its text object (NIL without a window) goes to `text`.
void MUKJELZF(const rt::Value& title, rt::Value& text);

}  // namespace vab::sales::order_intake
