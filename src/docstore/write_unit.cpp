#include "docstore/write_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "db/counters/counters.h"
#include "docstore/numbers.h"
#include "docstore/unit_journal.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/lock_wait.h"
#include "util/value_text.h"

namespace vab::docstore {

using rt::Value;
namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
std::function<void(const std::string&, int)> gHook;
// The stock keys a running unit's repairs left to be made again after its header, by journal.
std::map<std::string, std::vector<std::pair<Value, Value>>> gRemake;

using Step = std::function<bool(const WriteUnit&)>;
using LineStep = std::function<void(const WriteUnit&, int)>;

// Filled by other modules' start-up registrations, so made on first use.
std::map<std::string, LineStep>& lineSteps() {
  static std::map<std::string, LineStep> m;
  return m;
}
std::map<std::string, LineStep>& lineRepairs() {
  static std::map<std::string, LineStep> m;
  return m;
}
std::map<std::string, Step>& finishSteps() {
  static std::map<std::string, Step> m;
  return m;
}
std::map<std::string, Step>& startSteps() {
  static std::map<std::string, Step> m;
  return m;
}
std::map<std::string, Step>& headerChecks() {
  static std::map<std::string, Step> m;
  return m;
}

template <class Map>
typename Map::mapped_type registered(Map& m, const std::string& kind) {
  std::lock_guard lock(gMutex);
  auto it = m.find(kind);
  return it == m.end() ? typename Map::mapped_type{} : it->second;
}

void hook(const std::string& step, int n) {
  if (gHook) gHook(step, n);
}

using journal::dataDir;
using journal::lockFile;

bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isJournalName(const std::string& name) {
  const std::string u = rt::upper(name);
  return u.rfind("WU", 0) == 0 && u.size() > 6 && endsWith(u, ".JRN");
}

bool isChangeJournalName(const std::string& name) {
  const std::string u = rt::upper(name);
  return u.rfind("WC", 0) == 0 && u.size() > 6 && endsWith(u, ".JRN") && u.rfind("WCNEW", 0) != 0;
}

// A name part of letters and digits only.
std::string namePart(std::string_view s) {
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '_';
  return out;
}

std::string numberText(const Value& number) {
  return number.isNumeric() ? rt::fixedText(number.asNumber(), 0) : std::string(rt::alltrim(number.stringOr("")));
}

// Journals of one header table and number begin alike: "WU<table>_<number>_".
std::string journalPrefix(const std::string& headerTable, const Value& number) {
  return "WU" + namePart(headerTable) + "_" + namePart(numberText(number)) + "_";
}

std::string stationPart() {
  char host[256] = {0};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string h = namePart(std::string_view(host).substr(0, std::min<size_t>(std::string_view(host).find('.'), 16)));
  return (h.empty() ? std::string("STATION") : h) + "_" + std::to_string(::getpid());
}

// The steps file beside a journal of the former layout (its image alone in the journal).
std::string stepsPath(const std::string& journal) { return journal.substr(0, journal.size() - 4) + ".STP"; }

// A journal is its image framed by its length ("WUJ <bytes>\n"), followed by one line per step
// done ("S <line>", "F"), appended to the same file.
constexpr std::string_view kFrame = "WUJ ";

std::string frame(const std::string& image) { return std::string(kFrame) + std::to_string(image.size()) + "\n" + image; }

// The image of a journal and the steps it records; `steps` is empty for one of the former
// layout, whose steps stand in the file beside it. False when it is not whole.
bool unframe(const std::string& bytes, std::string& image, std::string& steps, bool& legacy) {
  legacy = bytes.compare(0, kFrame.size(), kFrame) != 0;
  if (legacy) {
    image = bytes;
    steps.clear();
    return true;
  }
  const size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  char* end = nullptr;
  const unsigned long long len = std::strtoull(bytes.c_str() + kFrame.size(), &end, 10);
  if (end != bytes.c_str() + nl || len > bytes.size() - nl - 1) return false;
  image = bytes.substr(nl + 1, len);
  steps = bytes.substr(nl + 1 + len);
  return true;
}

std::string encode(const WriteUnit& u) {
  return rt::encodeMemFile({{"KIND", Value(u.kind)},
                            {"HEADERT", Value(u.headerTable)},
                            {"LINET", Value(u.lineTable)},
                            {"NUMFLD", Value(u.headerNumberField)},
                            {"NUMBER", u.number},
                            {"NUMDATE", u.numberDate},
                            {"NUMSITE", u.numberSite},
                            {"DRAWN", Value(u.numberDrawn)},
                            {"SITENUM", u.siteNumbering ? Value::array({Value(u.numberDateField), Value(u.numberOrder)}) : Value()},
                            {"UNDO", Value(u.undoOnRefusal)},
                            {"HEADER", u.header},
                            {"LINES", u.lines},
                            {"EXTRA", u.extra}});
}

bool decode(const std::string& bytes, WriteUnit& u) {
  rt::NamedValues vars;
  try {
    vars = rt::decodeMemFile(bytes);
  } catch (...) {
    return false;
  }
  for (auto& [name, v] : vars) {
    if (name == "KIND") u.kind = v.stringOr("");
    else if (name == "HEADERT") u.headerTable = v.stringOr("");
    else if (name == "LINET") u.lineTable = v.stringOr("");
    else if (name == "NUMFLD") u.headerNumberField = static_cast<int>(v.numberOr(1));
    else if (name == "NUMBER") u.number = v;
    else if (name == "NUMDATE") u.numberDate = v;
    else if (name == "NUMSITE") u.numberSite = v;
    else if (name == "DRAWN") u.numberDrawn = v.logicalOr(false);
    else if (name == "SITENUM" && v.isArray() && v.asArray()->size() >= 2) {
      u.siteNumbering = true;
      u.numberDateField = static_cast<int>(v.asArray()->at(1).numberOr(0));
      u.numberOrder = static_cast<int>(v.asArray()->at(2).numberOr(1));
    }
    else if (name == "UNDO") u.undoOnRefusal = v.logicalOr(false);
    else if (name == "HEADER") u.header = v;
    else if (name == "LINES") u.lines = v;
    else if (name == "EXTRA") u.extra = v;
  }
  return !u.kind.empty() && u.header.isArray() && u.lines.isArray() && !u.number.isNil();
}

// The steps a journal records done.
struct StepsDone {
  std::set<int> lines;
  bool finish = false;
};
StepsDone readSteps(const std::string& text) {
  StepsDone done;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;  // a line cut short by a kill was never done
    const std::string line = text.substr(at, nl - at);
    if (line == "F") done.finish = true;
    else if (line.size() > 2 && line[0] == 'S') done.lines.insert(std::atoi(line.c_str() + 2));
    at = nl + 1;
  }
  return done;
}

// Whether a value can be stored in a field of that definition as it is: its type, a text's
// characters (trailing blanks aside) within the width, a number's digits within the width and
// no decimals beyond the field's (a quantity in thousandths is not rounded away unseen).
bool storable(const table::FieldDef& f, const Value& v) {
  if (!fitsField(f, v)) return false;
  if (f.type == 'C') return rt::utf8Length(rt::rtrim(v.asString())) <= static_cast<size_t>(f.len);
  if (f.type != 'N' && f.type != 'F') return true;
  const double d = v.asNumber();
  if (!table::numberFits(d, f)) return false;
  const double scaled = d * std::pow(10.0, f.dec);
  return std::fabs(scaled - std::round(scaled)) <= 1e-6 + 1e-12 * std::fabs(scaled);
}

