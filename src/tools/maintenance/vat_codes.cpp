#include "tools/maintenance/vat_codes.h"

#include <map>
#include <string>
#include <unordered_map>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/closed_period.h"
#include "sales/lines/article_fields.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::tools {

using rt::Args;
using rt::Value;

namespace {

using vab::say;

// Where a kind of item table keeps what the job reads.
struct Kind {
  const char* vatField;
  const char* header;
  int partner, rate, date;
  bool articleType;  // field 7 is the article type
};

const Kind kInvoice{"SZTAFA", "szlafej", 6, 20, 2, true};
const Kind kDelivery{"SZTAFA", "szallfej", 6, 20, 2, true};
const Kind kOrder{"RTAFA", "rendfej", 7, 16, 8, false};

const Kind& kindOf(const std::string& alias) {
  const std::string a = rt::upper(alias);
  if (a.starts_with("SZLA")) return kInvoice;
  if (a.starts_with("SZ")) return kDelivery;
  return kOrder;
}

Value itemTable(const Value& table) {
  if (TableDesc::isDescriptor(table)) return table;
  const std::string name = table.isString() ? std::string(rt::alltrim(table.asString())) : std::string();
  return util::varValue(name.empty() ? std::string("szlatet") : rt::lower(name));
}

Value element(const Value& a, size_t n) {
  return a.isArray() && a.asArray()->items.size() >= n ? a.asArray()->items[n - 1] : Value();
}

// Whether two lines' document numbers (text or number) are the same.
bool sameDocument(const Value& a, const Value& b) {
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return a.isNil() && b.isNil();
}

// The article's codes of the lines, as AGKIF answers them: the article's field, put through the
// date rules when it is a VAT code field. An article's record stays as it is during the run, so
// each article is sought once; the date rules still run for every line, since their answer
// depends on the line's document (its date, the buyer's tax number) and on its article.
class ArticleCodes {
 public:
  explicit ArticleCodes(int exportPos) : exportPos_(exportPos) {
    area_ = sales::lines::ACTAGTOR();
    const table::WorkArea* a = area_ > 0 ? table::workAreas().area(area_) : nullptr;
    if (!a) {
      area_ = 0;
      return;
    }
    vatDated_ = isVatField(*a, 6);
    exportDated_ = exportPos > 0 && isVatField(*a, exportPos);
  }
  // Field 6 and the export code field of the line's article (the line's area is current).
  std::string vat(table::WorkArea& line) {
    if (const Stored* s = stored(line)) return dated(s->vat, vatDated_);
    return uncached(line, 6);
  }
  std::string exportCode(table::WorkArea& line) {
    if (const Stored* s = stored(line)) return dated(s->exportCode, exportDated_);
    return uncached(line, exportPos_);
  }

 private:
  struct Stored {
    Value vat, exportCode;
  };
  static bool isVatField(const table::WorkArea& a, int pos) {
    return pos <= a.fieldCount() && rt::upper(a.fieldName(pos)).starts_with("AAFA");
  }
  static std::string dated(const Value& code, bool rules) {
    if (!rules || !rt::functionExists("AFAELL2006")) return code.stringOr("");
    return rt::callFunction("AFAELL2006", {code}).stringOr("");
  }
  // The article as the line names it, sought the first time; null when the look-up cannot be
  // kept (no article table open, an article code that is no text).
  const Stored* stored(table::WorkArea& line) {
    if (area_ == 0 || line.fieldCount() < 3) return nullptr;
    const Value code = line.fieldGet(3);
    if (!code.isString()) return nullptr;
    auto it = articles_.find(code.asString());
    if (it == articles_.end()) {
      Stored s{lookup::KODKIF0(Value(area_), code, Value(6), Value(false)), Value()};
      if (exportPos_ > 0) s.exportCode = lookup::KODKIF0(Value(area_), code, Value(exportPos_), Value(false));
      it = articles_.emplace(code.asString(), std::move(s)).first;
    }
    return &it->second;
  }
  static std::string uncached(table::WorkArea& line, int pos) {
    const std::string code = sales::lines::AGKIF(Value(pos)).stringOr("");
    table::workAreas().select(line.number());
    return code;
  }
  int area_ = 0, exportPos_ = 0;
  bool vatDated_ = false, exportDated_ = false;
  std::unordered_map<std::string, Stored> articles_;
};

}  // namespace

