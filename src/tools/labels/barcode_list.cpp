// The barcode list: the articles of one movement voucher or of a warehouse's stock on hand, by
// name, each with its unit, article number, barcode number and the Code 39 barcode itself.
#include <algorithm>

#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "tools/labels/label_common.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

const char* const kListFont = "10.Courier New CE";

struct Entry {
  Value article;
  std::string key;
};


Value window() { return Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)}); }

std::string sortKey(const Value& article) {
  const Value name = callIfExists("KODKIF", {util::varValue("agtor"), article, Value(2), Value(false)});
  return callIfExists("HUPPER", {name}).stringOr(name.stringOr(""));
}

// The picker answers the picked row's code and the further field asked for; nothing after Esc.
Value picked(const Value& answer, size_t i) {
  return answer.isArray() && answer.asArray()->size() >= i ? answer.asArray()->items[i - 1] : Value();
}

// The articles with stock on hand in the warehouse the clerk picks; nothing after Esc.
std::optional<std::vector<Entry>> wholeStock() {
  const Value site =
      picked(callIfExists("KODEDIT", {util::varValue("tphely"), Value(2), Value(false), window(), Value(), Value(), Value(1)}), 1);
  if (rt::isEmpty(site)) return std::nullopt;
  std::vector<Entry> out;
  if (!DBSELECT(util::varValue("raktar"), Value(false), Value(3))) return out;
  table::WorkArea* r = table::workAreas().currentArea();
  if (!r->seek(site)) return out;
  for (; !r->eof() && sameKey(r->fieldGet(1), site); r->skip(1))
    if (rt::money::compare(rt::money::add(r->fieldGet(3).numberOr(0), r->fieldGet(6).numberOr(0)), r->fieldGet(8).numberOr(0)) > 0)
      out.push_back({r->fieldGet(2), {}});
  return out;
}

// The articles of the movement voucher the clerk picks, each once; nothing after Esc.
std::optional<std::vector<Entry>> voucherArticles() {
  const Value forg = util::varValue("forg");
  const Value mozgas = util::varValue("mozgas"), tphely = util::varValue("tphely");
  const auto lookUp = [](const char* head, Value desc, int field, int selector) {
    return Value::array({Value(head), Value(rt::CodeBlock::fromFunction([desc, field, selector](rt::Args) {
                           table::WorkArea* a = table::workAreas().currentArea();
                           return a ? callIfExists("KODKIF", {desc, a->fieldGet(field), Value(selector), Value(false)}) : Value();
                         }))});
  };
  const Value columns = Value::array({Value(9), Value(5), lookUp("Mozgás", mozgas, 2, 2), lookUp("Kiadó raktár", tphely, 3, 2),
                                      lookUp("Fogadó raktár", tphely, 4, 2)});
  const Value toBottom(rt::CodeBlock::fromFunction([](rt::Args) { return callIfExists("KBRGOBOTTOM"); }, "{||KBrGoBottom()}"));
  const Value voucher =
      picked(callIfExists("KODEDIT", {forg, Value(5), Value(false), window(), columns, Value(), Value(9), toBottom}), 2);
  if (rt::isEmpty(voucher)) return std::nullopt;
  std::vector<Entry> out;
  if (!DBSELECT(forg, Value(false), Value(1))) return out;
  table::WorkArea* f = table::workAreas().currentArea();
  for (f->goTop(); !f->eof(); f->skip(1)) {
    if (!sameKey(f->fieldGet(9), voucher)) continue;
    const Value article = f->fieldGet(6);
    if (std::none_of(out.begin(), out.end(), [&](const Entry& e) { return sameKey(e.article, article); }))
      out.push_back({article, {}});
  }
  return out;
}

// The page header.
void BCFEJIR(LabelJob& job, int page) {
  job.text(TR_X(33), TR_Y(1), "Vonalkód lista");
  job.text(TR_X(73), TR_Y(1), rt::str(page, 4, 0) + ".lap");
  job.text(TR_X(3), TR_Y(3), "Árunév");
  job.text(TR_X(48), TR_Y(3), "Menny.egys.");
}

}  // namespace

void BARCODEK() {
  if (!util::varValue("SMGrafic").logicalOr(false)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Címkenyomtatás csak grafikus módban lehetséges !")});
    return;
  }
  const std::string answer = rt::upper(
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Adott árumozgásról vagy a|teljes kiadott készletről kér vonalkód listát ?"),
                                   Value("Adott/Teljes"), Value("AT")})
          .stringOr(""));
  const auto gathered = answer.starts_with("T") ? wholeStock() : voucherArticles();
  if (!gathered) return;
  std::vector<Entry> entries = *gathered;
  if (entries.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs a kérésnek megfelelő adat !")});
    return;
  }
  for (Entry& e : entries) e.key = sortKey(e.article);
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  LabelJob job;
  int page = 1;
  job.page(page);
  job.segment(kListFont);
  BCFEJIR(job, page);
  if (!DBSELECT(util::varValue("agtor"), Value(false), Value(1))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  int row = 6;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (a->seek(entries[i].article)) {
      ArticleView art(a);
      const std::string code = barcodeText(art.barcode());
      job.text(TR_X(3), TR_Y(row), std::string(rt::rtrim(art.raw(2))));
      job.text(TR_X(53), TR_Y(row), std::string(rt::rtrim(art.raw(3))));
      std::string number = DATATOSTR(art.field(1));
      std::erase(number, ' ');
      std::string digits = code;
      std::erase(digits, ' ');
      job.text(TR_X(3), TR_Y(row + 1), "Cikkszám:" + number);
      job.text(TR_X(28), TR_Y(row + 1), "Vonalkód:" + digits);
      const double x = TR_X(63), y = TR_Y(row + 1);
      job.barcodeFont("3 of 9", 0.8, 1);
      job.text(x, y, "*" + digits + "*");
      job.segment(kListFont);
      row += 5;
    }
    if (row > 60 && i + 1 < entries.size()) {
      job.closePage(false);
      job.page(++page);
      job.segment(kListFont);
      BCFEJIR(job, page);
      row = 5;
    }
  }
  job.closePage(false);
  job.preview(callIfExists("TESZTPRN"));
}

VAB_REGISTER(tools_barcode_list) {
  using rt::Args;
  rt::registerEntryPoint("BARCODEK", [](Args) {
    BARCODEK();
    return Value();
  }, 0, 0);
}

}  // namespace vab::labels