// The value as the clerk is shown it, a long text cut short; a number with all its digits (its
// display decimals would round away the ones that do not fit).
std::string shownValue(const Value& v) {
  if (v.isNumeric()) {
    std::string t = rt::fixedText(v.asNumber(), 6);
    if (t.find('.') != std::string::npos) {
      while (t.back() == '0') t.pop_back();
      if (t.back() == '.') t.pop_back();
    }
    return t;
  }
  std::string t(rt::alltrim(DATATOSTR(v)));
  if (rt::utf8Length(t) > 40) t = std::string(rt::utf8Mid(t, 0, 37)) + "...";
  return t;
}

// The first value of a record (by field number, from field `from`) that its table cannot store
// as it is, told as "<what> <FIELD> mezőjébe nem írható: <value>"; empty when all can.
std::string misfitOf(table::WorkArea& w, const Value& values, int from, const std::string& what) {
  if (!values.isArray()) return {};
  const auto& items = values.asArray()->items;
  for (int k = from; k <= static_cast<int>(items.size()); ++k) {
    const Value& v = items[static_cast<size_t>(k - 1)];
    if (v.isNil()) continue;
    if (k > w.fieldCount()) continue;  // a value past the table's fields is not written
    // An empty value of another type is left out as it always was (a form's blank entry).
    if (!fitsField(w.fieldDef(k), v) && rt::isEmpty(v)) continue;
    if (!storable(w.fieldDef(k), v)) return what + " " + w.fieldName(k) + " mezőjébe nem írható: " + shownValue(v);
  }
  return {};
}

// What of the unit its tables cannot store as they are, as the clerk is told it: the lines
// from `fromLine` on (each with its number and running number as they will be written) and the
// header when `withHeader`. Empty when everything fits; the current area is left as found.
std::string unitMisfit(const WriteUnit& u, int fromLine, bool withHeader) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  struct Back {
    table::WorkAreas& a;
    int n;
    ~Back() {
      if (n > 0) a.select(n);
    }
  } restore{areas, back};
  const Value head = rt::publics::get(u.headerTable);
  const Value lines = rt::publics::get(u.lineTable);
  std::string why;
  if (withHeader && u.header.isArray() && TableDesc::isDescriptor(head) && DBSELECT(head, Value(false), Value(1))) {
    table::WorkArea& h = *areas.currentArea();
    Value values = u.header;
    if (!u.number.isNil() && u.headerNumberField >= 1) {
      values = Value::array(u.header.asArray()->items);
      auto& items = values.asArray()->items;
      if (static_cast<int>(items.size()) < u.headerNumberField) items.resize(static_cast<size_t>(u.headerNumberField));
      items[static_cast<size_t>(u.headerNumberField - 1)] = u.number;
    }
    why = misfitOf(h, values, 1, "A bizonylat fejének");
  }
  if (why.empty() && u.lines.isArray() && TableDesc::isDescriptor(lines) && DBSELECT(lines, Value(false), Value(1))) {
    table::WorkArea& l = *areas.currentArea();
    const auto& items = u.lines.asArray()->items;
    for (int i = std::max(fromLine, 1); i <= static_cast<int>(items.size()) && why.empty(); ++i) {
      const Value& line = items[static_cast<size_t>(i - 1)];
      std::vector<Value> values = line.isArray() ? line.asArray()->items : std::vector<Value>{};
      if (values.size() < 2) values.resize(2);
      values[0] = u.number;  // NIL while the number is still to be drawn: it fits then
      if (values[1].isNil()) values[1] = Value(i);
      why = misfitOf(l, Value::array(std::move(values)), 1, "A(z) " + std::to_string(i) + ". tétel");
    }
  }
  return why.empty() ? why : why + "|A bizonylat nem került mentésre.";
}

void putValues(table::WorkArea* w, const Value& values, int from) {
  const auto& items = values.asArray()->items;
  for (int k = from; k <= static_cast<int>(items.size()) && k <= w->fieldCount(); ++k) {
    const Value& v = items[static_cast<size_t>(k - 1)];
    if (!v.isNil() && fitsField(w->fieldDef(k), v)) w->fieldPut(k, v);
  }
}

// The seek key of a number in a table whose field `field` holds it.
Value numberKey(table::WorkArea& w, int field, const Value& number) {
  if (!number.isString()) return number;
  return Value(rt::padr(number.asString(), static_cast<size_t>(w.fieldDef(field).len)));
}

// Deleted records seen while a scope lives.
struct SeeDeleted {
  bool& flag;
  bool was;
  SeeDeleted() : flag(rt::currentTask().settings.deleted), was(flag) { flag = false; }
  ~SeeDeleted() { flag = was; }
};

// The record of the header of the number in the current order-1 area, deleted ones included;
// 0 when none.
uint32_t headerRecordOf(table::WorkArea& h, int field, const Value& number) {
  SeeDeleted see;
  const Value key = numberKey(h, field, number);
  for (bool f = h.seek(key, false); f && !h.eof() && sameDocumentNumber(h.fieldGet(field), number); h.skip(1)) return h.recNo();
  return 0;
}

bool journalHolds(const std::string& headerTable, const Value& number) {
  const std::string prefix = journalPrefix(headerTable, number);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataDir(), ec)) {
    const std::string name = rt::upper(e.path().filename().string());
    if (name.rfind(prefix, 0) == 0 && endsWith(name, ".JRN")) return true;
  }
  return false;
}

// The header table's append lock, waited for with the usual question. False: given up.
bool holdHeaderLock(table::WorkArea& w, const Value& descriptor) {
  while (!w.lockHeader()) {
    // The lock's own question, which offers to try again (an append's error box offers nothing).
    const std::string a = rt::upper(DB_ERROR(descriptor, DBIO_FLOCK));
    if (a.empty() || std::string("IYJ").find(a[0]) == std::string::npos) return false;
  }
  return true;
}

// The counter behind a header table's numbers, as SZLASZGEN reads it, or the site numbering of
// SZLASZGENP (its counter-table counter, or the number after the highest stored one).
struct Counter {
  Value kind, date, site, form;
  size_t width = 0;
  bool text = false;
  table::WorkArea* h = nullptr;
  bool siteMode = false;
  SiteNumbering how;
  // Without the counter table the site numbering has no counter: the stored headers and the
  // journals are what move it on.
  bool counterless() const { return siteMode && !util::varValue("lKulcsDbf").logicalOr(false); }
  Value take(bool reserve) const {
    if (siteMode) return siteNumber(*h, how, reserve);
    return UJSORSZ(kind, Value(1), date, Value(reserve), Value(true), site, form);
  }
  void giveBack() const {
    if (siteMode) siteNumber(*h, how, true, -1);
    else UJSORSZ(kind, Value(-1), date, Value(true), Value(true), site, form);
  }
  // The counter's next number would leave the five digits of its year and site: composed, it
  // would be another site's (or year's) number. The site numbering answers NIL then.
  bool full() const {
    if (siteMode) return take(false).isNil();
    return UJSORSZ(kind, Value(1), date, Value(false), Value(), site, form).numberOr(0) > 99999;
  }
  std::string fullText() const {
    const std::string s = site.isNumeric() ? rt::fixedText(site.asNumber(), 0) : std::string(rt::alltrim(site.stringOr("")));
    return "A(z) " + s + ". telephely " + std::to_string(date.isDate() ? date.asDate().year() : 0) +
           ". évi bizonylatszámai elfogytak (99999) !|A bizonylat nem került mentésre.";
  }
};

