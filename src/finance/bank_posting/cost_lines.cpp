#include "finance/bank_posting/cost_lines.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>

#include "db/access/access.h"
#include "finance/bank_documents/document_save.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/tables/record_keys.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/lock_wait.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::num;
using reads::text;
using namespace save_detail;

namespace {


struct LineKind {
  const char* text;
  int amountPos;  // 26, 30, 31
  const char* filePart;
};
constexpr LineKind kKinds[] = {{kCostLineText, 26, "BNK"}, {kSecondCostLineText, 30, "BND"}, {kRoundingLineText, 31, "BKK"}};

Value copyOf(const Value& a) { return a.isArray() ? Value::array(a.asArray()->items) : Value::array(); }

// The records after the document whose remark is its serial directly followed by a line text:
// the record of each kind (the last one found counts), 0 when none. Every record after it is
// looked at.
std::array<uint32_t, 3> findLines(table::WorkArea& w, uint32_t main, const Value& serial) {
  std::array<uint32_t, 3> found{0, 0, 0};
  const int remark = fieldOf(w, 14);
  if (remark <= 0) return found;
  std::string heads[3];
  for (int k = 0; k < 3; ++k) heads[k] = lineRemark(serial, kKinds[k].text);
  const uint32_t last = w.lastRec();
  for (uint32_t r = main + 1; r <= last; ++r) {
    w.goTo(r);
    if (w.eof() || w.deleted()) continue;
    const std::string s = std::string(rt::rtrim(text(w.fieldGet(remark))));
    for (int k = 0; k < 3; ++k) {
      const std::string want(rt::rtrim(heads[k]));
      if (s.size() >= want.size() && s.compare(0, want.size(), want) == 0) found[static_cast<size_t>(k)] = r;
    }
  }
  return found;
}

// The line's record lock, waited for a moment while another station holds it.
bool lockLine(table::WorkArea& w, uint32_t r) {
  return util::waitForLock([&] { return w.dbrlock(r); }, {1000, 50, false, Value(w.number())});
}

void deleteLine(table::WorkArea& w, uint32_t r) {
  w.goTo(r);
  if (!lockLine(w, r)) {
    say("A generált bankbizonylat sor más munkahelyen zárolt, nem törölhető !");
    return;
  }
  w.deleteRecord();
  w.commit();
  w.dbrunlock(r);
}

}  // namespace

std::string lineRemark(const Value& serial, const char* lineText) {
  return std::string(rt::ltrim(rt::str(num(serial), 6))) + lineText;
}

std::string memoryFileName(const std::string& baseFile, const std::string& part) {
  std::string s = baseFile;
  const std::string up = rt::upper(s);
  if (const size_t p = up.find("BNK"); p != std::string::npos) s.replace(p, 3, part);
  return s;
}

bool plainMemoryName(const std::string& file) {
  if (file.empty() || file.size() > 64 || file == "." || file == "..") return false;
  for (unsigned char c : file)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

namespace {

// The two lines of a memory file's bytes.
std::pair<std::string, std::string> memoryLinesOf(const std::string& bytes) {
  const std::string blank(kMemoryLine, ' ');
  if (bytes.size() > 4096) return {blank, blank};
  // Two lines of an account each; anything that is no account text reads as blanks.
  std::vector<std::string> lines(2);
  size_t line = 0;
  for (size_t i = 0; i < bytes.size() && line < 2; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      ++line;
    } else if (c != '\r') {
      lines[line] += c;
    }
  }
  auto clean = [&](std::string s) {
    for (unsigned char c : s)
      if (!(std::isalnum(c) || c == ' ')) return blank;
    return rt::padr(s.substr(0, kMemoryLine), kMemoryLine);
  };
  return {clean(lines[0]), clean(lines[1])};
}

}  // namespace

std::pair<std::string, std::string> readMemoryLines(const std::string& path) {
  std::string bytes;
  if (!rt::readFile(path, bytes)) return {std::string(kMemoryLine, ' '), std::string(kMemoryLine, ' ')};
  return memoryLinesOf(bytes);
}

