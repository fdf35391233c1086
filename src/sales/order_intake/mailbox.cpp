#include "sales/order_intake/mailbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/screen/metrics.h"
#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/net/offthread.h"
#include "platform/net/smtp.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/order_intake/web_mail.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/form/generators.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/libraries.h"
#include "util/scrambler.h"

namespace vab::sales::order_intake {

using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;

namespace {

constexpr int kRunLimit = 20;

std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(rt::alltrim(v)) : std::string();
}

using vab::say;
using vab::ask;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void setWait(const Value& text, const std::string& caption) {
  if (text.isObject()) form::callObj(text, "SetCaption", {Value(caption)});
}

void closeWait(Value& text) {
  text = Value();
  rt::callFunction("ABLAKZAR");
}

// ---- the mail as received -----------------------------------------------------------------

// The header lines of a mail, unfolded, by lower-case name (the first of a name).
std::vector<std::pair<std::string, std::string>> headersOf(const std::string& raw) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t eol = raw.find('\n', pos);
    if (eol == std::string::npos) eol = raw.size();
    std::string line = raw.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if ((line[0] == ' ' || line[0] == '\t') && !out.empty()) {
      out.back().second += " " + std::string(rt::alltrim(line));
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    out.emplace_back(lower(std::string(rt::alltrim(line.substr(0, colon)))), std::string(rt::alltrim(line.substr(colon + 1))));
  }
  return out;
}

