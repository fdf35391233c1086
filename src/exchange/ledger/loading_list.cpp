#include "exchange/ledger/loading_list.h"

#include <cmath>
#include <vector>

#include "db/access/access.h"
#include "exchange/ledger/stock_checks.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/value_checks.h"

namespace vab::ledger {

using rt::Value;

namespace {

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}
Value column(const std::string& heading, Value b, const char* type) { return Value::array({Value(heading), std::move(b), Value(type)}); }

using util::given;  // anything but NIL, .F., 0 and ""

table::WorkArea* current() { return table::workAreas().currentArea(); }

// The position of an optional article field, 0 when the article table lacks it.
int articleField(const char* name) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return 0;
  Value save;
  if (!DBSET(agtor, save, Value(1))) return 0;
  const int pos = current() ? current()->fieldPos(name) : 0;
  DBREST(save);
  return pos;
}

// The article table's title of a field, for a column that looks it up.
std::string articleTitle(int field) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return "";
  const Value titles = TableDesc(agtor).array().at(2);
  return titles.isArray() && titles.asArray()->size() >= static_cast<size_t>(field) ? titles.asArray()->at(field).stringOr("") : "";
}

Value articleValue(int field, bool text) {
  table::WorkArea* w = current();
  if (!w) return Value();
  const Value article = w->fieldGet(3);
  const int here = table::workAreas().current();
  const Value v = lookup::KODKIF(rt::publics::get("agtor"), article, Value(field), Value(text));
  table::workAreas().select(here);
  return v;
}

