// The cash voucher form: the list panel with its captions, and in the entry modes the header
// and footer entry fields around the item grid; in the other modes the read-only panel with the
// voucher's values, the items, the signatories' names and the totals.
#include <string>
#include <vector>

#include "app/screen/metrics.h"
#include "db/access/access.h"
#include "platform/rt/numbers.h"
#include "platform/rt/utf8.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "ui/form/generators.h"
#include "util/date_checks.h"

namespace vab::finance::cash {

using rt::Value;

namespace {

Value pub(const char* name) { return rt::publics::get(name); }
bool on(const char* name) { return util::varValue(name).logicalOr(false); }
using util::callIfExists;
bool yes(const char* name, std::vector<Value> args, bool def = true) { return util::logicalIfExists(name, std::move(args), def); }

const char* tr(int lang, const char* hu, const char* de, const char* en) { return lang == 2 ? de : lang == 3 ? en : hu; }

// A block reading and writing one element of the window's aGet.
Value elemBlock(const Value& aGet, int n) {
  return Value(rt::CodeBlock::fromFunction(
      [aGet, n](rt::Args b) {
        if (b.count() >= 1 && !b[1].isNil()) aGetPut(aGet, n, b[1]);
        return aGetAt(aGet, n);
      },
      "{|x|if(x==NIL,aGet[" + std::to_string(n) + "],aGet[" + std::to_string(n) + "]:=x)}"));
}

Value logicBlock(std::function<bool()> fn, const std::string& text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return Value(fn()); }, text));
}

// The window of the current task, read by the checks when they run.
VoucherWindow* win() { return currentWindow(); }

void addToGetList(const Value& get) {
  if (!get.isObject()) return;
  if (Value* gl = rt::varRef("GetList"); gl && gl->isArray()) gl->asArray()->items.push_back(get);
}

// One entry field bound to element n at (row, col), or following the caption before it.
Value field(VoucherWindow& w, const Value& row, const Value& col, const Value& when, const Value& valid, int n,
            const Value& picture) {
  const Value get = callIfExists("GETGEN", {Value(), Value(), Value(), row, col, when, valid, elemBlock(w.aGet, n), Value("aGet"), picture});
  addToGetList(get);
  return get;
}

void caption(double row, double col, const std::string& text) {
  callIfExists("SAYGEN", {Value(), Value(), Value(), Value::number(row), Value::number(col), Value(text)});
}

int printedWidth(int pos) {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || pos < 1 || pos > h->fieldCount()) return 0;
  return h->fieldDef(pos).len;
}

std::string fieldTitle(int pos) {
  const Value d = pub("ptarfej");
  if (!d.isArray() || d.asArray()->size() < 2 || !d.asArray()->at(2).isArray()) return "";
  const auto& titles = *d.asArray()->at(2).asArray();
  if (pos < 1 || static_cast<size_t>(pos) > titles.size()) return "";
  return titles.at(static_cast<size_t>(pos)).stringOr("");
}

// The headings of the item columns on row 5.
void itemHeadings(VoucherWindow& w, double row, bool panel) {
  const int l = w.language;
  const double c = 3;
  caption(row, c + 0, tr(l, "Jogcím", "Titel", "Title"));
  caption(row, c + 5, tr(l, "Főkönyvi szám", "Buchungskonto", "Account nr."));
  const bool jobs = yes("LMUNKASZAM", {}, false);
  caption(row, c + 15, jobs ? tr(l, "Munkaszám", "Arbeitsnummer", "Job number") : tr(l, "Másodl.fők.sz.", "Arbeitskonto", "Job account nr."));
  caption(row, c + 25, tr(l, "Bizonylat szövege", "Bezeichnung", "Description"));
  caption(row, c + 68, tr(l, "Összeg", "Betrag", "Amount"));
  if (w.lTemaSzam)
    caption(row, c + (panel ? 75 : 74),
            l == 1 ? (yes("BUBE", {}, false) ? "Témaszám" : "Munkaszám") : tr(l, "", "Themennr.", "Job id"));
  if (w.lPFAdo) {
    const double t = w.lTemaSzam ? (panel ? 84 : 82) : (panel ? 75 : 74);
    caption(row, c + t, "Vámtarifaszám");
    caption(row, c + t + 11, "Tömeg (kg)");
  }
}

