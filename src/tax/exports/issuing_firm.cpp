#include "tax/exports/issuing_firm.h"

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/cp852_chars.h"

namespace vab::tax::exports {

using rt::Value;

namespace {

Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}

}  // namespace

std::optional<IssuingFirm> issuingFirm() {
  Value rec;
  Value cegek;
  if (rt::findVar("cegek", cegek) && TableDesc::isDescriptor(cegek)) {
    rec = lookup::KODKIF(cegek, item(util::varValue("rTT"), 1), Value::array({Value(2), Value(4), Value(7), Value(6)}),
                         Value(false));
  } else if (VANDBFILE("tphely")) {
    // The four values only: no fifth, which would stand where the sole trader's number does.
    const bool postal = util::callIfExists("FELHNEV").stringOr("").starts_with("BEZU");
    rec = lookup::KODKIF(rt::publics::get("tphely"), Value(1), Value::array({Value(3), Value(postal ? 5 : 4), Value(7), Value(6)}),
                         Value(false));
  }
  if (!rec.isArray()) return std::nullopt;
  IssuingFirm firm{item(rec, 1), item(rec, 2), item(rec, 3), item(rec, 4), {}};
  if (const std::string found = FILEPATH("EV_IGSZ.TXT"); !found.empty()) {
    std::string raw;
    if (rt::readFile(rt::resolveTaskPath(found), raw)) {
      // The file is written by the clerk's tools in code page 852 (or already in UTF-8).
      raw = util::validText(raw);
      firm.soleTrader.push_back(std::string(rt::alltrim(rt::memoLine(raw, 79, 1))));
      const std::string second(rt::alltrim(rt::memoLine(raw, 79, 2)));
      if (!second.empty()) firm.soleTrader.push_back(second);
    }
  }
  return firm;
}

}  // namespace vab::tax::exports
