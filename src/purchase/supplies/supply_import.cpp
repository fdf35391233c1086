#include "purchase/supplies/supply_import.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "purchase/supplies/supply_store.h"
#include "stock/movements/movement_import.h"
#include "util/byname.h"
#include "util/partner_files.h"
#include "util/workarea_save.h"

namespace vab::purchase::supplies {

using rt::Args;
using rt::Value;
namespace fs = std::filesystem;

namespace {

// The fields a forwarded voucher file must begin with, as the movement table has them.
struct Expected {
  const char* name;
  char type;
};
constexpr Expected kVoucherFields[] = {{"FSZAM", 'N'},  {"FMOZGAS", 'N'}, {"FKIRAKTAR", 'N'}, {"FBERAKTAR", 'N'},
                                       {"FDATUM", 'D'}, {"FCIKK", 'C'},   {"FMENNY", 'N'},    {"FAR", 'N'},
                                       {"FBIZSZAM", 'C'}, {"FBERAKTART", 'N'}};
constexpr int kMaxItems = 99;  // the item number has two digits

Value box(const std::string& text, const Value& title = {}, const Value& letters = {}) {
  return rt::callFunction("RMESSAGEBOX", {Value(), title, Value(text), Value(), letters});
}
bool yes(const Value& answer) {
  const std::string a = rt::upper(answer.stringOr(""));
  return a == "I" || a == "J" || a == "Y";
}
void refuse(const std::string& file, size_t line, const std::string& why) {
  box(util::partnerFileMessage(file, util::PartnerFault{line, why}));
}

std::string folder() { return rt::resolveTaskPath("TOVABBIT"); }

// A whole partner code written in a text file, 0 when it holds none.
int codeInFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::stringstream s;
  s << in.rdbuf();
  const std::string text(rt::alltrim(s.str()));
  std::string digits = text;
  while (!digits.empty() && (digits.back() == '\r' || digits.back() == '\n' || digits.back() == ' ')) digits.pop_back();
  if (digits.empty()) return 0;
  size_t used = 0;
  const double v = rt::parseNumber(digits, &used);
  if (used != digits.size() || !std::isfinite(v) || v != std::floor(v) || v <= 0 || v > 9999) return 0;
  return static_cast<int>(v);
}

bool partnerKnown(int code) {
  if (code <= 0) return false;
  Value save, area;
  if (!DBSET(rt::publics::get("partner"), save, Value(1), &area)) {
    if (save.isArray()) DBREST(save);
    return false;
  }
  table::WorkArea* p = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  const bool found = p->seek(Value(code), false) && !p->eof();
  DBREST(save);
  return found;
}

// The supplier for a file: the code sent along when the partner table knows it, else the one
// the user picks; 0 when none is given.
int supplierFor(const std::string& file) {
  const int sent = forwardedSupplier();
  if (partnerKnown(sent)) return sent;
  const std::string which = sent > 0 ? "(" + rt::fixedText(sent, 0) + ") nem szerepel a partnertörzsben"
                                     : "nincs megadva (SZALLKOD.TXT)";
  if (!yes(box("A " + file + " állomány szállítója " + which + " !|Kiválasztja a szállítót ?", Value(), Value("IN")))) return 0;
  Value save, area;
  const Value partner = rt::publics::get("partner");
  if (!DBSET(partner, save, Value(1), &area)) {
    if (save.isArray()) DBREST(save);
    return 0;
  }
  int code = 0;
  if (util::callIfExists("VEVOEDIT", {partner, Value(2), Value(false)}).logicalOr(false)) {
    table::WorkArea* p = table::workAreas().area(static_cast<int>(area.numberOr(0)));
    if (p && !p->eof()) code = static_cast<int>(p->fieldGet(1).numberOr(0));
  }
  DBREST(save);
  return partnerKnown(code) ? code : 0;
}

// The supply a waybill number was taken in as, NIL when none.
Value supplyOfWaybill(const std::string& waybill) {
  Value save, area;
  if (!DBSET(rt::publics::get("bszfej"), save, Value(2), &area)) {
    if (save.isArray()) DBREST(save);
    return Value();
  }
  table::WorkArea* h = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  const std::string key = rt::callFunction("HUPPER", {Value(waybill)}).stringOr(waybill);
  Value id;
  if (h->seek(Value(key), false) && !h->eof()) id = h->fieldGet(2);
  DBREST(save);
  return id;
}

// A table file with its memo file.
void removeTable(const fs::path& dbf) {
  std::error_code ec;
  fs::remove(dbf, ec);
  for (const char* ext : {".DBT", ".dbt", ".FPT", ".fpt"}) fs::remove(fs::path(dbf).replace_extension(ext), ec);
}

// What a waiting file holds, read and checked whole before anything is written.
struct Received {
  rt::Date date;
  int remoteSite = 0;
  std::vector<std::vector<Value>> lines;  // article, quantity, price, settlement price
  std::vector<std::string> unknown;       // the lines whose article this firm lacks: "<n>. tétel: <code>"
};

std::optional<Received> readFile(table::WorkArea& in, const std::string& file) {
  if (in.fieldCount() < 10) {
    refuse(file, 0, "nem áruforgalmi bizonylat (" + std::to_string(in.fieldCount()) + " mező)");
    return std::nullopt;
  }
  for (int f = 1; f <= 10; ++f) {
    const Expected& e = kVoucherFields[f - 1];
    if (rt::upper(in.fieldName(f)) != e.name || in.fieldDef(f).type != e.type) {
      refuse(file, 0, std::string("nem áruforgalmi bizonylat: a ") + std::to_string(f) + ". mező nem " + e.name);
      return std::nullopt;
    }
  }
  Value itemsArea;
  if (!DBSELECT(rt::publics::get("bsztet"), Value(false), Value(1), Value(), &itemsArea)) return std::nullopt;
  const std::vector<table::FieldDef> items = table::workAreas().area(static_cast<int>(itemsArea.numberOr(0)))->structure();
  Value artArea;
  if (!DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), Value(), &artArea)) return std::nullopt;
  table::WorkArea* art = table::workAreas().area(static_cast<int>(artArea.numberOr(0)));
  Received r;
  for (in.goTop(); !in.eof(); in.skip(1)) {
    if (in.deleted()) continue;
    const size_t line = in.recNo();
    if (r.lines.empty()) {
      r.date = in.fieldGet(5).isDate() ? in.fieldGet(5).asDate() : rt::Date();
      r.remoteSite = static_cast<int>(in.fieldGet(10).numberOr(0));
      if (r.date.empty()) return refuse(file, line, "hiányzik a bizonylat dátuma"), std::nullopt;
    }
    const std::string code = in.fieldGet(6).stringOr("");
    if (rt::isEmpty(in.fieldGet(6)) || !util::cleanCode(code))
      return refuse(file, line, "hibás árukód: " + util::visibleText(code)), std::nullopt;
    // An article this firm lacks is taken all the same, without a settlement price.
    const bool known = art->seek(Value(rt::padr(code, static_cast<size_t>(art->fieldDef(1).len))), false);
    if (!known) r.unknown.push_back(std::to_string(r.lines.size() + 1) + ". tétel: " + std::string(rt::alltrim(code)));
    const Value qty = in.fieldGet(7), price = in.fieldGet(8);
    if (!std::isfinite(qty.numberOr(NAN)) || qty.asNumber() < 0) return refuse(file, line, "hibás mennyiség"), std::nullopt;
    if (!std::isfinite(price.numberOr(NAN)) || price.asNumber() < 0) return refuse(file, line, "hibás ár"), std::nullopt;
    for (const auto& [v, f] : {std::pair{qty, 4}, std::pair{price, 5}})
      if (std::string w = util::fieldMisfit(v, items[static_cast<size_t>(f - 1)]); !w.empty())
        return refuse(file, line, items[static_cast<size_t>(f - 1)].name + ": " + w), std::nullopt;
    if (static_cast<int>(r.lines.size()) == kMaxItems)
      return refuse(file, line, "több mint " + std::to_string(kMaxItems) + " tétel"), std::nullopt;
    const Value settlement = known && art->fieldPos("AELSZAR") > 0 ? art->fieldGet("AELSZAR") : Value();
    r.lines.push_back({Value(rt::padr(code, static_cast<size_t>(items[2].len))), qty, price, settlement});
  }
  if (r.lines.empty()) return refuse(file, 0, "nincs tétele"), std::nullopt;
  return r;
}

}  // namespace

