#include "sales/conversions/note_invoice.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/conversions/conversion_blocks.h"
#include "sales/conversions/conversion_common.h"
#include "sales/conversions/converted_invoice.h"
#include "sales/helpers/variants.h"
#include "docstore/write_unit.h"
#include "platform/gui/events.h"
#include "platform/rt/task.h"
#include "sales/invoices/doc_state.h"
#include "sales/invoices/header_editor.h"
#include "sales/invoices/order_link.h"
#include "sales/invoices/totals.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/hungarian.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Date;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kKind = "SZSZAMLAGEN";

const std::vector<Value>& items(const Value& a) { return a.asArray()->items; }
using rt::at;
using rt::text;

// A failed status update: shown, and added to SZALLHIB.TXT with the day and time.
void statusFailed(const std::string& number) {
  const std::string msg = std::string(rt::rtrim(number)) + std::string(" szállító készre állítása nem sikerült !");
  std::string path = FILEPATH("SZALLHIB.TXT");
  path = path.empty() ? rt::resolveTaskPath("SZALLHIB.TXT") : realPath(path);
  std::string old;
  rt::readFile(path, old);
  old += "\r\n" + msg + " " + rt::dtoc(rt::clock::today()) + " " + rt::clock::timeString().substr(0, 5);
  rt::writeFileAtomic(path, old);
  conv::say(msg);
}

// The last steps of the invoice, after its lines: totals and the credit mark, the lot links,
// the notes set to invoiced. Each is the same on a second run.
bool finishInvoice(const docstore::WriteUnit& u) {
  const Value number = u.number;
  const bool currency = !rt::isEmpty(at(u.header, 19));
  const Value head = doc::descriptor("szlafej");
  if (!DBSELECT(head, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w->seek(number, false) || !DB_IO(head, DBIO_RLOCK)) return false;
  if (currency) w->fieldPut(20, at(u.header, 20));
  Value dev;
  TotalsCall call;
  call.number = number;
  call.force = true;
  call.rewrite = true;
  call.currency = &dev;
  double total = SZLAOSSZ(call);
  double totalDev = dev.numberOr(0);
  table::workAreas().select(table::workAreas().areaOf(w->alias()));
  if (total < 0) {
    w->fieldPut(7, Value(std::string(kJovairJel)));
    total = -total;
    if (currency && totalDev != 0) totalDev = -totalDev;
  }
  w->fieldPut(12, Value(total, 2));
  if (currency && totalDev != 0) w->fieldPut(21, Value(totalDev, 2));
  DB_IO(head, DBIO_COMMIT);
  DB_IO(head, DBIO_UNLOCK);

  const Value& extra = u.extra;  // {notes {number, record}..., collected {note, line}...}
  if (rt::publics::get("lEgzaktAr").logicalOr(false)) {
    std::vector<Value> numbers;
    for (const Value& e : items(at(extra, 1))) numbers.push_back(at(e, 1));
    EGZARADMIN(Value::array(numbers), at(extra, 2), number);
  }
  const Value notes = doc::descriptor("szallfej");
  if (!DBSELECT(notes, Value(false), Value(1))) return false;
  table::WorkArea* n = table::workAreas().currentArea();
  for (const Value& e : items(at(extra, 1))) {
    const auto rec = static_cast<uint32_t>(at(e, 2).numberOr(0));
    n->goTo(rec);
    if (n->eof()) continue;
    if (n->fieldGet(13).numberOr(0) == 9) continue;
    if (n->dbrlock(rec)) {
      n->fieldPut(13, Value(9));
      n->commit();
    } else {
      statusFailed(text(at(e, 1)));
    }
  }
  n->commit();
  n->unlockAll();
  return true;
}

}  // namespace

