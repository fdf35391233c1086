// Bringing a table up to a newer structure: wider text or number fields, more decimals, fields
// added anywhere, memo fields kept. A structure that would cut or lose a stored value is
// refused, naming the table, the field and the record, and the table is left as it is.
//
// The table is taken exclusively and stays held until its new file is in place. Its structure is
// read again under that hold (another workstation may have converted it meanwhile). Each record
// goes field by field, deletion mark and memo references included, into a uniquely named work
// copy, new fields blank; the copy is read back and compared with the table, then copied
// beside the table and put in its place in one rename. The memo file is not rewritten (the
// records point at the same blocks), so the rename is the only step a reader sees: a crash at
// any point leaves the old or the new table whole. The indexes are rebuilt afterwards.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;

namespace {

std::function<void(int)>& convertHook() {
  static std::function<void(int)> h;
  return h;
}
void convertStep(int step) {
  if (convertHook()) convertHook()(step);
}

[[noreturn]] void convertError(const std::string& what, const std::string& file) {
  rt::ErrorInfo e = rt::makeError(rt::EG_WRITE, "DBCONV", what, {}, "DBCMD");
  e.fileName = file;
  e.osCode = errno;
  rt::throwError(e);
}

bool sameField(const table::FieldDef& a, const table::FieldDef& b) {
  return rt::upper(a.name) == rt::upper(b.name) && std::toupper(a.type) == std::toupper(b.type) && a.len == b.len &&
         a.dec == b.dec;
}

bool sameStructure(const std::vector<table::FieldDef>& a, const std::vector<table::FieldDef>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!sameField(a[i], b[i])) return false;
  return true;
}

bool blank(const uint8_t* p, int len) {
  for (int i = 0; i < len; ++i)
    if (p[i] != ' ' && p[i] != 0) return false;
  return true;
}

// No value in the field: blanks, or a memo reference to no block.
bool emptyValue(char type, const uint8_t* p, int len) {
  if (std::toupper(type) != 'M') return blank(p, len);
  for (int i = 0; i < len; ++i)
    if (p[i] != ' ' && p[i] != 0 && p[i] != '0') return false;
  return true;
}

bool numeric(char t) { return t == 'N' || t == 'F'; }

// The text of a number in a field of `len` and `dec`; empty when it does not fit.
std::string numberText(double v, int len, int dec) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, v);
  if (n < 0 || n > len) return {};
  return std::string(buf, static_cast<size_t>(n));
}

// How one field of the new structure is filled from the old record.
struct FieldMove {
  int to = 0, toLen = 0, toDec = 0;
  char toType = 'C';
  int from = -1, fromLen = 0, fromDec = 0;  // from < 0: a new field, blank
  char fromType = 'C';
  std::string name;
  bool asText = false;  // a number becoming text: right-aligned in the new width
};

// Fills the new field from the old record; false when its value would be cut or lost.
bool moveField(const FieldMove& m, const uint8_t* src, uint8_t* dst) {
  uint8_t* out = dst + m.to;
  if (m.from < 0) return true;  // blank already
  const uint8_t* in = src + m.from;
  if (m.fromType == m.toType && m.fromLen == m.toLen && m.fromDec == m.toDec) {
    std::memcpy(out, in, static_cast<size_t>(m.toLen));
    return true;
  }
  // An empty value is kept by an empty field of any type (binary fields have no empty form).
  if (std::string_view("CNFDLM").find(m.fromType) != std::string_view::npos && emptyValue(m.fromType, in, m.fromLen)) return true;
  if (m.asText && numeric(m.fromType) && m.toType == 'C') {
    // The number's own digits, right-aligned; one too wide for the field is refused.
    const std::string_view digits = rt::alltrim(std::string_view(reinterpret_cast<const char*>(in), static_cast<size_t>(m.fromLen)));
    if (digits.size() > static_cast<size_t>(m.toLen) || digits.find_first_not_of("0123456789.-+") != std::string_view::npos)
      return false;
    std::memset(out, ' ', static_cast<size_t>(m.toLen));
    std::memcpy(out + (m.toLen - static_cast<int>(digits.size())), digits.data(), digits.size());
    return true;
  }
  if (m.asText && m.fromType == 'C' && numeric(m.toType)) {
    // A numeric text becomes its number; a text that is no number has no value to carry over.
    const std::string text(rt::alltrim(std::string_view(reinterpret_cast<const char*>(in), static_cast<size_t>(m.fromLen))));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || text.find_first_not_of("0123456789.-+") != std::string::npos || end != text.c_str() + text.size())
      return false;
    const std::string now = numberText(v, m.toLen, m.toDec);
    // Too wide, or decimals the field cannot hold.
    if (now.empty() || numberText(std::strtod(now.c_str(), nullptr), 40, 12) != numberText(v, 40, 12)) return false;
    std::memcpy(out, now.data(), now.size());
    return true;
  }
  if (m.fromType == 'C' && m.toType == 'M') return true;  // the text went into the memo file first
  if (m.fromType == 'C' && m.toType == 'C') {
    // Text: the part past the new width must be blank.
    if (m.fromLen > m.toLen && !blank(in + m.toLen, m.fromLen - m.toLen)) return false;
    std::memset(out, ' ', static_cast<size_t>(m.toLen));
    std::memcpy(out, in, static_cast<size_t>(std::min(m.fromLen, m.toLen)));
    return true;
  }
  if (numeric(m.fromType) && numeric(m.toType)) {
    const std::string text(reinterpret_cast<const char*>(in), static_cast<size_t>(m.fromLen));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Something that is not a number (an overflow's asterisks) has no value to carry over.
    if (end == text.c_str() || std::string_view(end).find_first_not_of(' ') != std::string_view::npos) return false;
    const std::string now = numberText(v, m.toLen, m.toDec);
    // Fewer decimals keep the value only when the dropped digits are zeros.
    if (now.empty() || numberText(std::strtod(now.c_str(), nullptr), 40, m.fromDec) != numberText(v, 40, m.fromDec)) return false;
    std::memcpy(out, now.data(), now.size());
    return true;
  }
  return false;  // another type: the value would not survive
}

