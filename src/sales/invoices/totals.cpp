#include "sales/invoices/totals.h"

#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "master/partners/country.h"
#include "master/prices/decimals.h"
#include "master/prices/spread.h"
#include "master/prices/stored_lines.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/per_task.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;

namespace {

double round(double v, int places) { return rt::roundHalfAway(v, places); }
bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }
std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::rtrim(v.asString())) : std::string(); }
bool beginsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
// A field of a table that may be shorter than the header layout (a work copy).
Value field(table::WorkArea& a, int pos) { return pos > 0 && pos <= a.fieldCount() ? a.fieldGet(pos) : Value(); }
double num(table::WorkArea& a, int pos) { return field(a, pos).numberOr(0); }

// The cache of each task: one window's totals never become another's. It lives as long as its
// task, so the reference SZLAOSSZ holds across its waits stays good while other tasks come and go.
rt::PerTask<TotalsCache>& caches() {
  static rt::PerTask<TotalsCache> m;
  return m;
}

TotalsCache& cacheOf(int task) { return caches().of(task); }

bool forintDocument(const Value& currency) {
  const std::string c(rt::alltrim(currency.stringOr("")));
  return c.empty() || c == "HUF";
}

// A copy of a shared descriptor that refers to another alias (a work copy's table): its head,
// titles, headings and first index copied, so that the shared one stays as it is.
Value descriptorFor(const Value& shared, const std::string& alias) {
  const rt::Array& src = *shared.asArray();
  std::vector<Value> items;
  for (int64_t i = 1; i <= 4 && i <= static_cast<int64_t>(src.size()); ++i) {
    const Value& e = src.at(i);
    items.push_back(e.isArray() ? Value::array(e.asArray()->items) : e);
  }
  if (!items.empty() && items[0].isArray() && !items[0].asArray()->items.empty())
    items[0].asArray()->items[0] = Value(alias);
  return Value::array(std::move(items));
}

// The work area holding the descriptor's table, 0 when it cannot be opened.
int areaFor(const Value& desc) {
  if (!TableDesc::isDescriptor(desc)) return 0;
  return DBNYIT_1(desc);
}

int varNumber(const char* name, Value*& slot) {
  slot = rt::varRef(name);
  return slot && slot->isNumeric() ? 1 : 0;
}

// The packed breakdown through the finance helpers; empty while they are not there.
std::string packed(double total, const std::vector<std::string>& codes, const std::vector<double>& nets,
                   const std::vector<double>& vats) {
  if (!rt::functionExists("AFAPACK")) return {};
  std::vector<Value> c, n, v;
  for (size_t i = 0; i < codes.size(); ++i) {
    c.emplace_back(codes[i]);
    n.push_back(Value::number(nets[i]));
    v.push_back(Value::number(vats[i]));
  }
  return rt::callFunction("AFAPACK", {Value::number(total), Value::array(c), Value::array(n), Value::array(v)})
      .stringOr("");
}

// Sums of money on their decimals, never on the binary noise of the doubles.
double sum(const std::vector<double>& v) { return rt::money::sum(v); }

// A line the rewrite touched: its code, record and the VAT written.
struct Rewritten {
  std::string code;
  uint32_t recno;
};

}  // namespace

int DBNYIT_1(const Value& descriptor, const Value& select, Value* recno) {
  auto& areas = table::workAreas();
  const TableDesc desc(descriptor);
  int area = areas.areaOf(desc.alias());
  if (area == 0) {
    Value got;
    if (!DBSELECT(descriptor, Value(false), Value(1), Value(), &got)) return 0;
    area = static_cast<int>(got.numberOr(0));
  }
  if (given(select) && area > 0) {
    areas.select(area);
    if (recno) *recno = Value(static_cast<int>(areas.currentArea()->recNo()));
  }
  return area;
}

