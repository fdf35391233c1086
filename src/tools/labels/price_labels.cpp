// Price labels of the articles whose prices were just recomputed: the articles of the
// price-change file in a marking picker (by hand or by shop with F1 to F4), a label for each
// marked one with F5, and the file emptied at the end when the clerk says so.
#include <cmath>
#include <filesystem>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "sales/helpers/shelf_labels.h"
#include "tools/labels/label_common.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

const char* const kNoChange = "Nincs megváltozott árú árucikk !";

// The article table's key for a number of the file: the article numbers of these installations
// are numbers; a table keyed by text is sought by the number's text.
Value articleKey(double number) {
  if (util::varValue("A_KULCS").isString()) return Value(std::string(rt::alltrim(DATATOSTR(Value::number(number)))));
  return Value::number(number);
}

bool markedRow(const Value& row) {
  const rt::Array& r = *row.asArray();
  return !r.items.empty() && r.items.back().logicalOr(false);
}

}  // namespace

std::vector<double> changedNumbers(const std::string& text) {
  std::vector<double> out;
  // Whole lines as the writer ended them: a long line is one article, its wrapped tail none.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    const std::string_view t = rt::alltrim(line);
    size_t digits = 0;
    while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
    const double n = digits ? rt::val(t.substr(0, digits)).value : 0;
    if (n != 0) out.push_back(n);
  }
  return out;
}

void WKIJELOL(const Value& work, const std::string& shop) {
  if (!work.isArray()) return;
  for (const Value& row : work.asArray()->items) {
    if (!row.isArray() || row.asArray()->items.size() < 4) continue;
    rt::Array& r = *row.asArray();
    r.items[3] = Value(r.items[2].stringOr("").find(shop) != std::string::npos);
  }
  const Value state = callIfExists("ASZBRDATAGET");
  if (state.isObject()) {
    const Value browse = state.asObject()->getMember("oBrowse");
    if (browse.isObject()) {
      std::vector<Value> none;
      browse.asObject()->callMethod("RefreshAll", rt::Args(std::span<Value>(none)));
    }
  }
}

void BARCODEJ(const Value&, const Value& noQuestion) {
  int copies = 1;
  if (rt::isEmpty(noQuestion)) {
    copies = sales::AGETIKDB();
    if (copies <= 0) return;
  }
  std::string marker;
  const bool direct = rt::readFile(rt::resolveTaskPath("VKODNYOM.TXT"), marker);
  const std::vector<std::string> lines = markerLines(marker);
  const std::string wanted = lines.empty() ? std::string() : lines[0];
  // The label printer is this job's own; the program's printer setting is never changed for it.
  std::optional<std::string> printer;
  if (!wanted.empty()) {
    printer = wanted;
    const PrinterProvider prov = printerProvider();
    for (const std::string& name : prov.names ? prov.names() : std::vector<std::string>{})
      if (rt::upper(name).find(wanted) != std::string::npos) {
        printer = name;
        break;
      }
  }
  table::WorkArea* a = table::workAreas().currentArea();
  ArticleView art(a);
  const double vat = grossPrice(100, art.field(6)) - 100;
  const double net = art.number(7) / (100 + vat) * 100;
  LabelJob job(printer);
  job.page(1);
  auto p = job.printer();
  job.segment("12.Times New Roman Bold");
  job.text(0, 245, art.text(2));
  job.segment("30.Times New Roman");
  if (p) p->setFontHeight(p->fontHeight() * 1.5);
  const double rounded = std::round(net);
  std::string price = rt::str(rounded, 6, 0);
  if (price.find('*') != std::string::npos) price = rt::str(rounded, 15, 0);  // shown whole however long
  job.text(0, 157, std::string(rt::alltrim(price)) + " Ft");
  if (art.has("AALTMESZ") && art.named("AALTMESZ").numberOr(0) != 0) {
    job.segment("12.Times New Roman");
    const std::string perUnit = rt::strtran(pictured(rt::money::times(net, art.named("AALTMESZ").numberOr(0)), "999,999"), ",", ".");
    job.text(465, 157, perUnit + " Ft/" + art.named("AALTME").stringOr(""));
  }
  const double barcode = art.barcode().numberOr(0);
  if (barcode != 0) {
    const std::string digits = barcodeText(art.barcode());
    job.segment("12.Times New Roman");
    job.barcodeFont("3 of 9");
    job.text(0, 50, "*" + digits + "*");
    job.segment("5.Times New Roman");
    if (p) p->setFontWidth(p->fontWidth() * 2.5);
    job.text(0, 10, digits);
  }
  job.closePage();
  for (int i = 0; i < copies; ++i) job.preview(Value(direct), Value(1));
}

