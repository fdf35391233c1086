#include "sales/helpers/export_data.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "db/access/access.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/variants.h"
#include "sales/variants/captions.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr int kElements = 13;
constexpr size_t kWidth = 40;

const char* const kLabels[kElements] = {"Paritás      ", "Felrak.hely  ", "Csomagolás 1.", "Csomagolás 2.", "Csomagolás 3.",
                                         "Bank neve    ", "Bank id.neve ", "Bankszámlasz.", "Szállít.módja", "Rendszám     ",
                                         "Szerz.dátuma ", "Rendelkező   ", "Szerződésszám"};

bool fileThere(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(rt::resolveTaskPath(path), ec);
}

std::string fit(std::string_view s) { return rt::padr(rt::utf8Left(s, kWidth), kWidth); }

void readInto(const std::string& path, rt::Array& data) {
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath(path), text)) return;
  size_t start = 0;
  for (int i = 1; i <= kElements && start <= text.size(); ++i) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    data.at(i) = Value(fit(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::string fileText(const rt::Array& data) {
  std::string out;
  for (int i = 1; i <= kElements; ++i) {
    const Value& v = data.at(i);
    std::string line = v.isDate() ? (v.asDate().empty() ? std::string() : rt::dtoc(v.asDate())) : std::string(rt::rtrim(v.stringOr("")));
    if (i > 1) out += "\r\n";
    out += line;
  }
  return out;
}

void write(const std::string& path, const std::string& text) { rt::writeFileAtomic(rt::resolveTaskPath(path), text); }

// ---- printing the block ----

double privateNumber(const char* name) {
  Value v;
  return rt::findVar(name, v) ? v.numberOr(0) : 0;
}

double printRow() { return R_P_ROW().numberOr(0); }

// The printout's export data; NIL when it has none.
Value exportData() {
  Value v;
  return rt::findVar("aAdat", v) && v.isArray() ? v : Value();
}

std::string item(const Value& data, int n) {
  if (!data.isArray() || data.asArray()->size() < static_cast<size_t>(n)) return {};
  const Value& v = data.asArray()->at(n);
  return v.isString() ? v.asString() : DATATOSTR(v);
}

bool filled(const std::string& s) { return !rt::isEmpty(Value(s)); }

// One line below the last one printed.
void below(double col, const std::string& text) { R_SAY(printRow() + 1, col, Value(text)); }

// The firm's telephone and fax as the site record keeps them (one field): split at "fax".
std::pair<std::string, std::string> phoneAndFax(const std::string& both) {
  const std::string up = rt::upper(both);
  const size_t at = up.find("FAX");
  if (at == std::string::npos || at == 0) return {both, std::string()};
  std::string phone(rt::alltrim(both.substr(0, at)));
  while (!phone.empty() && (phone.back() == ',' || phone.back() == ';')) phone.pop_back();
  return {std::string(rt::alltrim(phone)), std::string(rt::alltrim(both.substr(at)))};
}

std::string siteField(int n) { return std::string(rt::alltrim(callIfExists("TELEPMEZO", {Value(n)}).stringOr(""))); }

}  // namespace

Value SZEGYEBBE(const Value& cNumber, const Value& cLang, const Value& cNote) {
  VAB_PROC("SZEGYEBBE");
  std::vector<Value> items(kElements, Value(std::string(kWidth, ' ')));
  const Value result = Value::array(items);
  rt::Array& data = *result.asArray();
  if (firmBegins("VAB-S") || VANFILE("EXPNBEK.TXT")) return result;

  const bool sutu = variantOn("SUTU");
  const bool perDocument = variantOn("LKATOZE") || sutu;
  const std::string folder = sutu ? "SZLASZOV\\" : "";
  const std::string number(rt::alltrim(DATATOSTR(cNumber)));
  const std::string lang(rt::alltrim(cLang.stringOr("")));
  const table::WorkArea* here = table::workAreas().currentArea();
  const bool invoice = here && rt::upper(here->alias()).starts_with("SZLA");

  std::string chosen = "EXPSZLA.TXT";  // its plain name: where it is looked for on the data path
  std::string chosenAt;                // the path it was read from, "" when not found
  std::string own;
  if (perDocument) {
    own = folder + (invoice ? "R" : "L") + (number.size() > 3 ? number.substr(3) : std::string()) + ".TXT";
    const std::string note(rt::alltrim(DATATOSTR(cNote)));
    if (fileThere(own)) {
      chosen = chosenAt = own;
    } else if (invoice && !note.empty() && rt::val(note).value > 2000000000) {
      const std::string delivery = folder + "L" + note.substr(3, 7) + ".TXT";
      if (fileThere(delivery)) chosen = chosenAt = delivery;
    }
    if (chosenAt.empty()) chosenAt = FILEPATH(chosen);
  } else {
    chosenAt = FILEPATH(chosen);
    if (!lang.empty()) {
      const std::string langFile = "EXPSZLA" + lang + ".TXT";
      if (const std::string at = FILEPATH(langFile); !at.empty()) {
        chosen = langFile;
        chosenAt = at;
      }
    }
  }
  if (!chosenAt.empty()) readInto(chosenAt, data);
  const std::string dateText(rt::alltrim(data.at(11).stringOr("")));
  data.at(11) = Value(dateText.empty() ? rt::Date() : rt::ctod(dateText));

  const int rows = sutu ? 13 : 12;
  const Value spec = Value::array({Value(7), Value(10), Value(sutu ? 25 : 24), Value(67), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value("Export számla adatok"), callIfExists("WMG", {Value("KJ")})})});
  rt::PrivateScope scope;
  const Value getList = Value::array();
  scope.declare("GetList", getList);
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    for (int i = 1; i <= rows; ++i) {
      callIfExists("SAYGEN", {Value(), Value(), Value(), Value(i), Value(1), Value(kLabels[i - 1])});
      const Value bind(rt::CodeBlock::fromFunction([result, i](rt::Args b) {
        rt::Array& a = *result.asArray();
        if (b.count() >= 1 && !b[1].isNil()) a.at(i) = b[1];
        return a.at(i);
      }));
      getList.asArray()->items.push_back(callIfExists(
          "GETGEN", {Value(), Value(), Value(), Value(i), Value(15), Value(), Value(), bind, Value("aExp[" + std::to_string(i) + "]")}));
    }
    key = static_cast<int>(rt::callFunction("READMODALR", {getList}).numberOr(27));
    getList.asArray()->items.clear();
    if (key == 27 || key == 3) break;
  }
  callIfExists("ABLAKZAR");
  if (key == 27) return result;

  const std::string text = fileText(data);
  write(chosenAt.empty() ? chosen : chosenAt, text);
  if (!lang.empty()) write("EXPSZLA" + lang + ".TXT", text);
  if (perDocument && !own.empty()) write(own, text);
  return result;
}

