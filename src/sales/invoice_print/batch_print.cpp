#include "sales/invoice_print/batch_print.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/pauses.h"
#include "sales/invoice_print/print_entry.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kPayerPos = 6;         // "Fizető cég kódja"
constexpr int kPartnerName = 2, kPartnerAddress = 6;

std::mutex gMutex;
std::optional<double> gPause;

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

using vab::say;

Value block(std::function<Value()> fn, const std::string& text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, text));
}

// Deleted headers can be chosen and printed during the run; the hiding comes back however it ends.
struct ShowDeleted {
  bool old = rt::currentTask().settings.deleted;
  ShowDeleted() { rt::currentTask().settings.deleted = false; }
  ~ShowDeleted() { rt::currentTask().settings.deleted = old; }
};

// The address of a postal line: postcode, town and street name as the address split gives them;
// while the split is missing, the address lines joined by blanks, so that nothing is lost.
std::string postalAddress(const std::string& address) {
  if (rt::functionExists("CIMBONT")) {
    const Value parts = rt::callFunction("CIMBONT", {Value(std::string(rt::rtrim(address)))});
    auto part = [&parts](size_t i) {
      return parts.isArray() && parts.asArray()->size() >= i ? parts.asArray()->at(static_cast<int64_t>(i)).stringOr("")
                                                              : std::string();
    };
    return part(1) + " " + part(2) + " " + part(3);
  }
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t bar = address.find('|', start);
    const std::string_view t = rt::alltrim(std::string_view(address).substr(start, bar == std::string::npos ? bar : bar - start));
    if (!t.empty()) {
      if (!out.empty()) out += ' ';
      out += t;
    }
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

// What one run of the batch works on.
struct BatchRun {
  Value desc;
  bool delivery = false;
  std::string word;
  int headerArea = 0;
};

Value criteriaOf(const BatchRun& run, const Value& list) {
  table::WorkArea* h = table::workAreas().area(run.headerArea);
  const int counterPos = h ? h->fieldPos("SZLAPLD") : 0;
  const Value columns =
      batchPickerColumns(util::varValue("SzlafFoSp"), counterPos, callIfExists("PROGNEV").stringOr("") == "VAB");
  const Value desc = run.desc;
  const Value picker = block([desc, columns] {
    if (!rt::functionExists("KODELLEDIT")) return Value(true);
    const Value bottom = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    return rt::callFunction("KODELLEDIT", {desc, Value(false), Value(true), Value(), Value(), columns, Value(), Value(), bottom});
  }, "{||KODELLEDIT(aDataBase,.F.,.T.,NIL,NIL,aOszlop,NIL,NIL,{||KBRGOBOTTOM()})}");
  const Value window = Value::array({Value(3), Value(11), Value(20), Value(66), Value(), Value(true),
                                     Value::array({Value(-1), Value(0)}), Value(1)});
  std::vector<Value> args{Value(),
                          desc,
                          window,
                          Value("Nyomtatandó számlák kijelölése"),
                          Value::array({Value(1), Value(3)}),
                          Value::array({Value::array({Value(true), picker}), Value::array({Value(true)})}),
                          Value(16),
                          Value(30),
                          Value(),
                          Value(),
                          Value(),
                          list};
  if (!rt::functionExists("GENLEV")) {
    util::callOrSay("GENLEV", {}, "A nyomtatandó számlák kijelölése");
    return Value();
  }
  const Value criteria = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
  callIfExists("ABLAKZAR");
  return criteria;
}

// The record numbers of the chosen headers, in the order of the work table.
std::vector<uint32_t> chosenRecords(int work, int headerArea) {
  std::vector<uint32_t> out;
  auto& areas = table::workAreas();
  table::WorkArea* w = areas.area(work);
  if (!w) return out;
  areas.select(work);
  w->goTop();
  // A query without criteria answers with the header table itself.
  const bool own = work == headerArea;
  while (!w->eof()) {
    out.push_back(own ? w->recNo() : static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
    w->skip();
  }
  return out;
}

void printAll(const BatchRun& run, const std::vector<uint32_t>& records, double pause, std::vector<std::string>& printed) {
  auto& areas = table::workAreas();
  callIfExists("MOZIZ", {Value("E"), Value(run.word + " nyomtatása"), Value(), Value(), Value(static_cast<int>(records.size()))});
  int counter = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    areas.select(run.headerArea);
    table::WorkArea* h = areas.area(run.headerArea);
    if (!h) break;
    h->goTo(records[i]);
    if (h->eof()) continue;
    const Value number = h->fieldGet(1);
    // Each document asks its own VAT text and language, as its single print would.
    Value vatChoice, language;
    SZAMLANYOM(number, Value(), Value(run.delivery), Value(true), vatChoice, language);
    printed.push_back(number.stringOr(""));
    callIfExists("MOZIZ", {Value(++counter)});
    if (pause > 0 && i + 1 < records.size()) printPause(pause / 100, false);
  }
  callIfExists("MOZIZ", {Value("U")});
}

}  // namespace