Counter counterOf(table::WorkArea& h, const WriteUnit& u, const Value& site = {}) {
  Counter c;
  const int field = u.headerNumberField;
  const Value& date = u.numberDate;
  const Value current = h.fieldGet(field);
  c.text = current.isString();
  c.width = c.text ? rt::utf8Length(current.asString()) : DATATOSTR(current).size();
  c.kind = Value(h.alias());
  c.date = date.isDate() ? date : Value(rt::clock::today());
  c.site = site;
  c.h = &h;
  c.siteMode = u.siteNumbering;
  if (c.siteMode) {
    if (c.site.isNil()) c.site = Value(std::string(rt::alltrim(util::varValue("cTphKod").stringOr(""))));
    c.how.field = field;
    c.how.dateField = u.numberDateField;
    c.how.order = u.numberOrder;
    c.how.date = c.date;
    c.how.site = c.site.stringOr("");
  } else if (c.site.isNil()) {
    rt::findVar("nTphKod", c.site);
  }
  c.form = Value(c.text ? "C" : "N");
  return c;
}

// A composed number that does not fit the field takes the two-digit year form, as SZLASZGEN does.
Value fitNumber(const Counter& c, const Value& n) {
  if (c.siteMode) return n;  // composed in the field's own layout
  if (n.isString()) {
    const std::string& s = n.asString();
    std::string t = rt::utf8Length(s) > c.width && rt::utf8Length(s) == 10 ? s.substr(2) : s;
    return Value(rt::padr(std::string(rt::utf8Mid(t, 0, c.width)), c.width));
  }
  const double v = n.numberOr(0);
  if (v >= 1e9 && DATATOSTR(Value::number(v)).size() > c.width) return Value::number(std::fmod(v, 1e8));
  return n;
}

// A drawn number and what tells whether the counter still stands on it.
struct Drawn {
  Value number;
  Value next;  // the counter's next number right after the number was taken
  Counter counter;
  bool taken = false;
};

// Chooses the next number no header and no journal holds (the counter passes the ones held);
// the caller holds the append lock of the header table in the current area, and takes the
// number once the journal names it. False: the user gave up the counter's lock wait.
bool chooseNumber(WriteUnit& u, table::WorkArea& h, Drawn& d, bool journals = true) {
  d.counter = counterOf(h, u);
  for (int guard = 0; guard < 100000; ++guard) {
    if (d.counter.full()) {
      u.refusal = d.counter.fullText();
      return false;
    }
    const Value n = fitNumber(d.counter, d.counter.take(false));
    if (headerRecordOf(h, u.headerNumberField, n) != 0 || (journals && journalHolds(u.headerTable, n))) {
      if (d.counter.counterless()) return false;  // past every stored and held number already
      if (const Value t = d.counter.take(true); t.isNumeric() && t.asNumber() == 0) return false;
      continue;
    }
    d.number = n;
    u.number = n;
    return true;
  }
  return false;
}

// The counter passes the chosen number: taken when it is still the next one.
bool takeNumber(Drawn& d) {
  if (d.counter.counterless()) return true;  // held by the journal, then by the header
  if (!sameDocumentNumber(fitNumber(d.counter, d.counter.take(false)), d.number)) return true;
  const Value t = d.counter.take(true);
  if (t.isNumeric() && t.asNumber() == 0) return false;
  d.taken = true;
  d.next = d.counter.take(false);
  return true;
}

// Gives a taken number back while the counter still stands right after it.
void giveBack(const Drawn& d) {
  if (!d.taken || !rt::valuesEqual(d.counter.take(false), d.next, true)) return;
  d.counter.giveBack();
}

