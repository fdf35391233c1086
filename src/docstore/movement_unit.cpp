#include "docstore/movement_unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "db/counters/counters.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/server.h"
#include "platform/table/table.h"
#include "docstore/unit_journal.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/value_text.h"

namespace vab::docstore {

using rt::Value;
namespace fs = std::filesystem;

namespace {

void hook(const char* step, int n) { unit_journal::hook(step, n); }

std::mutex gMutex;
MovementPosting& posting() {
  static MovementPosting p;
  return p;
}
MovementPosting installed() {
  std::lock_guard lock(gMutex);
  return posting();
}

constexpr const char* kPrefix = "WUFORG_";

using journal::dataDir;
using journal::stationPart;

bool isMovementJournal(const std::string& name) {
  const std::string u = rt::upper(name);
  return u.rfind(kPrefix, 0) == 0 && u.size() > 11 && u.compare(u.size() - 4, 4, ".JRN") == 0;
}

using unit_journal::stepsPath;

// Records a step appended to the journal held on `fd`, synced: an op refused ("X <op>"), after
// its record was taken back. On the server there is no journal: its transaction stands for it.
bool recordStep(int fd, const std::string& line) {
  if (fd < 0) return true;
  return ::lseek(fd, 0, SEEK_END) >= 0 && rt::writeAll(fd, line + "\n") && ::fdatasync(fd) == 0;
}

bool decode(const std::string& bytes, MovementUnit& u);

// A journal read back: its unit, and the ops it records refused (appended to it, or in the
// steps file beside one of the former layout). False when it is not a movement unit's.
bool readJournal(const std::string& path, MovementUnit& u, std::set<int>* refused = nullptr) {
  std::string bytes, image, steps;
  bool legacy = false;
  if (!rt::readFile(path, bytes) || !unit_journal::unframe(bytes, image, steps, legacy) || !decode(image, u)) return false;
  if (!refused) return true;
  if (legacy) {
    std::string beside;
    steps = rt::readFile(stepsPath(path), beside) ? beside : std::string();
  }
  size_t at = 0;
  // A line cut short by a kill was never recorded.
  for (size_t nl; (nl = steps.find('\n', at)) != std::string::npos; at = nl + 1)
    if (nl > at + 2 && steps[at] == 'X') refused->insert(std::atoi(steps.c_str() + at + 2));
  return true;
}

Value opKindValue(MovementOp::Kind k) { return Value(k == MovementOp::Kind::Add ? "A" : k == MovementOp::Kind::Change ? "C" : "R"); }

std::string encode(const MovementUnit& u) {
  std::vector<Value> ops;
  for (const MovementOp& op : u.ops)
    ops.push_back(Value::array({opKindValue(op.kind), op.number, op.fill ? Value() : op.values, op.before}));
  rt::NamedValues vars{{"KIND", Value(u.kind)}, {"OPS", Value::array(std::move(ops))}, {"VOUCHER", u.voucher}};
  // What the finisher needs to pass the voucher counter a stopped save drew from.
  if (u.drawVoucher && !rt::isEmpty(u.voucher)) {
    vars.push_back({"VDRAWN", Value(true)});
    vars.push_back({"VDATE", u.voucherDate});
    vars.push_back({"VSITE", u.voucherSite});
    vars.push_back({"VFORM", u.voucherForm});
  }
  return rt::encodeMemFile(vars);
}

bool decode(const std::string& bytes, MovementUnit& u) {
  rt::NamedValues vars;
  try {
    vars = rt::decodeMemFile(bytes);
  } catch (...) {
    return false;
  }
  bool hasOps = false;
  for (auto& [name, v] : vars) {
    if (name == "KIND") {
      u.kind = v.stringOr("");
    } else if (name == "VOUCHER") {
      u.voucher = v;
    } else if (name == "VDRAWN") {
      u.drawVoucher = v.logicalOr(false);
    } else if (name == "VDATE") {
      u.voucherDate = v;
    } else if (name == "VSITE") {
      u.voucherSite = v;
    } else if (name == "VFORM") {
      u.voucherForm = v;
    } else if (name == "OPS" && v.isArray()) {
      hasOps = true;
      for (const Value& o : v.asArray()->items) {
        if (!o.isArray() || o.asArray()->size() < 4) return false;
        const rt::Array& a = *o.asArray();
        MovementOp op;
        const std::string k = a.at(1).stringOr("A");
        op.kind = k == "C" ? MovementOp::Kind::Change : k == "R" ? MovementOp::Kind::Remove : MovementOp::Kind::Add;
        op.number = a.at(2);
        op.values = a.at(3);
        op.before = a.at(4);
        u.ops.push_back(std::move(op));
      }
    }
  }
  return hasOps && !u.kind.empty();
}

// Deleted records seen while a scope lives.
struct SeeDeleted {
  bool& flag;
  bool was;
  SeeDeleted() : flag(rt::currentTask().settings.deleted), was(flag) { flag = false; }
  ~SeeDeleted() { flag = was; }
};

// The record of a movement number in the order-1 area; live ones only unless `deleted`.
uint32_t recordOf(table::WorkArea& wa, const Value& number, bool deleted = false) {
  SeeDeleted see;
  if (wa.order() != 1) wa.setOrder(1);  // a stock recomputation walks the table by article
  for (bool f = wa.seek(number, false); f && !wa.eof() && wa.fieldGet(1).numberOr(-1) == number.numberOr(0); wa.skip(1))
    if (deleted || !wa.deleted()) return wa.recNo();
  return 0;
}

void putValues(table::WorkArea& wa, const Value& values) {
  if (!values.isArray()) return;
  const auto& items = values.asArray()->items;
  for (int k = 1; k <= static_cast<int>(items.size()) && k <= wa.fieldCount(); ++k) {
    const Value& v = items[static_cast<size_t>(k - 1)];
    if (!v.isNil() && fitsField(wa.fieldDef(k), v)) wa.fieldPut(k, v);
  }
}

// The movement numbers and vouchers the journals left in the data directory hold.
struct Held {
  std::set<double> numbers;
  std::set<std::string> vouchers;
};
Held heldByJournals() {
  Held h;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataDir(), ec)) {
    if (!isMovementJournal(e.path().filename().string())) continue;
    MovementUnit u;
    if (!readJournal(e.path().string(), u)) continue;
    for (const MovementOp& op : u.ops)
      if (op.kind == MovementOp::Kind::Add) h.numbers.insert(op.number.numberOr(0));
    if (!rt::isEmpty(u.voucher)) h.vouchers.insert(std::string(rt::alltrim(DATATOSTR(u.voucher))));
  }
  return h;
}