std::string header(const std::vector<std::pair<std::string, std::string>>& h, const char* name) {
  for (const auto& [n, v] : h)
    if (n == name) return v;
  return {};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string base64Decode(std::string_view in) {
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

// A header text with its encoded words (RFC 2047, B and Q) decoded into UTF-8; the Central
// European single-byte charsets are read as Windows 1250, whose Hungarian letters they share.
std::string decodeWords(const std::string& v) {
  std::string out;
  size_t pos = 0;
  bool lastWasWord = false;
  while (pos < v.size()) {
    const size_t w = v.find("=?", pos);
    const size_t q1 = w == std::string::npos ? w : v.find('?', w + 2);
    const size_t q2 = q1 == std::string::npos ? q1 : v.find('?', q1 + 1);
    const size_t e = q2 == std::string::npos ? q2 : v.find("?=", q2 + 1);
    if (e == std::string::npos) {
      out += v.substr(pos);
      break;
    }
    const std::string between = v.substr(pos, w - pos);
    if (!(lastWasWord && between.find_first_not_of(" \t") == std::string::npos)) out += between;
    const std::string charset = lower(v.substr(w + 2, q1 - w - 2));
    const char enc = static_cast<char>(std::toupper(static_cast<unsigned char>(v[q1 + 1])));
    const std::string payload = v.substr(q2 + 1, e - q2 - 1);
    std::string bytes;
    if (enc == 'B') {
      bytes = base64Decode(payload);
    } else {
      for (size_t i = 0; i < payload.size(); ++i) {
        if (payload[i] == '_') bytes += ' ';
        else if (payload[i] == '=' && i + 2 < payload.size() && hexDigit(payload[i + 1]) >= 0 && hexDigit(payload[i + 2]) >= 0) {
          bytes += static_cast<char>(hexDigit(payload[i + 1]) * 16 + hexDigit(payload[i + 2]));
          i += 2;
        } else {
          bytes += payload[i];
        }
      }
    }
    out += charset == "utf-8" || charset == "us-ascii" ? bytes : rt::toUtf8(bytes, rt::CodePage::Cp1250);
    pos = e + 2;
    lastWasWord = true;
  }
  return out;
}

// The bare address of "Name <a@b>" or "a@b".
std::string bareAddress(const std::string& text) {
  const size_t lt = text.rfind('<');
  if (lt != std::string::npos) {
    const size_t gt = text.find('>', lt);
    return std::string(rt::alltrim(text.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1)));
  }
  return std::string(rt::alltrim(text));
}

bool hasText(const Value& mail) {
  if (!mail.isArray() || mail.asArray()->size() < 5) return false;
  const Value& body = mail.asArray()->at(5);
  return body.isArray() && !body.asArray()->items.empty() && !rt::isEmpty(body.asArray()->at(1));
}

std::string mailText(const Value& mail) { return hasText(mail) ? mail.asArray()->at(5).asArray()->at(1).stringOr("") : std::string(); }
std::string element(const Value& mail, int n) {
  return mail.isArray() && mail.asArray()->size() >= static_cast<size_t>(n) ? mail.asArray()->at(n).stringOr("") : std::string();
}

// ---- the Maildir ----------------------------------------------------------------------------

// The unseen mails of a Maildir, each claimed by renaming it into "cur" with the seen flag:
// of two stations reading at once only one rename succeeds, so a mail is taken once.
std::vector<std::string> maildirFetch(const std::string& dir, size_t max, std::string& why) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path root(dir), fresh = root / "new", cur = root / "cur";
  if (!fs::is_directory(fresh, ec) || !fs::is_directory(cur, ec)) {
    why = "A levélmappa nem található: " + dir;
    return out;
  }
  struct Entry {
    std::string key;  // the unique name without its flags
    fs::path path;
    std::string flags;
  };
  std::vector<Entry> waiting;
  for (const fs::path& sub : {fresh, cur}) {
    for (const auto& e : fs::directory_iterator(sub, ec)) {
      const std::string name = e.path().filename().string();
      if (name.empty() || name[0] == '.' || !e.is_regular_file(ec)) continue;
      const size_t info = name.find(":2,");
      const std::string flags = info == std::string::npos ? std::string() : name.substr(info + 3);
      if (sub == cur && flags.find('S') != std::string::npos) continue;
      waiting.push_back({info == std::string::npos ? name : name.substr(0, info), e.path(), flags});
    }
  }
  std::sort(waiting.begin(), waiting.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (const Entry& e : waiting) {
    if (out.size() >= max) break;
    std::string flags = e.flags + "S";
    std::sort(flags.begin(), flags.end());
    const fs::path claimed = cur / (e.key + ":2," + flags);
    if (::rename(e.path.c_str(), claimed.c_str()) != 0) continue;  // another station took it
    std::string text;
    if (rt::readFile(claimed.string(), text)) out.push_back(std::move(text));
  }
  return out;
}

// ---- helpers of the runs ------------------------------------------------------------------

bool on(const char* sw) { return util::logicalIfExists(sw, {}, false); }

std::vector<std::string> webshopSenders() {
  std::vector<std::string> out;
  std::string cur;
  for (char c : setting("VAB_WEBSHOP_SENDERS") + ",") {
    if (c == ',' || c == ';' || c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(lower(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// Keeps a copy of a mail that gave no order in "MAILEGYEB"; the name given, empty when none.
std::string keepOther(const std::string& stamp, int position, const std::string& text) {
  const std::string folder = dataFolder("MAILEGYEB");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string name = writeMailCopy(folder, stamp, position, text);
  return name.empty() ? std::string() : "MAILEGYEB/" + name;
}

void removeCopy(const std::string& folder, const std::string& name) {
  if (name.empty()) return;
  std::error_code ec;
  fs::remove(fs::path(folder) / name, ec);
}

std::string describe(const Value& mail) {
  std::string s = bareAddress(element(mail, 1));
  if (const std::string subject = element(mail, 2); !subject.empty()) s += " - " + subject;
  return s;
}

// The checks before anything is fetched: the module, the mailbox and, for a run that takes
// orders, its senders. False after the message.
bool ready(int64_t& handle, std::vector<std::string>& senders, bool takesOrders) {
  handle = DLLLOAD_R(Value("TOLMEK.DLL"));
  if (handle <= 0) {
    say("A levélfogadó modul (TOLMEK) nem érhető el, a postafiók nem olvasható !");
    return false;
  }
  MailboxSettings s;
  std::string why;
  if (!mailboxSettings(s, why)) {
    say(why);
    return false;
  }
  senders = webshopSenders();
  if (takesOrders && senders.empty()) {
    say("A webáruház feladó címe nincs beállítva (VAB_WEBSHOP_SENDERS), a postafiók nem olvasható !");
    return false;
  }
  return true;
}

}  // namespace

// ---- settings, records, copies ------------------------------------------------------------

bool mailboxSettings(MailboxSettings& out, std::string& why) {
  out = MailboxSettings{};
  out.senders = webshopSenders();
  if (const std::string host = setting("VAB_IMAP_HOST"); !host.empty()) {
    if (!net::splitHostPort(host, 993, out.server.host, out.server.port)) {
      why = "Hibás levelezőszerver cím (VAB_IMAP_HOST): " + host;
      return false;
    }
    out.server.user = setting("VAB_IMAP_USER");
    const std::string scrambled = setting("VAB_IMAP_PASSWORD");
    out.server.password = scrambled.empty() ? std::string() : ENCRYPT(scrambled, -1);
    if (const std::string f = setting("VAB_IMAP_FOLDER"); !f.empty()) out.server.folder = f;
    out.server.caFile = setting("VAB_IMAP_CAFILE");
    if (const std::string t = setting("VAB_IMAP_TIMEOUT"); !t.empty()) {
      char* end = nullptr;
      const long s = std::strtol(t.c_str(), &end, 10);
      if (end != t.c_str() && s > 0) out.server.timeoutSeconds = s;
    }
    out.server.connectTimeoutSeconds = std::min(15L, out.server.timeoutSeconds);
    if (out.server.user.empty()) {
      why = "A postafiók felhasználója nincs beállítva (VAB_IMAP_USER) !";
      return false;
    }
    return true;
  }
  if (const std::string dir = setting("VAB_MAILDIR"); !dir.empty()) {
    std::string path;
    if (!rt::tryResolvePath(rt::taskDataDir(), dir, path, &why)) return false;
    out.fromMaildir = true;
    out.maildir = path;
    return true;
  }
  why = "A postafiók nincs beállítva (VAB_IMAP_HOST vagy VAB_MAILDIR) !";
  return false;
}

bool webshopSender(const std::string& address, const std::vector<std::string>& senders) {
  const std::string a = lower(bareAddress(address));
  return !a.empty() && std::find(senders.begin(), senders.end(), a) != senders.end();
}

Value mailRecordOf(const std::string& raw) {
  const auto h = headersOf(raw);
  return Value::array({Value(bareAddress(decodeWords(header(h, "from")))), Value(decodeWords(header(h, "subject"))),
                       Value(header(h, "date")), Value(bareAddress(header(h, "to"))), Value::array({Value(raw)})});
}

std::string dataFolder(const std::string& name) {
  const std::string base = rt::taskDataDir();
  if (const auto found = rt::findInDir(base, name)) return (fs::path(base) / *found).string();
  return (fs::path(base) / name).string();
}

std::string batchStamp() {
  const std::string d = rt::clock::today().dtos();
  std::string t = rt::clock::timeString();
  t.erase(std::remove(t.begin(), t.end(), ':'), t.end());
  return d.substr(4) + t;
}

std::string writeMailCopy(const std::string& folder, const std::string& stamp, int position, const std::string& text) {
  char pos[8];
  std::snprintf(pos, sizeof pos, "%02d", position % 100);
  const std::string base = stamp + "_" + pos;
  const std::string content = FROM_WIN2(FROM_WIN(text));
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t i = 0; i <= letters.size(); ++i) {
    const std::string name = base + (i == 0 ? std::string() : std::string(1, letters[i - 1])) + ".eml";
    const std::string path = (fs::path(folder) / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    const bool ok = rt::writeAll(fd, content);
    ::close(fd);
    if (!ok) {
      ::unlink(path.c_str());
      return {};
    }
    return name;
  }
  return {};
}

// ---- the module ---------------------------------------------------------------------------

Value KMailFogad(rt::Args a) {
  const size_t max = a[2].isNumeric() && a[2].asNumber() >= 1 ? static_cast<size_t>(a[2].asNumber()) : kRunLimit;
  MailboxSettings s;
  std::string why;
  if (!mailboxSettings(s, why)) {
    say(why);
    return Value();
  }
  std::vector<std::string> raw;
  if (s.fromMaildir) {
    raw = maildirFetch(s.maildir, max, why);
    if (!why.empty()) {
      say(why);
      return Value();
    }
  } else {
    net::ImapTrace trace;
    if (setting("VAB_IMAP_TRACE") == "1")
      trace = [](char dir, const std::string& line) { std::fprintf(stderr, "IMAP %c %s\n", dir, line.c_str()); };
    const net::ImapServer server = s.server;
    const std::optional<net::ImapResult> r = net::runOffThread<net::ImapResult>(
        util::pick3("postafiók olvasása... (Esc: megszakítás)", "Postfach wird gelesen... (Esc: Abbruch)",
                    "reading the mailbox... (Esc: cancel)"),
        [server, max, trace, lock = (fs::path(rt::taskDataDir()) / "TOLMEK.LCK").string()] {
          // One station of the data directory reads the box at a time: the mails a fetch marks
          // seen are no longer unseen for the next, so no mail is taken by two stations.
          const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
          if (fd >= 0) ::flock(fd, LOCK_EX);
          net::ImapResult r = net::imapFetchUnseen(server, max, trace);
          if (fd >= 0) ::close(fd);
          return r;
        });
    if (!r) {
      say("A várakozás megszakítva, a postafiók olvasása nem fejeződött be !");
      return Value();
    }
    if (!r->ok) {
      say("A postafiók nem olvasható !|" + r->detail);
      return Value();
    }
    raw = r->messages;
  }
  std::vector<Value> mails;
  for (const std::string& m : raw) mails.push_back(mailRecordOf(m));
  return Value::array(std::move(mails));
}

// ---- the runs -----------------------------------------------------------------------------

void MUKJELZF(const Value& titleArg, Value& text) {
  VAB_PROC("MUKJELZF");
  const std::string title = titleArg.stringOr("");
  const double half = static_cast<double>(std::max<size_t>(rt::utf8Length(title), 40)) / 2 + 5;
  rt::callFunction("ABLAKNYIT", {Value::array({Value(10), Value::number(38 - half), Value(14), Value::number(38 + half), Value(),
                   Value(true), Value(3), Value(1)})});
  rt::callFunction("ABLAKCENTER", {Value(1), Value(title)});
  text = Value();
  const std::shared_ptr<gui::Control> area = form::drawingAreaOf(form::lastWindow());
  if (!area) return;
  const double fw = form::cellWidth(), fh = form::cellHeight();
  auto label = gui::makeControl<gui::Static>(*area, form::AXBPPOS(*area, 2, 2), gui::Size{(2 * half + 2) * fw, fh});
  label->setAlignment(gui::align::Centre | gui::align::VCentre);
  Value font;
  if (rt::publics::tryGet("cZTFont", font) && font.isString() && !font.asString().empty()) label->setFontCompoundName(font.asString());
  label->setCaption("Kis türelmet...");
  text = Value(rt::ObjectPtr(label));
}

void RENDMAILFELD() {
  VAB_PROC("RENDMAILFELD");
  int64_t handle = 0;
  std::vector<std::string> senders;
  const bool lvozove = on("LVOZOVE"), nopanuzi = on("NOPANUZI");
  if (!lvozove && !nopanuzi) {
    say("Ebben a telepítésben nincs rendelés-feldolgozó, a postafiók nem olvasható !");
    return;
  }
  if (!ready(handle, senders, true)) return;
  const bool saving = rt::findInDir(rt::taskDataDir(), "MAILMENT").has_value();
  const std::string temp = dataFolder("MAILOLV");
  Value wait;
  MUKJELZF(Value("Rendelés mailek fogadása folyik"), wait);
  int orders = 0, others = 0;
  std::vector<std::string> named;  // the mails that gave no order, for the report
  // The webshop parser leaves the faults to this report, one box for the run.
  rt::PrivateScope scope;
  Value& faults = scope.declare(kMailFaults, Value::array());
  bool full = false;
  while (!full) {
    setWait(wait, "Mail postafiók olvasás");
    // Never more than the run still takes: what is fetched is parsed in this run.
    const Value batch = libraryCall(handle, "KMailFogad", {Value(false), Value(kRunLimit - orders - others)});
    if (!batch.isArray() || batch.asArray()->items.empty()) break;
    const std::string stamp = batchStamp();
    const std::vector<Value>& mails = batch.asArray()->items;
    std::vector<std::string> copies(mails.size());
    for (size_t i = 0; i < mails.size(); ++i)
      if (hasText(mails[i])) copies[i] = writeMailCopy(temp, stamp, static_cast<int>(i + 1), mailText(mails[i]));
    for (size_t i = 0; i < mails.size(); ++i) {
      const Value& mail = mails[i];
      const int position = static_cast<int>(i + 1);
      if (hasText(mail)) {
        faults.asArray()->items.clear();
        bool order = false;
        bool parserKeeps = false;
        if (!webshopSender(element(mail, 1), senders)) {
          order = false;
        } else if (lvozove) {
          order = rt::callFunction("RENDMFELDCC1", {mail, Value(saving), Value("MAILMENT"), Value("MAILEGYEB"), Value(position)})
                      .logicalOr(false);
        } else {
          order = rt::callFunction("RENDMFELDF1", {mail, Value(saving), Value("MAILMENT"), Value("MAILEGYEB"), Value(position), wait})
                      .logicalOr(false);
          parserKeeps = saving;  // the webshop parser saves other mails in "MAILEGYEB" itself
        }
        if (order) {
          ++orders;
        } else {
          ++others;
          const std::string kept = parserKeeps ? std::string() : keepOther(stamp, position, mailText(mail));
          std::string why;
          for (const Value& f : faults.asArray()->items) why += " " + f.stringOr("");
          named.push_back(describe(mail) + (kept.empty() ? std::string() : " (" + kept + ")") + why);
        }
        removeCopy(temp, copies[i]);
      }
      if (orders + others >= kRunLimit) {
        full = true;
        break;
      }
    }
  }
  closeWait(wait);
  std::string list;
  for (const std::string& n : named) list += "|" + n;
  if (orders > 0) {
    const std::string answer = ask("Feldolgozott rendelések száma: " + std::to_string(orders) + " db.|Egyéb mailek száma: " +
                                       std::to_string(others) + " db." + list + "|Azonnal elvégzi a felülvizsgálatot ?", "IN");
    if (rt::upper(answer) != "N") UJREND(Value(true));
  } else if (others > 0) {
    say("Nincs újabb megrendelés !|" + std::to_string(others) + " db. egyéb mail érkezett !" + list);
  } else {
    say("Nincs újabb megrendelés !");
  }
}

void RENDMAILTESZT() {
  VAB_PROC("RENDMAILTESZT");
  int64_t handle = 0;
  std::vector<std::string> senders;
  if (!ready(handle, senders, false)) return;
  Value wait;
  MUKJELZF(Value("Rendelés mailek TESZT beolvasása"), wait);
  setWait(wait, "Mail postafiók olvasás");
  const Value batch = libraryCall(handle, "KMailFogad", {Value(false), Value(40)});
  if (batch.isArray() && !batch.asArray()->items.empty()) {
    const std::string stamp = batchStamp();
    const std::string temp = dataFolder("MAILOLV");
    const std::vector<Value>& mails = batch.asArray()->items;
    for (size_t i = 0; i < mails.size(); ++i)
      if (hasText(mails[i])) writeMailCopy(temp, stamp, static_cast<int>(i + 1), mailText(mails[i]));
  }
  closeWait(wait);
}

void TESZTMAILFELD(const Value& file) {
  VAB_PROC("TESZTMAILFELD");
  std::vector<std::string> files;
  const std::string folder = dataFolder("MAILOLV");
  if (file.isString() && !rt::isEmpty(file)) {
    files.push_back(file.asString());
  } else {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file(ec) && rt::fileMaskMatch("*.eml", e.path().filename().string())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    if (names.empty()) {
      // No wait window for nothing; the clerk still learns why nothing happened.
      say("Nincs feldolgozandó tárolt levél !");
      return;
    }
    for (const std::string& n : names) files.push_back((fs::path(folder) / n).string());
  }
  Value wait;
  MUKJELZF(Value("Rendelés mail-ek fogadása folyik"), wait);
  for (const std::string& f : files) rt::callFunction("RENDMFELDF1", {Value(f), Value(false), Value(""), Value(""), Value(1), wait});
  closeWait(wait);
}

void UJREND(const Value& noQuestion) {
  VAB_PROC("UJREND");
  const Value rendfej = util::varValue("rendfej");
  if (!TableDesc::isDescriptor(rendfej) || !DBSELECT(rendfej, Value(false), Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  // Every value below 1 is not reviewed yet: 0, and -1 where the field is two wide.
  std::vector<uint32_t> recs;
  for (w->goTop(); !w->eof(); w->skip(1))
    if (!w->deleted() && w->fieldGet(14).numberOr(0) < 1) recs.push_back(w->recNo());
  if (recs.empty()) {
    say("Nincs új felülvizsgálatlan rendelés !");
    return;
  }
  if (rt::isEmpty(noQuestion) &&
      rt::upper(ask(std::to_string(recs.size()) + " új rendelés van !|A felülvizsgálatot elvégzi ?", "IN")) == "N")
    return;
  std::sort(recs.begin(), recs.end());
  std::vector<Value> limited;
  for (uint32_t r : recs) limited.push_back(Value::number(r));
  const Value aRecno = Value::array(std::move(limited));
  w->goTo(recs.front());
  using lookup::common::block;
  using lookup::common::fieldOfRow;
  const Value partner = util::varValue("partner");
  // The review's title is the browse's own caption: the shared descriptor keeps its title.
  const Value title = Value::array({Value("Felülvizsgálatlan rendelés(ek)"), Value(WMG("K") + ",Enter:Ellenőriz"), Value(),
                                    block([aRecno] {
                                      rt::callFunction("SETLIMITED", {aRecno});
                                      const Value browse = rt::callFunction("GETKBROWS");
                                      if (browse.isObject()) if (auto c = form::controlOf(browse)) gui::postKey(c, gui::key::classic::CtrlPgUp);
                                      return Value();
                                    }, "{||SetLimited(aRecno),PostAppEvent(xbeP_Keyboard,K_CTRL_PGUP,,GetKBrows())}")});
  const Value cols = Value::array({Value(2), Value(5), Value::array({partner, Value(6), Value(3)}), Value(3), Value(8), Value(14)});
  const Value colours = Value::array(
      {Value(), block([] { return lookup::common::colourPair(fieldOfRow(14).numberOr(0) > 0); }, "{||if(FieldGet(14)>0,{1,2},{3,4})}")});
  const Value enter =
      block([] { return rt::callFunction("RENDFKARB", {fieldOfRow(2), Value(2), Value(false)}); }, "{||RendFKarb(FieldGet(2),2,.F.)}");
  const Value win = Value::array({Value(0), Value(0), rt::callFunction("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)});
  const Value edits = Value::array(std::vector<Value>(6, Value(false)));
  rt::callFunction("KODBROWSE", {rendfej, win, title, cols, Value(), Value(), Value(), colours, Value(false), Value(), Value(), enter,
                   Value(), edits});
}

VAB_REGISTER(sales_order_intake_mailbox) {
  using rt::Args;
  rt::registerEntryPoint("RENDMAILFELD", [](Args) { RENDMAILFELD(); return Value(); }, 0, 0);
  rt::registerEntryPoint("RENDMAILTESZT", [](Args) { RENDMAILTESZT(); return Value(); }, 0, 0);
  rt::registerEntryPoint("TESZTMAILFELD", [](Args a) { TESZTMAILFELD(a[1]); return Value(); }, 0, 1);
  rt::registerEntryPoint("UJREND", [](Args a) { UJREND(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("MUKJELZF", [](Args a) {
    Value text;
    MUKJELZF(a[1], text);
    if (a.count() >= 2) a.ref(2) = text;
    return Value();
  }, 0, 2);
  registerLibraryModule("TOLMEK", {{"KMailFogad", KMailFogad}});
}

}  // namespace vab::sales::order_intake
