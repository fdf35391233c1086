// The controls: statics, push buttons, entry fields, multi-line edits, list and combo boxes,
// spin buttons, check and radio buttons, tab pages, status bars, character-cell windows;
// and the services around them: file and font dialogs waited on by our own loop, the
// clipboard, timers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPicture>
#include <map>
#include <set>

#include "platform/gui/window.h"

class QAbstractButton;

namespace vab::gui {

class PresSpace;

// Removes the "~" marks of a caption; `letter` receives the marked letter (upper case, UTF-8),
// or "" when none is marked.
std::string stripTilde(const std::string& caption, std::string* letter = nullptr);
// A caption with its "~" letter as Qt shows it ("~Igen" -> "&Igen", "&" doubled).
std::string qtMnemonic(const std::string& caption);

// Bitmaps by resource number, registered by the program at start-up.
void registerBitmap(int id, const QImage& img);
QImage bitmapResource(int id);

// A bitmap object: the system keeps its button pictures as such objects and hands them to
// push buttons as captions.
class Bitmap : public rt::Object {
 public:
  Bitmap() = default;
  explicit Bitmap(QImage img, long transparent = -1) : transparentRgb(transparent), image_(std::move(img)) {}
  static std::shared_ptr<Bitmap> fromResource(int id);
  static std::shared_ptr<Bitmap> fromFile(const std::string& path);
  std::string className() const override { return "XbpBitmap"; }
  const QImage& image() const { return image_; }
  void setImage(QImage img) { image_ = std::move(img); }
  // A colour shown as transparent (plain RGB number), -1 for none.
  long transparentRgb = -1;
  void destroy() { image_ = QImage(); }
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  QImage image_;
};

// ---------------------------------------------------------------- static
enum class StaticType { Text, GroupBox, Line, Box, Frame, Bitmap };
enum class FrameStyle { Plain, Raised, Recessed, Filled };
// Alignment options of a static text (combinable).
namespace align {
constexpr int Left = 0, Centre = 1, Right = 2, VCentre = 4, Top = 8, Bottom = 16, WordBreak = 32;
}

class Static : public Control {
 public:
  explicit Static(StaticType type = StaticType::Text);
  // By the type numbers the system uses: 1 text, 2 group box, 3..5 pictures, 6..8 filled
  // rectangles, 9..11 frames, 12 raised box, 13 recessed box, 14 raised rectangle,
  // 15 recessed rectangle, 16 raised line, 17 recessed line.
  explicit Static(int typeNumber);
  StaticType type() const { return type_; }
  int typeNumber() const { return typeNumber_; }
  void setCaption(const std::string& text) override;
  void setAlignment(int options);
  int alignment() const { return align_; }
  void setFrameStyle(FrameStyle s);
  // Bitmap statics: the image, and a colour shown as transparent (-1: none).
  void setBitmap(const QImage& img, long transparentRgb = -1);
  QImage bitmap() const;
  FrameStyle frameStyle() const { return frame_; }
  rt::Value value() const override { return caption(); }
  void setValue(const rt::Value& v) override { setCaption(v.stringOr("")); }
  rt::Value getMember(std::string_view name) override;