Value batchPickerColumns(const Value& set, int counterPos, bool ownEdition) {
  if (counterPos <= 0 || !set.isArray()) return set;
  const auto& items = set.asArray()->items;
  auto isCounter = [counterPos](const Value& c) { return c.isNumeric() && c.asNumber() == counterPos; };
  for (size_t i = 0; i < std::min<size_t>(2, items.size()); ++i)
    if (isCounter(items[i])) return set;
  std::vector<Value> out;
  for (size_t i = ownEdition ? 1 : 0; i + 1 < items.size(); ++i)
    if (!isCounter(items[i])) out.push_back(items[i]);
  out.insert(out.begin() + static_cast<long>(std::min<size_t>(1, out.size())), Value(counterPos));
  return Value::array(std::move(out));
}

double NYOMTATVAR() {
  {
    std::lock_guard lock(gMutex);
    if (gPause) return *gPause;
  }
  const std::optional<double> n = db::markerNumber("SZNYVIDO.TXT");
  const double pause = n && *n > 0 && *n < 500 ? *n : 0;
  std::lock_guard lock(gMutex);
  if (!gPause) gPause = pause;
  return *gPause;
}

void SZLA_NY(const Value& list, const Value& deliveryArg) {
  ShowDeleted show;
  auto& areas = table::workAreas();
  BatchRun run;
  run.delivery = !isEmptyArg(deliveryArg) && rt::varExists("szallfej");
  run.desc = util::varValue(run.delivery ? "szallfej" : "szlafej");
  run.word = run.delivery ? "Szállítók" : "Számlák";
  std::vector<std::string> printed;
  if (DBSELECT(run.desc, Value(false), Value(1))) {
    run.headerArea = areas.current();
    const Value criteria = criteriaOf(run, list);
    if (!rt::isEmpty(criteria) && !criteria.isNil()) {
      std::string name = rt::strtran(rt::clock::timeString(), ":");
      areas.select(run.headerArea);
      if (table::WorkArea* h = areas.area(run.headerArea)) h->goTop();
      const double pause = NYOMTATVAR();
      Value nameArg(name);
      std::vector<Value> args{Value::array({Value("1")}), criteria, nameArg, Value::array({Value(1), Value(3)})};
      const Value work = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(args)))
                                                          : util::callOrSay("TEMPLSTGEN", {}, "A lekérdezés");
      const int workArea = work.isNumeric() ? static_cast<int>(work.asInt()) : 0;
      const std::vector<uint32_t> records = chosenRecords(workArea, run.headerArea);
      if (records.empty()) {
        callIfExists("MMG", {Value(2)});
      } else {
        const std::string question = "A " + rt::lower(run.word) + " nyomtatása indítható ( " +
                                     std::to_string(records.size()) + " db )  ?";
        const std::string answer =
            callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("");
        if (answer == "I") printAll(run, records, pause, printed);
      }
      // The work table is closed and deleted from the header's area (its own would stay open).
      areas.select(run.headerArea);
      if (workArea > 0 && workArea != run.headerArea) callIfExists("WORKDEL", {args[2], Value(workArea)});
      areas.select(run.headerArea);
    }
  }
  if (variantOn("TUBEL")) POSTAKNYOM(printed, run.desc);
}

std::string postalListName(const rt::Date& day) { return "PK" + day.dtos().substr(2) + ".CSV"; }