std::string totalCaption(const VoucherWindow& w) {
  const std::string total = util::varValue("cOsszesen").stringOr("Összesen");
  return w.lFt ? total : total + " " + w.cDev;
}

void entryForm(VoucherWindow& w) {
  if (Value* t = rt::varRef("aTrFldVez")) *t = Value::array();
  w.f6Handler = Value::array({Value(65653), Value(rt::CodeBlock::fromFunction([](rt::Args a) {
                                VoucherWindow* v = win();
                                return callIfExists("AFAVSZ", {a[1], a[2], v ? v->aPButton : Value(), Value(v && v->lTemaSzam)});
                              }))});
  const Value cls = callIfExists("GETDATA");
  const Value state = cls.isObject() ? cls.asObject()->callMethod("NEW", rt::Args{}) : Value();
  if (state.isObject()) {
    std::vector<Value> argv{pub("ptarfej"), w.aWin, Value(), Value(w.nJel)};
    state.asObject()->callMethod("CREATE", rt::Args(std::span<Value>(argv)));
    state.asObject()->setMember("oWin", w.oWin);
    callIfExists("SETOGETDATA", {state});
  }
  w.savedKeys = callIfExists("SAVSETK");
  w.keysSaved = true;
  if (Value* help = rt::varRef("oHelp")) *help = callIfExists("STATUSBAR", {w.oWin});
  w.savedDateFormat = Value(GDATFORMSET(Value(w.nJel)));
  w.dateFormatSet = true;
  const bool foreign = on("DEVIZAS") && !w.lFt;
  if (foreign) {
    if (w.nJel == 2) {
      w.savedRate = aGetAt(w.aGet, kRate);
      w.savedTotal = callIfExists("PTETOSSZ");
    }
    if (w.kind() == "K" && w.nDKeszlPos > 0) {
      const Value stock = callIfExists("PTDEVKESZL", {Value(w.cDev), Value(w.nJel), Value(w.nDKeszlPos), Value(w.nJel == 1 ? 1 : 0)});
      if (yes("NEMATLAGAR", {}, true)) {
        Value rate = callIfExists("DEVARF", {Value(w.cDev), aGetAt(w.aGet, kDate), Value(false), Value("MNB  ")});
        if (rate.isArray()) rate = rate.asArray()->size() ? rate.asArray()->at(1) : Value();
        if (rate.isNumeric()) aGetPut(w.aGet, kRate, Value(rt::roundHalfAway(rate.asNumber(), 5), 5));
      } else if (stock.isArray() && stock.asArray()->size() >= 3) {
        aGetPut(w.aGet, kRate, stock.asArray()->at(3));
        w.lDevMegad = false;
      }
    }
  }
  w.rowCounter = 1;
  w.entryColumn = w.valueColumn - 3;
  w.lFokKell = true;
  w.lDatKell = !w.lAtad || rt::isEmpty(aGetAt(w.aGet, kFulfilment));
  aGetPut(w.aGet, kDesk, w.nPenztar);
  const double ec = w.entryColumn;
  const Value never = logicBlock([] { return false; }, "{||.F.}");
  const Value always = logicBlock([] { return true; }, "{||.T.}");
  const Value pic = util::varValue("cPBiz_Pic");
  // Header.
  FHELPGEN(kNumber, "PTSZAM", field(w, Value(1), Value::number(ec), never, Value(), kNumber, rt::isEmpty(pic) ? Value() : pic));
  const Value fulfilWhen = logicBlock([] {
    VoucherWindow* v = win();
    if (!v) return false;
    if (v->lAtad && !yes("PPSUM", {}, true)) return false;
    return v->lDatKell;
  }, "{||PPSUM() .AND. lDatKell}");
  const Value fulfilValid = logicBlock([] {
    VoucherWindow* v = win();
    if (!v) return false;
    const Value d = aGetAt(v->aGet, kFulfilment);
    if (rt::isEmpty(d)) return false;
    if (!PLVOGAP() && !yes("NAPDELL", {d, Value(), Value(v->nFeladPos)}, true)) return false;
    if (!DATELL1(d, Value(), Value(v->lDuplaEll))) return false;
    return util::logicalIfExists("PDATATTESZ", {Value(v->lAtad)}, true);
  }, "{||PTELJDATELL()}");
  FHELPGEN(kFulfilment, "PTTELJDAT", field(w, Value(2), Value::number(ec), fulfilWhen, fulfilValid, kFulfilment, Value()));
  const Value dateValid = logicBlock([] {
    VoucherWindow* v = win();
    if (!v) return false;
    const Value d = aGetAt(v->aGet, kDate);
    if (rt::isEmpty(d)) return false;
    bool found = rt::functionExists("PDATELL");
    if (!found) {
      util::callOrSay("PDATELL", {v->nPenztar}, "A pénztár zárásának ellenőrzése");
      return false;
    }
    if (!rt::callFunction("PDATELL", {v->nPenztar}).logicalOr(false)) return false;
    if (!PLVOGAP() && !yes("NAPDELL", {d, Value(), Value(v->nFeladPos)}, true)) return false;
    if (!DATELL1(d, Value(), Value(v->lDuplaEll))) return false;
    if (v->nJel == 1 && v->lAzonEves) {
      const Value a = v->aGet;
      const char* gen = on("lTobbPenzt") ? "SZLASZGENP" : "SZLASZGEN";
      callIfExists(gen, {Value(v->nJel), a, Value(1), Value(1), aGetAt(a, kDate), Value(3), Value(1), Value(), Value(), Value(false)});
      callIfExists("PSZSZAMIR", {a});
    }
    return true;
  }, "{||PTDATUMELL()}");
  FHELPGEN(kDate, "PTDATUM", field(w, Value(3), Value::number(ec), always, dateValid, kDate, Value()));
  const Value partnerWhen = logicBlock([] {
    VoucherWindow* v = win();
    if (!v) return false;
    callIfExists("PPPARTKI", {aGetAt(v->aGet, kPartner)});
    return !v->lAtad;
  }, "{||PPPARTKI(aGet[4]) .AND. !lAtad}");
  const Value partnerValid = logicBlock([] {
    VoucherWindow* v = win();
    if (!v) return false;
    const Value partner = pub("partner");
    // The picker is the check's to open (Enter on an empty code, a wrong code confirmed): a code
    // that exists is taken as typed.
    const Value pick(rt::CodeBlock::fromFunction([partner](rt::Args) { return callIfExists("VEVOEDIT", {partner, Value(2)}); }));
    if (!util::logicalIfExists("KODELL", {partner, pick, Value(true)}, true)) return false;
    if (!util::logicalIfExists("PPPARTELL", {aGetAt(v->aGet, kPartner)}, true)) return false;
    callIfExists("PPPARTKI", {aGetAt(v->aGet, kPartner), Value(true)});
    return true;
  }, "{||PTPARKODELL()}");
  const int pw = printedWidth(kPartner);
  FHELPGEN(kPartner, "PTPARKOD",
           field(w, Value(4), Value::number(ec), partnerWhen, partnerValid, kPartner, Value(std::string(static_cast<size_t>(pw > 0 ? pw : 4), '9'))));
  const Value notHanded = logicBlock([] { VoucherWindow* v = win(); return v && !v->lAtad; }, "{||!lAtad}");
  const double partPic = static_cast<double>(rt::utf8Length(w.cPartPic.stringOr("9999")));
  FHELPGEN(kPartnerName, "PTPARTNER", field(w, Value(4), Value::number(ec + partPic + 2), notHanded, Value(), kPartnerName, Value()));
  if (foreign) {
    caption(2, ec + 33, "Dev.nem ");
    FHELPGEN(kCurrency, "PTDEVNEM", field(w, Value(), Value(), never, Value(), kCurrency, Value()));
    caption(3, ec + 33, "Dev.sz. ");
    const Value rateWhen = logicBlock([] {
      VoucherWindow* v = win();
      return v && v->cDev != "HUF" && v->lDevMegad && yes("PDEVFELT", {Value(v->cDev), Value(v->nJel)}, true);
    }, "{||cDev!='HUF' .AND. lDevMegad .AND. PDEVFELT(cDev,nJel)}");
    const Value rateValid = logicBlock([] {
      VoucherWindow* v = win();
      return v && aGetAt(v->aGet, kRate).numberOr(0) > 0 &&
             yes("PTDEVIR", {Value(v->lValtasKell), Value::number(v->nSzlaOssz)}, true);
    }, "{||aGet[18]>0 .AND. PTDEVIR(lValtasKell,nSzlaOssz)}");
    FHELPGEN(kRate, "PTDSZORZ", field(w, Value(), Value(), rateWhen, rateValid, kRate, Value("999.99999")));
  }
  if (w.nAfaKatPos > 0) {
    caption(4, ec + 39, fieldTitle(w.nAfaKatPos));
    const Value valid = logicBlock([] { return yes("KODELLEDIT", {pub("afakat"), Value(true), Value(true), Value(true)}, true); },
                                   "{||KODELLEDIT(afakat,.T.,.T.,.T.)}");
    FHELPGEN(w.nAfaKatPos, "PAFAKAT", field(w, Value(), Value(), always, valid, w.nAfaKatPos, Value("@!")));
  }
  // Item headings and the grid.
  // The grid takes the row after the headings for item 1: the row counter stays on the headings.
  w.rowCounter = 5;
  itemHeadings(w, 5, false);
  if (WindowStep grid = windowHook(Hook::ItemGrid)) grid(w);
  const int n = P_TET_DB();
  w.rowCounter = 6 + n;
  // Footer.
  FHELPGEN(kAttachments, "PTMELL", field(w, Value(6 + n), Value::number(ec), always, Value(), kAttachments, Value("999")));
  table::WorkArea* h = table::workAreas().currentArea();
  if (w.nAzonPos > 0) {
    aGetPut(w.aGet, w.nAzonPos,
            w.nJel == 1 ? Value(std::string(static_cast<size_t>(printedWidth(w.nAzonPos)), ' ')) : h->fieldGet(w.nAzonPos));
    caption(6 + n, ec + 10, fieldTitle(w.nAzonPos));
    FHELPGEN(w.nAzonPos, "PTAZON", field(w, Value(6 + n), Value::number(ec + 20), always, Value(), w.nAzonPos, Value()));
  }
  if (w.nUzlagPos > 0) {
    aGetPut(w.aGet, w.nUzlagPos, w.nJel == 1 ? Value(0) : h->fieldGet(w.nUzlagPos));
    caption(6 + n, ec + 10, fieldTitle(w.nUzlagPos));
    const Value valid = logicBlock([] { return yes("KODELLEDIT", {pub("UZLETAG"), Value(true), Value(false), Value(true)}, true); },
                                   "{||KODELLEDIT(UZLETAG,.T.,.F.,.T.)}");
    FHELPGEN(w.nUzlagPos, "PTUZLAG", field(w, Value(6 + n), Value::number(ec + 20), always, valid, w.nUzlagPos, Value("99")));
  }
  const struct {
    int elem;
    const char* name;
    const char* role;
  } signers[] = {{kIssuer, "PTKIALL", "K"}, {kChecker, "PTELLEN", "E"}, {kAuthoriser, "PTUTAL", "U"}, {kCashier, "PTPENZTAR", "P"}};
  for (int i = 0; i < 4; ++i) {
    const int e = signers[i].elem;
    const std::string role = signers[i].role;
    const Value valid = logicBlock([role, e] { return yes("V_SZEMN", {Value(role), Value(e)}, true); },
                                   "{||V_SZEMN('" + role + "'," + std::to_string(e) + ")}");
    const Value get = field(w, Value(7 + n + i), Value::number(ec), always, valid, e, Value("999"));
    FHELPGEN(e, signers[i].name, get);
    const Value name = callIfExists("KODKIF", {pub("szemely"), aGetAt(w.aGet, e), Value(2)});
    callIfExists("KODKIFIR", {get, Value(name.stringOr(""))});
  }
  caption(8 + n, ec + 33, totalCaption(w));
  FHELPGEN(totalElem(), "", field(w, Value(8 + n), Value::number(ec + 45), never, Value(), totalElem(), Value("99,999,999.99")), Value(0));
  if (foreign) {
    caption(10 + n, ec + 33, util::varValue("cOsszesen").stringOr("Összesen") + " HUF");
    FHELPGEN(forintTotalElem(), "",
             field(w, Value(10 + n), Value::number(ec + 45), never, Value(), forintTotalElem(), Value("99,999,999.99")), Value(0));
  }
  if (on("lTobbPenzt") && !rt::isEmpty(aGetAt(w.aGet, kDesk))) {
    caption(1, ec + 33, on("lHun") ? "Pénztár" : "Kasse");
    field(w, Value(1), Value::number(ec + 42), never, Value(), kDesk, Value("99"));
    const Value name = callIfExists("KODKIF", {pub("penztar"), aGetAt(w.aGet, kDesk), Value(2)});
    callIfExists("WSTATGEN", {Value(1), Value::number(ec + 46), Value(name.stringOr(""))});
  }
}

