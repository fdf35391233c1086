#include "stock/settlement/settlement_load.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/gui/controls.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/partner_files.h"
#include "util/workarea_save.h"

namespace vab::stock {

using office::SheetCell;
using rt::Args;
using rt::Date;
using rt::Value;

namespace {

constexpr std::uint32_t kLastRow = 10000;  // data rows 2 to 10000 of each sheet
constexpr int kSheets = 4;
constexpr int kMarginDays = 90;

Value call(std::string_view name, std::vector<Value> args = {}) { return rt::callFunction(name, std::move(args)); }
void say(const std::string& text) { call("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

void put(table::WorkArea& wa, const char* name, const Value& v) {
  if (const int pos = wa.fieldPos(name); pos > 0) wa.fieldPut(pos, v);
}
void add(table::WorkArea& wa, const char* name, double v) {
  if (const int pos = wa.fieldPos(name); pos > 0) wa.fieldPut(pos, Value::number(rt::roundHalfAway(rt::money::add(wa.fieldGet(pos).numberOr(0), v), 2)));
}

// The leading digits of a text as a number ("12a" 12, "x" 0).
double leadingNumber(const std::string& s) {
  const std::string t(rt::ltrim(s));
  size_t n = 0;
  while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
  return n == 0 ? 0 : rt::parseNumber(t.substr(0, n));
}

double cellNumber(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Number) return c.number;
  if (c.kind == SheetCell::Kind::Text) return rt::parseNumber(rt::alltrim(c.text));
  return 0;
}

// A date cell: yyyymmdd as a number or a text; a date the workbook keeps as a date arrives as its
// serial day number (an .xlsx) or as "YYYY-MM-DD" (an .xls).
std::optional<Date> cellDate(const SheetCell& c) {
  if (c.empty()) return std::nullopt;
  if (c.kind == SheetCell::Kind::Number) {
    if (c.number >= 10000000) return Date::stod(rt::fixedText(c.number, 0));
    if (c.number >= 1) return Date::fromYmd(1899, 12, 30) + static_cast<int64_t>(c.number);
    return Date();
  }
  std::string t(rt::alltrim(c.text));
  if (t.size() == 10 && t[4] == '-' && t[7] == '-') t = t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2);
  return Date::stod(t);
}

// One price pair of a row: the price, and its date when the row gives one.
struct PricePair {
  double price = 0;
  bool given = false;  // the price cell held a value
  std::optional<Date> date;
};
PricePair pairOf(const office::SheetData& sheet, std::uint32_t row, std::uint32_t priceCol) {
  PricePair p;
  const SheetCell& price = sheet.at(row, priceCol);
  p.given = !price.empty();
  p.price = cellNumber(price);
  p.date = cellDate(sheet.at(row, priceCol + 1));
  return p;
}

std::string articleOf(const SheetCell& c, size_t width) {
  std::string code;
  if (c.kind == SheetCell::Kind::Number) {
    code = rt::fixedText(std::trunc(c.number), 0);
    if (code.size() < 5) code = std::string(5 - code.size(), '0') + code;
  } else {
    code = c.text;
  }
  return rt::padr(code, width);
}

// A price cell holds a plain number: a text such as "nan", "inf" or "1e999" is none.
bool plainNumber(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Number) return std::isfinite(c.number);
  if (c.kind != SheetCell::Kind::Text) return true;
  const std::string t(rt::alltrim(c.text));
  if (t.empty()) return true;  // a blank cell gives no price
  size_t i = t.starts_with('-') ? 1 : 0, digits = 0, points = 0;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') ++digits;
    else if ((t[i] == '.' || t[i] == ',') && ++points == 1) continue;
    else return false;
  }
  return digits > 0;
}

