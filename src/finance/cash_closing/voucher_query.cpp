// The cash voucher query PTF_LEV with its criteria PTF_LEV2. The query reads the voucher table
// without locks and writes nothing but its work table. The printing goes through the voucher
// print PTARBNY, called by name, voucher after voucher into one print job. The installation hooks
// (BBPBKonyv, PdfNez, SzallLst, MszMezoKell) have no body in the system: their keys and columns are
// offered only when one is there.
#include "finance/cash_closing/voucher_query.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "finance/cash/voucher_window.h"
#include "finance/cash_closing/query_helpers.h"
#include "finance/cash_closing/header_row.h"
#include "finance/cash/value_at.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

using detail::headerArea;
using detail::voucherField;
using detail::voucherNumber;
using detail::action;

inline Value elemAt(const Value& a, size_t n) { return cash::detail::at(a, static_cast<int>(n)); }

namespace {

constexpr int kF11 = -40, kF12 = -41;
constexpr const char* kTitle = "Pénztárbizonylatok leválogatása";
constexpr const char* kPic = "9999999999.99";

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
using rt::text;



Value check(const std::string& name, std::function<std::vector<Value>()> args, std::string src) {
  return block([name, args = std::move(args)] { return Value(util::logicalIfExists(name, args(), true)); }, std::move(src));
}
Value letters(std::string allowed) {
  return check("GLELL", [allowed] { return std::vector<Value>{Value(allowed)}; }, "{||GLELL('" + allowed + "')}");
}
Value partnerCheck() {
  return check("KODELLEDIT", [] {
    return std::vector<Value>{rt::publics::get("partner"), Value(false), Value(true), Value(), Value(2), util::varValue("PartFoSp"), Value(2)};
  }, "{||KODELLEDIT(partner,.F.,.T.,NIL,2,PartFoSp,2)}");
}
Value personCheck() {
  return check("KODELLEDIT", [] { return std::vector<Value>{rt::publics::get("szemely"), Value(true), Value(true), Value(true)}; },
               "{||KODELLEDIT(szemely,.T.,.T.,.T.)}");
}
Value deskCheck() {
  return check("KODELLEDIT", [] { return std::vector<Value>{rt::publics::get("penztar"), Value(false), Value(true), Value()}; },
               "{||KODELLEDIT(penztar,.F.,.T.,NIL)}");
}
Value currencyCheck() {
  return check("V_DEVIZA", [] { return std::vector<Value>{Value(true), Value(true)}; }, "{||V_DEVIZA(.T.,.T.)}");
}
Value computedC(const std::string& heading, std::function<std::string()> fn, std::string src) {
  return arr({Value(heading), block([fn = std::move(fn)] { return Value(fn()); }, std::move(src)), Value("C")});
}
Value computedN(const std::string& heading, std::function<double()> fn, std::string src) {
  return arr({Value(heading), block([fn = std::move(fn)] { return VALTRANSFORM(Value(fn(), 2), kPic); }, std::move(src)), Value("N"), Value(kPic)});
}

double linkedAmount() {
  const Value number = voucherNumber();
  return rt::money::add(callIfExists("SZAMVISZ", {number, Value("+"), Value(), Value("P")}).numberOr(0),
                        callIfExists("SZAMVISZ", {number, Value("-"), Value(), Value("P")}).numberOr(0));
}

std::string timeName() {
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  return name;
}

int fieldPosOf(const Value& desc, const char* name) {
  int pos = 0;
  Value save, area;
  if (TableDesc::isDescriptor(desc) && DBSET(desc, save, Value(1), &area)) {
    if (table::WorkArea* w = table::workAreas().currentArea()) pos = w->fieldPos(name);
    DBREST(save);
  }
  return pos;
}

// Everything the query took, given back on every way out.
struct PtfState {
  Value keys, f11, f12;
  bool keysSaved = false, f11Saved = false, f12Saved = false;
  bool hid = false, hidSaved = false;
  std::string workName;
  Value workArea;
  int headerNo = 0;
  bool windowOpen = false;
  void giveKeysBack() {
    if (f11Saved) setKey(kF11, f11);
    if (f12Saved) setKey(kF12, f12);
    if (keysSaved) callIfExists("RESTSETK", {keys});
    f11Saved = f12Saved = keysSaved = false;
  }
  ~PtfState() {
    giveKeysBack();
    if (hidSaved) rt::currentTask().settings.deleted = hid;
    if (workArea.isNumeric() && static_cast<int>(workArea.asNumber()) != headerNo) callIfExists("WORKDEL", {Value(workName), workArea});
    if (windowOpen) callIfExists("ABLAKZAR");
  }
};

// The print job of the listed vouchers, closed however the walk ends.
struct PtfPrintJob {
  bool graphic = false;
  bool progress = false;
  ~PtfPrintJob() {
    if (progress) callIfExists("MOZIZ", {Value("U")});
    if (graphic) {
      callIfExists("ABLAKZAR");
      callIfExists("RPREVIEW", {Value(true)});
      callIfExists("RPRINTCLOSE");
    }
  }
};

void printListed(table::WorkArea& work, int headerNo) {
  const std::string answer = text(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bizonylatok nyomtatása indítható ?"), Value(), Value("IN")}));
  if (answer.empty() || std::string("IJY").find(answer.substr(0, 1)) == std::string::npos) return;
  if (!rt::functionExists("PTARBNY")) {
    callOrSay("PTARBNY", {}, "A pénztárbizonylat nyomtatása (PTARBNY)");
    return;
  }
  const bool fromWork = work.number() != headerNo;
  table::workAreas().select(work.number());
  PtfPrintJob job;
  if (util::varValue("SMGrafic").logicalOr(true)) {
    rt::assignVar("oWin", callIfExists("PRNTJELZ", {Value(true)}));
    job.graphic = true;
    callIfExists("RPRINTINIT");
    callIfExists("RPAGEINIT", {Value(1)});
    callIfExists("RSEGMENTINIT", {Value("12.Courier New CE")});
  }
  table::workAreas().select(work.number());
  callIfExists("MOZIZ", {Value("E")});
  job.progress = true;
  Value perPage;
  int count = 0;
  table::workAreas().select(work.number());
  for (work.goTop(); !work.eof();) {
    ++count;
    callIfExists("MOZIZ", {Value(count)});
    table::workAreas().select(work.number());
    const Value number = fromWork ? PSZVISZ(work.fieldGet(1)) : work.fieldGet(1);
    // The last voucher is the last in the walk's order (a sorted work table's last record number
    // need not be its last row, a hidden cancelled voucher may be the table's last record).
    const uint32_t rec = work.recNo();
    work.skip(1);
    const bool last = work.eof();
    work.goTo(rec);
    std::vector<Value> args{number, Value(last), perPage};
    rt::callFunction("PTARBNY", rt::Args(std::span<Value>(args)));
    perPage = args[2];
    table::workAreas().select(work.number());
    if (callIfExists("LPDF").logicalOr(false))
      if (const int page = batchPageAfter(count, perPage); page > 0) callIfExists("RPAGEINIT", {Value(page)});
    table::workAreas().select(work.number());
    work.skip(1);
  }
}

}  // namespace

int batchPageAfter(int count, const Value& perPage) {
  int per = static_cast<int>(perPage.numberOr(0));
  if (per < 1) per = 3;
  return count > 0 && count % per == 0 ? count / per + 1 : 0;
}

Value PTF_LEV2(const Value& nFirst, const Value& storno, const Value& remainder, const Value& pick) {
  const Value ptarfej = rt::publics::get("ptarfej");
  std::vector<Value> rows, specs;
  auto add = [&](Value row, Value spec) {
    rows.push_back(std::move(row));
    specs.push_back(std::move(spec));
  };
  Value window = arr({Value(4), Value(9), Value(13), Value(68), Value(), Value(true), Value(3), Value(1)});
  int top = 4;
  const bool several = util::varValue("lTobbPenzt").logicalOr(false);
  const bool currencies = util::varValue("DEVIZAS").logicalOr(false);
  const Value pbizPic = util::varValue("cPBiz_Pic");
  auto base = [&](int upTo) {
    add(Value(1), arr({Value(true), Value(), pbizPic}));
    add(Value(2), arr({Value(), letters(" KB"), Value("!@")}));
    add(Value(3), arr({Value(true)}));
    add(Value(4), arr({Value(true), partnerCheck()}));
    add(Value(5), arr({}));
    add(Value(6), arr({Value(true)}));
    if (upTo >= 7) {
      add(Value(7), arr({Value(true)}));
      for (int f = 8; f <= 11; ++f) add(Value(f), arr({Value(), personCheck()}));
    }
  };
  if (rt::isEmpty(remainder)) {
    base(11);
    if (several) {
      add(Value(15), arr({Value(true), deskCheck()}));
      if (currencies) {
        add(Value(17), arr({Value(), currencyCheck(), Value("@!")}));
        add(Value(18), arr({Value(true)}));
        add(computedN("Érték Ft-ban", [] {
          return rt::roundHalfAway(callIfExists("PTDEVTOFT", {voucherField(18), voucherField(6), Value(1)}).numberOr(0), 2);
        }, "{||Round(PTDEVTOFT(PTDSZORZ,PTOSSZEG,1),2)}"),
            arr({Value(true)}));
        --top;
      }
    }
    if (!rt::isEmpty(storno))
      add(computedC("Stornó/Nem stornó", [] {
        table::WorkArea* h = headerArea();
        return std::string(h && h->deleted() ? "S" : "N");
      }, "{||IIf(Deleted(),'S','N')}"),
          arr({Value(), letters(" SN"), Value("!"), Value("STORNO")}));
    const std::string firm = FELHNEV();
    if (firm.starts_with("VOGAP") || firm.starts_with("FEMUS")) add(Value(20), arr({Value(true)}));
    if (const int azon = fieldPosOf(ptarfej, "PTAZON"); azon > 0) {
      if (firm.starts_with("FEZOFUZ")) {
        add(computedC("Járat", [] { return VUROAZON(Value(1)); }, "{||VUROAZON(1)}"), arr({Value(true)}));
        add(computedC("Szállító", [] { return VUROAZON(Value(2)); }, "{||VUROAZON(2)}"), arr({Value(true)}));
      } else {
        add(Value(azon), arr({Value(true)}));
      }
    }
  } else {
    base(6);
    add(Value(11), arr({Value(true)}));
    if (several) {
      add(Value(15), arr({Value(true), deskCheck()}));
      if (currencies) {
        // One row further up than the currency rows of the full set take it: 5 with the move below.
        add(Value(17), arr({Value(), currencyCheck(), Value("@!")}));
        top -= 2;
      }
    }
    const std::string yes = LOG_DISP(true);
    add(computedC("Maradvány van", [] { return std::string(" "); }, "{||' '}"), arr({Value(), letters(" N" + yes), Value("!")}));
    top += 3;
  }
  window.asArray()->at(1) = Value(top);
  if (!rt::isEmpty(pick)) {
    const Value start = block([] { return callIfExists("KBRGOBOTTOM"); }, "{||KBRGOBOTTOM()}");
    specs[0].asArray()->items.resize(3);
    specs[0].asArray()->at(2) = check("KODELLEDIT", [start] {
      return std::vector<Value>{rt::publics::get("ptarfej"), Value(false), Value(true), Value(), Value(), util::varValue("PtfLstSp"), Value(),
                                Value(), start};
    }, "{||KODELLEDIT(ptarfej,.F.,.T.,NIL,NIL,PtfLstSp,NIL,NIL,{||KBRGOBOTTOM()})}");
  }
  size_t jobRow = 0;
  if (callIfExists("MSZMEZOKELL_").logicalOr(false)) {
    const Value job = computedC("Munkaszám", [] { return PTETMUNKA(); }, "{||PTETMUNKA()}");
    const Value spec = arr({Value(), check("KODELLEDIT", [] {
      return std::vector<Value>{util::varValue("tema"), Value(true), Value(true), Value(), callIfExists("TEMASOR"), util::varValue("aTemaFld")};
    }, "{||KODELLEDIT(tema,.T.,.T.,NIL,TEMASOR(),aTemaFld)}"), Value("@!")});
    const size_t at = rows.empty() ? 0 : rows.size() - 1;
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), job);
    specs.insert(specs.begin() + static_cast<std::ptrdiff_t>(at), spec);
    jobRow = at + 1;
  }
  const Value rowList = arr(rows);
  std::vector<Value> args{nFirst, ptarfej, window, Value(kTitle), rowList, arr(specs), Value(16), Value(35), Value(), Value(), Value("")};
  Value felt;
  if (rt::functionExists("GENLEV")) felt = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
  else callOrSay("GENLEV", {}, "A szűrési feltételek ablaka (GENLEV)");
  if (!felt.isArray()) felt = Value::array();
  // The real values of the computed criteria, once the window has its answers.
  if (!rt::isEmpty(remainder) && !rows.empty())
    rowList.asArray()->at(rowList.asArray()->size()).asArray()->at(2) = block([] { return Value(PBMARADVAN()); }, "{||PBMARADVAN()}");
  if (jobRow > 0 && !felt.asArray()->items.empty()) {
    const Value pair = elemAt(felt, jobRow);
    if (!rt::isEmpty(elemAt(pair, 1)))
      rowList.asArray()->at(jobRow) = computedC("Munkaszám", [pair] { return PTETMUNKA(pair); }, "{||PTETMUNKA(aMunka)}");
  }
  return arr({felt, rowList, Value(kTitle), args[10].isString() ? args[10] : Value("")});
}