 private:
  StaticType type_;
  int typeNumber_ = 1;
  int align_ = align::Left | align::VCentre;
  FrameStyle frame_ = FrameStyle::Plain;
};

// ---------------------------------------------------------------- push button
class PushButton : public Control {
 public:
  PushButton();
  // Text caption; "~" marks the letter that answers it.
  void setCaption(const std::string& text) override;
  // A caption as the system gives it: text, a bitmap resource number or a Bitmap object.
  void setCaptionValue(const rt::Value& caption);
  // The caption as given (text, number or the Bitmap object).
  rt::Value captionValue() const { return captionValue_; }
  // Bitmap caption (the text caption stays as the button's name for finding it).
  void setBitmap(const QImage& img, long transparentRgb = -1);
  bool hasBitmap() const { return hasBitmap_; }
  // The "~" letter, upper case ("" when none).
  std::string letter() const { return letter_; }
  // Without pointer focus a click does not take the focus from the field being edited.
  void setPointerFocus(bool on);
  void setDefault(bool on);
  // Sizes the button to its caption (keeps the position).
  void autoSize();
  // The caption wraps onto several lines at word boundaries to fit the button's width.
  void setMultiLine(bool on);
  bool multiLine() const;
  // Posts ev::Activate as a click would.
  void click();
  bool keyboard(int keyCode) override;
  rt::Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  std::string letter_;
  bool hasBitmap_ = false;
  rt::Value captionValue_;
};

// The enabled push button under `root` whose "~" letter is `letter` (case-insensitive), as a
// box answers a typed letter; null when none.
std::shared_ptr<PushButton> buttonByLetter(Control& root, const std::string& letter);

// ---------------------------------------------------------------- entry field
class EntryField : public Control {
 public:
  EntryField();
  // The edit buffer.
  std::string text() const;
  void setText(const std::string& t);
  rt::Value value() const override { return text(); }
  void setValue(const rt::Value& v) override;
  void setBufferLength(int n);  // characters; 0: no limit
  int bufferLength() const;
  // Caret position, 1-based (1 = before the first character).
  int caret() const;
  void setCaret(int pos1);
  // Selection as 1-based [from, to) positions; {0,0} when nothing is marked.
  std::pair<int, int> marked() const;
  void setMarked(int from1, int to1);
  void clearMarked();
  // Insert or overwrite typing.
  bool insertMode() const { return insert_; }
  void setInsertMode(bool on) { insert_ = on; }
  // Off: keys are not edited by the control itself; a derived class does the editing in its
  // keyboard() override (through setText, setCaret, setMarked).
  void setAutoKeyboard(bool on) { autoKeyboard_ = on; }
  bool autoKeyboard() const { return autoKeyboard_; }
  void setReadOnly(bool on);
  bool readOnly() const;
  void setUnreadable(bool on);  // password field
  void setAlignment(int options);
  bool changed() const { return changed_; }
  void setChanged(bool c) { changed_ = c; }
  bool undo();
  void cut();
  void copy();
  void paste();
  void clear();
  bool keyboard(int keyCode) override;
  rt::Value getMember(std::string_view name) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  bool insert_ = true;
  bool changed_ = false;
  bool autoKeyboard_ = true;
};

// ---------------------------------------------------------------- multi-line edit
class MultiLineEdit : public Control {
 public:
  MultiLineEdit();
  std::string text() const;
  void setText(const std::string& t);
  rt::Value value() const override { return text(); }
  void setValue(const rt::Value& v) override { setText(v.stringOr("")); }
  void setReadOnly(bool on);
  void setWordWrap(bool on);
  // Caret as a 1-based character offset.
  int caret() const;
  void setCaret(int pos1);
  bool changed() const { return changed_; }
  void setChanged(bool c) { changed_ = c; }
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  bool changed_ = false;
};

// ---------------------------------------------------------------- list box
class ListBox : public Control {
 public:
  ListBox();
  int addItem(const std::string& text);  // returns the item's 1-based number
  void insItem(int pos1, const std::string& text);
  void delItem(int pos1);
  void clear();
  int count() const;
  std::string item(int pos1) const;
  void setItem(int pos1, const std::string& text);
  // Selected items, 1-based; one for a single-selection box.
  std::vector<int> selected() const;
  void select(int pos1);
  void setMultiSelect(bool on);
  // Owner-drawn items: block called with (item number, {x1,y1,x2,y2}, selected) for each
  // visible item, drawing through currentPresSpace(). It runs in the owner task when that task
  // next waits for an event; painting shows what it drew. Changing the items draws anew;
  // redraw() does so when the data behind the pictures changed.
  void setDrawBlock(rt::Value block);
  // The same from C++.
  using DrawFn = std::function<void(PresSpace&, int item1, Size itemSize, bool selected)>;
  void setDrawFunction(DrawFn fn);
  void redraw();
  // The presentation space of the item being drawn (valid inside a draw block).
  static PresSpace* currentPresSpace();
  void setItemHeight(int px);
  rt::Value value() const override;
  void setValue(const rt::Value& v) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 private:
  struct DrawKey {
    int item;
    bool selected;
    int width;
    int height;
    auto operator<=>(const DrawKey&) const = default;
  };
  void askDrawing(const DrawKey& k);
  void drawAsked();
  rt::Value drawBlock_;
  DrawFn drawFn_;
  int itemHeight_ = 0;
  std::map<DrawKey, QPicture> pictures_;
  std::set<DrawKey> toDraw_;
  bool drawAsked_ = false;
  bool drawing_ = false;
  friend class OwnerDrawDelegate;
};

// ---------------------------------------------------------------- combo box
class ComboBox : public Control {
 public:
  // editable: a drop-down with an entry field; otherwise a drop-down list.
  explicit ComboBox(bool editable = false);
  int addItem(const std::string& text);
  void clear();
  int count() const;
  std::string item(int pos1) const;
  int selected() const;  // 1-based; 0 when none
  void select(int pos1);
  std::string text() const;
  void setText(const std::string& t);
  rt::Value value() const override { return text(); }
  void setValue(const rt::Value& v) override { setText(v.stringOr("")); }
  rt::Value callMethod(std::string_view name, rt::Args args) override;
};

// ---------------------------------------------------------------- spin button
class SpinButton : public Control {
 public:
  SpinButton();
  void setNumLimits(int lo, int hi);
  int number() const;
  void setNumber(int n);
  rt::Value value() const override { return number(); }
  void setValue(const rt::Value& v) override { setNumber(static_cast<int>(v.numberOr(0))); }
};

// ---------------------------------------------------------------- check and radio buttons
// What check boxes and radio buttons share: a caption with a "~" letter, the checked state as
// the value, a click or Space posting ev::Activate with that state.
class ToggleButton : public Control {
 public:
  void setCaption(const std::string& text) override;
  bool checked() const;
  void setChecked(bool on);
  rt::Value value() const override { return checked(); }
  void setValue(const rt::Value& v) override { setChecked(v.logicalOr(false)); }
  bool keyboard(int keyCode) override;

