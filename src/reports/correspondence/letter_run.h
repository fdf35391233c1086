// What the letters printed from the debtor and late-payment lists share: the caller's state given
// back on every way out, the print job of one letter on a graphic printer, a PDF file or a
// character printer, the PDF file's name and its saving, and the routines of the template engine,
// the address lines and the output choice, which are called by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"

namespace vab::reports::letters {

// The font of every letter page.
inline constexpr const char* kLetterFont = "12.Courier New CE Bold";

// The caller's current work area with its order and record, the work table's row and the date
// format; the letter works under "yyyy.mm.dd" and everything comes back when it ends, however
// it ends.
class CallerState {
 public:
  CallerState(const rt::Value& work, const rt::Value& row);
  ~CallerState();
  CallerState(const CallerState&) = delete;
  CallerState& operator=(const CallerState&) = delete;

  int headerArea() const { return area_; }
  int workArea() const { return work_; }
  // The date format of the caller, now (the letter's PDF name and marks follow).
  void dateFormatBack();

 private:
  int area_ = 0;
  uint32_t record_ = 0;
  int order_ = 0;
  int work_ = 0;
  uint32_t row_ = 0;
  std::string dateFormat_;
  bool century_ = true;
  bool dateBack_ = false;
};

// True when every routine is registered; else the first missing one is named to the user and
// false returned: a letter without its template engine or address lines is not printed at all.
bool routinesThere(const std::vector<std::pair<const char*, const char*>>& names);

// The letter's PRIVATE variables of the print job and the form position (oPrint, oWin, oLapTxt,
// K_ROW 0, K_POS 5); the position file, when found, is read through KROWPOS.
void declareJobVariables(rt::PrivateScope& scope, const char* positionFile);
double numberVar(const char* name, double def = 0);

// Text of the by-name routines.
std::string tag1(double amount);
std::string partnerName(const rt::Value& code);
std::string partnerShortName(const rt::Value& code);
std::string partnerAddress(const rt::Value& code);
// NYELVMENU with the partner's name as title; 0 when left with Esc (or not there, said).
int askLanguage(const std::string& partner);
// The template's full path when it exists and is not empty, else "".
std::string templateFound(const std::string& name);
// MEMKIIR(template, no output file, form feed, left column).
void printTemplate(const std::string& name, bool formFeed, double left);

// The current print row and column.
double row();
double col();
void say(double r, double c, const rt::Value& v, const rt::Value& picture = {});

// One letter's print job.
class LetterJob {
 public:
  explicit LetterJob(rt::PrivateScope& scope) : scope_(scope) {}
  // The output chosen (graphic: KOZVNYOMTAT once a run, a PDF letter switching SMPdf on for its
  // own duration) and the job opened on its first page. False when the character printer is not
  // ready: nothing was printed.
  bool open(rt::Value& direct, rt::Value& pdf);
  bool graphic() const { return graphic_; }
  bool pdfOutput() const;
  int page() const { return page_; }
  // The next page (graphic: closed and opened with its segment; character printing: ejected).
  void nextPage();
  // Closes the last page (graphic), with the footer text of the VOGAP installation.
  void closeLastPage(double left);
  // Ends the job: the PDF saved under `fileName` (with the "Gak" folder in front when `gak`), the
  // graphic pages printed or previewed, the character output given back to the screen. True
  // only when the output was made: the PDF written, the pages printed, the characters sent; a
  // preview left or a save cancelled answers false.
  bool finish(const std::string& fileName, bool gak, rt::Value& direct, rt::Value& dir);

 private:
  rt::PrivateScope& scope_;
  bool graphic_ = false;
  int page_ = 0;
};

// The PDF name of a letter: today's date as eight digits, the prefix ("F_", "K_"), the partner
// code, "_", the short name with blanks as "_", dots removed and accents stripped, ".pdf"; only
// letters, digits, "_" and "-" are kept of what the partner's data give.
std::string letterPdfName(const std::string& prefix, const rt::Value& code, const std::string& shortName);
// Saves the current PDF print object: the first letter of a run asks for the place (the "Gak"
// folder "..\OLMU\PDFDIR\" proposed), the later ones go to the directory kept in `dir`. An
// existing file stays; the letter takes the next free name (stem_2.pdf, stem_3.pdf, ...). True
// when the file was written.
bool saveLetterPdf(const std::string& fileName, bool gak, rt::Value& dir);

// The "Gak" letterhead variant: VOGAP, graphic printing, a firm name holding "Gak".
bool gakVariant(bool graphic);
// A box of print columns and rows.
struct Box {
  double col1, row1, col2, row2;
};
// Draws a bitmap of the folder "..\ALABMP\" into its box on a PDF page or on a graphic page;
// nothing when the file is missing.
void drawBitmap(const std::string& name, const Box& onPdf, const Box& onPage);

// The VOGAP installation switch, by name.
bool vogap();

// Registers a letter to one partner that the lists call by name: (work area, row, partner code,
// then direct print, PDF and save folder, each handed back by reference).
using PartnerLetter = void (*)(const rt::Value&, const rt::Value&, const rt::Value&, rt::Value&, rt::Value&, rt::Value&);
void registerPartnerLetter(const char* name, PartnerLetter letter);

}  // namespace vab::reports::letters
