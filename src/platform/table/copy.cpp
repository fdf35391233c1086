// Table-to-table operations: create from a structure, COPY TO, APPEND FROM, restructure.
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/table/table.h"

namespace vab::table {

using rt::Value;

void createTable(const std::string& path, const std::vector<FieldDef>& fields, std::optional<Engine> engine) {
  std::string p = resolveFileName(path, ".DBF");
  DbfFile::create(p, fields, engine.value_or(defaultEngine()));
}

std::vector<FieldDef> structureFromArray(const Value& array) {
  if (!array.isArray()) rt::argError("DBCREATE", {array});
  std::vector<FieldDef> out;
  for (const Value& row : array.asArray()->items) {
    if (!row.isArray() || row.asArray()->size() < 2) rt::argError("DBCREATE", {row});
    const auto& r = *row.asArray();
    FieldDef f;
    f.name = r.at(1).stringOr("");
    std::string type = r.at(2).stringOr("");
    f.type = type.empty() ? '?' : type[0];
    f.len = r.size() >= 3 ? static_cast<int>(r.at(3).numberOr(0)) : 0;
    f.dec = r.size() >= 4 ? static_cast<int>(r.at(4).numberOr(0)) : 0;
    out.push_back(f);
  }
  return out;
}

Value structureToArray(const std::vector<FieldDef>& fields) {
  std::vector<Value> rows;
  for (const FieldDef& f : fields)
    rows.push_back(Value::array({Value(f.name), Value(std::string(1, f.type)), Value(f.len), Value(f.dec)}));
  return Value::array(std::move(rows));
}

namespace {
std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string trimBoth(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : trimRight(s.substr(a));
}

// A value carried into a field of another type; nullopt leaves the field blank.
std::optional<Value> convertFor(const Value& v, const FieldDef& to) {
  switch (to.type) {
    case 'C':
    case 'M':
      if (v.isString()) return to.type == 'M' ? Value(trimRight(v.asString())) : v;
      if (v.isNumeric()) {
        return Value(rt::fixedText(v.asNumber(), v.decimals()));
      }
      if (v.isDate()) return Value(v.asDate().dtos());
      if (v.isLogical()) return Value(v.asLogical() ? "T" : "F");
      return std::nullopt;
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
      if (v.isNumeric()) return v;
      if (v.isString()) return Value(rt::parseNumber(trimBoth(v.asString())), to.dec);
      return std::nullopt;
    case 'D':
      if (v.isDate()) return v;
      if (v.isString()) return Value(rt::Date::stod(trimBoth(v.asString())));
      return std::nullopt;
    case 'L':
      if (v.isLogical()) return v;
      if (v.isString()) {
        std::string s = trimBoth(v.asString());
        return Value(!s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y'));
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Field pairs (source 0-based, target 0-based) by name.
std::vector<std::pair<int, int>> matchFields(const DbfFile& from, const DbfFile& to) {
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i < to.fields().size(); ++i) {
    int j = from.fieldIndex(to.fields()[i].name);
    if (j >= 0) out.emplace_back(j, static_cast<int>(i));
  }
  return out;
}

// Copies one record's values; numbers too wide for the target are refused (error), texts cut.
void copyRecord(DbfFile& from, const uint8_t* src, DbfFile& to, uint8_t* dst,
                const std::vector<std::pair<int, int>>& pairs) {
  to.blankRecord(dst);
  dst[0] = src[0];  // deletion mark
  for (auto [s, d] : pairs) {
    const auto& fs = from.fields()[static_cast<size_t>(s)];
    const auto& fd = to.fields()[static_cast<size_t>(d)];
    Value v = from.getField(src, s);
    if (fs.type == fd.type) {
      if (fd.type == 'M' && v.asString().empty()) continue;
      to.putField(dst, d, v);
      continue;
    }
    if (auto c = convertFor(v, fd)) to.putField(dst, d, *c);
  }
}

bool truthy(const Value& v) { return !v.isLogical() || v.asLogical(); }

// Walks the visible records of `area` in its order within the COPY scope.
template <class Fn>
uint32_t walkScope(WorkArea& area, const CopySpec& spec, Fn&& each) {
  bool fromCurrent = spec.rest || spec.next > 0 || spec.whileCond;
  if (!fromCurrent) area.goTop();
  uint32_t n = 0;
  int64_t left = spec.next;
  while (!area.eof()) {
    if (spec.whileCond && !truthy(area.evalHere(spec.whileCond))) break;
    if (!spec.forCond || truthy(area.evalHere(spec.forCond))) {
      each();
      ++n;
    }
    if (spec.next > 0 && --left == 0) break;
    area.skip(1);
  }
  return n;
}
}  // namespace

uint32_t copyTo(WorkArea& from, const CopySpec& spec) {
  from.flushRecord();
  std::vector<FieldDef> fields;
  if (spec.fields.empty()) {
    fields = from.structure();
  } else {
    for (const std::string& name : spec.fields) {
      int pos = from.fieldPos(name);
      if (pos == 0) rt::throwError(rt::makeError(rt::EG_NOVAR, "COPY TO", "Field does not exist: " + name, {Value(name)}));
      fields.push_back(from.structure()[static_cast<size_t>(pos - 1)]);
    }
  }
  Engine engine = spec.engine.value_or(from.engine());
  std::string path = resolveFileName(spec.path, ".DBF");
  DbfFile::create(path, fields, engine);
  bool shared = false;
  auto to = DbfFile::open(path, engine, true, false, &shared);
  if (!to) rt::throwError(rt::makeError(rt::EG_SHARED, "COPY TO", "Target table in use", {Value(path)}));
  auto pairs = matchFields(from.file(), *to);
  std::vector<uint8_t> src(static_cast<size_t>(from.file().recordLen()));
  std::vector<uint8_t> dst(static_cast<size_t>(to->recordLen()));
  uint32_t n = walkScope(from, spec, [&] {
    from.file().readRecord(from.recNo(), src.data());
    copyRecord(from.file(), src.data(), *to, dst.data(), pairs);
    to->appendRecord(dst.data());
  });
  to->flush();
  return n;
}

uint32_t appendFrom(WorkArea& into, const CopySpec& spec) {
  if (into.readOnly()) rt::throwError(rt::makeError(rt::EG_READONLY, "APPEND FROM", "Table is read-only"));
  into.flushRecord();
  WorkAreas& w = workAreas();
  int back = w.current();
  OpenSpec os;
  os.file = spec.path;
  os.alias = "__APPFROM" + std::to_string(w.freeArea());
  os.readOnly = true;
  os.engine = spec.engine.value_or(into.engine());
  int srcArea = w.use(os);
  if (srcArea == 0) {
    w.select(back);
    rt::throwError(rt::makeError(rt::EG_SHARED, "APPEND FROM", "Source table in use", {Value(spec.path)}));
  }
  uint32_t n = 0;
  try {
    WorkArea& src = *w.area(srcArea);
    auto pairs = matchFields(src.file(), into.file());
    std::vector<uint8_t> rec(static_cast<size_t>(src.file().recordLen()));
    CopySpec scope = spec;
    scope.rest = false;
    n = walkScope(src, scope, [&] {
      src.file().readRecord(src.recNo(), rec.data());
      if (!into.append()) rt::throwError(rt::makeError(rt::EG_APPENDLOCK, "APPEND FROM", "Append lock failed"));
      for (auto [s, d] : pairs) {
        const auto& fd = into.file().fields()[static_cast<size_t>(d)];
        Value v = src.file().getField(rec.data(), s);
        if (auto c = src.file().fields()[static_cast<size_t>(s)].type == fd.type ? std::optional<Value>(v)
                                                                                : convertFor(v, fd))
          into.fieldPut(d + 1, *c);
      }
      if (rec[0] == '*') into.deleteRecord();
      into.flushRecord();
    });
  } catch (...) {
    w.close(srcArea);
    w.select(back);
    throw;
  }
  w.close(srcArea);
  w.select(back);
  return n;
}

void restructure(const std::string& path0, const std::vector<FieldDef>& fields, std::optional<Engine> engine0) {
  std::string path = resolveFileName(path0, ".DBF");
  bool shared = false;
  auto from = DbfFile::open(path, engine0.value_or(defaultEngine()), true, false, &shared);
  if (!from) rt::throwError(rt::makeError(rt::EG_SHARED, "restructure", "Table in use", {Value(path)}));
  // Without an engine named, the table keeps its family (FoxPro tables stay FoxPro tables).
  uint8_t v = from->version();
  bool fox = v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB;
  Engine engine = engine0.value_or(fox ? Engine::FoxCdx : Engine::DbfNtx);
  std::string stem = path.substr(0, path.rfind('.'));
  std::string tmpStem = stem + "_rs" + std::to_string(::getpid());
  std::string tmp = tmpStem + path.substr(path.rfind('.'));
  DbfFile::create(tmp, fields, engine);
  // Swap the files: memo first, then the table (a table without memo fields drops its memo).
  bool hasMemo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) {
    return f.type == 'M' || f.type == 'm';
  });
  bool lower = path.size() >= 4 && std::islower(static_cast<unsigned char>(path[path.size() - 3]));
  auto memoExt = [lower](bool fpt) { return fpt ? (lower ? ".fpt" : ".FPT") : (lower ? ".dbt" : ".DBT"); };
  std::string ext = memoExt(engine == Engine::FoxCdx);
  std::string oldExt = memoExt(fox);
  bool swapping = false;
  try {
    // The new table stays open (exclusively) through the swap: its hold and the old table's keep
    // every other station out until both files are in place, and a process killed between the
    // renames leaves a note that the next open finishes.
    auto to = DbfFile::open(tmp, engine, true, false, &shared);
    if (!to) rt::throwError(rt::makeError(rt::EG_SHARED, "restructure", "Table in use", {Value(tmp)}));
    auto pairs = matchFields(*from, *to);
    std::vector<uint8_t> src(static_cast<size_t>(from->recordLen()));
    std::vector<uint8_t> dst(static_cast<size_t>(to->recordLen()));
    uint32_t n = from->refreshCount();
    for (uint32_t r = 1; r <= n; ++r) {
      from->readRecord(r, src.data());
      copyRecord(*from, src.data(), *to, dst.data(), pairs);
      to->appendRecord(dst.data());
    }
    to->flush();
    swapping = true;  // from here on replaceWith() cleans up after itself
    from->replaceWith(tmp, hasMemo ? tmpStem + ext : std::string(), stem + ext);
  } catch (...) {
    if (!swapping) {
      ::unlink(tmp.c_str());
      ::unlink((tmpStem + ext).c_str());
    }
    throw;
  }
  from.reset();
  if (!hasMemo) ::unlink((stem + ext).c_str());
  if (!hasMemo || oldExt != ext) ::unlink((stem + oldExt).c_str());
}

}  // namespace vab::table
