// FIZFEL: the payment notice to one partner. Its head and tail come from templates, the table of
// the partner's invoices due for the level, their open amounts and total are printed here. The
// notice marks are written only once the output is made (the pages printed, the PDF file
// written, the characters sent): a preview left or a save cancelled leaves every invoice as it
// was. Each mark is written under its own record lock; an invoice that another station keeps is
// named and stays unmarked, the others are marked.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/debtors/reminders.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/letter_run.h"
#include "reports/correspondence/letters.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::reports::letters {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kMarkField = 8;

std::string keyText(const Value& v) {
  if (v.isString()) return std::string(rt::rtrim(v.asString()));
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 6);
  return {};
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

// The previous notice of the current header: its level (blank: none) and its day.
struct Previous {
  char level = ' ';
  rt::Date day;
};
Previous previousOf(table::WorkArea& h) {
  Previous p;
  const std::string mark = rt::padr(h.fieldGet(kMarkField).stringOr(""), 12);
  const std::string last(rt::utf8Mid(mark, 11, 1));
  p.level = last.size() == 1 ? last[0] : '?';
  if (p.level == ' ') return p;
  const rt::Date invoiceDay = dateOf(h.fieldGet(3));
  const rt::Date base = invoiceDay.empty() ? dateOf(h.fieldGet(4)) : invoiceDay;
  const std::string digits(rt::alltrim(rt::utf8Mid(mark, 5, 6)));
  p.day = base + static_cast<int64_t>(rt::parseNumber(digits));
  return p;
}

std::string currencyOf(table::WorkArea& h) {
  const int pos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  if (pos <= 0 || pos > h.fieldCount()) return {};
  return h.fieldGet(pos).stringOr("");
}

bool foreign(const std::string& currency) {
  const std::string c(rt::alltrim(currency));
  return !c.empty() && c != "HUF";
}

double amountOf(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  return rt::parseNumber(rt::strtran(std::string(rt::alltrim(v.stringOr(""))), ",", ""));
}

// Writes the notice mark of `level` into the invoice at record `rec` of area `h`, under its
// lock. False, with the invoice named, when the record stays locked by another.
bool markInvoice(int h, uint32_t rec, char level) {
  table::WorkArea* w = table::workAreas().area(h);
  if (!w) return false;
  table::workAreas().select(h);
  w->goTo(rec);
  if (w->eof()) return false;
  const std::string number(rt::rtrim(w->fieldGet(1).stringOr("")));
  if (!DB_IO(Value(h), DBIO_RLOCK)) {
    callIfExists("RMESSAGEBOX",
                 {Value(), Value(),
                  Value(R_NYELV("A(z) " + number + " számla felszólítási jele nem írható be: a rekordot más fogja.",
                                "Der Mahnvermerk der Rechnung " + number + " kann nicht geschrieben werden: der Satz ist gesperrt.",
                                "The reminder mark of invoice " + number + " cannot be written: the record is locked."))});
    return false;
  }
  const rt::Date invoiceDay = dateOf(w->fieldGet(3));
  const rt::Date base = invoiceDay.empty() ? dateOf(w->fieldGet(4)) : invoiceDay;
  w->fieldPut(kMarkField, Value(finance::debtors::noticeMark(w->fieldGet(kMarkField).stringOr(""), base, rt::clock::today(), level)));
  DB_IO(Value(h), DBIO_COMMIT);
  DB_IO(Value(h), DBIO_UNLOCK);
  return true;
}

}  // namespace

