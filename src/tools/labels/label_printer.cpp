// The label printer on the first parallel port: the label template "CIMKE.TXT" of the data
// directory holds the printer's command text with placeholders "@aAdat[n]@"; each call fills it
// with the texts of one article and sends it to "LPT1" through the port mapping.
#include "tools/labels/labels.h"

#include <filesystem>

#include "platform/gui/fiber.h"
#include "platform/print/printer_device.h"
#include "platform/print/raw_printer.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::labels {

using rt::Value;

namespace {

std::string trimRight(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

// Replaces every occurrence, left to right, never looking into what was put in.
std::string replaceAll(const std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) out += s.substr(at, hit - at) + to;
  return out + s.substr(at);
}

}  // namespace

double grossPrice(double price, const Value& vatCode) {
  const std::string code = vatCode.isNumeric() ? DATATOSTR(vatCode) : vatCode.stringOr("");
  const std::string_view c = rt::alltrim(code);
  size_t digits = 0;
  while (digits < c.size() && std::isdigit(static_cast<unsigned char>(c[digits]))) ++digits;
  const double rate = digits ? rt::val(c.substr(0, digits)).value : 0;
  return rt::money::percentOf(price, rt::money::add(100, rate));
}

std::string pictured(double value, const char* picture) {
  return std::string(rt::alltrim(rt::transform(Value::number(value), picture)));
}

std::vector<std::string> labelTexts(int priceField) {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a) return std::vector<std::string>(8);
  const bool vozove = sales::variantOn("LVOZOVE");
  const bool luza = firmBegins("LUZA");
  auto num = [&](int pos) { return pos >= 1 && pos <= a->fieldCount() ? a->fieldGet(pos).numberOr(0) : 0.0; };
  auto named = [&](const char* f) { return a->fieldPos(f) > 0 ? a->fieldGet(std::string_view(f)) : Value(); };
  const std::string unit = trimRight(a->fieldGet(3));
  const double price1 = num(7);
  const Value vat = a->fieldGet(6);
  const bool hasMulti = a->fieldPos("AMESZORZ") > 0 && a->fieldPos("AALTME") > 0;
  const double multi = named("AMESZORZ").numberOr(0);

  std::string name(rt::alltrim(a->fieldGet(2).stringOr(""))), rest;
  DARABOL(name, rest, vozove ? 25 : 30);
  std::vector<std::string> t(8);
  t[0] = name;
  t[1] = rest;
  if (hasMulti && multi != 0)
    t[2] = "B: " + pictured(grossPrice(price1, vat) * multi, "999,999.9") + " Ft/" + named("AALTME").stringOr("");
  t[3] = "N: " + pictured(price1, "999,999.9") + " Ft";
  t[4] = "B: " + pictured(grossPrice(price1, vat), "999,999.9") + " Ft";
  t[5] = DATATOSTR(named("AVONALKOD"));
  t[6] = DATATOSTR(named("ASZAM"));
  t[7] = "Me:" + unit;
  if (luza) {
    t[2] = "N:" + pictured(price1, "99999") + " Ft" + " B:" + pictured(grossPrice(price1, vat), "99999") + " Ft";
    t[3] = DATATOSTR(named("ASZAM"));
    t[4] = "Me:" + unit;
  } else if (vozove) {
    const int field = priceField > 0 ? priceField : 7;
    const double gross = grossPrice(num(field), vat);
    t[2] = pictured(gross, "999,999.9") + " Ft/" + unit;
    if (multi == 0) {
      t[3].clear();
    } else {
      const bool kilo = std::string(rt::alltrim(a->fieldGet(8).stringOr(DATATOSTR(a->fieldGet(8))))).starts_with("6");
      t[3] = pictured(gross / (multi * (kilo ? 1 : 100)), "999,999.9") + " Ft/" + (kilo ? "KG" : "L");
    }
    t[4] = std::string(rt::alltrim(DATATOSTR(a->fieldGet(1))));
    t.resize(5);
  }
  return t;
}

std::string fillTemplate(const std::string& templateBytes, const std::vector<std::string>& texts, int copies) {
  const bool vozove = sales::variantOn("LVOZOVE");
  const bool luza = firmBegins("LUZA");
  const bool standard = !vozove && !luza;
  // The template is the printer's own bytes (code page 852); the standard installations' printer
  // reads its data texts in Windows 1250 and takes the template in capitals.
  std::string out = templateBytes;
  if (standard) out = rt::fromUtf8Subst(rt::upper(rt::toUtf8(templateBytes, rt::CodePage::Cp852)), rt::CodePage::Cp852);
  const std::string mark = standard ? "@AADAT[" : "@aAdat[";
  // Each placeholder is cut out before the copy command is set, so a data text holding "PQ1" or
  // "P1" is printed as it is.
  std::vector<std::pair<std::string, std::string>> filled;
  for (size_t n = 1; n <= texts.size(); ++n) {
    const std::string key = "\x01" + std::to_string(n) + "\x02";
    out = replaceAll(out, mark + std::to_string(n) + "]@", key);
    filled.emplace_back(key, rt::fromUtf8Subst(texts[n - 1], standard ? rt::CodePage::Cp1250 : rt::CodePage::Cp852));
  }
  const std::string count = std::to_string(copies);
  out = replaceAll(out, "PQ1", "PQ" + count);
  if (luza || firmBegins("Mé")) out = replaceAll(out, "P1", "P" + count);
  for (const auto& [key, text] : filled) out = replaceAll(out, key, text);
  return out;
}

bool sendToPort(const std::string& port, const std::string& bytes) {
  const print::PortResolver resolve = print::portResolver();
  const std::optional<print::RawTarget> target = resolve ? resolve(port) : std::nullopt;
  if (!target) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A(z) " + port + " port nincs nyomtatóhoz rendelve.")});
    return false;
  }
  try {
    print::RawPrinter printer(*target);
    printer.write(bytes);
    printer.close();
  } catch (const rt::RuntimeError&) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A(z) " + port + " portra a nyomtatás nem sikerült.")});
    return false;
  }
  return true;
}

void CIMKEKULD(const Value& copiesArg, const Value& priceField, const Value& pause) {
  std::string templ;
  if (!rt::readFile(rt::resolveTaskPath("CIMKE.TXT"), templ)) return;
  const int copies = std::max(1, static_cast<int>(copiesArg.numberOr(1)));
  const std::string text = fillTemplate(templ, labelTexts(static_cast<int>(priceField.numberOr(0))), copies);
  // The filled copy is the window's own, so two stations or windows labelling at once never send
  // each other's labels.
  const std::string work = rt::createWorkFile("CIMKEWRK", ".TXT");
  struct Gone {
    std::string path;
    ~Gone() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } gone{work};
  if (!rt::writeFileAtomic(work, text)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A címke munkaállománya nem írható: " + work)});
    return;
  }
  const int sends = sales::variantOn("LVOZOVE") ? copies : 1;
  for (int i = 0; i < sends; ++i)
    if (!sendToPort("LPT1", text)) break;
  if (!rt::isEmpty(pause)) gui::sleep(1000);
}

VAB_REGISTER(tools_label_printer) {
  using rt::Args;
  rt::registerFunction("CIMKEKULD", [](Args a) {
    CIMKEKULD(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
}

}  // namespace vab::labels
