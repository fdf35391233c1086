// The item lines of a movement voucher: one item per movement record of the voucher, a name row
// and a code row with the figures, then the line's remark and serial number; the group headings
// of one installation, the mixing subtotal, the main-item layout, the merge of equal lines, and
// the running sums that the totals print. Every column is counted from the print origin K_POS.
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "master/prices/decimals.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"
#include "stock/movement_prints/voucher_prices.h"
#include "stock/movement_prints/voucher_run.h"
#include "ui/lookup/code_lookup.h"
#include "util/firm_name.h"

namespace vab::stock {

using rt::Value;

namespace {

table::WorkArea* moves() { return table::workAreas().currentArea(); }

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
double kPos() {
  Value v;
  return rt::findVar("K_POS", v) ? v.numberOr(0) : 0;
}
bool graphic() { return rt::publics::get("SMGrafic").logicalOr(false); }

void say(double r, double c, const std::string& text) { R_SAY(r, c, Value(text)); }
void say(double r, double c, const Value& v, const char* picture) { R_SAY(r, c, v, Value(picture)); }

// A text between two printer codes; each code asked for in its own statement.
std::string between(int on, const std::string& text, int off) {
  const std::string a = PR_V(on);
  const std::string b = PR_V(off);
  return a + text + b;
}

// A single rule of 80 columns under the current row.
void rule() {
  const double k = kPos();
  if (graphic()) {
    RVONAL(Value(1), 80, row() + 1, Value::number(k));
    say(row() + 1, k, "");
  } else {
    say(row() + 1, k, rt::replicate("─", 80));
  }
}

std::string text(const Value& v) { return v.isString() ? v.asString() : v.isNil() ? "" : rt::transform(v, ""); }
std::string trimmed(const Value& v) { return std::string(rt::alltrim(text(v))); }

// A number read from a text as VAL reads it, with the decimals the text shows.
Value numberOfText(const std::string& s) {
  const std::string t(rt::alltrim(s));
  size_t used = 0;
  const double n = rt::parseNumber(t, &used);
  const size_t dot = t.find('.');
  const int decimals = dot == std::string::npos || dot >= used ? 0 : static_cast<int>(used - dot - 1);
  return Value(n, decimals);
}

// Field `field` of the movement kind `kind`.
Value kindField(const Value& kind, int field) {
  const Value mozgas = rt::publics::get("mozgas");
  if (!TableDesc::isDescriptor(mozgas)) return Value();
  return lookup::KODKIF(mozgas, kind, Value(field), Value(false));
}

// The customs tariff of the line's article, for movements dated after 1998.
std::string tariff(const VoucherRun& run) {
  if (run.nAvamtarifaPos <= 0) return "";
  const Value date = moves()->fieldGet("FDATUM");
  if (!date.isDate() || date.asDate() <= rt::Date::fromYmd(1998, 12, 31)) return "";
  return std::string(rt::alltrim(text(voucherArticleField(run.nAvamtarifaPos))));
}

void leaveOut() { moves()->skip(1); }

bool sameKey(const Value& a, const Value& b) { return a.type() == b.type() && rt::valuesEqual(a, b, true); }

}  // namespace

void voucherMerge(VoucherRun& run) {
  run.aTetel.clear();
  table::WorkArea* f = moves();
  const uint32_t here = f->recNo();
  while (voucherContinues(run)) {
    f = moves();
    const double qty = f->fieldGet("FMENNY").numberOr(0);
    if (qty != 0 && !f->deleted())
      run.aTetel.push_back({f->recNo(), f->fieldGet("FCIKK").stringOr(""), qty, f->fieldCount() >= 13 ? f->fieldGet(13) : Value()});
    f->skip(1);
  }
  moves()->goTo(here);
  auto& t = run.aTetel;
  for (size_t i = 0; i + 1 < t.size(); ++i)
    for (size_t j = i + 1; j < t.size(); ++j)
      if (t[i].cikk == t[j].cikk && sameKey(t[i].key13, t[j].key13)) {
        t[i].menny = rt::money::add(t[i].menny, t[j].menny);
        t[j].menny = 0;
      }
}

void voucherItem(VoucherRun& run) {
  table::WorkArea* f = moves();
  const double fmenny = f->fieldGet("FMENNY").numberOr(0);
  if (fmenny == 0) return leaveOut();
  if (run.lGy && !f->fieldGet(9).stringOr("").starts_with("GY")) return leaveOut();
  VoucherLine line;
  line.nMenny = fmenny;
  if (!run.aTetel.empty()) {
    const uint32_t rec = f->recNo();
    for (const auto& m : run.aTetel)
      if (m.recno == rec) {
        line.nMenny = m.menny;
        break;
      }
    if (std::fabs(line.nMenny) < 0.01) return leaveOut();
  }
  voucherLineSettlementPrice(run, line);
  if (row() > run.nSorLap) voucherPageHeader(run);
  f = moves();
  const double k = kPos();
  const bool vogap = util::logicalIfExists("LVOGAP", {}, false), katoze = util::logicalIfExists("LKATOZE", {}, false);

  // Group headings: a new date or a new kind of movement.
  if (util::logicalIfExists("LKIBAV", {}, false)) {
    const Value date = f->fieldGet("FDATUM");
    const int kind = static_cast<int>(f->fieldGet("FMOZGAS").numberOr(0));
    const bool newDate = !sameKey(date, run.dDatum), newKind = kind != run.nMozg;
    if (newDate || newKind) rule();
    if (newDate) {
      say(row() + 1, k, "Árumozgás dátuma:" + (date.isDate() ? rt::dtoc(date.asDate(), "yyyy.mm.dd") : std::string()));
      run.dDatum = date;
    }
    if (newKind) {
      say(row() + 1, k, trimmed(kindField(Value(kind), 2)));
      const std::string type = text(kindField(Value(kind), 3));
      run.nElojel = rt::valuesEqual(Value(type), Value(run.cMozgTip), false) ? 1 : -1;
      run.nMozg = kind;
    }
  }

  // The mixing subtotal before each intake from the mix.
  if (run.lKeverek && f->fieldGet("FMOZGAS").numberOr(0) == 5) {
    rule();
    say(row() + 1, k + 3, "Összesen:");
    say(row(), k + 45, between(5, rt::transform(Value(run.nMennyOssz, 3), "9999999.999"), 6));
    say(row() + 1, k, "");
    say(row() + 1, k, between(5, "Any.bevét keverésből", 6));
  }

  const std::string cNev = trimmed(voucherArticleField(2));
  const Value vat = numberOfText(text(voucherArticleField(6)));
  line.AfaKulcs = vat.numberOr(0);

  if (run.nAcsomagdbPos > 0) {
    const double perCarton = voucherArticleField(run.nAcsomagdbPos).numberOr(0);
    const double cartons = perCarton == 0 ? 0 : rt::money::quotient(fmenny, perCarton, 1);
    run.nKartonOssz = rt::money::add(run.nKartonOssz, cartons);
  }
  if (run.nAtomegPos > 0)
    run.nTomegOssz = rt::money::add(run.nTomegOssz, rt::money::times(fmenny, voucherArticleField(run.nAtomegPos).numberOr(0)));

  // Name row.
  if (run.nSor++ < 99) {
    say(row() + 1, k, rt::str(run.nSor, 2));
  } else {
    say(row() + 1, k, between(3, rt::str(run.nSor, 3), 4));
  }
  say(row(), k + 4, cNev);
  if (const int pos = f->fieldPos("FELADAR"); pos > 0 && !rt::isEmpty(f->fieldGet(pos))) {
    const double net = f->fieldGet(pos).numberOr(0);
    const double gross = rt::roundHalfAway(rt::money::percentOf(net, 100 + line.AfaKulcs), prices::N_KEREK());
    say(row(), k + 56, "N:" + std::string(rt::ltrim(rt::str(net, 12, 2))) + "/Br:" + std::string(rt::ltrim(rt::str(gross, 12, 2))));
  }
  if (run.lPozicio && run.nArakposPos > 0) {
    std::string position(rt::alltrim(text(voucherArticleField(run.nArakposPos))));
    position = rt::strtran(rt::strtran(position, "\r\n", " "), "\n", " ");
    if (!position.empty()) say(row(), col() + 1, position);
  }
  if (run.lFoTetel && run.nTetel > 0) {
    const Value tphely = rt::publics::get("tphely");
    if (TableDesc::isDescriptor(tphely))
      say(row(), k + 57, std::string(rt::rtrim(text(lookup::KODKIF(tphely, f->fieldGet("FBERAKTAR"), Value(2), Value(false))))));
  }

  // Code row.
  const std::string code = trimmed(voucherArticleField(1));
  if (vogap) {
    say(row() + 1, k + 4, std::string(rt::rtrim(code + " " + text(voucherArticleField(5)))));
  } else {
    say(row() + 1, k + 4, rt::utf8Length(code) > 12 ? between(3, code, 4) : code);
    if (katoze) PRINTCODES(PR_V(3));
    std::string product = tariff(run);
    if (product.empty()) product = trimmed(voucherArticleField(5));
    say(row(), k + (run.lFoTetel ? 15 : 17), product);
  }
  if (katoze) PRINTCODES(PR_V(4));
  say(row(), k + (vogap ? 21 : 25), trimmed(f->fieldGet("FSZAM")));
  say(row(), k + (vogap ? 28 : 34), trimmed(vat));
  say(row(), k + (vogap ? 34 : 40), text(voucherArticleField(3)));
  if (run.nAkerekitPos > 0) run.nKerek = static_cast<int>(voucherArticleField(run.nAkerekitPos).numberOr(0));

  // Quantity.
  std::string cMenny = rt::transform(Value(run.nElojel * line.nMenny, 3), run.cMennyPic);
  if (cMenny.ends_with(".00")) cMenny = "   " + cMenny.substr(0, cMenny.size() - 3);
  if (run.lKeverek && f->fieldGet("FMOZGAS").numberOr(0) == 5) {
    say(row(), k + 60, cMenny);
  } else if (rt::utf8Length(rt::ltrim(cMenny)) > 10) {
    say(row(), k + 45, cMenny);
  } else {
    say(row(), k + (vogap ? 39 : 45), rt::padl(rt::alltrim(cMenny), 8));
  }
  run.nMennyOssz = rt::money::add(run.nMennyOssz, run.nElojel * line.nMenny);

  voucherLineArticlePrice(run, line);
  if (firmBegins("SOBáRU")) {
    const double far = f->fieldGet("FAR").numberOr(0);
    say(row(), k + 55, Value(far, 2), "99999999.99");
    say(row(), k + 65, Value(rt::money::times(far, fmenny), 2), "999999999.99");
  }
  voucherLineFixedPrice(run, line);

  // Price columns.
  if (!run.lKeverek) {
    if (run.lAr) {
      const Value price(line.nAr2, 2);
      if (line.nAr2 > 999999999) say(row(), k + 54, price, "999999999999.99");
      else if (run.lKeskenyAr) say(row(), k + 60, price, "999999.99");
      else if (util::logicalIfExists("LFEMIR", {}, false)) say(row(), k + 56, price, "999999.99");
      else say(row(), col(), price, "999999999.99");
      say(row(), col(), Value(line.nErtek, 2), "999999999999.99");
    } else if (vogap) {
      if (const std::string f24 = trimmed(voucherArticleField(24)); !f24.empty()) say(row(), col() + 3, f24);
      if (text(voucherArticleField(8)).starts_with("F")) say(row(), k + 62, "05");
    } else {
      const Value f21 = voucherArticleField(21);
      if (f21.isNumeric() && !rt::isEmpty(f21)) say(row(), col() + 2, rt::str(f21.asNumber(), 13));
    }
  }
  if (const int pos = f->fieldPos("FMEGJ"); pos > 0 && !rt::isEmpty(f->fieldGet(pos)))
    say(row() + 1, k + 4, std::string(rt::rtrim(text(f->fieldGet(pos)))));

  // The sums.
  if (!run.lBrutto) {
    size_t slot = 0;
    for (const auto& g : run.aAfa)
      if (g.rate == line.AfaKulcs) {
        slot = static_cast<size_t>(g.slot);
        break;
      }
    if (slot == 0) {
      run.aAfa.push_back({line.AfaKulcs, static_cast<int>(run.aAfa.size() + 1)});
      run.aAfaNetto.push_back(0);
      run.aAfaErt.push_back(0);
      slot = run.aAfa.size();
    }
    run.aAfaNetto[slot - 1] = rt::money::add(run.aAfaNetto[slot - 1], line.nErtek);
    run.aAfaErt[slot - 1] =
        rt::money::add(run.aAfaErt[slot - 1], rt::roundHalfAway(rt::money::percentOf(line.nErtek, line.AfaKulcs), 0));
  } else {
    run.Ossz = rt::money::add(run.Ossz, line.nErtek);
  }
  ++run.nTetel;
  if (run.lFoTetel && run.nTetel > 1) run.nFoTetelMenny = rt::money::add(run.nFoTetelMenny, line.nMenny);

  if (run.nGyariszamPos > 0 && !rt::isEmpty(f->fieldGet(run.nGyariszamPos))) {
    const Value serial = f->fieldGet(run.nGyariszamPos);
    say(row() + 1, k + 4, text(serial));
    const Value expiry = util::callIfExists("BSzLejKeres", {f->fieldGet(3), serial});
    if (!rt::isEmpty(expiry)) say(row(), col() + 2, std::string(rt::rtrim("Lejárati idő : " + text(expiry))));
  }
  moves()->skip(1);

  // The main-item layout: after the main item, the kind of the lines that follow.
  if (run.lFoTetel && run.nTetel == 1) {
    if (graphic()) RVONAL(Value(1), 80, row() + 1, Value::number(k));
    say(row() + 1, k, "");
    say(row() + 1, k, between(5, trimmed(kindField(moves()->fieldGet("FMOZGAS"), 2)), 6));
  }
}

void voucherClosingRule(VoucherRun& run) {
  rule();
  if (run.lFoTetel) say(row() + 1, kPos() + 44, rt::str(run.nFoTetelMenny, 9, 3));
}

}  // namespace vab::stock