bool writeMemoryLine(const std::string& path, const std::string& side, const std::string& account) {
  const std::string value = rt::padr(rt::rtrim(account).substr(0, kMemoryLine), kMemoryLine);
  std::string bytes;
  const bool exists = rt::readFile(path, bytes);
  auto [one, two] = exists ? memoryLinesOf(bytes) : std::pair<std::string, std::string>{std::string(kMemoryLine, ' '),
                                                                                         std::string(kMemoryLine, ' ')};
  std::string& mine = side.starts_with("K") ? one : two;
  if (exists && mine == value) return true;
  mine = value;
  return rt::writeFileReplacing(path, one + "\r\n" + two);
}

std::string memoryAccount(const std::string& file, const std::string& side) {
  if (!plainMemoryName(file)) return {};
  const std::string found = FILEPATH(file);
  if (found.empty()) return {};
  const auto [one, two] = readMemoryLines(realPath(found));
  return side.starts_with("K") ? one : two;
}

bool BBBKONT(const std::string& side, const std::string& file, const Value& work) {
  if (!plainMemoryName(file) || FILEPATH(file).empty()) return false;
  setAt(work, 9, Value(memoryAccount(file, side)));
  return true;
}

bool writeMemoryAccount(const std::string& file, const std::string& side, const std::string& account) {
  if (!plainMemoryName(file)) return false;
  const std::string found = FILEPATH(file);
  const std::string path = found.empty() ? (std::filesystem::path(realPath(GETAKTPATH())) / file).string() : realPath(found);
  return writeMemoryLine(path, side, account);
}

void deleteGeneratedLines(const Value& serial) {
  const Value head = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(head)) return;
  table::WorkArea* w = currentOrOpened(head, 1);
  if (!w) return;
  const uint32_t back = w->recNo();
  // From the document's own record on (its lines were appended after it).
  uint32_t main = 0;
  if (w->seek(serial, false)) main = w->recNo();
  for (uint32_t r : findLines(*w, main, serial))
    if (r) deleteLine(*w, r);
  w->goTo(back);
}

