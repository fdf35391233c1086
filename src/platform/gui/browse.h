// The browse: a grid over a data source of any size, read through skip / top / bottom blocks.
// Only the visible rows are cached; the source always stands on the cursor row between calls,
// so business code may read the current record while the browse is shown.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"

class QWidget;

namespace vab::gui {

class BrowseView;

enum class BrowseAlign { Auto, Left, Right, Center };

// Foreground and background of one entry of the browse's colour table.
struct BrowseColor {
  QColor fg;
  QColor bg;
};

// One column. Change members freely, then call Browse::configure() (or refreshAll()).
struct BrowseColumn {
  std::string heading;   // ";" separates heading lines
  std::string footing;   // ";" separates footing lines
  int width = 0;         // in characters of the grid font; 0: from heading, footing and first row
  int widthPixels = 0;   // when set, wins over width (the user's resizing sets it)
  std::string picture;   // TRANSFORM picture of the cell text
  rt::BlockPtr dataBlock;   // value of the cell, evaluated on the current row
  // Called with the cell value; returns {normal, cursor} indices (1-based) into the colour
  // table, or one number for the normal colour.
  rt::BlockPtr colorBlock;
  BrowseAlign align = BrowseAlign::Auto;  // Auto: numbers right, everything else left
  rt::Value cargo;
  rt::Value headingCargo;  // e.g. the key of the order this column sorts by
  long headingColor = -1;  // RGB number of the heading's background; -1 the default
  // Colour numbers of the heading's first and second text lines (colour::Default: the default).
  long headingFg = colour::Default;
  long headingFg2 = colour::Default;
  // The object that stands for the column in compiled texts, when a higher layer made one:
  // GETCOLUMN answers it.
  std::weak_ptr<rt::Object> object;
  std::string headingTooltip;
  std::string dataTooltip;
  // The browse control showing the column (set when a browse control's grid adds it) and the
  // column's data area there, made on first use (columnDataArea).
  std::weak_ptr<Control> shownIn;
  std::weak_ptr<Control> dataArea;
};
using BrowseColumnPtr = std::shared_ptr<BrowseColumn>;

// The navigation blocks of the data source. skipBlock, goTopBlock and goBottomBlock are
// required; the position blocks serve the vertical scroll bar, and lastPosBlock also tells an
// empty source (without it the browse shows the row the source stands on, as a table at its
// end-of-file record shows one blank row).
struct BrowseSource {
  rt::BlockPtr skipBlock;     // {|n| rows actually skipped, negative backwards}
  rt::BlockPtr goTopBlock;
  rt::BlockPtr goBottomBlock;
  rt::BlockPtr posBlock;      // ordinal of the current row, 1-based
  rt::BlockPtr lastPosBlock;  // number of rows; 0 means an empty source
  rt::BlockPtr goPosBlock;    // {|n| go to the row with ordinal n}
};

// What the browse tells its owner (BrowseControl turns these into events of the owner task).
enum class BrowseNotice { ItemSelected, HeaderClicked, KeyNotHandled };

namespace brw {
// A heading was clicked: mp1 = column, mp2 = 1 for a click, 2 for a double click.
constexpr int HeaderClick = ev::Base + 120;
}  // namespace brw

class Browse {
 public:
  // The browse belongs to the current task: its blocks run with that task current.
  explicit Browse(QWidget* parent = nullptr);
  ~Browse();
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  QWidget* widget() const;
  // The widget the rows are painted on (the scroll area's viewport).
  QWidget* viewport() const;
  // Null once the owner task has ended: the browse then only shows what it has read.
  rt::Task* ownerTask() const;

  // Source and columns.
  void setSource(BrowseSource src);
  const BrowseSource& source() const { return src_; }
  BrowseColumnPtr addColumn(BrowseColumn c);
  void insColumn(int pos, BrowseColumn c);  // 1-based position
  void delColumn(int pos);
  BrowseColumnPtr getColumn(int pos) const;  // nullptr when out of range
  int colCount() const { return static_cast<int>(cols_.size()); }
  void setLeftFrozen(int count);            // the first `count` columns never scroll away
  int leftFrozen() const { return frozen_; }