void PTF_LEV(const Value& print, const Value& storno, const Value& remainder) {
  const Value ptarfej = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(ptarfej)) {
    say("A pénztárbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  const bool printing = !rt::isEmpty(print), cancelled = !rt::isEmpty(storno), rest = !rt::isEmpty(remainder);
  CurrentAreaBack back;
  // 1. Colours, the partner-reference switch, the linked-amount and remainder columns.
  const Value colour = block([] {
    table::WorkArea* h = headerArea();
    return colourPair(h && h->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
  const bool partnerRef = firmBegins("JOX") && VANFILE("PTSZLASZ.TXT");
  const Value linked = computedN("Kapcsolt;összeg", linkedAmount, "{||SZAMVISZ(PTSZAM,'+',NIL,'P')+SZAMVISZ(PTSZAM,'-',NIL,'P')}");
  const Value left = computedN("Maradvány;összeg", [] { return rt::money::sub(voucherField(6).numberOr(0), linkedAmount()); },
                               "{||PTOSSZEG-(SZAMVISZ(PTSZAM,'+',NIL,'P')+SZAMVISZ(PTSZAM,'-',NIL,'P'))}");
  // 2. The private variables of the print and the query.
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oWin");
  scope.declare("oLapTxt");
  Value& aSor = scope.declare("aSor", Value::array());
  Value& aFelt = scope.declare("aFelt");
  if (!DBSELECT(ptarfej, Value(false), Value(1))) return;
  table::WorkArea* h = table::workAreas().currentArea();
  PtfState st;
  st.headerNo = h->number();
  // 3. The criteria.
  const Value step = PTF_LEV2(Value(0), storno, remainder, print);
  st.windowOpen = true;
  aFelt = elemAt(step, 1);
  const Value rows = elemAt(step, 2);
  if (!aFelt.isArray() || aFelt.asArray()->items.empty()) return;
  // 4. The sort order.
  st.workName = timeName();
  {
    std::vector<Value> sortArgs{aSor, Value::number(static_cast<double>(rows.asArray()->size()))};
    if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(sortArgs)));
    aSor = sortArgs[0];
  }
  // 5. Cancelled vouchers only in the plain storno variant.
  bool& hide = rt::currentTask().settings.deleted;
  st.hid = hide;
  st.hidSaved = true;
  hide = !(cancelled && !printing && !rest);
  // 6. The query.
  table::workAreas().select(h->number());
  h->goTop();
  std::vector<Value> genArgs{aSor, aFelt, Value(st.workName), rows};
  const Value area = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(genArgs)))
                                                      : callOrSay("TEMPLSTGEN", {}, "A leválogatás (TEMPLSTGEN)");
  st.workName = genArgs[2].stringOr(st.workName);
  st.workArea = area;
  table::WorkArea* work = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
  if (!work || work->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
    return;
  }
  table::workAreas().select(h->number());
  // 7. The list's own columns and totals.
  const Value lst = util::varValue("PtfLstSp");
  const Value sum = util::varValue("PtfSumSp");
  std::vector<Value> columns = lst.isArray() ? lst.asArray()->items : std::vector<Value>{};
  std::vector<Value> sums = sum.isArray() ? sum.asArray()->items : std::vector<Value>{};
  if (partnerRef && columns.size() >= 4) {
    Value heading = Value("Partner");
    if (rt::Array* hs = db::headingsOf(ptarfej); hs && hs->size() >= 5) heading = hs->at(5);
    columns[3] = arr({heading, block([] { return Value(PTSZLA()); }, "{||PTSZLA()}"), Value("C")});
  }
  if (cancelled) {
    if (columns.size() > 6) columns.resize(6);
    if (rest) {
      columns.push_back(linked);
      columns.push_back(left);
      sums.push_back(linked);
      sums.push_back(left);
    }
    if (const int stock = h->fieldPos("PTDKESZL"); stock > 0) {
      columns.emplace_back(stock);
      if (stock < h->fieldCount()) columns.emplace_back(stock + 1);
    }
  }
  // 8. Keys and key help.
  const Value enter = action([] { cash::PTAR_KARB(voucherNumber(), 4); }, "{||PTAR_KARB(PTSZAM,4)}");
  st.keys = callIfExists("SAVSETK");
  st.keysSaved = true;
  setKey(F5, action([] { callOrSay("BSZAMLA", {voucherNumber(), Value("P")}, "A pénztárbizonylathoz tartozó számlák (BSZAMLA)"); },
                    "{||BSZAMLA(PTSZAM,'P')}"));
  std::string help = WMG("K") + "," + LMG(3) + ",F2:" + R_NYELV("Módosít", "Ändern", "Change", "Ispravka");
  setKey(F2, action([] { cash::PTAR_KARB(voucherNumber(), 2); }, "{||PTAR_KARB(PTSZAM,2)}"));
  if (rest) {
    setKey(F3, action([] { callOrSay("TSZLAKERES", {Value("P")}, "Az összerendelhető számlák (TSZLAKERES)"); }, "{||TSZLAKERES('P')}"));
    setKey(F4, action([] { callOrSay("SZKAPCSTOR", {Value("P"), voucherNumber()}, "A bizonylathoz kapcsolt számlák (SZKAPCSTOR)"); },
                      "{||SZKAPCSTOR('P',PTSZAM)}"));
    help += ",F3:Összerendelés,F4:Számla kapcs.törlés";
  }
  help += ",F5:Számla," + (printing ? std::string("Nyomtatás áttekintés után") : WMG("P"));
  // 9. The title, in the task's own view of the voucher table.
  const std::string title = std::string(kTitle) + text(elemAt(step, 4)) + callIfExists("GLEVSORT", {ptarfej, rows, aSor}).stringOr("");
  // 10. The ledger posting items, where the installation has the hook.
  st.f12 = keyOf(kF12);
  st.f12Saved = true;
  if (util::varValue("lFelad").logicalOr(false) && rt::functionExists("BBPBKonyv")) {
    setKey(kF12, action([] { rt::callFunction("BBPBKonyv", {Value(2)}); }, "{||BBPBKonyv(2)}"));
    help += ",F12:Könyvelési tételek";
  }
  // 11. The job number in place of the last four columns.
  if (callIfExists("MSZMEZOKELL_").logicalOr(false)) {
    columns.resize(columns.size() >= 4 ? columns.size() - 4 : 0);
    columns.push_back(computedC("Munkaszám", [] { return PTETMUNKAL(); }, "{||PTETMUNKAL()}"));
  }
  // 12. The voucher's PDF file and its suppliers, where the directories and the hooks are there.
  st.f11 = keyOf(kF11);
  st.f11Saved = true;
  if (DIRVAN("pdfdirp") && rt::functionExists("PdfNez")) {
    setKey(kF11, action([] {
      rt::callFunction("PdfNez", {Value("pdfdirp\\P" + std::string(rt::ltrim(DATATOSTR(voucherNumber()))) + ".pdf")});
    }, "{||PdfNez('pdfdirp\\P'+LTrim(DATATOSTR(PTSZAM))+'.pdf')}"));
    help += ",F11:Bizonylat pdf megtekintése";
  }
  if (DIRVAN("pdfdirs") && rt::functionExists("SzallLst")) {
    setKey(kF12, action([] { rt::callFunction("SzallLst", {Value(5), voucherNumber()}); }, "{||SzallLst(5,PTSZAM)}"));
    help += ",F12:Szállítók megtekintése";
  }
  // 13. The browse.
  {
    DescView view(ptarfej);
    view.setTitle(title);
    table::workAreas().select(h->number());
    const Value cols = arr(columns);
    const Value edits = Value::array(std::vector<Value>(columns.size(), Value(false)));
    callOrSay("KODBROWSE", {view.value(), arr({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                            arr({Value(title), Value(help)}), cols, arr(sums), Value(), Value(), arr({colour}), Value(false), Value(),
                            Value(), enter, area, edits},
              "A pénztárbizonylatok listája");
  }
  // 14. Keys back, then the printing.
  st.giveKeysBack();
  if (printing) {
    work = table::workAreas().area(static_cast<int>(area.asNumber()));
    if (work) printListed(*work, st.headerNo);
    table::workAreas().select(st.headerNo);
  }
  // 15. PtfState gives the rest back.
}

VAB_REGISTER(finance_closing_voucher_query) {
  rt::registerEntryPoint("PTF_LEV", [](rt::Args a) { return PTF_LEV(a[1], a[2], a[3]), Value(); }, 0, 3);
  rt::registerFunction("PTF_LEV2", [](rt::Args a) { return PTF_LEV2(a[1], a[2], a[3], a[4]); }, 0, 4);
}

}  // namespace vab::finance::closing
