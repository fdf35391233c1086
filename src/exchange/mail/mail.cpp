// The mail settings table and the mail module.
#include "exchange/mail/mail.h"

#include "exchange/mail/mail_form.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/net/offthread.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/libraries.h"
#include "util/scrambler.h"
#include "util/workarea_save.h"

namespace vab::mail {

using rt::Value;

namespace {

constexpr long kDefaultPort = 587;

std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

using vab::say;

// What MailKuld takes from the settings record.
struct SettingsRecord {
  bool found = false;
  std::string from, to, subject, text;
};

Value fieldOf(table::WorkArea& w, const char* name, int pos) {
  int p = w.fieldPos(name);
  if (p <= 0 && pos <= w.fieldCount()) p = pos;
  return p > 0 ? w.fieldGet(p) : Value();
}

void readRecord(table::WorkArea& w, SettingsRecord& r) {
  if (w.eof() || w.lastRec() == 0) return;
  r.found = true;
  r.from = trimmed(fieldOf(w, "HONNAN", 2));
  r.to = trimmed(fieldOf(w, "HOVA", 3));
  r.subject = trimmed(fieldOf(w, "TARGY", 4));
  r.text = trimmed(fieldOf(w, "SZOVEG", 5));
}

bool isMailArea(table::WorkArea* w) { return w && rt::upper(w->alias()).rfind("ZT_MAIL", 0) == 0; }

// The caller's current settings record, else the table's first one (the work area put back).
SettingsRecord settingsRecord() {
  SettingsRecord r;
  if (table::WorkArea* w = table::workAreas().currentArea(); isMailArea(w)) {
    readRecord(*w, r);
    return r;
  }
  Value desc = util::varValue("zt_mail");
  if (!TableDesc::isDescriptor(desc)) desc = ZTMAILFILE();
  Value save;
  if (DBSET(desc, save, Value(0)))
    if (table::WorkArea* w = table::workAreas().currentArea()) {
      w->goTop();
      readRecord(*w, r);
    }
  if (save.isArray()) DBREST(save);
  return r;
}

std::string contentTypeOf(const std::string& name) {
  const std::string up = rt::upper(name);
  auto ends = [&](std::string_view ext) { return up.ends_with(ext); };
  if (ends(".PDF")) return "application/pdf";
  if (ends(".XLSX")) return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  if (ends(".XLS")) return "application/vnd.ms-excel";
  if (ends(".ZIP")) return "application/zip";
  if (ends(".TXT")) return "text/plain";
  return "application/octet-stream";
}

std::string baseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The send runs on a worker thread while this task waits in its own loop, so the windows of
// the program stay alive for as long as the server takes; Esc gives the wait up.
net::SmtpResult sendWaiting(const net::SmtpServer& server, const net::SmtpMessage& message) {
  net::SmtpTrace trace;
  if (setting("VAB_SMTP_TRACE") == "1")
    trace = [](char dir, const std::string& line) { std::fprintf(stderr, "SMTP %c %s\n", dir, line.c_str()); };
  const std::optional<net::SmtpResult> result = net::runOffThread<net::SmtpResult>(
      util::pick3("e-mail küldése... (Esc: megszakítás)", "E-Mail wird gesendet... (Esc: Abbruch)", "sending mail... (Esc: cancel)"),
      [server, message, trace] { return net::smtpSend(server, message, trace); });
  if (result) return *result;
  return {false, util::pick3("A várakozás megszakítva, a levél sorsa nem ismert.", "Das Warten wurde abgebrochen, der Versand ist ungewiss.",
                             "The wait was given up; whether the mail went is not known.")};
}

}  // namespace

Value ZTMAILFILE() {
  if (FILEPATH("ZT_MAIL.DBF").empty()) {
    if (const db::CatalogueTable* t = db::Catalogue::builtin().table("ZT_MAIL")) {
      std::vector<table::FieldDef> fields;
      for (const auto& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
      const Value engine = WORKDBE();
      std::optional<table::Engine> e;
      if (engine.isString() && !engine.asString().empty()) e = table::engineByName(engine.asString());
      table::createTable(rt::taskDataDir() + "/ZT_MAIL.DBF", fields, e);
    }
  }
  Value titles = Value::array();
  for (const char* t : {"Mail", "Küldő mail címe", "Fogadó mail címe", "Tárgy", "Szöveg", "Csatolt állomány neve",
                        "Betárcsázás kell", "Ügyintéző neve", "Telefonszáma"})
    titles.asArray()->items.emplace_back(t);
  Value headings = Value::array(titles.asArray()->items);
  return makeDescriptor(TableHead{"ZT_MAIL", "Mail adatok", false, {}}, titles, headings);
}

bool serverSettings(net::SmtpServer& out, std::string& why) {
  long port = kDefaultPort;
  Value smtpPort;
  if (rt::findVar("SMTPPORT", smtpPort) && smtpPort.isNumeric() && smtpPort.asNumber() > 0 && smtpPort.asNumber() < 65536)
    port = static_cast<long>(smtpPort.asNumber());
  const std::string host = setting("VAB_SMTP_HOST");
  if (rt::alltrim(host).empty()) {
    why = util::pick3("A levelezőszerver nincs beállítva (VAB_SMTP_HOST) !",
                      "Der Mailserver ist nicht eingestellt (VAB_SMTP_HOST) !",
                      "The mail server is not set (VAB_SMTP_HOST) !");
    return false;
  }
  if (!net::splitHostPort(host, port, out.host, out.port)) {
    why = util::pick3("Hibás levelezőszerver cím: ", "Falsche Mailserver-Adresse: ", "Bad mail server address: ") + host;
    return false;
  }
  out.user = std::string(rt::alltrim(setting("VAB_SMTP_USER")));
  const std::string scrambled = setting("VAB_SMTP_PASSWORD");
  out.password = scrambled.empty() ? std::string() : ENCRYPT(scrambled, -1);
  out.caFile = setting("VAB_SMTP_CAFILE");
  if (const std::string t = setting("VAB_SMTP_TIMEOUT"); !t.empty()) {
    char* end = nullptr;
    const long s = std::strtol(t.c_str(), &end, 10);
    if (end != t.c_str() && s > 0) out.timeoutSeconds = s;
  }
  out.connectTimeoutSeconds = std::min(15L, out.timeoutSeconds);
  return true;
}

Value MailKuld(rt::Args a) {
  VAB_PROC("MailKuld");
  const SettingsRecord rec = settingsRecord();
  net::SmtpMessage m;
  m.from = rec.from.empty() ? std::string(rt::alltrim(setting("VAB_MAIL_FROM"))) : rec.from;
  Value whole;
  m.to = rt::findVar("cMailHova", whole) && !trimmed(whole).empty() ? trimmed(whole) : rec.to;
  m.subject = trimmed(a[3]).empty() ? rec.subject : trimmed(a[3]);
  if (a[4].isString()) m.body = a[4].asString();
  else if (a[2].isString()) m.body = a[2].asString();
  else m.body = rec.text;

  if (m.from.empty() || !net::plainAddress(m.from)) {
    say(util::pick3("A küldő e-mail címe hiányzik vagy hibás !", "Die Absenderadresse fehlt oder ist falsch !",
                    "The sender's address is missing or wrong !"));
    return Value(false);
  }
  if (!net::plainAddress(m.to)) {
    say(util::pick3("A címzett e-mail címe hiányzik vagy hibás !", "Die Empfängeradresse fehlt oder ist falsch !",
                    "The recipient's address is missing or wrong !"));
    return Value(false);
  }
  net::SmtpServer server;
  std::string why;
  if (!serverSettings(server, why)) {
    say(why);
    return Value(false);
  }
  if (const std::string file = trimmed(a[1]); !file.empty()) {
    std::string path;
    if (!rt::tryResolvePath(rt::taskDataDir(), file, path)) path = file;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    if (in) data << in.rdbuf();
    if (!in) {
      say(util::pick3("A csatolandó állomány nem található:|", "Die Anlage wurde nicht gefunden:|",
                      "The attachment was not found:|") + baseName(file));
      return Value(false);
    }
    m.attachments.push_back({baseName(path), contentTypeOf(path), data.str()});
  }
  const net::SmtpResult r = sendWaiting(server, m);
  if (!r.sent) {
    say(util::pick3("Az e-mail nem ment el !|", "Die E-Mail wurde nicht gesendet !|", "The mail was not sent !|") + r.detail);
    return Value(false);
  }
  return Value(true);
}

VAB_REGISTER(exchange_mail) {
  rt::registerFunction("ZTMAILFILE", [](rt::Args) { return ZTMAILFILE(); }, 0, 0);
  registerLibraryModule("ZT_MAIL", {{"MailKuld", MailKuld}, {"MailSet", MailSet}});
}

}  // namespace vab::mail
