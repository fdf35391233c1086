#include "sales/helpers/shelf_labels.h"

#include <filesystem>
#include <memory>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

bool yes(const std::string& question) {
  const std::string a =
      rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

Value bind(std::shared_ptr<Value> v) {
  return Value(rt::CodeBlock::fromFunction([v](rt::Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *v = b[1];
    return *v;
  }));
}

Value check(std::function<bool()> fn, const char* text) {
  return Value(rt::CodeBlock::fromFunction([fn](rt::Args) { return Value(fn()); }, text));
}

Value window(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// A modal form of entry fields read until `done` says the result stands (27 always ends it).
// Returns the last key.
int readForm(const Value& spec, const std::string& title, const std::function<void(const Value&)>& build,
             const std::function<bool(int)>& done) {
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  callIfExists("ABLAKNYIT", {spec, Value::array({Value(title), callIfExists("WMG", {Value("KJ")})})});
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    build(getList);
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27 || done(key)) break;
  }
  callIfExists("ABLAKZAR");
  return key;
}

void field(const Value& list, int row, int col, const Value& valid, const Value& data, const char* name, const char* pic) {
  list.asArray()->items.push_back(
      callIfExists("GETGEN", {Value(), Value(), Value(), Value(row), Value(col), Value(), valid, data, Value(name), Value(pic)}));
}

void label(int row, int col, const char* text) {
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(col), Value(text)});
}

// The article codes of the changed-price list, as the article table holds them: numbers, or
// texts when article codes are characters.
std::vector<Value> changedArticles(const std::string& path) {
  std::vector<Value> out;
  std::string text;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), text)) return out;
  const bool textCodes = util::varValue("A_KULCS").isString();
  for (const std::string& line : rt::memoLines(text, 254)) {
    const std::string code(rt::alltrim(line));
    if (code.empty()) continue;
    out.push_back(textCodes ? Value(code) : Value::number(rt::val(code).value));
  }
  return out;
}

}  // namespace

int AGETIKDB(Value* priceType) {
  const bool vozove = variantOn("LVOZOVE");
  auto count = std::make_shared<Value>(Value(1)), type = std::make_shared<Value>(Value(1));
  const Value typeValid = check([type] { const double t = type->numberOr(0); return t >= 1 && t <= 3; }, "{||nArtipus>=1.AND.nArtipus<=3}");
  const int key = readForm(
      window(2, 23, vozove ? 9 : 8, 66), "Példányszám",
      [&](const Value& list) {
        label(1, 2, "Nyomtatandó darab");
        field(list, 1, 21, Value(), bind(count), "nPld", "99");
        if (vozove) {
          label(2, 2, "Ártípus :");
          field(list, 2, 21, typeValid, bind(type), "nArtipus", "9");
        }
      },
      [&](int k) { return k == 3 && !rt::isEmpty(*count); });
  if (key == 27) return 0;
  if (vozove && priceType) *priceType = *type;
  return static_cast<int>(count->numberOr(0));
}

int LADAPLD(const Value& nMax, const Value& cPrefix, bool& wanted) {
  const Value saved = callIfExists("XGETACTIVE").isObject() ? form::AGETLIST() : Value();
  const double most = nMax.numberOr(0);
  auto count = std::make_shared<Value>(Value::number(most)), answer = std::make_shared<Value>(Value(" "));
  wanted = false;
  const Value countValid = check([count, most] { return count->numberOr(0) <= most; }, "{||nPeldany<=nMax}");
  const Value answerValid = check([answer] {
    const std::string a = answer->stringOr("");
    return a.empty() || a == " " || a == "I" || a == "N";
  }, "{||cCimke$' IN'}");
  readForm(window(2, 2, 9, 30), cPrefix.stringOr("") + " ládajegy példány",
           [&](const Value& list) {
             label(1, 2, "Nyomtatandó ládajegy darab");
             field(list, 1, 22, countValid, bind(count), "nPeldany", "999");
             label(2, 2, "Ládacímkét nyomtat (I/N)");
             field(list, 2, 22, answerValid, bind(answer), "cCimke", "!");
           },
           [&](int k) {
             if (k != 3 || count->numberOr(0) <= 0 || count->numberOr(0) > most) return false;
             wanted = answer->stringOr("") == "I";
             return true;
           });
  if (saved.isArray()) form::SETAGETLIST(saved);
  return static_cast<int>(count->numberOr(0));
}

void VKODTKERES() {
  auto code = std::make_shared<Value>(Value(0));
  const int key = readForm(
      window(2, 23, 8, 66), "Vonalkód",
      [&](const Value& list) {
        label(1, 2, "Vonalkód");
        field(list, 1, 12, Value(), bind(code), "nKod", "9999999999999");
      },
      [&](int) { return !rt::isEmpty(*code); });
  if (key == 27 || rt::isEmpty(*code)) return;
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->orderCount() < 3) return;
  const int order = a->order();
  a->setOrder(3);
  const bool found = a->seek(*code);
  if (!found) a->setOrder(order);
  if (found)
    if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshCurrent");
}

