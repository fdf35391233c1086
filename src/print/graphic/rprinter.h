// The graphic print object RPRINTER: a job on a Windows printer (a CUPS printer here) whose
// presentation space records and does not draw. Every page is kept as the list of its graphic
// segments, replayed later into the preview or onto the printer; besides, the object keeps the
// character grid that turns print rows and columns into positions (font, pitch, condensed and the
// other attributes switched by control codes, rows per page, left margin).
#pragma once

#include <QPrinter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/print_job.h"
#include "platform/rt/value.h"

namespace vab {

// The printers the graphic print object can open. The system's installed printers unless a test
// puts its own in place.
struct PrinterProvider {
  std::function<std::vector<std::string>()> names;
  std::function<std::string()> defaultName;
  // Opens the printer of that name; nullptr (or a print error) when it cannot be opened.
  std::function<std::unique_ptr<QPrinter>(const std::string&)> open;
};
void setPrinterProvider(PrinterProvider provider);
PrinterProvider printerProvider();

class RPrinter : public rt::Object {
 public:
  RPrinter();
  ~RPrinter() override;
  std::string className() const override { return "RPrinter"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // Opens the printer of SMPRTIP_G (a missing one is named in a message and the default printer
  // used; with no printer at all the job records on A4 and cannot be printed).
  void create(bool fullSettings, bool landscape);
  void SetFont(const std::string& spec, const rt::Value& codePage = {});
  void destroy();
  bool destroyed() const { return !job_; }

  // The segments of the presentation space.
  int segOpen();
  void segClose() {}
  // Drawing into the open segment; positions in tenths of a millimetre from the lower-left corner.
  void stringAt(double x, double y, const std::string& text);
  void line(double x1, double y1, double x2, double y2);
  void box(double x1, double y1, double x2, double y2, print::BoxFill fill);
  // A picture stretched over the rectangle.
  void image(double x1, double y1, double x2, double y2, const QImage& picture);
  void setLineWidth(double w);
  double textWidth(const std::string& text) const;

  // The recorded pages as a document of the platform layer: page i holds the segments of
  // aPages[i], in order.
  print::RecordedDocument document() const;
  // The printer the job was opened on; nullptr when there is none to print on.
  QPrinter* printer() const { return printer_.get(); }
  // The name of the printer (devName), "" when there is none.
  const std::string& devName() const { return devName_; }
  bool landscape() const;

  // The font object's current state.
  const print::PrintFont& font() const { return font_; }
  double fontWidth() const { return fontWidth_; }
  double fontHeight() const { return fontHeight_; }
  // Configures the font from its text (width and height back to the face's own).
  void configureFont(const std::string& spec);
  // The typeface names of the font list: the printer's faces and the barcode faces of our bar
  // renderer.
  std::vector<std::string> fontFaces() const;
  // Makes a face of the list the current font at its own width and height (a barcode face by its
  // name, which holds digits that a font text would read as a size).
  void setFace(const std::string& face);
  // The texts drawn in a barcode face that its symbology cannot hold; they were drawn as text.
  const std::vector<std::string>& unprintableBarcodes() const { return unprintable_; }
  void setFontWidth(double w);
  void setFontHeight(double h);
  void setFontAttributes(bool underscore, bool strikeout, int codePage);
  // The font's size as written at the front of its text, and its face with style words.
  double nominalPointSize() const { return font_.pointSize; }
  std::string compoundName() const;

  // Members as the print routines read and write them.
  std::vector<double> aSize, aPSize, aVP;
  bool lBold = false, lItalic = false, lUnderscore = false, lStrikeout = false;
  double nFontMeretX0 = 0, nFontMeretX = 0, nFontMeretY = 0;
  double nCPI = 10;
  bool lCondensed = false;
  double nBalMargo = 0;
  double nSor_lap = 0;
  std::vector<std::vector<int>> aPages;
  std::optional<std::vector<int>> aPageSeg;
  rt::Value lEgzaktIras = rt::Value(false);
  double nNominalFontSize = 0;
  double nFontMeretXMod = 0;
  bool hasXMod = false;  // nFontMeretXMod has been set
  bool lInitKovet = true;
  bool lModBetuMeret = false;
  rt::Value cargo;

 private:
  void applyFontToJob();
  void naturalMetrics();
  std::vector<std::string> unprintable_;
  std::unique_ptr<QPrinter> printer_;
  std::string devName_;
  std::unique_ptr<print::PrintJob> job_;
  bool firstSegmentUsed_ = false;
  print::PrintFont font_;
  double fontWidth_ = 0, fontHeight_ = 0;
  double naturalWidth_ = 0, naturalHeight_ = 0;
  int codePage_ = 238;
};

// The print object of the running job (the PRIVATE oPrint), or nullptr when it is not a graphic one.
std::shared_ptr<RPrinter> currentRPrinter();
// oPrint as it is.
rt::Value currentPrintObject();
// The object is the PDF print object.
bool LPDF(const rt::Value& o);

void VARYFONT(RPrinter& p, int code, std::string spec = {}, const rt::Value& codePage = {});
int RPMAXROW();
rt::Value PRSETEXACT(const rt::Value& l);
void PRSETBAZISNEXT();
bool EGZAKTIRKELL(const rt::Value& l = {});
void SETLINEWIDTH(double w);
double GRASTRWIDTH(const std::string& text);

namespace detail {
void resetExactCache();
}

}  // namespace vab