  // Colours: entry 1 is normal cells, 2 the cursor cell; blocks may name further entries.
  void setColors(std::vector<BrowseColor> table);
  const std::vector<BrowseColor>& colors() const { return colors_; }
  // The 1-based entry holding these colours; appended when the table has none (a colour block
  // may call it while its row is read).
  int colorEntry(const BrowseColor& c);
  // Called with no argument for each row read; returns {normal, cursor} like a column's block.
  void setRowColorBlock(rt::BlockPtr b) { rowColorBlock_ = std::move(b); }

  void setFont(const QFont& f);
  QFont font() const;
  // Fixes the number of data rows instead of taking it from the widget's height.
  void setRowCount(int rows);
  // Height of a data row in pixels; 0 follows the font.
  void setRowHeight(int px);
  int rowHeight() const { return rowHeightPx_; }
  int rowCount() const;
  // What the grid measures with its font, in pixels: a data row, the heading and the footing
  // areas (0 without lines), and its frame above and below the drawn rows together.
  int dataRowPixelHeight() const;
  int headingPixelHeight() const;
  int footingPixelHeight() const;
  int framePixelHeight() const;

  // Navigation. Each move leaves the source on the cursor row.
  void up();
  void down();
  void pageUp();
  void pageDown();
  void goTop();
  void goBottom();
  void left();
  void right();
  void panHome();  // first column
  void panEnd();   // last column
  void setColPos(int col);
  // Moves the cursor to visible row `row` (1-based) when that row is filled.
  void setRowPos(int row);
  int rowPos() const { return rowPos_; }
  int colPos() const { return colPos_; }
  bool hitTop() const { return hitTop_; }
  bool hitBottom() const { return hitBottom_; }

  // Re-reading: refreshAll() rebuilds the page around the cursor row on the next stabilize;
  // refreshCurrent() re-reads the cursor row only.
  void refreshAll();
  void refreshCurrent();
  // Reads what is pending; returns true when the browse is stable (it always gets there in one
  // call). Painting never runs a block: it shows what was read and asks the owner task to read
  // what is missing (in its own fiber, when it next waits for an event).
  bool stabilize();
  bool forceStable() { return stabilize(); }
  // Rebuilds widths and layout after columns changed.
  void configure();

  // What the grid shows (after stabilize): 1-based visible row and column.
  int filledRows() const { return static_cast<int>(rows_.size()); }
  std::string cellText(int row, int col) const;
  rt::Value cellValue(int row, int col) const;
  // The colour entry a cell is painted with (1-based index into the colour table).
  int cellColorIndex(int row, int col) const;
  std::string headingText(int col) const;  // lines joined with ";"
  std::string footingText(int col) const;
  // The first scrollable column shown after the frozen ones (1-based).
  int leftVisible() const { return leftVisible_; }
  // Column width in pixels as painted.
  int columnPixelWidth(int col) const;
  // Where a visible cell is painted, in the browse widget's coordinates (Qt, top-left); empty
  // when the cell is not in view. An in-place editor goes there.
  QRect cellRect(int row, int col) const;
  // What lies under a point of the grid's drawing area, given as the mouse events of the
  // control carry it (pixels from the area's lower-left corner, y up).
  struct Hit {
    enum Area { None, Heading, Data, Footing } area = None;
    int row = 0;  // visible row, for Data
    int col = 0;  // 0 right of the last column
  };
  Hit hitTest(Point pos) const;

  // Default handling of a key in the system's key coding; false when the browse has no use
  // for it.
  bool handleKey(int key);
  // Enter or a printable character runs this block with the key; its result is ignored.
  // Without it, Enter is an item selection.
  void setCellEditBlock(rt::BlockPtr b) { editBlock_ = std::move(b); }

  // Where notices go (the GUI layer posts them to the owner task's queue). mp1 is the key for
  // KeyNotHandled, the column for HeaderClicked, the row position for the others.
  using NoticeSink = std::function<void(BrowseNotice, const rt::Value& mp1, const rt::Value& mp2)>;
  void setNoticeSink(NoticeSink s) { sink_ = std::move(s); }

  // Count of data-block rounds (one per row read) since creation, for diagnostics.
  long rowsRead() const { return rowsRead_; }

 private:
  friend class BrowseView;
  friend class BrowseControl;
  struct Row {
    std::vector<rt::Value> values;
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> colors;
    bool valid = true;
  };