void POSTAKNYOM(const std::vector<std::string>& numbers, const Value& tableArg) {
  struct Row {
    Value code;
    std::string name, address, invoices;
  };
  const Value table = TableDesc::isDescriptor(tableArg) ? tableArg : util::varValue("szlafej");
  const Value partner = util::varValue("partner");
  std::vector<Row> rows;
  for (const std::string& number : numbers) {
    // A number the table does not hold (a delivery note asked of the invoices) has no payer.
    const Value payer = lookup::KODKIF(table, Value(number), Value(kPayerPos), Value(false));
    if (!payer.isNumeric() || payer.asNumber() == 0) continue;
    const std::string trimmed(rt::rtrim(number));
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.code.asNumber() == payer.asNumber(); });
    if (it != rows.end()) {
      it->invoices += ", " + trimmed;
      continue;
    }
    const Value data = lookup::KODKIF(partner, payer, Value::array({Value(kPartnerName), Value(kPartnerAddress)}), Value(false));
    auto field = [&data](int64_t i) {
      return data.isArray() && data.asArray()->size() >= static_cast<size_t>(i) ? data.asArray()->at(i).stringOr("")
                                                                                 : std::string();
    };
    rows.push_back({payer, std::string(rt::rtrim(field(1))), postalAddress(field(2)), "'" + trimmed});
  }
  std::string text = TO_WIN("\"Ügyfélkód\";\"Ügyfélnév\";\"Cím\";\"Számlák\"") + "\r\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    text += Csv(r.code, Value(5), Value(0)) + Csv(Value(r.name)) + Csv(Value(r.address)) +
            Csv(Value(r.invoices), Value(), Value(), Value(true));
    if (i + 1 < rows.size()) text += "\r\n";
  }
  const std::string path = rt::resolveTaskPath(postalListName(rt::clock::today()));
  std::string error;
  // Written whole or not at all: a station reading the list never sees half of it.
  if (!rt::writeFileAtomic(path, rt::fromUtf8Subst(text, rt::CodePage::Cp1250), &error))
    say("A postai címlista nem írható:|" + path + (error.empty() ? "" : "|" + error));
}

std::string Csv(const Value& value, const Value& width, const Value& decimals, const Value& last) {
  std::string field;
  if (value.isNumeric()) {
    const int dec = decimals.isNumeric() ? static_cast<int>(decimals.asInt()) : value.decimals();
    const std::string digits = width.isNumeric() ? rt::str(value.asNumber(), static_cast<int>(width.asInt()), dec)
                                                 : rt::fixedText(value.asNumber(), dec);
    // A number too wide for the width is written whole.
    field = digits.find('*') == std::string::npos ? std::string(rt::alltrim(digits)) : rt::fixedText(value.asNumber(), dec);
  } else if (!value.isNil()) {
    const std::string text = value.isString() ? value.asString() : std::string(rt::alltrim(DATATOSTR(value)));
    field = "\"" + rt::strtran(text, "\"", "\"\"") + "\"";
  }
  return last.logicalOr(false) ? field : field + ";";
}

int SZFEJPOS(const Value& field) {
  Value save;
  int pos = 0;
  if (DBSET(util::varValue("szlafej"), save, Value(1))) {
    if (const table::WorkArea* a = table::workAreas().currentArea()) pos = a->fieldPos(field.stringOr(""));
  }
  DBREST(save);
  return pos;
}

namespace batch_print_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gPause.reset();
}
}  // namespace batch_print_detail

VAB_REGISTER(sales_invoice_print_batch) {
  using rt::Args;
  rt::registerEntryPoint("SZLA_NY", [](Args a) { return SZLA_NY(a[1], a[2]), Value(); }, 0, 2);
  rt::registerFunction("NYOMTATVAR", [](Args) { return Value::number(NYOMTATVAR()); }, 0, 0);
  rt::registerFunction("POSTAKNYOM", [](Args a) {
    std::vector<std::string> numbers;
    if (a[1].isArray())
      for (const Value& v : a[1].asArray()->items) numbers.push_back(v.stringOr(""));
    POSTAKNYOM(numbers, a[2]);
    return Value();
  }, 1, 2);
  // The call sites give the width, decimals and last-field flag too; they are handed on.
  rt::registerFunction("CSV_", [](Args a) { return Value(Csv(a[1], a[2], a[3], a[4])); }, 1, 4, true);
  rt::registerFunction("CSV", [](Args a) { return Value(Csv(a[1], a[2], a[3], a[4])); }, 1, 4, true);
  rt::registerFunction("SZFEJPOS", [](Args a) { return Value(SZFEJPOS(a[1])); }, 1, 1);
}

}  // namespace vab::sales
