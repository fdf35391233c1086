#include "exchange/branch/import_frame.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <optional>
#include <sstream>

#include "db/access/access.h"
#include "db/access/journal_file.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/lock_wait.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::mutex& sectionsMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, ImportSection>& sections() {
  static std::map<std::string, ImportSection> s;
  return s;
}

std::function<void(const std::string&, int64_t)>& writeHook() {
  static std::function<void(const std::string&, int64_t)> h;
  return h;
}
void beforeWrite(const std::string& section, int64_t record) { import_detail::beforeWrite(section, record); }

Value descriptorOf(std::string_view name) { return rt::publics::get(upper(name)); }

table::WorkArea* selectCentral(const std::string& descriptor, int* areaOut) {
  Value desc = descriptorOf(descriptor);
  if (!desc.isArray()) return nullptr;
  Value area;
  if (!DBSELECT(desc, Value(false), Value(1), Value(), &area)) return nullptr;
  *areaOut = static_cast<int>(area.numberOr(0));
  return table::workAreas().area(*areaOut);
}

// A record write of the merge: a record lock unless the table is file-locked already.
bool lockRecord(table::WorkArea& a) {
  if (a.file().fileLocked()) return true;
  return util::waitForLock([&] { return a.rlock(); }, {900, 100, false, Value(a.number())});
}
void unlockRecord(table::WorkArea& a) {
  a.flushRecord();
  if (!a.file().fileLocked()) a.unlockAll();
}

void progressOpen(const std::string& title, int area) {
  util::callIfExists("MOZIZ", {Value("E"), Value(title), Value(area)});
}
void progressShow(int64_t read, int64_t copied) {
  util::callIfExists("KIVDBIR", {Value(static_cast<long long>(read)), Value(static_cast<long long>(copied)), Value("másolt")});
}
void progressClose() { util::callIfExists("MOZIZ", {Value("U")}); }

}  // namespace

std::string Refusal::text() const {
  std::string t = "A beérkezett adatállomány hibás, a feldolgozás nem lehetséges !|" + file;
  if (record > 0) t += ", " + std::to_string(record) + ". rekord";
  if (!field.empty()) t += ", " + field + " mező";
  if (!reason.empty()) t += "|" + reason;
  return t;
}

void registerImportSection(const ImportSection& section) {
  {
    std::lock_guard<std::mutex> g(sectionsMutex());
    sections()[upper(section.name)] = section;
  }
  rt::registerFunction(section.name, [](rt::Args) { return Value(); });
}

const ImportSection* importSection(std::string_view name) {
  if (!rt::functionExists(name)) return nullptr;
  std::lock_guard<std::mutex> g(sectionsMutex());
  auto it = sections().find(upper(name));
  return it == sections().end() ? nullptr : &it->second;
}

// ---- received tables -------------------------------------------------------------------------