void SZCSOMNYOMW(const Value& languageArg, const Value& noLoading) {
  VAB_PROC("SZCSOMNYOMW");
  const int lang = static_cast<int>(languageArg.numberOr(1));
  const Value data = exportData();
  const double kr = privateNumber("K_ROW"), kp = privateNumber("K_POS"), c = kp + 20;
  const std::string bankCaption = lang == 2 ? "Bankkonto:" : lang == 3 ? "Bank details:" : "";
  auto setEnd = [] {
    if (rt::varExists("nTetelVeg")) rt::assignVar("nTetelVeg", R_P_ROW());
  };

  if (variantOn("SUTU") && !variantOn("BIDOMOZI")) {
    const double s = printRow() + 2;
    R_SAY(s, kp, Value(bankCaption));
    PRINTCODES(PR_V(6));
    R_SAY(s, kp + 14, Value(item(data, 6)));
    below(kp + 14, item(data, 7));
    below(kp + 14, item(data, 8));
    for (int i = 3; i <= 5; ++i)
      if (filled(item(data, i))) below(kp, item(data, i));
    setEnd();
    return;
  }

  const bool lkatoze = variantOn("LKATOZE");
  const bool bankInHeader = variantOn("CSAKBIDOMOZI");
  if (!bankInHeader) {
    if (rt::isEmpty(noLoading)) R_SAY(printRow() + 2, kp + 4, Value(std::string(lang == 2 ? "Aufladestelle" : "") + " : " + item(data, 2)));
    PRINTCODES(PR_V(5));
    const double s = lkatoze ? printRow() + 2 : kr + 43;
    R_SAY(s, kp + 4, Value(bankCaption));
    PRINTCODES(PR_V(6));
    for (int i = 0; i < 3; ++i) R_SAY(s + i, kp + 18, Value(item(data, 6 + i)));
    R_SAY(printRow() + 2, kp, Value(""));
  } else {
    R_SAY(printRow() + 2, kp + 4, Value(item(data, 2)));
  }
  for (int i = 3; i <= 5; ++i) below(kp + 4, item(data, i));
  const double s = printRow();
  setEnd();

  table::WorkArea* a = table::workAreas().currentArea();
  if (bankInHeader) {
    // The firm's lines come from the site record; the seat from the firm's own setting.
    ZTEGMENTINIT(Value("10.Courier New Italic"));
    std::string firm = siteField(3);
    if (firm.empty()) firm = std::string(rt::alltrim(util::varValue("Felhnev").stringOr("")));
    std::string seat(rt::alltrim(util::varValue("FelhSzekh").stringOr("")));
    if (seat.empty()) seat = siteField(4);
    const auto [phone, fax] = phoneAndFax(siteField(6));
    R_SAY(kr + 53, c - 1, Value(rt::padc(firm + " - " + (lang == 2 ? "Ungarn" : "Hungary"), 50)));
    R_SAY(kr + 54, c, Value(rt::padc(std::string(lang == 2 ? "Sitz" : "Seat") + ": " + seat, 50)));
    R_SAY(kr + 55, c, Value(rt::padc(phone, 50)));
    R_SAY(kr + 56, c, Value(rt::padc(fax, 50)));
  } else if (a && rt::upper(a->alias()).starts_with("SZLA")) {
    const int pos = a->fieldPos("SZLAPLD");
    const double printed = pos > 0 ? a->fieldGet(pos).numberOr(0) : 0;
    R_SAY(kr + 53, kp + 7, Value(rt::str(printed + 1, 2, 0) + "." + IDSTR(7, lang)));
  }
  R_SAY(lkatoze ? s + 1 : kr + 44, c, Value(""));
  ZTEGMENTINIT(Value("10.Courier New CE"));
}

