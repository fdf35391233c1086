#include "tax/online/invoice_send.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "tax/exports/xml_writer.h"
#include "tax/online/answers.h"
#include "tax/online/exchange_files.h"
#include "tax/online/issued_document.h"
#include "tax/online/log_tables.h"
#include "tax/online/notices.h"
#include "tax/online/requests.h"
#include "tax/online/service_post.h"
#include "tax/online/v3/interface_version.h"
#include "tax/online/v3/open_post3.h"
#include "tax/online/v3/requests3.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tax {

namespace fs = std::filesystem;
using rt::Value;

namespace {

// The invoice of the request being posted ("" when it is none's).
std::string postedInvoice() {
  const std::optional<SentRequest> sent = lastSentRequest();
  return sent ? sent->number : std::string();
}

// A failed exchange, in the words the clerk or the notice gets: "Hiba: <invoice>: <operation>:
// <failure>".
std::string failureText(int kind, const std::string& body, const std::string& failure) {
  const std::string invoice = postedInvoice();
  const std::string operation = online::interfaceVersion3() ? invoiceOperation3(kind, body) : invoiceOperation(kind);
  return "Hiba: " + (invoice.empty() ? std::string() : invoice + ": ") + (operation.empty() ? std::string() : operation + ": ") +
         failure;
}

void failed(int kind, const std::string& body, const std::string& failure) {
  tellClerkPlain(postedInvoice(), failureText(kind, body, failure));
  logExchangeFailure(kind, failure);
}

// Writes and syncs a small file owner-only (the mark must stand on disk before the post).
bool writeSynced(const fs::path& p, const std::string& text) {
  const fs::path tmp = p.string() + ".part";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = rt::writeAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tmp.c_str(), p.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  const int dir = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void removeSynced(const fs::path& p) {
  std::error_code ec;
  if (!fs::remove(p, ec)) return;
  const int dir = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

fs::path markPath(const std::string& key) { return fs::path(exchangePath("xmlkuld/" + key + ".inflight")); }

// The claim of an invoice: an open-file-description lock, released when the holder closes it,
// ends or is killed.
class Claim {
 public:
  explicit Claim(const std::string& key) {
    const std::string path = exchangePath("xmlkuld/" + key + ".lock");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Claim() {
    if (fd_ >= 0) ::close(fd_);
  }
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The trace of a call without an invoice number: "OS<hhmmss>.TXT", one line per caller.
void writeTrace() {
  std::string hhmmss = rt::clock::timeString();
  hhmmss.erase(std::remove(hhmmss.begin(), hhmmss.end(), ':'), hhmmss.end());
  std::string lines;
  for (int level = 1; level < 64; ++level) {
    const std::string name = rt::procName(level);
    if (name.empty()) break;
    lines += name + " (" + std::to_string(rt::procLine(level)) + ")\r\n";
  }
  rt::writeFileAtomic(rt::resolveTaskPath("OS" + hhmmss + ".TXT"), lines);
}

// The transaction id of the post the mark stands for: the latest manage row of the invoice with
// an id, written at or after the mark; "" when there is none.
std::string transactionSince(const std::string& number, const std::string& markStamp) {
  if (!OSSZLADBF()) return {};
  Value save;
  if (!DBSET(rt::publics::get("OSSZAMLA"), save, Value(1))) return {};
  std::string found;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const size_t width = static_cast<size_t>(w->fieldDef(1).len);
    const std::string want = rt::padr(number, width).substr(0, width);
    if (w->seek(Value(want), false))
      for (; !w->eof() && w->fieldGet(1).stringOr("") == want; w->skip(1)) {
        const Value d = w->fieldGet(3);
        const std::string stamp =
            (d.isDate() ? d.asDate().dtos() : std::string()) + " " + w->fieldGet(4).stringOr("");
        const std::string id(rt::alltrim(w->fieldGet(5).stringOr("")));
        if (w->fieldGet(6).numberOr(0) == 1 && !id.empty() && stamp >= markStamp) found = id;
      }
  }
  DBREST(save);
  return found;
}

bool sendFile(const std::string& number, const std::string& name, const std::string& text) {
  if (writeRequestFile(name, text)) return true;
  tellClerk(number, "", "A kérés nem írható: xmlkuld/" + name);
  return false;
}

std::string textOf(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

}  // namespace

std::string invoiceFileKey(const std::string& number) {
  std::string key = LFURO() ? rt::padl(rt::fixedText(rt::parseNumber(number), 0), 8)
                            : std::string(rt::alltrim(number));
  for (char& c : key)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  if (key.empty() || key == "." || key == "..") key = "_" + key;
  return key;
}

Value OSXmlFeltolt(const std::string& name, int kind, const Value& number) {
  const std::string requestPath = exchangePath("xmlkuld/" + name);
  std::string body;
  const bool read = rt::readFile(requestPath, body);
  showStatus(UZFILENEV("xmlkuld/" + name) + " feltöltés");
  if (read && OSXMLMENT()) keepCopy(requestPath);
  // The request carries the password hash and the signature: it never outlives its post.
  std::error_code ec;
  fs::remove(requestPath, ec);
  if (!read) {
    failed(kind, body, "a kérés nem olvasható: xmlkuld/" + name);
    return Value("");
  }
  exchangeWait(50);
  // The answer must be this request's: the readers check its id against the one posted.
  {
    const auto element = [&body](const std::string& tag) {
      const size_t a = body.find("<" + tag + ">"), b = body.find("</" + tag + ">");
      return a != std::string::npos && b != std::string::npos && b > a ? body.substr(a + tag.size() + 2, b - a - tag.size() - 2)
                                                                         : std::string();
    };
    SentRequest posted{kind, {}, v3::requestIdOf(body), kind == 3 ? element("transactionId") : std::string()};
    const std::optional<SentRequest> built = lastSentRequest();
    if (built && built->requestId == posted.requestId) posted.number = built->number;
    noteSentRequest(std::move(posted));
  }
  // A manage request stands as in flight from before its post until its answer is logged.
  std::optional<fs::path> mark;
  if (kind == 1) {
    const std::string suffix = "_I.xml";
    const std::string key = name.size() > suffix.size() && name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name;
    mark = markPath(key);
    if (!writeSynced(*mark, v3::inFlightMarkText(rt::clock::now(), invoiceOperation3(1, body) == "manageAnnulment"))) {
      failed(kind, body, "a küldés jelzője nem írható: xmlkuld/" + key);
      return Value("");
    }
  }
  const net::HttpsReply reply = postToInvoiceService(kind, body, !ONLSZELES());
  if (!reply.sent) {
    if (mark) removeSynced(*mark);
    failed(kind, body, reply.detail);
    return Value("");
  }
  // The service's refusal of a request comes with its error answer, which the reader logs; a
  // server fault, a redirect or an exchange that did not end is a failure of the transport.
  const bool refusal = reply.answered && reply.status >= 400 && reply.status < 500 && !reply.body.empty();
  if (!reply.ok() && !refusal) {
    // The service's own words, when its answer has any.
    std::string why = reply.answered ? reply.detail : "nincs válasz (" + reply.detail + ")";
    if (const std::string words = reply.answered ? serviceWords(reply.body) : std::string(); !words.empty()) why += ": " + words;
    failed(kind, body, why);
    return Value("");
  }
  const std::string answerPath = exchangePath("xmlfogad/" + name);
  writeAnswerFile(name, reply.body);
  showStatus("Válaszra várakozás");
  for (int waited = 0; !fs::exists(answerPath, ec);) {
    exchangeWait(100);
    if (++waited > 60) {
      tellClerk(postedInvoice(), "", "Nem érkezett válasz egy percen belül !");
      // Nothing to read: the failure is the step's row (a post stays marked as open).
      logExchangeFailure(kind, "Nem érkezett válasz egy percen belül !");
      return Value("");
    }
  }
  showStatus(UZFILENEV("xmlfogad/" + name) + " feldolgozás");
  if (kind == 2) {
    std::string answer;
    rt::readFile(answerPath, answer);
    OSXMLFOGAD(answerPath, 2, number);
    return Value(answer);  // read against the request by its caller, then forgotten
  }
  forgetManageAnswer();
  const Value result = OSXMLFOGAD(answerPath, kind, number);
  forgetSentRequest();
  if (mark && lastManageAnswerDefinite()) removeSynced(*mark);
  return result;
}

SendOutcome ONLSZLAKULD(const std::string& givenNumber, const std::string& resume, bool annulment,
                        const std::string& reason, const std::string& code) {
  VAB_PROC("ONLSZLAKULD");
  const std::string number(rt::alltrim(givenNumber));
  if (number.empty()) {
    writeTrace();
    return SendOutcome::Traced;
  }
  OSSZLADBF();
  if (!DIRSTRUELL()) return SendOutcome::Unsettled;
  const std::string key = invoiceFileKey(number);
  Claim claim(key);
  if (!claim.held()) return SendOutcome::Busy;

  std::string token, transaction;
  if (resume.size() == 48) token = resume;
  else if (isTransactionId(resume)) transaction = resume;
  else if (!resume.empty()) return SendOutcome::Ran;  // neither a token nor an id: nothing to send

  // A post left open is settled before anything goes again.
  const fs::path mark = markPath(key);
  std::error_code ec;
  if (fs::exists(mark, ec)) {
    std::string stamp;
    rt::readFile(mark.string(), stamp);
    stamp = std::string(rt::alltrim(stamp.substr(0, stamp.find('\n'))));
    if (const std::string id = transactionSince(number, stamp); !id.empty()) {
      removeSynced(mark);
      token.clear();
      transaction = id;
    } else if (online::interfaceVersion3()) {
      // The service lists what it took: the post's transaction is found and asked about, or the
      // post never reached it.
      std::string markText;
      rt::readFile(mark.string(), markText);
      const v3::OpenPostFinding found = v3::findOpenPost(number, markText);
      switch (found.kind) {
        case v3::OpenPostFinding::Kind::Found:
          writeLogRow({{1, Value(number)}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                       {4, Value(rt::clock::timeString())}, {5, Value(found.transaction)}, {6, Value::number(1)},
                       {7, Value("OK (queryTransactionList)")}});
          removeSynced(mark);
          token.clear();
          transaction = found.transaction;
          break;
        case v3::OpenPostFinding::Kind::NotPosted: removeSynced(mark); break;
        case v3::OpenPostFinding::Kind::Early: showStatus(number + ": " + found.why); return SendOutcome::Unsettled;
        default:
          // Its failed exchange is a row of the log already.
          notice(number, found.why);
          return SendOutcome::Unsettled;
      }
    } else {
      const std::optional<std::string> query = ONLSZLAREQUEST(2, number);
      if (!query || !sendFile(number, key + "_D.xml", *query)) return SendOutcome::Unsettled;
      const Value answer = OSXmlFeltolt(key + "_D.xml", 2, Value(number));
      const std::optional<bool> found = invoiceDataFound(answer.stringOr(""), number);
      // An answer that tells nothing is a failed exchange (one that did not come is logged).
      if (!found && !answer.stringOr("").empty()) {
        const std::string why = "Hibás válasz: " + serviceWords(answer.stringOr(""));
        logExchangeFailure(2, why);
        tellClerkPlain(number, "Hiba: " + number + ": queryInvoiceData: " + why);
      }
      forgetSentRequest();
      if (!found) return SendOutcome::Unsettled;
      if (*found) {
        writeLogRow({{1, Value(number)}, {2, Value::number(1)}, {3, Value(rt::clock::today())},
                     {4, Value(rt::clock::timeString())}, {5, Value("DONE")}, {6, Value::number(2)},
                     {7, Value("DONE (queryInvoiceData)")}});
        removeSynced(mark);
        showStatus(number + " SIKERES BEJELENTÉS");
        return SendOutcome::Settled;
      }
      removeSynced(mark);
    }
  }
  // Reported already: never twice (a technical annulment is a report of its own).
  bool notDone = true;
  if (!annulment && transaction.empty() && BEJELVOLT(number, &notDone) && !notDone) return SendOutcome::AlreadyDone;
  // A logged transaction without its final answer is asked about; nothing is posted again. The
  // clerk's technical annulment is a request of its own and goes as asked.
  if (!annulment && transaction.empty())
    if (std::string open = openTransaction(number); !open.empty()) {
      token.assign(token.size(), '\0');
      token.clear();
      transaction = std::move(open);
    }

  // The rows of a technical annulment are told apart from the report's, also when its status is
  // asked again later.
  std::optional<AnnulmentRows> annulmentRows;
  if (annulment || annulmentTransaction(number, transaction)) annulmentRows.emplace();
  if (resume.empty() && transaction.empty()) {
    const std::optional<std::string> request = ONLSZLAREQUEST(5, number);
    if (!request || !sendFile(number, key + "_T.xml", *request)) return SendOutcome::Ran;
    token = textOf(OSXmlFeltolt(key + "_T.xml", 5));
  }
  if (!token.empty()) {
    const std::optional<std::string> request = ONLSZLAREQUEST(1, number, token, annulment, reason, code);
    token.assign(token.size(), '\0');
    if (!request || !sendFile(number, key + "_I.xml", *request)) return SendOutcome::Ran;
    transaction = textOf(OSXmlFeltolt(key + "_I.xml", 1));
    // The service took the annulment of the data as issued: a new report is built from the data
    // as they stand then.
    if (annulment && !transaction.empty()) online::setIssuedDocumentAside(number);
  }
  for (int queries = 0; !transaction.empty();) {
    exchangeWait(queries == 0 ? 100 : 2000);
    const std::optional<std::string> request = ONLSZLAREQUEST(3, number, transaction);
    if (!request || !sendFile(number, key + "_S.xml", *request)) break;
    const std::string status = textOf(OSXmlFeltolt(key + "_S.xml", 3, Value(number)));
    ++queries;
    if (status.empty() || status == "DONE" || status == "ABORTED" || queries > 5) break;
  }
  return SendOutcome::Ran;
}

namespace {

std::string numberArg(const Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return rt::fixedText(v.numberOr(0), 0);
  return {};
}

}  // namespace

VAB_REGISTER(tax_invoice_send) {
  using rt::Args;
  rt::registerFunction("OSXmlFeltolt", [](Args a) {
    const std::string name = a[1].stringOr("");
    return OSXmlFeltolt(name, static_cast<int>(a[2].numberOr(0)), a[3]);
  }, 2, 3);
  // The third value is the annulment flag or its reason; a fourth gives the reason, a fifth the code.
  rt::registerFunction("ONLSZLAKULD", [](Args a) {
    const Value& third = a[3];
    const auto trimmedText = [](const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); };
    const std::string reason = a[4].isString() ? trimmedText(a[4]) : trimmedText(third);
    ONLSZLAKULD(numberArg(a[1]), trimmedText(a[2]), !rt::isEmpty(third), reason, trimmedText(a[5]));
    return Value();
  }, 0, 5);
  rt::registerFunction("ONLSZLALEKER", [](Args) {
    OSSZLADBF();
    if (!DIRSTRUELL()) return Value();
    const std::optional<std::string> request = ONLSZLAREQUEST(4, "1000000000");
    if (request && writeRequestFile("STATUS.XML", *request)) OSXmlFeltolt("STATUS.XML", 4, Value::number(1));
    return Value();
  }, 0, 0);
}

}  // namespace vab::tax
