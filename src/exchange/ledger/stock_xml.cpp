#include "exchange/ledger/stock_xml.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/work_table_files.h"

namespace vab::ledger {

using rt::Value;

namespace {

constexpr const char* kFile = "RAKTAR.XML";

using vab::say;

// A field value as the element's text: numbers at their field's decimals, texts without their
// padding, dates as yyyymmdd, logicals T/F.
std::string valueText(const Value& v, const table::FieldDef& f) {
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), f.dec);
  if (v.isString()) return std::string(rt::rtrim(v.asString()));
  if (v.isDate()) return v.asDate().empty() ? std::string() : v.asDate().dtos();
  if (v.isLogical()) return v.asLogical() ? "T" : "F";
  return {};
}

}  // namespace

std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') break;  // not allowed in XML 1.0
        if (u == 0x7F) break;
        out += c;
    }
  }
  return out;
}

void RAKTOXML() {
  VAB_PROC("RAKTOXML");
  const Value stock = util::varValue("raktar");
  Value stockArea;
  if (!TableDesc::isDescriptor(stock) || !DBSELECT(stock, Value(false), Value(1), {}, &stockArea)) return;
  auto& areas = table::workAreas();
  table::WorkArea* src = areas.area(static_cast<int>(stockArea.numberOr(0)));
  if (!src || src->fieldCount() < 9) {
    say("A készlet állomány szerkezete nem megfelelő, a RAKTAR.XML nem készült el.");
    return;
  }

  // The work table takes the stock table's first four fields, the third and fourth renamed.
  std::vector<table::FieldDef> fields = src->structure();
  fields.resize(4);
  fields[2].name = "RKESZLME";
  fields[3].name = "RKESZLERT";

  util::WorkTableFiles work;  // unique in the work directory, erased on every way out
  try {
    const std::string path = rt::createWorkFile("rakwork", ".DBF");
    work.path = path.substr(0, path.size() - 4);
    table::createTable(path, fields, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = path;
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    work.area = areas.use(spec, 0);
  } catch (const rt::RuntimeError& e) {
    say(std::string("A munkaállomány nem hozható létre: ") + e.what());
    return;
  }
  if (work.area == 0) {
    say("A munkaállomány nem hozható létre !");
    return;
  }

  const int qtyDec = fields[2].dec, valDec = fields[3].dec;
  areas.select(static_cast<int>(stockArea.numberOr(0)));
  for (src->goTop(); !src->eof(); src->skip(1)) {
    const double qty = rt::roundHalfAway(
        rt::money::sub(rt::money::add(src->fieldGet(3).numberOr(0), src->fieldGet(6).numberOr(0)), src->fieldGet(8).numberOr(0)),
        qtyDec);
    if (rt::money::same(qty, 0)) continue;
    const double val = rt::roundHalfAway(
        rt::money::sub(rt::money::add(src->fieldGet(4).numberOr(0), src->fieldGet(7).numberOr(0)), src->fieldGet(9).numberOr(0)),
        valDec);
    const Value warehouse = src->fieldGet(1), article = src->fieldGet(2);
    if (!DB_IO(Value(work.area), DBIO_APPEND)) return;
    table::WorkArea* w = areas.area(work.area);
    w->fieldPut(1, warehouse);
    w->fieldPut(2, article);
    w->fieldPut(3, Value(qty, qtyDec));
    w->fieldPut(4, Value(val, valDec));
    w->commit();
    areas.select(static_cast<int>(stockArea.numberOr(0)));
  }

  table::WorkArea* w = areas.area(work.area);
  areas.select(work.area);
  long long items = 0;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RAKTAR>\r\n";
  for (w->goTop(); !w->eof(); w->skip(1)) {
    xml += "<TETEL>";
    for (int i = 1; i <= 4; ++i) {
      const table::FieldDef& f = fields[static_cast<size_t>(i - 1)];
      xml += "<" + f.name + ">" + xmlText(valueText(w->fieldGet(i), f)) + "</" + f.name + ">";
    }
    xml += "</TETEL>\r\n";
    ++items;
  }
  xml += "</RAKTAR>\r\n";

  std::string error;
  if (!rt::writeFileReplacing(rt::resolveTaskPath(kFile), xml, &error))
    say(std::string("A ") + kFile + " nem írható: " + error);
  else
    say(std::string("A készlet a ") + kFile + " állományba került: " + std::to_string(items) + " tétel.");
}

VAB_REGISTER(exchange_ledger_stock_xml) {
  rt::registerEntryPoint("RAKTOXML", [](rt::Args) { RAKTOXML(); return Value(); }, 0, 0);
}

}  // namespace vab::ledger
