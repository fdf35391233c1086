// The layout-2 invoice print: one run of SZ2NYOM over one invoice or delivery note. The run asks
// the print kind, opens the output (a Windows printer, a PDF file or a character printer), works
// out once what its blocks need, prints the first page header and hands over to the item lines,
// the totals and the payable block, then prints its closing block and ends the output.
//
// The run's state is the PrintRun2 object handed to each block; the PRIVATE variables that the
// page header, the footer routines and the print engine read by name (oPrint, oWin, oLapTxt,
// aAdat, nK_Pos0, nTetelVeg, cVevoAdosz, K_ROW, K_POS, lSzamla, dTeljDat) live while SZ2NYOM runs.
// A PDF job turns SMPdf on as a PRIVATE of the run, so another function thread printing at the
// same time never sees it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// The blocks of a layout-2 print, by name. The page header takes the five page-break arguments;
// the others take the run as their only argument.
inline constexpr const char* kHeader2Stage = "SZ2FEJNYOM";   // page header
inline constexpr const char* kLines2Stage = "SZ2TETNYOM";    // item lines and their sums
inline constexpr const char* kTotals2Stage = "SZ2OSSZNYOM";  // VAT breakdown and totals
inline constexpr const char* kPayable2Stage = "SZ2FIZNYOM";  // payable amount, amount in words

class PrintRun2 : public rt::Object, public std::enable_shared_from_this<PrintRun2> {
 public:
  std::string className() const override { return "Sz2NyJob"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;

  // Parameters.
  bool lSzall = false;   // the caller asked for a delivery-note print

  int nFejArea = 0, nTetArea = 0, nAgtorArea = 0, nAgtor1Area = 0;
  std::string cSzamlaSzam;     // the document number, trimmed
  bool lSzamla = true;         // printed as an invoice
  int nNyTip = 0;              // 1 test print, 2 official, 3 copy; 0 for a delivery note
  int nPldPos = 0;             // the copy counter's field position
  std::string cDokNev = "Számla ";
  bool lArak = true;           // prices and values are printed
  bool lGrafic = false;
  bool lPdf = false;
  double nSorLap = 60;
  bool lSuru = false, lCsikos = false, lSorMinta = false, lEgzakt = false;
  rt::Value oSorMinta;         // the stripe bitmap, NIL without one
  std::string cSorMintaPath;   // its file, for the PDF page
  bool lFolitpek = false, lBidomozi = false;
  int nTetelAfa = 0;
  int nVonalPlusz = 0;
  double nDevSzorzo = 0;
  double nFejEng = 0;
  bool lFejEng = false;
  bool lForint = true, lKerekFt = true;
  bool lBelfoldi = true;
  bool lHelyesbito = false;
  bool lFejTorolt = false;
  std::string cNyelv = "M";
  int nNyelvPos = 1;
  std::string cDevNem;
  double nElolegOssz = 0;
  int nLap = 0;
  double Ossz = 0;
  double nNetto = 0, nAfaOssz = 0;  // net total and VAT sum, set by the totals block
  // VAT rows {rate, index, code} and the net and VAT sums by index.
  struct AfaRow {
    double rate = 0;
    int idx = 0;
    std::string code;
  };
  std::vector<AfaRow> aAfa;
  std::vector<double> aAfaNetto, aAfaErt;
  std::array<double, 4> aKulonb{0, 0, 0, 0};
  int nKulonbDec = 0;          // decimals of aKulonb's quantity: the quantity field's once summed
  bool lVoltPar = false;
  // Reverse-charge products: tariff prefix, net in the home currency, weight in kg.
  std::vector<std::tuple<std::string, double, double>> aFordAdo;
  bool lVanFA = false, lVanTA = false, lVanFordAdo = false;
  int nTetel = 0;
  double nFtOssz = 0, nExpNetto = 0, nKgOssz = 0;
  double nOsszCimPos = 38, nOsszPos = 66;
  std::string cOsszPic = "99,999,999,999.99";  // eleven whole digits, as the header's total field
  int nTSzHossz = 0;
  int nTMegjPos = 0, nTMegj1Pos = 0, nSzTAfaPos = 0;
  bool lTMegj = false;
  std::string cMennyPic, cEngPic;
  int nVtszPos = 0, nMeSzorzPos = 0, nAAfaEPos = 0, nABtoPos = 0;
  bool lABto = false;
  double nFizetendo = 0;       // set by the payable block

  rt::Value value() { return rt::Value(rt::ObjectPtr(shared_from_this())); }
};

// The run handed to a block; nullptr when the value is no layout-2 run.
PrintRun2* printRun2Of(const rt::Value& v);

// SZ2NYOM(lSzall, @nAfaSzovValaszt, @nNyelvValaszt): prints the current header in layout 2; the
// amount payable, 0 when nothing was printed.
double SZ2NYOM(const rt::Value& lSzall, rt::Value& vatChoice, rt::Value& language);

// The page header of the run (the header's work area selected; the page counter comes back).
void printPageHeader2(PrintRun2& run);

}  // namespace vab::sales