std::string receivedFile(const ImportFrame& frame, std::string_view table, std::string_view ext) {
  const std::string want = upper(std::string(table) + std::string(ext));
  DIR* d = opendir(frame.cFogadDir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (upper(e->d_name) == want) {
      found = frame.cFogadDir + e->d_name;
      break;
    }
  }
  closedir(d);
  if (found.empty()) return {};
  struct stat st{};
  if (lstat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return found;
}

bool receivedExists(const ImportFrame& frame, std::string_view table) { return !receivedFile(frame, table).empty(); }

int openReceived(const ImportFrame& frame, std::string_view tableName, std::string_view alias) {
  const std::string path = receivedFile(frame, tableName);
  if (path.empty()) return 0;
  try {
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = std::string(alias);
    spec.shared = false;
    spec.readOnly = true;
    return table::workAreas().use(spec);
  } catch (const rt::RuntimeError&) {
    return 0;
  }
}

int copyCount(table::WorkArea& central, table::WorkArea& received) {
  return std::min(central.fieldCount(), received.fieldCount());
}

bool appendedByStoppedRun(const ImportFrame& frame, table::WorkArea& central) {
  if (!frame.finishing) return false;
  auto it = frame.appendedFrom.find(upper(central.alias()));
  return it != frame.appendedFrom.end() && central.recNo() > it->second;
}

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The header against the file: a table cut on the way, or a header that claims more than it holds.
std::optional<Refusal> checkFileShape(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[32] = {};
  in.read(reinterpret_cast<char*>(h), 32);
  if (in.gcount() < 32) return Refusal{name, 0, {}, "Az állomány fejléce csonka."};
  const uint32_t count = le32(h + 4);
  const uint16_t headerLen = le16(h + 8), recLen = le16(h + 10);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || headerLen < 33 || recLen < 2) return Refusal{name, 0, {}, "Az állomány fejléce hibás."};
  // A memo field needs its memo file beside the table.
  for (uint32_t off = 32; off + 32 <= headerLen; off += 32) {
    unsigned char fd[32] = {};
    in.seekg(off);
    in.read(reinterpret_cast<char*>(fd), 32);
    if (in.gcount() < 32 || fd[0] == 0x0D) break;
    if (fd[11] == 'M') {
      const std::string base = path.substr(0, path.size() - 4);
      bool memo = false;
      for (const char* ext : {".DBT", ".dbt", ".FPT", ".fpt", ".Dbt", ".Fpt"}) memo = memo || fs::exists(base + ext);
      if (!memo) {
        std::string field(reinterpret_cast<const char*>(fd), strnlen(reinterpret_cast<const char*>(fd), 11));
        return Refusal{name, 0, field, "A memóállomány hiányzik."};
      }
    }
  }
  const uint64_t need = headerLen + static_cast<uint64_t>(count) * recLen;
  if (size < need) {
    const uint32_t whole = size < headerLen ? 0 : static_cast<uint32_t>((size - headerLen) / recLen);
    return Refusal{name, whole + 1, {}, "Az állomány csonka: a fejléc " + std::to_string(count) + " rekordot ír."};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> checkReceived(const ImportFrame& frame, const TableCheck& check) {
  const std::string path = receivedFile(frame, check.table);
  if (path.empty()) return std::nullopt;
  const std::string fileName = upper(check.table) + ".DBF";
  if (auto r = checkFileShape(path, fileName)) return r;

  const int savedArea = table::workAreas().current();
  int received = 0;
  std::optional<Refusal> out;
  try {
    table::OpenSpec spec;
    spec.file = path;
    spec.alias = "IMPCHECK";
    spec.shared = false;
    spec.readOnly = true;
    received = table::workAreas().use(spec);
  } catch (const rt::RuntimeError& e) {
    return Refusal{fileName, 0, {}, std::string("Az állomány nem nyitható meg: ") + e.what()};
  }
  table::WorkArea* rec = table::workAreas().area(received);
  try {
    // Memo fields need their memo file.
    for (int p = 1; p <= rec->fieldCount(); ++p) {
      if (rec->fieldDef(p).type == 'M' && !rec->file().hasMemo()) {
        out = Refusal{fileName, 0, rec->fieldName(p), "A memóállomány hiányzik."};
        break;
      }
    }
    // The central twin's layout.
    std::vector<table::FieldDef> central;
    const std::string descName = check.descriptor.empty() ? check.table : check.descriptor;
    if (!out) {
      int carea = 0;
      table::WorkArea* c = selectCentral(descName, &carea);
      if (c) central = c->structure();
    }
    if (!out && !central.empty()) {
      const int n = std::min<int>(static_cast<int>(central.size()), rec->fieldCount());
      for (int p = 1; p <= n && !out; ++p) {
        const table::FieldDef r = rec->fieldDef(p);
        const table::FieldDef& c = central[static_cast<size_t>(p - 1)];
        const bool own = std::find(check.ownConversions.begin(), check.ownConversions.end(), p) != check.ownConversions.end();
        if (p == check.keyField) {
          if (r.type != c.type && !check.keyConvertible)
            out = Refusal{fileName, 0, r.name, "A kulcsmező típusa (" + std::string(1, r.type) + ") eltér a központitól (" + std::string(1, c.type) + ")."};
          else if (check.keyWidthMustAgree && r.len != c.len)
            out = Refusal{fileName, 0, r.name,
                          "A központ és a kirendeltség adatstruktúrája nem egyezik meg,|a 2000 éves átállás az egyik rendszerben nem történt meg.A feldolgozás nem lehetséges !"};
          else if (r.type == c.type && r.type == 'C' && r.len > c.len)
            out = Refusal{fileName, 0, r.name, "A kulcsmező szélessége nagyobb a központinál."};
          continue;
        }
        if (own || check.typesOnly) continue;
        if (r.name != c.name)
          out = Refusal{fileName, 0, r.name, "A " + std::to_string(p) + ". mező neve a központban " + c.name + "."};
        else if (r.type != c.type)
          out = Refusal{fileName, 0, r.name, "A mező típusa (" + std::string(1, r.type) + ") eltér a központitól (" + std::string(1, c.type) + ")."};
      }
    }
    // Every record reads, field by field.
    if (!out) {
      const uint32_t count = rec->lastRec();
      for (uint32_t i = 1; i <= count && !out; ++i) {
        rec->goTo(i);
        for (int p = 1; p <= rec->fieldCount(); ++p) {
          try {
            (void)rec->fieldGet(p);
          } catch (const rt::RuntimeError& e) {
            out = Refusal{fileName, i, rec->fieldName(p), e.what()};
            break;
          }
        }
        if (!out && check.eachRecord) out = check.eachRecord(*rec, i);
      }
    }
  } catch (const rt::RuntimeError& e) {
    out = Refusal{fileName, rec ? rec->recNo() : 0, {}, e.what()};
  }
  table::workAreas().close(received);
  table::workAreas().select(savedArea);
  return out;
}

bool sameKey(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isString() && b.isString()) {
    auto trim = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    return trim(a.asString()) == trim(b.asString());
  }
  if (a.isDate() && b.isDate()) return a.asDate() == b.asDate();
  return a.isNil() && b.isNil();
}

// ---- record merge ------------------------------------------------------------------------------

namespace {

// The central table of a merge and its received twin, open.
struct MergeTables {
  table::WorkArea* central = nullptr;
  table::WorkArea* received = nullptr;
  int receivedArea = 0;
};

// Opens both tables of a merge, the received one on its first record, and starts the counters and
// the progress window.
std::optional<MergeTables> beginMerge(ImportFrame& frame, const std::string& descriptor, const std::string& received,
                                      const std::string& title) {
  MergeTables t;
  int carea = 0;
  t.central = selectCentral(descriptor, &carea);
  if (!t.central) return std::nullopt;
  t.receivedArea = openReceived(frame, received);
  if (!t.receivedArea) return std::nullopt;
  t.received = table::workAreas().area(t.receivedArea);
  t.received->goTop();
  frame.nOlvas = 0;
  frame.nMasolt = 0;
  progressOpen(title, t.receivedArea);
  return t;
}

void endMerge(const MergeTables& t) {
  t.central->flushRecord();
  progressClose();
  table::workAreas().close(t.receivedArea);
}

}  // namespace

bool recordMerge(ImportFrame& frame, const RecordMerge& m) {
  const std::optional<MergeTables> tables = beginMerge(frame, m.descriptor, m.received, m.title);
  if (!tables) return false;
  table::WorkArea* central = tables->central;
  table::WorkArea* received = tables->received;
  bool ok = true;
  // An empty table gives the key field's empty value as its first key.
  if (m.receiptRow > 0) frame.receipt(m.receiptRow, 1) = received->fieldGet(m.keyField);
  frame.nLepes = std::min<int64_t>(std::max<int64_t>(received->lastRec() / 200, 5), 10);
  const int copies = copyCount(*central, *received);
  while (!received->eof()) {
    RecordContext ctx{frame, *central, *received, Value(), received->deleted(), false, copies};
    const Value rawKey = received->fieldGet(m.keyField);
    ctx.key = m.keyOf ? m.keyOf(ctx, rawKey) : rawKey;
    beforeWrite(m.received, received->recNo());
    if (m.ownRule) {
      m.ownRule(ctx);
    } else {
      const bool found = central->seek(ctx.key, false);
      if (!found || appendedByStoppedRun(frame, *central)) {
        if (!found && !central->append()) {
          ok = false;
          break;
        }
        if (found && !lockRecord(*central)) {
          ok = false;
          break;
        }
        ctx.appended = true;
        for (int p = 1; p <= copies; ++p) {
          if (p == m.keyField) central->fieldPut(p, ctx.key);
          else if (!m.copies || m.copies(ctx, p)) central->fieldPut(p, received->fieldGet(p));
        }
        if (m.onAppend) m.onAppend(ctx);
        if (ctx.receivedDeleted) central->deleteRecord();
        else if (central->deleted()) central->recall();
        unlockRecord(*central);
        ++frame.nMasolt;
      } else {
        if (m.onExisting) m.onExisting(ctx);
        if (central->deleted() != ctx.receivedDeleted) {
          const bool recall = !ctx.receivedDeleted;
          if (!lockRecord(*central)) {
            ok = false;
            break;
          }
          if (!recall) central->deleteRecord();
          else if (!m.mayRecall || m.mayRecall(ctx)) central->recall();
          unlockRecord(*central);
        }
      }
    }
    if (frame.nOlvas % frame.nLepes == 0) progressShow(frame.nOlvas + 1, frame.nMasolt);
    ++frame.nOlvas;
    if (m.receiptRow > 0) frame.receipt(m.receiptRow, 2) = rawKey;
    received->skip(1);
  }
  endMerge(*tables);
  return ok;
}

// ---- document-group merge ----------------------------------------------------------------------

bool groupMerge(ImportFrame& frame, const GroupMerge& m) {
  const std::optional<MergeTables> tables = beginMerge(frame, m.descriptor, m.received, m.title);
  if (!tables) return false;
  table::WorkArea* central = tables->central;
  table::WorkArea* received = tables->received;
  bool ok = true;
  const int copies = copyCount(*central, *received);
  const int rfields = received->fieldCount();
  auto keyOf = [&](const Value& v) { return m.keyOf ? m.keyOf(v) : v; };
  while (!received->eof() && ok) {
    GroupContext ctx{frame, *central, *received, Value(), copies};
    const Value rawKey = received->fieldGet(1);
    ctx.key = keyOf(rawKey);
    std::vector<std::vector<Value>> rows;
    while (!received->eof() && sameKey(received->fieldGet(1), rawKey)) {
      std::vector<Value> row;
      row.reserve(static_cast<size_t>(rfields) + 1);
      for (int p = 1; p <= rfields; ++p) row.push_back(received->fieldGet(p));
      row.push_back(Value(received->deleted()));
      if (m.onRow) m.onRow(ctx, row);
      rows.push_back(std::move(row));
      ++frame.nOlvas;
      received->skip(1);
    }
    beforeWrite(m.received, received->recNo());
    auto writeRow = [&](const std::vector<Value>& row) {
      for (int p = 1; p <= copies; ++p) central->fieldPut(p, row[static_cast<size_t>(p - 1)]);
      if (m.afterWrite) m.afterWrite(ctx, row);
    };
    const bool found = central->seek(ctx.key, false);
    if (!found) {
      for (const auto& row : rows) {
        if (!central->append()) {
          ok = false;
          break;
        }
        writeRow(row);
        if (row.back().asLogical()) central->deleteRecord();
        unlockRecord(*central);
      }
      ++frame.nMasolt;
    } else {
      const bool overwrite = !m.overwriteExisting || m.overwriteExisting(ctx);
      const bool recallOk = !m.recallExisting || m.recallExisting(ctx);
      bool onDocument = true;
      for (const auto& row : rows) {
        const bool del = row.back().asLogical();
        onDocument = onDocument && !central->eof() && sameKey(central->fieldGet(1), ctx.key);
        if (onDocument) {
          const bool fresh = appendedByStoppedRun(frame, *central);
          if (!lockRecord(*central)) {
            ok = false;
            break;
          }
          if (overwrite || fresh) writeRow(row);
          if (del) central->deleteRecord();
          else if (central->deleted() && (recallOk || fresh)) central->recall();
          unlockRecord(*central);
          central->skip(1);
        } else {
          if (!central->append()) {
            ok = false;
            break;
          }
          writeRow(row);
          if (del) central->deleteRecord();
          unlockRecord(*central);
        }
      }
    }
    progressShow(frame.nOlvas, frame.nMasolt);
  }
  endMerge(*tables);
  return ok;
}

// ---- the run: check, lock, journal, write -------------------------------------------------------

namespace {

constexpr const char* kJournalPrefix = "BRIMP_";
constexpr const char* kJournalTmp = ".BRIMP_tmp_";

bool isImportJournal(const std::string& name) {
  return name.rfind(kJournalPrefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".JRN";
}

std::string escapeText(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '\\') r += "\\\\";
    else if (c == '\n') r += "\\n";
    else r += c;
  }
  return r;
}
std::string unescapeText(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      r += s[i + 1] == 'n' ? '\n' : s[i + 1];
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::string valueLine(const Value& v) {
  if (v.isLogical()) return std::string("L") + (v.asLogical() ? "T" : "F");
  if (v.isNumeric()) {
    char b[64];
    std::snprintf(b, sizeof b, "N%d:%.17g", v.decimals(), v.asNumber());
    return b;
  }
  if (v.isString()) return "C" + escapeText(v.asString());
  if (v.isDate()) return "D" + v.asDate().dtos();
  return "U";
}
Value lineValue(const std::string& s) {
  if (s.empty()) return Value();
  switch (s[0]) {
    case 'L': return Value(s.size() > 1 && s[1] == 'T');
    case 'N': {
      const auto colon = s.find(':');
      const int dec = std::atoi(s.substr(1, colon - 1).c_str());
      return Value(std::strtod(s.c_str() + colon + 1, nullptr), dec);
    }
    case 'C': return Value(unescapeText(s.substr(1)));
    case 'D': return Value(rt::Date::stod(s.substr(1)));
    default: return Value();
  }
}

std::string serialize(const ImportFrame& f, const std::vector<const ImportSection*>& secs) {
  std::ostringstream o;
  o << "dir=" << escapeText(f.cFogadDir) << "\n";
  o << "azon=" << escapeText(f.cAzon) << "\n";
  o << "kirtelep=" << f.nKirTelep << "\ntelepkod=" << f.nTelepkod << "\n";
  o << "flags=" << f.lRazun << f.lFelulir << f.lTetotKp << f.lBik << f.restricted << "\n";
  for (const auto* s : secs) o << "section=" << s->name << "\n";
  for (const auto& [t, n] : f.appendedFrom) o << "from=" << t << "=" << n << "\n";
  for (const auto& [k, v] : f.values) o << "value=" << k << "=" << valueLine(v) << "\n";
  return o.str();
}

void deserialize(const std::string& text, ImportFrame& f, std::vector<std::string>& secs) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    if (k == "dir") f.cFogadDir = unescapeText(v);
    else if (k == "azon") f.cAzon = unescapeText(v);
    else if (k == "kirtelep") f.nKirTelep = std::atoi(v.c_str());
    else if (k == "telepkod") f.nTelepkod = std::atoi(v.c_str());
    else if (k == "flags" && v.size() >= 5) {
      f.lRazun = v[0] == '1';
      f.lFelulir = v[1] == '1';
      f.lTetotKp = v[2] == '1';
      f.lBik = v[3] == '1';
      f.restricted = v[4] == '1';
    } else if (k == "section") secs.push_back(v);
    else if (k == "from" || k == "value") {
      const auto eq2 = v.find('=');
      if (eq2 == std::string::npos) continue;
      if (k == "from") f.appendedFrom[v.substr(0, eq2)] = static_cast<uint32_t>(std::strtoul(v.c_str() + eq2 + 1, nullptr, 10));
      else f.values[v.substr(0, eq2)] = lineValue(v.substr(eq2 + 1));
    }
  }
}

