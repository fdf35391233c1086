#include "ui/lookup/margin_sheet.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/office/xls_sheet.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "ui/lookup/lookup_common.h"

namespace vab::lookup {

using office::SheetCell;
using rt::Value;
using namespace common;

namespace {

// Article table fields by position.
constexpr int kNumber = 1, kName = 2, kGroup = 8, kPurchase = 9, kCurrency = 10, kMargin1 = 24, kRounding = 28;
constexpr int kPriceField[4] = {7, 15, 16, 17};
// Sheet columns of the margins (E to H) and the rounding (I).
constexpr std::uint32_t kColMargin1 = 4, kColRounding = 8;

SheetCell cellOf(const Value& v) {
  if (v.isNumeric()) return SheetCell::num(v.numberOr(0));
  return SheetCell::str(std::string(rt::rtrim(v.stringOr(""))));
}

// The text of a key or name cell; a leading apostrophe that marks text in a sheet is dropped.
std::string cellText(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Number) return std::string(rt::alltrim(rt::str(c.number, 20, 0)));
  if (!c.text.empty() && c.text[0] == '\'') return c.text.substr(1);
  return c.text;
}

bool sameNumber(double a, double b) { return std::fabs(a - b) < 1e-9; }

bool selectArticles() { return DBSELECT(var("agtor"), Value(false), Value(1)) && current(); }

// The workbook the user picks; nothing, after telling so, when none was chosen.
std::optional<std::string> chooseWorkbook(const std::string& description) {
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.filters = {{description, "*.XLS;*.XLSX"}};
  std::optional<std::string> file = gui::fileDialog(o);
  if (!file || file->empty()) {
    say("Nem választott ki állományt !");
    return std::nullopt;
  }
  return file;
}

}  // namespace

void OPENERROR(const std::string& description) {
  say("Az excel file megnyitásakor hiba lépet fel !" + (description.empty() ? std::string() : "|" + description));
}

void AGTORAREXP() {
  VAB_PROC("AGTORAREXP");
  if (!selectArticles()) return;
  table::WorkArea* wa = current();
  constexpr int kFields[10] = {kNumber, kName, kGroup, kPurchase, 24, 25, 26, 27, kRounding, kCurrency};
  std::vector<std::vector<SheetCell>> rows;
  rows.emplace_back();
  for (int f : kFields) rows.back().push_back(SheetCell::str(wa->fieldName(f)));
  for (wa->goTop(); !wa->eof(); wa->skip()) {
    if (wa->deleted()) continue;
    rows.emplace_back();
    // The article number goes as a text cell, so the sheet keeps its leading zeros and blanks.
    rows.back().push_back(SheetCell::str(std::string(rt::rtrim(wa->fieldGet(kNumber).stringOr("")))));
    for (int i = 1; i < 10; ++i) rows.back().push_back(cellOf(wa->fieldGet(kFields[i])));
  }
  const std::string file = (std::filesystem::path(rt::taskDataDir()) / "agtorar.xlsx").string();
  // A failed save ends the export without a confirmation; a link refused in its place is named.
  const std::string err = office::writeSheetWorkbook(file, "agtorar", rows);
  if (err.empty()) say(file + "|állomány mentése megtörtént.");
  else if (err == rt::linkRefusedText(file)) say(err);
}

void AGTORARIMP() {
  VAB_PROC("AGTORARIMP");
  if (const auto file = chooseWorkbook("Haszonkulcs táblázat (*.XLS)")) agtorarImport(*file);
}

void WEBSHOP() {
  VAB_PROC("WEBSHOP");
  if (const auto file = chooseWorkbook("Webáruház terméklista (*.XLS)")) webshopUpdate(*file);
}