// The journal of one unit, held locked by its writer.
struct Journal {
  std::string path;
  int fd = -1;
  bool legacy = false;  // of the former layout: its steps in the file beside it
  std::string steps;    // the steps it recorded when it was found
  // A removal the disk has not taken yet finds the unit whole at the next start: finished again
  // as one that ran, so it need not be waited for.
  void drop() {
    if (legacy) ::unlink(stepsPath(path).c_str());
    ::unlink(path.c_str());
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Records a step done, appended to the journal, on disk before it returns unless `sync` is
// false: a line's step that another line follows, for the finisher reads only the last stored
// line's (a kill keeps what was written; only the machine's own crash could lose it, and the
// line is repaired then).
bool recordStep(const Journal& j, const std::string& line, bool sync = true) {
  if (j.path.empty()) return true;  // a unit on the server keeps no journal: its transaction stands for it
  if (j.legacy) {
    const int fd = ::open(stepsPath(j.path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    const bool ok = rt::writeAll(fd, line + "\n") && (!sync || ::fdatasync(fd) == 0);
    ::close(fd);
    return ok;
  }
  return ::lseek(j.fd, 0, SEEK_END) >= 0 && rt::writeAll(j.fd, line + "\n") && (!sync || ::fdatasync(j.fd) == 0);
}

// ---- Links: what a line's step writes into another table's record ----
//
// Records appended to the journal: "L <line> <table> <record> <field> <before> <delta>" before
// a record is changed, "A <line> <table> <number>" before a record is appended, and, once the
// write is in or when a later look settled it, "D <line> <table>" (written) or "X <line>
// <table>" (not written). A table is named by its file's name.

std::string tableKey(table::WorkArea& w) { return namePart(fs::path(w.file().path()).filename().string()); }

std::string numText(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}
double numOf(const std::string& t) {
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}
bool near(double a, double b) { return std::fabs(a - b) < 0.00005; }

struct LinkRecord {
  char type = 0;  // 'L' or 'A'
  int line = 0;
  std::string table;
  uint32_t record = 0;
  int field = 0;
  double before = 0, delta = 0;
  std::string number;
  char settled = 0;  // 'D', 'X' or 0
};

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < line.size()) {
    const size_t sp = line.find(' ', at);
    out.push_back(line.substr(at, sp == std::string::npos ? std::string::npos : sp - at));
    if (sp == std::string::npos) break;
    at = sp + 1;
  }
  return out;
}

// The last change named per line and table in a journal's records, with how it was settled.
std::vector<LinkRecord> linkRecords(const std::string& text) {
  std::vector<LinkRecord> out;
  const auto find = [&](int line, const std::string& t) -> LinkRecord* {
    for (auto& r : out)
      if (r.line == line && r.table == t) return &r;
    return nullptr;
  };
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;  // cut short by a kill: never recorded
    const auto w = words(text.substr(at, nl - at));
    at = nl + 1;
    if (w.size() < 3 || w[0].size() != 1) continue;
    const char type = w[0][0];
    const int line = std::atoi(w[1].c_str());
    if ((type == 'L' && w.size() == 7) || (type == 'A' && w.size() == 4)) {
      LinkRecord r;
      r.type = type;
      r.line = line;
      r.table = w[2];
      if (type == 'L') {
        r.record = static_cast<uint32_t>(std::strtoul(w[3].c_str(), nullptr, 10));
        r.field = std::atoi(w[4].c_str());
        r.before = numOf(w[5]);
        r.delta = numOf(w[6]);
      } else {
        r.number = w[3];
      }
      if (LinkRecord* old = find(line, r.table)) *old = r;
      else out.push_back(r);
    } else if (type == 'D' || type == 'X') {
      if (LinkRecord* r = find(line, w[2])) r->settled = type;
    }
  }
  return out;
}

// A link record appended to a journal, on disk before it returns when `sync`.
bool appendLink(int fd, const std::string& line, bool sync) {
  return fd >= 0 && ::lseek(fd, 0, SEEK_END) >= 0 && rt::writeAll(fd, line + "\n") && (!sync || ::fdatasync(fd) == 0);
}

void logLink(const std::string& text) {
  const Value row = util::callIfExists("FLDNAPLOZ", {Value(text)});
  if (row.isNumeric()) util::callIfExists("FLDNAPLOZ", {row});
}

// Whether a change no later record settled is in the record (current in `w`, its lock held):
// the value before means not, the value after means it is; anything else is logged and taken
// as it stands (written).
bool changeIn(table::WorkArea& w, const LinkRecord& r, const std::string& journal) {
  const double now = w.fieldGet(r.field).numberOr(0);
  if (near(now, r.before + r.delta)) return true;
  if (near(now, r.before)) return false;
  logLink("Megszakadt írás kapcsolt rekordja eltér: " + fs::path(journal).filename().string() + " " + r.table + " " +
          std::to_string(r.record) + ". rekord " + w.fieldName(r.field) + ": előtte " + numText(r.before) + ", változás " +
          numText(r.delta) + ", most " + numText(now) + " (így marad)");
  return true;
}

// Whether a record numbered `number` stands live in the table of `w`.
bool numberStands(table::WorkArea& w, const std::string& number) {
  SeeDeleted see;
  const uint32_t back = w.recNo();
  bool found = false;
  for (uint32_t r = w.lastRec(); r >= 1 && !found; --r) {
    w.goTo(r);
    found = !w.deleted() && namePart(rt::alltrim(DATATOSTR(w.fieldGet(1)))) == number;
  }
  w.goTo(back);
  return found;
}

// Settles under the record's lock (held by the caller, the record current in `w`) the changes
// of stopped writers' journals naming it. False: such a journal is held by its finisher.
bool settleOrphans(table::WorkArea& w, uint32_t record, const std::string& own) {
  const std::string key = tableKey(w);
  // A change's take-back names its order-line writes in its own journal, as a unit's step does.
  std::vector<std::vector<std::string>> lists = journal::journalsIn(dataDir(), {{isJournalName, "WUNEW"}, {isChangeJournalName, "WCNEW"}});
  std::vector<std::string> found = std::move(lists[0]);
  for (std::string& path : lists[1]) found.push_back(std::move(path));
  for (const std::string& path : found) {
    if (path == own) continue;
    std::string bytes, image, steps;
    bool legacy = false;
    if (!rt::readFile(path, bytes) || !unframe(bytes, image, steps, legacy)) continue;
    bool names = false;
    for (const LinkRecord& r : linkRecords(steps)) names |= r.type == 'L' && !r.settled && r.table == key && r.record == record;
    if (!names) continue;
    // Its writer held the record's lock from naming the change until it was in: a writer that
    // lives has settled it, so one that holds its journal is its finisher.
    const int fd = journal::takeOrphan(path);
    if (fd < 0) return !fs::exists(path);
    bytes.clear();
    if (rt::readFile(path, bytes) && unframe(bytes, image, steps, legacy))
      for (const LinkRecord& r : linkRecords(steps))
        if (r.type == 'L' && !r.settled && r.table == key && r.record == record)
          appendLink(fd, std::string(changeIn(w, r, path) ? "D " : "X ") + std::to_string(r.line) + " " + key, true);
    ::close(fd);
  }
  return true;
}

// The record's lock with the stopped changes naming it settled; false when it cannot be had.
bool holdLinked(table::WorkArea& w, int area, uint32_t record, const std::string& own) {
  for (int tries = 0;; ++tries) {
    w.goTo(record);
    if (w.eof() || !DB_IO(Value(area), DBIO_RLOCK)) return false;
    if (settleOrphans(w, record, own) || tries >= 1000) return true;
    DB_IO(Value(area), DBIO_UNLOCK);
    util::pauseWindow(20);
  }
}

// An earlier run's change of the line in the table, settled: 'D' written, 'X' not, 0 none.
char earlierChange(const WriteUnit& u, int line, table::WorkArea& w) {
  const std::string key = tableKey(w);
  for (const LinkRecord& r : linkRecords(u.linkRecords)) {
    if (r.line != line || r.table != key) continue;
    if (r.settled) return r.settled;
    if (r.type == 'A') return numberStands(w, r.number) ? 'D' : 'X';
    const uint32_t here = w.recNo();
    w.goTo(r.record);
    const bool in = !w.eof() && changeIn(w, r, u.journalPath);
    w.goTo(here);
    return in ? 'D' : 'X';
  }
  return 0;
}

// Writes the unit's image under a new journal name: complete, synced and locked before it has
// its name, which no other journal has. False when it cannot be made.
bool makeJournal(const WriteUnit& u, Journal& j) {
  const std::string dir = dataDir();
  const std::string path = (fs::path(dir) / (journalPrefix(u.headerTable, u.number) + stationPart() + "_" +
                                             std::to_string(rt::currentTask().id()) + ".JRN"))
                               .string();
  const int fd = journal::placeJournal(dir, "WUNEW", path, frame(encode(u)));
  if (fd < 0) return false;
  j.path = path;
  j.fd = fd;
  return true;
}

enum class Stage { Done, Refused, WriteFailed, FinishFailed };

// Makes the stock keys a unit's repairs left again from the documents (or only forgets them).
void remakeKeys(const std::string& journal, bool make) {
  std::vector<std::pair<Value, Value>> keys;
  {
    std::lock_guard lock(gMutex);
    if (auto it = gRemake.find(journal); it != gRemake.end()) {
      keys.swap(it->second);
      gRemake.erase(it);
    }
  }
  if (make)
    for (const auto& [warehouse, article] : keys) util::callIfExists("KESZLKULCSREG", {warehouse, article});
}

// Takes back what a run wrote of the unit: its lines from the last one on, then its header, and
// repairs what the lines' steps wrote. False when a record could not be had.
bool takeBack(const WriteUnit& u, const std::set<int>& stepped) {
  const Value head = rt::publics::get(u.headerTable);
  const Value lines = rt::publics::get(u.lineTable);
  if (!DBSELECT(lines, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  std::vector<std::pair<int, uint32_t>> recs;
  {
    SeeDeleted see;
    for (bool f = w->seek(numberKey(*w, 1, u.number), false); f && !w->eof() && sameDocumentNumber(w->fieldGet(1), u.number); w->skip())
      if (!w->deleted()) recs.emplace_back(0, w->recNo());
  }
  // Written one after the other, taken back from the last; each is numbered by its place.
  std::sort(recs.begin(), recs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (size_t k = 0; k < recs.size(); ++k) recs[k].first = static_cast<int>(k + 1);
  std::reverse(recs.begin(), recs.end());
  const auto repair = registered(lineRepairs(), u.kind);
  for (const auto& [item, r] : recs) {
    w->goTo(r);
    if (!DB_IO(lines, DBIO_RLOCK)) return false;
    w->deleteRecord();
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
    if (repair && stepped.count(item)) {
      repair(u, item);
      if (!DBSELECT(lines, Value(false), Value(1))) return false;
      w = table::workAreas().currentArea();
    }
  }
  remakeKeys(u.journalPath, true);
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  w = table::workAreas().currentArea();
  if (const uint32_t r = headerRecordOf(*w, u.headerNumberField, u.number); r != 0) {
    w->goTo(r);
    if (!w->deleted()) {
      if (!DB_IO(head, DBIO_RLOCK)) return false;
      w->deleteRecord();
      DB_IO(head, DBIO_COMMIT);
      DB_IO(head, DBIO_UNLOCK);
    }
  }
  return true;
}

// Whatever of the unit is not in the tables yet: the lines from the first missing one, each
// with its step, then the header, then the finishing step. The caller holds the header table's
// append lock. `fresh`: nothing of the unit was written before this run.
Stage writeMissing(WriteUnit& u, const Journal& j, bool fresh, std::set<int>& stepped) {
  auto& areas = table::workAreas();
  const Value head = rt::publics::get(u.headerTable);
  const Value lines = rt::publics::get(u.lineTable);
  if (!TableDesc::isDescriptor(head) || !TableDesc::isDescriptor(lines)) return Stage::WriteFailed;
  if (!DBSELECT(head, Value(false), Value(1))) return Stage::WriteFailed;
  const uint32_t headerThere = fresh ? 0 : headerRecordOf(*areas.currentArea(), u.headerNumberField, u.number);
  StepsDone done;
  if (!fresh) {
    std::string legacySteps;
    done = readSteps(!j.legacy ? j.steps : rt::readFile(stepsPath(j.path), legacySteps) ? legacySteps : std::string());
  }
  // A refusal takes back the lines whose steps are in, so it must know them.
  stepped = done.lines;
  if (headerThere == 0) {
    if (const auto check = registered(headerChecks(), u.kind)) {
      const int area = areas.current();
      const bool ok = check(u);
      areas.select(area);
      if (!ok) return Stage::Refused;
    }
  }
  if (!DBSELECT(lines, Value(false), Value(1))) return Stage::WriteFailed;
  table::WorkArea* w = areas.currentArea();
  int have = 0;
  uint32_t lastRecord = 0;
  if (!fresh) {
    SeeDeleted see;
    for (bool f = w->seek(numberKey(*w, 1, u.number), false); f && !w->eof() && sameDocumentNumber(w->fieldGet(1), u.number); w->skip())
      if (!w->deleted()) {
        // The lines go in one after the other: as many are stored as are there, the last
        // written the one of the highest record.
        ++have;
        if (w->recNo() > lastRecord) lastRecord = w->recNo();
        if (u.firstLineRecord == 0 || w->recNo() < u.firstLineRecord) u.firstLineRecord = w->recNo();
      }
  }
  const auto lineStep = registered(lineSteps(), u.kind);
  const auto step = registered(finishSteps(), u.kind);
  const auto repair = registered(lineRepairs(), u.kind);
  if (!fresh) {
    // What is still to be written must fit its fields (a journal of a run that died on a value
    // too wide would else raise at every start): taken back whole when it does not. The last
    // stored line's step may be half written, so it is repaired too.
    u.refusal = unitMisfit(u, have + 1, headerThere == 0);
    if (!u.refusal.empty()) {
      if (lineStep && have > 0) stepped.insert(have);
      return Stage::Refused;
    }
    if (!DBSELECT(lines, Value(false), Value(1))) return Stage::WriteFailed;
    w = areas.currentArea();
  }
  // A stored line without its step recorded: only the last one can be (the next line is
  // appended only after the step is recorded), and its step may be half written.
  if (lineStep && have > 0 && !done.lines.count(have)) {
    // Handed over as a fresh step finds its line: current in the lines table.
    w->goTo(lastRecord);
    if (repair) repair(u, have);
    else lineStep(u, have);
    if (!recordStep(j, "S " + std::to_string(have))) return Stage::WriteFailed;
    stepped.insert(have);
  }
  const auto& items = u.lines.asArray()->items;
  for (int i = have + 1; i <= static_cast<int>(items.size()); ++i) {
    if (!DBSELECT(lines, Value(false), Value(1))) return Stage::WriteFailed;
    w = areas.currentArea();
    hook("line", i);
    if (!DB_IO(lines, DBIO_APPEND)) return Stage::WriteFailed;
    w->fieldPut(1, u.number);
    // The running number, unless the line brings its own.
    const Value& line = items[static_cast<size_t>(i - 1)];
    const Value own = line.isArray() && line.asArray()->size() >= 2 ? line.asArray()->items[1] : Value();
    w->fieldPut(2, own.isNil() ? Value(i) : own);
    if (line.isArray()) putValues(w, line, 3);
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
    if (i == 1) u.firstLineRecord = w->recNo();
    if (lineStep) {
      hook("step", i);
      lineStep(u, i);
      // The last line's record goes to disk with the finishing step's, in the same file: lost
      // only with it to the machine's crash, when the line is repaired.
      if (!recordStep(j, "S " + std::to_string(i), i == static_cast<int>(items.size()) && !step)) return Stage::WriteFailed;
      stepped.insert(i);
    }
  }
  if (!DBSELECT(head, Value(false), Value(1))) return Stage::WriteFailed;
  w = areas.currentArea();
  if (headerThere == 0) {
    hook("header", 0);
    if (!DB_IO(head, DBIO_APPEND)) return Stage::WriteFailed;
    putValues(w, u.header, 1);
    w->fieldPut(u.headerNumberField, u.number);
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
    u.headerRecord = w->recNo();
  } else {
    u.headerRecord = headerThere;
  }
  // Keys the repairs left: made again now that every line and the header are in.
  remakeKeys(j.path, true);
  hook("finish", 0);
  if (!step) return Stage::Done;
  u.finishBegun = done.finish;
  if (!done.finish && !recordStep(j, "F")) return Stage::WriteFailed;
  return step(u) ? Stage::Done : Stage::FinishFailed;
}

void logFinished(const WriteUnit& u, bool whole) {
  std::string text = std::string(whole ? "Megszakadt bizonylatírás befejezve: " : "Megszakadt bizonylatírás visszavonva: ") + u.kind +
                     " " + u.headerTable + " " + numberText(u.number);
  if (!whole && !u.refusal.empty()) text += " (" + u.refusal.substr(0, u.refusal.find('|')) + ")";
  const Value row = util::callIfExists("FLDNAPLOZ", {Value(text)});
  if (row.isNumeric()) util::callIfExists("FLDNAPLOZ", {row});
}

// The caller's work area and record, as a run finds them.
struct AreaBack {
  table::WorkAreas& areas = table::workAreas();
  int area = areas.current();
  uint32_t record = areas.currentArea() ? areas.currentArea()->recNo() : 0;
  ~AreaBack() {
    if (area <= 0) return;
    try {
      areas.select(area);
      if (table::WorkArea* w = areas.currentArea(); w && record && w->recNo() != record) w->goTo(record);
    } catch (...) {
      // A server gone away: the area stands where the save left it.
    }
  }
};

// The unit on a database server: the number drawn, the start step, the lines with their steps,
// the header and the finishing step in one transaction of the task's session, without a
// journal. The locks the run gives back (the counter's record, each line's, the header table's
// append lock) are let go only after the commit, so another station reads the counter and the
// document as committed. Anything short of the whole (a refusal, a failed write or finishing
// step, a runtime error, a killed station) rolls the whole back: nothing of the document is
// stored and the counter stands where it stood. The caller holds the header table's append lock.
WriteOutcome writeOnServer(WriteUnit& unit, table::WorkArea& h, bool& committing) {
  unit_journal::ServerTransaction tx(table::server::parseAddress(h.file().path()).location);
  remakeKeys(std::string(), false);
  unit.journalPath.clear();
  unit.journalFd = -1;
  unit.linkRecords.clear();
  if (unit.number.isNil()) {
    Drawn drawn;
    if (!chooseNumber(unit, h, drawn, false)) return WriteOutcome::NoNumber;
    unit.numberSite = drawn.counter.site;
    unit.numberDrawn = true;
    if (!takeNumber(drawn)) return WriteOutcome::NoNumber;
  } else if (headerRecordOf(h, unit.headerNumberField, unit.number) != 0) {
    return WriteOutcome::Refused;  // another document holds the number
  }
  if (const auto start = registered(startSteps(), unit.kind)) {
    const bool ok = start(unit);
    table::workAreas().select(h.number());
    if (!ok) return WriteOutcome::Refused;
  }
  Journal none;
  std::set<int> stepped;
  const Stage stage = writeMissing(unit, none, true, stepped);
  remakeKeys(std::string(), false);
  switch (stage) {
    case Stage::Done:
      committing = true;
      tx.commit();
      return WriteOutcome::Written;
    case Stage::Refused: return WriteOutcome::Refused;
    // A write or the finishing step given up: rolled back whole, as a take-back would.
    case Stage::WriteFailed:
    case Stage::FinishFailed: break;
  }
  return WriteOutcome::Undone;
}

[[noreturn]] void tellServerSave(const std::string& location, const std::string& what) {
  rt::ErrorInfo e = rt::makeError(rt::EG_WRITE, "COMMIT", what, {}, "SERVER");
  e.fileName = location;
  rt::throwError(std::move(e));
}

// The unit on the server through the server's own failures. Ended by the server to break two
// stations' wait on each other, it was rolled back whole: tried once more, then the clerk is
// told. A connection lost before the commit went out stored nothing; lost at the commit, the
// document is looked up on a session of its own, and the clerk told whether it stands.
WriteOutcome writeOnServerTold(WriteUnit& unit, table::WorkArea& h) {
  const std::string location = table::server::parseAddress(h.file().path()).location;
  const WriteUnit fresh = unit;
  for (int attempt = 1;; ++attempt) {
    bool committing = false;
    int failure = 0;
    try {
      const WriteOutcome got = writeOnServer(unit, h, committing);
      // A step that took the server's end of its transaction for a write given up.
      if (got == WriteOutcome::Written || !table::server::deadlockEnded(location)) return got;
      failure = table::server::kDeadlock;
    } catch (const rt::RuntimeError& e) {
      failure = e.info().subCode;
      if (table::server::connectionLost(location)) failure = table::server::kConnectionLost;
      if (failure != table::server::kDeadlock && failure != table::server::kConnectionLost) throw;
    } catch (...) {
      // A step that made its own error of the server's.
      if (!table::server::connectionLost(location)) throw;
      failure = table::server::kConnectionLost;
    }
    const std::string number = numberText(unit.number);
    if (failure == table::server::kDeadlock) {
      unit = fresh;
      if (attempt == 1) {
        // Tried again once the other station is through: at once, it would meet the same wait.
        table::server::awaitDeadlockWinner(location);
        continue;
      }
      tellServerSave(location,
                     "Database server error: this save and another station's waited on each other for the same "
                     "records; it was rolled back and nothing of it is stored: save it again");
    }
    if (!committing) {
      unit = fresh;
      tellServerSave(location, "The connection to the database server was lost during the save: the document was not "
                               "stored, save it again");
    }
    const std::optional<bool> stands =
        table::server::committedRecordWith(h.file().path(), h.fieldName(unit.headerNumberField), number, 10000);
    if (stands && *stands) return WriteOutcome::Written;
    if (stands) {
      unit = fresh;
      tellServerSave(location, "The connection to the database server was lost at the end of the save: the document " +
                                   number + " was not stored, save it again");
    }
    tellServerSave(location, "The connection to the database server was lost at the end of the save, and whether the "
                             "document " + number + " was stored cannot be checked now: look it up before saving it again");
  }
}

}  // namespace

std::string recordMisfit(table::WorkArea& w, const Value& values, int from, const std::string& what) {
  return misfitOf(w, values, from, what);
}

WriteOutcome writeUnitWrite(WriteUnit& unit) {
  AreaBack back;
  // The whole document against its fields before anything is drawn or written: a value its
  // table cannot store refuses it whole, never part way.
  unit.refusal = unitMisfit(unit, 1, true);
  if (!unit.refusal.empty()) return WriteOutcome::Refused;
  const Value head = rt::publics::get(unit.headerTable);
  if (!TableDesc::isDescriptor(head) || !DBSELECT(head, Value(false), Value(1))) return WriteOutcome::Refused;
  table::WorkArea* h = table::workAreas().currentArea();
  if (!holdHeaderLock(*h, head)) return WriteOutcome::NoNumber;
  struct Release {
    table::WorkArea* h;
    // Never raised from here: a save that lost its server is answered by the save itself.
    ~Release() {
      try {
        h->unlockHeader();
      } catch (...) {
      }
    }
  } release{h};
  if (h->file().onServer()) return writeOnServerTold(unit, *h);

  Drawn drawn;
  const bool draw = unit.number.isNil();
  if (draw) {
    if (!chooseNumber(unit, *h, drawn)) return WriteOutcome::NoNumber;
    unit.numberSite = drawn.counter.site;
    unit.numberDrawn = true;
  } else if (headerRecordOf(*h, unit.headerNumberField, unit.number) != 0 || journalHolds(unit.headerTable, unit.number)) {
    return WriteOutcome::Refused;  // another document holds the number
  }
  Journal j;
  if (!makeJournal(unit, j)) return WriteOutcome::Left;
  unit.journalPath = j.path;
  unit.journalFd = j.fd;
  struct Forget {
    WriteUnit& u;
    ~Forget() {
      remakeKeys(u.journalPath, false);  // a run left part way repairs again at the next start
      u.journalFd = -1;
    }
  } forget{unit};
  // The counter passes the number only once the journal holds it: a station that dies in
  // between leaves a journal that its finisher completes, and the counter is passed then.
  if (draw && !takeNumber(drawn)) {
    j.drop();
    j.close();
    return WriteOutcome::NoNumber;
  }
  if (const auto start = registered(startSteps(), unit.kind)) {
    const bool ok = start(unit);
    table::workAreas().select(h->number());
    if (!ok) {
      j.drop();
      j.close();
      giveBack(drawn);
      return WriteOutcome::Refused;
    }
  }
  std::set<int> stepped;
  WriteOutcome outcome = WriteOutcome::Left;
  switch (writeMissing(unit, j, true, stepped)) {
    case Stage::Done: outcome = WriteOutcome::Written; break;
    case Stage::Refused:
      outcome = WriteOutcome::Refused;
      giveBack(drawn);
      break;
    case Stage::WriteFailed:
      // Taken back whole, the document stored nothing: its number goes back as a refused one's.
      if (unit.undoOnRefusal && takeBack(unit, stepped)) {
        outcome = WriteOutcome::Undone;
        giveBack(drawn);
      }
      break;
    case Stage::FinishFailed: break;
  }
  if (outcome != WriteOutcome::Left) j.drop();
  j.close();
  return outcome;
}

bool writeUnitRun(WriteUnit& unit) { return writeUnitWrite(unit) == WriteOutcome::Written; }

namespace {

// Finishes the write journals of `found` (only those of `kind` when given); `took` is set when
// one of them was taken for finishing, whatever became of it.
int finishWriteJournals(const std::vector<std::string>& found, std::string_view kind, bool& took) {
  int finished = 0;
  AreaBack back;
  for (const std::string& path : found) {
    Journal j;
    j.path = path;
    // Held: its run is still writing. Gone or replaced since it was listed: finished already.
    j.fd = journal::takeOrphan(path);
    if (j.fd < 0) continue;
    std::string bytes, image;
    WriteUnit u;
    if (!rt::readFile(path, bytes) || !unframe(bytes, image, j.steps, j.legacy) || !decode(image, u) ||
        (!kind.empty() && rt::upper(kind) != rt::upper(u.kind))) {
      j.close();
      continue;
    }
    took = true;
    const Value head = rt::publics::get(u.headerTable);
    if (!TableDesc::isDescriptor(head) || !DBSELECT(head, Value(false), Value(1))) {
      j.close();
      continue;
    }
    table::WorkArea* h = table::workAreas().currentArea();
    if (!h->lockHeader()) {  // a save of this table is running: this one waits for the next start
      j.close();
      continue;
    }
    u.journalPath = path;
    u.journalFd = j.fd;
    u.linkRecords = j.steps;
    std::set<int> stepped;
    const Stage stage = writeMissing(u, j, false, stepped);
    bool ended = stage == Stage::Done;
    if (stage == Stage::Refused) ended = takeBack(u, stepped);
    remakeKeys(path, false);
    if (ended && u.numberDrawn) {
      table::workAreas().select(h->number());
      // A writer that died before its counter passed the number: passed now (a taken-back
      // document's number stays taken, so no other document is stored under it).
      Drawn d;
      d.counter = counterOf(*h, u, u.numberSite);
      d.number = u.number;
      takeNumber(d);
    }
    table::workAreas().select(h->number());
    h->unlockHeader();
    if (ended) {
      j.drop();
      logFinished(u, stage == Stage::Done);
      finished += stage == Stage::Done;
    }
    j.close();
  }
  return finished;
}

}  // namespace

int writeUnitsFinish(std::string_view kind) {
  bool took = false;
  int n = finishWriteJournals(journal::journalsIn(dataDir(), isJournalName, "WUNEW"), kind, took);
  // The goods movements' units keep journals of the same family: one finishing at the start.
  if (kind.empty()) n += unit_journal::finishMovementUnits();
  return n;
}

LinkOutcome writeUnitAddOnce(const WriteUnit& u, int line, int area, uint32_t record, int field, double delta) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w || record == 0 || field <= 0) return LinkOutcome::Failed;
  table::AreaScope scope(area);
  if (!holdLinked(*w, area, record, u.journalPath)) return LinkOutcome::Failed;
  const std::string key = tableKey(*w);
  LinkOutcome out = LinkOutcome::Had;
  if (earlierChange(u, line, *w) == 'D') {
    appendLink(u.journalFd, "D " + std::to_string(line) + " " + key, false);
  } else if (delta != 0) {
    w->goTo(record);
    const double before = w->fieldGet(field).numberOr(0);
    if (u.journalFd >= 0 && !appendLink(u.journalFd, "L " + std::to_string(line) + " " + key + " " + std::to_string(record) + " " +
                                                         std::to_string(field) + " " + numText(before) + " " + numText(delta),
                                        true)) {
      DB_IO(Value(area), DBIO_UNLOCK);
      return LinkOutcome::Failed;
    }
    hook("link", line);
    w->fieldPut(field, Value::number(before + delta, w->fieldDef(field).dec));
    DB_IO(Value(area), DBIO_COMMIT);
    hook("linked", line);
    // A kill keeps it; lost only with the record's own write to a machine's crash.
    appendLink(u.journalFd, "D " + std::to_string(line) + " " + key, false);
    out = LinkOutcome::Added;
  } else {
    out = LinkOutcome::Added;
  }
  DB_IO(Value(area), DBIO_UNLOCK);
  return out;
}

LinkOutcome writeUnitAppending(const WriteUnit& u, int line, int area, const Value& number) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w) return LinkOutcome::Failed;
  if (earlierChange(u, line, *w) == 'D') return LinkOutcome::Had;
  const std::string text(rt::alltrim(DATATOSTR(number)));
  if (u.journalFd >= 0 && !appendLink(u.journalFd, "A " + std::to_string(line) + " " + tableKey(*w) + " " + namePart(text), true))
    return LinkOutcome::Failed;
  hook("link", line);
  return LinkOutcome::Added;
}