// The file locks of every touched central table, taken before the first write.
class CentralLocks {
 public:
  ~CentralLocks() { release(); }
  std::optional<Refusal> take(const std::vector<std::string>& descriptors) {
    for (const auto& d : descriptors) {
      int area = 0;
      table::WorkArea* a = selectCentral(d, &area);
      if (!a) return Refusal{upper(d) + ".DBF", 0, {}, "A központi állomány nem nyitható meg."};
      const bool locked =
          a->file().fileLocked() || util::waitForLock([&] { return a->flock(); }, {900, 100, false, Value(a->number()), DBIO_FLOCK});
      if (!locked) {
        release();
        return Refusal{upper(d) + ".DBF", 0, {}, "Az állományt egy másik munkaállomás használja, semmi sem íródott."};
      }
      areas_.push_back(area);
    }
    return std::nullopt;
  }
  void release() {
    for (int area : areas_) {
      if (table::WorkArea* a = table::workAreas().area(area)) {
        a->flushRecord();
        a->commit();
        a->unlockAll();
      }
    }
    areas_.clear();
  }

 private:
  std::vector<int> areas_;
};

std::vector<std::string> touchedTables(const ImportFrame& frame, const std::vector<const ImportSection*>& secs) {
  std::vector<std::string> all;
  for (const auto* s : secs) {
    if (!s->touches) continue;
    for (auto& t : s->touches(frame)) {
      const std::string u = upper(t);
      if (descriptorOf(u).isArray() && std::find(all.begin(), all.end(), u) == all.end()) all.push_back(u);
    }
  }
  std::sort(all.begin(), all.end());  // one order on every station
  return all;
}