void SZCSOMNYOMP(const Value& languageArg) {
  const Value data = exportData();
  if (!data.isArray()) return;
  const int lang = static_cast<int>(languageArg.numberOr(1));
  const double kp = privateNumber("K_POS");
  below(kp, std::string(lang == 2 ? "Aufladestelle" : "") + " : " + item(data, 2));
  PRINTCODES(PR_V(5));
  const double row = printRow() + 1;
  R_SAY(row, kp, Value(lang == 2 ? "Bankkonto :" : "Bank details :"));
  const double v = kp + (lang == 2 ? 12 : 15);
  if (filled(item(data, 6))) R_SAY(row, v, Value(item(data, 6)));
  for (int i = 7; i <= 8; ++i)
    if (filled(item(data, i))) below(v, item(data, i));
  PRINTCODES(PR_V(6));
  for (int i : {1, 3, 4, 5, 9, 10})
    if (filled(item(data, i))) below(kp, item(data, i));
  ZTEGMENTINIT(Value("10.Courier New CE"));
}

VAB_REGISTER(sales_export_data) {
  rt::registerFunction("SZEGYEBBE", [](rt::Args a) { return SZEGYEBBE(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("SZCSOMNYOMW", [](rt::Args a) {
    SZCSOMNYOMW(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("SZCSOMNYOMP", [](rt::Args a) {
    SZCSOMNYOMP(a[1]);
    return Value();
  }, 0, 1);
}

}  // namespace vab::sales