void writeUnitAppended(const WriteUnit& u, int line, int area) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w) return;
  hook("linked", line);
  appendLink(u.journalFd, "D " + std::to_string(line) + " " + tableKey(*w), false);
}

std::string writeUnitNamedNumber(const WriteUnit& u, int line, int area) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w) return {};
  const std::string key = tableKey(*w);
  for (const LinkRecord& r : linkRecords(u.linkRecords))
    if (r.type == 'A' && r.line == line && r.table == key) return r.number;
  return {};
}

void writeUnitRemakeKey(const WriteUnit& u, const Value& warehouse, const Value& article) {
  std::lock_guard lock(gMutex);
  auto& keys = gRemake[u.journalPath];
  for (const auto& [w, a] : keys)
    if (w.numberOr(0) == warehouse.numberOr(0) && rt::rtrim(DATATOSTR(a)) == rt::rtrim(DATATOSTR(article))) return;
  keys.emplace_back(warehouse, article);
}

bool writeUnitSettleLinks(int area, uint32_t record) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w || record == 0) return true;
  table::AreaScope scope(area);
  const uint32_t back = w->recNo();
  w->goTo(record);
  const bool ok = settleOrphans(*w, record, std::string());
  w->goTo(back);
  return ok;
}

// ---- Changes of a stored document ----