// Copies the checked received files into a folder of the data directory that the journal
// names: what the finish reads.
bool keepReceived(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  if (!fs::create_directories(to, ec) && ec) return false;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    if (!e.is_regular_file()) continue;
    const fs::path copy = fs::path(to) / e.path().filename();
    fs::copy_file(e.path(), copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // With the received file's time: a finish compares the stock-taking files as the run did.
    fs::last_write_time(copy, fs::last_write_time(e.path(), ec), ec);
  }
  return true;
}

bool writeSections(ImportFrame& frame, const std::vector<const ImportSection*>& secs) {
  for (const auto* s : secs) {
    if (s->write && !s->write(frame)) return false;
  }
  return true;
}

std::string journalDirFor(const std::string& journalName) {
  return journal::dataDir() + "/" + journalName.substr(0, journalName.size() - 4) + ".DIR/";
}

std::atomic<int> g_runSerial{0};

}  // namespace

bool runSections(ImportFrame& frame, const std::vector<const ImportSection*>& all, Refusal* refusal) {
  std::vector<const ImportSection*> secs;
  for (const auto* s : all) {
    if (s && (!s->applies || s->applies(frame))) secs.push_back(s);
  }
  // 1. Everything received is read whole and checked.
  for (const auto* s : secs) {
    if (!s->check) continue;
    if (auto r = s->check(frame)) {
      if (refusal) *refusal = *r;
      return false;
    }
  }
  // 2. The central tables, all locked first.
  CentralLocks locks;
  if (auto r = locks.take(touchedTables(frame, secs))) {
    if (refusal) *refusal = *r;
    return false;
  }
  for (const auto& t : touchedTables(frame, secs)) {
    int area = 0;
    if (table::WorkArea* a = selectCentral(t, &area)) frame.appendedFrom[upper(a->alias())] = a->lastRec();
  }
  // 3. The journal, with the received tables kept beside it.
  const std::string name = std::string(kJournalPrefix) + journal::stationPart() + "_" + std::to_string(++g_runSerial) + ".JRN";
  const std::string keep = journalDirFor(name);
  if (!keepReceived(frame.cFogadDir, keep)) {
    if (refusal) *refusal = Refusal{"", 0, {}, "Az adatkönyvtárba nem írható a feldolgozás naplója."};
    return false;
  }
  ImportFrame kept = frame;
  kept.cFogadDir = keep;
  const std::string path = journal::dataDir() + "/" + name;
  const int fd = journal::placeJournal(journal::dataDir(), kJournalTmp, path, serialize(kept, secs));
  if (fd < 0) {
    std::error_code ec;
    fs::remove_all(keep, ec);
    if (refusal) *refusal = Refusal{"", 0, {}, "Az adatkönyvtárba nem írható a feldolgozás naplója."};
    return false;
  }
  // 4. The writes.
  const bool ok = writeSections(frame, secs);
  locks.release();
  if (ok) {
    ::unlink(path.c_str());
    ::close(fd);
    std::error_code ec;
    fs::remove_all(keep, ec);
  } else {
    ::close(fd);  // left for the next run
  }
  return ok;
}

