// The envelope of one partner: the sender block (or the firm's logo) in the upper left corner,
// the name in the middle and the address in the lower right corner, on a character printer or
// through the graphic print engine; a fifth size prints the address on a label printer.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::correspondence {

// One step of an envelope's print: a control code of the printer (PR_V number), a text at a row
// and column, a font change of graphic printing, or the logo drawn between rows and columns.
struct EnvelopeStep {
  enum Kind { Code, Say, PostcodeFont, Logo } kind = Say;
  int code = 0;
  double row = 0, col = 0;
  std::string text;
  bool operator==(const EnvelopeStep&) const = default;
};

// What goes on an envelope, in character rows and columns.
struct EnvelopeInput {
  double firstRow = 1, lastRow = 0, firstCol = 1, lastCol = 0, rowShift = 0, colShift = 0;
  bool graphic = false;
  bool senderOn = true;
  bool vogap = false;       // the "R" of that installation instead of the sender block
  bool noSenderSize = false;  // the custom size prints no sender block
  std::string logo;         // the logo file when the sender text is off (graphic printing)
  std::string senderName, senderAddress;
  std::string name;
  std::string city, postcode, street;
};

// The steps in their order.
std::vector<EnvelopeStep> envelopeSteps(const EnvelopeInput& in);

// The label printer: "ZDesigner TLP 2844", the first line of the marker file when it holds one,
// and above both the first installed printer whose name holds "ZDESIGNER".
std::string labelPrinterName(const std::string& markerLine, const std::vector<std::string>& installed);

// BORITPR(nPartnerCode, nSize): one envelope (or label); without a size the choice box asks.
void BORITPR(const rt::Value& code, const rt::Value& size = {});
// The width of a text on the current page (at least 80), in the print object's page unit.
double XMERET(const std::string& text);
// The address label of the current partner record on the label printer.
void BARCODEB();

}  // namespace vab::correspondence