void SZSZAMLAGEN(Value& marked) {
  docstore::writeUnitsFinish(kKind);
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::WorkArea* cur = areas.currentArea();
  if (!cur) return;
  const bool merge = conv::noteLinesMerged();
  const bool sort = VANFILE("SZTETSRT.TXT");
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(cur->fieldCount()))));
  Value& dTeljDat = scope.declare("dTeljDat", Value(Date()));
  Value& cVevoAdosz = scope.declare("cVevoAdosz", Value(""));

  if (cur->fieldGet(13).numberOr(0) == 9) {
    conv::say("Számlázott szállító !|Nem lehet ismét számlázni !");
    return;
  }
  std::vector<Value> list;
  if (marked.isArray())
    for (const Value& e : items(marked))
      if (!rt::isEmpty(at(e, 1))) list.push_back(e);
  if (list.empty()) {
    conv::say("Nem jelölt ki szállítót !");
    return;
  }
  if (list.size() != items(marked).size()) marked = Value::array(list);
  const int engPos = cur->fieldPos("SZFENG");
  if (!conv::yes("A szállító számlázható ?")) return;

  // Every marked note locked and read before anything is written: one invoiced, or held by
  // another station, and nothing is.
  const uint32_t cursorRec = cur->recNo();
  std::string refused;
  for (const Value& e : list) {
    const auto rec = static_cast<uint32_t>(at(e, 2).numberOr(0));
    cur->goTo(rec);
    const std::string no(rt::rtrim(text(at(e, 1))));
    if (cur->eof() || rt::rtrim(text(cur->fieldGet(1))) != no) {
      refused = no + " szállító nem található !|Nem számlázható !";
    } else if (!cur->dbrlock(rec)) {
      refused = no + " szállítót más munkahely használja !|Most nem számlázható !";
    } else {
      cur->goTo(rec);  // read again under the lock
      if (cur->fieldGet(13).numberOr(0) >= 8)
        refused = no + (cur->fieldGet(13).numberOr(0) == 9 ? " számlázott szállító !|Nem lehet ismét számlázni !"
                                                             : " szállító nem számlázható !");
    }
    if (!refused.empty()) break;
  }
  const auto release = [&] {
    if (table::WorkArea* n = areas.area(back)) {
      n->unlockAll();
      n->goTo(cursorRec);
    }
    areas.select(back);
  };
  if (!refused.empty()) {
    release();
    conv::say(refused);
    return;
  }

  callIfExists("MUKJELZ");
  // The header from the first marked note.
  cur->goTo(static_cast<uint32_t>(at(list[0], 2).numberOr(0)));
  for (int k = 1; k <= cur->fieldCount(); ++k) aGet.asArray()->items[static_cast<size_t>(k - 1)] = cur->fieldGet(k);
  std::string remark;
  if (variantOn("SUTU") && !rt::isEmpty(cur->fieldGet(17))) remark = text(cur->fieldGet(17)) + "\r\n";

  const Value partner = doc::descriptor("partner");
  std::string closing = " száll.";
  const size_t n = list.size();
  std::vector<Value> collected;  // line arrays, then the caption or the sort key
  std::vector<Value> origin;     // {note, line} of each collected line
  const Value lineDesc = doc::descriptor("szalltet");
  int noteFields = 0;
  if (DBSELECT(lineDesc, Value(false), Value(1))) {
    table::WorkArea* t = areas.currentArea();
    noteFields = t->fieldCount();
    table::WorkArea* h = areas.area(back);
    for (size_t j = 0; j < n; ++j) {
      const Value number = at(list[j], 1);
      bool caption = n > 1;
      if (j == 0 && !rt::isEmpty(doc::get(aGet, 19))) {
        const std::string country = text(lookup::KODKIF(partner, doc::get(aGet, 5), Value(4), Value(false)));
        if (country.rfind("H ", 0) != 0 && country.rfind("HU", 0) != 0) closing = " Liefersch.";
      }
      h->goTo(static_cast<uint32_t>(at(list[j], 2).numberOr(0)));
      const Value perf = h->fieldGet(2);
      const std::string dateText = " (" + rt::dtoc(perf.isDate() ? perf.asDate() : Date()) + ")";
      remark += std::string(rt::rtrim(text(number)));
      if (util::logicalIfExists("LSULAVA", {}, false)) remark += dateText;
      remark += j + 1 < n ? "," : closing;
      for (bool f = t->seek(number, false); f && !t->eof() && t->fieldGet(1).stringOr("") == number.stringOr(""); t->skip()) {
        if (t->deleted()) continue;
        if (merge) {
          if (const int same = conv::sameInvoiceLine(collected, t); same >= 0) {
            Value& q = collected[static_cast<size_t>(same)].asArray()->items[3];
            q = Value(rt::money::add(q.numberOr(0), t->fieldGet(4).numberOr(0)), 2);
            continue;
          }
        }
        std::vector<Value> line;
        for (int k = 1; k <= t->fieldCount(); ++k) line.push_back(t->fieldGet(k));
        if (caption && !sort) {
          line.push_back(Value(text(t->fieldGet(1)) + " sz.szállító" + dateText));
        } else if (sort) {
          line.push_back(Value(HUPPER(text(lookup::KODKIF(doc::descriptor("agtor"), t->fieldGet(3), Value(2), Value(false))))));
        }
        caption = false;
        collected.push_back(Value::array(std::move(line)));
        origin.push_back(Value::array({t->fieldGet(1), t->fieldGet(2)}));
      }
    }
  }

  bool written = false, stopped = false;
  if (!collected.empty()) {
    if (sort) {
      std::vector<size_t> idx(collected.size());
      for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
      std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        return text(items(collected[a]).back()) < text(items(collected[b]).back());
      });
      std::vector<Value> c2, o2;
      for (size_t i : idx) c2.push_back(collected[i]), o2.push_back(origin[i]);
      collected.swap(c2);
      origin.swap(o2);
    }
    const Value head = doc::descriptor("szlafej");
    if (DBSELECT(head, Value(false), Value(1))) {
      table::WorkArea* f = areas.currentArea();
      auto& g = aGet.asArray()->items;
      g[1] = Value(rt::clock::today());
      g[2] = Value(rt::clock::today());
      {
        if (rt::isEmpty(g[9])) g[9] = Value("AT1");
        g[3] = Value(SFIZHATSZAM(g[1].asDate(), g[9]));
        g[12] = Value(2);
        dTeljDat = g[1];
        cVevoAdosz = lookup::KODKIF(partner, g[5], Value(10), Value(false));
        // The header: what the note gives, the rest stays empty until the totals.
        std::vector<Value> hv(static_cast<size_t>(f->fieldCount()));
        for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 19}) hv[static_cast<size_t>(k - 1)] = g[static_cast<size_t>(k - 1)];
        hv[16] = Value(remark);
        if (!rt::isEmpty(g[18])) hv[19] = g[19];
        const int fEng = f->fieldPos("SZFENG");
        if (engPos > 0 && fEng > 0 && !rt::isEmpty(g[static_cast<size_t>(engPos - 1)])) hv[static_cast<size_t>(fEng - 1)] = g[static_cast<size_t>(engPos - 1)];
        for (int k = 23; k <= std::min(f->fieldCount(), static_cast<int>(g.size())); ++k)
          if (fitsField(f->fieldDef(k), g[static_cast<size_t>(k - 1)]) && hv[static_cast<size_t>(k - 1)].isNil()) hv[static_cast<size_t>(k - 1)] = g[static_cast<size_t>(k - 1)];
        if (const int p = f->fieldPos("SZLAPLD"); p > 0) hv[static_cast<size_t>(p - 1)] = Value(0);
        // The lines.
        std::vector<Value> lines;
        const Value lineInv = doc::descriptor("szlatet");
        if (DBSELECT(lineInv, Value(false), Value(1))) {
          table::WorkArea* l = areas.currentArea();
          int m = l->fieldCount();
          const int megj = l->fieldPos("SZTMEGJ1"), rajz = l->fieldPos("SZTRAJZSZ"), afa = l->fieldPos("SZTAFA");
          m -= (megj > 0) + (rajz > 0);
          for (const Value& c : collected) {
            std::vector<Value> lv(static_cast<size_t>(l->fieldCount()));
            const auto& e = items(c);
            for (int k = 3; k <= std::min(m, noteFields); ++k)
              if (fitsField(l->fieldDef(k), e[static_cast<size_t>(k - 1)])) lv[static_cast<size_t>(k - 1)] = e[static_cast<size_t>(k - 1)];
            for (int p : {megj, rajz})
              if (p > 0 && p <= static_cast<int>(e.size()) && !sort && fitsField(l->fieldDef(p), e[static_cast<size_t>(p - 1)]))
                lv[static_cast<size_t>(p - 1)] = e[static_cast<size_t>(p - 1)];
            if (afa > 0) lv[static_cast<size_t>(afa - 1)] = conv::lineVatCode(e[2], !partners::BELFOLDI(Value(4), doc::get(aGet, 6)));
            lines.push_back(Value::array(std::move(lv)));
          }
        }
        docstore::WriteUnit u;
        u.kind = kKind;
        u.headerTable = "szlafej";
        u.lineTable = "szlatet";
        u.numberDate = g[1];
        u.header = Value::array(std::move(hv));
        u.lines = Value::array(std::move(lines));
        u.extra = Value::array({Value::array(list), Value::array(origin)});
        const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
        g[0] = u.number;
        written = outcome == docstore::WriteOutcome::Written;
        stopped = outcome == docstore::WriteOutcome::Left;
      }
    }
  }
  callIfExists("ABLAKZAR");
  if (!written) {
    release();
    if (stopped) conv::say("A számla írása félbemaradt, a következő indításkor befejeződik !");
    else if (collected.empty()) conv::say("A szállítónak nincsenek tételei, nem számlázható !");
    return;
  }
  const Value invoice = doc::get(aGet, 1);
  release();
  if (DBSELECT(doc::descriptor("szlafej"), Value(false), Value(1))) {
    table::WorkArea* f = areas.currentArea();
    f->seek(invoice, false);
    if (!rt::isEmpty(doc::get(aGet, 19)) || conv::yes("A számlafej adatait ellenőrzi ?", "Módosítás"))
      callIfExists("SZSZLAKESZ", {invoice, Value(true)});
    if (conv::yes("A számla nyomtatható ?", "Nyomtatás")) {
      const int copies = static_cast<int>(callIfExists("SZLAPLD").numberOr(1));
      for (int i = 1; i <= std::max(copies, 1); ++i) util::callOrSay("SZAMLANYOM", {invoice}, "A számla nyomtatása");
    }
  }
  areas.select(back);
  marked = Value::array();
  // The list shows the invoiced notes and no marks.
  if (const Value browse = callIfExists("GETKBROWS"); browse.isObject()) form::callObj(browse, "RefreshAll");
}