VatCodeRun AFABEALLIT(const Value& table, bool ask) {
  VatCodeRun run;
  const Value items = itemTable(table);
  if (!TableDesc::isDescriptor(items)) return run;
  rt::PrivateScope scope;
  Value& dTeljDat = scope.declare("dTeljDat", Value(rt::Date()));
  Value& cVevoAdosz = scope.declare("cVevoAdosz", Value(""));
  const rt::Date switchDay = firmBegins("LI") ? rt::Date::fromYmd(2015, 2, 1) : rt::Date::fromYmd(2015, 1, 1);
  const Value partner = util::varValue("partner");
  int padoPos = 0;
  {
    Value save;
    if (TableDesc::isDescriptor(partner) && DBSET(partner, save, Value(1))) {
      if (const table::WorkArea* p = table::workAreas().currentArea()) padoPos = p->fieldPos("PADO");
      DBREST(save);
    }
  }
  const Value agtor = util::varValue("agtor");
  int exportPos = 0;
  if (TableDesc::isDescriptor(agtor) && DBSELECT(agtor, Value(false), Value(1)))
    if (const table::WorkArea* a = table::workAreas().currentArea()) exportPos = a->fieldPos("AAFAE");

  Value itemArea;
  if (!DBSELECT(items, Value(false), Value(1), Value(), &itemArea)) return run;
  auto& areas = table::workAreas();
  table::WorkArea* lines = areas.area(static_cast<int>(itemArea.numberOr(0)));
  if (!lines) return run;
  const Kind& kind = kindOf(lines->alias());
  const int vatPos = lines->fieldPos(kind.vatField);
  if (vatPos < 1) {
    if (ask) say(TableDesc(items).file() + ": a tételeknek nincs áfakulcs mezője (" + kind.vatField + ").");
    return run;
  }
  if (ask) {
    const std::string question = TableDesc(items).file() + ": " + std::to_string(lines->lastRec()) +
                                 " tétel áfakulcsa a teljesítés dátuma, a partner és a deviza szerint újra beállításra kerül.|Indítható ?";
    if (rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("")) != "I")
      return run;
    areas.select(lines->number());
  }
  const size_t vatWidth = static_cast<size_t>(lines->fieldDef(vatPos).len);
  const Value header = util::varValue(kind.header);
  ArticleCodes articles(exportPos);
  // What a document's partner and day give (its tax number, whether the day is still open)
  // stands for the whole run: each is read once.
  std::map<double, Value> taxNumbers;
  std::map<int32_t, bool> openDays;
  util::callIfExists("MOZIZ", {Value("E"), Value("Áfa kulcsok beírása")});
  Value lastDoc;
  bool forint = true, domestic = true, open = true;
  int count = 0;
  std::string vat;
  for (lines->goTop(); !lines->eof(); lines->skip(1)) {
    const Value doc = lines->fieldGet(1);
    if (count == 0 || !sameDocument(doc, lastDoc)) {
      lastDoc = doc;
      const Value got = lookup::KODKIF(header, doc, Value::array({Value(kind.partner), Value(kind.rate), Value(kind.date)}), Value(false));
      areas.select(lines->number());
      const Value code = element(got, 1), rate = element(got, 2), date = element(got, 3);
      forint = rt::isEmpty(rate) || rate.numberOr(0) == 1;
      domestic = util::logicalIfExists("BELFOLDI", {Value(4), code}, true);
      areas.select(lines->number());
      dTeljDat = date;
      cVevoAdosz = Value("");
      if (date.isDate() && !date.asDate().empty() && !(date.asDate() < switchDay) && padoPos > 0) {
        if (!code.isNumeric()) {
          cVevoAdosz = lookup::KODKIF(partner, code, Value(padoPos), Value(false));
        } else if (auto t = taxNumbers.find(code.asNumber()); t != taxNumbers.end()) {
          cVevoAdosz = t->second;
        } else {
          cVevoAdosz = lookup::KODKIF(partner, code, Value(padoPos), Value(false));
          taxNumbers.emplace(code.asNumber(), cVevoAdosz);
        }
        areas.select(lines->number());
      }
      // A document of a closed period keeps its lines' codes.
      const int32_t day = date.isDate() ? date.asDate().julian() : rt::Date().julian();
      if (auto d = openDays.find(day); d != openDays.end()) {
        open = d->second;
      } else {
        open = sales::dayOpen(date);
        openDays.emplace(day, open);
        areas.select(lines->number());
      }
    }
    if (++count % 100 == 0) util::callIfExists("MOZIZ", {Value::number(count, 0)});
    if (!open) {
      ++run.closed;
      continue;
    }
    const bool foreign = !forint && !domestic;
    vat = articles.vat(*lines);
    if (foreign && rt::val(vat).value > 0) vat = " 0";
    if (foreign && exportPos > 0) {
      // An empty export code leaves the foreign line's code at " 0".
      const std::string exportCode = articles.exportCode(*lines);
      if (!rt::alltrim(exportCode).empty()) vat = exportCode;
    }
    if (kind.articleType && lines->fieldGet(7).stringOr("").starts_with("0")) vat = " 0";
    // A line that holds its code already is left as it is: no lock, no write.
    if (lines->fieldGet(vatPos).stringOr("") == rt::padr(vat, vatWidth).substr(0, vatWidth)) {
      ++run.written;
      continue;
    }
    if (DB_IO(Value(lines->number()), DBIO_RLOCK)) {
      lines->fieldPut(vatPos, Value(vat));
      DB_IO(Value(lines->number()), DBIO_UNLOCK);
      ++run.written;
    }
  }
  util::callIfExists("MOZIZ", {Value("U")});
  if (run.closed > 0)
    say("Lezárt időszakba eső " + std::to_string(run.closed) + " tétel áfakulcsa nem változott.");
  else if (ask)
    say("Az áfakulcsok beírása elkészült: " + std::to_string(run.written) + " tétel.");
  return run;
}

VAB_REGISTER(tools_vat_codes) {
  // Started by the dictionary without an argument, from the menu with the table's name.
  rt::registerEntryPoint("AFABEALLIT", [](Args a) {
    AFABEALLIT(a[1], a.count() >= 1 && !a[1].isNil());
    return Value();
  }, 0, 1);
}

}  // namespace vab::tools
