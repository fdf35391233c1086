#include "stock/movement_prints/movement_voucher.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "stock/movement_prints/voucher_run.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Value;

namespace {

bool on(const char* sw) { return util::logicalIfExists(sw, {}, false); }
bool found(std::string_view file) { return !FILEPATH(file).empty(); }
table::WorkArea* current() { return table::workAreas().currentArea(); }

std::string trimmed(const Value& v) {
  if (v.isNil()) return {};
  return std::string(rt::alltrim(v.isString() ? v.asString() : DATATOSTR(v)));
}
bool sameDate(const Value& a, const Value& b) {
  if (a.isDate() && b.isDate()) return a.asDate() == b.asDate();
  return a.isNil() && b.isNil();
}
int num(table::WorkArea& w, const char* name) { return static_cast<int>(w.fieldGet(name).numberOr(0)); }

// The order whose key is the voucher number: the unique one first, `allLines` the index over
// every line (order 7 when its key is the voucher number, else order 6).
int voucherOrder(table::WorkArea& w, bool allLines) {
  auto isBizszam = [&](int n) { return n <= w.orderCount() && rt::upper(rt::alltrim(w.orderKey(n))) == "FBIZSZAM"; };
  if (allLines) {
    if (isBizszam(7)) return 7;
    if (isBizszam(6)) return 6;
  }
  for (int n = 1; n <= w.orderCount(); ++n)
    if (isBizszam(n)) return n;
  return 0;
}

// The movement table positioned on the voucher's first line; false when there is none. A
// voucher number must match whole: "B12" never finds the lines of "B123".
bool seekVoucher(VoucherRun& run, table::WorkArea& w) {
  if (rt::isEmpty(run.lBiz)) {
    w.setOrder(1);
    w.goTop();
    return w.seek(Value::number(run.xKulcs.numberOr(0), 0)) && !w.eof();
  }
  const int order = voucherOrder(w, true);
  if (order == 0 || trimmed(run.xKulcs).empty()) return false;
  w.setOrder(order);
  w.goTop();
  w.seek(Value(trimmed(run.xKulcs)));
  return !w.eof() && trimmed(w.fieldGet("FBIZSZAM")) == trimmed(run.xKulcs);
}

const char* const kCopyNames[] = {"Raktár", "Megrendelő", "Kapujegy", "Átvevő", "Környezetvédelem"};

// The print job of one run: started on the chosen output, ended (or given up) once.
class VoucherOutput {
 public:
  explicit VoucherOutput(bool graphic) : graphic_(graphic) {}
  VoucherOutput(const VoucherOutput&) = delete;
  VoucherOutput& operator=(const VoucherOutput&) = delete;
  ~VoucherOutput() {
    if (!started_ || done_) return;
    try {
      rt::callFunction("ABLAKZAR");
      if (graphic_) RPRINTCLOSE();
      rt::currentTask().settings.device = "SCREEN";
    } catch (const std::exception&) {  // already unwinding from the run's own fault
    }
  }

  // False when a character printer is not ready: nothing is printed.
  bool start() {
    if (graphic_) {
      rt::assignVar("oWin", rt::callFunction("PRNTJELZ", {Value(true)}));
      RPRINTINIT();
      RPAGEINIT(Value(1));
      ZTEGMENTINIT(Value("12.Courier New"));
      started_ = true;
      return true;
    }
    if (!rt::callFunction("PRINTTESZT").logicalOr(false)) return false;
    started_ = true;
    rt::callFunction("PRNTJELZ");
    rt::currentTask().settings.device = "PRINTER";
    util::callIfExists("SETDEVICEP");
    PRINTCODES(PR_V(1));
    return true;
  }

  void finish() {
    if (!started_ || done_) return;
    done_ = true;
    if (graphic_) {
      util::callIfExists("ZTEGMENTCLOSE");
      RPAGECLOSE(util::varValue("K_POS"));
      rt::callFunction("ABLAKZAR");
      rt::callFunction("RPREVIEW");
      RPRINTCLOSE();
      return;
    }
    print::PrinterDevice::eject();
    PRINTCODES(PR_V(1));
    PRINTCODES(PR_V(9));
    util::callIfExists("RPRINTSET", {Value("")});
    if (rt::functionExists("SETDEVICES")) rt::callFunction("SETDEVICES");
    rt::currentTask().settings.device = "SCREEN";
    rt::callFunction("ABLAKZAR");
  }