// The old field a new field is filled from: the one of its name; with `keep`, a field of a name
// the old table lacks takes the old field at its position when the new structure does not name
// that one (a renamed field keeps its values in place).
int sourceOf(const table::DbfFile& from, const table::DbfFile& to, size_t pos, bool keep) {
  const int i = from.fieldIndex(to.fields()[pos].name);
  if (i >= 0 || !keep || pos >= from.fields().size()) return i;
  return to.fieldIndex(from.fields()[pos].name) < 0 ? static_cast<int>(pos) : -1;
}

std::vector<FieldMove> planMoves(const table::DbfFile& from, const table::DbfFile& to, bool keep) {
  std::vector<FieldMove> moves;
  for (size_t pos = 0; pos < to.fields().size(); ++pos) {
    const auto& f = to.fields()[pos];
    FieldMove m;
    m.to = f.offset;
    m.toLen = f.len;
    m.toDec = f.dec;
    m.toType = static_cast<char>(std::toupper(f.type));
    m.name = f.name;
    m.asText = keep;
    const int i = sourceOf(from, to, pos, keep);
    if (i >= 0) {
      const auto& o = from.fields()[static_cast<size_t>(i)];
      m.from = o.offset;
      m.fromLen = o.len;
      m.fromDec = o.dec;
      m.fromType = static_cast<char>(std::toupper(o.type));
    }
    moves.push_back(m);
  }
  return moves;
}

// The fields of the table that the new structure leaves out: each must be empty in every record.
std::vector<const table::DbfFile::FieldInfo*> droppedFields(const table::DbfFile& from, const table::DbfFile& to, bool keep) {
  std::vector<const table::DbfFile::FieldInfo*> out;
  for (size_t pos = 0; pos < from.fields().size(); ++pos) {
    const auto& f = from.fields()[pos];
    if (to.fieldIndex(f.name) >= 0) continue;
    // Taken over in place by a renamed field.
    if (keep && pos < to.fields().size() && sourceOf(from, to, pos, keep) == static_cast<int>(pos)) continue;
    out.push_back(&f);
  }
  return out;
}

// Builds record `r` of the new table into `dst`; on a value that would not survive, names the
// field in `field` and answers false.
struct Fill {
  const ConvertFill* fill = nullptr;
  std::vector<int> offsets;
  std::vector<table::FieldDef> fields;
  // Texts that become memos: per new field (1-based), the memo block of each record's text.
  std::map<int, std::vector<uint32_t>> memoBlocks;
};

void putMemoRef(uint8_t* out, int len, uint32_t block) {
  if (len == 4) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(block >> (8 * i));
    return;
  }
  std::string s = block == 0 ? std::string(static_cast<size_t>(len), ' ') : std::to_string(block);
  if (s.size() < static_cast<size_t>(len)) s.insert(0, static_cast<size_t>(len) - s.size(), ' ');
  std::memcpy(out, s.data(), static_cast<size_t>(len));
}

