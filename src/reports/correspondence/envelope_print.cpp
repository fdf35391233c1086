#include "reports/correspondence/envelope_print.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <filesystem>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "reports/correspondence/entry_window.h"
#include "reports/correspondence/envelope_settings.h"
#include "reports/correspondence/partner_access.h"
#include "util/byname.h"
#include "util/words.h"

namespace vab::correspondence {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kFont = "12.Courier New CE Bold";

int len(const std::string& s) { return static_cast<int>(rt::utf8Length(s)); }

// The size choice box; 0 when left with Esc.
int chooseSize() {
  const int lang = util::languageIndex();
  struct Choice {
    const char* hu;
    const char* hint;
    const char* de;
    const char* en;
  } choices[] = {{"Kisméretű", "Kisméretű boríték", "Klein", "Small size"},
                 {"Közepes", "Közepes méretű boríték", "Mittel", "Medium size"},
                 {"Nagyméretű", "Nagyméretű boríték", "Gross", "Large size"},
                 {"Egyedi", "Egyedi típus", "Speziell", "Special size"},
                 {"Címke", "Címke", "Címke", "Címke"}};
  const bool label = runtimeFile("CIMKENYP.TXT") || firmIs("ZELOR");
  const Value items = Value::array(), hints = Value::array();
  for (int i = 0; i < (label ? 5 : 4); ++i) {
    const Choice& c = choices[i];
    items.asArray()->items.push_back(Value::array({Value(lang == 1 ? c.hu : lang == 2 ? c.de : c.en)}));
    if (lang == 1) hints.asArray()->items.push_back(Value(c.hint));
  }
  const char* title = lang == 1 ? "Boríték típusok" : lang == 2 ? "Umschlag Grösse" : "Envelop size";
  const Value spec = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(9), Value(1), Value(-1)});
  const Value chosen = util::callOrSay("BOXMENU", {items, lang == 1 ? hints : Value(), Value(title), Value(1), spec}, "A választódoboz");
  callIfExists("ABLAKZAR");
  return static_cast<int>(chosen.numberOr(0));
}

void runStep(const EnvelopeStep& s, bool graphic) {
  switch (s.kind) {
    case EnvelopeStep::Code: PRINTCODES(PR_V(s.code)); break;
    case EnvelopeStep::Say: R_SAY(s.row, s.col, Value(s.text)); break;
    case EnvelopeStep::PostcodeFont:
      if (auto p = currentRPrinter()) {
        const double keep = p->nFontMeretX;
        ZTEGMENTINIT(Value("20.Courier New"));
        p->nFontMeretXMod = keep;
        p->hasXMod = true;
      } else if (graphic) {
        ZTEGMENTINIT(Value("20.Courier New"));
      }
      break;
    case EnvelopeStep::Logo:
      if (auto p = currentRPrinter()) {
        QImage image;
        // A picture that cannot be loaded leaves the sender area empty.
        if (image.load(QString::fromStdString(s.text)))
          p->image(TR_X(s.col), TR_Y(s.row), TR_X(30), TR_Y(s.row - 4), image);
      }
      break;
  }
}

}  // namespace

