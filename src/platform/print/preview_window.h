// The print preview: one recorded page at a time as a sheet of paper in a grey frame, zoomed in
// fixed steps and scrolled with two bars, with the column of page, print, zoom and close buttons,
// the page counter and the copies field to its right.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/print/print_job.h"

class QFrame;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace vab::print {

class PreviewWindow : public QWidget {
 public:
  // Button indexes (1-based, creation order); Odd and Even exist only for documents of more
  // than one page, and Close is then 9, else 7.
  enum Button { Next = 1, Previous, PrintAll, PrintCurrent, ZoomIn, ZoomOut, PrintOdd, PrintEven };

  // language: 1 Hungarian, 2 German, 3 English (anything else: English). rootSize is the
  // screen the preview fills (the window is 12 x 10 pixels smaller); empty: the primary screen.
  PreviewWindow(RecordedDocument doc, int language, QSize rootSize = {}, QWidget* owner = nullptr);
  ~PreviewWindow() override;

  // Where the print buttons send pages: a handler (pages 1-based, copies), else the printer
  // given, else nowhere.
  using PrintHandler = std::function<void(const std::vector<int>& pages, int copies)>;
  void setPrintHandler(PrintHandler h) { printHandler_ = std::move(h); }
  void setPrinter(QPrinter* printer) { printer_ = printer; }
  void setCloseHandler(std::function<void()> h) { closeHandler_ = std::move(h); }
  // Where a clicked button's action goes: with a router the click is handed on (so that it runs
  // in the task that owns the preview) and the router's owner calls runButton; without one it
  // runs at once.
  void setActionRouter(std::function<void(int index1)> r) { actionRouter_ = std::move(r); }
  // Runs the action of button index1 (1-based) when the button is enabled.
  void runButton(int index1);
  // A print run that fails is reported here (default: a message box over the preview).
  void setErrorHandler(std::function<void(const std::string&)> h) { errorHandler_ = std::move(h); }

  const RecordedDocument& document() const { return doc_; }
  int currentPage() const { return page_; }
  int pageCount() const { return static_cast<int>(doc_.pages.size()); }
  int buttonCount() const { return static_cast<int>(buttons_.size()); }
  QPushButton* button(int index1) const;
  int closeButtonIndex() const { return buttonCount(); }
  // The button that has (or last had) the input focus.
  int focusedButton() const { return buttonPos_; }
  QString pageCounterText() const;
  int copies() const;
  void setCopies(int n);
  // True once all pages were printed from the preview (the end point's result).
  bool printedAll() const { return printedAll_; }
  bool isFinished() const { return finished_; }

  // Geometry, for the drawing and for tests: zoom factor, scroll offsets, the paper and the
  // print area in frame pixels.
  double zoom() const { return zoom_; }
  QPointF scrollOffsets() const { return base_; }
  QRectF paperRect() const;
  QRectF printAreaRect() const;
  QSize frameSize() const;
  // The gap unit around the paper (12, or 6 on a screen narrower than 700) and the margins
  // between the paper's edge and the print area at zoom 1, in pixels.
  int gap() const { return keret_; }
  int marginX() const { return margoX_; }
  int marginY() const { return margoY_; }
  QSizeF paperSize0() const { return paper0_; }
  QSizeF printAreaSize0() const { return area0_; }
  QScrollBar* verticalBar() const { return scrollV_; }
  QScrollBar* horizontalBar() const { return scrollH_; }

  // The actions of the buttons and keys.
  void nextPage();
  void previousPage();
  void firstPage();
  void lastPage();
  void zoomIn() { resizeViewport(1.25); }
  void zoomOut() { resizeViewport(0.8); }
  void zoomFit();
  void printAll();
  void printCurrent();
  void printOdd();
  void printEven();
  void closePreview();
  void saveAsPdf(const std::string& path) const;
  // One zoom step with the limits of the preview; a refused step changes nothing.
  void resizeViewport(double factor);
  void scrollVertical(int position, bool force = false);
  void scrollHorizontal(int position, bool force = false);
  // A key in the GUI key coding (Tab 9, Shift+Tab 131081, Enter 13, Esc 27, Page Down 65570,
  // Ctrl+Page Down 589858, "+" 43, arrows 65573..65576, letters, Alt+letter ...): the page,
  // zoom, scroll and focus keys of the preview and the accelerator letters of its buttons.
  // True when the preview acted on it.
  bool handleKey(int keyCode);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  class PrintArea;
  void buildButtons();
  void layoutChildren();
  void recalc();
  void refreshPage();
  void showCounter();
  void buttonStep(int step);
  void disableButton(int index1);
  bool runPrint(const std::vector<int>& pages);
  bool paperInView() const;

  RecordedDocument doc_;
  int lang_;
  QPrinter* printer_ = nullptr;
  PrintHandler printHandler_;
  std::function<void()> closeHandler_;
  std::function<void(int)> actionRouter_;
  std::function<void(const std::string&)> errorHandler_;

  int page_ = 1;
  int buttonPos_ = 1;
  bool printedAll_ = false;
  bool finished_ = false;

  // Geometry at zoom 1 and the current zoom and offsets.
  int keret_ = 12;
  int margoX_ = 0, margoY_ = 0;
  QSizeF paper0_, area0_;
  double zoom_ = 1;
  QPointF base_;
  QSize frame_;

  QFrame* frameArea_ = nullptr;
  QFrame* paper_ = nullptr;
  QWidget* sheet_ = nullptr;
  PrintArea* printArea_ = nullptr;
  QScrollBar* scrollV_ = nullptr;
  QScrollBar* scrollH_ = nullptr;
  std::vector<QPushButton*> buttons_;
  std::vector<QString> captions_;  // with "~" before the accelerator letter
  std::vector<std::function<void()>> actions_;
  QLabel* counter_ = nullptr;
  QFrame* copiesBox_ = nullptr;
  QLabel* copiesLabel_ = nullptr;
  QSpinBox* copiesSpin_ = nullptr;
};

}  // namespace vab::print
