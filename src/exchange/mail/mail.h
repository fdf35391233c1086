// The mail settings table ZT_MAIL and the mail module "ZT_MAIL" that sends through it.
//
// The module's MailKuld (file, text, subject, body, ...) sends one mail through the SMTP server
// of the settings and answers .T. only when the server took it:
//   1 the file to attach (a path; relative ones are taken in the task's data directory); empty:
//     no attachment
//   2 the body, when argument 4 is not given (the list hand-off passes its text here)
//   3 the subject; empty: field TARGY of the settings record
//   4 the body (lines separated by CR LF); not given: argument 2, else field SZOVEG
//   5 accepted and not needed: the mail goes without a form either way
// The settings record is the current record of the ZT_MAIL work area when that is the current
// one (the callers hold it locked), else the table's first record. The sender is its HONNAN
// (the setting VAB_MAIL_FROM when empty); the recipient is the PRIVATE cMailHova when the caller
// gives one (a whole address, which may be longer than the 30 characters of HOVA), else HOVA.
//
// Settings of the server (read when a mail goes):
//   VAB_SMTP_HOST      "host" or "host:port"; a port given here beats the PRIVATE SMTPPORT,
//                      which beats 587
//   VAB_SMTP_USER      the login; empty: none
//   VAB_SMTP_PASSWORD  the password, scrambled with ENCRYPT (factor 1)
//   VAB_SMTP_CAFILE    PEM file of the trusted authorities; empty: the system's store
//   VAB_SMTP_TIMEOUT   seconds for the whole exchange (default 60; the connection at most 15)
//   VAB_SMTP_TRACE     "1": the protocol lines to standard error, the login hidden
// Failures are shown (a message box with the reason) and answer .F.
#pragma once

#include "platform/net/smtp.h"
#include "platform/rt/value.h"

namespace vab::mail {

// ZTMAILFILE: the descriptor of the mail settings table (no index); creates "ZT_MAIL.DBF" in the
// task's data directory, in the work tables' engine, when the data path list does not find it.
rt::Value ZTMAILFILE();

// The server settings as they stand now (the password restored from its scrambled form).
// `port` is the PRIVATE SMTPPORT when visible; false with `why` when no server is set.
bool serverSettings(net::SmtpServer& out, std::string& why);

// The module's MailKuld.
rt::Value MailKuld(rt::Args args);

}  // namespace vab::mail