int forwardedSupplier() {
  const int sent = codeInFile(rt::resolveTaskPath("TOVABBIT\\SZALLKOD.TXT"));
  return sent > 0 ? sent : codeInFile(rt::resolveTaskPath("SZALLKOD.TXT"));
}

FileTaken BSZFELD(const std::string& file, bool last) {
  VAB_PROC("BSZFELD");
  auto& areas = table::workAreas();
  const int before = areas.current();
  const fs::path path = fs::path(folder()) / file;
  std::error_code ec;
  if (!fs::exists(path, ec)) return FileTaken::Gone;
  const std::string cannot = "A " + file + " állomány feldolgozása nem történt meg !|Ismételje meg !";
  if (!util::dbfHeaderFault(path.string()).empty()) {
    box(cannot);
    return FileTaken::Stays;
  }
  // Held to this task alone until it is taken in and erased: a second workstation never takes it.
  int inArea = 0;
  try {
    util::QuietErrors quiet;
    inArea = areas.use({path.string(), "BSZFELDW", false, true, {}});
  } catch (const rt::RuntimeError&) {
    if (!fs::exists(path, ec)) return FileTaken::Gone;
    box(cannot);
    return FileTaken::Stays;
  }
  if (inArea == 0) {
    if (!fs::exists(path, ec)) return FileTaken::Gone;
    box("A " + file + " állományt egy másik munkahely dolgozza fel !");
    return FileTaken::Stays;
  }
  struct Close {
    int area, before;
    ~Close() {
      table::workAreas().close(area);
      table::workAreas().select(before);
    }
  } closer{inArea, before};
  // Erased by the station that held it: opened now, it is another file of that name.
  if (!fs::exists(path, ec)) return FileTaken::Gone;

  const std::optional<Received> r = readFile(*areas.area(inArea), file);
  if (!r) return FileTaken::Stays;

  const Value bszfej = rt::publics::get("bszfej");
  Value headArea;
  if (!DBSELECT(bszfej, Value(false), Value(2), Value(), &headArea)) return FileTaken::Stays;
  table::WorkArea* heads = areas.area(static_cast<int>(headArea.numberOr(0)));
  const int headFields = heads->fieldCount();
  const std::string waybill = rt::padr(file, static_cast<size_t>(heads->fieldDef(3).len));
  if (const Value id = supplyOfWaybill(waybill); !id.isNil()) {
    box("A " + file + " állomány már feldolgozásra került: " + (id.isNumeric() ? rt::fixedText(id.asNumber(), 0) : std::string(rt::alltrim(id.stringOr("")))) +
        ". számú beszállítás !|Az ismételt feldolgozás nem lehetséges, az állomány a TOVABBIT mappában marad.");
    return FileTaken::Stays;
  }
  const int supplier = supplierFor(file);
  if (supplier == 0) {
    box("A " + file + " állomány szállító nélkül nem dolgozható fel,|az állomány a TOVABBIT mappában marad.");
    return FileTaken::Stays;
  }

  std::vector<Value> head(static_cast<size_t>(headFields));
  head[0] = rt::publics::get("nTphKod");
  head[2] = Value(waybill);
  head[3] = Value(r->date);
  head[4] = Value(supplier);
  head[5] = Value("HUF");
  head[6] = Value::number(1, 5);
  head[9] = Value(rt::padl(rt::fixedText(r->remoteSite, 0), 2) + " raktárból");
  std::vector<Value> lines;
  int no = 0;
  for (const auto& l : r->lines) {
    std::vector<Value> item(6);
    item[1] = Value(++no);
    item[2] = l[0];
    item[3] = l[1];
    item[4] = l[2];
    item[5] = l[3];
    lines.push_back(Value::array(std::move(item)));
  }
  NewSupply supply;
  supply.header = Value::array(head);
  supply.lines = Value::array(std::move(lines));
  supply.currency = Value("   ");
  supply.warehouse = rt::publics::get("nTphKod");
  supply.gross = false;
  supply.useOrderRows = false;
  // What the posting reads of the entry's header and price kind.
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::move(head)));
  scope.declare("lBrutto", Value(false));
  Value number;
  const SupplyOutcome out = storeSupply(supply, number);
  if (out != SupplyOutcome::Written) {
    if (out == SupplyOutcome::Left) box(cannot);
    else box("A " + file + " állomány feldolgozása nem történt meg !|Az állomány a TOVABBIT mappában marad.");
    return FileTaken::Stays;
  }
  // Erased while still held, so no other station opens it between.
  removeTable(path);
  if (!r->unknown.empty()) {
    std::string list;
    for (const std::string& u : r->unknown) list += (list.empty() ? "" : ", ") + u;
    box("A " + file + " állomány " + (number.isNumeric() ? rt::fixedText(number.asNumber(), 0) : std::string(rt::alltrim(number.stringOr("")))) +
        ". számú beszállításként feldolgozásra került.|Az árutörzsben nem szereplő áruk, elszámoló ár nélkül:|" + list);
  }
  if (last && stock::waitingFiles(folder()).empty()) {
    std::error_code e2;
    for (const auto& e : fs::directory_iterator(folder(), e2))
      if (rt::upper(e.path().filename().string()) == "SZALLKOD.TXT") fs::remove(e.path(), e2);
  }
  return FileTaken::Stored;
}