// The workbook checked whole before anything is written: on every sheet, every row the load
// would take (a warehouse, an article code without control characters or path separators, the
// prices plain numbers, not below 0, that fit the stock record's price fields). The first fault,
// its row numbered as the sheet shows it.
std::optional<util::PartnerFault> sheetsFault(const std::vector<office::SheetData>& sheets, table::WorkArea& stock) {
  const bool hu = rt::publics::get("R_Nyelv").numberOr(1) == 1;
  const size_t width = static_cast<size_t>(stock.structure()[1].len);
  const auto defOf = [&stock](const char* name) -> std::optional<table::FieldDef> {
    const int pos = stock.fieldPos(name);
    if (pos <= 0) return std::nullopt;
    return stock.structure()[static_cast<size_t>(pos - 1)];
  };
  const std::optional<table::FieldDef> p1 = defOf("RELSZAR1"), p2 = defOf("RELSZAR2");
  const table::FieldDef whDef = stock.structure()[0];
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string sheet = std::to_string(i + 1) + (hu ? ". táblázat: " : ". sheet: ");
    for (std::uint32_t row = 1; row < kLastRow; ++row) {
      auto fault = [&](const std::string& why) { return util::PartnerFault{row + 1, sheet + why}; };
      const SheetCell& a = sheets[i].at(row, 0);
      if (!plainNumber(a) && a.kind == SheetCell::Kind::Number) return fault(hu ? "hibás raktár" : "bad warehouse");
      const double wh = a.kind == SheetCell::Kind::Text ? leadingNumber(a.text) : cellNumber(a);
      if (wh == 0) break;
      if (wh < 0 || !table::numberFits(wh, whDef)) return fault(hu ? "hibás raktár" : "bad warehouse");
      const std::string article = articleOf(sheets[i].at(row, 1), width);
      if (!util::cleanCode(article) || rt::utf8Length(article) > width)
        return fault((hu ? "hibás árukód: " : "bad article code: ") + util::visibleText(rt::alltrim(article)));
      for (const std::uint32_t col : {3u, 5u}) {
        const SheetCell& c = sheets[i].at(row, col);
        const double price = cellNumber(c);
        const std::optional<table::FieldDef>& d = col == 3 ? p1 : p2;
        if (!plainNumber(c) || !std::isfinite(price) || price < 0 || (d && !table::numberFits(price, *d)))
          return fault(hu ? "hibás ár" : "bad price");
      }
    }
  }
  return std::nullopt;
}

// The line counts from this date on: the new price's date, but never before the stock record's
// opening date, whose value the opening figures already hold.
Date validFrom(const PricePair& first, const PricePair& second, table::WorkArea& stock) {
  Date from = first.date.value_or(Date());
  if (from.empty()) from = second.date.value_or(Date());
  if (from.empty()) from = rt::clock::today();
  const Value opening = stock.fieldGet(5);
  if (opening.isDate() && !opening.asDate().empty() && from < opening.asDate()) from = opening.asDate();
  return from;
}

// The backup of the stock table before any change: "RA" + yymmdd in the data directory, never
// over an earlier one of the day.
std::string backupStock(table::WorkArea& stock) {
  const std::string day = rt::clock::today().dtos().substr(2);
  const std::filesystem::path dir(rt::taskDataDir());
  std::filesystem::path file = dir / ("RA" + day + ".DBF");
  for (int n = 2; std::filesystem::exists(file); ++n) file = dir / ("RA" + day + "_" + std::to_string(n) + ".DBF");
  bool& hide = rt::currentTask().settings.deleted;
  const bool was = hide;
  const uint32_t rec = stock.recNo();
  hide = false;
  std::string err;
  try {
    table::CopySpec spec;
    spec.path = file.string();
    table::copyTo(stock, spec);
  } catch (const std::exception& e) {
    err = e.what();
  }
  hide = was;
  stock.goTo(rec);
  if (!err.empty() || !std::filesystem::exists(file)) return file.string();
  return {};
}

// One source of document lines for the revaluation walk.
struct Source {
  const char* table;
  const char* article;
  const char* quantity;
  const char* price1;
  const char* price2;
  enum Kind { Invoice, Delivery, Supply, Movement } kind;
};

Value lineField(table::WorkArea& wa, const char* name) {
  const int pos = wa.fieldPos(name);
  return pos > 0 ? wa.fieldGet(pos) : Value();
}

Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : Date(); }

}  // namespace

std::string INPEXCFILE() {
  for (;;) {
    gui::FileDialogOptions o;
    o.title = "Betöltés";
    o.directory = rt::taskDataDir();
    o.filters = {{"Excel", "*.xls;*.xlsx"}};
    const std::optional<std::string> file = gui::fileDialog(o);
    if (file && !file->empty()) return *file;
    const std::string answer = rt::upper(call("RMESSAGEBOX", {Value(), Value(), Value("Nem adott meg állománynevet !|Kilép ?"), Value(), Value("IN")})
                                             .stringOr(""));
    // Esc on the question leaves too: the clerk who gave no name and presses Esc means to go.
    if (answer == "I" || answer == "J" || answer == "Y" || rt::alltrim(answer).empty()) return {};
  }
}