bool convertRecord(const std::vector<FieldMove>& moves, const std::vector<const table::DbfFile::FieldInfo*>& dropped,
                   const table::DbfFile& to, const uint8_t* src, uint8_t* dst, std::string& field, const Fill& fill,
                   uint32_t recno) {
  to.blankRecord(dst);
  dst[0] = src[0];  // the deletion mark
  for (const auto& m : moves) {
    if (!moveField(m, src, dst)) {
      field = m.name;
      return false;
    }
  }
  for (const auto* f : dropped) {
    if (!emptyValue(f->type, src + f->offset, f->len)) {
      field = f->name;
      return false;
    }
  }
  for (const auto& [field, blocks] : fill.memoBlocks) {
    const size_t i = static_cast<size_t>(field - 1);
    if (recno >= 1 && recno <= blocks.size()) putMemoRef(dst + fill.offsets[i], fill.fields[i].len, blocks[recno - 1]);
  }
  if (fill.fill && *fill.fill) {
    ConvertRecord record(dst, fill.offsets, fill.fields, recno);
    if (!(*fill.fill)(record, field)) return false;
  }
  return true;
}

Fill fillFor(const table::DbfFile& to, const ConvertFill* fill, const std::map<int, std::vector<uint32_t>>& memos) {
  Fill f;
  f.fill = fill;
  f.memoBlocks = memos;
  for (const auto& info : to.fields()) {
    f.offsets.push_back(info.offset);
    f.fields.push_back(info);
  }
  return f;
}

[[noreturn]] void refuse(const std::string& table, const std::string& field, uint32_t recno, const Value& aStruct) {
  rt::throwError(rt::makeError(rt::EG_DATAWIDTH, "DBCONV",
                               "The new structure of " + table + " would not keep the value of field " + field +
                                   " in record " + std::to_string(recno) + "; the table is left as it is",
                               {aStruct}, "DBCMD"));
}

void copyWhole(const std::string& from, const std::string& to) {
  std::string data, err;
  if (!rt::readFile(from, data, &err)) convertError("Cannot read the work copy", from);
  const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) convertError("Cannot write the new table", to);
  const bool ok = rt::writeAll(out, data) && ::fsync(out) == 0;
  ::close(out);
  if (!ok) convertError("Cannot write the new table", to);
}

