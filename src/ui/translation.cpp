#include "ui/translation.h"

#include <algorithm>
#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab {
namespace {

using rt::Value;

Value transDescriptor() {
  const Value titles = Value::array({Value("Filenév"), Value("Index1"), Value("Index2"), Value("Eredeti"),
                                     Value("Idegen"), Value("Eredeti"), Value("Idegen")});
  IndexSpec byFile;
  byFile.name = "TRANSDBF";
  byFile.key = "FILENEV";
  byFile.title = Value("");
  IndexSpec byText;
  byText.name = "TRANSDBI";
  // FILENEV followed by the two position numbers, each right-aligned in 3.
  byText.key = "FILENEV+Str(INDEX1,3)+Str(INDEX2,3)";
  byText.title = Value("");
  return makeDescriptor(TableHead{"TRANSDBF", "Fordító állomány", false, {}}, titles, titles, {byFile, byText});
}

void createTransTable() {
  const std::string dir = rt::taskDataDir();
  if (rt::findInDir(dir, "TRANSDBF.DBF")) return;
  std::vector<table::FieldDef> fields = {
      {"FILENEV", 'C', 8, 0},   {"INDEX1", 'N', 3, 0},  {"INDEX2", 'N', 3, 0},  {"EREDETI", 'C', 30, 0},
      {"FORDIT", 'C', 30, 0},   {"EREDETI1", 'C', 30, 0}, {"FORDIT1", 'C', 30, 0}, {"EREDETI2", 'C', 80, 0},
      {"FORDIT2", 'C', 80, 0},
  };
  // The three further columns belong to this edition's program code.
  if (util::callIfExists("PROGNEV").stringOr("") == "VAB")
    for (const table::FieldDef& f : {table::FieldDef{"FORDITA", 'C', 30, 0}, table::FieldDef{"FORDIT1A", 'C', 30, 0},
                                     table::FieldDef{"FORDIT2A", 'C', 80, 0}})
      fields.push_back(f);
  table::createTable((std::filesystem::path(dir) / "TRANSDBF.DBF").string(), fields);
}

const Value& elem(const Value& a, int64_t n) {
  static const Value nil;
  return a.isArray() && n >= 1 && n <= static_cast<int64_t>(a.asArray()->size()) ? a.asArray()->at(n) : nil;
}

struct Walk {
  Value trans;       // the translation table's descriptor
  int transArea = 0;
  bool collect;      // DBFLSTSAV1: append rows; else DBFLSTSAVI: fill the translations
  size_t fileWidth = 8;

  table::WorkArea& transWa() { return *table::workAreas().area(transArea); }

  void append(const std::string& file, int i1, int i2) {
    table::workAreas().select(transArea);
    if (!DB_IO(trans, DBIO_APPEND)) rt::breakSequence();
    auto& wa = transWa();
    wa.fieldPut("FILENEV", Value(file));
    wa.fieldPut("INDEX1", Value(i1));
    wa.fieldPut("INDEX2", Value(i2));
  }
  bool seek(const std::string& file, int i1, int i2) {
    table::workAreas().select(transArea);
    const std::string key = rt::padr(file, fileWidth) + rt::str(i1, 3) + rt::str(i2, 3);
    return transWa().seek(Value(key));
  }
  void put(const char* field, const Value& v) {
    if (v.isString() && !rt::isEmpty(v)) transWa().fieldPut(field, v);
  }

