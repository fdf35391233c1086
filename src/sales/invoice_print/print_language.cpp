#include "sales/invoice_print/print_language.h"

#include <mutex>
#include <optional>
#include <vector>

#include "app/start/program.h"
#include "db/access/access.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

// The installation that also prints in Russian (its firm name begins with this code).
constexpr std::string_view kRussianFirm = "RUSZKI";
constexpr std::string_view kLetters = "MNAO";

std::mutex gMutex;
std::optional<bool> gAskAlways;  // "NYELVKRD.TXT" is there
std::optional<int> gTaxPos;

bool askAlways() {
  {
    std::lock_guard lock(gMutex);
    if (gAskAlways) return *gAskAlways;
  }
  const bool on = VANFILE("NYELVKRD.TXT");
  std::lock_guard lock(gMutex);
  if (!gAskAlways) gAskAlways = on;
  return *gAskAlways;
}

std::vector<std::string> languageEntries(const Value& extra) {
  std::vector<std::string> e{util::pick3("Magyar", "Ungarisch", "Hungarian"), util::pick3("Német", "Deutsch", "German"),
                             util::pick3("Angol", "Englisch", "English")};
  if (PROGNEV() == "VAB" && firmBegins(kRussianFirm)) e.emplace_back("Orosz");
  for (char c : extra.stringOr("")) {
    if (c == 'O') e.push_back(util::pick3("Olasz", "Italianisch", "Italian"));
    else if (c == 'F') e.push_back(util::pick3("Francia", "Französisch", "French"));
  }
  return e;
}

}  // namespace

std::string NYELVVAL(const Value& extra, Value& number, const Value& title) {
  VAB_PROC("NYELVVAL");
  const std::vector<std::string> entries = languageEntries(extra);
  const bool ask = askAlways();
  int choice = 0;
  if (number.isNumeric() && number.asNumber() > 0 && !ask) {
    choice = static_cast<int>(number.asNumber());
  } else {
    std::vector<Value> items, help;
    for (const auto& e : entries) {
      items.push_back(Value::array({Value(e)}));
      help.push_back(Value(e + " nyelven"));
    }
    const std::string caption = title.isString() && !rt::isEmpty(title) ? std::string(rt::rtrim(title.asString()))
                                                                         : util::pick3("Nyelvezet", "Sprache", "Language");
    // Push buttons from row 6, column 20; BOXMENU widens the box where the captions need it.
    const Value spec = Value::array({Value(6), Value(20), Value(16), Value(57), Value(), Value(true), Value(3), Value(1), Value(-1)});
    choice = static_cast<int>(util::callIfExists("BOXMENU", {Value::array(std::move(items)), Value::array(std::move(help)),
                                                             Value(caption), Value(1), spec})
                                  .numberOr(0));
    util::callIfExists("ABLAKZAR");
    if (choice < 0 || choice > static_cast<int>(entries.size())) choice = 0;
    number = Value(choice);
  }
  if (choice < 1) choice = 1;
  // Only four languages have a letter; an entry beyond them prints in Hungarian.
  return choice <= static_cast<int>(kLetters.size()) ? std::string(1, kLetters[static_cast<size_t>(choice - 1)]) : "M";
}

int ADOSZPOS() {
  {
    std::lock_guard lock(gMutex);
    if (gTaxPos) return *gTaxPos;
  }
  Value save;
  if (!DBSET(Value("partner"), save, Value(1))) return 0;
  int pos = 0;
  if (const table::WorkArea* w = table::workAreas().currentArea()) {
    pos = w->fieldPos("PADO");
    if (pos == 0) pos = w->fieldPos("PADOSZAM");
  }
  DBREST(save);
  std::lock_guard lock(gMutex);
  if (!gTaxPos) gTaxPos = pos;
  return *gTaxPos;
}

bool AFAFORMELL(const std::string& text) {
  // "ĆFA" is how the older Hungarian code page's "Á" reads in ours.
  const bool vatWord = text.find("ÁFA") != std::string::npos || text.find("ĆFA") != std::string::npos;
  return vatWord && text.find("ALAP:") != std::string::npos;
}

std::string AFAFORMMSG() {
  return util::callIfExists("RMESSAGEBOX",
                            {Value(), Value(),
                             Value("A főkőnyvi szám valószínűleg ÁFA karton !||Ebben az esetben a szöveg formátuma csak az "
                                   "alábbi lehet:|\"XX% ÁFA, Alap:YYYY\",|ahol XX az ÁFA kulcs, YYYY az ÁFA alap||Az "
                                   "adatmegadás jó (nem ÁFA karton) ?"),
                             Value("Javít"), Value("INJ")})
      .stringOr("");
}

std::string LTRSTR(const Value& n) { return LTRIMSTR(n); }

namespace print_language_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gAskAlways.reset();
  gTaxPos.reset();
}
}  // namespace print_language_detail

VAB_REGISTER(sales_print_language) {
  using rt::Args;
  rt::registerFunction("NYELVVAL", [](Args a) {
    Value number = a[2];
    const std::string letter = NYELVVAL(a[1], number, a[3]);
    if (a.count() >= 2) a.ref(2) = number;
    return Value(letter);
  }, 0, 3);
  rt::registerFunction("ADOSZPOS", [](Args) { return Value(ADOSZPOS()); }, 0, 0);
  rt::registerFunction("AFAFORMELL", [](Args a) { return Value(AFAFORMELL(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerFunction("AFAFORMMSG", [](Args) { return Value(AFAFORMMSG()); }, 0, 0);
  rt::registerFunction("LTRSTR", [](Args a) { return Value(LTRSTR(a[1])); }, 1, 1, true);
}

}  // namespace vab::sales
