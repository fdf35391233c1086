#include "reports/evaluations/round_summary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "reports/evaluations/summary_print.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/array_values.h"
#include "print/job/job.h"

namespace vab::evaluations {

using rt::Value;
using util::callIfExists;

namespace {

table::WorkArea* areaNo(int n) { return n > 0 ? table::workAreas().area(n) : nullptr; }
using util::textOf;

using namespace summary_print;

std::string markOf(table::WorkArea* w, int pos) {
  if (!w || pos < 1 || pos > w->fieldCount() || w->eof()) return {};
  return std::string(rt::left(textOf(w->fieldGet(pos)), 7));
}
bool blank(const std::string& s) { return rt::alltrim(s).empty(); }

// The value of column `n` of the list for the current row.
Value columnValue(const Value& aFld, size_t n) {
  if (!aFld.isArray() || aFld.asArray()->size() < n) return Value();
  const Value c = aFld.asArray()->at(n);
  if (!c.isArray() || c.asArray()->size() < 2) return Value();
  return rt::evalBlock(c.asArray()->at(2));
}

std::string amount(const Value& v) {
  if (rt::isEmpty(v)) return std::string(9, ' ');
  return rt::transform(v, "9,999,999");
}
std::string count(const Value& v) {
  if (rt::isEmpty(v)) return std::string(3, ' ');
  return rt::str(v.numberOr(0), 3);
}

struct Job {
  bool graphic = false;
  int page = 1;
  double lastRow = 60;

  // A new page of order blocks (mode 1) or of the goods summary (mode 2).
  void newPage(bool orders) { summary_print::nextPage(graphic, ++page, orders); }