bool counterTable() { return rt::publics::get("lKulcsDbf").logicalOr(false); }

// The voucher counter of a unit: its next number (`take` false) or `count` numbers taken.
Value voucherCounter(const MovementUnit& u, bool take, int count = 1) {
  const Value form = !u.voucherForm.isNil() ? u.voucherForm : Value(u.voucherNumeric ? "N" : "C");
  return UJSORSZ(Value("FORGBIZ"), Value(count), u.voucherDate, Value(take), Value(true), u.voucherSite, form);
}
std::string voucherText(const Value& v) {
  return std::string(rt::alltrim(v.isNumeric() ? rt::str(v.asNumber(), 10, 0) : v.stringOr("")));
}

// Chooses the unit's voucher: the counter's next number that no open journal holds (the
// counter passes the ones held). The counter passes the chosen one once the journal names it.
bool chooseVoucher(MovementUnit& u, const std::set<std::string>& held) {
  for (int guard = 0; guard < 1000; ++guard) {
    const std::string text = voucherText(voucherCounter(u, false));
    if (text.empty() || text == "0") return false;
    if (held.count(text)) {
      if (voucherCounter(u, true).numberOr(1) == 0) return false;  // the lock wait given up
      continue;
    }
    u.voucher = Value(text);
    return true;
  }
  return false;
}

