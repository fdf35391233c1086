// The item-level report on delivery notes not yet invoiced: delivery-note lines chosen by their
// own, their header's and their article's data, listed with quantity and value totals under a
// heading that repeats the criteria; Enter views the line's delivery note.
//
// The heading is this window's own (a view of the shared line descriptor for the task), the
// caller's work area is given back, and each pass's work table goes however the pass ends. No
// column of the list is editable, the ones added after the edit marks were made included.
#include "reports/evaluations/uninvoiced_items.h"

#include <cctype>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "reports/doclists/criteria_blocks.h"
#include "reports/doclists/item_common.h"
#include "reports/doclists/list_frame.h"
#include "reports/evaluations/criteria_window.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::evaluations {

using doclists::item_detail::arr;
using doclists::item_detail::byLanguage;
using doclists::item_detail::item;
using doclists::item_detail::sizeOf;
using rt::Args;
using rt::Value;
using util::callIfExists;
namespace pub = rt::publics;

namespace uninvoiced_detail {

bool statusFeature() { return util::logicalIfExists("SZALLSTATUSIS", {}, false); }

bool onlyUninvoiced() {
  const Value answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Csak a nem számlázottakat kéri ?"), Value(), Value("IN")});
  return rt::upper(answer.stringOr("")) == "I";
}

Value letterCheck(const char* letters) {
  const std::string set(letters);
  return lookup::common::check([set] {
    const std::string v = callIfExists("GETVAR").stringOr(" ");
    return set.find(v) != std::string::npos;  // an empty value is in every text
  }, "{||GETVAR()$\"" + set + "\"}");
}

Value headerField(const Value& header, int field) { return arr({header, Value(1), Value(field)}); }

Value fullWindow() {
  const Value rows = callIfExists("RMAXROW");
  return arr({Value(0), Value(0), rows.isNumeric() ? rows : Value(24), Value(79), Value(), Value(true), Value(3), Value(1)});
}

}  // namespace uninvoiced_detail

using namespace uninvoiced_detail;

namespace {

// A field of the header of the current line (found through the line's number).
Value headerOfLine(int field) {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return {};
  return lookup::KODKIF(pub::get("szallfej"), wa->fieldGet(1), Value(field), Value(false));
}

std::string trimmedName(const Value& code) {
  return std::string(rt::rtrim(lookup::KODKIF(pub::get("partner"), code, Value(2), Value(false)).stringOr("")));
}

Value expressionRow(const char* title, std::function<Value()> fn, std::string src) {
  return arr({Value(title), lookup::common::block(std::move(fn), std::move(src)), Value("C")});
}

Value single(const Value& check, const Value& picture = {}) { return doclists::lineSpec(false, check, picture); }

void setPrivate(const char* name, const Value& v) { rt::assignVar(name, v); }

}  // namespace

std::string VISZELADVAN(const Value& headerArea, int field) {
  Value v;
  if (rt::isEmpty(headerArea)) {
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa && field >= 1 && field <= wa->fieldCount()) v = wa->fieldGet(field);
  } else if (field > 0) {
    v = headerOfLine(field);
  }
  return rt::isEmpty(v) ? "N" : "I";
}

std::string PARTFELD(const std::string& text, int pos) {
  // Positions count characters; the digits looked for are single bytes.
  const std::string_view tail = rt::substr(text, pos + 5);
  const size_t from = text.size() - tail.size();
  size_t start = from;
  while (start < text.size() && !std::isdigit(static_cast<unsigned char>(text[start]))) ++start;
  if (start >= text.size()) return text;
  size_t end = start;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  const std::string digits = text.substr(start, end - start);
  const double code = rt::parseNumber(digits);
  if (code <= 0) return text;
  const std::string name = trimmedName(Value::number(code));
  if (name.empty()) return text;  // a code of no partner stays as it was typed
  return text.substr(0, start) + name + text.substr(end);
}

std::string SZOLGIGVNEV(int field) { return trimmedName(headerOfLine(field)); }

Value SZSPCONV(const Value& spec) {
  if (!spec.isArray() || spec.asArray()->size() < 1) return spec;
  const Value& first = spec.asArray()->at(1);
  if (!TableDesc::isDescriptor(first) || rt::upper(TableDesc(first).file()) != "SZLAFEJ") return spec;
  Value copy = arr(spec.asArray()->items);
  copy.asArray()->at(1) = pub::get("szallfej");
  return copy;
}

