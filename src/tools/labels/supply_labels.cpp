// Barcode labels of an incoming supply or of one article: the supply's lines go into the
// window's own work table, the clerk corrects the counts in a browse, and the labels are drawn
// one per page on the graphic printer or sent to the label printer.
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/shelf_labels.h"
#include "sales/helpers/variants.h"
#include "tools/labels/label_common.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/words.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

struct Label {
  Value article;
  int count = 0;
};

// The supply's lines of positive quantity, in table order; nothing when the supply is unknown.
std::vector<Label> supplyLines(const Value& supply) {
  std::vector<Label> out;
  if (!DBSELECT(util::varValue("bsztet"), Value(false), Value(1))) return out;
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || !t->seek(supply)) return out;
  for (; !t->eof() && sameKey(t->fieldGet(1), supply); t->skip(1)) {
    if (t->deleted()) continue;
    const double q = t->fieldGet("BEMENNY").numberOr(0);
    if (q > 0) out.push_back({t->fieldGet("BCIKKSZAM"), static_cast<int>(q)});
  }
  return out;
}

// The counts as the clerk leaves them in the work table's browse; nothing when printing is not
// started.
std::vector<Label> correctedInBrowse(const std::vector<Label>& lines, bool fullScreen) {
  sales::LabelCounts rows;
  for (const Label& l : lines) rows.emplace_back(l.article, l.count);
  const Value window = fullScreen
                           ? Value::array({Value(0), Value(0), callIfExists("RMAXROW"), Value(79), Value(), Value(true), Value(3), Value(1)})
                           : Value::array({Value(2), Value(8), Value(21), Value(69),
                                           Value(util::varValue("ABLAKSZIN").stringOr("") + util::varValue("KODKIEGSZN").stringOr("")),
                                           Value(true), Value(3), Value(1)});
  std::vector<Label> out;
  if (const std::optional<sales::LabelCounts> counted = sales::labelCountsInBrowse(rows, window))
    for (const auto& [article, n] : *counted) out.push_back({article, n});
  return out;
}

// The single-article form of the argument: a number of at most 8 digits, or (for the graphic
// labels) any text.
bool singleArticle(const Value& key, bool textToo) {
  // A number of a field of up to eight digits (an article's); the supply numbers have ten.
  if (key.isNumeric()) return std::abs(key.asNumber()) < 1e8;
  return textToo && key.isString();
}

struct Layout {
  bool standard = true;
  double x0 = 40, y0 = 20, widthFactor = 0.5, heightFactor = 1.5;
};

Layout markerLayout() {
  Layout l;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath("VKODNYOM.TXT"), text)) return l;
  const std::vector<std::string> lines = markerLines(text);
  l.standard = !lines.empty() && leadingNumber(lines[0]) == 1;
  double* fields[] = {&l.x0, &l.y0, &l.widthFactor, &l.heightFactor};
  for (size_t i = 0; i < 4; ++i)
    if (i + 1 < lines.size())
      if (const double v = leadingNumber(lines[i + 1]); v > 0) *fields[i] = v;
  return l;
}

void drawSupplyLabel(LabelJob& job, table::WorkArea* a, const Layout& layout, bool vozove) {
  ArticleView art(a);
  std::string name = art.text(2), rest;
  DARABOL(name, rest, vozove ? 35 : 25);
  const bool two = !rest.empty();
  const std::string bar = code39Value(art.barcode());
  const std::string net = "N: " + pictured(art.number(7), "999,999.9") + " Ft";
  const std::string gross = "B: " + pictured(grossPrice(art.number(7), art.field(6)), "999,999.9") + " Ft";
  const std::string number(rt::alltrim(DATATOSTR(art.field(1))));
  const double multi = art.named("AMESZORZ").numberOr(0);
  const bool perUnit = art.has("AMESZORZ") && art.has("AALTME") && multi != 0;
  const std::string perUnitText = "B: " + pictured(rt::money::times(grossPrice(art.number(7), art.field(6)), multi), "999,999.9") + " Ft/" +
                                  art.named("AALTME").stringOr("");
  if (layout.standard) {
    const double x = vozove ? 20 : 40;
    const double y = (vozove ? 185 : 350) + (two ? 35 : 0);
    const std::string font = vozove ? "8.Arial" : "10.Arial";
    job.segment(font);
    job.text(x, y + 20, name);
    if (two) job.text(x, vozove ? 205 : 320, rest);
    if (!vozove) {
      const double py = two ? 270 : 295;
      job.text(x, py, net);
      job.segment("10.Arial Bold");
      job.text(350, py, gross);
      job.segment(font);
    }
    job.barcodeFont("3 of 9", vozove ? 0.7 : 0.75, 2);
    job.text(x, vozove ? 60 : 100, bar);
    job.segment(font);
    job.text(x, vozove ? 25 : 40, vozove ? "CIKKSZÁM: " + number : "C:" + number);
    if (!vozove) job.text(180, 40, "Me:" + art.raw(3));
    if (perUnit) job.text(350, 40, perUnitText);
    return;
  }
  const double x0 = layout.x0, y0 = layout.y0;
  job.segment("8.Arial");
  job.text(x0, y0 + 220, name);
  if (two) job.text(x0, y0 + 190, rest);
  const double py = y0 + (two ? 160 : 175);
  job.text(x0, py, net);
  job.segment("8.Arial Bold");
  job.text(x0 + 210, py, gross);
  job.barcodeFont("3 of 9", layout.widthFactor, layout.heightFactor);
  job.text(x0, y0 + 50, bar);
  job.segment("8.Arial");
  job.text(x0, y0 + 20, "C:" + number);
  if (!perUnit) job.text(x0 + 195, y0 + 20, "Me:" + art.raw(3));
  else job.text(x0 + 130, y0 + 20, perUnitText);
}

