#include "stock/movement_prints/voucher_header.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "stock/movement_prints/voucher_run.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::stock {

using rt::Value;

namespace {

double var(const char* name) { return util::varValue(name).numberOr(0); }
bool graphic() { return util::varValue("SMGrafic").logicalOr(false); }
bool on(const char* sw) { return util::logicalIfExists(sw, {}, false); }

std::string text(const Value& v) {
  if (v.isNil()) return {};
  return v.isString() ? v.asString() : DATATOSTR(v);
}
std::string trim(const std::string& s) { return std::string(rt::alltrim(s)); }
std::string rtrimmed(const std::string& s) { return std::string(rt::rtrim(s)); }

// Row and column relative to the print origin.
void say(double row, double col, const Value& v) { R_SAY(var("K_ROW") + row, var("K_POS") + col, v); }
void say(double row, double col, const std::string& s) { say(row, col, Value(s)); }
// On the print engine's current row (`next` one below it).
void sayRow(bool next, double col, const Value& v) {
  R_SAY(R_P_ROW().numberOr(0) + (next ? 1 : 0), var("K_POS") + col, v);
}
void sayRow(bool next, double col, const std::string& s) { sayRow(next, col, Value(s)); }
double curRow() { return R_P_ROW().numberOr(0); }
void code(int n) { PRINTCODES(PR_V(n)); }

// A field of the current movement record by name; NIL when the table lacks it.
Value field(const char* name) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return {};
  const int pos = w->fieldPos(name);
  return pos > 0 ? w->fieldGet(pos) : Value();
}
bool hasField(const char* name) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w && w->fieldPos(name) > 0;
}
Value fieldAt(int pos) {
  table::WorkArea* w = table::workAreas().currentArea();
  return w && pos <= w->fieldCount() ? w->fieldGet(pos) : Value();
}

// Field n of the code table of `desc` for `code`; "" for an empty code.
std::string lookupText(const char* desc, const Value& c, int n) {
  if (rt::isEmpty(c)) return {};
  return rtrimmed(text(lookup::KODKIF(util::varValue(desc), c, Value(n), Value(false))));
}
std::string site(const Value& c, int n) { return lookupText("tphely", c, n); }

// A double rule of `len` columns: graphic at the next row; text printing on the row given.
void doubleRule(double len, double textRow) {
  if (graphic()) {
    const double r = curRow() + 1;
    RVONAL(Value(2), len, r, Value::number(var("K_POS"), 0));
    R_SAY(r, var("K_POS"), Value(""));
  } else {
    R_SAY(textRow, var("K_POS"), Value(rt::replicate("═", static_cast<int64_t>(len))));
  }
}
void singleRule(double len) {
  const double r = curRow() + 1;
  if (graphic()) {
    RVONAL(Value(1), len, r, Value::number(var("K_POS"), 0));
    R_SAY(r, var("K_POS"), Value(""));
  } else {
    R_SAY(r, var("K_POS"), Value(rt::replicate("─", static_cast<int64_t>(len))));
  }
}

// The header-text files of the data directory, by name.
std::vector<std::string> headerTextFiles() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(rt::taskDataDir(), ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && rt::fileMaskMatch("AMFEJL*.TXT", name)) out.push_back(name);
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return rt::foldFileName(a) < rt::foldFileName(b);
  });
  return out;
}

// The address lines (1-based) of a receiver address, as MEMOLINE breaks them at 79.
std::string addressLine(const std::string& address, size_t n) { return trim(rt::memoLine(address, 79, n)); }

void exactPlacement(bool exact) {
  const Value o = util::varValue("oPrint");
  if (o.isObject()) o.asObject()->setMember("lEgzaktIras", Value(exact));
}

}  // namespace