void CIMKENYOMW(const Value& work) {
  if (!work.isArray() || !askYes("A nyomtatás indítható ?")) return;
  if (!DBSELECT(util::varValue("agtor"), Value(false), Value(1))) return;
  table::WorkArea* a = table::workAreas().currentArea();
  for (const Value& row : work.asArray()->items) {
    if (!row.isArray() || !markedRow(row)) continue;
    const Value number = row.asArray()->items[0];
    if (a && a->seek(articleKey(number.numberOr(0)))) BARCODEJ(number, Value(true));
  }
}

void BARCODEJARV() {
  const Value where = util::callOrSay("ARVALTFILE", {}, "Az árváltozás állomány");
  if (!where.isString()) return;
  const std::string path = rt::resolveTaskPath(where.asString());
  std::string text;
  rt::readFile(path, text);
  const std::vector<double> numbers = changedNumbers(text);
  if (numbers.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kNoChange)});
    return;
  }
  // Name and shop list of each article, looked up in the article table's first order.
  const Value work = Value::array();
  {
    table::WorkAreas& areas = table::workAreas();
    const int here = areas.current();
    const bool open = DBSELECT(util::varValue("agtor"), Value(false), Value(1));
    table::WorkArea* a = open ? areas.currentArea() : nullptr;
    for (double n : numbers) {
      Value name(""), shops("");
      if (a && a->seek(articleKey(n))) {
        ArticleView art(a);
        name = art.field(2);
        shops = Value(art.raw(26));
      }
      work.asArray()->items.push_back(Value::array({Value::number(n), name, shops, Value(false)}));
    }
    areas.select(here);
  }
  const Value savedKeys = SAVSETK();
  const auto action = [work](std::string shop) {
    return Value(rt::CodeBlock::fromFunction([work, shop](rt::Args) {
      if (shop.empty()) CIMKENYOMW(work);
      else WKIJELOL(work, shop);
      return Value();
    }));
  };
  const Value oldF1 = SETKEY_R(28, action("1"));
  SETKEY_R(-1, action("2"));
  SETKEY_R(-2, action("3"));
  SETKEY_R(-3, action("4"));
  SETKEY_R(-4, action(""));
  const std::string colour = "{|x|if(TColor(4),{7,8},{15,8})}";
  callIfExists("BVALASZT",
               {Value::array({Value(2), Value(10), Value(22), Value(60), Value(), Value(true), Value(3), Value(1)}),
                Value::array({Value("Megváltozott adattartalmú áruk"),
                              Value(callIfExists("WMG", {Value("K+/-")}).stringOr("") +
                                    ",F1:Bolt1-nek,F2:Bolt2-nek,F3:Bolt3-nak,F4:Bolt4-nek,F5:Nyomtatás")}),
                work, Value::array({Value("Árukód"), Value("Árunév"), Value("Boltok"), Value("")}), Value(true),
                Value::array({Value(colour), Value(colour)})});
  SETKEY_R(28, oldF1);
  RESTSETK(savedKeys);
  if (!askYes("A megváltozott árú termékeket gyűjtő állományt kiüríti ?")) return;
  // Emptied only as it was read: numbers written meanwhile by a price recomputation stay.
  std::string now;
  rt::readFile(path, now);
  if (now != text) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az állomány közben megváltozott, nem ürítettem ki: " + path)});
    return;
  }
  if (!rt::writeFileAtomic(path, ""))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az állomány nem üríthető ki: " + path)});
}

VAB_REGISTER(tools_price_labels) {
  using rt::Args;
  rt::registerEntryPoint("BARCODEJARV", [](Args) {
    BARCODEJARV();
    return Value();
  }, 0, 0);
  rt::registerFunction("WKIJELOL", [](Args a) {
    WKIJELOL(a[1], a[2].stringOr(""));
    return Value();
  }, 2, 2);
  rt::registerFunction("CIMKENYOMW", [](Args a) {
    CIMKENYOMW(a[1]);
    return Value();
  }, 1, 1);
  rt::registerFunction("BARCODEJ", [](Args a) {
    BARCODEJ(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::labels