void FIZFEL(const Value& work, const Value& rowArg, const Value& partner, const Value& levelArg, Value& direct, Value& expected,
            Value& pdf, Value& dir) {
  {
    if (!routinesThere({{"MEMKIIR", "A levélminta nyomtatása (MEMKIIR)"},
                        {"TAG1", "Az összegek szövege (TAG1)"},
                        {"PARTCIM", "A partner címe (PARTCIM)"}}))
      return;
    table::WorkArea* wt = table::workAreas().area(static_cast<int>(work.numberOr(0)));
    table::WorkArea* h = table::workAreas().currentArea();
    if (!wt || !h || wt == h) return;
    CallerState caller(work, rowArg);
    const int headArea = caller.headerArea();
    std::vector<std::string> currencies;
    double openTotal = 0, interestTotal = 0;
    bool repeat = false;

    rt::PrivateScope scope;
    // 3. The expected interest, asked once a run.
    if (rt::functionExists("KKAMATIS")) {
      if (!expected.isLogical()) expected = Value(callIfExists("KKAMATIS").logicalOr(false));
    } else {
      expected = Value(false);
    }
    const bool withInterest = expected.logicalOr(false);
    std::string level = levelArg.stringOr("");
    if (level.empty() || level == " ") level = "1";
    const char levelChar = level[0];
    scope.declare("cPartner");
    scope.declare("cPartCim");
    scope.declare("nMaxSor");
    declareJobVariables(scope, "FIZFELSP.TXT");
    const double L = numberVar("K_POS", 5);
    std::string head = std::string("FIZFELS") + (level == "1" ? "Z" : level == "2" ? "5" : "A") + ".TXT";

    // 7. The partner and the currency of the list's current invoice.
    table::workAreas().select(caller.workArea());
    if (rowArg.isNumeric() && rowArg.asNumber() > 0) wt->goTo(static_cast<uint32_t>(rowArg.asNumber()));
    const std::string key = keyText(wt->fieldGet(2));
    const std::string name = partnerName(partner);
    rt::assignVar("cPartner", Value(name));
    rt::assignVar("cPartCim", Value(partnerAddress(partner)));
    int language = 0;
    if (foreign(currencyOf(*h))) {
      language = askLanguage(name);
      if (language == 0) return;
      if (level == "1") head = "FIZFELS" + std::to_string(language) + ".TXT";
      else if (level == "2") head = "FIZFELS" + std::to_string(language + 5) + ".TXT";
      else head = std::string("FIZFELS") + "ABCDE"[language] + ".TXT";
    }

    // 9.-11. The output.
    LetterJob job(scope);
    if (!job.open(direct, pdf)) return;
    if (rt::isEmpty(util::varValue("nMaxSor"))) rt::assignVar("nMaxSor", Value::number(job.graphic() ? G_SOR_LAP() - 5 : 60));
    auto topOfForm = [] { say(std::max(0.0, numberVar("K_ROW") - 1), numberVar("K_POS", 5), Value("")); };

    // 12.-13. The letterhead of the "Gak" variant.
    const bool gak = gakVariant(job.graphic());
    if (gak) {
      topOfForm();
      const double kp = numberVar("K_POS", 5);
      drawBitmap(std::string("gakibfej_") + (language == 0 ? "magy" : language == 2 ? "nem" : "ang") + ".bmp",
                 {kp, 0.5, kp + 125, 10}, {kp, 1, kp + 70, 9.5});
    }

    // 14. The head.
    table::workAreas().select(caller.workArea());
    if (!templateFound(head).empty()) {
      topOfForm();
      printTemplate(head, false, L);
    }
    const int extraPos = vogap() ? h->fieldPos("SZESZLASZ") : 0;

    // 16.-23. The invoices.
    struct Listed {
      uint32_t rec;
    };
    std::vector<Listed> listed;
    const rt::Date today = rt::clock::today();
    const bool everyInvoice = firmBegins("VOZOVE");
    double amountCol = -1;
    bool lastForeign = false;
    std::string lastCurrency;
    while (!wt->eof() && keyText(wt->fieldGet(2)) == key) {
      const auto rec = static_cast<uint32_t>(wt->fieldGet(1).numberOr(0));
      table::workAreas().select(headArea);
      h->goTo(rec);
      if (!h->eof()) {
        const Previous prev = previousOf(*h);
        const bool reminded = prev.level != ' ';
        if (reminded && prev.day == today && !repeat) {
          const std::string a = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A felszólítólevél nyomtatást megismétli ?"),
                                                             Value(), Value("IN")})
                                    .stringOr("");
          repeat = rt::upper(a) == "I";
        }
        const bool due = (level == "1" && !reminded) || ((level == "2" || level == "3") && reminded && prev.day < today) ||
                         repeat || everyInvoice;
        if (due) {
          const std::string currency = currencyOf(*h);
          const bool inCurrency = foreign(currency);
          const double r = row() + 2;
          std::string number(rt::rtrim(h->fieldGet(1).stringOr("")));
          if (extraPos > 0) {
            const std::string extra(rt::alltrim(h->fieldGet(extraPos).stringOr("")));
            if (!extra.empty()) number += "  " + extra;
          }
          if (rt::utf8Length(number) > 12) {
            PRINTCODES(PR_V(2) + PR_V(3) + PR_V(5));
            say(r, L / 2, Value(number));
            PRINTCODES(PR_V(1) + PR_V(4) + PR_V(6));
          } else {
            say(r, L, Value(number));
          }
          say(r, L + 13, h->fieldGet(3));
          say(r, L + 26, h->fieldGet(4));
          say(r, col(), Value(tag1(callIfExists("SZLA_OSSZ", {Value(inCurrency)}).numberOr(0))));
          const double open = amountOf(callIfExists("FIZET", {Value("K"), Value(inCurrency)}));
          amountCol = col();
          say(r, amountCol, Value(tag1(open)));
          say(r, col() + 2, Value(currency));
          openTotal = rt::money::add(openTotal, open);
          if (inCurrency && std::find(currencies.begin(), currencies.end(), currency) == currencies.end())
            currencies.push_back(currency);
          if (withInterest) interestTotal = rt::money::add(interestTotal, callIfExists("KKAMAT", {Value(), Value(true), Value(true)}).numberOr(0));
          lastForeign = inCurrency;
          lastCurrency = currency;
          listed.push_back({rec});
        }
      }
      if (row() >= numberVar("nMaxSor", 60)) {
        job.nextPage();
        topOfForm();
      }
      table::workAreas().select(caller.workArea());
      wt->skip(1);
    }

    // 24.-26. The totals and the place and date.
    if (listed.empty()) amountCol = L + 40;
    if (!(lastForeign && currencies.size() > 1)) {
      const double r = row() + 2;
      say(r, L + 26, Value(language == 0 ? "Hátralék összesen" : language == 2 ? "Zu Bezahlen Total" : "To be paid total"));
      say(r, amountCol, Value(tag1(openTotal)));
      if (lastForeign) say(r, col() + 2, Value(lastCurrency));
      if (withInterest) {
        say(r + 1, L + 26, Value("Várható kés.kamat min."));
        say(r + 1, amountCol, Value(tag1(interestTotal)));
      }
    }
    say(row() + 3, L, Value(util::varValue("FelhSzekh").stringOr("") + ", " + rt::dtoc(today)));
    say(row() + 3, L, Value(" "));

    // 27.-28. The tail and the signature.
    table::workAreas().select(caller.workArea());
    const std::string tail = language == 0 ? std::string("FIZFELA.TXT") : "FIZFELA" + std::to_string(language) + ".TXT";
    if (!templateFound(tail).empty()) printTemplate(tail, true, L);
    if (gak) {
      const double kp = numberVar("K_POS", 5), r = row();
      drawBitmap("gakalair.bmp", {kp + 46, r - 4, kp + 63, r}, {kp + 46, r - 4, kp + 63, r});
    }

    // Finishing: the output, then the marks.
    caller.dateFormatBack();
    job.closeLastPage(L);
    const std::string file = letterPdfName("F_", partner, partnerShortName(partner));
    const bool done = job.finish(file, gak, direct, dir);
    if (done)
      for (const Listed& l : listed) markInvoice(headArea, l.rec, levelChar);
  }
  // 7. The list shows the new marks.
  if (const Value b = callIfExists("GETKBROWS"); b.isObject()) b.asObject()->callMethod("RefreshAll", {});
}

VAB_REGISTER(reports_payment_reminder) {
  rt::registerFunction("FIZFEL", [](rt::Args a) {
    Value direct = a[5], expected = a[6], pdf = a[7], dir = a[8];
    FIZFEL(a[1], a[2], a[3], a[4], direct, expected, pdf, dir);
    if (a.count() >= 5) a.ref(5) = direct;
    if (a.count() >= 6) a.ref(6) = expected;
    if (a.count() >= 7) a.ref(7) = pdf;
    if (a.count() >= 8) a.ref(8) = dir;
    return Value();
  }, 0, 8);
}

}  // namespace vab::reports::letters