void BARCODES(const Value& cMarks) {
  VAB_PROC("BARCODES");
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  const std::string listPath = callIfExists("ARVALTFILE").stringOr("");
  const Value graphic = util::varValue("SMGrafic");
  Value priceType;
  const int count = AGETIKDB(&priceType);
  if (count <= 0) return;

  // The codes and counts, before any table is made.
  std::vector<Value> codes;
  const bool marked = cMarks.isString() && !cMarks.asString().empty();
  if (marked) {
    table::WorkArea* marks = areas.area(areas.areaOf(cMarks.asString()));
    table::WorkArea* list = areas.area(here);
    if (marks && list)
      for (marks->goTop(); !marks->eof(); marks->skip(1)) {
        list->goTo(static_cast<uint32_t>(marks->fieldGet(1).numberOr(0)));
        codes.push_back(list->fieldGet(1));
      }
  } else {
    codes = changedArticles(listPath);
    if (codes.empty()) {
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs megváltozott árú árucikk !")});
      return;
    }
  }

  LabelCounts rows;
  for (const Value& code : codes) rows.emplace_back(code, count);
  const std::optional<LabelCounts> counted = labelCountsInBrowse(
      rows, Value::array({Value(2), Value(8), Value(21), Value(69), Value(), Value(true), Value(1), Value(1)}));
  if (!counted) {
    areas.select(here);
    return;
  }
  const LabelCounts& labels = *counted;
  const Value agtor = util::varValue("agtor");
  areas.select(here);
  if (labels.empty()) return;
  const int type = static_cast<int>(priceType.numberOr(1));
  const int priceField = type == 2 ? 15 : type == 3 ? 16 : 7;
  table::WorkArea* articles = areas.currentArea();
  if (!articles || rt::upper(articles->alias()) != "AGTOR") {
    if (TableDesc::isDescriptor(agtor) && DBSELECT(agtor, Value(false), Value(1))) articles = areas.currentArea();
    else articles = nullptr;
  }
  rt::publics::set("SMGrafic", Value(false));
  for (const auto& [code, n] : labels)
    if (articles && articles->seek(code)) {
      if (rt::functionExists("CIMKEKULD")) rt::callFunction("CIMKEKULD", {Value(n), Value(priceField)});
    }
  rt::publics::set("SMGrafic", graphic);
  areas.select(here);
  if (!marked && !listPath.empty() && rt::functionExists("CIMKEKULD") && yes("A címkenyomtatás sikeresen befejeződött ?"))
    std::filesystem::remove(rt::resolveTaskPath(listPath));
}

std::optional<LabelCounts> labelCountsInBrowse(const LabelCounts& rows, const Value& window) {
  table::WorkAreas& areas = table::workAreas();
  const Value sample = util::varValue("A_KULCS");
  const size_t width = std::max<size_t>(1, rt::utf8Length(util::varValue("P_ASZAM_").stringOr("")));
  const std::string path = rt::createWorkFile("VKWORK", ".DBF");
  const std::string alias = std::filesystem::path(path).stem().string();
  struct Cleanup {
    std::string path;
    int area = 0;
    ~Cleanup() {
      if (area) table::workAreas().close(area);
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } cleanup{path};
  table::createTable(path, {{"VKCIKK", sample.isString() ? 'C' : 'N', static_cast<int>(width), 0}, {"VKMENNY", 'N', 4, 0}});
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = alias;
  spec.shared = false;
  cleanup.area = areas.use(spec, 0);
  table::WorkArea* work = areas.area(cleanup.area);
  if (!work) return std::nullopt;
  for (const auto& [code, n] : rows) {
    if (!work->append()) break;
    work->fieldPut(1, code);
    work->fieldPut(2, Value(std::min(n, 9999)));
  }
  work->commit();
  work->goTop();

  const Value titles = Value::array({Value("Cikkszám"), Value("Darab")});
  const Value desc = makeDescriptor(TableHead{alias, "Vonalkód work", false, {}}, titles, titles);
  rt::PrivateScope scope;
  scope.declare("WorkDbf", desc);
  const Value agtor = util::varValue("agtor");
  const Value nameColumn = Value::array({Value("Megnevezés"), Value(rt::CodeBlock::fromFunction([agtor, w = cleanup.area](rt::Args) {
                                           table::WorkArea* a = table::workAreas().area(w);
                                           return a ? callIfExists("KODKIF", {agtor, a->fieldGet(1), Value(2), Value(false)}) : Value();
                                         }))});
  callIfExists("KODBROWSE", {desc, window, Value::array({Value("Vonalkód work"), callIfExists("WMG", {Value("K")})}),
                             Value::array({Value(1), Value(2), nameColumn}), Value(), Value(), Value(), Value(), Value(),
                             Value(), Value(), Value(), Value(), Value::array({Value(false), Value(true), Value(false)})});
  if (!yes("A címkenyomtatás indítható ?")) return std::nullopt;
  LabelCounts out;
  for (work->goTop(); !work->eof(); work->skip(1))
    if (const int n = static_cast<int>(work->fieldGet(2).numberOr(0)); n > 0) out.emplace_back(work->fieldGet(1), n);
  return out;
}

VAB_REGISTER(sales_shelf_labels) {
  using rt::Args;
  rt::registerEntryPoint("BARCODES", [](Args a) { BARCODES(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("AGETIKDB", [](Args a) {
    Value type = a[1];
    const int n = AGETIKDB(&type);
    if (a.count() >= 1) a.ref(1) = type;
    return Value(n);
  }, 0, 1);
  rt::registerFunction("LADAPLD", [](Args a) {
    bool wanted = false;
    const int n = LADAPLD(a[1], a[2], wanted);
    if (a.count() >= 3) a.ref(3) = Value(wanted);
    return Value(n);
  }, 0, 3);
  rt::registerFunction("VKODTKERES", [](Args) { VKODTKERES(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