// The counter passes the unit's voucher while it still stands on it. `next`: its next number
// right after, NIL when the counter was past it already.
bool passVoucher(const MovementUnit& u, Value* next = nullptr) {
  if (voucherText(voucherCounter(u, false)) != voucherText(u.voucher)) return true;
  if (voucherCounter(u, true).numberOr(1) == 0) return false;
  if (next) *next = voucherCounter(u, false);
  return true;
}

// A unit that stored nothing gives its voucher back while the counter stands right after it.
void giveVoucherBack(const MovementUnit& u, const Value& next) {
  if (next.isNil() || voucherText(voucherCounter(u, false)) != voucherText(next)) return;
  voucherCounter(u, true, -1);
}

Value nextCounterNumber() { return UJSORSZ(Value("FORG"), Value(1), Value(), Value(false)); }

// The counter passes every number up to `last`.
void passCounter(double last) {
  if (!counterTable()) return;
  const double next = nextCounterNumber().numberOr(0);
  if (next > 0 && next <= last) UJSORSZ(Value("FORG"), Value::number(last - next + 1), Value(), Value(true));
}

// The counter gives back the numbers of records never written (no record holds them, not even
// a deleted one), from the last, while it still stands right after them.
void giveBack(table::WorkArea& wa, const std::vector<MovementOp>& ops) {
  if (!counterTable()) return;
  std::vector<double> unused;
  for (const MovementOp& op : ops)
    if (op.kind == MovementOp::Kind::Add && !op.number.isNil() && recordOf(wa, op.number, true) == 0) unused.push_back(op.number.numberOr(0));
  std::sort(unused.rbegin(), unused.rend());
  for (const double n : unused) {
    if (nextCounterNumber().numberOr(0) != n + 1) break;
    UJSORSZ(Value("FORG"), Value(-1), Value(), Value(true));
  }
}

// The header lock of the movement table, waited for with the usual question.
bool holdHeaderLock(table::WorkArea& w, const Value& forg) {
  while (!w.lockHeader()) {
    // The lock's own question, which offers to try again (an append's error box offers nothing).
    const std::string a = rt::upper(DB_ERROR(forg, DBIO_FLOCK));
    if (a.empty() || std::string("IYJ").find(a[0]) == std::string::npos) return false;
  }
  return true;
}

// The stock keys of a record's values made again from the stored documents.
void restockOf(const Value& values, std::set<std::string>& done) {
  if (!values.isArray()) return;  // an added record has no values before
  if (const auto restock = installed().restock) restock(values, done);
}

void logFinished(const MovementUnit& u, bool whole) {
  std::string numbers;
  for (const MovementOp& op : u.ops) numbers += (numbers.empty() ? "" : ",") + std::string(rt::alltrim(DATATOSTR(op.number)));
  const std::string text = std::string(whole ? "Megszakadt bizonylatírás befejezve: " : "Megszakadt bizonylatírás visszavonva: ") + u.kind +
                           " FORG " + numbers;
  const Value row = util::callIfExists("FLDNAPLOZ", {Value(text)});
  if (row.isNumeric()) util::callIfExists("FLDNAPLOZ", {row});
}