 protected:
  // `exclusive`: Space only turns the button on (a radio button); otherwise it toggles.
  ToggleButton(ControlKind kind, QAbstractButton* button, bool exclusive);

 private:
  bool exclusive_;
};

class CheckBox : public ToggleButton {
 public:
  CheckBox();
};

// Radio buttons with the same parent form one group.
class RadioButton : public ToggleButton {
 public:
  RadioButton();
};

// ---------------------------------------------------------------- tab page
// Pages with the same parent and geometry form a set; each shows its tab at `preOffset`
// (percent of the width) and `tabWidth` percent wide. Maximising a page shows it and
// minimises the others; clicking a tab posts ev::Activate to that page.
class TabPage : public Control {
 public:
  TabPage();
  void setCaption(const std::string& text) override;
  void setTabPlace(double preOffsetPercent, double widthPercent, int tabHeight = 22);
  // The tab between `pre` percent from the left and `post` percent from the right.
  void setOffsets(double prePercent, double postPercent);
  void maximize();
  void minimize();
  bool isMaximized() const { return max_; }
  // The tab button (for clicks and captions).
  QWidget* tabWidget() const;
  QWidget* clientWidget() const override;
  bool handleEvent(int code, const rt::Value& mp1, const rt::Value& mp2) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;

 protected:
  void onParentResized() override;

 private:
  void placeParts();
  double pre_ = 0;
  double width_ = 20;
  int tabHeight_ = 22;
  bool max_ = false;
};

// ---------------------------------------------------------------- status bar
class StatusBar : public Control {
 public:
  StatusBar();
  // Panels, left to right; returns the 1-based panel number.
  int addPanel(const std::string& caption = {}, int widthPx = 0);
  void setPanelCaption(int pos1, const std::string& caption);
  std::string panelCaption(int pos1) const;
  int panelCount() const;
  void setCaption(const std::string& text) override { setPanelCaption(1, text); }
  std::string caption() const override { return panelCaption(1); }
};

// ---------------------------------------------------------------- character-cell window
// Colours as "fg/bg" letters (N B G BG R RB GR W, "+" bright, "*" blinking background).
class CrtWindow : public Window {
 public:
  static std::shared_ptr<CrtWindow> create(const std::string& title, Point pos, int rows, int cols,
                                           const std::shared_ptr<Window>& owner = nullptr);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  void setColor(const std::string& spec);
  std::string color() const { return color_; }
  // Writes at (row, col), 0-based; text past the right edge is cut.
  void sayAt(int row, int col, const std::string& text, const std::string& colorSpec = {});
  void clear();
  void setCursorPos(int row, int col);
  int cursorRow() const { return curRow_; }
  int cursorCol() const { return curCol_; }
  // The text of one row (cols characters).
  std::string rowText(int row) const;
  void setFontName(const std::string& compoundName);
  Size cellSize() const;

 private:
  CrtWindow(int rows, int cols);
  friend class CrtWidget;
  struct Cell {
    char32_t ch = U' ';
    QColor fg, bg;
  };
  int rows_, cols_;
  int curRow_ = 0, curCol_ = 0;
  std::string color_ = "W/N";
  std::vector<Cell> cells_;
};
// Foreground and background of a colour spec ("W+/B").
std::pair<QColor, QColor> parseColorSpec(const std::string& spec);

// ---------------------------------------------------------------- dialogs and services
struct FileDialogOptions {
  std::string title;
  std::string directory;
  std::string fileName;
  std::vector<std::pair<std::string, std::string>> filters;  // {description, "*.dbf;*.ntx"}
  bool save = false;
};
// Shows a file dialog and waits for it with our own loop; nullopt when cancelled.
std::optional<std::string> fileDialog(const FileDialogOptions& o, Window* owner = nullptr);
// A font dialog; answers a compound name ("10.Arial Bold"), nullopt when cancelled.
// What a font dialog offers: its title, fixed-pitch faces only, scalable faces only.
struct FontDialogOptions {
  std::string title;
  bool fixedPitchOnly = false;
  bool scalableOnly = false;
};
std::optional<std::string> fontDialog(const std::string& initial, Window* owner = nullptr,
                                      const FontDialogOptions& options = {});
// The dialog currently waited on (for the test driver); null when none.
QWidget* activeStandardDialog();

void setClipboardText(const std::string& text);
std::string clipboardText();

// Timers: the block runs every `intervalCs` hundredths of a second, as an ev::Timer event of
// the current task (so it runs in that task's loop); returns an id for clearTimer.
int setTimer(int intervalCs, rt::Value block);
void clearTimer(int id);

}  // namespace vab::gui