void SZSZLAKESZ(const Value& /*number*/, const Value& lSzamla) {
  Value save;
  const Value head = doc::descriptor("szlafej");
  if (!TableDesc::isDescriptor(head) || !DBSET(head, save, Value(1))) {
    DBREST(save);
    return;
  }
  auto& settings = rt::currentTask().settings;
  const bool hidden = settings.deleted;
  const auto restore = [&] {
    DBREST(save);
    settings.deleted = hidden;
  };
  settings.deleted = false;
  if (!DB_IO(head, DBIO_RLOCK)) {
    restore();
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  rt::PrivateScope scope;
  scope.declare("OsszFt", Value(0));
  scope.declare("OsszAfa", Value(0));
  scope.declare("lSzamla", lSzamla);
  scope.declare("lExp", Value());
  scope.declare("lMagyarDev", Value(false));
  const auto& titles = TableDesc(head).array().items;
  const size_t count = titles.size() > 1 && titles[1].isArray() ? titles[1].asArray()->items.size() : static_cast<size_t>(w->fieldCount());
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(count)));
  const bool currency = !rt::isEmpty(w->fieldGet(19));
  const Value fields = convertedInvoiceFields(currency, rt::isEmpty(lSzamla));
  callIfExists("AGETGEN", {head, fields, Value(2), Value(50)});
  if (aGet.isArray() && !aGet.asArray()->items.empty()) aGet.asArray()->items[0] = w->fieldGet(1);
  // The rate is asked again from the rate table for a foreign customer.
  if (currency && aGet.asArray()->items.size() >= 20) aGet.asArray()->items[19] = Value(0);
  Value& title = TableDesc(head).head().items[1];
  const Value oldTitle = title;
  title = Value(rt::publics::get("lHun").logicalOr(false) ? "Szállítóból számla készítés" : "Rechnungausfertigung");
  const Value notes = Value::array({Value(15), Value(1), Value(22), Value(76), callIfExists("SZ_WMG", {Value("2")})});
  const double key = callIfExists("AGETINP", {head, Value::array({Value(0), Value(2), Value(13), Value(75)}), Value(), fields, Value(2),
                                              Value(), Value(), notes})
                         .numberOr(27);
  title = oldTitle;
  table::workAreas().select(table::workAreas().areaOf(w->alias()));
  if (key == 3) {
    callIfExists("AGETFELD", {fields, Value(2)});
    w->fieldPut(13, Value(2));
    DB_IO(head, DBIO_COMMIT);
    DB_IO(head, DBIO_UNLOCK);
    gui::postKey(rt::currentTask(), 31);
  } else {
    callIfExists("AGETMEGJR");
    DB_IO(head, DBIO_UNLOCK);
  }
  restore();
  callIfExists("ABLAKZAR");
}

VAB_REGISTER(sales_note_invoice) {
  rt::registerFunction("SZSZLAKESZ", [](rt::Args a) { SZSZLAKESZ(a[1], a[2]); return Value(); }, 0, 2);
  docstore::registerWriteUnitFinish(kKind, finishInvoice);
  rt::registerFunction("SZSZAMLAGEN", [](rt::Args a) {
    if (a.count() < 1) return Value();
    SZSZAMLAGEN(a.ref(1));
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