void BSZDBFFELD() {
  VAB_PROC("BSZDBFFELD");
  if (rt::functionExists("FBEMASOL")) {
    if (!rt::callFunction("FBEMASOL", std::vector<Value>{}).logicalOr(false)) return;
  } else {
    box("A beszállító állományok másolása nem érhető el ebben a változatban:|a TOVABBIT mappában várakozó állományok kerülnek feldolgozásra.");
  }
  const std::vector<std::string> files = stock::waitingFiles(folder());
  if (files.empty()) {
    box("Nincs feldolgozásra váró beszállító állomány !");
    return;
  }
  std::vector<std::string> left;
  for (size_t i = 0; i < files.size(); ++i)
    if (BSZFELD(files[i], i + 1 == files.size()) == FileTaken::Stays) left.push_back(files[i]);
  if (!left.empty()) {
    std::string report = "A TOVABBIT mappában maradt, nem könyvelt állomány:";
    for (const auto& f : left) report += "|" + f;
    box(report);
  }
}

VAB_REGISTER(purchase_supply_import) {
  rt::registerEntryPoint("BSZDBFFELD", [](Args) { BSZDBFFELD(); return Value(); }, 0, 0);
  rt::registerFunction("BSZFELD", [](Args a) { return Value(BSZFELD(a[1].stringOr(""), a[2].logicalOr(false)) == FileTaken::Stored); }, 1, 2);
}

}  // namespace vab::purchase::supplies