// A memo's lines as the memo functions give them: at most 79 characters, a longer line broken
// at its last blank within them.
std::vector<std::string> memoLines(const std::string& memo) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= memo.size()) {
    size_t end = memo.find_first_of("\r\n", start);
    std::string line = memo.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (rt::utf8Length(line) > 79) {
      const std::string head(rt::utf8Left(line, 79));
      size_t cut = head.find_last_of(' ');
      if (cut == std::string::npos || cut == 0) cut = head.size();
      out.push_back(line.substr(0, cut));
      line = line.substr(cut);
      if (!line.empty() && line.front() == ' ') line.erase(0, 1);
    }
    out.push_back(line);
    if (end == std::string::npos) break;
    if (memo[end] == '\r' && end + 1 < memo.size() && memo[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return out;
}

}  // namespace

double TETSULY(int weightField) {
  table::WorkArea* w = current();
  if (!w || weightField <= 0) return 0;
  const double qty = w->fieldGet(4).numberOr(0);
  const double unit = articleValue(weightField, false).numberOr(0);
  return VALTRANSFORM(Value::number(rt::money::times(qty, unit)), "999,999,999.99").numberOr(0);
}

std::string RAKPOS() {
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  const Value agtor = rt::publics::get("agtor");
  std::string result;
  const int area = TableDesc::isDescriptor(agtor) ? areas.areaOf(TableDesc(agtor).alias()) : 0;
  if (table::WorkArea* a = areas.area(area); a && a->fieldPos("ARAKPOS") > 0) {
    areas.select(area);
    for (const std::string& raw : memoLines(a->fieldGet("ARAKPOS").stringOr(""))) {
      std::string line(rt::alltrim(raw));
      if (line.empty()) continue;
      line += ", ";
      if (rt::utf8Length(line) > 70) line += "\r\n";
      result += line;
    }
  }
  if (here > 0) areas.select(here);
  if (result.empty()) return "";
  result.erase(result.size() - 2);
  return "Rakt.pozíció: " + result;
}

void FBEJEGYEZ(const Value& number) {
  const Value desemeny = util::varValue("desemeny");
  Value save;
  // A document that has its work-process record is asked nothing.
  if (TableDesc::isDescriptor(desemeny) && DBSET(desemeny, save, Value(1))) {
    const bool had = current() && current()->seek(number, false) && current()->found();
    DBREST(save);
    if (had) return;
  }
  const std::string answer = util::callIfExists("RMESSAGEBOX", {Value(), Value("Figyelem!"), Value("Akar munkafolyamat bejegyzést készíteni ?"),
                                                              Value(), Value("IN")})
                                 .stringOr("");
  if (rt::upper(answer) != "I") return;
  util::callOrSay("DESEM_KARB", {number, Value(1)}, "A munkafolyamat bejegyzés");
}

void RAKJEGYZ(const Value& offerOrDeliveryArg, const Value& orderTypeArg) {
  VAB_PROC("RAKJEGYZ");
  const bool offerOrDelivery = given(offerOrDeliveryArg);
  const bool orderType = given(orderTypeArg);
  table::WorkArea* header = current();
  if (!header) return;
  const Value number = header->fieldGet(orderType ? 2 : 1);
  const Value customer = header->fieldGet(orderType ? 6 : 5);
  const char* lines = orderType ? (offerOrDelivery ? "rendteta" : "rendtet") : (offerOrDelivery ? "szalltet" : "szlatet");
  const char* kind = orderType ? (offerOrDelivery ? "ajánlat" : "rendelés") : (offerOrDelivery ? "szállító" : "számla");
  const Value lineDesc = util::varValue(lines);
  if (!TableDesc::isDescriptor(lineDesc)) return;
  Value save;
  if (!DBSET(lineDesc, save, Value(1))) return;
  table::WorkArea* w = current();
  if (!w || !w->seek(number, false) || !w->found()) {
    DBREST(save);
    return;
  }
  {
    // The title is this window's: the table keeps its own everywhere else, and gets it back
    // whichever way the list ends.
    DescView view(lineDesc);
    const Value partner = rt::publics::get("partner");
    std::string name(rt::rtrim(lookup::KODKIF(partner, customer, Value(2), Value(false)).stringOr("")));
    // A customer missing from the partners shows the look-up's own not-found text.
    if (name.empty()) name = std::string(rt::alltrim(lookup::KODKIF(partner, customer, Value(2)).stringOr("")));
    // Character 255 of the code page (a non-breaking space here) starts the title's subordinate part.
    view.setTitle(std::string(rt::alltrim(DATATOSTR(number))) + " sz. " + kind + "\xC2\xA0" + name);

    const Value top = block([number] {
      table::WorkArea* a = current();
      return Value(!a || a->bof() || rt::compareValues(a->fieldGet(1), number) < 0);
    }, "{||FieldGet(1)<nSzam.or.Bof()}");
    const Value bottom = block([number] {
      table::WorkArea* a = current();
      return Value(!a || a->eof() || rt::compareValues(a->fieldGet(1), number) > 0);
    }, "{||FieldGet(1)>nSzam.or.Eof()}");
    const std::string quantityPicture = util::varValue("Sz_MePic").stringOr("9999999.99");
    std::vector<Value> columns{
        Value(2),
        Value(3),
        column(articleTitle(2), block([] { return articleValue(2, false); }, "{||KODKIF(agtor,FieldGet(3),2,.F.)}"), "C"),
        Value(4),
        column(articleTitle(3), block([] { return articleValue(3, false); }, "{||KODKIF(agtor,FieldGet(3),3,.F.)}"), "C"),
        column("Készlet;mennyiség", block([quantityPicture] {
          table::WorkArea* a = current();
          const Value article = a ? a->fieldGet(3) : Value();
          const Value stock = util::callIfExists("AKTKESZC", {Value::number(TP_K_RAK()), article, Value(true)});
          return VALTRANSFORM(stock.isNumeric() ? stock : Value(0), quantityPicture);
        }, "{||VALTRANSFORM(AKTKESZC(TP_K_RAK(),FieldGet(3),.T.),Sz_MePic)}"), "N"),
    };
    std::vector<Value> sums{Value(4)};
    if (const int pos = articleField("ARAKPOS"); pos > 0)
      columns.push_back(column(articleTitle(pos), block([pos] { return articleValue(pos, false); }, "{||KODKIF(agtor,FieldGet(3),ARAKPOS,.F.)}"), "C"));
    if (const int pos = articleField("ATOMEG"); pos > 0) {
      columns.push_back(column("Súly", block([pos] { return Value::number(TETSULY(pos), 2); }, "{||TetSuly(nAtomegPos)}"), "N"));
      sums.push_back(Value(static_cast<int>(columns.size())));
    }
    const Value colours = Value::array({block([] {
      table::WorkArea* a = current();
      const bool gone = a && a->deleted();
      return Value::array({Value(gone ? 1 : 3), Value(gone ? 2 : 4)});
    }, "{||if(Deleted(),{1,2},{3,4})}")});
    const Value maxRow = util::callIfExists("RMAXROW");
    const Value win = Value::array({Value(0), Value(0), maxRow.isNumeric() ? maxRow : Value(24), Value(77), Value(), Value(true), Value(3), Value(1)});
    const Value help = util::callIfExists("WMG", {Value("KP")});
    const Value noEdit = Value::array(std::vector<Value>(columns.size(), Value(false)));
    const Value nothing = block([] { return Value(); }, "{||NIL}");
    rt::callFunction("KODBROWSE", {view.value(), win, Value::array({view.head().at(2), help}), Value::array(std::move(columns)),
                                   Value::array(std::move(sums)), Value(), Value(), colours, Value(false), top, bottom, nothing, Value(),
                                   noEdit});
  }
  if (!orderType) FBEJEGYEZ(number);
  DBREST(save);
}

VAB_REGISTER(ledger_loading_list) {
  using rt::Args;
  rt::registerFunction("RAKJEGYZ", [](Args a) {
    RAKJEGYZ(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("TETSULY", [](Args a) { return Value::number(TETSULY(static_cast<int>(a[1].numberOr(0))), 2); }, 1, 1);
  rt::registerFunction("TETSULYBLK", [](Args a) {
    const int pos = static_cast<int>(a[1].numberOr(0));
    return Value(rt::CodeBlock::fromFunction([pos](Args) { return Value::number(TETSULY(pos), 2); }, "{||TetSuly(nPos)}"));
  }, 1, 1);
  rt::registerFunction("FBEJEGYEZ", [](Args a) {
    FBEJEGYEZ(a[1]);
    return Value();
  }, 0, 2);
  rt::registerFunction("RAKPOS", [](Args) { return Value(RAKPOS()); }, 0, 0);
}

}  // namespace vab::ledger