Value SERT_KIM2(int headerArea) {
  VAB_PROC("SERT_KIM2");
  const Value header = pub::get("szallfej");
  const Value lines = pub::get("szalltet");
  table::WorkArea* head = table::workAreas().area(headerArea);
  const int reseller = head ? head->fieldPos("VISZELADO") : 0;
  const int deliveryMode = head ? head->fieldPos("SZALLMOD") : 0;
  std::vector<Value> fields, options;
  auto add = [&](Value f, Value o = {}) {
    fields.push_back(std::move(f));
    options.push_back(std::move(o));
  };
  add(headerField(header, 2), doclists::lineSpec(true));
  add(headerField(header, 23), doclists::lineSpec(true));
  add(headerField(header, 1), doclists::lineSpec(true));
  add(headerField(header, 5), single(doclists::partnerCheck(true)));
  add(headerField(header, 6), single(doclists::partnerCheck(true)));
  add(headerField(header, 7));
  add(Value(3), single(doclists::item_detail::articleCheck()));
  add(arr({pub::get("agtor"), Value(3), Value(2)}));
  add(headerField(header, 10), single(doclists::paymentModeCheck(), Value("@!")));
  if (util::logicalIfExists("LVOZOVE", {}, false)) {
    add(expressionRow("Vevő/Akc.bolt", [] {
      return Value(util::logicalIfExists("NEMSBOLT", {headerOfLine(5)}, true) ? "V" : "A");
    }, "{||IIF(NEMSBOLT(KODKIF(szallfej,FieldGet(1),5,.F.)),'V','A')}"), single(letterCheck(" VA"), Value("!")));
    add(expressionRow("Kineluz (I/N)", [] {
      table::WorkArea* wa = table::workAreas().currentArea();
      return callIfExists("KICIKKIN", {wa ? wa->fieldGet(3) : Value()});
    }, "{||KICIKKIN(FieldGet(3))}"), single(letterCheck(" IN"), Value("!")));
  }
  if (util::logicalIfExists("FOLITPEK", {}, false))
    add(expressionRow("Visszáru", [] {
      return Value(headerOfLine(7).stringOr("").starts_with("Jóváír") ? "I" : "N");
    }, "{||IIF(Left(KODKIF(szallfej,FieldGet(1),7,.F.),6)=='Jóváír','I','N')}"), single(letterCheck(" IN"), Value("!")));
  if (statusFeature()) add(headerField(header, 13), doclists::lineSpec(true));
  if (reseller > 0) {
    add(headerField(header, reseller), single(doclists::partnerCheck(true)));
    add(expressionRow("Visz.eladós (I/N)", [headerArea, reseller] { return Value(VISZELADVAN(Value(headerArea), reseller)); },
                      "{||VISZELADVAN(nFejArea," + std::to_string(reseller) + ")}"),
        single(letterCheck(" IN"), Value("!")));
  }
  if (deliveryMode > 0) add(headerField(header, deliveryMode), single(doclists::deliveryModeCheck()));

  const std::string title = byLanguage("Tételes kimutatás a függő szállítókról", "Bericht über unfakturierte Lieferscheinposten",
                                       "Uninvoiced waybill items report");
  const Value window = arr({Value(7), Value(16), Value(12), Value(62), Value(), Value(true), Value(3), Value(1)});
  const Value rowSpecs = arr(std::move(fields));
  const Criteria asked = askCriteria(lines, window, title, rowSpecs, arr(std::move(options)), 13, 24);
  return arr({asked.values.isArray() ? asked.values : arr({}), rowSpecs, Value(title), Value(asked.heading)});
}