  void summary(const std::vector<CarrierArticleTotal>& totals, const std::string& title) {
    newPage(false);
    TERMLISTFEJ(page, 2, title);
    for (const CarrierArticleTotal& t : totals) {
      if (row() >= lastRow) {
        newPage(false);
        TERMLISTFEJ(page, 2, title);
      }
      say(row() + 1, 1, t.code);
      const Value name = lookup::KODKIF(rt::publics::get("agtor"), Value(t.code), Value(2), Value(false));
      std::string nameText = textOf(name);
      if (name.isNil() || (rt::isEmpty(name) && !rt::alltrim(t.code).empty())) nameText = "Hibás kód !";
      say(row(), col() + 2, rt::padr(nameText, 45));
      say(row(), col() + 2, rt::str(t.quantity, 8, 1));
    }
  }
};

}  // namespace

void ZAARUADD(std::vector<CarrierArticleTotal>& totals, const std::string& code, double quantity) {
  auto it = std::find_if(totals.begin(), totals.end(), [&](const CarrierArticleTotal& t) { return t.code == code; });
  if (it == totals.end()) {
    totals.push_back({code, 0});
    it = totals.end() - 1;
  }
  it->quantity += quantity;
}

void ARUGYUJT(std::vector<CarrierArticleTotal>& totals, const Value& key, bool supplement, const WeekRows& rows) {
  const CurrentAreaBack back;
  table::WorkArea* w = nullptr;
  if (supplement) {
    w = areaNo(rows.potlas);
  } else {
    Value area;
    if (DBSELECT(rt::publics::get("rendtet"), Value(false), Value(1), Value(), &area)) w = areaNo(static_cast<int>(area.numberOr(0)));
  }
  if (!w) return;
  const int savedOrder = w->order();
  const uint32_t savedRec = w->recNo();
  w->setOrder(1);
  if (w->seek(key, false)) {
    for (; !w->eof() && rt::valuesEqual(w->fieldGet(1), key, false); w->skip(1)) {
      if (w->deleted()) continue;
      if (!supplement) {
        const double qty = w->fieldGet(4).numberOr(0);
        if (qty > 0) ZAARUADD(totals, textOf(w->fieldGet(3)), qty);
      } else {
        for (int pos : {9, 10}) {
          const std::string article = textOf(w->fieldGet(pos));
          if (!blank(article)) ZAARUADD(totals, article, 1);
        }
      }
    }
  }
  w->setOrder(savedOrder);
  w->goTo(savedRec);
}

void TERMLISTFEJ(int page, int mode, const std::string& title) {
  const std::string heading = std::string(mode == 1 ? "Terítési" : "Áruszállítási") + " összesítő" + " ( " + title + " )";
  const std::string bold = codeText(5);
  say(1, 1, bold + util::varValue("FelhNev").stringOr(""));
  say(1, mode == 1 ? 142 : 62, rt::dtoc(rt::clock::today()) + rt::str(page, 3) + ".lap");
  code(5);
  const int width = mode == 1 ? 160 : 80;
  say(row() + 1, static_cast<double>((width - static_cast<int>(rt::utf8Length(heading))) / 2), heading);
  say(row() + 1, 1, "");
  code(6);
  const bool graphic = summary_print::graphicChosen();
  if (mode == 1) {
    if (graphic) {
      callIfExists("RVONAL", {Value(2), Value(159), Value::number(row() + 1), Value(1)});
      say(row() + 1, 0, "");
    } else {
      say(row() + 1, 1, repeat("═", 159));
    }
    say(row() + 1, 1, "Megye+Ir. Szerz.szám  Ügyfél neve és címe");
    say(row(), 101, "Ügy.típ.  Foglaló Első bef. Csekk   Db  Részlet Db   Összeg");
    if (graphic) {
      callIfExists("RVONAL", {Value(2), Value(159), Value::number(row() + 1), Value(1)});
      say(row() + 1, 0, "");
    } else {
      say(row() + 1, 1, repeat("─", 159));
    }
  } else {
    if (graphic) {
      callIfExists("RVONAL", {Value(2), Value(78), Value::number(row() + 1), Value(1)});
      say(row() + 1, 0, "");
    } else {
      say(row() + 1, 1, repeat("═", 78));
    }
    say(row() + 1, 1, "Árukód              Áru neve");
    say(row(), col() + 40, "Mennyiség");
    if (graphic) {
      callIfExists("RVONAL", {Value(1), Value(78), Value::number(row() + 1), Value(1)});
      say(row() + 1, 0, "");
    } else {
      say(row() + 1, 1, repeat("─", 78));
    }
  }
}

void TERMLISTIR1(const WeekRows& rows, const Value& aFld) {
  table::WorkArea* work = areaNo(rows.work);
  if (!work) return;
  const CurrentAreaBack back;
  const uint32_t workRec = work->recNo();
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  PrintRunBack printBack;
  Job job;
  job.graphic = summary_print::graphicChosen();
  std::string& device = rt::currentTask().settings.device;
  if (job.graphic) {
    rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    callIfExists("RPRINTINIT", {Value(false), Value(true)});
    callIfExists("RPAGEINIT", {Value(1)});
    callIfExists("RSEGMENTINIT", {Value(kFont)});
    code(2);
    job.lastRow = callIfExists("G_SOR_LAP").numberOr(64) - 4;
  } else {
    if (!callIfExists("PRINTEROK").logicalOr(false)) return;
    device = "PRINTER";
    code(2);
    job.lastRow = 60;
  }

  table::WorkArea* orders = areaNo(rows.orders);
  table::WorkArea* sup = areaNo(rows.potlas);
  // The row's document and its carrier mark.
  const auto markOfRow = [&](bool& supplement) {
    supplement = static_cast<int>(work->recNo()) > rows.lastRec;
    const uint32_t rek = static_cast<uint32_t>(work->fieldGet(1).numberOr(0));
    table::WorkArea* doc = supplement ? sup : orders;
    if (!doc) return std::string();
    doc->goTo(rek);
    return markOf(doc, supplement ? 13 : 10);
  };

  // Rows by carrier number, then by the key of the order shown.
  struct SortEntry {
    std::string key;
    uint32_t rec;
  };
  std::vector<SortEntry> entries;
  int carrier = 0;
  for (work->goTop(); !work->eof(); work->skip(1)) {
    bool supplement = false;
    const std::string mark = markOfRow(supplement);
    if (!blank(mark)) carrier = static_cast<int>(rt::val(std::string(rt::substr(rt::padr(mark, 7), 7, 1))).value);
    entries.push_back({rt::str(carrier, 2) + textOf(work->fieldGet(2)), work->recNo()});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });

  bool printed = false;
  std::string previous = "________";
  std::string title;
  std::vector<CarrierArticleTotal> totals;
  carrier = 0;
  for (const SortEntry& e : entries) {
    work->goTo(e.rec);
    bool supplement = false;
    const std::string mark = markOfRow(supplement);
    if (!blank(mark)) carrier = static_cast<int>(rt::val(std::string(rt::substr(rt::padr(mark, 7), 7, 1))).value);
    Value supplementKey;
    if (supplement && sup) supplementKey = sup->fieldGet(1);
    if (mark != previous) {
      if (!totals.empty()) {
        job.summary(totals, title);
        job.page = 0;
      }
      totals.clear();
      title = std::to_string(carrier % 10) + ". szállító";
    }
    if (blank(mark)) {
      previous = mark;
      continue;
    }
    if (printed && (row() >= job.lastRow || mark != previous)) {
      job.newPage(true);
      TERMLISTFEJ(job.page, 1, title);
    } else if (!printed) {
      TERMLISTFEJ(job.page, 1, title);
    }
    printed = true;
    previous = mark;

    // The block of the row, its values read while it is current.
    work->goTo(e.rec);
    say(row() + 1, 1, textOf(columnValue(aFld, 17)));
    say(row(), col() + 1, rt::padr(textOf(columnValue(aFld, 2)), 9));
    say(row(), col() + 1, std::string(rt::rtrim(textOf(columnValue(aFld, 3)))));
    if (!supplement) {
      const double shift = col() >= 103 ? 1 : 0;
      say(row() + shift, 104, rt::padr(textOf(columnValue(aFld, 7)), 5));
      std::string amounts = amount(columnValue(aFld, 9)) + amount(columnValue(aFld, 10)) + amount(columnValue(aFld, 11)) +
                            count(columnValue(aFld, 12)) + amount(columnValue(aFld, 14)) + count(columnValue(aFld, 15)) +
                            rt::transform(Value(columnValue(aFld, 8).numberOr(0), 0), "9,999,999");
      say(row(), col(), amounts);
    }
    work->goTo(e.rec);
    if (supplement) ARUGYUJT(totals, supplementKey, true, rows);
    else if (orders) {
      orders->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
      ARUGYUJT(totals, orders->fieldGet(2), false, rows);
    }
    work->goTo(e.rec);
    const std::string remark(rt::rtrim(textOf(columnValue(aFld, 16))));
    if (!remark.empty()) say(row() + 1, 11, "Megjegyzés:" + remark);
    if (job.graphic) callIfExists("RVONAL", {Value(1), Value(159), Value::number(row() + 0.5), Value(1)});
    say(row() + 0.5, 0, "");
  }

  table::workAreas().select(rows.orders);
  work->goTo(workRec);
  if (!totals.empty()) job.summary(totals, title);
  summary_print::finish(job.graphic);
  work->goTo(workRec);
}

VAB_REGISTER(evaluations_round_summary) {
  using rt::Args;
  rt::registerFunction("TERMLISTIR1", [](Args a) {
    WeekRows r{table::workAreas().current(), static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)),
               static_cast<int>(a[3].numberOr(0))};
    TERMLISTIR1(r, a[4]);
    return Value();
  }, 4, 4);
  rt::registerFunction("TERMLISTFEJ", [](Args a) {
    TERMLISTFEJ(static_cast<int>(a[1].numberOr(1)), static_cast<int>(a[2].numberOr(1)), a[3].stringOr(""));
    return Value();
  }, 3, 3);
  // The serial number a list keeps for each work-table record, for column texts compiled at run time.
  rt::registerFunction("AKTSRSZ", [](Args a) {
    table::WorkArea* w = a[2].isNumeric() ? table::workAreas().area(static_cast<int>(a[2].numberOr(0))) : nullptr;
    if (!w || !a[1].isArray()) return Value();
    const size_t r = w->recNo();
    return r >= 1 && r <= a[1].asArray()->size() ? a[1].asArray()->at(r) : Value();
  }, 2, 2);
}

}  // namespace vab::evaluations