  // The rows of one table: its title, each field that has both a title and a heading slot,
  // each sort order.
  void treat(const Value& desc) {
    TableDesc d(desc);
    const std::string file = d.file();
    const Value& titles = elem(desc, 2);
    const Value& heads = elem(desc, 3);
    const int64_t fields = std::min(titles.asArray()->size(), heads.asArray()->size());
    if (collect) {
      append(file, 1, 3);
      transWa().fieldPut("EREDETI", Value(d.title()));
      for (int64_t k = 1; k <= fields; ++k) {
        append(file, 0, static_cast<int>(k));
        put("EREDETI", elem(titles, k));
        put("EREDETI1", elem(heads, k));
      }
      for (int k = 4; k <= static_cast<int>(d.array().size()); ++k) {
        append(file, k, 3);
        put("EREDETI", elem(elem(desc, k), 3));
      }
    } else {
      if (seek(file, 1, 3)) transWa().fieldPut("FORDIT", Value(d.title()));
      for (int64_t k = 1; k <= fields; ++k)
        if (seek(file, 0, static_cast<int>(k))) {
          put("FORDIT", elem(titles, k));
          put("FORDIT1", elem(heads, k));
        }
      for (int k = 4; k <= static_cast<int>(d.array().size()); ++k)
        if (seek(file, k, 3)) put("FORDIT", elem(elem(desc, k), 3));
    }
    transWa().commit();
  }

  void run() {
    // PRIVATEs for the compiled texts of the tables; set by name, as callees may declare more.
    rt::PrivateScope privates;
    const Value bError(rt::errorHandlerBlock([](rt::ErrorInfo& e) -> Value { SDBFERROR(Value(e.description)); }));
    trans = transDescriptor();
    privates.declare("cMakro");
    privates.declare("aDbFile");
    privates.declare("bError", bError);
    privates.declare("TRANSDBF", trans);

    Value paths = GETPATH();
    if (!paths.isArray()) {
      PATHGEN();
      paths = GETPATH();
    }
    Value area;
    if (!DBSELECT(trans, Value(true), Value(collect ? 1 : 2), Value(), &area)) return;
    transArea = static_cast<int>(area.numberOr(0));
    for (const auto& f : transWa().structure())
      if (f.name == "FILENEV") fileWidth = static_cast<size_t>(f.len);
    Value help;
    if (rt::publics::tryGet("Help", help) && TableDesc::isDescriptor(help)) DBSELECT(help, Value(false), Value(1));

    for (const Value& dirValue : paths.isArray() ? paths.asArray()->items : std::vector<Value>{}) {
      const std::string dir = rt::resolveTaskPath(dirValue.stringOr(""));
      std::vector<std::string> files;
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? rt::taskDataDir() : dir, ec))
        if (e.is_regular_file() && rt::fileMaskMatch("*.dbf", e.path().filename().string()))
          files.push_back(e.path().filename().string());
      std::sort(files.begin(), files.end());
      for (const std::string& name : files) {
        std::string base = name;
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".DBF") == 0) base.erase(base.size() - 4);
        base = std::string(rt::rtrim(base));
        rt::assignVar("cMakro", Value(base));
        // Descriptors live in PUBLIC variables named after their tables (the translation table's
        // own is the PRIVATE made here); a name is looked up, never compiled.
        Value desc;
        if (rt::upper(base) == "TRANSDBF" && base == rt::upper(base)) desc = trans;
        else if (!rt::publics::tryGet(base, desc)) continue;
        rt::assignVar("aDbFile", desc);
        const Value aDbFile = desc;
        Value previous = rt::setErrorBlock(bError);
        try {
          rt::beginSequence([&] {
            Value tableArea;
            if (DBSELECT(aDbFile, Value(false), Value(1), Value(), &tableArea) && elem(aDbFile, 2).isArray() &&
                elem(aDbFile, 3).isArray()) {
              treat(aDbFile);
              table::workAreas().select(static_cast<int>(tableArea.numberOr(0)));
            }
            const std::string alias = rt::upper(TableDesc(aDbFile).alias());
            if (alias != "HELP" && alias != "TRANSDBF") DB_IO(aDbFile, DBIO_CLOSE);
          });
        } catch (const rt::RuntimeError&) {
          // The table's treatment ends here; the walk goes on.
        }
        rt::setErrorBlock(previous);
      }
    }
    if (collect) {
      table::workAreas().select(transArea);
      DB_IO(trans, DBIO_CLOSE);
    }
  }
};