void readOnlyPanel(VoucherWindow& w) {
  const int l = w.language;
  const int n = P_TET_DB();
  const Value oWin = w.oWin;
  auto value = [&](double row, double col, const Value& v, const Value& pic = {}, bool right = false) {
    callIfExists("LSTFLDKIEG", {oWin, Value::number(row), Value::number(col), v, pic, Value(right)});
  };
  // A value computed by the form's own expression text, shown when its routine is there.
  auto computed = [&](double row, double col, const char* fn, const std::string& text) {
    if (!rt::functionExists(fn)) return;
    callIfExists("LSTFLDKIEG", {oWin, Value::number(row), Value::number(col), Value(), Value(text), Value(true)});
  };
  auto label = [&](double row, double col, const std::string& text) {
    callIfExists("LSTFLDKIEGC", {oWin, Value::number(row), Value::number(col), Value(text)});
  };
  const double base = 3;
  value(4, base + 15 + static_cast<double>(rt::utf8Length(util::varValue("cPart_Pic").stringOr("9999"))) + 2, Value(kPartnerName));
  if (on("lTobbPenzt") && !rt::isEmpty(aGetAt(w.aGet, kDesk))) {
    label(1, 56, tr(l, "Pénztár", "Kasse", "Cassa"));
    const int dw = printedWidth(kDesk);
    value(1, 63, Value(kDesk), Value(std::string(static_cast<size_t>(dw > 0 ? dw : 1), '9')));
    callIfExists("LSTFLDKIEGK", {oWin, Value(1), Value::number(63 + dw + 2), Value(kDesk), pub("penztar")});
  }
  if (on("DEVIZAS")) {
    label(2, 56, tr(l, "Dev.nem", "Devise", "Currency"));
    value(2, 63, Value(kCurrency));
    label(3, 56, tr(l, "Dev.sz.", "Kurs", "Course"));
    value(3, 63, Value(kRate), Value("999.99999"), true);
  }
  if (w.nAfaKatPos > 0) {
    label(4, 58, fieldTitle(w.nAfaKatPos));
    value(4, 69, Value(w.nAfaKatPos));
    callIfExists("LSTFLDKIEGK", {oWin, Value(4), Value(74), Value(w.nAfaKatPos), pub("afakat")});
  }
  itemHeadings(w, 5, true);
  int row = 6;
  const int len = itemFieldCount() > 0 ? itemFieldCount() : PT_ROVATDB() + 2;
  for (int r = 1; r <= n; ++r, ++row) {
    const int b = rowStart(r);
    value(row, 3, Value(b + kRowTitle));
    value(row, 7, Value(b + kRowAccount));
    value(row, 17, Value(b + kRowSecondary));
    value(row, 27, Value(b + kRowText));
    computed(row, 63, "PBTOSSZIR", "{||PBTOSSZIR(" + std::to_string(b + kRowAmount) + ")}");
    if (w.lTemaSzam) value(row, 77, Value(b + kRowJob));
    if (w.lPFAdo) {
      const double t = w.lTemaSzam ? 3 + 82 : 3 + 74;
      value(row, t, Value(b + (len - 3) - 1));
      value(row, t + 10, Value(b + (len - 2) - 1), Value("99999999"), true);
    }
  }
  if (on("DEVIZAS")) {
    label(9 + n, 56, "HUF");
    computed(9 + n, 63, "PTDEVTOFT", "{||TRANSFORM(PTDEVTOFT(aGet[18],aGet[6]),'99,999,999.99')}");
  }
  for (int i = 0; i < 4; ++i)
    callIfExists("LSTFLDKIEGK", {oWin, Value(7 + n + i), Value::number(w.valueColumn + 5), Value(kIssuer + i), pub("szemely")});
  if (w.nAzonPos > 0) {
    label(6 + n, 30, fieldTitle(w.nAzonPos));
    value(6 + n, 40, Value(w.nAzonPos));
  }
  if (w.nUzlagPos > 0) {
    label(6 + n, 30, fieldTitle(w.nUzlagPos));
    value(6 + n, 40, Value(w.nUzlagPos), Value("99"));
  }
  label(7 + n, 56, util::varValue("cOsszesen").stringOr("Összesen"));
  computed(7 + n, 63, "PTETOSSZ", "{||TRANSFORM(PTETOSSZ(),'99,999,999.99')}");
  // Info and exit buttons.
  const double fw = DEF_FONTWIDTH();
  const Value info = callIfExists("INFOGOMB", {Value(), oWin, Value::number(fw)});
  if (info.isObject()) w.aPButton.asArray()->items.push_back(info);
  const Value post = Value(rt::CodeBlock::fromFunction([oWin](rt::Args) { return callIfExists("POSTAPPEVENT", {Value(1048632), Value(), Value(), oWin}); },
                                                       "{||PostAppEvent(xbeP_Close,,,oWin)}"));
  const Value exit = callIfExists("BUTTONGEN", {Value(11), post, Value::number(fw + w.buttonStep + fw), Value(), oWin});
  if (exit.isObject()) {
    if (auto c = form::controlOf(exit)) c->setTooltipText(callIfExists("R_TOOL", {Value(1)}).stringOr(""));
    w.aPButton.asArray()->items.push_back(exit);
  }
  // The browse mode's field list: the header fields, then clearing and loading the items.
  std::vector<Value> fields;
  table::WorkArea* h = table::workAreas().currentArea();
  for (int i = 1; h && i <= h->fieldCount(); ++i) fields.emplace_back(Value(i));
  const bool tema = w.lTemaSzam, pf = w.lPFAdo;
  const int mode = w.nJel;
  fields.emplace_back(Value(rt::CodeBlock::fromFunction([tema, pf](rt::Args) { return callIfExists("GETTOR", {Value(tema), Value(pf)}); },
                                                        "{||GETTOR(lTemaSzam,lPFAdo)}")));
  fields.emplace_back(
      Value(rt::CodeBlock::fromFunction([mode](rt::Args) { return callIfExists("TETOLVASO", {Value(mode)}); }, "{||TETOLVASO(nJel)}")));
  w.aField = Value::array(std::move(fields));
}

}  // namespace