  // Runs `fn` in the owner task, queued in order with its events: Qt's handlers never run a
  // block (no exception may cross them, no wait may run under them). Dropped while a block of
  // this browse is running (a wait inside one lets the owner's loop turn) and once the owner
  // has ended.
  void asOwner(std::function<void(Browse&)> fn);
  // Painting found rows to read: the owner is asked once to read them.
  void requestFetch();
  // True while rows are still to be read (what painting shows is not the whole page yet).
  bool stale() const;
  // Marks a block of the browse as running for a scope.
  struct Busy {
    explicit Busy(Browse& b) : b_(b) { ++b_.busy_; }
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Browse& b_;
  };

  bool emptySource();
  int skip(int n);
  // Asks the source to stand on a row it shows (its skip block with 0): a refresh moves off a
  // record that has become invisible since it was read.
  void resync();
  // After a move over cached rows: rebuilds the page when the row the source landed on is not
  // the cached one (records deleted, added or re-keyed by another workstation meanwhile).
  void checkLanded();
  Row readRow();
  Row readBack(int back);
  void refill(int want);
  void refillPage(int want);
  void ensureColVisible();
  void computeWidths();
  void afterMove();
  void notify(BrowseNotice n, const rt::Value& mp1, const rt::Value& mp2 = {});
  int visibleRows() const;

  // The columns learn the control that shows them (their data areas are made on it).
  void shownBy(BrowseColumn& c) const;

  std::shared_ptr<struct TaskLink> link_;
  Control* control_ = nullptr;  // the browse control owning this grid, if any
  QPointer<BrowseView> view_;
  BrowseSource src_;
  std::vector<BrowseColumnPtr> cols_;
  std::vector<BrowseColor> colors_;
  rt::BlockPtr rowColorBlock_;
  rt::BlockPtr editBlock_;
  NoticeSink sink_;
  std::vector<Row> rows_;
  std::vector<int> widthsPx_;
  int fixedRows_ = 0;
  int rowHeightPx_ = 0;
  int rowPos_ = 1;
  int colPos_ = 1;
  int frozen_ = 0;
  int leftVisible_ = 1;
  bool hitTop_ = false;
  bool hitBottom_ = false;
  bool needRefill_ = true;
  bool widthsDone_ = false;
  long rowsRead_ = 0;
  int busy_ = 0;
  bool fetchAsked_ = false;   // a read is queued in the owner task
  bool fetchFailed_ = false;  // the last read asked by painting failed: painting asks no more
  bool repaintAfter_ = false; // painting wanted rows while a block ran
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // queued work checks it
};

// The browse as a control of a window ("XbpBrowse"): keys and clicks reach the owner task's
// queue like those of every control; the loop hands them back (dispatchEvent) and the browse
// then moves. Enter (without an edit block) and a double click on a row post ev::ItemSelected
// with mp1 = row position, mp2 = column position; a heading click posts brw::HeaderClick.
class BrowseControl : public Control {
 public:
  BrowseControl();
  ~BrowseControl() override;
  Browse& browse() { return *browse_; }
  std::string className() const override { return "XbpBrowse"; }

  // The keyboard block, then the browse's own keys.
  bool keyboard(int keyCode) override;
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  explicit BrowseControl(std::unique_ptr<Browse> b);
  std::unique_ptr<Browse> browse_;
};

// The data cells of one column of a browse control ("XbpCellGroup"): in-place editors are
// made on it and lie over the grid's rows (its children go on the grid's viewport, so the grid
// keeps its own clicks and keys). CellRect(row) answers where the column's cell in visible row
// `row` lies, as {x1, y1, x2, y2} from the viewport's lower-left corner, y up: the position and
// far corner a child placed there takes; {0, 0, 0, 0} when the cell is not in view.
class BrowseDataArea : public Control {
 public:
  BrowseDataArea(const std::shared_ptr<BrowseControl>& grid, const BrowseColumnPtr& col);
  std::string className() const override { return "XbpCellGroup"; }
  QWidget* clientWidget() const override;
  std::array<int, 4> cellRect(int row) const;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  std::weak_ptr<BrowseControl> grid_;
  std::weak_ptr<BrowseColumn> col_;
};

// The data area of a column of a browse control, made on first use; null when the column is
// in no (living) browse control.
std::shared_ptr<BrowseDataArea> columnDataArea(const BrowseColumnPtr& col);

}  // namespace vab::gui