namespace {

std::map<std::string, std::function<bool(const ChangeUnit&)>>& changeRepairs() {
  static std::map<std::string, std::function<bool(const ChangeUnit&)>> m;
  return m;
}

std::string encodeChange(const ChangeUnit& u) {
  return rt::encodeMemFile({{"KIND", Value(u.kind)},
                            {"HEADERT", Value(u.headerTable)},
                            {"LINET", Value(u.lineTable)},
                            {"NUMBER", u.number},
                            {"BEFORE", u.before},
                            {"EXTRA", u.extra}});
}

bool decodeChange(const std::string& bytes, ChangeUnit& u) {
  rt::NamedValues vars;
  try {
    vars = rt::decodeMemFile(bytes);
  } catch (...) {
    return false;
  }
  for (auto& [name, v] : vars) {
    if (name == "KIND") u.kind = v.stringOr("");
    else if (name == "HEADERT") u.headerTable = v.stringOr("");
    else if (name == "LINET") u.lineTable = v.stringOr("");
    else if (name == "NUMBER") u.number = v;
    else if (name == "BEFORE") u.before = v;
    else if (name == "EXTRA") u.extra = v;
  }
  return !u.kind.empty() && !u.number.isNil() && u.before.isArray();
}

void logChange(const ChangeUnit& u) {
  const std::string text = "Megszakadt bizonylatmódosítás befejezve: " + u.kind + " " + u.headerTable + " " + numberText(u.number);
  const Value row = util::callIfExists("FLDNAPLOZ", {Value(text)});
  if (row.isNumeric()) util::callIfExists("FLDNAPLOZ", {row});
}

void dropChangeJournal(ChangeUnit& u) {
  if (!u.journal.empty()) {
    ::unlink(u.journal.c_str());
    rt::syncDir(dataDir());
  }
  if (u.journalFd >= 0) ::close(u.journalFd);
  u.journalFd = -1;
  u.journal.clear();
}

}  // namespace