double SZLAOSSZ(const TotalsCall& call) {
  VAB_PROC("SZLAOSSZ");
  auto& areas = table::workAreas();
  const std::string number = trimmed(call.number);
  const bool wholeDocument = !given(call.vatCode) || !(call.vatCode.isString() || call.vatCode.isLogical());
  const bool codeAsked = call.vatCode.isString() && given(call.vatCode);
  const bool netsAsked = call.vatCode.isLogical();

  // The caller's place, put back at the end.
  const int callerArea = areas.current();
  table::WorkArea* caller = areas.currentArea();
  const uint32_t callerRec = caller ? caller->recNo() : 0;
  const int callerOrder = caller ? caller->order() : 0;
  auto restoreCaller = [&] {
    areas.select(callerArea);
    if (table::WorkArea* c = areas.currentArea(); c && c == caller) {
      c->setOrder(callerOrder);
      c->goTo(callerRec);
    }
  };

  const int nKerek = prices::N_KEREK();
  const int devKerek = prices::defaultCurrencyDecimals();

  // The stored net of a header that keeps one answers whole-document questions without lines.
  bool storeTotal = false;
  if (!given(call.vatCode) && caller && caller->fieldPos("SZFNETTO") > 0) {
    if (trimmed(caller->fieldGet(1)) != number) {
      if (caller->order() != 1) caller->setOrder(1);
      const int width = caller->fieldDef(1).len;
      caller->seek(Value(rt::padr(number, static_cast<size_t>(width))), false);
    }
    const int netPos = caller->fieldPos("SZFNETTO");
    storeTotal = num(*caller, netPos) == 0 || call.force;
    if (!storeTotal) {
      double amount;
      double rate = 0;
      if (forintDocument(field(*caller, 19))) {
        amount = call.net ? num(*caller, netPos) : num(*caller, 12);
      } else {
        const double gross = num(*caller, 21);
        const double vat = rt::money::sub(gross, num(*caller, caller->fieldPos("SZFNETTOD")));
        amount = call.net ? rt::money::sub(gross, vat) : gross;
        rate = num(*caller, 20);
      }
      if (rate != 0 && !call.inCurrency) {
        if (call.currency) *call.currency = Value::number(amount);
        amount = round(rt::money::times(amount, rate), devKerek);
      }
      return round(amount, nKerek);
    }
  }

  // Which tables: invoices, delivery notes, or a workstation's work copy of either.
  Value headerDesc = rt::publics::get("szlafej");
  Value lineDesc = rt::publics::get("szlatet");
  const std::string alias = caller ? rt::upper(caller->alias()) : std::string();
  if (beginsWith(alias, "SZAL")) {
    headerDesc = rt::publics::get("szallfej");
    lineDesc = rt::publics::get("szalltet");
  } else if (alias.size() >= 4 && std::isdigit(static_cast<unsigned char>(alias[3]))) {
    for (int i = 1; i <= 10; ++i) {
      table::WorkArea* w = areas.area(i);
      if (w && beginsWith(rt::upper(w->alias()), "SZALLFEJ")) {
        headerDesc = rt::publics::get("szallfej");
        Value t;
        if (rt::findVar("DB_TFile", t)) lineDesc = t;
        break;
      }
    }
  }
  if (!TableDesc::isDescriptor(headerDesc) || !TableDesc::isDescriptor(lineDesc)) return 0;
  {
    const std::string lineAlias = rt::upper(TableDesc(lineDesc).alias());
    if (alias.size() >= 6 && beginsWith(lineAlias, alias.substr(0, 6)) && lineAlias != alias) {
      std::string headerAlias = alias;
      // The invoice lines' work alias "SZLATET<letter>" names "SZLAFEJ<letter>" (the letter may be
      // an X); the delivery notes' "SZALLTX" names "SZALLFX".
      if (size_t q = headerAlias.find("TET"); q != std::string::npos) headerAlias.replace(q, 3, "FEJ");
      else if (size_t p = headerAlias.find("TX"); p != std::string::npos) headerAlias.replace(p, 2, "FX");
      lineDesc = descriptorFor(lineDesc, alias);
      headerDesc = descriptorFor(headerDesc, headerAlias);
    }
  }

  TotalsCache& cache = cacheOf(rt::currentTask().id());
  const bool cached = cache.number == number && !call.force;
  bool lineValuesStored = false;
  bool rewriteLines = false;
  int lineArea = 0;
  Value lineRec;
  std::vector<std::string> rewriteCodes;
  std::vector<double> rewriteVat, rewriteNet;
  std::vector<Rewritten> rewritten;

  // The header, on the document.
  const int headerArea = areaFor(headerDesc);
  auto onHeader = [&]() -> table::WorkArea* {
    if (headerArea == 0) return nullptr;
    areas.select(headerArea);
    table::WorkArea* h = areas.currentArea();
    if (h->eof() && h->lastRec() > 0) h->skip(-1);
    if (trimmed(h->fieldGet(1)) != number) {
      if (h->order() != 1) h->setOrder(1);
      h->seek(Value(rt::padr(number, static_cast<size_t>(h->fieldDef(1).len))), false);
    }
    return h->eof() || trimmed(h->fieldGet(1)) != number ? nullptr : h;
  };

  if (!cached) {
    cache = TotalsCache{};
    cache.number = number;
    rt::PrivateScope scope;
    Value& teljDat = scope.declare("dTeljDat");
    Value& vevoAdosz = scope.declare("cVevoAdosz");

    const int artArea = areaFor(rt::publics::get("agtor"));
    const int art1Area = areaFor(rt::publics::get("agtor1"));
    table::WorkArea* art = artArea ? areas.area(artArea) : nullptr;
    const int aafaePos = art ? art->fieldPos("AAFAE") : 0;
    const int atomegPos = art ? art->fieldPos("ATOMEG") : 0;
    const int aaltmePos = art ? art->fieldPos("AALTME") : 0;
    Value* weight = nullptr;
    Value* volume = nullptr;
    const bool keepWeight = atomegPos > 0 && varNumber("OsszTomeg", weight);
    const bool keepVolume = aaltmePos > 0 && varNumber("OsszM3", volume);
    if (keepWeight) *weight = Value::number(0);
    if (keepVolume) *volume = Value::number(0);

    lineArea = DBNYIT_1(lineDesc, Value(true), &lineRec);
    table::WorkArea* lines = lineArea ? areas.area(lineArea) : nullptr;
    bool ownRelations = false;
    if (lines && lines->relations().empty()) {
      if (artArea) lines->addRelation(artArea, "CIKKSZAM");
      if (art1Area) lines->addRelation(art1Area, "CIKKSZAM");
      ownRelations = true;
    }

    table::WorkArea* header = lines ? onHeader() : nullptr;
    if (header) {
      cache.rate = num(*header, 20);
      if (cache.rate != 0 && call.rate != 0) cache.rate = call.rate;
      const bool domestic = partners::BELFOLDI(Value(partners::ORSZPOS()), header->fieldGet(6));
      const int notePos = header->fieldPos("SZMEGJ");
      const Value note = notePos > 0 ? header->fieldGet(notePos) : Value("");
      teljDat = header->fieldGet(2);
      if (rt::functionExists("AFADAT")) teljDat = rt::callFunction("AFADAT", {header->fieldGet(2), note});
      const Value partner = rt::publics::get("partner");
      if (const int pa = areaFor(partner); pa > 0) {
        if (const int pado = areas.area(pa)->fieldPos("PADO"); pado > 0) {
          vevoAdosz = lookup::KODKIF(partner, header->fieldGet(6), Value(pado), Value(false));
        }
      }
      areas.select(headerArea);
      Value telj;
      const bool atFinalDate = rt::findVar("dTeljDatV", telj) && given(telj);
      if (atFinalDate) teljDat = telj;
      const int vatPlaces = cache.rate != 0 ? devKerek : 0;
      const double discount = db::SZF_ENG();
      const prices::KnownLineHeader known(*header);

      areas.select(lineArea);
      const int numberWidth = lines->fieldDef(1).len;
      if (lines->order() != 1) lines->setOrder(1);
      if (lines->seek(Value(rt::padr(number, static_cast<size_t>(numberWidth))), false)) {
        const int sztafaPos = atFinalDate ? 0 : lines->fieldPos("SZTAFA");
        const int tafaPos = lines->fieldPos("TAFA");
        const int tnettoPos = lines->fieldPos("TNETTO");
        const int tafakodPos = lines->fieldPos("TAFAKOD");
        lineValuesStored = tafaPos > 0;
        rewriteLines = (util::logicalIfExists("LRAZUN", {}, false) || util::logicalIfExists("LFEMIR", {}, false) ||
                        util::logicalIfExists("LTETNETTO", {}, false)) &&
                       lineValuesStored && call.rewrite && !beginsWith(FELHNEV(), "PAZUFI");
        for (; !lines->eof() && trimmed(lines->fieldGet(1)) == number; lines->skip(1)) {
          const double qty = num(*lines, 4);
          if (qty == 0 || lines->deleted()) continue;
          std::string code;
          if (sztafaPos > 0) {
            code = lines->fieldGet(sztafaPos).stringOr("");
          } else {
            table::WorkArea* a = art && !art->eof() ? art : (art1Area ? areas.area(art1Area) : nullptr);
            Value c = a && !a->eof() && a->fieldCount() >= 6 ? a->fieldGet(6) : Value("");
            if (cache.rate != 0 || !domestic) {
              if (!domestic && prices::vatPercentOf(c) > 0) c = Value(" 0");
              if (aafaePos > 0 && a == art) c = art->fieldGet(aafaePos);
            }
            if (rt::functionExists("AFAELL2006")) c = rt::callFunction("AFAELL2006", {c});
            areas.select(lineArea);
            code = c.stringOr("");
          }
          size_t i = 0;
          while (i < cache.codes.size() && cache.codes[i] != code) ++i;
          if (i == cache.codes.size()) {
            cache.codes.push_back(code);
            cache.nets.push_back(0);
            cache.vats.push_back(0);
          }
          // Lines whose stored values are written again count by their items: the figures never
          // depend on values this call is replacing (a stopped rewrite, run again, ends the same).
          if (lineValuesStored && !rewriteLines) {
            cache.nets[i] = rt::money::add(cache.nets[i], num(*lines, tnettoPos));
            cache.vats[i] = rt::money::add(cache.vats[i], num(*lines, tafaPos));
          } else {
            cache.nets[i] = rt::money::add(cache.nets[i], prices::NETAR());
            areas.select(lineArea);
          }
          if (rewriteLines) {
            if (rewriteCodes.size() <= i) {
              rewriteCodes.resize(i + 1);
              rewriteVat.resize(i + 1, 0);
              rewriteNet.resize(i + 1, 0);
            }
            rewriteCodes[i] = code;
            if (DB_IO(Value(lineArea), DBIO_RLOCK)) {
              double net = prices::NETAR();
              areas.select(lineArea);
              if (discount != 0) net = rt::money::percentOff(net, discount);
              net = round(net, 0);
              const double vat = round(rt::money::percentOf(net, prices::vatPercentOf(Value(code))), 0);
              if (tafakodPos > 0) lines->fieldPut(tafakodPos, Value(code));
              lines->fieldPut(tnettoPos, Value::number(net));
              lines->fieldPut(tafaPos, Value::number(vat));
              rewriteVat[i] = rt::money::add(rewriteVat[i], vat);
              rewriteNet[i] = rt::money::add(rewriteNet[i], net);
              rewritten.push_back({code, lines->recNo()});
              DB_IO(Value(lineArea), DBIO_UNLOCK);
            }
          }
          if (keepWeight && art && !art->eof()) *weight = Value::number(rt::money::add(weight->numberOr(0), rt::money::times(qty, num(*art, atomegPos))));
          if (keepVolume && art && !art->eof() && beginsWith(art->fieldGet(aaltmePos).stringOr(""), "M3") &&
              given(art->fieldGet(aaltmePos + 1)))
            *volume = Value::number(rt::money::add(volume->numberOr(0), rt::money::times(qty, num(*art, aaltmePos + 1))));
        }
      }

      // The per-code figures: discount, forint rounding with its remainder, VAT.
      if (!cache.codes.empty()) {
        cache.total = sum(cache.nets);
        if (discount != 0) {
          cache.total = rt::money::percentOff(cache.total, discount);
          const int places = prices::SZLAKEREK(Value(1), Value::number(cache.rate));
          for (double& n : cache.nets) n = round(rt::money::percentOff(n, discount), places);
        }
        // The remainder goes to the code that lost most by the rounding, told on the decimals:
        // two codes that lost the same keep the earlier one.
        if (cache.rate == 0) {
          cache.total = round(cache.total, nKerek);
          prices::roundAndSpread(cache.nets, 0, cache.total, prices::RestWithoutLoss::First);
        }
        if (!lineValuesStored || rewriteLines)
          for (size_t i = 0; i < cache.codes.size(); ++i)
            cache.vats[i] =
                round(rt::money::percentOf(cache.nets[i], prices::vatPercentOf(Value(cache.codes[i]))), vatPlaces);
      }
    }
    if (lines && ownRelations) lines->clearRelations();
  }

  TotalsCache& c = cache;
  double result = 0;
  const bool convert = c.rate != 0 && !call.inCurrency;
  if (c.codes.empty()) {
    result = 0;
  } else if (netsAsked) {
    result = sum(c.nets);
    if (convert) result = round(round(rt::money::times(result, c.rate), nKerek), devKerek);
  } else if (codeAsked) {
    const std::string code = call.vatCode.asString();
    size_t i = 0;
    while (i < c.codes.size() && c.codes[i] != code) ++i;
    if (i < c.codes.size()) {
      result = call.net ? c.nets[i] : c.vats[i];
      if (c.rate != 0) {
        if (call.currency) *call.currency = Value::number(result);
        if (!call.inCurrency) result = round(round(rt::money::times(result, c.rate), nKerek), devKerek);
      }
    }
  } else if (wholeDocument) {
    result = c.total;
    table::WorkArea* header = onHeader();
    if (header && storeTotal) {
      if (c.rate == 0) {
        FIELDPUT_R(header->fieldPos("SZFNETTO"), Value::number(std::fabs(c.total)));
      } else if (const int dpos = header->fieldPos("SZFNETTOD"); dpos > 0) {
        FIELDPUT_R(dpos, Value::number(std::fabs(c.total)));
        FIELDPUT_R(header->fieldPos("SZFNETTO"), Value::number(std::fabs(round(rt::money::times(c.total, c.rate), devKerek))));
      }
    }
    // The packed breakdowns: written once; a forced total writes them again, so that a changed
    // document never keeps the VAT of its old lines.
    if (header) {
      const int bontPos = header->fieldPos("SZFAFABONT");
      const int bntdPos = header->fieldPos("SZFAFABNTD");
      auto due = [&](int pos) { return pos > 0 && (call.force || !given(header->fieldGet(pos))); };
      if (due(bontPos)) {
        std::string text;
        if (c.rate == 0) {
          text = packed(sum(c.nets), c.codes, c.nets, c.vats);
        } else {
          if (due(bntdPos)) {
            const std::string cur = packed(sum(c.nets), c.codes, c.nets, c.vats);
            if (!cur.empty()) FIELDPUT_R(bntdPos, Value(cur));
          }
          std::vector<double> nets, vats;
          for (size_t i = 0; i < c.codes.size(); ++i) {
            nets.push_back(round(rt::money::times(c.rate, c.nets[i]), devKerek));
            vats.push_back(round(rt::money::times(c.rate, c.vats[i]), devKerek));
          }
          text = packed(sum(nets), c.codes, nets, vats);
        }
        if (!text.empty()) FIELDPUT_R(bontPos, Value(text));
      }
    }
    if (!call.net) result = rt::money::add(result, sum(c.vats));
    if (convert) {
      if (call.currency) *call.currency = Value::number(result);
      result = round(rt::money::times(result, c.rate), devKerek);
    }
    // The lines rewritten: their nets and VAT made to add up to the document's.
    if (rewriteLines && lineArea) {
      table::WorkArea* lines = areas.area(lineArea);
      areas.select(lineArea);
      double expectedVat = 0;
      for (size_t i = 0; i < c.codes.size(); ++i)
        expectedVat = rt::money::add(expectedVat, round(rt::money::percentOf(c.nets[i], prices::vatPercentOf(Value(c.codes[i]))), 0));
      for (double& n : c.nets) n = round(n, 0);
      const double netTotal = round(sum(c.nets), 0);
      rewriteNet.resize(c.codes.size(), 0);
      rewriteVat.resize(c.codes.size(), 0);
      rewriteCodes.resize(c.codes.size());
      auto firstLineOf = [&](const std::string& code) -> const Rewritten* {
        for (const Rewritten& r : rewritten)
          if (beginsWith(r.code, code)) return &r;
        return nullptr;
      };
      auto adjust = [&](const Rewritten* r, const char* field, double by) {
        if (!r) return;
        lines->goTo(r->recno);
        if (!DB_IO(Value(lineArea), DBIO_RLOCK)) return;
        lines->fieldPut(field, Value::number(rt::money::add(num(*lines, lines->fieldPos(field)), by)));
        DB_IO(Value(lineArea), DBIO_UNLOCK);
      };
      if (!rt::money::same(netTotal, sum(rewriteNet)))
        for (size_t i = 0; i < c.codes.size(); ++i)
          if (!rt::money::same(c.nets[i], rewriteNet[i])) adjust(firstLineOf(c.codes[i]), "TNETTO", rt::money::sub(c.nets[i], rewriteNet[i]));
      if (!rt::money::same(expectedVat, sum(rewriteVat))) {
        for (size_t i = 0; i < c.codes.size(); ++i) {
          size_t e = 0;
          while (e < rewriteCodes.size() && !(rewriteCodes[e].size() && beginsWith(rewriteCodes[e], c.codes[i]))) ++e;
          if (e < rewriteCodes.size() && rt::money::compare(std::fabs(rt::money::sub(c.vats[i], rewriteVat[e])), 0.01) > 0)
            adjust(firstLineOf(c.codes[i]), "TAFA", rt::money::sub(c.vats[i], rewriteVat[e]));
        }
      }
      if (lineRec.isNumeric()) lines->goTo(static_cast<uint32_t>(lineRec.asInt()));
    }
    result = round(result, nKerek);
  }
  if (lineArea && lineRec.isNumeric() && !(rewriteLines && wholeDocument)) {
    if (table::WorkArea* l = areas.area(lineArea)) l->goTo(static_cast<uint32_t>(lineRec.asInt()));
  }
  restoreCaller();
  return result;
}

