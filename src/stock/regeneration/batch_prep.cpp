#include "stock/regeneration/batch_prep.h"

#include <string>
#include <vector>

#include "db/engine/engine.h"
#include "platform/rt/arrays.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "stock/regeneration/opening_batches.h"
#include "util/value_text.h"

namespace vab::stock::regen {

using rt::Value;

namespace {

// Packs a table held exclusively through its descriptor; its work area afterwards.
int packTable(const Value& desc, int areaNo) {
  table::WorkArea* w = area(areaNo);
  if (!w) return areaNo;
  PACKKEPT(desc, *w);
  return table::workAreas().areaOf(TableDesc(desc).alias());
}

void copyRecord(table::WorkArea& from, table::WorkArea& to, int firstField) {
  for (int f = firstField; f <= from.fieldCount(); ++f) to.fieldPut(f, from.fieldGet(f));
  if (from.deleted()) {
    to.deleteRecord();
  } else if (to.deleted()) {
    to.recall();
  }
}

}  // namespace

Value batchCopyDescriptor(const Value& beszall, bool charArticle) {
  TableDesc src(beszall);
  IndexSpec index = src.index(1);
  index.name = "BESZALLW";
  index.key = charArticle ? "BSZCIKK+BSZDESIGN" : "Str(BSZCIKK)+BSZDESIGN";
  index.unique = false;
  index.condition = Value();
  return makeDescriptor(TableHead{"BESZALLW", src.title(), false, src.engine()}, src.array().at(2), src.array().at(3), {index});
}

bool prepareBatches(Run& run) {
  VAB_PROC("BESZPREP");
  const Value forg = pub("forg"), beszall = pub("beszall"), kgykszl = pub("kgykszl");
  const int forgArea = selectTable(forg, false, 1);
  int batchArea = selectTable(beszall, true, 1);
  if (forgArea == 0 || batchArea == 0) return false;
  NYITOELL();
  batchArea = table::workAreas().current();

  const Value copyDesc = batchCopyDescriptor(beszall, area(batchArea)->fieldDef(3).type == 'C');
  if (Value* slot = rt::varRef("BeszallW")) *slot = copyDesc;
  if (!VANDBFILE("BESZALLW"))
    table::createTable(rt::resolveTaskPath("BESZALLW.DBF"), area(batchArea)->structure(), area(batchArea)->engine());

  std::vector<uint32_t> sources;  // one article: the batch each copy came from
  bool removed = false;
  {
    // The copy and the write-back see every batch, so that the two walks stay in step; deleted
    // records stay hidden from then on to the end of the run.
    rt::currentTask().settings.deleted = false;
    struct Hide {
      ~Hide() { rt::currentTask().settings.deleted = true; }
    } hide;
    const int copyArea = selectTable(copyDesc, true, 1);
    if (copyArea == 0) return false;
    table::WorkArea& copy = *area(copyArea);
    copy.zap();
    table::WorkArea& b = *area(batchArea);
    {
      Progress p("Feldolgozás előkészítés 1", batchArea, b.lastRec(), run.countLabel);
      for (b.goTop(); !b.eof(); b.skip(1)) {
        if (!run.single || sameArticle(b.fieldGet(3), run.nCikkszam)) {
          if (run.single) sources.push_back(b.recNo());
          if (DB_IO(Value(copyArea), DBIO_APPEND)) copyRecord(b, copy, 1);
        }
        if (b.deleted()) removed = true;
        p.tick();
      }
    }
    b.goTop();
    if (copy.lastRec() > 0) {
      Progress p("Feldolgozás előkészítés 2", copyArea, copy.lastRec(), run.countLabel);
      for (copy.goTop(); !copy.eof(); copy.skip(1)) {
        if (run.single) {
          const uint32_t n = copy.recNo();
          if (n == 0 || n > sources.size()) break;
          b.goTo(sources[n - 1]);
        }
        if (b.eof()) break;
        copyRecord(copy, b, 2);
        if (!run.single) b.skip(1);
        p.tick();
      }
    }
    DB_IO(Value(copyArea), DBIO_CLOSE);
  }

  table::workAreas().select(batchArea);
  table::WorkArea& b = *area(batchArea);
  table::WorkArea& f = *area(forgArea);
  {
    Progress p("Feldolgozás előkészítés 3", batchArea, b.lastRec(), run.countLabel);
    double previous = 0;
    for (b.goTop(); !b.eof(); b.skip(1)) {
      p.tick();
      if (run.single && !sameArticle(b.fieldGet(3), run.nCikkszam)) continue;
      const std::string source(rt::alltrim(DATATOSTR(b.fieldGet(6))));
      if (source == "22222222") {
        b.deleteRecord();
        removed = true;
      }
      if (source == "11111111") b.fieldPut(4, Value(0));
      b.fieldPut(5, Value(0));
      if (source == "11111111") {
        const Value opening = NYITOKERES(b.fieldGet(2), b.fieldGet(3));
        b.fieldPut(4, opening.asArray()->at(1));
        b.fieldPut(8, opening.asArray()->at(2));
      } else if (b.fieldGet(7).numberOr(0) == 0 && source != "22222222") {
        // One batch per goods movement, and only for a movement that still stands.
        const Value six = b.fieldGet(6);
        const double movement = six.isNumeric() ? six.asNumber() : rt::val(six.stringOr("")).value;
        if (movement == previous) {
          b.deleteRecord();
          removed = true;
        } else if (!f.seek(Value::number(movement), false)) {
          b.deleteRecord();
          removed = true;
        } else if (f.fieldGet(4).numberOr(0) > 0 && f.fieldGet(8).numberOr(0) != b.fieldGet(8).numberOr(0)) {
          b.fieldPut(8, f.fieldGet(8));
        }
        previous = movement;
      }
    }
  }
  if (removed) batchArea = packTable(beszall, batchArea);
  DB_IO(beszall, DBIO_CLOSE);

  const int linkArea = selectTable(kgykszl, true, 1);
  if (linkArea != 0) {
    if (run.single) {
      KGYKSZLURIT(run.nCikkszam);
      packTable(kgykszl, linkArea);
    } else {
      area(linkArea)->zap();
    }
    DB_IO(kgykszl, DBIO_CLOSE);
  }

  if (selectTable(beszall, true, 1, true) != 0) DB_IO(beszall, DBIO_CLOSE);
  selectTable(beszall, false, 1);
  selectTable(kgykszl, false, 1);
  return true;
}

}  // namespace vab::stock::regen