std::vector<EnvelopeStep> envelopeSteps(const EnvelopeInput& in) {
  std::vector<EnvelopeStep> out;
  auto code = [&](int n) { out.push_back({EnvelopeStep::Code, n, 0, 0, {}}); };
  auto say = [&](double r, double c, const std::string& t) { out.push_back({EnvelopeStep::Say, 0, r, c, t}); };
  const double r1 = in.firstRow + in.rowShift, c1 = in.firstCol + in.colShift;
  if (in.vogap) {
    code(5);
    say(r1, c1, "R");
    code(6);
  } else if (!in.noSenderSize) {
    if (in.senderOn) {
      const size_t comma = in.senderAddress.find(',');
      const std::string part1 = comma == std::string::npos ? std::string() : std::string(rt::alltrim(in.senderAddress.substr(0, comma)));
      const std::string part2(rt::alltrim(comma == std::string::npos ? in.senderAddress : in.senderAddress.substr(comma + 1)));
      code(5);
      say(r1, c1, std::string(rt::alltrim(in.senderName)));
      code(6);
      say(r1 + 1, c1, part1);
      say(r1 + 2, c1, part2);
    } else if (in.graphic && !in.logo.empty()) {
      // The logo stands where the sender would, without the shifts: rows R1+7 (lower) to R1+3.
      out.push_back({EnvelopeStep::Logo, 0, in.firstRow + 7, in.firstCol, in.logo});
    }
  }
  std::string name(rt::alltrim(in.name)), rest;
  if (len(name) > 45) {
    DARABOL(name, rest, 45);
    name = std::string(rt::alltrim(name));
    rest = std::string(rt::alltrim(rest));
  }
  code(5);
  const double mid = in.rowShift + in.firstRow + in.lastRow / 2 - 1;
  say(mid, in.colShift + (in.lastCol - in.firstCol - len(name)) / 2, name);
  if (!rest.empty()) say(mid + 1, in.colShift + (in.lastCol - in.firstCol - len(rest)) / 2, rest);

  const std::string city(rt::alltrim(in.city)), postcode(rt::alltrim(in.postcode)), street(rt::alltrim(in.street));
  int w = std::max(len(city), len(postcode));
  if (!in.graphic) w = std::max(w, len(street));
  const double base = in.rowShift + in.firstRow + in.lastRow, col = in.colShift + in.lastCol - w;
  code(7);
  say(base - 6, col, in.graphic ? city : rt::padr(city, static_cast<size_t>(w)));
  code(8);
  code(6);
  say(base - 4, col, street);
  code(5);
  if (in.graphic) out.push_back({EnvelopeStep::PostcodeFont, 0, 0, 0, {}});
  say(base - 2, col, postcode);
  code(6);
  return out;
}

std::string labelPrinterName(const std::string& markerLine, const std::vector<std::string>& installed) {
  std::string name = "ZDesigner TLP 2844";
  if (!rt::alltrim(markerLine).empty()) name = std::string(rt::alltrim(markerLine));
  for (const std::string& p : installed)
    if (rt::upper(p).find("ZDESIGNER") != std::string::npos) return p;
  return name;
}

void BARCODEB() {
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->eof()) return;
  const bool direct = runtimeFile("VKODNYOM.TXT");
  const Value kept = rt::publics::get("SMPRTIP_G");
  std::vector<std::string> marker;
  if (runtimeFile("CIMKENYP.TXT")) readLines("CIMKENYP.TXT", marker);
  const PrinterProvider provider = printerProvider();
  rt::publics::set("SMPRTIP_G", Value(labelPrinterName(marker.empty() ? std::string() : marker[0],
                                                       provider.names ? provider.names() : std::vector<std::string>{})));
  const AddressParts addr = addressOfCurrent();
  std::string name = trimmed(wa->fieldGet(2)), rest;
  if (len(name) > 30) DARABOL(name, rest, 30);
  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oLapTxt");
  Value& win = scope.declare("oWin");
  PrintRunBack back;
  win = callIfExists("PRNTJELZ", {Value(true)});
  RPRINTINIT();
  RPAGEINIT(Value(1));
  ZTEGMENTINIT(Value("12.Times New Roman Bold"));
  if (auto p = currentRPrinter()) {
    p->stringAt(0, 350, name);
    if (!rest.empty()) p->stringAt(0, 300, std::string(rt::alltrim(rest)));
    p->stringAt(40, 185, addr.city);
    p->stringAt(40, 135, addr.street);
    ZTEGMENTINIT(Value("18.Times New Roman Bold"));
    p->stringAt(40, 50, addr.postcode);
  }
  RPAGECLOSE(Value(), Value(""), true);
  callIfExists("RPREVIEW", {Value(direct), Value(1)});
  RPRINTCLOSE();
  callIfExists("ABLAKZAR");
  rt::publics::set("SMPRTIP_G", kept);
}