void BANKKTGGEN(const std::string& side, const std::string& baseFile, int keszlPos, int /*mode*/, const Value& aGet) {
  if (!aGet.isArray() || aGet.asArray()->size() < 26) return;
  const double amounts[3] = {num(at(aGet, 26)), num(at(aGet, 30)), num(at(aGet, 31))};
  const Value head = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(head)) return;
  table::WorkArea* w = currentOrOpened(head, 1);
  if (!w) return;
  const uint32_t main = w->recNo();
  const bool mainHeld = main > 0 && w->isLocked(main);
  // All three cleared: the lines of an earlier save go (a new document, the last record, has
  // none to look for).
  if (amounts[0] == 0 && amounts[1] == 0 && amounts[2] == 0) {
    if (main < w->lastRec())
      for (uint32_t r : findLines(*w, main, at(aGet, 1)))
        if (r) deleteLine(*w, r);
    w->goTo(main);
    if (mainHeld && !w->isLocked(main)) w->dbrlock(main);
    return;
  }
  const Value serial = at(aGet, 1);
  const std::string cur = accountCurrency(at(aGet, 12));
  const int decimals = accountDecimals(at(aGet, 12));
  const int size = static_cast<int>(aGet.asArray()->size());
  const std::array<uint32_t, 3> found = findLines(*w, main, serial);
  Value work = copyOf(aGet);
  for (int k = 0; k < 3; ++k) {
    const LineKind& kind = kKinds[k];
    const double amount = amounts[k];
    const uint32_t had = found[static_cast<size_t>(k)];
    if (amount == 0) {
      if (had) deleteLine(*w, had);
      continue;
    }
    uint32_t r = had;
    if (had) {
      w->goTo(had);
      work = recordValues(*w, size);
      if (!lockLine(*w, had)) {
        say(std::string("A generált bankbizonylat sor más munkahelyen zárolt, kimarad:") + kind.text);
        work = copyOf(aGet);
        continue;
      }
    } else {
      // Its serial drawn and its record appended in one hold of the table's append lock.
      const Value key = reserveKey(head, [&](const Value& k2) {
        if (!DB_IO(head, DBIO_APPEND)) return false;
        w->fieldPut(fieldOf(*w, 1), k2);
        return true;
      });
      if (key.isNil()) {
        say(std::string("A generált bankbizonylat sor nem vehető fel, kimarad:") + kind.text);
        continue;
      }
      setAt(work, 1, key);
      r = w->recNo();
      w->dbrlock(r);
    }
    setAt(work, 14, Value(lineRemark(serial, kind.text)));
    const double sign = k == 2 ? 1 : (text(at(work, 3)).substr(0, 1) == "+" ? -1 : 1);
    const bool currency = !cur.empty();
    if (!currency && k != 1) {
      setAt(work, 15, Value::number(k == 2 ? amount : sign * amount, 2));
    } else {
      setAt(work, 24, Value::number(sign * amount, 2));
      if (k != 2 && size > 27 && !rt::isEmpty(at(work, 27)) && text(at(work, 27)) != text(at(work, 23))) {
        setAt(work, 23, at(work, 27));
        setAt(work, 27, Value("   "));
        setAt(work, 25, at(work, 29));
        setAt(work, 28, Value::number(0, 2));
        setAt(work, 29, Value::number(0, 5));
      }
      setAt(work, 15, Value::number(rt::roundHalfAway(rt::money::times(num(at(work, 25)), num(at(work, 24))), decimals), 2));
    }
    const std::string kindText = text(at(work, 3));
    setAt(work, 3, Value(rt::padr(kindText.substr(0, std::min<size_t>(2, kindText.size())) + "BK", 4)));
    setAt(work, 9, Value(std::string()));
    BBBKONT(side, memoryFileName(baseFile, kind.filePart), work);
    w->goTo(r);
    const bool wide = currency || k == 1;
    putValues(*w, work, 1, wide ? 25 : 20, true);
    if (const int f = fieldOf(*w, 21); f > 0) w->fieldPut(f, Value(rt::clock::today()));
    if (const Value rogz = util::varValue("nRogz"); !rt::isEmpty(rogz))
      if (const int f = fieldOf(*w, 22); f > 0) w->fieldPut(f, rogz);
    if (k == 1 && keszlPos > 0 && currency) {
      const int sf = keszlPos, vf = keszlPos + 1;
      const Value before = util::callIfExists("BBDEVKESZL", {w->fieldGet(fieldOf(*w, 12)), Value(had ? 2 : 1), Value(keszlPos)});
      w->goTo(r);
      w->dbrlock(r);
      const bool own = std::string(rt::rtrim(text(at(work, 23)))) == cur;
      const double camount = num(at(work, own ? 24 : 28));
      const double s = text(at(work, 3)).substr(0, 1) == "+" ? 1 : -1;
      if (sf > 0 && vf > 0) {
        w->fieldPut(sf, Value::number(rt::money::add(num(at(before, 1)), s * camount), 2));
        w->fieldPut(vf, Value::number(rt::money::add(num(at(before, 2)), s * num(at(work, 15))), 2));
      }
    }
    w->commit();
    w->dbrunlock(r);
    if (rt::functionExists("BBIZ_KONT"))
      util::callIfExists("BBIZ_KONT", {Value(true), Value(side), Value(memoryFileName(baseFile, kind.filePart)), Value(true)});
    else
      util::callOrSay("BBIZ_KONT", {}, "A bankbizonylat kontírozása (BBIZ_KONT)");
    w = currentOrOpened(head, 1);
    if (!w) return;
    setAt(work, 1, serial);
  }
  // The window keeps its document locked.
  w->goTo(main);
  if (mainHeld && !w->isLocked(main)) w->dbrlock(main);
}

}  // namespace vab::finance::bank
