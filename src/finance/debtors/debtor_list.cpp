// The debtor list's questions and selection. The criteria that the selection form left in its
// private variables become rows of aFelt over a field list of the sales invoice header, the
// query engine copies the record numbers of the open invoices that meet them into a work table,
// and the browse shows the headers through it. The header table is opened shared and only read;
// its title, the hot keys, the deleted-record setting and the path list are given back however
// the run ends, and the work tables are erased.
#include "finance/debtors/debtor_list.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/debtors/debtor_run.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using lookup::common::block;

namespace detail {

Value headerField(int area, int n) {
  table::WorkArea* w = table::workAreas().area(area);
  if (!w || w->eof() || n < 1 || n > w->fieldCount()) return {};
  return w->fieldGet(n);
}

std::string partnerKey(int headerArea) {
  const int was = table::workAreas().current();
  // The blank header of an empty table (an index built over it) has payer 0.
  Value code = headerField(headerArea, 6);
  if (!code.isNumeric()) code = Value(0);
  const Value name = lookup::KODKIF(rt::publics::get("partner"), code, Value(3), Value(false));
  table::workAreas().select(was);
  std::string key = name.isString() ? name.asString() : std::string();
  // Short names are as wide as the partner table's field; the code follows in a fixed width.
  return rt::padr(key, 40) + rt::padl(rt::fixedText(code.numberOr(0), 0), 10);
}

uint32_t rowRecord(int workArea) {
  table::WorkArea* w = table::workAreas().area(workArea);
  if (!w || w->eof() || w->fieldCount() < 1) return 0;
  return static_cast<uint32_t>(std::max(0.0, w->fieldGet(1).numberOr(0)));
}

}  // namespace detail

using detail::headerField;

std::string noticeLevelFlag(const std::string& mark, const std::string& level) {
  // The level of a notice mark stands at position 12; a blank mark, and "Ügyvédnél" in the
  // wider field, have a blank there.
  const std::string at = std::string(rt::substr(rt::padr(mark, 12), 12, 1));
  const std::string l = level.empty() ? std::string(" ") : level.substr(0, 1);
  const bool listed = l == " " || (l == "E" && at == " ") || (l == "M" && at == "1") || (l == "T" && at == "2");
  return listed ? "1" : "0";
}

long daysLate(rt::Date due, rt::Date today) {
  if (due.empty() || today.empty()) return 0;
  return static_cast<long>(today.julian() - due.julian());
}

namespace {

constexpr double kNoUpperBound = 999999999;

using util::arr;
using rt::text;
bool beginsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
std::string tri(const char* hu, const char* de, const char* en) { return R_NYELV(hu, de, en); }
Value var(std::string_view name) { return util::varValue(name); }

// A question answered with "I", "J" or "Y" counts as yes; Esc (blank) as no.
bool yes(const std::string& question, const Value& buttons = {}, const char* letters = "IN") {
  const std::string a = rt::upper(text(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), buttons, Value(letters)})));
  return !a.empty() && std::string("IJY").find(a[0]) != std::string::npos;
}
std::string answer(const std::string& question, const char* buttons, const char* letters) {
  return rt::upper(text(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(buttons), Value(letters)})));
}

bool directoryHasCeg() {
  std::string dir = rt::taskDataDir();
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  const size_t cut = dir.find_last_of("/\\");
  return rt::upper(cut == std::string::npos ? dir : dir.substr(cut + 1)).find("CEG") != std::string::npos;
}

Value computed(const std::string& heading, std::function<Value()> fn, const char* type, std::string src) {
  return arr({Value(heading), block(std::move(fn), std::move(src)), Value(type)});
}

std::string timeName() {
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  return name;
}

// The name of a code in a code table (field 2), trailing blanks cut.
std::string codeName(const char* table, const Value& code) {
  const Value desc = rt::publics::get(table);
  if (!TableDesc::isDescriptor(desc) || rt::isEmpty(code)) return {};
  const int was = table::workAreas().current();
  const Value name = lookup::KODKIF(desc, code, Value(2), Value(false));
  table::workAreas().select(was);
  return std::string(rt::rtrim(text(name)));
}