void removeFile(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

// The memo file that goes with a table file (same stem, the engine's extension, its case).
std::string memoPathOf(const std::string& dbfPath, table::Engine engine) {
  const bool lower = dbfPath.size() >= 4 && std::islower(static_cast<unsigned char>(dbfPath[dbfPath.size() - 3]));
  const char* ext = engine == table::Engine::FoxCdx ? (lower ? ".fpt" : ".FPT") : (lower ? ".dbt" : ".DBT");
  return dbfPath.substr(0, dbfPath.rfind('.')) + ext;
}

// Writes the work copy: each record of `from` in the new structure. A value that would not
// survive refuses the whole conversion (the work copy is removed by the caller).
void writeCopy(table::DbfFile& from, const std::vector<table::FieldDef>& fields, const std::string& path,
               const std::string& table, const Value& aStruct, bool keep, const ConvertFill* fillFn,
               const std::map<int, std::vector<uint32_t>>& memos) {
  const table::Engine engine = from.engine();
  // The copy's own (empty) memo file goes with it: the table keeps its memo file.
  table::DbfFile::create(path, fields, engine);
  bool shared = false;
  auto to = table::DbfFile::open(path, engine, true, false, &shared);
  if (!to) convertError("Cannot write the work copy", path);
  const auto moves = planMoves(from, *to, keep);
  const auto dropped = droppedFields(from, *to, keep);
  const Fill fill = fillFor(*to, fillFn, memos);
  std::vector<uint8_t> src(static_cast<size_t>(from.recordLen()));
  std::vector<uint8_t> dst(static_cast<size_t>(to->recordLen()));
  const uint32_t n = from.refreshCount();
  std::string field;
  for (uint32_t r = 1; r <= n; ++r) {
    from.readRecord(r, src.data());
    if (!convertRecord(moves, dropped, *to, src.data(), dst.data(), field, fill, r)) {
      to.reset();
      refuse(table, field, r, aStruct);
    }
    to->appendRecord(dst.data());
  }
  to->flush();
  to.reset();
  // The code page mark of the table stays.
  uint8_t mark = 0;
  const int in = ::open(from.path().c_str(), O_RDONLY | O_CLOEXEC);
  const bool got = in >= 0 && ::pread(in, &mark, 1, 29) == 1;
  if (in >= 0) ::close(in);
  const int out = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool ok = got && out >= 0 && ::pwrite(out, &mark, 1, 29) == 1 && ::fsync(out) == 0;
  if (out >= 0) ::close(out);
  if (!ok) convertError("Cannot write the work copy", path);
}

// The copy holds the new structure and every record of the table as converted.
bool copyAgrees(table::DbfFile& from, const std::vector<table::FieldDef>& fields, const std::string& path, bool keep,
                const ConvertFill* fillFn, const std::map<int, std::vector<uint32_t>>& memos) {
  bool shared = false;
  auto copy = table::DbfFile::open(path, from.engine(), false, true, &shared);
  if (!copy || copy->fields().size() != fields.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& f = copy->fields()[i];
    if (rt::upper(f.name) != rt::upper(fields[i].name) || f.type != std::toupper(fields[i].type) || f.len != fields[i].len ||
        f.dec != fields[i].dec)
      return false;
  }
  const uint32_t n = from.refreshCount();
  if (copy->refreshCount() != n) return false;
  const auto moves = planMoves(from, *copy, keep);
  const auto dropped = droppedFields(from, *copy, keep);
  const Fill fill = fillFor(*copy, fillFn, memos);
  std::vector<uint8_t> a(static_cast<size_t>(from.recordLen()));
  std::vector<uint8_t> want(static_cast<size_t>(copy->recordLen()));
  std::vector<uint8_t> b(static_cast<size_t>(copy->recordLen()));
  std::string field;
  for (uint32_t r = 1; r <= n; ++r) {
    from.readRecord(r, a.data());
    copy->readRecord(r, b.data());
    if (!convertRecord(moves, dropped, *copy, a.data(), want.data(), field, fill, r)) return false;
    if (std::memcmp(want.data(), b.data(), want.size()) != 0) return false;
  }
  return true;
}

// A text field that becomes a memo: each record's text is written into the table's memo file
// before the copy (blocks no record points at until the new table is in place, so a stop leaves
// the old table as it was); per new field, the block of each record.
std::map<int, std::vector<uint32_t>> textsIntoMemo(table::DbfFile& from, const std::vector<table::FieldDef>& wanted,
                                                   const std::string& tablePath) {
  std::map<int, std::vector<uint32_t>> out;
  std::vector<std::pair<int, const table::DbfFile::FieldInfo*>> texts;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (std::toupper(wanted[i].type) != 'M') continue;
    const int old = from.fieldIndex(wanted[i].name);
    if (old >= 0 && std::toupper(from.fields()[static_cast<size_t>(old)].type) == 'C')
      texts.emplace_back(static_cast<int>(i) + 1, &from.fields()[static_cast<size_t>(old)]);
  }
  if (texts.empty()) return out;
  const bool fpt = from.engine() == table::Engine::FoxCdx;
  const std::string memoPath = memoPathOf(tablePath, from.engine());
  if (!std::filesystem::exists(memoPath)) table::MemoFile::create(memoPath, fpt);
  auto memo = table::MemoFile::open(memoPath, fpt, false);
  if (!memo) convertError("Cannot write the memo file", memoPath);
  const uint32_t n = from.refreshCount();
  std::vector<uint8_t> rec(static_cast<size_t>(from.recordLen()));
  for (const auto& t : texts) out[t.first].assign(n, 0);
  for (uint32_t r = 1; r <= n; ++r) {
    from.readRecord(r, rec.data());
    for (const auto& [field, info] : texts) {
      const std::string_view text = rt::rtrim(std::string_view(reinterpret_cast<const char*>(rec.data() + info->offset), static_cast<size_t>(info->len)));
      if (!text.empty()) out[field][r - 1] = memo->write(text);
    }
  }
  return out;
}

}  // namespace

std::string ConvertRecord::raw(int field) const {
  const size_t i = static_cast<size_t>(field - 1);
  if (field < 1 || i >= fields_.size()) return {};
  return std::string(reinterpret_cast<const char*>(record_ + offsets_[i]), static_cast<size_t>(fields_[i].len));
}

bool ConvertRecord::setRaw(int field, std::string_view text) {
  const size_t i = static_cast<size_t>(field - 1);
  if (field < 1 || i >= fields_.size() || text.size() > static_cast<size_t>(fields_[i].len)) return false;
  uint8_t* out = record_ + offsets_[i];
  std::memset(out, ' ', static_cast<size_t>(fields_[i].len));
  std::memcpy(out, text.data(), text.size());
  return true;
}

bool DBCONV(const Value& aDBase, const Value& aStruct, bool lKonv) { return DBCONV(aDBase, aStruct, lKonv, ConvertFill()); }

