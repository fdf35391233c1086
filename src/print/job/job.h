// The print job protocol: a business print opens a job (RPRINTINIT), starts each page
// (RPAGEINIT), opens segments with the font of what follows (ZTEGMENTINIT), places values
// (R_SAY), closes each page (RPAGECLOSE) and, after the end point, closes the job (RPRINTCLOSE).
// The job lives in the PRIVATE variables oPrint, oWin and oLapTxt of the printing function.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

void RPRINTINIT(const rt::Value& fullSettings = {}, const rt::Value& landscape = {}, const rt::Value& paper = {});
void RPAGEINIT(const rt::Value& page);
std::string ZTEGMENTINIT(const rt::Value& font, const rt::Value& codePage = {});
void RPAGECLOSE(const rt::Value& column = {}, const rt::Value& text = {}, bool textGiven = false);
void RPRINTCLOSE();
rt::Value R_P_ROW(const rt::Value& row = {});
rt::Value R_P_COL();
double TR_X(double column);
double TR_Y(double row);
double G_SOR_LAP();
// How many columns of the current pitch the page holds from column 0 to its right margin (the
// PDF page, the graphic printer's printable width); 0 for a character printer, whose form is as
// wide as the layout made for it.
double PAGECOLUMNS();
// "3. lap" / "3. Seite" / "3. page" in the current language.
std::string pageCaption(int page);
// What a print run changes of its window for its own work, given back however the run ends, a
// runtime error included: the output device, and a graphic job the run opened and did not close.
// Made after the run's PRIVATE print variables, so that the job it closes is the run's own.
class PrintRunBack {
 public:
  PrintRunBack();
  ~PrintRunBack();
  PrintRunBack(const PrintRunBack&) = delete;
  PrintRunBack& operator=(const PrintRunBack&) = delete;

 private:
  std::string device_;
  const void* job_;  // the graphic job current when the run began (another run's)
};

// The PDF paper name of RPRINTINIT: "A4" when empty, " Landscape" added for a landscape job.
std::string pdfPaperName(const rt::Value& paper, bool landscape);

}  // namespace vab