void BORITPR(const Value& codeArg, const Value& sizeArg) {
  int size = static_cast<int>(sizeArg.numberOr(0));
  if (sizeArg.isNil() || size == 0) {
    size = chooseSize();
    if (size <= 0) return;
  }
  if (!addressRoutineThere("A boríték nyomtatás")) return;
  AreaKeeper keep;
  table::WorkArea* wa = partnerOn(codeArg);
  if (!wa) return;
  if (size == 5) {
    BARCODEB();
    return;
  }
  const int k = std::clamp(size, 1, 4) - 1;
  EnvelopeInput in;
  in.lastCol = std::array<double, 4>{70, 90, 120, 70}[static_cast<size_t>(k)];
  in.lastRow = std::array<double, 4>{24, 50, 67, 50}[static_cast<size_t>(k)];
  std::string port, logoLine;
  const std::string file = FILEPATH(BORITFILE(size));
  EnvelopeSettings e;
  bool unreadable = false;
  const bool read = !file.empty() && readEnvelopeSettings(file, e, &unreadable);
  if (unreadable) return;
  if (read) {
    if (e.lastRow > 0) in.lastRow = e.lastRow;
    if (e.firstRow > 0) in.firstRow = e.firstRow;
    if (e.lastCol > 0) in.lastCol = e.lastCol;
    if (e.firstCol > 0) in.firstCol = e.firstCol;
    port = rt::upper(std::string(rt::alltrim(e.port)));
    if (!e.sender.empty()) {
      in.senderOn = false;
      logoLine = e.sender;
    }
    in.rowShift = e.rowShift;
    in.colShift = e.colShift;
  }
  in.graphic = graphicPrint();
  in.vogap = firmIs("VOGAP");
  in.noSenderSize = size == 4;
  if (!in.senderOn) {
    std::string logo = logoLine.find('.') != std::string::npos ? FILEPATH(logoLine) : std::string();
    if (logo.empty()) logo = FILEPATH("CEGLOGO.BMP");
    if (!logo.empty()) rt::tryResolvePath(rt::taskDataDir(), logo, in.logo);
  }
  const Sender sender = senderOfSite();
  in.senderName = sender.name;
  in.senderAddress = sender.address;
  in.name = trimmed(wa->fieldGet(2));
  const AddressParts addr = addressOfCurrent();
  in.city = addr.city;
  in.postcode = addr.postcode;
  in.street = addr.street;

  rt::PrivateScope scope;
  scope.declare("oPrint");
  scope.declare("oLapTxt");
  Value& win = scope.declare("oWin");
  PrintRunBack back;
  std::string& device = rt::currentTask().settings.device;
  const std::string target = print::PrinterDevice::printFile();
  bool portSet = false;
  if (in.graphic) {
    win = callIfExists("PRNTJELZ", {Value(true)});
    RPRINTINIT(Value(), Value(true));
    if (auto p = currentRPrinter()) p->lModBetuMeret = true;
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value(kFont));
    in.firstRow += RPMAXROW() - in.lastRow + 2;
  } else {
    if (!port.empty()) {
      // Only a printer port: a settings file any station can write never names an output file.
      if (print::isPortName(port)) {
        print::PrinterDevice::setPrintFile(port);
        portSet = true;
      } else {
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A(z) " + file + " nyomtató portja (" + port + ") nem nyomtató port, az alapértelmezett nyomtatóra nyomtat.")});
      }
    }
    if (!PRINTEROK()) {
      if (portSet) print::PrinterDevice::setPrintFile(target);
      return;
    }
    device = "PRINTER";
    PRINTCODES(PR_V(10));
    PRINTCODES(PR_V(2));
  }
  for (const EnvelopeStep& s : envelopeSteps(in)) runStep(s, in.graphic);
  if (in.graphic) {
    RPAGECLOSE(Value(), Value(""), true);
    callIfExists("ABLAKZAR");
    // On PDF output the envelope is written under a name of its own rather than dropped.
    callIfExists("RPREVIEW", {Value(), Value(), Value(), Value("boritek")});
    RPRINTCLOSE();
  } else {
    print::PrinterDevice::eject();
    PRINTCODES(PR_V(9));
    PRINTCODES(PR_V(1));
    if (portSet) print::PrinterDevice::setPrintFile(target);
    device = "SCREEN";
  }
}

double XMERET(const std::string& text) {
  const auto p = currentRPrinter();
  return std::max(80.0, p ? p->textWidth(text) : 0.0);
}

VAB_REGISTER(correspondence_envelope_print) {
  rt::registerFunction("XMERET", [](Args a) { return Value::number(XMERET(textOf(a[1]))); }, 0, 1);
  rt::registerFunction("BORITPR", [](Args a) { BORITPR(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("BARCODEB", [](Args) { BARCODEB(); return Value(); }, 0, 1);
}

}  // namespace vab::correspondence