namespace {
bool convertTable(const Value& aDBase, const Value* aStruct, bool lKonv, const ConvertFill& fillFn);
}

bool DBCONV(const Value& aDBase, const Value& aStruct, bool lKonv, const ConvertFill& fillFn) {
  VAB_PROC("DBCONV");
  return convertTable(aDBase, &aStruct, lKonv, fillFn);
}

bool rewriteTable(const Value& aDBase, const ConvertFill& fill) {
  VAB_PROC("DBCONV");
  return convertTable(aDBase, nullptr, false, fill);
}

namespace {
bool convertTable(const Value& aDBase, const Value* structArg, bool lKonv, const ConvertFill& fillFn) {
  TableDesc d(aDBase);
  DB_IO(aDBase, DBIO_CLOSE);
  // Held open elsewhere: the access layer's box names the table; the next start tries again.
  if (!DB_IO(aDBase, DBIO_OPEN_EXCLUSIVE)) return false;
  auto& areas = table::workAreas();
  table::WorkArea* wa = areas.area(areas.areaOf(d.alias()));
  if (!wa) return false;
  struct Close {
    const Value& d;
    ~Close() { DB_IO(d, DBIO_CLOSE); }
  } close{aDBase};

  table::DbfFile& from = wa->file();
  const std::vector<table::FieldDef> now = wa->structure();
  // Without a structure the table is copied as it is, through the fill.
  const std::vector<table::FieldDef> wanted = structArg ? table::structureFromArray(*structArg) : now;
  const Value aStruct = structArg ? *structArg : table::structureToArray(now);
  if (structArg && sameStructure(now, wanted)) return true;  // converted meanwhile

  const std::string tablePath = from.path();
  const std::string dir = std::filesystem::path(tablePath).parent_path().string();
  std::string work = rt::createWorkFile("DBCONV", ".DBF");
  std::string fresh;
  try {
    const ConvertFill* fill = fillFn ? &fillFn : nullptr;
    const std::map<int, std::vector<uint32_t>> memos = textsIntoMemo(from, wanted, tablePath);
    writeCopy(from, wanted, work, d.file(), aStruct, lKonv, fill, memos);
    if (!copyAgrees(from, wanted, work, lKonv, fill, memos)) convertError("The work copy does not hold every record", work);
    convertStep(1);
    fresh = rt::createUniqueFile(dir, "DBCONV", ".TMP");
    copyWhole(work, fresh);
    convertStep(2);
  } catch (...) {
    removeFile(work);
    removeFile(memoPathOf(work, from.engine()));
    removeFile(fresh);
    throw;
  }
  removeFile(work);
  removeFile(memoPathOf(work, from.engine()));
  // A first memo field needs its (empty) memo file before the table points at it.
  bool memo = false;
  for (const auto& f : wanted) memo = memo || std::toupper(f.type) == 'M';
  const std::string memoPath = memoPathOf(tablePath, from.engine());
  if (memo && !from.hasMemo() && !std::filesystem::exists(memoPath))
    table::MemoFile::create(memoPath, from.engine() == table::Engine::FoxCdx);
  rt::syncDir(dir);
  if (::rename(fresh.c_str(), tablePath.c_str()) != 0) {
    removeFile(fresh);
    convertError("Cannot replace the table", tablePath);
  }
  rt::syncDir(dir);
  convertStep(3);
  const table::Engine engine = from.engine();
  DB_IO(aDBase, DBIO_CLOSE);
  // The indexes again from the new file, when nobody has opened it meanwhile (their keys and
  // record numbers are sound as they are, so no box asks for the table).
  table::OpenSpec os;
  os.file = tablePath;
  os.alias = d.alias();
  os.shared = false;
  os.engine = engine;
  if (areas.use(os) != 0) {
    d.setLockFlag(true);
    if (DBOPENIND(aDBase, Value(1), Value(true))) convertStep(4);
  }
  return true;
}
}  // namespace

namespace engine_detail {
void setConvertStepHook(std::function<void(int)> hook) { convertHook() = std::move(hook); }
}  // namespace engine_detail

VAB_REGISTER(db_convert) {
  // The third argument (kept by callers of older tables) selects nothing here; a true fourth
  // only changes a field's type, its name kept: numbers become text and numeric texts numbers
  // (see DBCONV), and renamed fields keep their values.
  rt::registerFunction(
      "DBCONV", [](rt::Args a) { return Value(DBCONV(a[1], a[2], a[4].isLogical() && a[4].asLogical())); }, 2, 4);
}

}  // namespace vab
