// KAMATTER: the late-payment interest note to one partner: per invoice its number and dates and
// one line per late payment (date, days late, amount, interest, the rate periods), as the
// late-payment interest gives them, then the total when every line is in the note's currency.
// The note only reads.
#include <algorithm>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/letter_run.h"
#include "reports/correspondence/letters.h"
#include "util/byname.h"

namespace vab::reports::letters {

using rt::Value;
using util::callIfExists;

namespace {

std::string keyText(const Value& v) {
  if (v.isString()) return std::string(rt::rtrim(v.asString()));
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 6);
  return {};
}

std::string currencyOf(table::WorkArea& h) {
  const int pos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
  if (pos <= 0 || pos > h.fieldCount()) return {};
  return h.fieldGet(pos).stringOr("");
}

// The last print row of a graphic page from "KAMATERS.TXT"; 0 when absent or not a number.
double rowLimitFile() {
  const std::string found = FILEPATH("KAMATERS.TXT");
  std::string real, text;
  if (found.empty() || !rt::tryResolvePath(rt::taskDataDir(), found, real) || !rt::readFile(real, text)) return 0;
  const size_t nl = text.find_first_of("\r\n");
  return rt::parseNumber(std::string(rt::alltrim(text.substr(0, nl))));
}

std::vector<std::string> periods(const std::string& text) {
  std::vector<std::string> out;
  if (rt::alltrim(text).empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t semi = text.find(';', start);
    out.emplace_back(rt::alltrim(std::string_view(text).substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

Value item(const Value& line, size_t i) {
  if (!line.isArray() || line.asArray()->size() < i) return Value();
  return line.asArray()->at(static_cast<int64_t>(i));
}

}  // namespace

void KAMATTER(const Value& work, const Value& rowArg, const Value& partner, Value& direct, Value& pdf, Value& dir) {
  if (!routinesThere({{"MEMKIIR", "A levélminta nyomtatása (MEMKIIR)"},
                      {"TAG1", "Az összegek szövege (TAG1)"},
                      {"PARTCIM", "A partner címe (PARTCIM)"},
                      {"KKAMAT", "A késedelmi kamat számítása (KKAMAT)"},
                      {"KORRFH", "A fizetési határidő munkanapra igazítása (KORRFH)"}}))
    return;
  table::WorkArea* wt = table::workAreas().area(static_cast<int>(work.numberOr(0)));
  table::WorkArea* h = table::workAreas().currentArea();
  if (!wt || !h || wt == h) return;
  CallerState caller(work, rowArg);
  const int headArea = caller.headerArea();
  rt::PrivateScope scope;
  scope.declare("cPartner");
  scope.declare("cPartCim");
  declareJobVariables(scope, "KAMATERP.TXT");
  const double L = numberVar("K_POS", 5);
  std::string head = "KAMATERL.TXT";

  table::workAreas().select(caller.workArea());
  if (rowArg.isNumeric() && rowArg.asNumber() > 0) wt->goTo(static_cast<uint32_t>(rowArg.asNumber()));
  const std::string key = keyText(wt->fieldGet(2));
  const std::string name = partnerName(partner);
  rt::assignVar("cPartner", Value(name));
  rt::assignVar("cPartCim", Value(partnerAddress(partner)));
  const std::string noteCurrency = currencyOf(*h);
  const std::string noteCode(rt::alltrim(noteCurrency));
  int language = 0;
  if (!noteCode.empty() && noteCode != "HUF") {
    language = askLanguage(name);
    if (language == 0) return;
    head = "KAMATER" + std::to_string(language) + ".TXT";
  }

  LetterJob job(scope);
  if (!job.open(direct, pdf)) return;
  double limit = 60;
  if (job.graphic()) {
    const double fromFile = rowLimitFile();
    limit = fromFile != 0 ? fromFile : G_SOR_LAP() - 5;
  }
  PRINTCODES(PR_V(2));
  auto topRow = [] { return std::max(0.0, numberVar("K_ROW") - 1); };

  table::workAreas().select(caller.workArea());
  if (!templateFound(head).empty()) {
    say(topRow(), numberVar("K_POS", 5), Value(""));
    printTemplate(head, false, L);
  }

  auto pageBreak = [&] {
    job.nextPage();
    if (job.graphic()) {
      say(topRow(), numberVar("K_POS", 5) + 80, Value(rt::padl(std::to_string(job.page()), 3) + ".lap"));
      PRINTCODES(PR_V(6));
    }
  };

  double total = 0, interestCol = -1;
  bool oneCurrency = true;
  while (!wt->eof() && keyText(wt->fieldGet(2)) == key) {
    const auto rec = static_cast<uint32_t>(wt->fieldGet(1).numberOr(0));
    table::workAreas().select(headArea);
    h->goTo(rec);
    if (!h->eof()) {
      if (row() > limit) pageBreak();
      const Value lines = callIfExists("KKAMAT", {Value(true)});
      const double r = row() + 2;
      say(r, L + 1, h->fieldGet(1));
      say(r, L + 12, h->fieldGet(3));
      say(r, L + 24, callIfExists("KORRFH", {h->fieldGet(4)}));
      const std::string currency = currencyOf(*h);
      const size_t n = lines.isArray() ? lines.asArray()->size() : 0;
      for (size_t i = 1; i <= n; ++i) {
        const Value& line = lines.asArray()->at(static_cast<int64_t>(i));
        const double at = row();
        say(at, L + 36, item(line, 1));
        say(at, col(), item(line, 2), Value("999999"));
        say(at, col(), Value(tag1(item(line, 3).numberOr(0))));
        interestCol = col();
        const double interest = item(line, 4).numberOr(0);
        say(at, interestCol, Value(tag1(interest)));
        if (i == 1) say(at, col() + 2, Value(currency));
        for (const std::string& p : periods(item(line, 5).stringOr(""))) say(row() + 1, L + 36, Value(p));
        if (i < n) say(row() + 1, L + 36, Value(""));
        total += interest;
        if (rt::alltrim(currency) != noteCode) oneCurrency = false;
        if (row() > limit) pageBreak();
      }
    }
    table::workAreas().select(caller.workArea());
    wt->skip(1);
  }

  if (oneCurrency) {
    if (interestCol < 0) interestCol = L + (util::varValue("lEv2000").logicalOr(false) ? 64 : 62);
    const double r = row() + 1;
    if (job.graphic()) {
      RVONAL(Value(2), 12, r, Value::number(interestCol + 2));
      say(r, interestCol, Value(""));
    } else {
      say(r, interestCol + 2, Value(std::string("────────────")));
    }
    say(r + 1, interestCol, Value(tag1(total)));
    say(r + 1, col() + 2, Value(noteCurrency));
  }
  say(row() + 3, L, Value(util::varValue("FelhSzekh").stringOr("") + ", " + rt::dtoc(rt::clock::today())));
  say(row() + 3, L, Value(" "));

  table::workAreas().select(caller.workArea());
  const std::string tail = language == 0 ? std::string("FIZFELA.TXT") : "FIZFELA" + std::to_string(language) + ".TXT";
  if (!templateFound(tail).empty()) printTemplate(tail, true, L);

  caller.dateFormatBack();
  job.closeLastPage(L);
  if (!job.graphic()) PRINTCODES(PR_V(1));
  job.finish(letterPdfName("K_", partner, partnerShortName(partner)), false, direct, dir);
}

VAB_REGISTER(reports_interest_note) {
  registerPartnerLetter("KAMATTER", &KAMATTER);
}

}  // namespace vab::reports::letters