void FHELPGEN(int nElem, const std::string& cName, const Value& get, const Value& xItem, const Value& aKeys) {
  if (!get.isObject()) return;
  get.asObject()->setMember("Subscript", Value::array({Value(nElem)}));
  if (Value* trace = rt::varRef("aTrFldVez"); trace && trace->isArray()) {
    if (xItem.isNil()) trace->asArray()->items.push_back(Value::array({Value(nElem)}));
    else trace->asArray()->items.push_back(Value::array({Value::array({pub("ptartet"), Value(-nElem), xItem})}));
  }
  if (!cName.empty()) {
    // The help text of the key, from the help table when the installation has one.
    std::vector<Value> argv{Value(cName), Value()};
    Value text = Value(""), recNo;
    if (TableDesc::isDescriptor(pub("Help")) && rt::functionExists("HELPCOLL")) {
      text = rt::callFunction("HELPCOLL", rt::Args(std::span<Value>(argv)));
      recNo = argv[1];
    }
    get.asObject()->setMember("aHelpmsg", Value::array({util::varValue("oHelp"), text, recNo}));
    std::string type = "U";
    if (VoucherWindow* v = win()) type = std::string(1, rt::valType(aGetAt(v->aGet, nElem)));
    if (auto c = form::controlOf(get))
      c->setTooltipText(callIfExists("GETTOOLTIP", {text, Value(type), get.asObject()->getMember("bValid")}).stringOr(""));
  }
  if (aKeys.isArray() && !aKeys.asArray()->items.empty()) {
    Value keys = get.asObject()->getMember("aHotKeys");
    if (!keys.isArray()) keys = Value::array();
    // One pair {key, block} (the item grid's F6 pair) or a list of pairs.
    const auto& given = aKeys.asArray()->items;
    if (given.front().isNumeric()) keys.asArray()->items.push_back(aKeys);
    else
      for (const Value& k : given) keys.asArray()->items.push_back(k);
    get.asObject()->setMember("aHotKeys", keys);
  }
}