bool changeUnitBegin(ChangeUnit& unit) {
  if (!unit.entry) {
    if (std::string location = unit_journal::serverLocationOf(unit.headerTable); !location.empty()) {
      table::server::beginTransaction(location);
      unit.transaction = std::move(location);
      return true;
    }
  }
  const std::string dir = dataDir();
  const std::string path = (fs::path(dir) / ("WC" + namePart(unit.headerTable) + "_" + namePart(numberText(unit.number)) + "_" +
                                             stationPart() + "_" + std::to_string(rt::currentTask().id()) + ".JRN"))
                               .string();
  // Complete, synced and locked before it has its name: a journal found by its name is whole.
  const int fd = journal::placeJournal(dir, "WCNEW", path, frame(encodeChange(unit)));
  if (fd < 0) return false;
  unit.journal = path;
  unit.journalFd = fd;
  return true;
}

bool changeUnitWrite(ChangeUnit& unit, const std::function<bool()>& writes) {
  if (!unit.transaction.empty()) {
    // Begun with the unit: rolled back whole unless its writes are all in.
    const std::string location = std::exchange(unit.transaction, std::string());
    {
      unit_journal::ServerTransaction tx(location, false);
      if (writes()) {
        tx.commit();
        return true;
      }
    }
    // Given up: repaired at once, as a next start repairs a change its writer left.
    if (const auto repair = registered(changeRepairs(), unit.kind)) {
      unit_journal::ServerTransaction tx(location);
      if (repair(unit)) {
        tx.commit();
        logChange(unit);
      }
    }
    return false;
  }
  bool ok = false;
  if (const std::string location = unit.journalFd >= 0 ? unit_journal::serverLocationOf(unit.headerTable) : std::string();
      !location.empty()) {
    // Edited under its journal: the writes themselves are one transaction.
    unit_journal::ServerTransaction tx(location);
    ok = writes();
    if (ok) tx.commit();
  } else {
    ok = writes();
  }
  if (ok) {
    dropChangeJournal(unit);
  } else if (unit.journalFd >= 0) {
    // Left for the repair: the lock goes with the descriptor.
    ::close(unit.journalFd);
    unit.journalFd = -1;
    unit.journal.clear();
  }
  return ok;
}

