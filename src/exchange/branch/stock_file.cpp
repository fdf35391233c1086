// RAKTOV: the stock list. It is written whole under its ".DBF" name first and takes its ".TXT"
// name only once every record is in, so a reader never takes a half-written list for a list.
#include "exchange/branch/stock_file.h"

#include <filesystem>

#include "db/access/access.h"
#include "exchange/branch/screen.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

bool RAKTOV(const std::string& base) {
  const Value sample = util::varValue("A_KULCS");
  const bool numeric = sample.isNumeric();
  const int codeWidth = numeric ? static_cast<int>(rt::utf8Length(util::varValue("P_ASZAM_").stringOr("99999999")))
                                : std::max<int>(1, static_cast<int>(rt::utf8Length(sample.stringOr(std::string(14, ' ')))));
  const std::vector<table::FieldDef> fields{{"CIKKSZ", numeric ? 'N' : 'C', codeWidth, 0}, {"RAKTKOD", 'N', 2, 0},
                                            {"CIKKNEV", 'C', 30, 0}, {"MEEGYS", 'C', 5, 0},
                                            {"MENNY", 'N', 12, 3}, {"ERTEK", 'N', 12, 2}};
  std::string dbf, txt;
  if (!rt::tryResolvePath(rt::taskDataDir(), base + ".DBF", dbf) || !rt::tryResolvePath(rt::taskDataDir(), base + ".TXT", txt)) {
    screen::box("Hiba !", base + ".DBF állomány írási hiba !");
    return false;
  }
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  Value stockNo;
  if (!DBSELECT(util::varValue("raktar"), Value(false), Value(1), Value(), &stockNo)) {
    areas.select(caller);
    return false;
  }
  const int stockArea = static_cast<int>(stockNo.numberOr(areas.current()));
  const Value articles = util::varValue("agtor");
  std::error_code ec;
  int listArea = 0;
  std::string fault;
  try {
    // An older list of the name is replaced.
    fs::remove(dbf, ec);
    table::createTable(dbf, fields);
    listArea = areas.use({dbf, "RAKTOVL", false, false, {}});
  } catch (const std::exception& e) {
    fault = e.what();
  }
  if (listArea > 0) {
    table::WorkArea& s = *areas.area(stockArea);
    table::WorkArea& list = *areas.area(listArea);
    for (s.goTop(); !s.eof() && fault.empty(); s.skip()) {
      auto n = [&](int pos) { return s.fieldGet(pos).numberOr(0); };
      const double qty = n(3) + n(6) - n(8);
      const double value = n(4) + n(7) - n(9);
      if (qty == 0 || !rt::isEmpty(s.fieldGet(10))) continue;
      const Value article = s.fieldGet(2);
      Value code = article;
      if (numeric && !article.isNumeric()) code = Value::number(rt::parseNumber(rt::alltrim(article.stringOr(""))), 0);
      if (!numeric && article.isNumeric()) code = Value(std::string(rt::alltrim(DATATOSTR(article))));
      // An article the master does not know is named by the look-up's not-found text.
      const bool known = !rt::isEmpty(lookup::KODKIF(articles, article, Value(1), Value(false)));
      const Value name = lookup::KODKIF(articles, article, Value(2), Value(!known));
      const Value unit = lookup::KODKIF(articles, article, Value(3), Value(!known));
      areas.select(listArea);
      // A value that does not fit its field is never cut: the list is not made.
      if (!table::numberFits(qty, fields[4]) || !table::numberFits(value, fields[5]) ||
          (numeric && !table::numberFits(code.numberOr(0), fields[0])) ||
          (!numeric && rt::utf8Length(rt::rtrim(code.stringOr(""))) > static_cast<size_t>(codeWidth)) ||
          !table::numberFits(n(1), fields[1])) {
        fault = "raktár " + std::string(rt::alltrim(DATATOSTR(s.fieldGet(1)))) + ", cikk " +
                std::string(rt::alltrim(DATATOSTR(article)));
        break;
      }
      if (!list.append()) {
        fault = "raktár " + std::string(rt::alltrim(DATATOSTR(s.fieldGet(1))));
        break;
      }
      list.fieldPut(1, code);
      list.fieldPut(2, Value::number(n(1), 0));
      list.fieldPut(3, Value(rt::left(name.stringOr(""), 30)));
      list.fieldPut(4, Value(rt::left(unit.stringOr(""), 5)));
      list.fieldPut(5, Value::number(qty, 3));
      list.fieldPut(6, Value::number(value, 2));
    }
    list.commit();
    areas.close(listArea);
  }
  areas.close(stockArea);
  areas.select(caller);
  if (!fault.empty() || listArea <= 0) {
    fs::remove(dbf, ec);
    screen::box("Hiba !", "A készletlista nem készült el: " + base + ".DBF|" + fault);
    return false;
  }
  // The move does not overwrite: a list of the ".TXT" name waits to be taken first.
  if (!fs::exists(txt, ec)) {
    fs::rename(dbf, txt, ec);
    if (!ec) rt::syncDir(fs::path(txt).parent_path().string());
  }
  return true;
}

VAB_REGISTER(exchange_branch_stock_file) {
  rt::registerFunction("RAKTOV", [](rt::Args a) { return Value(RAKTOV(a[1].stringOr(""))); }, 1, 1);
}

}  // namespace vab::branch
