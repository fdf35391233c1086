// The layout-1 invoice print: one run of SZNYOM over one document, in stages that share one print
// job. The job is set up here (print type, form origin, line-VAT mode, language, output device),
// the line table is selected with its relations and walked with its page breaks; the page
// header, the item lines, the totals, the payable block and the closing block are stages of
// their own, reached by name and handed the job.
//
// The job's state is the PrintJob object; the PRIVATE variables that the stages and the print
// engine read by name (oPrint, oWin, oLapTxt, aAdat, nK_Pos0, nMASzlatip, K_ROW, K_POS, dTeljDat)
// live while SZNYOM runs.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::sales {

// The stages of a layout-1 print, by name. Each takes the job as its argument (the page header
// as its sixth, after the five page-break arguments).
inline constexpr const char* kHeaderStage = "SZFEJNYOM";    // page header
inline constexpr const char* kLineStage = "SZTETNYOM";      // one item line and its sums
inline constexpr const char* kDiffStage = "KULONBIR";       // difference line of a corrective pair
inline constexpr const char* kTotalsStage = "SZOSSZNYOM";   // totals and VAT breakdown
inline constexpr const char* kPayableStage = "SZFIZNYOM";   // advance deduction, amount payable
inline constexpr const char* kClosingStage = "SZZARNYOM";   // notes, closing texts, end of output

class PrintJob : public rt::Object, public std::enable_shared_from_this<PrintJob> {
 public:
  std::string className() const override { return "SzNyJob"; }
  // The scalar state by its name, for callees that reach the job by name.
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;

  // Parameters.
  bool lSzall = false;  // the header is printed as a delivery note

  int nFejArea = 0;   // the header's work area
  int nTetArea = 0;   // the line table's work area
  int nNyTip = 0;     // print type: 1 test print, 2 or 3 official
  int nPldPos = 0;    // position of SZLAPLD in the header table, 0 without it
  int nLap = 0;       // pages started
  double nSorLap = 0; // page-length limit of the page checks
  int nTetAfa = 0;    // line-VAT mode 0..3
  std::string cSzlaSzam;
  rt::Value cVevo;
  double nDevSzorz = 0;
  bool lForint = true;
  double nSzfEng = 0;
  bool lSzfEng = false;
  bool lBelfoldi = false;
  bool lHelyes = false;
  bool lFejTorolt = false;
  double nEloleg = 0;
  std::string cNyelv = "M";
  int nNyelvPos = 1;
  bool lSula = false;
  bool lSuru = false;
  int nMaxSor = 60;
  bool lProforma = false;
  bool lGrafic = false;
  bool lPdfSzla = false;
  rt::Value lPdfElozo;       // SMPdf before this job
  int nMargoElozo = 0;       // the engine's left margin before this job
  double Ossz = 0;
  double nCimPos = 38, nErtPos = 66;
  std::vector<std::string> aAfaKulcs;
  std::vector<double> aAfaNetto, aAfaAdo;
  std::array<double, 4> aKul{0, 0, 0, 0};
  bool lParVolt = false;
  int nTetelSzam = 0;
  double nFtOssz = 0, nOsszMenny = 0, nOsszSuly = 0;
  bool lFordAfa = false, lTargyMentes = false;
  double nNetto = 0;          // net value of the line being printed
  double nFizetendo = 0;      // the amount payable, set by the payable block
  int agtorPos[2] = {0, 0};   // "AVAMTARIFA" and "AAFAE" in the article table
  // Left by the totals for the payable and closing blocks (nNetto then holds the net total).
  double nAfaOssz = 0;        // VAT total of the three-column and foreign breakdowns
  double nElAfaOssz = 0;      // advance VAT deducted by the payable block

  // The job as a value, to hand to a stage.
  rt::Value value() { return rt::Value(rt::ObjectPtr(shared_from_this())); }
};

// The job handed to a stage; nullptr when the value is no print job.
PrintJob* printJobOf(const rt::Value& v);

// SZNYOM(lSzall, @nAfaSzov, @nNyelv): prints the current header in layout 1; the amount payable,
// 0 when nothing was printed.
double SZNYOM(const rt::Value& lSzall, rt::Value& vatChoice, rt::Value& language);

// The page header with the job's five page-break arguments (the page counter comes back).
void printPageHeader(PrintJob& job);
// The article tables "agtor" and "agtor1", each one that is described selected in its first
// order: its work area into `agtorArea` or `agtor1Area` (one not selected leaves its own as it is).
void openArticleTables(int& agtorArea, int& agtor1Area);
// The rows a note takes when wrapped at 79 characters (0 for an empty note).
int noteRows(const std::string& note);
// The page check before an item line: a new page when the current row exceeds the page limit
// less 3 and the rows of the line's note.
bool lineNeedsNewPage(double row, double nSorLap, int noteRows);
// The page check before the totals.
bool totalsNeedNewPage(double row, double nSorLap, bool graphic);

// Back from compressed lines: the graphic base kept for the next call, twelve per inch with
// condensed type off, and the left margin of the job's start.
void leaveCompressed(const PrintJob& job);

// Prints `text` between two printer control strings (bold 5/6, condensed 3/4, underline 7/8) at
// a row and column: the code on, the text and the code off go out one after the other, since a
// control string takes effect when it is asked for.
void sayBetween(double row, double col, const std::string& text, int on, int off);

// An address line of a document header: one longer than 35 characters is printed condensed, the
// codes (ten per inch and condensed on before it, twelve per inch and condensed off after it)
// being part of the printed text: each is asked for in turn, and R_SAY applies them in place.
void sayAddress(double row, double col, const std::string& text);

}  // namespace vab::sales
