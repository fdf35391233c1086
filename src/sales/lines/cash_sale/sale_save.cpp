#include "sales/lines/cash_sale/sale_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <sstream>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "stock/posting/stock_update.h"
#include "util/byname.h"

namespace vab::sales::cash_sale {

using rt::Value;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "KPNAPLO";

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

// ---- values as journal tokens (no blanks inside a token) -----------------------------------

std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
std::string unhex(std::string_view s) {
  std::string out;
  auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  for (size_t i = 0; i + 1 < s.size(); i += 2) out += static_cast<char>(nib(s[i]) * 16 + nib(s[i + 1]));
  return out;
}

std::string token(const Value& v) {
  if (v.isNumeric()) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v.asNumber());
    return "N" + std::to_string(v.asNumeric().decimals) + ":" + std::string(buf, r.ptr);
  }
  if (v.isString()) return "C" + hex(v.asString());
  if (v.isDate()) return "D" + std::to_string(v.asDate().julian());
  if (v.isLogical()) return v.asLogical() ? "L1" : "L0";
  return "U";
}

bool fromToken(std::string_view t, Value& out) {
  if (t.empty()) return false;
  const std::string_view rest = t.substr(1);
  switch (t[0]) {
    case 'N': {
      const size_t colon = rest.find(':');
      if (colon == std::string_view::npos) return false;
      int dec = 0;
      double d = 0;
      std::from_chars(rest.data(), rest.data() + colon, dec);
      if (std::from_chars(rest.data() + colon + 1, rest.data() + rest.size(), d).ec != std::errc()) return false;
      out = Value::number(d, dec);
      return true;
    }
    case 'C': out = Value(unhex(rest)); return true;
    case 'D': {
      long long jd = 0;
      std::from_chars(rest.data(), rest.data() + rest.size(), jd);
      out = Value(rt::Date::fromJulian(jd));
      return true;
    }
    case 'L': out = Value(rest == "1"); return true;
    case 'U': out = Value(); return true;
    default: return false;
  }
}

std::string journalText(const SaleDocument& d) {
  std::ostringstream s;
  s << "SZAMLA " << token(d.number) << "\n";
  s << "RAKTAR " << token(d.warehouse) << " " << (d.exactPrices ? 1 : 0) << "\n";
  for (const auto& [n, v] : d.header) s << "F " << n << " " << token(v) << "\n";
  for (const SaleLine& l : d.lines)
    s << "T " << l.item << " " << token(l.article) << " " << token(l.quantity) << " " << token(l.price) << " "
      << token(l.discount) << " " << token(l.vatCode) << " " << token(Value::number(l.settlement)) << " " << (l.stockKept ? 1 : 0)
      << "\n";
  s << "VEGE\n";
  return s.str();
}

// A whole-file lock that holds against every other open of the file, in this process too.
bool lockFile(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

std::string dataDir() {
  const std::string d = rt::taskDataDir();
  return d.empty() ? fs::current_path().string() : d;
}

// ---- the tables ---------------------------------------------------------------------------

// A value into a field of the current record, converted to the field's type.
void put(table::WorkArea& w, int field, const Value& v) {
  if (field < 1 || field > w.fieldCount()) return;
  const char type = w.fieldDef(field).type;
  if (type == 'N' && v.isString()) w.fieldPut(field, Value::number(rt::val(v.asString()).value));
  else if (type == 'C' && v.isNumeric()) {
    const std::string text = rt::str(v.asNumber(), 20, v.asNumeric().decimals);
    w.fieldPut(field, Value(std::string(rt::ltrim(text))));
  } else w.fieldPut(field, v);
}

bool sameNumber(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.numberOr(0) == b.numberOr(0);
  return rt::alltrim(a.stringOr("")) == rt::alltrim(b.stringOr(""));
}

// The live record holding the document number in the current table (order 1 by number), 0 when
// none; with `item` the line of that item number.
uint32_t findRecord(table::WorkArea& w, const Value& number, int item = 0) {
  if (!w.seek(number, false)) return 0;
  for (; !w.eof() && sameNumber(w.fieldGet(1), number); w.skip(1))
    if (!w.deleted() && (item == 0 || w.fieldGet(2).numberOr(0) == item)) return w.recNo();
  return 0;
}

// The lot allocation of the current line record: the purchase value of the quantity allocated.
Value allocateLots(const Value& warehouse) {
  if (!rt::functionExists("KSZALL")) return Value();
  std::vector<Value> args{warehouse, Value(1), Value(0)};
  rt::callFunction("KSZALL", rt::Args(std::span<Value>(args)));
  return args[2];
}

}  // namespace