std::array<double, 6> SUTUARVALT(const Value& from, const Value& warehouse, const Value& article, const Value& prices) {
  VAB_PROC("SUTUARVALT");
  std::array<double, 6> r{};
  const Date start = dateOf(from);
  const double wh = warehouse.numberOr(0);
  const double new1 = prices.isArray() && prices.asArray()->size() >= 1 ? prices.asArray()->at(1).numberOr(0) : 0;
  const double new2 = prices.isArray() && prices.asArray()->size() >= 2 ? prices.asArray()->at(2).numberOr(0) : 0;
  const std::string code(rt::rtrim(article.stringOr("")));
  auto& areas = table::workAreas();
  const int here = areas.current();
  static const Source sources[] = {{"szlatet", "CIKKSZAM", "ELMENNY", "ELSZAMAR", "ELSZAMAR2", Source::Invoice},
                                   {"szalltet", "CIKKSZAM", "ELMENNY", "ELSZAMAR", "ELSZAMAR2", Source::Delivery},
                                   {"bsztet", "BCIKKSZAM", "BEMENNY", "BEELSZAR", "BEELSZAR2", Source::Supply},
                                   {"forg", "FCIKK", "FMENNY", "FAR", "FAR2", Source::Movement}};
  for (const Source& s : sources) {
    const Value desc = rt::publics::get(s.table);
    if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(2))) continue;
    table::WorkArea* wa = areas.currentArea();
    const int articlePos = wa->fieldPos(s.article);
    if (articlePos <= 0) continue;
    const size_t width = static_cast<size_t>(wa->structure()[static_cast<size_t>(articlePos - 1)].len);
    if (!wa->seek(Value(rt::padr(code, width)), false, true)) continue;
    while (!wa->bof() && !wa->eof() && rt::rtrim(wa->fieldGet(articlePos).stringOr("")) == code) {
      const Value doc = wa->fieldGet(1);
      Date date;
      bool here1 = false, in = false, out = false;
      switch (s.kind) {
        case Source::Invoice:
        case Source::Delivery: {
          const char* head = s.kind == Source::Invoice ? "szlafej" : "szallfej";
          date = dateOf(util::callIfExists("KODKIF", {rt::publics::get(head), doc, Value(2), Value(false)}));
          const bool open = s.kind == Source::Invoice ||
                            util::callIfExists("KODKIF", {rt::publics::get(head), doc, Value(13), Value(false)}).numberOr(0) < 8;
          here1 = open && lineField(*wa, "STRAKTAR").numberOr(0) == wh && wh != 0;
          out = true;
          break;
        }
        case Source::Supply: {
          const Value head = rt::publics::get("bszfej");
          date = dateOf(util::callIfExists("KODKIF", {head, doc, Value(4), Value(false)}));
          here1 = util::callIfExists("KODKIF", {head, doc, Value(1), Value(false)}).numberOr(0) == wh;
          in = true;
          break;
        }
        case Source::Movement:
          date = dateOf(wa->fieldGet(5));
          in = wa->fieldGet(4).numberOr(0) == wh;
          out = wa->fieldGet(3).numberOr(0) == wh;
          here1 = in || out;
          break;
      }
      const double qty = lineField(*wa, s.quantity).numberOr(0);
      const double old1 = lineField(*wa, s.price1).numberOr(0), old2 = lineField(*wa, s.price2).numberOr(0);
      if (here1 && !date.empty() && !(date < start) && (!rt::money::same(old1, new1) || !rt::money::same(old2, new2))) {
        const double d1 = rt::money::times(rt::money::sub(new1, old1), qty), d2 = rt::money::times(rt::money::sub(new2, old2), qty);
        if (in) {
          r[0] = rt::money::add(r[0], d1);
          r[1] = rt::money::add(r[1], d2);
        }
        if (out) {
          r[3] = rt::money::add(r[3], d1);
          r[4] = rt::money::add(r[4], d2);
        }
      }
      if (date.empty() || date < start - kMarginDays) break;
      wa->skip(-1);
    }
  }
  areas.select(here);
  return r;
}

