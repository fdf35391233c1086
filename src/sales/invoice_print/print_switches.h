// Small routines both invoice layouts share: the footer line of the last page, trailing decimal
// zeros, the VAT-bearing test of a VAT code, the compressed-line and PDF switches, the payment
// mode's letter, and the cash-customer test.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// MARIR(nElem, xFile): the footer text from "MARVO.TXT" ("MARVO1.TXT" with xFile, "MARVOSZ.TXT"
// for a delivery note), else the default sentence with the number of copies and the version.
// The footer file's first line is read as data, never run: text literals, cPeldany, "+" and a
// list of such texts in braces. In text printing a long footer is wrapped in condensed print.
std::string MARIR(const rt::Value& element = {}, const rt::Value& file = {});

// The value of a footer expression with the copy count `copies`; nothing when the text is not
// one. An array value comes back as its elements.
struct FooterValue {
  bool ok = false;
  bool isArray = false;
  std::vector<std::string> texts;
};
FooterValue parseFooter(const std::string& text, const std::string& copies);

// DECTOROL: a formatted number without the trailing zeros of its decimals (nor a bare point).
std::string DECTOROL(const std::string& text);
// VANAFA: the VAT code carries VAT: not empty and not an exempt "M…" code.
bool VANAFA(const rt::Value& code);
// LTETELSURU: compressed item lines ("SZPSURIT.TXT" or the LSULAVA installation); kept for the run.
bool LTETELSURU();
// PDFSZLA: invoices go to PDF files ("SZLAPDF.TXT" and the PDF class there); kept for the run.
// By name it is registered with the pro-forma's PDF copy (sales/proforma/pdf_copy.h), which
// shares the name.
bool PDFSZLA();
// The PDF class is there (loaded now when it is not yet).
bool pdfClassReady();
// SZKTIP: "K", "T" or "Z" for a payment mode beginning with that letter, else "A".
std::string SZKTIP(const rt::Value& mode);
// NEMKPVEVO: the partner code is a real customer, not one of the cash-customer codes ("KPVEVO.TXT",
// else 1 and 190), which are read at the first call and kept for the run.
bool NEMKPVEVO(const rt::Value& code);

namespace print_switches_detail {
// Forgets the answers kept for the run (tests).
void reset();
}  // namespace print_switches_detail

}  // namespace vab::sales
