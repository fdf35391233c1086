#include "ui/browse/charts.h"

#include <filesystem>

#include "platform/gui/browse.h"
#include "platform/office/xlsx_chart.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/os/file_opener.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/colfilter.h"
#include "ui/browse/columns.h"
#include "ui/browse/headings.h"
#include "util/byname.h"
#include "util/libraries.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Args;
using rt::Value;

namespace {

void message(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

void notUsable() { message("A funkció ebben a programváltozatban|nem használható !"); }

// The first line of a heading.
std::string firstLine(const std::string& heading) { return heading.substr(0, heading.find(';')); }

// The application window's title; the blank of code 255 becomes an ordinary blank.
std::string windowTitle() {
  Value w = util::callIfExists("GETWIN");
  std::string t = w.isObject() ? w.asObject()->getMember("title").stringOr("") : std::string();
  return rt::strtran(t, "\u00A0", " ");
}

Value evalLink(const gui::BrowseColumn& c) { return c.dataBlock ? (*c.dataBlock)() : Value(); }

// The work table: a unique name in the work directory, removed when the chart is done.
struct WorkTable {
  std::string path = rt::createWorkFile("GRAFWRK", ".DBF");
  ~WorkTable() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

int openWorkTable(const std::string& path, const std::vector<table::FieldDef>& fields) {
  table::createTable(path, fields, table::Engine::DbfNtx);
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = "GRAFWRK" + std::to_string(table::workAreas().freeArea());
  spec.shared = false;
  spec.engine = table::Engine::DbfNtx;
  return table::workAreas().use(spec, 0);
}

void callChart(int64_t lib, const std::string& path, const std::string& series, const std::string& category, size_t rows) {
  libraryCall(lib, "Chart",
              {Value(path), Value(windowTitle()), Value(series), Value(category), Value(std::to_string(rows + 1)), Value(2)});
}

}  // namespace

bool ZTEXCELLOADHIBA(int64_t& handle) {
  handle = DLLLOAD_R(Value("ZT_EXCEL"));
  if (handle == 0) notUsable();
  return handle == 0;
}

void EXCELGRAF(const Value& column) {
  auto& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* own = areas.currentArea();
  auto d = SZBRDATAGET(column);
  gui::Browse* grid = d ? gridOf((*d)[BrowseData::oBrowse]) : nullptr;
  auto col = asColumn(column);
  if (!own || !grid || !col) return;
  const uint32_t rec = own->recNo();
  int64_t lib = 0;
  if (ZTEXCELLOADHIBA(lib)) return;
  int pos = 0;
  for (int i = 1; i <= grid->colCount() && !pos; ++i)
    if (grid->getColumn(i) == col->column()) pos = i;
  const std::vector<table::FieldDef> structure = own->structure();
  if (!pos || pos > static_cast<int>(structure.size()) || structure.empty()) return;
  gui::BrowseColumn& first = *grid->getColumn(1);
  gui::BrowseColumn& chosen = *col->column();
  table::FieldDef f1 = structure[0], f2 = structure[static_cast<size_t>(pos - 1)];
  const Value firstValue = evalLink(first);
  const char letter = rt::typeLetter(firstValue.type());
  if (letter != f1.type && !(f1.type == 'M' && letter == 'C')) {
    f1.type = letter;
    f1.len = static_cast<int>(rt::utf8Length(DATATOSTR(firstValue)));
    if (letter == 'N') f1.dec = std::min(f1.dec, std::max(0, f1.len - 2));
    if (letter == 'D') f1.len = 8;
    if (letter == 'L') f1.len = 1;
  }
  const bool convert = !evalLink(chosen).isNumeric();
  if (convert) {
    f2.type = 'N';
  } else if (f2.type != 'N' && f2.type != 'F') {
    // A numeric column over a field of another type: a number field wide enough for it.
    f2 = {f2.name, 'N', 18, 4};
  }
  if (f2.name == f1.name) f2.name = f2.name.substr(0, 9) + "2";

  WorkTable work;
  size_t written = 0;
  {
    const int wa = openWorkTable(work.path, {f1, f2});
    table::WorkArea& w = *areas.area(wa);
    areas.select(area);
    own->goTop();
    // Every row of the browse becomes a point, in the browse's order.
    while (!own->eof()) {
      w.append();
      w.fieldPut(1, evalLink(first));
      Value v = evalLink(chosen);
      if (convert) v = VALSTRTRAN(v.isString() ? v.asString() : std::string());
      w.fieldPut(2, v);
      own->skip(1);
      ++written;
    }
    areas.close(wa);
  }
  areas.select(area);
  callChart(lib, work.path, firstLine(chosen.heading), firstLine(first.heading), written);
  areas.select(area);
  own->goTo(rec);
  evalLink(first);
}

void EXCELGRAF_S(const Value& browse, const Value& fields) {
  auto& areas = table::workAreas();
  const int area = areas.current();
  table::WorkArea* own = areas.currentArea();
  gui::Browse* grid = gridOf(browse);
  if (!own || !grid) return;
  int64_t lib = 0;
  if (ZTEXCELLOADHIBA(lib)) return;
  const std::vector<table::FieldDef> structure = own->structure();
  auto fieldOf = [&](int col) -> int {
    if (!fields.isArray() || col > static_cast<int>(fields.asArray()->size())) return 0;
    const Value& f = fields.asArray()->items[static_cast<size_t>(col - 1)];
    const int n = f.isNumeric() ? static_cast<int>(f.asNumber()) : 0;
    return n >= 1 && n <= static_cast<int>(structure.size()) && structure[static_cast<size_t>(n - 1)].type == 'N' ? n : 0;
  };
  const table::FieldDef* valueField = nullptr;
  for (size_t i = 0; i < structure.size() && !valueField; ++i)
    for (int c = 1; c <= grid->colCount(); ++c)
      if (fieldOf(c) == static_cast<int>(i + 1)) {
        valueField = &structure[i];
        break;
      }
  if (!valueField) return;
  WorkTable work;
  size_t written = 0;
  {
    const int wa = openWorkTable(work.path, {{"MEGNEV", 'C', 20, 0}, *valueField});
    table::WorkArea& w = *areas.area(wa);
    areas.select(area);
    for (int c = 1; c <= grid->colCount(); ++c) {
      if (!fieldOf(c)) continue;
      const gui::BrowseColumn& col = *grid->getColumn(c);
      w.append();
      w.fieldPut(1, Value(firstLine(col.heading)));
      Value v = evalLink(col);
      if (!v.isNumeric()) v = VALSTRTRAN(v.isString() ? v.asString() : std::string());
      w.fieldPut(2, v);
      ++written;
    }
    areas.close(wa);
  }
  areas.select(area);
  callChart(lib, work.path, "", "", written);
  areas.select(area);
}

void MEXCELGRAF() { notUsable(); }

std::string chartModuleChart(Args a) {
  office::ChartData data;
  data.title = a[2].stringOr("");
  data.seriesName = a[3].stringOr("");
  data.categoryName = a[4].stringOr("");
  {
    auto& areas = table::workAreas();
    const int selected = areas.current();
    table::OpenSpec spec;
    spec.file = a[1].stringOr("");
    spec.alias = "GRAFRD" + std::to_string(areas.freeArea());
    spec.readOnly = true;
    const int n = areas.use(spec, 0);
    table::WorkArea& t = *areas.area(n);
    for (t.goTop(); !t.eof(); t.skip(1)) {
      data.categories.push_back(t.fieldGet(1));
      data.values.push_back(t.fieldCount() >= 2 ? t.fieldGet(2).numberOr(0) : 0);
    }
    areas.close(n);
    areas.select(selected);
  }
  const std::string file = rt::createWorkFile("GRAF", ".xlsx");
  const int lang = util::languageIndex();
  auto failed = [&](const std::string& what) {
    static const char* const head[] = {"A grafikon nem készíthető el:|", "Die Grafik kann nicht erstellt werden:|",
                                       "The chart cannot be made:|"};
    message(head[lang - 1] + what);
    return std::string();
  };
  if (std::string err = office::writeChartWorkbook(file, data); !err.empty()) return failed(err);
  if (std::string err = os::openFileWithDesktop(file); !err.empty()) {
    static const char* const head[] = {"A táblázat nem nyitható meg:|", "Die Tabelle kann nicht geöffnet werden:|",
                                       "The spreadsheet cannot be opened:|"};
    message(head[lang - 1] + file);
    return std::string();
  }
  return file;
}

// A sheet name the workbook accepts: no []:*?/\ and at most 31 characters; "Lista" when empty.
static std::string sheetNameOf(const std::string& title) {
  std::string clean;
  for (char c : rt::strtran(title, rt::chr(255), " "))
    if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) clean += c;
  clean = std::string(rt::alltrim(rt::left(clean, 31)));
  return clean.empty() ? std::string("Lista") : clean;
}

static bool excelModuleSave(Args a) {
  // (table file, spreadsheet file, column headings, title, record count, structure): the table
  // written as one sheet, the headings as its first row. Deleted records are not part of a list.
  const std::string source = a[1].stringOr("");
  const std::string target = a[2].stringOr("");
  if (source.empty() || target.empty()) return false;
  std::vector<std::vector<office::SheetCell>> rows;
  if (a[3].isArray()) {
    std::vector<office::SheetCell> head;
    for (const Value& h : a[3].asArray()->items) head.push_back(office::SheetCell::str(h.isString() ? h.asString() : DATATOSTR(h)));
    rows.push_back(std::move(head));
  }
  auto& areas = table::workAreas();
  const int selected = areas.current();
  int n = 0;
  try {
    table::OpenSpec spec;
    spec.file = source;
    spec.alias = "EXCELSAV" + std::to_string(areas.freeArea());
    spec.readOnly = true;
    spec.shared = true;
    n = areas.use(spec, 0);
    table::WorkArea& t = *areas.area(n);
    for (t.goTop(); !t.eof(); t.skip(1)) {
      if (t.deleted()) continue;
      std::vector<office::SheetCell> row;
      for (int i = 1; i <= t.fieldCount(); ++i) {
        const Value v = t.fieldGet(i);
        if (v.isNumeric()) row.push_back(office::SheetCell::num(v.asNumber()));
        else if (v.isString()) row.push_back(office::SheetCell::str(std::string(rt::rtrim(v.asString()))));
        else row.push_back(office::SheetCell::str(DATATOSTR(v)));
      }
      rows.push_back(std::move(row));
    }
  } catch (const rt::RuntimeError&) {
    if (n) areas.close(n);
    areas.select(selected);
    return false;
  }
  areas.close(n);
  areas.select(selected);
  return office::writeSheetWorkbook(target, sheetNameOf(a[4].stringOr("")), rows).empty();
}

VAB_REGISTER(browse_charts) {
  rt::registerFunction("ZTEXCELLOADHIBA", [](Args a) {
    int64_t h = 0;
    const bool missing = ZTEXCELLOADHIBA(h);
    if (a.count() >= 1) a.ref(1) = Value(static_cast<long long>(h));
    return Value(missing);
  }, 0, 1);
  rt::registerFunction("EXCELGRAF", [](Args a) {
    EXCELGRAF(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("EXCELGRAF_S", [](Args a) {
    EXCELGRAF_S(a[1], a[2]);
    return Value();
  }, 2, 2);
  rt::registerFunction("MEXCELGRAF", [](Args) {
    MEXCELGRAF();
    return Value();
  }, 0, 4);
  registerLibraryModule("ZT_EXCEL", {{"Chart", [](Args a) { return Value(chartModuleChart(a)); }},
                                     {"ExcelSav", [](Args a) { return Value(excelModuleSave(a)); }}});
}

}  // namespace vab::browse
