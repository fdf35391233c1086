#include "finance/bank_posting/cost_lines.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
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
#include "docstore/write_unit.h"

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

namespace {

// The generated lines of the document in record `main` of `w`, whose values are `aGet`. Outside
// a unit (`unit` null) each new line's serial is drawn and appended under the table's append
// lock and its coding window follows it; inside one (the unit's finishing step, holding that
// lock) each new line is named in the unit's journal before it is appended, so that a run
// stopped anywhere is ended by the next with every line once, and the coding is the caller's.
void generateLines(table::WorkArea* w, const Value& head, uint32_t main, const std::string& side, const std::string& baseFile,
                   int keszlPos, const Value& aGet, const docstore::WriteUnit* unit) {
  const double amounts[3] = {num(at(aGet, 26)), num(at(aGet, 30)), num(at(aGet, 31))};
  const Value serial = at(aGet, 1);
  const std::string cur = accountCurrency(at(aGet, 12));
  const int decimals = accountDecimals(at(aGet, 12));
  const int size = static_cast<int>(aGet.asArray()->size());
  const std::array<uint32_t, 3> found = findLines(*w, main, serial);
  Value work = copyOf(aGet);
  for (int k = 0; k < 3; ++k) {
    const LineKind& kind = kKinds[k];
    const double amount = amounts[k];
    uint32_t had = found[static_cast<size_t>(k)];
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
    } else if (unit) {
      // The serial an earlier run named for the line, else the next one: named in the journal
      // before the record is appended, a record that run appended (blank or not) rewritten.
      const int area = w->number();
      const std::string named = docstore::writeUnitNamedNumber(*unit, k + 1, area);
      Value key;
      if (!named.empty()) key = Value::number(std::strtod(named.c_str(), nullptr), 0);
      else key = UJKULCS(head, util::varValue("lKulcsDbf").logicalOr(false));
      if (key.isNil() || rt::isEmpty(key)) return;  // left for the next start
      const docstore::LinkOutcome o = docstore::writeUnitAppending(*unit, k + 1, area, key);
      if (o == docstore::LinkOutcome::Failed) return;
      w = currentOrOpened(head, 1);
      if (!w) return;
      if (o == docstore::LinkOutcome::Had) {
        for (uint32_t x = w->lastRec(); x > main && !r; --x) {
          w->goTo(x);
          if (!w->deleted() && docstore::sameDocumentNumber(w->fieldGet(fieldOf(*w, 1)), key)) r = x;
        }
        if (!r || !lockLine(*w, r)) return;
        had = r;
      } else {
        if (!DB_IO(head, DBIO_APPEND)) return;
        w->fieldPut(fieldOf(*w, 1), key);
        r = w->recNo();
      }
      setAt(work, 1, key);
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
    if (unit) {
      docstore::writeUnitAppended(*unit, k + 1, w->number());
    } else {
      if (rt::functionExists("BBIZ_KONT"))
        util::callIfExists("BBIZ_KONT", {Value(true), Value(side), Value(memoryFileName(baseFile, kind.filePart)), Value(true)});
      else
        util::callOrSay("BBIZ_KONT", {}, "A bankbizonylat kontírozása (BBIZ_KONT)");
    }
    w = currentOrOpened(head, 1);
    if (!w) return;
    setAt(work, 1, serial);
  }
}

}  // namespace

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
  generateLines(w, head, main, side, baseFile, keszlPos, aGet, nullptr);
  // The window keeps its document locked.
  if (!(w = currentOrOpened(head, 1))) return;
  w->goTo(main);
  if (mainHeld && !w->isLocked(main)) w->dbrlock(main);
}

Value generatedLinesSpec(const std::string& side, const std::string& baseFile, int keszlPos, const Value& aGet) {
  if (!aGet.isArray() || aGet.asArray()->size() < 26) return {};
  if (num(at(aGet, 26)) == 0 && num(at(aGet, 30)) == 0 && num(at(aGet, 31)) == 0) return {};
  return Value::array({Value(side), Value(baseFile), Value(keszlPos), copyOf(aGet)});
}

bool writeGeneratedLines(const docstore::WriteUnit& u, const Value& spec) {
  if (!spec.isArray() || u.headerRecord == 0) return true;
  const Value head = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(head)) return false;
  CurrentAreaBack back;
  table::WorkArea* w = currentOrOpened(head, 1);
  if (!w) return false;
  Value aGet = copyOf(at(spec, 4));
  setAt(aGet, 1, u.number);
  generateLines(w, head, u.headerRecord, text(at(spec, 1)), text(at(spec, 2)), static_cast<int>(num(at(spec, 3))), aGet, &u);
  // Every line with an amount stands: else the unit stays for the next start.
  if (!(w = currentOrOpened(head, 1))) return false;
  const std::array<uint32_t, 3> found = findLines(*w, u.headerRecord, u.number);
  for (int k = 0; k < 3; ++k)
    if (num(at(aGet, kKinds[k].amountPos)) != 0 && !found[static_cast<size_t>(k)]) return false;
  return true;
}

void codeGeneratedLines(const std::string& side, const std::string& baseFile, const Value& serial, uint32_t main) {
  const Value head = rt::publics::get("bankbiz");
  if (!TableDesc::isDescriptor(head)) return;
  table::WorkArea* w = currentOrOpened(head, 1);
  if (!w) return;
  const std::array<uint32_t, 3> found = findLines(*w, main, serial);
  for (int k = 0; k < 3; ++k) {
    if (!found[static_cast<size_t>(k)]) continue;
    if (!(w = currentOrOpened(head, 1))) return;
    w->goTo(found[static_cast<size_t>(k)]);
    if (rt::functionExists("BBIZ_KONT"))
      util::callIfExists("BBIZ_KONT", {Value(true), Value(side), Value(memoryFileName(baseFile, kKinds[k].filePart)), Value(true)});
    else
      util::callOrSay("BBIZ_KONT", {}, "A bankbizonylat kontírozása (BBIZ_KONT)");
  }
  if ((w = currentOrOpened(head, 1))) w->goTo(main);
}

}  // namespace vab::finance::bank