// Finishes one orphaned journal; the movement table's area is current and its append lock held.
// True when it is finished (its journal may go).
bool finishOne(const std::string& path, table::WorkArea& wa, const Value& forg) {
  MovementUnit u;
  std::set<int> refused;
  if (!readJournal(path, u, &refused)) return false;
  std::set<std::string> keys;
  bool whole = true;
  double last = 0;
  for (size_t i = 0; i < u.ops.size(); ++i) {
    const MovementOp& op = u.ops[i];
    table::workAreas().select(wa.number());
    const uint32_t r = recordOf(wa, op.number);
    if (op.kind == MovementOp::Kind::Add) {
      last = std::max(last, op.number.numberOr(0));
      if (refused.count(static_cast<int>(i + 1)) || (r == 0 && !op.values.isArray())) {
        // Refused, or filled from a form and never written: not kept.
        if (r != 0) {
          wa.goTo(r);
          if (!DB_IO(forg, DBIO_RLOCK)) return false;
          restockOf(recordValues(wa), keys);  // its postings, if any, go with it below
          table::workAreas().select(wa.number());
          wa.goTo(r);
          wa.deleteRecord();
          DB_IO(forg, DBIO_COMMIT);
          DB_IO(forg, DBIO_UNLOCK);
        }
        whole = whole && refused.count(static_cast<int>(i + 1));
        continue;
      }
      if (r == 0) {
        if (!DB_IO(forg, DBIO_APPEND)) return false;
        putValues(wa, op.values);
        wa.fieldPut(1, op.number);
        if (!rt::isEmpty(u.voucher) && wa.fieldCount() >= 9) wa.fieldPut(9, u.voucher);
        DB_IO(forg, DBIO_COMMIT);
        DB_IO(forg, DBIO_UNLOCK);
      }
    } else if (op.kind == MovementOp::Kind::Remove && r != 0) {
      wa.goTo(r);
      if (!DB_IO(forg, DBIO_RLOCK)) return false;
      wa.deleteRecord();
      DB_IO(forg, DBIO_COMMIT);
      DB_IO(forg, DBIO_UNLOCK);
    }
    restockOf(op.before, keys);
  }
  // The keys of every record as it is stored now, then: stock = documents.
  for (const MovementOp& op : u.ops) {
    table::workAreas().select(wa.number());
    if (const uint32_t r = recordOf(wa, op.number)) {
      wa.goTo(r);
      restockOf(recordValues(wa), keys);
    } else if (op.values.isArray()) {
      restockOf(op.values, keys);
    }
  }
  table::workAreas().select(wa.number());
  passCounter(last);
  giveBack(wa, u.ops);
  // A writer that died before its counter passed the voucher: passed now (a taken-back unit's
  // voucher stays taken, as a voucher given up does).
  if (u.drawVoucher && !rt::isEmpty(u.voucher)) passVoucher(u);
  table::workAreas().select(wa.number());
  logFinished(u, whole);
  return true;
}

// Finishes the orphaned journals; the movement table's append lock is held.
int finishLocked(table::WorkArea& wa, const Value& forg) {
  const std::string dir = dataDir();
  int finished = 0;
  for (const std::string& path : journal::journalsIn(dir, isMovementJournal, "WUNEW")) {
    // Held: its writer is at work. Replaced since it was listed: finished already.
    const int fd = journal::takeOrphan(path);
    if (fd < 0) continue;
    if (finishOne(path, wa, forg)) {
      ::unlink(stepsPath(path).c_str());
      ::unlink(path.c_str());
      rt::syncDir(dir);
      ++finished;
    }
    ::close(fd);
  }
  table::workAreas().select(wa.number());
  return finished;
}

struct Journal {
  std::string path;
  int fd = -1;
  // Not waited for on disk: a journal the disk kept finds its unit whole and is finished again.
  void drop() {
    if (path.empty()) return;  // on the server: none
    ::unlink(stepsPath(path).c_str());
    ::unlink(path.c_str());
  }
  ~Journal() {
    if (fd >= 0) ::close(fd);
  }
};

bool makeJournal(const MovementUnit& u, double first, Journal& j) {
  const std::string dir = dataDir();
  const std::string path = (fs::path(dir) / (std::string(kPrefix) + rt::fixedText(first, 0) + "_" + stationPart() + "_" +
                                             std::to_string(rt::currentTask().id()) + ".JRN"))
                               .string();
  // A steps file a former journal of this name left goes before the journal has its name.
  ::unlink(stepsPath(path).c_str());
  const int fd = journal::placeJournal(dir, "WUNEW", path, unit_journal::frame(encode(u)));
  if (fd < 0) return false;
  j.path = path;
  j.fd = fd;
  return true;
}

