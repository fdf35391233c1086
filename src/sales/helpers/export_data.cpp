#include "sales/helpers/export_data.h"

#include <filesystem>
#include <memory>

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
#include "sales/helpers/variants.h"
#include "util/byname.h"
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

}  // namespace

Value SZEGYEBBE(const Value& cNumber, const Value& cLang, const Value& cNote) {
  VAB_PROC("SZEGYEBBE");
  std::vector<Value> items(kElements, Value(std::string(kWidth, ' ')));
  const Value result = Value::array(items);
  rt::Array& data = *result.asArray();
  if (FELHNEV().starts_with("VAB-S") || VANFILE("EXPNBEK.TXT")) return result;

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

VAB_REGISTER(sales_export_data) {
  rt::registerFunction("SZEGYEBBE", [](rt::Args a) { return SZEGYEBBE(a[1], a[2], a[3]); }, 0, 3);
}

}  // namespace vab::sales