void buildVoucherForm(VoucherWindow& w) {
  const Value d = pub("ptarfej");
  const Value panel = callIfExists("LISTFIELDS", {d, Value(), Value(), Value(w.nJel), Value(false), w.panel, Value(), Value(), Value(), w.aWin, w.oWin});
  w.valueColumn = panel.numberOr(20) + 1;
  if (w.nJel <= 2) entryForm(w);
  else readOnlyPanel(w);
}

VAB_REGISTER(cash_voucher_form) {
  rt::registerFunction(
      "FHELPGEN",
      [](rt::Args a) {
        // FHELPGEN(get, nElem, cName, xItem, aKeys) for a field the caller holds, or
        // FHELPGEN(nElem, cName, xItem, aKeys) for the last field of GetList.
        if (a[1].isObject()) {
          FHELPGEN(static_cast<int>(a[2].numberOr(0)), a[3].stringOr(""), a[1], a[4], a[5]);
          return Value();
        }
        Value gl = util::varValue("GetList");
        const Value get = gl.isArray() && !gl.asArray()->items.empty() ? gl.asArray()->items.back() : Value();
        FHELPGEN(static_cast<int>(a[1].numberOr(0)), a[2].stringOr(""), get, a[3], a[4]);
        return Value();
      },
      1, 5);
}

}  // namespace vab::finance::cash