// The numbers of the records to add: after the highest record (deleted ones too) or from the
// counter, none a record or a journal holds.
std::vector<double> drawNumbers(table::WorkArea& wa, size_t count, const Held& held) {
  std::vector<double> out;
  double candidate = 1;
  if (counterTable()) {
    candidate = nextCounterNumber().numberOr(0);
    if (candidate <= 0) return out;
  } else {
    SeeDeleted see;
    if (wa.order() != 1) wa.setOrder(1);
    wa.goBottom();
    candidate = wa.eof() ? 1 : wa.fieldGet(1).numberOr(0) + 1;
  }
  while (out.size() < count) {
    if (!held.numbers.count(candidate) && recordOf(wa, Value::number(candidate), true) == 0) out.push_back(candidate);
    ++candidate;
  }
  return out;
}

// Takes back what the run wrote of ops [0, upTo): postings reversed, records removed or put
// back as they stood.
void takeBack(MovementUnit& u, size_t upTo, table::WorkArea& wa, const Value& forg) {
  for (size_t i = upTo; i-- > 0;) {
    MovementOp& op = u.ops[i];
    if (op.refused) continue;
    table::workAreas().select(wa.number());
    const uint32_t r = recordOf(wa, op.number);
    if (r == 0 && op.kind != MovementOp::Kind::Remove) continue;
    if (op.kind == MovementOp::Kind::Add) {
      wa.goTo(r);
      if (const auto reverse = installed().reverse) reverse(wa);
      table::workAreas().select(wa.number());
      wa.goTo(r);
      if (DB_IO(forg, DBIO_RLOCK)) {
        wa.deleteRecord();
        DB_IO(forg, DBIO_COMMIT);
        DB_IO(forg, DBIO_UNLOCK);
      }
    }
  }
}

}  // namespace

double drawMovementNumber(table::WorkArea& wa) {
  const int order = wa.order();
  const uint32_t record = wa.recNo();
  wa.setOrder(1);
  const std::vector<double> n = drawNumbers(wa, 1, heldByJournals());
  wa.setOrder(order);
  wa.goTo(record);
  if (n.empty()) return 0;
  passCounter(n.front());
  return n.front();
}

Value recordValues(table::WorkArea& wa) {
  std::vector<Value> v;
  for (int f = 1; f <= wa.fieldCount(); ++f) v.push_back(wa.fieldGet(f));
  return Value::array(std::move(v));
}

