// The head of every page of a layout-1 invoice or delivery note: the page count and page change,
// the page number, the copy caption, the footer line above the form, and the seller, payer, buyer
// and document data at their places on the pre-printed form. The framed and the bilingual export
// installations print heads of their own; the steps common to all three are here, and the two
// layouts are reached by name with what the common steps worked out.
#pragma once

#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales {

// The layouts of the framed and the bilingual export installations, by name. Each takes the
// header's common values (a PageHeaderState) as its only argument.
inline constexpr const char* kFramedHeaderLayout = "SZFEJKERET";
inline constexpr const char* kExportHeaderLayout = "SZFEJEXPORT";

// What the common steps of the header worked out, for the layout that prints it.
class PageHeaderState : public rt::Object {
 public:
  std::string className() const override { return "SzFejAllapot"; }
  rt::Value getMember(std::string_view name) override;

  int nLap = 0;          // this page's number
  int nNyTip = 0;        // print type
  int nTetAfa = 0;       // line-VAT mode
  int nNyelv = 1;        // language position 1..4
  bool lSzall = false;   // printed as a delivery note
  bool lProforma = false;
  bool lSula = false;    // the framed installation
  bool lSuru = false;    // compressed item lines
  bool lBelfoldi = true; // the document has no currency
  rt::Value nTelep;      // the document's site code
  std::string cDevNem;   // the currency suffix: " Ft" or the document's currency code
  std::string cNev, cNev2;  // the payer's name and its continuation
  std::string cBank;     // the chosen bank account, "" when none was chosen
  double nPldSor = -1;   // the copy-caption row setting, -1 when it was not read
  double nRow = 0, nCol = 0, nCol2 = 0;  // form origin and buyer column
};

// SZFEJNYOM(@nLap, nNyTip, nTetAfa, nNyelv, lSzall): prints the head of one page of the current
// header record; `page` comes back one higher.
void SZFEJNYOM(rt::Value& page, const rt::Value& type, const rt::Value& tetAfa, const rt::Value& language,
               const rt::Value& delivery);

// What the three head layouts share.
namespace header_parts {
// A field of the header by name or position; NIL when the table has no such field.
rt::Value fieldOf(table::WorkArea& h, std::string_view name);
rt::Value fieldOf(table::WorkArea& h, int pos);
std::string trimmed(const rt::Value& v);
// A field of a code table's record (table by its descriptor's variable), trimmed; with `prefix`
// the code and a blank before it.
std::string lookUp(const char* tableName, const rt::Value& code, int field, bool prefix);
// The position of a field in the partner table, 0 without it; the current work area stays.
int partnerFieldPos(std::string_view name);
// The name of a partner's country (partner field 4 in the country table), trimmed.
std::string partnerCountry(const rt::Value& partner);
// Two control strings sent as one.
void codes(int first, int second);
// One control string sent.
void code(int n);
void say(double row, double col, const std::string& text);
void sayBold(double row, double col, const std::string& text);
// A text of more than 35 characters printed condensed (ten per inch and condensed on before it,
// twelve per inch and condensed off after it, all in the one text); a shorter one plainly.
void sayCondensedIfLong(double row, double col, const std::string& text);
// SPECSZLA of the current header: the special-invoice kind (0 none, 1 corrective, 2 storno), and
// in `special` whether the document counts as one equivalent to an invoice; 0 without it.
int specialKind(bool& special);
// Selects the work area again (the header's, after a look-up left a code table current).
void reselect(int area);
// K_POS on the condensed grid of the item lines (multiplied by 1.33); the new value.
double toCondensedGrid();
// Registers an installation's head layout under its name: called with the PageHeaderState and
// the header's work area, which is current again when it returns.
void registerHeaderLayout(const char* name, void (*layout)(const PageHeaderState&, table::WorkArea&));
// Graphic (or PDF) output instead of a text printer.
bool graphicOutput();
// The header's document number as printed: a numeric one as left-trimmed text.
std::string documentNumber(table::WorkArea& h);
}  // namespace header_parts

// CIMMEZO(address, mode): of an address whose lines end in CR LF, mode 2 gives line 2, a blank
// (only when line 2 is not empty) and line 1; any other mode n gives line n; each line trimmed.
std::string CIMMEZO(const std::string& address, int mode);

}  // namespace vab::sales