int finishStoppedImports() {
  const std::string dir = journal::dataDir();
  int finished = 0;
  for (const auto& path : journal::journalsIn(dir, isImportJournal, kJournalTmp)) {
    const int fd = journal::takeOrphan(path);
    if (fd < 0) continue;
    std::string text;
    {
      std::ifstream in(path);
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
    ImportFrame frame;
    std::vector<std::string> names;
    deserialize(text, frame, names);
    frame.finishing = true;
    rt::ShowDeletedScope showDeleted(true);
    rt::PrivateScope privates;
    privates.declare("nTelepkod", Value(frame.nTelepkod));
    std::vector<const ImportSection*> secs;
    bool complete = true;
    for (const auto& n : names) {
      const ImportSection* s = importSection(n);
      if (!s) complete = false;
      else secs.push_back(s);
    }
    bool ok = false;
    if (complete) {
      CentralLocks locks;
      if (!locks.take(touchedTables(frame, secs))) ok = writeSections(frame, secs);
    }
    table::workAreas().closeAll();
    if (ok) {
      const std::string fileName = fs::path(path).filename().string();
      ::unlink(path.c_str());
      std::error_code ec;
      fs::remove_all(journalDirFor(fileName), ec);
      ++finished;
      const Value row = util::callIfExists("FLDNAPLOZ", {Value("Kirendeltség " + frame.cAzon + ": a megszakadt adatösszemásolás befejezve")});
      if (row.isNumeric()) util::callIfExists("FLDNAPLOZ", {row});
    }
    ::close(fd);
  }
  return finished;
}

namespace import_detail {
void setWriteHook(std::function<void(const std::string&, int64_t)> hook) { writeHook() = std::move(hook); }
void beforeWrite(const std::string& section, int64_t record) {
  if (writeHook()) writeHook()(section, record);
}
int journalCount() {
  return static_cast<int>(journal::journalsIn(journal::dataDir(), isImportJournal, kJournalTmp).size());
}
}  // namespace import_detail

}  // namespace vab::branch
