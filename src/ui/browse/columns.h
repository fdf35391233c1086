// The column classes of every table browse and array picker: XbpColumnR (one-line heading) and
// MultiLineColumnR (two-line heading), with the three variables that tell where a column came
// from, and the fixed conversion of cell colours, BR_SZINCONV.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gui/browse.h"
#include "platform/rt/value.h"

namespace vab::browse {

class BrowseColumnR : public rt::Object, public std::enable_shared_from_this<BrowseColumnR> {
 public:
  explicit BrowseColumnR(bool multiLine) : multiLine_(multiLine), col_(std::make_shared<gui::BrowseColumn>()) {}
  std::string className() const override { return multiLine_ ? "MultiLineColumnR" : "XbpColumnR"; }
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

  // The heading's rows: 2 for a two-line heading, 0 for the library's default.
  int headingRows() const { return multiLine_ ? 2 : 0; }
  bool multiLine() const { return multiLine_; }

  // The grid column this object describes; the browse adopts it when the column is added.
  gui::BrowseColumnPtr column() const { return col_; }
  // Takes `col`, the column `grid` made of this one, and paints its cells in the colours that
  // colorBlock gives (the grid outlives the column's place in it).
  void adopt(gui::BrowseColumnPtr col, gui::Browse& grid);

  rt::Value xFldSpec, aSzazalek, cDataType;
  // The colour block: returns a {foreground, background} pair of colour numbers, or NIL; a
  // NIL element keeps the browse's default for that part, a NIL pair both.
  rt::Value colorBlock;
  // What the generator gave the column: the data-area width, the footing area's colour
  // (0: none) and the data rows' height in pixels (0: the font's).
  int dataAreaWidth = 0;
  long footingColour = 0;
  double rowHeight = 0;

  void Destroy();
  // colorBlock := a block returning BR_SZINCONV(bColor) (bColor runs at every cell paint).
  void SetColorBlk(const rt::Value& bColor);

 private:
  bool multiLine_;
  gui::BrowseColumnPtr col_;
};

// The class objects XbpColumnR() and MultiLineColumnR() answer (New, INITCLASS).
rt::ObjectPtr XbpColumnRClass();
rt::ObjectPtr MultiLineColumnRClass();
std::shared_ptr<BrowseColumnR> newColumn(bool multiLine);
std::shared_ptr<BrowseColumnR> asColumn(const rt::Value& v);

// Evaluates bColor and converts the pair: red and yellow backgrounds become pale gray, the
// dark palette colours the browse's default; anything else is returned as it came.
rt::Value BR_SZINCONV(const rt::Value& bColor);

}  // namespace vab::browse
