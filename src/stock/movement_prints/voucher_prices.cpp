// The price choice of a movement voucher: which price the items show (settlement, net or gross
// sale price, the line's fixed sale price, a promotion's), settled once per run from marker files,
// installation switches and the clerk's answer; whether warehouse positions are shown; and each
// item's unit price and value. Some installations store the chosen sale price into the line,
// under the record lock, so that later prints show the same price.
#include "stock/movement_prints/voucher_prices.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/promo_prices.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/print_state.h"
#include "util/byname.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Value;

namespace {

table::WorkArea* moves() { return table::workAreas().currentArea(); }

// The number a marker file holds; `found` false without the file.
double markerNumber(const char* file, bool& found, bool& isNumber) {
  found = isNumber = false;
  const std::string path = FILEPATH(file);
  if (path.empty()) return 0;
  found = true;
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return 0;
  const std::string trimmed(rt::alltrim(text));
  size_t used = 0;
  const double n = rt::parseNumber(trimmed, &used);
  isNumber = used > 0;
  return n;
}

bool fileFound(const char* file) { return !FILEPATH(file).empty(); }

double gross(double net, double rate, int decimals) {
  return rt::roundHalfAway(rt::money::percentOf(net, 100 + rate), decimals);
}

double valueOf(double qty, double price, int decimals) {
  return rt::roundHalfAway(rt::money::times(qty, price), decimals);
}

// The line's fixed sale price; 0 without the field.
double fixedPrice(const VoucherRun& run) {
  return run.nKiegysarPos > 0 ? moves()->fieldGet(run.nKiegysarPos).numberOr(0) : 0;
}
bool fixedPriceEmpty(const VoucherRun& run) {
  return run.nKiegysarPos > 0 && rt::isEmpty(moves()->fieldGet(run.nKiegysarPos));
}

// Stores `price` into the line's FKIEGYSAR under the record lock (DB_IO tries it, then asks
// whether to try again, and says so when the user gives up). False when the lock was refused:
// nothing is written then.
bool storeFixedPrice(const VoucherRun& run, double price) {
  const Value forg = rt::publics::get("forg");
  if (!DB_IO(forg, DBIO_RLOCK)) return false;
  table::WorkArea* f = moves();
  const int decimals = f->fieldDef(run.nKiegysarPos).dec;
  f->fieldPut(run.nKiegysarPos, Value(rt::roundHalfAway(price, decimals), decimals));
  DB_IO(forg, DBIO_COMMIT);
  DB_IO(forg, DBIO_UNLOCK);
  return true;
}

// The promotional price element for the chosen article field; 0 for any other field.
int promoElement(int field) {
  switch (field) {
    case 7: return 1;
    case 15: return 2;
    case 16: return 3;
    case 17: return 4;
    default: return 0;
  }
}

}  // namespace

Value voucherArticleField(int field) {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor) || field < 1) return Value();
  // A field the installation's article table lacks reads as nothing.
  if (const int area = table::workAreas().areaOf(TableDesc(agtor).alias());
      area > 0 && field > table::workAreas().area(area)->fieldCount())
    return Value();
  return lookup::KODKIF(agtor, moves()->fieldGet("FCIKK"), Value(field), Value(false));
}

void voucherPriceOwners(VoucherRun& run) {
  if (firmBegins("SOBáRU")) run.lAr = false;
  run.lZavobu = firmBegins("ZAVOBU");
  if (run.lZavobu) {
    const Value answer = rt::callFunction(
        "RMESSAGEBOX", {Value(), Value(), Value("A nyomtatott bizonylaton szerelepjen ár ?"), Value(), Value("IN")});
    run.lAr = rt::upper(answer.stringOr("")) != "N";
  }
}

void voucherPriceFiles(VoucherRun& run) {
  bool found = false, isNumber = false;
  const double field = markerNumber("KIARU.TXT", found, isNumber);
  if (found && isNumber && field > 0) run.nArMezo = Value(static_cast<int>(field));
  run.lBrutto = fileFound("KIARUBR.TXT");
  run.lArRogzit = !rt::isEmpty(run.nArMezo) || run.lBrutto;
}