void changeUnitDrop(ChangeUnit& unit) {
  if (!unit.transaction.empty()) unit_journal::ServerTransaction(std::exchange(unit.transaction, std::string()), false).rollback();
  dropChangeJournal(unit);
}

WriteUnit changeUnitLinks(const ChangeUnit& unit) {
  WriteUnit u;
  u.kind = unit.kind;
  u.journalPath = unit.journal;
  u.journalFd = unit.journalFd;
  u.linkRecords = unit.linkRecords;
  return u;
}

namespace {

// Repairs the change journals of `found` (only those of `kind` when given); `took` as above.
int finishChangeJournals(const std::vector<std::string>& found, std::string_view kind, bool& took) {
  int repaired = 0;
  AreaBack back;
  for (const std::string& path : found) {
    ChangeUnit u;
    // Held: its change is still going on. Gone or replaced since it was listed: repaired already.
    const int fd = journal::takeOrphan(path);
    if (fd < 0) continue;
    std::string bytes, image;
    bool legacy = false;
    if (!rt::readFile(path, bytes) || !unframe(bytes, image, u.linkRecords, legacy) || !decodeChange(image, u) ||
        (!kind.empty() && rt::upper(kind) != rt::upper(u.kind))) {
      ::close(fd);
      continue;
    }
    took = true;
    // Held by the repair while it writes: its order-line writes are named in it too.
    u.journal = path;
    u.journalFd = fd;
    const auto repair = registered(changeRepairs(), u.kind);
    bool done = false;
    if (repair) {
      // On a server the repair's writes are one transaction.
      const std::string location = unit_journal::serverLocationOf(u.headerTable);
      std::optional<unit_journal::ServerTransaction> tx;
      if (!location.empty()) tx.emplace(location);
      done = repair(u);
      if (done && tx) tx->commit();
    }
    if (done) {
      dropChangeJournal(u);
      logChange(u);
      ++repaired;
    } else {
      ::close(fd);
    }
  }
  return repaired;
}

}  // namespace

int changeUnitsFinish(std::string_view kind) {
  bool took = false;
  return finishChangeJournals(journal::journalsIn(dataDir(), isChangeJournalName, "WCNEW"), kind, took);
}

int stoppedUnitsFinish(std::string_view writeKind, const std::vector<std::string_view>& changeKinds) {
  const std::vector<journal::JournalKind> kinds{{isJournalName, "WUNEW"}, {isChangeJournalName, "WCNEW"}};
  std::vector<std::vector<std::string>> found = journal::journalsIn(dataDir(), kinds);
  bool took = false;
  int n = finishWriteJournals(found[0], writeKind, took);
  for (std::string_view kind : changeKinds) {
    // What a finishing or a repair wrote may have left a journal of its own (its run refused
    // part way): the directory is listed again after any of them, as a later start would.
    if (took) found[1] = journal::journalsIn(dataDir(), isChangeJournalName, "WCNEW");
    took = false;
    n += finishChangeJournals(found[1], kind, took);
  }
  return n;
}

void registerChangeUnitRepair(const std::string& kind, std::function<bool(const ChangeUnit&)> repair) {
  std::lock_guard lock(gMutex);
  changeRepairs()[kind] = std::move(repair);
}

void registerWriteUnitLineStep(const std::string& kind, LineStep step) {
  std::lock_guard lock(gMutex);
  lineSteps()[kind] = std::move(step);
}

void registerWriteUnitLineRepair(const std::string& kind, LineStep repair) {
  std::lock_guard lock(gMutex);
  lineRepairs()[kind] = std::move(repair);
}

void registerWriteUnitStart(const std::string& kind, Step step) {
  std::lock_guard lock(gMutex);
  startSteps()[kind] = std::move(step);
}

void registerWriteUnitHeaderCheck(const std::string& kind, Step check) {
  std::lock_guard lock(gMutex);
  headerChecks()[kind] = std::move(check);
}

void registerWriteUnitFinish(const std::string& kind, Step step) {
  std::lock_guard lock(gMutex);
  finishSteps()[kind] = std::move(step);
}

namespace unit_journal {

std::string frame(const std::string& image) { return docstore::frame(image); }
bool unframe(const std::string& bytes, std::string& image, std::string& steps, bool& legacy) {
  return docstore::unframe(bytes, image, steps, legacy);
}
std::string stepsPath(const std::string& journal) { return docstore::stepsPath(journal); }
void hook(const std::string& step, int n) { docstore::hook(step, n); }

std::string serverLocationOf(const std::string& table) {
  if (serverDatabase().empty()) return {};  // the tables are files: nothing opened to ask
  const Value desc = rt::publics::get(table);
  if (!TableDesc::isDescriptor(desc)) return {};
  AreaBack back;
  if (!DBSELECT(desc, Value(false), Value(1))) return {};
  table::WorkArea* w = table::workAreas().currentArea();
  return w && w->file().onServer() ? table::server::parseAddress(w->file().path()).location : std::string();
}

ServerTransaction::ServerTransaction(std::string location, bool begin) : location_(std::move(location)) {
  if (begin) table::server::beginTransaction(location_);
}
ServerTransaction::~ServerTransaction() {
  if (!open_) return;
  try {
    table::server::rollbackTransaction(location_);
  } catch (...) {
    // A session that is gone has nothing left to roll back: the server did it.
  }
}
void ServerTransaction::commit() {
  open_ = false;
  table::server::commitTransaction(location_);
}
void ServerTransaction::rollback() {
  if (!open_) return;
  open_ = false;
  table::server::rollbackTransaction(location_);
}

}  // namespace unit_journal

VAB_REGISTER(docstore_write_unit) {
  // At start-up: the documents that stopped runs left half-written are finished.
  rt::registerFunction("IRASBEFEJEZ", [](rt::Args) { return Value(writeUnitsFinish()); }, 0, 0);
  // Whether an open journal holds a document number of a header table (descriptor name), for
  // the numbering of the forms.
  // Before a record another document's step may have changed is changed without a unit: the
  // stopped documents' changes of it settled (area, record; its lock held).
  rt::registerFunction("IRASKAPCSRENDEZ", [](rt::Args a) {
    return Value(writeUnitSettleLinks(static_cast<int>(a[1].numberOr(0)), static_cast<uint32_t>(a[2].numberOr(0))));
  }, 2, 2);
  rt::registerFunction("BIZSZAMNAPLO", [](rt::Args a) { return Value(journalHolds(a[1].stringOr(""), a[2])); }, 2, 2);
}

namespace write_unit_detail {
void setWriteHook(std::function<void(const std::string&, int)> h) { gHook = std::move(h); }
int journalCount() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataDir(), ec)) n += isJournalName(e.path().filename().string());
  return n;
}
int changeJournalCount() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataDir(), ec)) n += isChangeJournalName(e.path().filename().string());
  return n;
}
}  // namespace write_unit_detail

}  // namespace vab::docstore