void SERT_KIM() {
  VAB_PROC("SERT_KIM");
  const Value header = pub::get("szallfej");
  const Value lines = pub::get("szalltet");
  if (!TableDesc::isDescriptor(header) || !TableDesc::isDescriptor(lines)) {
    lookup::common::say(byLanguage("A szállítólevelek táblái nincsenek meg.", "Die Lieferscheintabellen fehlen.",
                                   "The waybill tables are missing."));
    return;
  }
  const CurrentAreaBack callerArea;
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  scope.declare("lVevoi", Value(true));
  if (!DBSELECT(header, Value(false), Value(1))) return;
  const int headerArea = table::workAreas().current();
  const int reseller = table::workAreas().currentArea()->fieldPos("VISZELADO");
  if (!DBSELECT(lines, Value(false), Value(1))) return;
  table::WorkArea* lineArea = table::workAreas().currentArea();
  const int linesNo = lineArea->number();
  lineArea->goTop();

  for (;;) {
    table::workAreas().select(linesNo);
    const Value asked = SERT_KIM2(headerArea);
    setPrivate("aSor", asked);
    Value rows = item(asked, 1);
    if (sizeOf(rows) == 0) {
      callIfExists("ABLAKZAR");
      return;
    }
    std::string text = item(asked, 4).stringOr("");
    if (util::logicalIfExists("FOLITPEK", {}, false)) {
      size_t at = rt::at("Vevőkód", text);
      if (at == 0) at = rt::at("Fizető", text);
      if (at > 0) text = PARTFELD(text, static_cast<int>(at));
    }
    setPrivate("aFelt", rows);
    Value fields = doclists::item_detail::copyOf(item(asked, 2));
    const std::string heading = item(asked, 3).stringOr("") + text;
    const std::string root = doclists::nameRootNow();

    const Value partner = pub::get("partner");
    const Value agtor = pub::get("agtor");
    const Value lineSet = pub::get("SzlaTFoSp");
    std::vector<Value> columns{Value(1),
                               arr({header, Value(1), arr({partner, Value(5), Value(3)})}),
                               headerField(header, 2),
                               arr({agtor, Value(3), Value(2)}),
                               Value(3),
                               arr({agtor, Value(3), Value(3)}),
                               item(lineSet, 4),
                               item(lineSet, 7),
                               item(lineSet, 8)};
    if (reseller > 0) columns.push_back(arr({header, Value(1), arr({partner, Value(reseller), Value(3)})}));
    const Value sums = arr({item(lineSet, 4), item(lineSet, 8)});

    const Value order = doclists::askSortOrder(static_cast<int>(sizeOf(rows)));
    setPrivate("aSor", order);
    callIfExists("ABLAKZAR");

    table::workAreas().select(linesNo);
    const DescView view(lines);
    view.setTitle(heading);
    if (statusFeature()) {
      if (onlyUninvoiced()) {
        fields.asArray()->items.push_back(headerField(header, 13));
        rows.asArray()->items.push_back(arr({Value(1), Value(7)}));
        setPrivate("aFelt", rows);
      }
      columns.push_back(headerField(header, 13));
    }
    table::workAreas().select(linesNo);
    doclists::PassTable pass;
    pass.q = doclists::runQuery(order, rows, root, fields, linesNo);
    table::workAreas().select(linesNo);
    if (pass.q.empty()) {
      doclists::sayNoData(pass.q);
      continue;
    }
    Value cols = arr(std::move(columns));
    Value marks = callIfExists("MFILL", {cols});
    if (util::logicalIfExists("FOLITPEK", {}, false) || !FILEPATH("SZALLFIZ.TXT").empty()) {
      ABESZUR(cols, 8, Value(5));
      // The net price is shown, never edited here.
      ABESZUR(marks, 8, Value(false));
      cols.asArray()->items.push_back(arr({header, Value(1), arr({partner, Value(6), Value(3), Value()})}));
      marks.asArray()->items.emplace_back(false);
    }
    const Value enter = doclists::viewAction("SZAMLAKARB", 1, Value(), Value(true),
                                             byLanguage("A szállítólevél megtekintése", "Die Ansicht des Lieferscheins",
                                                        "Viewing the waybill"));
    const std::string help = WMG("K") + "," + LMG(3);
    util::callOrSay("KODBROWSE", {view.value(), fullWindow(), arr({Value(heading), Value(help)}), cols, sums, Value(), Value(), Value(),
                                  Value(false), Value(), Value(), enter, pass.q.area, marks, Value(), Value(), Value(), Value(),
                                  doclists::footerTotals(cols, sums, pass.q.area)},
                    byLanguage("A lista böngészése", "Das Durchsehen der Liste", "Browsing the list"));
  }
}

VAB_REGISTER(evaluations_uninvoiced_items) {
  rt::registerEntryPoint("SERT_KIM", [](Args) { SERT_KIM(); return Value(); }, 0, 0);
  rt::registerFunction("SERT_KIM2", [](Args a) { return SERT_KIM2(static_cast<int>(a[1].numberOr(0))); }, 0, 1);
  rt::registerFunction("VISZELADVAN", [](Args a) { return Value(VISZELADVAN(a[1], static_cast<int>(a[2].numberOr(0)))); }, 0, 2, true);
  rt::registerFunction("PARTFELD", [](Args a) { return Value(PARTFELD(a[1].stringOr(""), static_cast<int>(a[2].numberOr(0)))); }, 0, 2,
                       true);
  rt::registerFunction("SZOLGIGVNEV", [](Args a) { return Value(SZOLGIGVNEV(static_cast<int>(a[1].numberOr(0)))); }, 0, 1, true);
  rt::registerFunction("SZSPCONV", [](Args a) { return SZSPCONV(a[1]); }, 0, 1, true);
}

}  // namespace vab::evaluations