namespace totals_detail {
TotalsCache cacheOfThisTask() { return cacheOf(rt::currentTask().id()); }
void forgetCaches() { caches().clear(); }
size_t cachedTasks() { return caches().size(); }
}  // namespace totals_detail

rt::Seam<double(const TotalsCall&)>& documentTotals() {
  static rt::Seam<double(const TotalsCall&)> seam(SZLAOSSZ);
  return seam;
}

namespace {
Value szlaossz(rt::Args a) {
  TotalsCall call;
  call.number = a[1];
  call.net = a[2].logicalOr(false);
  call.vatCode = a[3];
  call.force = given(a[4]);
  call.rewrite = given(a[5]);
  Value currency;
  if (a.count() >= 6) call.currency = &currency;
  call.rate = a[7].numberOr(0);
  call.inCurrency = given(a[8]);
  const double r = SZLAOSSZ(call);
  if (a.count() >= 6 && !currency.isNil()) a.ref(6) = currency;
  return Value::number(r);
}
}  // namespace

VAB_REGISTER(sales_totals) {
  rt::registerFunction("SZLAOSSZ", szlaossz, 1, 8);
  rt::registerFunction("DBNYIT_1", [](rt::Args a) {
    Value rec;
    const int area = DBNYIT_1(a[1], a[2], a.count() >= 3 ? &rec : nullptr);
    if (a.count() >= 3 && !rec.isNil()) a.ref(3) = rec;
    return Value(area);
  }, 1, 3);
}

}  // namespace vab::sales