 private:
  bool graphic_;
  bool started_ = false, done_ = false;
};

// The caller's work area back however the run ends.
class AreaBack {
 public:
  explicit AreaBack(Value& save) : save_(save) {}
  ~AreaBack() {
    if (!armed) return;
    try {
      if (area > 0) table::workAreas().select(area);
      DBREST(save_);
    } catch (const std::exception&) {
    }
  }
  AreaBack(const AreaBack&) = delete;
  AreaBack& operator=(const AreaBack&) = delete;
  bool armed = false;
  int area = 0;

 private:
  Value& save_;
};

}  // namespace

bool voucherContinues(VoucherRun& run) {
  table::WorkArea* w = current();
  if (!w) return false;
  if (rt::isEmpty(run.lBiz)) {
    if (!w->eof() && num(*w, "FMOZGAS") == run.nMozg && num(*w, "FKIRAKTAR") == run.nKiRakt &&
        num(*w, "FBERAKTAR") == run.nBeRakt && sameDate(w->fieldGet("FDATUM"), run.dDatum))
      return true;
    return run.bFolytat();
  }
  // A voucher number, "GY" vouchers too, prints its own lines only.
  return !w->eof() && trimmed(w->fieldGet("FBIZSZAM")) == trimmed(run.xKulcs);
}