std::unique_ptr<SaleJournal> SaleJournal::begin(const SaleDocument& doc) {
  const std::string dir = dataDir();
  std::string tmp;
  try {
    tmp = rt::createUniqueFile(dir, kPrefix, ".TMP");
  } catch (...) {
    tmp.clear();
  }
  int fd = tmp.empty() ? -1 : ::open(tmp.c_str(), O_RDWR | O_CLOEXEC);
  const std::string text = journalText(doc);
  const std::string path = tmp.empty() ? std::string() : tmp.substr(0, tmp.size() - 4) + ".TXT";
  const bool ok = fd >= 0 && lockFile(fd) && rt::writeAll(fd, text) && ::fsync(fd) == 0 && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    if (fd >= 0) ::close(fd);
    if (!tmp.empty()) ::unlink(tmp.c_str());
    say("A számla mentési naplója nem írható !|A számla nem került tárolásra.");
    return nullptr;
  }
  rt::syncDir(dir);
  return std::unique_ptr<SaleJournal>(new SaleJournal(fd, path));
}

void SaleJournal::done() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  rt::syncDir(fs::path(path_).parent_path().string());
  ::close(fd_);
  fd_ = -1;
}

SaleJournal::~SaleJournal() {
  // A save that did not finish keeps its journal for the next start.
  if (fd_ >= 0) ::close(fd_);
}

bool storeDocument(const SaleDocument& doc, double* total) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  struct Back {
    table::WorkAreas& areas;
    int area;
    ~Back() { areas.select(area); }
  } restore{areas, back};
  const Value fej = rt::publics::get("szlafej");
  const Value tet = rt::publics::get("szlatet");
  Value headArea, lineArea;
  if (!DBSELECT(fej, Value(false), Value(1), Value(), &headArea)) return false;
  table::WorkArea* h = areas.currentArea();
  // The header: appended (and locked by the append) or, left by a broken save, locked again.
  uint32_t headRec = findRecord(*h, doc.number);
  if (headRec == 0) {
    if (!DB_IO(fej, DBIO_APPEND)) return false;
    headRec = h->recNo();
  } else {
    h->goTo(headRec);
    if (!DB_IO(fej, DBIO_RLOCK)) return false;
  }
  put(*h, 1, doc.number);
  for (const auto& [n, v] : doc.header) put(*h, n, v);
  DB_IO(fej, DBIO_COMMIT);
  auto unlockHeader = [&] {
    areas.select(static_cast<int>(headArea.numberOr(0)));
    DB_IO(fej, DBIO_UNLOCK);
  };

  if (!DBSELECT(tet, Value(false), Value(1), Value(), &lineArea)) {
    unlockHeader();
    return false;
  }
  table::WorkArea* t = areas.currentArea();
  const int sztafa = t->fieldPos("SZTAFA");
  const int strakt = t->fieldPos("STRAKTAR");
  for (const SaleLine& l : doc.lines) {
    areas.select(static_cast<int>(lineArea.numberOr(0)));
    if (findRecord(*t, doc.number, l.item) != 0) continue;  // stored (and posted) before
    if (!DB_IO(tet, DBIO_APPEND)) {
      unlockHeader();
      return false;
    }
    put(*t, 1, doc.number);
    put(*t, 2, Value(l.item));
    put(*t, 3, l.article);
    put(*t, 4, l.quantity);
    put(*t, 5, l.price);
    if (!rt::isEmpty(l.discount)) put(*t, 6, l.discount);
    put(*t, 7, Value("1"));
    put(*t, 8, Value::number(l.settlement));
    if (sztafa > 0) put(*t, sztafa, l.vatCode);
    // The line names the warehouse its stock left, so a stock rebuild counts it where it went.
    if (strakt > 0 && l.stockKept) put(*t, strakt, doc.warehouse);
    DB_IO(tet, DBIO_COMMIT);
    DB_IO(tet, DBIO_UNLOCK);
    if (!l.stockKept) continue;
    double settlement = l.settlement;
    if (doc.exactPrices) {
      const Value value = allocateLots(doc.warehouse);
      areas.select(static_cast<int>(lineArea.numberOr(0)));
      if (!rt::isEmpty(value) && l.quantity.numberOr(0) != 0) {
        settlement = rt::roundHalfAway(value.numberOr(0) / l.quantity.numberOr(0), 2);
        if (DB_IO(tet, DBIO_RLOCK)) {
          put(*t, 8, Value::number(settlement, 2));
          DB_IO(tet, DBIO_COMMIT);
          DB_IO(tet, DBIO_UNLOCK);
        }
      }
    }
    stock::StockMove move;
    move.warehouse = doc.warehouse;
    move.article = l.article;
    move.quantity = l.quantity.numberOr(0);
    move.price = settlement;
    move.in = false;
    stock::PostingContext ctx;
    ctx.sourceArea = static_cast<int>(lineArea.numberOr(0));
    stock::KESZALL(move, ctx);
  }

  // The total, from the stored lines.
  areas.select(static_cast<int>(lineArea.numberOr(0)));
  TotalsCall call;
  call.number = doc.number;
  call.force = true;
  call.rewrite = true;
  const double sum = SZLAOSSZ(call);
  areas.select(static_cast<int>(headArea.numberOr(0)));
  h->goTo(headRec);
  if (!DB_IO(fej, DBIO_RLOCK)) return false;
  put(*h, 12, Value::number(sum, 2));
  DB_IO(fej, DBIO_COMMIT);
  DB_IO(fej, DBIO_UNLOCK);
  if (total) *total = sum;
  return true;
}