void FFEJNYOM(Value& page, const Value& /*key*/, const Value& mixing, const Value& prices, const Value& gross,
              const Value& noHeaderText) {
  rt::DateFormatScope dateFormat("yyyy.mm.dd");
  const std::vector<std::string> files = headerTextFiles();
  const bool bizszam1 = hasField("FBIZSZAM1");
  const bool fogasz = on("LFOGASZ"), vogap = on("LVOGAP"), kibav = on("LKIBAV"), vozove = on("LVOZOVE");
  const bool grafic = graphic();

  const Value kiRakt = field("FKIRAKTAR"), beRakt = field("FBERAKTAR");
  const Value beRaktT = field("FBERAKTART"), bePart = field("FBEPART");

  // Title: a delivery note between two warehouses, else a movement voucher.
  bool voucher = rt::isEmpty(kiRakt) || rt::isEmpty(beRakt);
  if (firmBegins("BILASZ")) voucher = voucher && rt::isEmpty(beRaktT) && rt::isEmpty(bePart);
  const std::string title = voucher ? "Árumozgás bizonylat" : "  S z á l l í t ó";

  const int pageNo = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(pageNo);
  if (pageNo > 1 && grafic) {
    util::callIfExists("ZTEGMENTCLOSE");
    RPAGECLOSE(Value::number(var("K_POS"), 0));
    RPAGEINIT(Value(pageNo));
    ZTEGMENTINIT(Value("12.Courier New"));
  }
  code(10);
  code(2);
  PRINTCODES(PR_V(5) + PR_V(7));
  say(0, 32, title);

  // The receiver, printed on the first page.
  std::string recvName, recvAddr;
  if (!rt::isEmpty(bePart)) {
    recvName = trim(lookupText("partner", bePart, 2));
    recvAddr = rt::strtran(lookupText("partner", bePart, 6), "|", "\r\n");
  } else if (firmBegins("DEGAN")) {
    const Value s = !rt::isEmpty(beRakt) ? beRakt : beRaktT;
    if (!rt::isEmpty(s)) {
      recvName = trim(site(s, 2));
      const std::string addr = trim(site(s, 4));
      if (rt::functionExists("CIMBONT")) {
        const Value parts = rt::callFunction("CIMBONT", {Value(addr)});
        auto part = [&](size_t i) {
          return parts.isArray() && parts.asArray()->items.size() >= i ? trim(text(parts.asArray()->items[i - 1])) : std::string();
        };
        recvAddr = part(2) + "\r\n" + part(1) + "\r\n" + part(3);
      } else {
        recvAddr = addr;  // without the splitter the address stays whole
      }
    }
  }
  const bool known = !recvName.empty();

  PRINTCODES(PR_V(6) + PR_V(8));
  if (pageNo > 1) say(0, 72, rt::str(pageNo, 3) + ".lap");

  // Firm block and numbers.
  const Value telep = rt::publics::get("TelepSzam");
  const double blockCol = fogasz ? 2 : 7;
  say(1, blockCol, site(telep, 3));
  const Value bizszam = field("FBIZSZAM");
  if (!rt::isEmpty(bizszam)) {
    if (vogap) {
      say(1, 52, "Biz.szám: F" + text(bizszam));
    } else {
      code(5);
      say(1, 58, "Biz.szám: F" + text(bizszam));
      code(6);
    }
  }
  if (bizszam1) {
    code(5);
    say(2, 52, "Sorszám : " + trim(text(field("FBIZSZAM1"))));
    code(6);
  }
  double n = fogasz && !bizszam1 ? 2 : 3;

  if (pageNo == 1) {
    const std::string siteAddr = site(telep, 4);
    say(n, blockCol, siteAddr);
    bool labelled = false;  // something stands at column 45 onward of row n
    const Value f13 = fieldAt(13);
    if (kibav && !rt::isEmpty(f13)) {
      code(5);
      say(n, 58, "Munkalapszám:" + text(f13));
      code(6);
      labelled = true;
    } else {
      if (known) {
        say(n, 47, std::string("Átvevő:"));
        labelled = true;
      } else if (!vogap && !fogasz && !rt::isEmpty(beRaktT)) {
        say(n, 47, "Átvevő:" + trim(site(beRaktT, 3)));
        labelled = true;
      }
      const Value rend = field("FRENDSZAM");
      if (!rt::isEmpty(rend)) {
        const std::string ref = lookupText("rendfej", rend, 5);
        if (!trim(ref).empty()) {
          code(5);
          say(n, 54, "Rendelésszám:" + ref);
          code(6);
          labelled = true;
        }
      }
    }
    const std::string postal = site(telep, 5);
    const bool postalRow = !siteAddr.starts_with(postal);
    if (postalRow) {
      ++n;
      say(n, blockCol, postal);
    }
    // Without the postal row the receiver goes one row lower, never over the label.
    const bool bigSiteReceiver = bizszam1 && beRakt.numberOr(0) > 50;
    if (!postalRow && labelled && (known || bigSiteReceiver)) ++n;
    if (known) {
      code(5);
      say(n, 47, std::string(rt::left(recvName, 40)));
      ++n;
      const std::string l2 = addressLine(recvAddr, 2), l1 = addressLine(recvAddr, 1);
      say(n, 47, l2.empty() ? l1 : l2 + " " + l1);
      code(6);
    } else if (bigSiteReceiver) {
      code(5);
      say(n, 45, std::string("Átvevő :"));
      say(n, 52, rtrimmed(site(beRakt, 3)));
      code(6);
    }
    std::string phone = site(telep, 6);
    if (!rt::upper(trim(phone)).starts_with("TEL")) phone = "Telefon:" + trim(phone);
    ++n;
    say(n, blockCol, phone);
    if (known) {
      code(5);
      say(n, 47, addressLine(recvAddr, 3));
      code(6);
    } else if (bigSiteReceiver) {
      say(n, 52, site(beRakt, 4));
    }

    // Header text.
    if (!files.empty() && rt::isEmpty(noHeaderText)) {
      size_t choice = 1;
      if (files.size() > 1) {
        std::vector<Value> items;
        for (const std::string& f : files) items.push_back(Value::array({Value("Terítőjárat " + f)}));
        const Value spec =
            Value::array({Value(9), Value(20), Value(14), Value(58), Value(), Value(true), Value(3), Value(1), Value(-1)});
        const Value picked = rt::callFunction(
            "BOXMENU", {Value::array(std::move(items)), Value(), Value("Fejléc választás"), Value(1), spec, Value(2)});
        choice = static_cast<size_t>(std::max(0.0, picked.numberOr(0)));
        rt::callFunction("ABLAKZAR");
        if (choice == 0 || choice > files.size()) return;  // left: the header stops here
      }
      std::string body;
      rt::readFile(rt::resolveTaskPath(files[choice - 1]), body);
      for (const std::string& line : rt::memoLines(body, 79)) {
        const std::string t = trim(line);
        if (!t.empty()) sayRow(true, 0, t);
      }
      n = curRow() + 1 - var("K_ROW");
    }
  }

  // Remark, every page; in text printing the rule comes below it.
  const Value remark = field("FBIZMEGJ");
  if (!rt::isEmpty(remark)) {
    sayRow(true, 7, text(remark));
    n = std::max(n, curRow() - var("K_ROW"));
  }
  const double width = vozove ? 90 : 80;
  ++n;
  doubleRule(width, var("K_ROW") + n);

  Value exactWas;
  if (grafic) exactWas = PRSETEXACT(Value(true));

  sayRow(true, 0, std::string("Mozgás típusa   Bizonylat kelte    Átadó                 ") + (vogap ? "Telephely" : "Átvevő"));

  // The movement row: kind, date, giver, receiver.
  const std::string kind = trim(lookupText("mozgas", field("FMOZGAS"), 2));
  const double r = curRow() + 1;
  code(5);
  if (rt::utf8Length(kind) < 18) {
    R_SAY(r, var("K_POS"), Value(kind));
  } else if (kibav) {
    R_SAY(r, var("K_POS"), Value(std::string(rt::left(kind, 18))));
  } else {
    R_SAY(r, var("K_POS"), Value(""));  // the head on the row first: the codes belong to it
    code(3);
    if (grafic) exactPlacement(false);
    R_SAY(r, var("K_POS"), Value(kind));
    if (grafic) exactPlacement(true);
    code(4);
  }
  code(6);
  R_SAY(r, var("K_POS") + 18 + (fogasz ? 2.5 : vogap ? -2 : 0), field("FDATUM"));

  auto firstName = [&](const Value& wh) {
    if (!rt::isEmpty(wh)) return rtrimmed(site(wh, 2));
    if (!rt::isEmpty(beRaktT)) return rtrimmed(site(beRaktT, 2));
    if (!rt::isEmpty(bePart)) return rtrimmed(lookupText("partner", bePart, 2));
    return std::string();
  };
  const std::string giver = firstName(kiRakt);
  if (fogasz) code(5);
  const size_t gl = rt::utf8Length(giver);
  const double giverCol = gl > 21 ? 35 - static_cast<double>(std::min<size_t>(gl - 21, 5)) : (vogap ? 29 : 35);
  R_SAY(r, var("K_POS") + giverCol, Value(giver));

  std::string receiver = firstName(beRakt);
  if (bizszam1) {
    const std::string group = text(lookup::KODKIF(util::varValue("agtor"), field("FCIKK"), Value(8), Value(false)));
    if (vogap && group.starts_with("F")) {
      receiver = rtrimmed(site(beRakt, 5));
      R_SAY(r, var("K_POS") + 48, Value(receiver));
    } else if (beRakt.numberOr(0) < 50) {
      ZTEGMENTINIT(Value("14.Courier New"));
      code(5);
      R_SAY(r, var("K_POS") + 57, Value(std::string(rt::left(receiver, 20))));
      ZTEGMENTINIT(Value("12.Courier New"));
      code(6);
    }
  } else {
    const size_t rl = rt::utf8Length(receiver);
    if (R_P_COL().numberOr(0) > var("K_POS") + 56 || rl > 23) {
      R_SAY(r + 1, var("K_POS") + std::min(57.0, 80.0 - static_cast<double>(rl)), Value(receiver));
    } else {
      R_SAY(r, var("K_POS") + 57, Value(receiver));
    }
    if ((firmBegins("RUTEM") || firmBegins("LUZA")) && !rt::isEmpty(beRakt)) sayRow(true, 48, site(beRakt, 4));
  }
  if (fogasz) code(6);

  const bool mix = mixing.logicalOr(false), price = prices.logicalOr(false);
  if (!vozove) {
    if (grafic) {
      doubleRule(80, 0);
    } else {
      doubleRule(80, curRow() + 1);
    }
    std::string tail = mix     ? "    Keverék bevét        "
                       : price ? "   Egységár        Érték"
                       : vogap ? "    VTSZ         FAJ"
                               : "    Vonalkód";
    sayRow(true, 0, std::string("Tét.Termék megnevezése     Biz.  ") + "ÁFA" + "   Menny.     Menny." + tail);
    std::string tail2;
    if (!mix && price) tail2 = on("LFEMIR") ? rt::space(12) + "Elad./Besz." + rt::space(7) + " Ft"
                                            : rt::space(16) + " Ft" + "/Me" + rt::space(10) + " Ft";
    sayRow(true, 0, std::string("sz. Cikkszám     ITJ/SZJ   sz.   ") + " % " + "    egys." + tail2);
    singleRule(80);
    if (grafic) PRSETEXACT(exactWas);
  } else {
    if (grafic) {
      doubleRule(90, 0);
    } else {
      doubleRule(90, curRow() + 1);
    }
    sayRow(true, 0, std::string("Tét.Termék megnevezése               Cikkszám   Me.     Menny.  ") +
                        (rt::isEmpty(gross) ? "Nettó " : "Bruttó") + " ár Brutó érték  ÁFA");
    sayRow(true, 0, std::string("sz.                                            egy.               Ft/M.e.          Ft   %"));
    singleRule(90);
  }
}

Value AGKIF1(const Value& n) {
  return lookup::KODKIF(util::varValue("agtor"), fieldAt(6), n, Value(false));
}

void voucherPageHeader(VoucherRun& run) {
  Value page(run.nLap);
  FFEJNYOM(page, run.xKulcs, Value(run.lKeverek), Value(run.lAr));
  run.nLap = static_cast<int>(page.numberOr(0));
  if (run.nArea > 0) table::workAreas().select(run.nArea);
}

VAB_REGISTER(stock_voucher_header) {
  rt::registerFunction("FFEJNYOM", [](rt::Args a) {
    Value page = a[1];
    FFEJNYOM(page, a[2], a[3], a[4], a[5], a[6]);
    if (a.count() >= 1) a.ref(1) = page;
    return Value();
  }, 0, 6);
  rt::registerFunction("AGKIF1", [](rt::Args a) { return AGKIF1(a[1]); }, 0, 1);
}

}  // namespace vab::stock
