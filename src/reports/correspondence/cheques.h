// Postal payment forms: the layout of one cheque of the three on a page, its payer check digit,
// and the test page of three sample cheques by which the position file is adjusted.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vab::reports {

// LUHNCDWGEN: the check digit of a text of digits (other characters skipped), weights 1 and 2
// alternating from the left, products of 10 or more adding their digit sum.
std::string LUHNCDWGEN(const std::string& digits);

// FTDARABOL: splits a text at the last hyphenation mark "|" within `width` (counted in the text
// with the marks before it removed): `text` becomes the part before it and "-", `rest` the rest
// with no mark left.
void FTDARABOL(std::string& text, std::string& rest, int width);

// The position values of "CSEKKPOS.TXT" beyond the first two lines.
struct ChequeAdjust {
  std::array<double, 9> rows{};  // row adjustments 1 to 9
  std::array<double, 5> cols{};  // column adjustments 1 to 5
  double step = 0;               // S_LEP
};

// One step of a cheque's output: a control string, a text at a row and column (the column
// absolute, K_POS included), or a carriage return on character printers.
struct ChequeStep {
  enum Kind { Code, Say, CarriageReturn } kind = Say;
  int code = 0;
  double row = 0, col = 0;
  std::string text;
};

// What one cheque consists of.
struct ChequeData {
  std::string name, town, street;
  int postcode = 0;
  double amount = 0;
  std::string invoice;
  double partnerCode = 0;
};

// The steps of cheque `place` (1 to 3) from the row base K_ROW and the column K_POS.
std::vector<ChequeStep> chequeSteps(const ChequeData& d, int place, double kRow, double kPos, const ChequeAdjust& adj,
                                    bool graphic);

// Lines 3 to 17 of the position file text (a value counts when it is not 0).
ChequeAdjust chequeAdjustments(const std::string& fileText);

// CSEKK1NYOM(partner code, amount, invoice number, place, row adjustments, column adjustments).
void CSEKK1NYOM(double partnerCode, double amount, const std::string& invoice, int place, const ChequeAdjust& adj);

// CSEKKNYOM: the test page of three sample cheques for the partner code 5600.
void CSEKKNYOM();

}  // namespace vab::reports