// The text in the code page of the system's text files.
std::string fileText(const std::string& utf8) { return rt::fromUtf8Subst(utf8, rt::CodePage::Cp852); }

}  // namespace

void SDBFERROR(const Value& error) { rt::breakSequence(error); }

void DBFLSTSAV1() {
  createTransTable();
  Walk{Value(), 0, true}.run();
}

void DBFLSTSAVI() { Walk{Value(), 0, false}.run(); }

std::string HELPKERES(int area, const std::string& name) {
  auto& areas = table::workAreas();
  const int previous = areas.current();
  std::string result;
  areas.select(area);
  if (table::WorkArea* wa = areas.currentArea()) {
    if (wa->seek(Value(rt::padr(rt::left(name, 10), 10)))) result = std::string(rt::alltrim(wa->fieldGet("HELPTEXT").stringOr("")));
  }
  areas.select(previous);
  return result;
}

void DBFSTRUDOK(const Value& descriptor) {
  TableDesc d(descriptor);
  Value area;
  std::vector<table::FieldDef> fields;
  if (DBSELECT(descriptor, Value(), Value(1), Value(), &area)) {
    if (auto* wa = table::workAreas().area(static_cast<int>(area.numberOr(0)))) fields = wa->structure();
    DB_IO(descriptor, DBIO_CLOSE);
  }
  const Value& titles = elem(descriptor, 2);
  const size_t n = std::min(fields.size(), titles.isArray() ? titles.asArray()->size() : size_t{0});
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    const auto& f = fields[i];
    text += rt::str(static_cast<double>(i + 1), 3) + " " + rt::padr(f.name, 12) + std::string(1, f.type) +
            rt::str(f.len, 7) + rt::str(f.dec, 5) + std::string(5, ' ') +
            rt::padr(rt::left(elem(titles, static_cast<int64_t>(i + 1)).stringOr(""), 25), 25) + "\r\n";
  }
  text += "\r\n\r\n";
  for (int k = 4; k <= static_cast<int>(d.array().size()); ++k) {
    const IndexSpec ix = d.index(k - 3);
    text += "Index:" + rt::padr(rt::left(ix.name, 8), 8) + " Kulcs:" + rt::padr(rt::left(ix.key, 24), 24) + " " +
            ix.title.stringOr("") + "\r\n";
  }
  rt::writeFileAtomic(rt::resolveTaskPath(d.file() + ".TXT"), fileText(text));
}

void ZTARRAYSAV(const Value& rows, const std::string& file) {
  std::string text;
  if (rows.isArray())
    for (const Value& row : rows.asArray()->items) {
      if (row.isArray())
        for (const Value& v : row.asArray()->items) text += DATATOSTR(v) + "\t";
      text += "\r\n";
    }
  rt::writeFileAtomic(rt::resolveTaskPath(file), fileText(text));
}

VAB_REGISTER(translation) {
  using rt::Args;
  rt::registerEntryPoint("DBFLSTSAV1", [](Args) { DBFLSTSAV1(); return Value(); }, 0, 1);
  rt::registerEntryPoint("DBFLSTSAVI", [](Args) { DBFLSTSAVI(); return Value(); }, 0, 1);
  rt::registerFunction("SDBFERROR", [](Args a) -> Value { SDBFERROR(a[1]); }, 0, 1);
  rt::registerFunction("HELPKERES", [](Args a) {
    return Value(HELPKERES(static_cast<int>(a[1].numberOr(0)), a[2].stringOr("")));
  }, 0, 2);
  rt::registerFunction("DBFSTRUDOK", [](Args a) { DBFSTRUDOK(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("ZTARRAYSAV", [](Args a) { ZTARRAYSAV(a[1], a[2].stringOr("")); return Value(); }, 0, 2);
}

}  // namespace vab