// What the run took, given back on every way out.
struct ListFrame {
  bool hid;
  Value savedPath;
  std::string workDrive;
  Value keys;
  bool keysSaved = false;
  std::string workName;
  Value workArea;
  int back;
  ListFrame() : hid(rt::currentTask().settings.deleted), back(table::workAreas().current()) {
    rt::currentTask().settings.deleted = true;
    workDrive = RDRIVEGEN(savedPath);
  }
  ~ListFrame() {
    if (workArea.isNumeric()) WORKDEL(Value(workName), workArea);
    if (keysSaved) callIfExists("RESTSETK", {keys});
    rt::currentTask().settings.deleted = hid;
    if (!workDrive.empty() && savedPath.isArray()) callIfExists("SETPATH", {savedPath});
    table::workAreas().select(back);
  }
};

}  // namespace

void ADOS_LEV(const Value& titleArg, const Value& code, const Value& category, const Value& automaticArg) {
  const Value szlafej = rt::publics::get("szlafej");
  if (!TableDesc::isDescriptor(szlafej)) {
    lookup::common::say(tri("A számlák táblája nincs meg !", "Die Rechnungstabelle fehlt !", "The invoice table is missing !"));
    return;
  }
  detail::DebtorRun run;
  run.automatic = !rt::isEmpty(automaticArg);
  run.withCode = !rt::isEmpty(code);
  run.title = text(titleArg);
  // 1. Deleted records hidden, the work drive on the path list, the run's private variables.
  ListFrame frame;
  rt::PrivateScope scope;
  Value& aSor = scope.declare("aSor", arr({Value("17")}));
  scope.declare("cID1");
  scope.declare("DBFile1");
  scope.declare("nWork1");
  if (run.automatic) scope.declare("SLFajta");
  const rt::Date today = rt::clock::today();
  const std::string firm = FELHNEV();
  const bool lvogap = util::logicalIfExists("LVOGAP", {}, false);
  const bool bube = util::logicalIfExists("BUBE", {}, false);

  // 2. Only overdue invoices; the date basis.
  bool byCompletion = false;
  if (run.automatic) {
    run.onlyOverdue = true;
  } else {
    run.onlyOverdue = yes(tri("Csak a lejárt határidejű, ki nem egyenlített számlákat listázza ?",
                              "Nur die unbezahlte Rechnungen über Zahlungsfrist listen ?", "List only overdue unpayed invoices ?"));
    if (directoryHasCeg() || VANFILE("ADOS_SEL.TXT"))
      byCompletion = answer("Teljesítési dátum vagy fizetési határidő szerint szelektál ?", "Teljesítés dátuma/Fizetési határidő", "TF") == "T";
  }

  // 3. The header table, its field list; cash invoices never.
  if (!DBSELECT(szlafej, Value(false), Value(1))) return;
  const int head = table::workAreas().current();
  run.headerArea = head;
  std::vector<Value> fields;
  for (int i = 1; i <= 23; ++i) fields.emplace_back(i);
  Value aFelt = var("aFelt");
  if (!aFelt.isArray()) aFelt = Value::array();
  rt::Array& felt = *aFelt.asArray();
  auto row = [&felt](size_t n) -> rt::Array& {
    while (felt.size() < n) felt.items.push_back(arr({Value(), Value()}));
    Value& r = felt.at(static_cast<int64_t>(n));
    if (!r.isArray()) r = arr({Value(), Value()});
    while (r.asArray()->size() < 2) r.asArray()->items.emplace_back();
    return *r.asArray();
  };
  auto setRow = [&row](size_t n, Value from, Value to) {
    rt::Array& r = row(n);
    r.at(1) = std::move(from);
    r.at(2) = std::move(to);
  };
  auto append = [&](Value field, Value from, Value to) {
    fields.push_back(std::move(field));
    setRow(fields.size(), std::move(from), std::move(to));
  };
  row(23);
  fields[9] = computed("KP", [] { return callIfExists("KSZNEMKP"); }, "C", "{||KSZNEMKP()}");
  setRow(10, Value("1"), Value());

  // 4. Dates, states, partners, days late, the paying partner's name.
  const Value dAlsD = var("dAlsD"), dFelsD = var("dFelsD");
  const Value from = dAlsD.isDate() && !dAlsD.asDate().empty() ? dAlsD : Value(today - 3000);
  const Value to = dFelsD.isDate() && !dFelsD.asDate().empty() ? dFelsD : Value(run.onlyOverdue ? today : today + 120);
  setRow(byCompletion ? 2 : 4, from, to);
  setRow(13, Value(1), Value(5));
  setRow(6, var("PartTol"), var("PartIg"));
  const double also = var("also").numberOr(0), felso = var("felso").numberOr(0);
  // Without a most-days bound every overdue invoice counts, however late: days late are the
  // plain difference, never cut to four digits.
  setRow(16, Value::number(std::max(also, 1.0)), Value::number(felso != 0 ? felso : kNoUpperBound));
  fields[15] = computed(tri("Késés;(nap)", "Spät;(Tage)", "Late;(days)"), [head, today] {
    const Value due = headerField(head, 4);
    return Value(static_cast<double>(daysLate(due.isDate() ? due.asDate() : rt::Date(), today)), 0);
  }, "N", "{||Date()-FIZHAT}");
  fields[16] = computed(tri("Fizető", "Zahler", "Payer"), [head] { return Value(detail::partnerKey(head)); }, "C",
                        "{||KODKIF(partner,FIZETOKOD,3,.F.)+Str(FIZETOKOD,10)}");

  // 5. Credit notes.
  const bool noCredit = run.automatic ||
                        !yes(tri("A jóváíró számlákat is listázza ?", "Gutschrifte auch listen ?", "List credit notes as well ?"));
  auto selection = [head](bool creditTest, bool zeroTest) {
    return [head, creditTest, zeroTest] {
      table::WorkArea* w = table::workAreas().area(head);
      if (!w || w->eof() || w->deleted()) return Value("0");
      const Value due = w->fieldGet(4);
      if (!due.isDate() || due.asDate().empty()) return Value("0");
      if (creditTest && beginsWith(text(w->fieldGet(7)), "Jóváírás")) return Value("0");
      if (zeroTest && w->fieldGet(12).numberOr(0) == 0) return Value("0");
      return Value("1");
    };
  };
  fields[17] = computed("Szelekció", selection(noCredit, true), "C", "{||SZLASZEL()}");
  if (noCredit) run.extension += rt::chr(255) + tri("Jóváírások nélkül", "Ohne Gutschrifte", "Without credit notes");

  // 6. Interest columns.
  run.interest = run.onlyOverdue && util::logicalIfExists("KKAMATIS", {}, false);
  setRow(18, Value("1"), Value());

  // 7. Currency.
  const Value cDevNem = var("cDevNem");
  const Value lForint = var("lForint");
  if (!rt::isEmpty(cDevNem)) {
    setRow(19, cDevNem, Value());
    run.extension += rt::chr(255) + tri("Devizanem: ", "Währung: ", "Currency: ") + text(cDevNem);
  } else if (lForint.isLogical()) {
    const bool forint = lForint.asLogical();
    run.extension += rt::chr(255) + std::string(forint ? "Forintos" : "Nem forintos");
    setRow(19, Value(forint ? "I" : "N"), Value());
    fields[18] = computed("Forintos", [] { return callIfExists("SZLAFORINT"); }, "C", "{||SZLAFORINT()}");
  }

  // 8. The notice level.
  run.level = text(var("cElso"));
  if (run.level.empty()) run.level = " ";
  fields[14] = computed("Felszólítás", [head, level = run.level] {
    return Value(noticeLevelFlag(text(headerField(head, 8)), level));
  }, "C", "{||FELSZSZEL()}");
  setRow(15, Value("1"), Value());

  // 9. The business line by code.
  const Value b1 = var("nUzletagB1"), b2 = var("nUzletagB2");
  if (b1.isNumeric()) {
    table::WorkArea* h = table::workAreas().area(head);
    const int pos = h ? h->fieldPos("SZFUZLAG") : 0;
    if (pos > 0) append(Value(pos), b1, b2);
    if (b1.asNumber() != 0) {
      std::string t = "Üzletág : " + codeName("uzletag", b1);
      if (!rt::isEmpty(b2)) t += " - " + codeName("uzletag", b2);
      run.extension += rt::chr(255) + t;
    }
  }

  // 10. Bank items: credit notes and zero amounts listed too.
  run.withBank = yes("Jóváíró számlákat és banki tételeket is kér ?");
  if (run.withBank) fields[17] = computed("Szelekció", selection(false, false), "C", "{||SZLASZEL(.T.)}");

  // 11. The business line by the letter of the invoice number.
  if (b1.isString() && !rt::isEmpty(b1)) {
    setRow(23, b1, Value());
    fields[22] = computed("Üzletág", [head] { return Value(std::string(rt::substr(rt::padr(text(headerField(head, 1)), 10), 5, 1))); }, "C",
                          "{||SubStr(SZAMLSZAM,5,1)}");
    run.extension += rt::chr(255) + "Üzletág : " + b1.asString();
  }

  // 12. The reference number.
  if (directoryHasCeg()) run.withReference = yes("A hivatkozási számot is kéri a listára ?");

  // 13. Invoice numbers.
  const std::string first = text(var("cSzlaKezd")), last = text(var("cSzlaVeg"));
  if (!rt::isEmpty(Value(first)) || !rt::isEmpty(Value(last))) {
    setRow(1, Value(first), Value(last));
    run.extension += rt::chr(255) + "Számlaszám: " + std::string(rt::rtrim(first)) + " - " + std::string(rt::rtrim(last));
  }

  // 14, 15. Foreign currency.
  const bool export_ = var("lAgExport").logicalOr(false);
  if (rt::varExists("SZ_DEVIZAS")) rt::assignVar("SZ_DEVIZAS", Value(export_));
  if (lvogap || (export_ && rt::isEmpty(var("PartTol"))) || (lForint.isLogical() && !lForint.asLogical())) {
    const int nPos = var("lEv2000").logicalOr(true) ? 5 : 3;
    if (lvogap) {
      append(computed("Kamat/Sima", [head, nPos] {
        return Value(rt::substr(rt::padr(text(headerField(head, 1)), 10), nPos, 1) == "0" ? "K" : "S");
      }, "C", "{||IIf(SubStr(SZAMLSZAM,nPos,1)=='0','K','S')}"), Value("S"), Value("S"));
    }
    int circle = 3;
    if (!run.automatic) {
      const Value spec = arr({Value(8), Value(23), Value(16), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
      const Value entries = arr({arr({Value(tri("Belföld", "Inland", "Inland"))}), arr({Value("Export")}),
                                 arr({Value(tri("Mind", "Alle", "All"))})});
      const std::string suffix = tri(" számlák", " Rechnungen", " invoices");
      const Value texts = arr({Value(tri("Belföldi", "Inland", "Inland") + suffix), Value("Export" + suffix),
                               Value(tri("Belföldi és export", "Inland und Export", "Inland and export") + suffix +
                                     tri(" együttesen", " insgesamt", " together"))});
      circle = static_cast<int>(callOrSay("BOXMENU", {entries, texts, Value(tri("Számlák köre", "Rechnungskreis", "Invoice circle")),
                                                      Value(circle), spec, Value(2)},
                                          "A választódoboz (BOXMENU)")
                                    .numberOr(0));
      callIfExists("ABLAKZAR");
    }
    if (circle == 1 || circle == 2) {
      const char* bx = circle == 1 ? "B" : "E";
      append(computed("Belföld/Export", [head] {
        return Value(partners::BELFOLDI(Value(partners::ORSZPOS()), headerField(head, 6)) ? "B" : "E");
      }, "C", "{||IIf(BELFOLDI(ORSZPOS(),FIZETOKOD),'B','E')}"), Value(bx), Value(bx));
    }
    if (lvogap && circle == 2) {
      append(Value(29), Value(), Value());
      run.exportColumn = true;
      if (yes("Export számlaszám szerinti rendezettséget kér ?")) aSor = arr({Value(std::to_string(fields.size()))});
    }
    run.currencyColumns = true;
    if (lvogap)
      append(computed("Ert/K.Kamat", [] { return callIfExists("SzKKamat"); }, "C", "{||SzKKamat()}"), Value("E"), Value("E"));
  }

  // 16. The partner category.
  const Value katTol = var("cKatTol"), katIg = var("cKatIg");
  if (category.logicalOr(false) || !rt::isEmpty(katTol)) {
    append(computed(tri("Kat.", "Kat.", "Cat."), [head] {
      const int was = table::workAreas().current();
      const Value k = lookup::KODKIF(rt::publics::get("partner"), headerField(head, 6), Value(13), Value(false));
      table::workAreas().select(was);
      return k;
    }, "C", "{||KODKIF(partner,FIZETOKOD,13,.F.)}"), katTol, katIg);
  }

  // 17. The sort questions of two installations.
  if (beginsWith(firm, "ZUF") && answer("Rendezettség", "Vevő/Fizetési határidő", "VF") == "F") aSor = arr({Value("4")});
  if (util::logicalIfExists("MEDUMEZ", {}, false) && answer("Rendezettség", "Vevő/Kirend. kód", "VK") == "K") aSor = arr({Value("23")});

  // 18. The ledger account of the B.U.B.E. installation.
  const Value cFokszam = var("cFokszam");
  if (bube && !rt::isEmpty(cFokszam)) {
    append(computed("Foksz", [cFokszam] { return callIfExists("KSzFokszVan", {cFokszam}); }, "C", "{||KSzFokszVan(cFokszam)}"),
           cFokszam, cFokszam);
    run.extension += rt::chr(255) + "Főkönyvi karton: " + codeName("foksz", cFokszam);
  }

  // 19-21. The title in the task's view of the header table, the hot keys.
  const Value fieldList = arr(fields);
  run.sortText = text(callIfExists("GLEVSORT", {szlafej, fieldList, aSor}));
  if (run.onlyOverdue) run.title += tri(", fizetési felszólítások", ", Zahlungsaufforderungen", ", Payment notices");
  else row(16).at(1) = Value(-1111);
  DescView view(szlafej);
  view.setTitle(run.title + run.sortText);
  run.header = view.value();
  frame.keys = callIfExists("SAVSETK");
  frame.keysSaved = true;

  // 22. The query.
  frame.workName = timeName();
  table::workAreas().select(head);
  std::vector<Value> args{aSor, aFelt, Value(frame.workName), fieldList};
  Value area = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(args)))
                                                : callOrSay("TEMPLSTGEN", {}, "A leválogatás (TEMPLSTGEN)");
  frame.workName = text(args[2]);
  if (area.isNumeric() && static_cast<int>(area.asNumber()) != head) frame.workArea = area;
  table::WorkArea* work = frame.workArea.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
  // 23. Nothing selected.
  if (!work || work->lastRec() == 0) {
    callIfExists("MMG", {Value(2)});
    return;
  }
  // 24. The browse.
  run.workArea = work->number();
  run.dFelsD = dFelsD;
  table::workAreas().select(head);
  detail::browseDebtors(run);
  // 25. ListFrame and the view give the rest back.
}

VAB_REGISTER(finance_debtors_list) {
  rt::registerFunction("ADOS_LEV", [](rt::Args a) { return ADOS_LEV(a[1], a[2], a[3], a[4]), Value(); }, 0, 4);
}

}  // namespace vab::finance::debtors