void FNYOM(const Value& key, const Value& byVoucher, const Value& copy, const Value& voz) {
  VAB_PROC("FNYOM");
  VoucherRun run;
  run.xKulcs = key;
  run.lBiz = byVoucher;
  run.nPeldany = copy;
  run.lKeverek = on("LRAZUN");
  run.lAr = !found("FNINCSAR.TXT");
  run.lKeskenyAr = on("LKESKENYAR");
  const bool graphic = util::varValue("SMGrafic").logicalOr(false);

  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt"}) scope.declare(n);
  scope.declare("lPrinter", Value(true));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(on("LVOGAP") ? 3 : 4));

  if (found("DMERLEG.TXT") && !graphic) {
    if (rt::functionExists("KBeszallNyom")) {
      table::WorkArea* w = current();
      rt::callFunction("KBeszallNyom", {rt::isEmpty(byVoucher) ? key : (w ? w->fieldGet("FBIZSZAM") : Value())});
      return;
    }
    util::callOrSay("KBeszallNyom", {}, "KBeszallNyom");  // named as missing; the standard voucher prints
  }
  util::callIfExists("SETFORGPRSOR");
  run.Ossz = 0;
  if (on("LVOZOVE")) {
    util::callOrSay("FVOZNYOM", {key, byVoucher, voz}, "Bizonylat nyomtatás");
    return;
  }
  voucherPriceOwners(run);

  // The voucher is looked for before any output starts: a wrong number opens no print job.
  const Value forg = rt::publics::get("forg");
  Value save, area;
  if (!TableDesc::isDescriptor(forg) || !DBSET(forg, save, Value(1), &area)) return;
  AreaBack back(save);
  back.armed = true;
  run.aSave = save;
  run.nArea = static_cast<int>(area.numberOr(0));
  back.area = run.nArea;
  table::WorkArea* w = current();
  if (!w || !seekVoucher(run, *w)) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Hibás bizonylatszám !")});
    return;
  }
  const uint32_t first = w->recNo();

  VoucherOutput out(graphic);
  if (!out.start()) return;
  run.nSorLap = util::callIfExists("SORPERLAP").numberOr(60) - 2;
  voucherPriceFiles(run);
  table::workAreas().select(run.nArea);
  run.nKiegysarPos = w->fieldPos("FKIEGYSAR");
  voucherPriceChoice(run);
  run.lFoTetel = !rt::isEmpty(run.lBiz) && on("LFOTETEL") && trimmed(run.xKulcs).starts_with("B");

  table::workAreas().select(run.nArea);
  run.nGyariszamPos = w->fieldPos("FGYARISZAM");
  const bool hadRelations = !w->relations().empty();
  const Value agtor = rt::publics::get("agtor");
  const int agtorArea = TableDesc::isDescriptor(agtor) ? table::workAreas().areaOf(TableDesc(agtor).alias()) : 0;
  if (agtorArea > 0) {
    w->clearRelations();
    w->addRelation(agtorArea, "FCIKK");
  }
  {
    const int pos = w->fieldPos("FMENNY");
    const auto def = pos > 0 ? w->structure()[static_cast<size_t>(pos - 1)] : table::FieldDef{"FMENNY", 'N', 10, 2};
    run.cMennyPic = def.dec > 0 ? std::string(static_cast<size_t>(def.len - def.dec - 1), '9') + "." +
                                      std::string(static_cast<size_t>(def.dec), '9')
                                : std::string(static_cast<size_t>(def.len), '9');
  }

  w->goTo(first);
  run.nMozg = num(*w, "FMOZGAS");
  run.nKiRakt = num(*w, "FKIRAKTAR");
  run.nBeRakt = num(*w, "FBERAKTAR");
  run.dDatum = w->fieldGet("FDATUM");
  if (!rt::isEmpty(run.lBiz)) run.lGy = trimmed(w->fieldGet("FBIZSZAM")).starts_with("GY");
  run.lKeverek = run.lKeverek && num(*w, "FMOZGAS") == 6;
  if (run.lKeverek) {
    run.bFolytat = [&run] {
      table::WorkArea* c = current();
      return c && !c->eof() && num(*c, "FMOZGAS") == 5 && sameDate(c->fieldGet("FDATUM"), run.dDatum);
    };
  }
  run.cMozgTip = std::string(rt::alltrim(
      lookup::KODKIF(util::varValue("mozgas"), Value(run.nMozg), Value(3), Value(false)).stringOr("")));
  table::workAreas().select(run.nArea);
  const int nCopy = static_cast<int>(run.nPeldany.numberOr(0));
  if (nCopy >= 1 && nCopy <= 5) {
    std::string label = kCopyNames[nCopy - 1];
    if (nCopy != 3) label += " példánya";
    R_SAY(0, 55, Value(label));
  }
  voucherPageHeader(run);
  if (on("ZAVOBUMED")) voucherMerge(run);
  table::workAreas().select(run.nArea);
  while (voucherContinues(run)) {
    voucherItem(run);
    table::workAreas().select(run.nArea);
  }
  voucherClosingRule(run);
  if (R_P_ROW().numberOr(0) > run.nSorLap) {
    if (trimmed(w->fieldGet("FBIZSZAM")) != trimmed(run.xKulcs)) w->skip(-1);
    voucherPageHeader(run);
  }
  voucherTotals(run);
  voucherClosingText(run);
  out.finish();
  table::workAreas().select(run.nArea);
  if (agtorArea > 0 && !hadRelations) w->clearRelations();
  if (!rt::isEmpty(run.lBiz)) {
    const int unique = voucherOrder(*w, false);
    w->setOrder(unique > 0 ? unique : 1);
  }
}

void FORGNYOM(const Value& key, const Value& byVoucher) {
  VAB_PROC("FORGNYOM");
  const bool work = found("SZLAWORK.DBF");
  const Value lBiz(!rt::isEmpty(byVoucher));
  if (key.isNil()) {
    // The movement list sits above the voucher (its F5 prints one): reached by name.
    rt::callFunction("FORG_LST", {Value(0), Value(4), lBiz});
    return;
  }
  if (work) {
    if (rt::functionExists("FNyom1")) {
      rt::callFunction("FNyom1", {key, lBiz});
      return;
    }
    util::callOrSay("FNyom1", {}, "FNyom1");  // named as missing; the standard voucher prints
  }
  if (on("LVOGAP")) {
    for (int n = 1; n <= 5; ++n) FNYOM(key, lBiz.logicalOr(false) ? lBiz : Value(), Value(n));
    return;
  }
  FNYOM(key, lBiz.logicalOr(false) ? lBiz : Value());
}

VAB_REGISTER(stock_movement_voucher) {
  rt::registerEntryPoint("FORGNYOM", [](rt::Args a) {
    FORGNYOM(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("FNYOM", [](rt::Args a) {
    FNYOM(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
}

}  // namespace vab::stock
