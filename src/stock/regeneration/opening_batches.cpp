#include "stock/regeneration/opening_batches.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "stock/regeneration/regen_common.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Value;
using regen::current;
using regen::pub;
using regen::sameArticle;

namespace {

// The picture of goods-movement numbers in the link table, kept for the program run once found.
struct MovementPicture {
  std::mutex m;
  std::string picture;
};
MovementPicture& movementPicture() {
  static MovementPicture p;
  return p;
}

// The source marker in the type of the batch's source field.
Value marker(table::WorkArea& w, double number) {
  if (w.fieldDef(6).type == 'N') return Value::number(number);
  return Value(rt::str(number, w.fieldDef(6).len, 0));
}

// Marks deleted every link from the record found on whose key equals `key`.
void dropLinks(table::WorkArea& links, const std::string& key, bool deliveryNote) {
  if (!links.seek(Value(key), false)) return;
  for (; !links.eof(); links.skip(1)) {
    const std::string k = links.fieldGet(1).stringOr("") + rt::str(links.fieldGet(2).numberOr(0), 3, 0);
    if (k != key) break;
    // A delivery-note line and an invoice of the same number keep their links apart.
    const int kind = links.fieldPos("KSZALL");
    if (kind > 0 && (rt::alltrim(links.fieldGet(kind).stringOr("")) == "I") != deliveryNote) continue;
    links.deleteRecord();
  }
}

// The links of every line of the article in a sales-line table (order 2: article).
void dropLineLinks(const Value& lines, const Value& article, table::WorkArea& links, bool deliveryNote) {
  const int here = table::workAreas().current();
  if (regen::selectTable(lines, false, 2) == 0) {
    table::workAreas().select(here);
    return;
  }
  table::WorkArea& w = *current();
  for (w.seek(article, false); !w.eof() && sameArticle(w.fieldGet(3), article); w.skip(1)) {
    dropLinks(links, w.fieldGet(1).stringOr("") + rt::str(w.fieldGet(2).numberOr(0), 3, 0), deliveryNote);
  }
  table::workAreas().select(here);
}

}  // namespace

void NYITOELL() {
  VAB_PROC("NYITOELL");
  const int batchArea = table::workAreas().current();
  std::vector<std::pair<Value, Value>> pairs;
  std::vector<bool> open;
  Value save;
  if (DBSET(pub("raktar"), save, Value(1))) {
    table::WorkArea& r = *current();
    for (r.goTop(); !r.eof(); r.skip(1)) {
      if (r.deleted() || r.fieldGet(3).numberOr(0) == 0) continue;
      pairs.emplace_back(r.fieldGet(1), r.fieldGet(2));
    }
    DBREST(save);
  }
  table::workAreas().select(batchArea);
  if (pairs.empty()) return;
  open.assign(pairs.size(), true);
  table::WorkArea& b = *current();
  const Value desc = pub("beszall");
  DBSELECT(desc, Value(true), Value(2));
  const Value mark = marker(b, kOpeningBatch);
  const std::string key = (mark.isNumeric() ? rt::str(kOpeningBatch, 10, 0) : mark.asString()) + rt::str(0, 3, 0);
  if (b.seek(Value(key), false)) {
    for (; !b.eof() && rt::alltrim(DATATOSTR(b.fieldGet(6))) == "11111111"; b.skip(1)) {
      if (b.deleted()) continue;
      for (size_t i = 0; i < pairs.size(); ++i) {
        if (open[i] && pairs[i].first.numberOr(0) == b.fieldGet(2).numberOr(-1) && sameArticle(pairs[i].second, b.fieldGet(3))) {
          open[i] = false;
          break;
        }
      }
    }
  }
  const Value area(batchArea);
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!open[i]) continue;
    // A batch that cannot be appended is not written anywhere else; the next run adds it.
    if (!DB_IO(area, DBIO_APPEND)) break;
    b.fieldPut(1, util::callIfExists("BESZALLAZ", {pairs[i].first}));
    b.fieldPut(2, pairs[i].first);
    b.fieldPut(3, pairs[i].second);
    b.fieldPut(6, mark);
    b.fieldPut(11, Value("20000101"));
  }
  DB_IO(area, DBIO_COMMIT);
  DBSELECT(desc, Value(true), Value(1));
}

Value NYITOKERES(const Value& warehouse, const Value& article) {
  VAB_PROC("NYITOKERES");
  const Value key = db::RAKKULCS(warehouse, article);
  Value save;
  Value result = Value::array({Value(0), Value(0)});
  if (DBSET(pub("raktar"), save, Value(1))) {
    table::WorkArea& r = *current();
    if (r.seek(key, false) && r.fieldGet(3).numberOr(0) != 0) {
      const double qty = r.fieldGet(3).numberOr(0);
      result = Value::array({Value::number(qty, 3), Value::number(r.fieldGet(4).numberOr(0) / qty, 6)});
    }
    DBREST(save);
  }
  return result;
}

std::string CPICKERES(int areaNo) {
  VAB_PROC("CPICKERES");
  auto& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* links = areas.area(areaNo);
  std::string picture;
  if (links) {
    const uint32_t rec = links->recNo();
    for (links->goTop(); !links->eof(); links->skip(1)) {
      if (links->fieldGet(2).numberOr(0) != 0) continue;
      const std::string number = links->fieldGet(1).stringOr("");
      if (rt::val(number).value >= kOpeningBatch) continue;
      for (char c : rt::rtrim(number)) picture += (c == '.' || c == ',') ? c : '9';
      break;
    }
    links->goTo(rec);
  }
  areas.select(here);
  return picture.empty() ? "99999999" : picture;
}

void KGYKSZLURIT(const Value& article) {
  VAB_PROC("KGYKSZLURIT");
  auto& areas = table::workAreas();
  const int linkArea = areas.current();
  table::WorkArea& links = *current();
  dropLineLinks(pub("szlatet"), article, links, false);
  if (pub("lSzallVan").logicalOr(false)) dropLineLinks(pub("szalltet"), article, links, true);
  int width = 10;
  if (regen::selectTable(pub("szlatet"), false, 2) != 0) width = current()->fieldDef(1).len;
  if (regen::selectTable(pub("forg"), false, 2) != 0) {
    table::WorkArea& f = *current();
    if (f.seek(article, false)) {
      std::string picture;
      {
        MovementPicture& mp = movementPicture();
        std::lock_guard lock(mp.m);
        if (mp.picture.empty()) mp.picture = CPICKERES(linkArea);
        picture = mp.picture;
      }
      for (; !f.eof() && sameArticle(f.fieldGet(6), article); f.skip(1)) {
        if (f.fieldGet(3).numberOr(0) == 0) continue;
        std::string key = rt::transform(f.fieldGet(1), picture);
        if (static_cast<int>(rt::utf8Length(key)) < width) key += std::string(width - rt::utf8Length(key), ' ');
        dropLinks(links, key + rt::str(0, 3, 0), false);
      }
    }
  }
  areas.select(linkArea);
}

namespace opening_batches_detail {
void resetForTests() {
  std::lock_guard lock(movementPicture().m);
  movementPicture().picture.clear();
}
}  // namespace opening_batches_detail

}  // namespace vab::stock