namespace {

// The save itself: the movement table current in `wa`, its append lock held. `server`: no
// journal, the caller's transaction stands for it.
MovementOutcome writeHeld(MovementUnit& u, table::WorkArea& wa, const Value& forg, bool server) {
  auto& areas = table::workAreas();

  // The numbers, the voucher and what the changed and removed records hold now.
  const Held held = server ? Held{} : heldByJournals();
  size_t adds = 0;
  for (MovementOp& op : u.ops) {
    if (op.kind == MovementOp::Kind::Add) {
      ++adds;
      continue;
    }
    const uint32_t r = recordOf(wa, op.number);
    if (r == 0) return MovementOutcome::Refused;  // removed meanwhile
    wa.goTo(r);
    op.before = recordValues(wa);
  }
  const std::vector<double> numbers = drawNumbers(wa, adds, held);
  if (numbers.size() < adds) return MovementOutcome::NoNumber;
  for (size_t i = 0, k = 0; i < u.ops.size(); ++i)
    if (u.ops[i].kind == MovementOp::Kind::Add) u.ops[i].number = Value::number(numbers[k++]);
  const bool drawVoucher = u.drawVoucher && adds > 0;
  if (drawVoucher) {
    u.voucher = Value();
    if (!chooseVoucher(u, held.vouchers)) return MovementOutcome::NoNumber;
    areas.select(wa.number());
  }
  Journal j;
  if (!server && !makeJournal(u, numbers.empty() ? u.ops.front().number.numberOr(0) : numbers.front(), j)) return MovementOutcome::Refused;
  if (!numbers.empty()) passCounter(numbers.back());
  // The voucher is passed only now that the journal names it: a station that dies in between
  // leaves a journal whose finisher passes it.
  Value voucherNext;
  if (drawVoucher) {
    const bool passed = passVoucher(u, &voucherNext);
    areas.select(wa.number());
    if (!passed) {
      giveBack(wa, u.ops);
      j.drop();
      return MovementOutcome::NoNumber;
    }
  }
  // Nothing kept: the numbers no record holds go back while the counters still stand right
  // after them (a record appended and taken back keeps its voucher, as a cancelled one).
  bool appended = false;
  const auto storedNothing = [&] {
    giveBack(wa, u.ops);
    if (drawVoucher && !appended) giveVoucherBack(u, voucherNext);
    areas.select(wa.number());
    j.drop();
    return MovementOutcome::Refused;
  };

  bool anyKept = false;
  for (size_t i = 0; i < u.ops.size(); ++i) {
    MovementOp& op = u.ops[i];
    const int n = static_cast<int>(i + 1);
    areas.select(wa.number());
    hook("record", n);
    if (op.kind == MovementOp::Kind::Add) {
      if (!DB_IO(forg, DBIO_APPEND)) {
        takeBack(u, i, wa, forg);
        return storedNothing();
      }
      appended = true;
      if (op.fill) op.fill(wa);
      else putValues(wa, op.values);
      wa.fieldPut(1, op.number);
      if (!rt::isEmpty(u.voucher) && wa.fieldCount() >= 9) wa.fieldPut(9, u.voucher);
      DB_IO(forg, DBIO_COMMIT);
      const uint32_t r = op.record = wa.recNo();
      hook("post", n);
      const Value booked = wa.fieldGet(8);
      Value price = booked;
      std::function<void()> between;
      if (op.beforeReceipt) between = [&] { areas.select(wa.number()); wa.goTo(r); op.beforeReceipt(wa); };
      const auto post = installed().post;
      const bool ok = u.postStock ? post && post(wa, true, price, between) : true;
      areas.select(wa.number());
      wa.goTo(r);
      if (ok) {
        if (price.numberOr(0) != booked.numberOr(0)) wa.fieldPut(8, price);
        DB_IO(forg, DBIO_COMMIT);
        DB_IO(forg, DBIO_UNLOCK);
        anyKept = true;
        continue;
      }
      // Not posted: not kept.
      wa.deleteRecord();
      DB_IO(forg, DBIO_COMMIT);
      DB_IO(forg, DBIO_UNLOCK);
      op.refused = true;
      recordStep(j.fd, "X " + std::to_string(n));
      if (!u.keepOthers) {
        takeBack(u, i, wa, forg);
        return storedNothing();
      }
      continue;
    }
    // A change or a removal: what the record posted is taken back first.
    const uint32_t r = op.record = recordOf(wa, op.number);
    wa.goTo(r);
    if (!DB_IO(forg, DBIO_RLOCK)) {
      j.drop();
      return MovementOutcome::Refused;
    }
    const MovementPosting stock = installed();
    const Value oldPrice = wa.fieldGet(8);
    hook("post", n);
    if (!stock.reverse || !stock.reverse(wa)) {
      areas.select(wa.number());
      DB_IO(forg, DBIO_UNLOCK);
      j.drop();
      return MovementOutcome::Refused;
    }
    areas.select(wa.number());
    wa.goTo(r);
    if (op.kind == MovementOp::Kind::Remove) {
      hook("record", n);
      wa.deleteRecord();
      DB_IO(forg, DBIO_COMMIT);
      DB_IO(forg, DBIO_UNLOCK);
      anyKept = true;
      continue;
    }
    if (op.fill) op.fill(wa);
    else putValues(wa, op.values);
    const Value booked = wa.fieldGet(8);
    Value price = booked;
    hook("post", n);
    const bool ok = stock.post && stock.post(wa, false, price, {});
    areas.select(wa.number());
    wa.goTo(r);
    if (ok && price.numberOr(0) != booked.numberOr(0)) wa.fieldPut(8, price);
    if (!ok) {
      // The change did not post: the record and its postings come back as they stood.
      putValues(wa, op.before);
      Value p = oldPrice;
      if (stock.post) stock.post(wa, false, p, {});
      areas.select(wa.number());
      wa.goTo(r);
    }
    hook("record", n);
    DB_IO(forg, DBIO_COMMIT);
    DB_IO(forg, DBIO_UNLOCK);
    if (!ok) {
      j.drop();
      return MovementOutcome::Refused;
    }
    anyKept = true;
  }
  j.drop();
  return anyKept ? MovementOutcome::Written : MovementOutcome::Refused;
}

}  // namespace