void webshopUpdate(const std::string& path) {
  VAB_PROC("WEBSHOP");
  office::SheetData sheet;
  if (std::string err = office::readFirstSheet(path, sheet); !err.empty()) {
    OPENERROR(err);
    return;
  }
  if (!selectArticles()) return;
  table::WorkArea* wa = current();
  const size_t width = static_cast<size_t>(wa->structure()[kNumber - 1].len);
  // The rounding decimals, by position as the margin import has them; none without the field.
  const int roundingPos = wa->fieldCount() >= kRounding ? kRounding : 0;
  // Columns from 0: AK, AL, BN, BO, BP, BQ, BR, CC.
  constexpr std::uint32_t AK = 36, AL = 37, BN = 65, BO = 66, BP = 67, BQ = 68, BR = 69, CC = 80;
  std::map<std::pair<std::uint32_t, std::uint32_t>, SheetCell> put;
  long count = 0;
  for (std::uint32_t r = 1; r < sheet.rows; ++r) {
    const std::string key = cellText(sheet.at(r, 0));
    SheetCell bq = sheet.at(r, BQ);
    if (!rt::alltrim(key).empty() && wa->seek(Value(rt::padr(key, width)), false)) {
      const double price = wa->fieldGet(kPriceField[0]).numberOr(0);
      const int d = roundingPos > 0 ? static_cast<int>(wa->fieldGet(roundingPos).numberOr(0)) : 0;
      put[{r, AL}] = SheetCell::num(price);
      put[{r, AK}] = SheetCell::num(rt::roundHalfAway(price * 1.27, d));
      put[{r, BN}] = SheetCell::num(rt::roundHalfAway(price * 0.99, d));
      put[{r, BO}] = SheetCell::num(rt::roundHalfAway(price * 0.97, d));
      put[{r, BP}] = SheetCell::num(rt::roundHalfAway(price * 0.95, d));
      bq = SheetCell::num(wa->fieldGet(kPriceField[2]).numberOr(0));
      put[{r, BQ}] = bq;
      const Value stock = util::callIfExists("AKTKESZCCE", {Value(1), wa->fieldGet(kNumber), Value(true)});
      if (stock.isNumeric()) put[{r, CC}] = SheetCell::num(stock.numberOr(0));
      ++count;
    }
    put[{r, BR}] = bq;
  }
  std::string done = std::to_string(count) + " / " + std::to_string(sheet.rows > 0 ? sheet.rows - 1 : 0) + " tétel aktualizálása megtörtént";
  if (office::isXlsWorkbook(path)) {
    // Nothing here writes the older format: the list stays as it is and its first sheet is saved,
    // updated, as an .xlsx beside it (values only).
    for (auto& [pos, cell] : put) {
      if (cell.empty()) sheet.cells.erase(pos);
      else sheet.cells[pos] = std::move(cell);
    }
    std::filesystem::path target = std::filesystem::path(path).replace_extension(".xlsx");
    if (target == std::filesystem::path(path)) target += ".xlsx";
    if (std::string err = office::writeSheetWorkbook(target.string(), sheet); !err.empty()) {
      OPENERROR(err);
      return;
    }
    done += "|" + target.string() + "|állomány mentése megtörtént.";
  } else if (std::string err = office::updateFirstSheet(path, put); !err.empty()) {
    OPENERROR(err);
    return;
  }
  say(done);
}

