// The minimum stock of articles from a chosen workbook, and the processing-menu row that offers
// it.
#include <cmath>
#include <filesystem>
#include <optional>

#include "db/access/access.h"
#include "db/access/claim.h"
#include "exchange/ledger/sheet_common.h"
#include "exchange/ledger/sheet_imports.h"
#include "platform/gui/controls.h"
#include "platform/office/sheet_app.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::ledger {

using office::SheetCell;
using rt::Value;
using sheets::say;

namespace {

// The columns and the first data row of the block, from "EXCMKPOS.TXT" where it gives them.
struct Positions {
  int codeColumn = 1, quantityColumn = 5, firstRow = 3;
};

Positions positions() {
  Positions p;
  const std::string path = FILEPATH("EXCMKPOS.TXT");
  std::string text;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), text)) return p;
  int* fieldsOf[] = {&p.codeColumn, &p.quantityColumn, &p.firstRow};
  size_t start = 0;
  for (int* slot : fieldsOf) {
    if (start > text.size()) break;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const double v = rt::val(std::string(rt::alltrim(text.substr(start, end - start)))).value;
    // Columns to the format's last one, rows to its last row.
    if (v > 0 && v <= (slot == &p.firstRow ? 1048576 : office::kMaxSheetColumns)) *slot = static_cast<int>(v);
    start = end + 1;
  }
  return p;
}

}  // namespace

void minStockImport(const std::string& path) {
  VAB_PROC("MINKSZLAKT");
  const Value agtor = rt::publics::get("agtor");
  Value area;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &area)) return;
  table::WorkArea* wa = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  const int minField = wa ? wa->fieldPos("AMINKESZL") : 0;
  if (minField <= 0) {
    say("Nincs minimum készlet rovat a cikktörzsben !");
    return;
  }
  const sheets::CodeKind codes = sheets::articleCodeKind();
  const std::string answer = sheets::ask("A minimumkészlet mező kitöltése folytatható ?");
  if (answer.empty() || answer[0] != 'I') return;
  const Positions pos = positions();
  // The whole block is read, and the workbook let go, before any article is touched.
  const auto block = sheets::usedRows(path, pos.firstRow, std::max(pos.codeColumn, pos.quantityColumn));
  if (!block) return;
  const std::vector<std::vector<SheetCell>>& rows = *block;
  int updated = 0, failed = 0;
  std::string errors;
  auto fail = [&](const Value& code, const char* why) {
    ++failed;
    errors += (errors.empty() ? "" : "\r\n") + std::string(rt::alltrim(util::callIfExists("DATATOSTR", {code}).stringOr(""))) + why;
  };
  util::callIfExists("MOZIZ", {Value("E"), Value("Adatok feldolgozása"), Value(), Value(), Value::number(double(rows.size()))});
  for (size_t i = 0; i < rows.size(); ++i) {
    const SheetCell& codeCell = rows[i][static_cast<size_t>(pos.codeColumn - 1)];
    if (codeCell.empty()) break;
    Value code;
    if (codes.numeric) {
      code = Value::number(sheets::cellNumber(codeCell));
    } else {
      const std::string text = codeCell.kind == SheetCell::Kind::Text ? codeCell.text : sheets::wholeText(codeCell.number);
      code = Value(sheets::fitted(text, codes.width));
    }
    double qty = sheets::cellNumber(rows[i][static_cast<size_t>(pos.quantityColumn - 1)]);
    table::workAreas().select(wa->number());
    if (!wa->seek(code, false)) {
      fail(code, " nem található");
    } else if (!DB_IO(agtor, DBIO_RLOCK)) {
      fail(code, " nem frissíthető");
    } else {
      if (rt::upper(std::string(rt::left(wa->fieldGet(3).stringOr(""), 2))) == "DB") qty = std::trunc(std::round(qty + 0.499));
      wa->fieldPut(minField, Value::number(qty, 2));
      DB_IO(agtor, DBIO_COMMIT);
      DB_IO(agtor, DBIO_UNLOCK);
      ++updated;
    }
    util::callIfExists("MOZIZ", {Value::number(double(i + 1))});
  }
  util::callIfExists("MOZIZ", {Value("U")});
  const std::string done = std::to_string(updated) + " adatsor frissítése megtörtént !";
  if (failed == 0) {
    say(done);
    return;
  }
  const Value window = Value::array({Value(6), Value(15), Value(18), Value(65), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("MEDIT", {Value(done + "\r\n" + std::to_string(failed) + " sikertelen !\r\n" + errors), window,
                               Value("A minimumkészlet-beállítás eredménye"), Value(false), Value(), Value(true)});
}

void MINKSZLAKT() {
  {
    Value area;
    if (!DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), Value(), &area)) return;
    table::WorkArea* wa = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    if (!wa || wa->fieldPos("AMINKESZL") <= 0) {
      say("Nincs minimum készlet rovat a cikktörzsben !");
      return;
    }
  }
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.filters = {{"Minimum készlet excel (*.XLS)", "*.XLS;*.XLSX;*.xls;*.xlsx"}};
  const std::optional<std::string> file = gui::fileDialog(o);
  if (!file || file->empty()) {
    say("Nem választott ki állományt !");
    return;
  }
  minStockImport(*file);
}

void WHMENUKIEG() {
  const Value desc = util::callIfExists("MENUDBF");
  if (!TableDesc::isDescriptor(desc)) return;
  Value save;
  if (!DBSET(desc, save, Value(1))) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  const size_t width = wa && wa->fieldCount() >= 3 ? static_cast<size_t>(wa->fieldDef(1).len) : 0;
  if (width > 0) {
    const std::string key = rt::padr("MENU2", width);
    // The look-up and the append in one hold of the table's append lock: two stations starting
    // at once add one row.
    const auto offered = [&] {
      if (!wa->seek(Value(key), false)) return true;  // no such menu: nothing to add to
      for (; !wa->eof() && wa->fieldGet(1).stringOr("") == key; wa->skip(1))
        if (rt::upper(std::string(rt::alltrim(wa->fieldGet(3).stringOr("")))).rfind("MINKSZLAKT", 0) == 0) return true;
      return false;
    };
    const Claim c = appendClaimed(desc, offered, [&] {
      wa->fieldPut(1, Value(key));
      wa->fieldPut(2, Value("Minimumkészlet frissítés"));
      wa->fieldPut(3, Value("MinKszlAkt()"));
    });
    if (c == Claim::Appended) {
      DB_IO(desc, DBIO_COMMIT);
      DB_IO(desc, DBIO_UNLOCK);
    }
  }
  DBREST(save);
  DB_IO(desc, DBIO_CLOSE);
}

VAB_REGISTER(ledger_min_stock) {
  rt::registerEntryPoint("MINKSZLAKT", [](rt::Args) { MINKSZLAKT(); return Value(); }, 0, 0);
  rt::registerFunction("WHMENUKIEG", [](rt::Args) { WHMENUKIEG(); return Value(); }, 0, 0);
}

}  // namespace vab::ledger