void voucherPriceChoice(VoucherRun& run) {
  const bool kibav = util::logicalIfExists("LKIBAV", {}, false), mepov = util::logicalIfExists("LMEPOV", {}, false);
  if (kibav) {
    run.cArValasz = "N";
    run.nArMezo = Value(7);
    run.lBrutto = false;
  } else if (mepov) {
    run.cArValasz = "E";
    run.lBrutto = false;
  } else {
    const double field = run.nArMezo.numberOr(0);
    const bool fieldAsked = !rt::isEmpty(run.nArMezo) && !(field > 7 && field < 15);
    if (run.lAr && (run.lBrutto || fieldAsked)) {
      std::string captions = "Elszámoló ár/Netto elad.ár./Brutto elad.ár.", letters = "ENB";
      if (run.nKiegysarPos > 0) {
        captions += "/Rögzített eladási ár";
        letters += "R";
      }
      const Value answer = rt::callFunction(
          "RMESSAGEBOX", {Value(), Value(), Value("Válasszon árat, amit a szállítón szerepeltetni kíván  !"),
                          Value(captions), Value(letters)});
      run.cArValasz = rt::upper(std::string(rt::alltrim(answer.stringOr(""))));
      run.lBrutto = run.cArValasz == "B";
    }
  }
  run.lArRogzit = run.lArRogzit && run.nKiegysarPos > 0;

  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1))) return;
  const table::WorkArea* a = table::workAreas().currentArea();
  run.nAkerekitPos = a->fieldPos("AKEREKIT");
  run.nArakposPos = a->fieldPos("ARAKPOS");
  run.nAtomegPos = a->fieldPos("ATOMEG");
  const int aar1 = a->fieldPos("AAR1");
  if (run.nArakposPos > 0 && !mepov && !run.lZavobu) {
    const Value window = Value::array({Value(10), Value(25), Value(18), Value(53), Value(), Value(true), Value(3),
                                       Value(1), Value(-1)});
    run.lPozicio = printChoice({"Raktári pozíciók nélkül", "Raktári pozíciókkal"}, {}, "Szállító nyomtatás", 1,
                               window) == 2;
  }
  a = table::workAreas().currentArea();
  run.nAvamtarifaPos = a ? a->fieldPos("AVAMTARIFA") : 0;
  run.nAcsomagdbPos = a ? a->fieldPos("ACSOMAGDB") : 0;
  if (run.lBrutto && rt::isEmpty(run.nArMezo)) run.nArMezo = Value(aar1);
}

void voucherLineSettlementPrice(VoucherRun&, VoucherLine& line) {
  const double far = moves()->fieldGet("FAR").numberOr(0);
  line.nAr2 = far;
  line.nErtek = valueOf(line.nMenny, far, 1);
}

void voucherLineArticlePrice(VoucherRun& run, VoucherLine& line) {
  const bool zafat = util::logicalIfExists("ZAFATLINE", {}, false);
  if (zafat) {
    run.nArMezo = Value(7);
    run.lAr = true;
  }
  if (rt::isEmpty(run.nArMezo) || !run.lAr) return;
  const int field = static_cast<int>(run.nArMezo.numberOr(0));
  if (run.cArValasz != "E") line.nAr2 = voucherArticleField(field).numberOr(0);
  if (zafat) {
    line.nAr2 = moves()->fieldCount() >= 12 ? moves()->fieldGet(12).numberOr(0) : 0;
    run.lBrutto = true;
  }
  if (fileFound("SPECAR.DBF")) {
    rt::Date day = rt::clock::today(), end;
    const Value promo = prices::SPECARVAN(moves()->fieldGet("FCIKK"), day, end);
    if (const int e = promoElement(field); e > 0 && promo.isArray() && promo.asArray()->size() >= static_cast<size_t>(e))
      line.nAr2 = promo.asArray()->at(e).numberOr(line.nAr2);
  }
  run.nArRogz = line.nAr2;
  line.nErtek = valueOf(line.nMenny, line.nAr2, 1);
  if (run.lBrutto) {
    line.nAr2 = gross(line.nAr2, line.AfaKulcs, run.nKerek);
    line.nErtek = valueOf(line.nMenny, line.nAr2, run.nKerek);
  }
}

void voucherLineFixedPrice(VoucherRun& run, VoucherLine& line) {
  const bool katoze = util::logicalIfExists("LKATOZE", {}, false);
  // A refused lock leaves the line without its price: this print keeps the prices worked out.
  bool refused = false;
  if (run.lArRogzit && katoze) {
    if (fixedPriceEmpty(run) && run.nArRogz != 0) {
      refused = !storeFixedPrice(run, run.nArRogz);
    } else {
      line.nAr2 = fixedPrice(run);
      if (run.lBrutto) line.nAr2 = gross(line.nAr2, line.AfaKulcs, run.nKerek);
      line.nErtek = valueOf(line.nMenny, line.nAr2, 1);
    }
  }
  if ((firmBegins("RUTEM") || firmBegins("LUZA")) && fixedPriceEmpty(run) && line.nAr2 != 0)
    refused = !storeFixedPrice(run, line.nAr2) || refused;
  if (katoze && run.nKiegysarPos > 0 && run.cArValasz != "E" && !refused) {
    line.nAr2 = fixedPrice(run);
    line.nErtek = valueOf(line.nMenny, line.nAr2, 1);
  }
  if (util::logicalIfExists(kFixedPriceSwitch, {}, false)) {
    const double fixed = fixedPrice(run);
    line.nAr2 = fixed != 0 ? fixed : moves()->fieldGet("FAR").numberOr(0);
    line.nErtek = valueOf(line.nMenny, line.nAr2, 1);
  }
  line.nErtek = run.nElojel * line.nErtek;
}

}  // namespace vab::stock