bool loadSettlementPrices(const std::string& path, SettlementLoadCount* count) {
  VAB_PROC("SUTUUJAR");
  if (!std::filesystem::exists(path)) {
    say(path + " excel file nem található !");
    return false;
  }
  // Every sheet is read before anything changes: a workbook that cannot be read whole changes nothing.
  std::vector<office::SheetData> sheets(kSheets);
  for (int i = 0; i < kSheets; ++i)
    if (const std::string err = office::readSheet(path, static_cast<unsigned>(i), sheets[static_cast<size_t>(i)]); !err.empty()) {
      say(path + "|A munkafüzet nem olvasható: " + err);
      return false;
    }
  const Value raktar = rt::publics::get("raktar");
  if (!DBSELECT(raktar, Value(false), Value(1))) return false;
  table::WorkArea* stock = table::workAreas().currentArea();
  if (const auto fault = sheetsFault(sheets, *stock)) {
    say(util::partnerFileMessage(path, *fault));
    return false;
  }
  if (const std::string failed = backupStock(*stock); !failed.empty()) {
    say(failed + "|A biztonsági mentés nem készült el, az árak nem változtak.");
    return false;
  }
  util::callIfExists("MUKJELZ", {Value("Elszámolóár aktualizálás folyik"), Value(1)});
  SettlementLoadCount done;
  const size_t width = static_cast<size_t>(stock->structure()[1].len);
  for (int i = 0; i < kSheets; ++i) {
    const office::SheetData& sheet = sheets[static_cast<size_t>(i)];
    std::string label = std::to_string(i + 1);
    util::callIfExists("ABLAKCENTER", {Value(3), Value(std::string(3 - label.size(), ' ') + label + ". táblázat")});
    for (std::uint32_t row = 1; row < kLastRow; ++row) {
      const SheetCell& a = sheet.at(row, 0);
      const double wh = a.kind == SheetCell::Kind::Text ? leadingNumber(a.text) : cellNumber(a);
      if (wh == 0) break;
      const std::string article = articleOf(sheet.at(row, 1), width);
      PricePair first = pairOf(sheet, row, 3), second = pairOf(sheet, row, 5);
      table::workAreas().select(stock->number());
      if (!stock->seek(db::RAKKULCS(Value::number(wh), Value(article)), false)) continue;
      if (!DB_IO(raktar, DBIO_RLOCK)) {
        ++done.busy;
        continue;
      }
      const Date from = validFrom(first, second, *stock);
      if (first.price != 0) {
        put(*stock, "RELSZAR1", Value::number(first.price));
        put(*stock, "RELSZDAT1", Value(first.date.value_or(from)));
      }
      if (second.price != 0) {
        put(*stock, "RELSZAR2", Value::number(second.price));
        put(*stock, "RELSZDAT2", Value(second.date.value_or(from)));
        put(*stock, "RELSZAR3", Value::number(rt::money::quotient(rt::money::add(first.price, second.price), 2, 2)));
        put(*stock, "RELSZDAT3", Value(first.date.value_or(from)));
      }
      std::array<double, 6> diff =
          SUTUARVALT(Value(from), Value::number(wh), Value(article), Value::array({Value::number(first.price), Value::number(second.price)}));
      // A price the row does not give leaves its counters as they are.
      if (first.price == 0) diff[0] = diff[3] = 0;
      if (second.price == 0) diff[1] = diff[4] = 0;
      table::workAreas().select(stock->number());
      if (std::fabs(diff[0]) + std::fabs(diff[1]) + std::fabs(diff[3]) + std::fabs(diff[4]) > 0) {
        add(*stock, "RNOVEKE", diff[0]);
        add(*stock, "RNOVEKE2", diff[1]);
        add(*stock, "RCSOKKE", diff[3]);
        add(*stock, "RCSOKKE2", diff[4]);
      }
      DB_IO(raktar, DBIO_COMMIT);
      DB_IO(raktar, DBIO_UNLOCK);
      ++done.loaded;
    }
  }
  call("ABLAKZAR");
  say("Elszámolóár aktualizálás kész: " + std::to_string(done.loaded) + " készletadat frissítve" +
      (done.busy ? ", " + std::to_string(done.busy) + " foglalt sor kimaradt." : "."));
  if (count) *count = done;
  return true;
}

void SUTUUJAR() {
  const std::string path = INPEXCFILE();
  if (!path.empty()) loadSettlementPrices(path);
}

void SUTUUJAR0() {
  VAB_PROC("SUTUUJAR0");
  util::callIfExists("MUKJELZ", {Value("Elszámolóár aktualizálás folyik")});
  const Value raktar = rt::publics::get("raktar"), agtor = rt::publics::get("agtor");
  if (DBSELECT(raktar, Value(false), Value(1))) {
    table::WorkArea* stock = table::workAreas().currentArea();
    const int area = stock->number();
    // Every stock record, wherever the table stood.
    for (stock->goTop(); !stock->eof(); stock->skip(1)) {
      const Value price = Value::number(util::callIfExists("KODKIF", {agtor, stock->fieldGet(2), Value(13), Value(false)}).numberOr(0));
      table::workAreas().select(area);
      if (!DB_IO(raktar, DBIO_RLOCK)) continue;
      put(*stock, "RELSZAR1", price);
      DB_IO(raktar, DBIO_COMMIT);
      DB_IO(raktar, DBIO_UNLOCK);
    }
  }
  call("ABLAKZAR");
}

VAB_REGISTER(stock_settlement_load) {
  rt::registerEntryPoint("SUTUUJAR", [](Args) { SUTUUJAR(); return Value(); }, 0, 0);
  rt::registerEntryPoint("SUTUUJAR0", [](Args) { SUTUUJAR0(); return Value(); }, 0, 0);
  rt::registerFunction("SUTUARVALT", [](Args a) {
    const auto r = SUTUARVALT(a[1], a[2], a[3], a[4]);
    std::vector<Value> v;
    for (double d : r) v.push_back(Value::number(d));
    return Value::array(std::move(v));
  }, 4, 4);
}

}  // namespace vab::stock