// The labels to print: the single article's count, or the supply's lines as corrected.
std::optional<std::vector<Label>> gather(const Value& key, bool graphic, Value* priceType) {
  if (singleArticle(key, graphic)) {
    const int n = sales::AGETIKDB(priceType);
    if (n <= 0) return std::nullopt;
    return std::vector<Label>{{Value(), n}};
  }
  const std::vector<Label> lines = supplyLines(key);
  if (lines.empty()) return std::nullopt;
  std::vector<Label> out = correctedInBrowse(lines, graphic);
  if (out.empty()) return std::nullopt;
  return out;
}

// Started from the menu the supply is asked for.
Value supplyAsked(const Value& key) {
  if (!key.isNil()) return key;
  return askOne("Bevételezés vonalkód címkéi", "Bevételezés száma", Value::number(0), "9999999999");
}

// The labels of a supply (or of one article) and the article table they print from: the current
// table for one article, else the article table, where each label's article is sought.
struct LabelSource {
  bool single = false;
  std::vector<Label> labels;
  Value priceType;
  table::WorkArea* articles = nullptr;
};

std::optional<LabelSource> labelSource(const Value& key, bool graphic) {
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  LabelSource s;
  s.single = singleArticle(key, graphic);
  auto labels = gather(key, graphic, &s.priceType);
  if (!labels) return std::nullopt;
  s.labels = std::move(*labels);
  if (!s.single && !DBSELECT(util::varValue("agtor"), Value(false), Value(1))) return std::nullopt;
  s.articles = s.single ? areas.area(here) : areas.currentArea();
  if (!s.articles) return std::nullopt;
  return s;
}

// The labels of the supply given (or asked for) printed by `print`, the caller's work area
// selected again however the printing ends; nothing printed without a supply or its labels.
template <class Print>
void withSupplyLabels(const Value& keyArg, bool graphic, Print print) {
  const Value key = supplyAsked(keyArg);
  if (key.isNil()) return;
  const CurrentAreaBack back;
  if (const std::optional<LabelSource> source = labelSource(key, graphic)) print(*source);
}

}  // namespace

void BARCODEF(const Value& keyArg) {
  withSupplyLabels(keyArg, true, [](const LabelSource& source) {
    const bool single = source.single;
    table::WorkArea* articles = source.articles;
    if (firmBegins("LUZA")) {
      for (const Label& l : source.labels)
        if (single || articles->seek(l.article)) CIMKEKULD(Value(l.count), Value(1));
      return;
    }
    const bool vozove = sales::variantOn("LVOZOVE");
    const Layout layout = markerLayout();
    LabelJob job;
    int page = 0;
    for (const Label& l : source.labels) {
      if (!single && !articles->seek(l.article)) articles->goTo(articles->lastRec() + 1);
      // Each label is a page of its own, as often as its count.
      for (int i = 0; i < l.count; ++i) {
        job.page(++page);
        drawSupplyLabel(job, articles, layout, vozove);
        job.closePage();
      }
    }
    job.preview(Value());
  });
}

void BARCODEFD(const Value& keyArg) {
  withSupplyLabels(keyArg, false, [](const LabelSource& source) {
    const bool single = source.single;
    const Value& priceType = source.priceType;
    table::WorkArea* articles = source.articles;
    table::workAreas().select(articles->number());
    // The price field of the price type (none entered: type 1); 0 when the table lacks it.
    static const char* const kPriceFields[] = {"AAR1", "AAR2", "AAR3", "AAR4"};
    const int type = priceType.isNumeric() && priceType.asNumber() >= 1 && priceType.asNumber() <= 4
                         ? static_cast<int>(priceType.asNumber())
                         : 1;
    const int priceField = articles->fieldPos(kPriceFields[type - 1]);
    int running = 0;
    for (const Label& l : source.labels) {
      ++running;
      if (!single && !articles->seek(l.article)) articles->goTo(articles->lastRec() + 1);
      CIMKEKULD(Value(l.count), Value(priceField), Value(running));
    }
  });
}

VAB_REGISTER(tools_supply_labels) {
  using rt::Args;
  rt::registerEntryPoint("BARCODEF", [](Args a) {
    BARCODEF(a[1]);
    return Value();
  }, 0, 1);
  rt::registerEntryPoint("BARCODEFD", [](Args a) {
    BARCODEFD(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::labels