void agtorarImport(const std::string& path) {
  VAB_PROC("AGTORARIMP");
  const bool recompute =
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az eladási árakat újraszámítja az új haszonkulcs alapján ?"),
                                         Value(), Value("IN")})
          .stringOr("") == "I";
  office::SheetData sheet;
  if (std::string err = office::readFirstSheet(path, sheet); !err.empty()) {
    OPENERROR(err);
    return;
  }
  if (cellText(sheet.at(0, 0)) != "ASZAM" || cellText(sheet.at(0, 1)) != "ANEV" || cellText(sheet.at(0, 4)) != "AHASZON1") {
    say("A táblázat nem megfelelő adatokat tartalmaz !|A feldolgozás befejeződik !");
    return;
  }
  if (!selectArticles()) return;
  table::WorkArea* wa = current();
  const std::vector<table::FieldDef> fields = wa->structure();
  if (fields.size() < static_cast<size_t>(kRounding)) return;
  const size_t width = static_cast<size_t>(fields[kNumber - 1].len);
  const Value agtor = var("agtor");
  // The log is created only once the sheet is known good, so a bad workbook leaves the last one.
  // It is written whole in place of the last one; a link planted there stops the import first.
  const std::string logPath = (std::filesystem::path(rt::taskDataDir()) / "ARVALT.TXT").string();
  rt::FileReplacement log(logPath);
  std::string logError;
  if (recompute && !log.begin(&logError)) {
    say(logError);
    return;
  }
  std::string logText;
  auto write = [&](const std::string& line) {
    if (recompute) logText += rt::fromUtf8Subst(line, rt::CodePage::Cp1250) + "\r\n";
  };
  auto priceText = [&fields](int field, double v) {
    return rt::str(v, fields[field - 1].len, fields[field - 1].dec);
  };
  long count = 0;
  for (std::uint32_t r = 1; r < sheet.rows; ++r) {
    const std::string key = cellText(sheet.at(r, 0));
    if (rt::alltrim(key).empty()) continue;
    const std::string number = rt::padr(key, width);
    if (!wa->seek(Value(number), false)) continue;
    std::string line = number + " " + cellText(sheet.at(r, 1));
    // An empty or non-numeric margin or rounding leaves the article as it is.
    bool numeric = true, same = true;
    for (std::uint32_t c = kColMargin1; c <= kColRounding; ++c) {
      const SheetCell& cell = sheet.at(r, c);
      if (cell.kind != SheetCell::Kind::Number) numeric = false;
      else if (!sameNumber(cell.number, wa->fieldGet(kMargin1 + static_cast<int>(c - kColMargin1)).numberOr(0))) same = false;
    }
    if (!numeric) {
      write(line + "  hibás haszonkulcs adat, nem módosult");
      continue;
    }
    if (same) continue;
    if (!DB_IO(agtor, DBIO_RLOCK)) {
      write(line);
      continue;
    }
    const double purchase = wa->fieldGet(kPurchase).numberOr(0);
    const std::string currency = wa->fieldGet(kCurrency).stringOr("");
    const bool reprice = recompute && (currency == "HUF" || currency == "Ft ") && purchase > 0;
    const int d = static_cast<int>(sheet.at(r, kColRounding).number);
    for (int k = 0; k < 4; ++k) {
      const double margin = sheet.at(r, kColMargin1 + k).number;
      if (sameNumber(margin, wa->fieldGet(kMargin1 + k).numberOr(0))) continue;
      wa->fieldPut(kMargin1 + k, Value::number(margin));
      if (!reprice) continue;
      const int pf = kPriceField[k];
      const double price = rt::roundHalfAway(rt::money::percentOf(purchase, rt::money::add(100, margin)), d);
      line += "  Ár" + std::to_string(k + 1) + priceText(pf, wa->fieldGet(pf).numberOr(0)) + " -> " + priceText(pf, price);
      wa->fieldPut(pf, Value::number(price));
    }
    const double rounding = sheet.at(r, kColRounding).number;
    if (!sameNumber(rounding, wa->fieldGet(kRounding).numberOr(0))) wa->fieldPut(kRounding, Value::number(rounding));
    DB_IO(agtor, DBIO_COMMIT);
    DB_IO(agtor, DBIO_UNLOCK);
    ++count;
    write(line);
  }
  if (recompute && !(rt::writeAll(log.fd(), logText) && log.commit(&logError))) say(logError.empty() ? rt::writeErrorText(logPath, errno) : logError);
  say(std::string(rt::alltrim(rt::str(static_cast<double>(count), 6, 0))) + " árutörzs adatmódosítás történt !");
}

// Started from the processing menu, each in a function thread of its own.
VAB_REGISTER(lookup_margin_sheet) {
  rt::registerEntryPoint("WEBSHOP", [](rt::Args) { WEBSHOP(); return Value(); }, 0, 0);
  rt::registerEntryPoint("AGTORAREXP", [](rt::Args) { AGTORAREXP(); return Value(); }, 0, 0);
  rt::registerEntryPoint("AGTORARIMP", [](rt::Args) { AGTORARIMP(); return Value(); }, 0, 0);
}

}  // namespace vab::lookup