namespace sale_save_detail {

bool readJournal(const std::string& path, SaleDocument& doc) {
  std::string text;
  if (!rt::readFile(path, text)) return false;
  std::istringstream in(text);
  std::string line;
  bool end = false, named = false;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "VEGE") {
      end = true;
      break;
    }
    if (kind == "SZAMLA") {
      std::string t;
      f >> t;
      named = fromToken(t, doc.number);
    } else if (kind == "RAKTAR") {
      std::string t;
      int exact = 0;
      f >> t >> exact;
      if (!fromToken(t, doc.warehouse)) return false;
      doc.exactPrices = exact == 1;
    } else if (kind == "F") {
      int n = 0;
      std::string t;
      Value v;
      f >> n >> t;
      if (!fromToken(t, v)) return false;
      doc.header.emplace_back(n, v);
    } else if (kind == "T") {
      SaleLine l;
      std::string a, q, p, d, vat, s;
      int kept = 1;
      Value settle;
      f >> l.item >> a >> q >> p >> d >> vat >> s >> kept;
      if (!fromToken(a, l.article) || !fromToken(q, l.quantity) || !fromToken(p, l.price) || !fromToken(d, l.discount) ||
          !fromToken(vat, l.vatCode) || !fromToken(s, settle))
        return false;
      l.settlement = settle.numberOr(0);
      l.stockKept = kept == 1;
      doc.lines.push_back(l);
    } else if (!kind.empty()) {
      return false;
    }
  }
  return end && named;
}

}  // namespace sale_save_detail

int finishBrokenSales() {
  const std::string dir = dataDir();
  std::vector<fs::path> journals;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = rt::upper(e.path().filename().string());
    if (name.rfind(kPrefix, 0) == 0 && (name.ends_with(".TXT") || name.ends_with(".TMP"))) journals.push_back(e.path());
  }
  std::sort(journals.begin(), journals.end());
  std::vector<std::string> finished, failed;
  for (const fs::path& p : journals) {
    const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (!lockFile(fd)) {  // its save is running on another workstation
      ::close(fd);
      continue;
    }
    const bool complete = rt::upper(p.extension().string()) == ".TXT";
    SaleDocument doc;
    if (!complete) {
      // Its writer stopped before the journal was whole, so before any table write.
      ::unlink(p.c_str());
    } else if (!sale_save_detail::readJournal(p.string(), doc)) {
      failed.push_back(p.filename().string());
    } else if (storeDocument(doc)) {
      ::unlink(p.c_str());
      finished.push_back(std::string(rt::alltrim(doc.number.isString() ? doc.number.asString() : rt::str(doc.number.numberOr(0), 10, 0))));
    } else {
      failed.push_back(std::string(rt::alltrim(doc.number.stringOr(""))));
    }
    ::close(fd);
  }
  if (!journals.empty()) rt::syncDir(dir);
  if (!finished.empty()) {
    std::string text = "Megszakadt számlamentés befejezve:";
    for (const std::string& n : finished) text += "|" + n;
    say(text);
  }
  if (!failed.empty()) {
    std::string text = "Megszakadt számlamentés nem fejezhető be:";
    for (const std::string& n : failed) text += "|" + n;
    say(text);
  }
  return static_cast<int>(finished.size());
}

}  // namespace vab::sales::cash_sale