MovementOutcome writeMovementUnit(MovementUnit& u) {
  auto& areas = table::workAreas();
  const int home = areas.current();
  struct Home {
    table::WorkAreas& areas;
    int area;
    ~Home() {
      if (area > 0) areas.select(area);
    }
  } back{areas, home};
  const Value forg = rt::publics::get("forg");
  if (!TableDesc::isDescriptor(forg) || !DBSELECT(forg, Value(false), Value(1))) return MovementOutcome::Refused;
  table::WorkArea& wa = *areas.currentArea();
  // A caller walking the table in another order finds it as it was.
  struct Release {
    table::WorkArea& wa;
    int order = wa.order();
    uint32_t record = wa.recNo();
    bool held = false;
    ~Release() {
      if (held) wa.unlockHeader();
      if (wa.order() != order) wa.setOrder(order);
      if (record != 0 && wa.recNo() != record) wa.goTo(record);
    }
  } release{wa};
  wa.setOrder(1);
  if (!holdHeaderLock(wa, forg)) return MovementOutcome::NoNumber;
  release.held = true;
  if (!wa.file().onServer()) {
    finishLocked(wa, forg);
    return writeHeld(u, wa, forg, false);
  }
  // On the server the whole save is one transaction. Inside one begun already what a refused
  // save wrote is taken back within it (a rollback there would end the enclosing one too).
  const std::string location = table::server::parseAddress(wa.file().path()).location;
  const bool nested = table::server::inTransaction(location);
  unit_journal::ServerTransaction tx(location);
  const MovementOutcome out = writeHeld(u, wa, forg, true);
  if (out == MovementOutcome::Written || nested) tx.commit();
  return out;
}

int movementUnitsFinish() {
  auto& areas = table::workAreas();
  const int home = areas.current();
  const Value forg = rt::publics::get("forg");
  int n = 0;
  if (TableDesc::isDescriptor(forg) && DBSELECT(forg, Value(false), Value(1))) {
    table::WorkArea& wa = *areas.currentArea();
    // A save of the table running: its journals wait for the next start.
    if (wa.lockHeader()) {
      n = finishLocked(wa, forg);
      areas.select(wa.number());
      wa.unlockHeader();
    }
  }
  if (home > 0) areas.select(home);
  return n;
}

void registerMovementPosting(MovementPosting p) {
  std::lock_guard lock(gMutex);
  posting() = std::move(p);
}

namespace unit_journal {
int finishMovementUnits() { return movementUnitsFinish(); }
}  // namespace unit_journal

VAB_REGISTER(docstore_movement_unit) {
  // The movement saves that stopped alone (the documents' finishing at the start takes them too).
  rt::registerFunction("FORGBEFEJEZ", [](rt::Args) { return Value(movementUnitsFinish()); }, 0, 0);
}

}  // namespace vab::docstore
