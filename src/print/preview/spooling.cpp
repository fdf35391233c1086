#include "print/preview/spooling.h"

#include <QPrinter>

#include <mutex>

#include "platform/gui/events.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/preview/printing_window.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab {

using rt::Value;

namespace {

std::mutex gSenderMutex;
SpoolSender gSender;

SpoolSender sender() {
  std::lock_guard lock(gSenderMutex);
  if (gSender) return gSender;
  return [](const print::RecordedDocument& doc, QPrinter& printer, const std::vector<int>& pages, int copies,
            const std::string& name) { print::printPages(doc, printer, pages, copies, QString::fromStdString(name)); };
}

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

// Between pages: the events that came meanwhile go to their windows; Esc or the stop button of
// the printing window asks to stop.
bool stopAsked(const Value& window) {
  auto stop = printingStopButton(window);
  for (;;) {
    gui::Event e = gui::nextEvent(1);
    if (e.code == gui::ev::None) return false;
    if (gui::keyOf(e) == gui::key::Esc) return true;
    if (stop && e.code == gui::ev::Activate && e.target == stop) return true;
    gui::dispatchEvent(e);
  }
}

}  // namespace

void setSpoolSender(SpoolSender s) {
  std::lock_guard lock(gSenderMutex);
  gSender = std::move(s);
}

std::string spoolJobName() {
  if (!rt::functionExists("FeldNev")) return {};
  std::string name = trim(rt::callFunction("FeldNev").stringOr(""));
  Value spool;
  if (rt::findVar("SpoolNev", spool) && spool.isString() && !trim(spool.asString()).empty()) name = spool.asString();
  if (name.empty()) return name;
  size_t pos = 0;
  rt::utf8Decode(name, pos);
  return name.substr(0, pos) + H_LOWER(name.substr(pos));
}

std::vector<int> printItPages(const Value& sel, int pageCount) {
  int start = 1, step = 1, end = pageCount;
  if (sel.isLogical()) {
    start = sel.asLogical() ? 2 : 1;
    step = 2;
  } else if (!rt::isEmpty(sel)) {
    start = end = static_cast<int>(sel.numberOr(0));
  }
  std::vector<int> pages;
  for (int pg = start; pg <= end; pg += step) pages.push_back(pg);
  return pages;
}

bool PRINTIT(const Value& parent, const Value& sel, const Value& copiesArg, const Value& noWindow) {
  auto p = currentRPrinter();
  if (!p) return false;
  return spoolPages(parent, printItPages(sel, static_cast<int>(p->aPages.size())),
                    static_cast<int>(copiesArg.numberOr(1)), noWindow);
}

bool spoolPages(const Value& parent, const std::vector<int>& pages, int copiesIn, const Value& noWindow) {
  auto p = currentRPrinter();
  if (!p) return false;
  QPrinter* printer = p->printer();
  if (!printer) {
    printMessage(txt("Nincs nyomtató, a nyomtatás nem lehetséges.", "Kein Drucker vorhanden, Drucken ist nicht möglich.",
                "There is no printer: nothing can be printed."));
    return false;
  }
  Value spool;
  const bool perPage = !(rt::findVar("SMSpool", spool) && spool.logicalOr(false));
  Value window;
  const bool ownWindow = rt::isEmpty(noWindow);
  if (ownWindow) window = PRNTJELZ(Value(true), Value(true));
  const int copies = std::max(1, copiesIn);
  const std::string name = spoolJobName();
  const print::RecordedDocument doc = p->document();
  bool ok = true;
  try {
    if (!perPage) {
      // One job: the counter shows the last page it holds.
      Value lap;
      if (!pages.empty() && rt::findVar("oLapTxt", lap) && lap.isObject() && pages.back() > 1) {
        std::vector<Value> a{Value(pageCaption(pages.back()))};
        lap.asObject()->callMethod("setCaption", rt::Args(std::span<Value>(a)));
      }
      sender()(doc, *printer, pages, copies, name);
    } else {
      for (size_t i = 0; i < pages.size(); ++i) {
        const int pg = pages[i];
        Value lap;
        if (pg > 1 && rt::findVar("oLapTxt", lap) && lap.isObject()) {
          std::vector<Value> a{Value(pageCaption(pg))};
          lap.asObject()->callMethod("setCaption", rt::Args(std::span<Value>(a)));
        }
        if (i > 0 && stopAsked(window)) {
          ok = false;
          break;
        }
        sender()(doc, *printer, {pg}, copies, name);
      }
    }
  } catch (const rt::RuntimeError&) {
    ok = false;
    printMessage(txt("A nyomtatás nem sikerült: " + p->devName(), "Drucken fehlgeschlagen: " + p->devName(),
                "Printing failed on the printer " + p->devName()));
  }
  if (ownWindow) util::callIfExists("ABLAKZAR");
  util::callIfExists("TDMTQ");
  if (parent.isObject())
    if (auto c = std::dynamic_pointer_cast<gui::Control>(parent.asObject())) c->setFocus();
  return ok;
}

VAB_REGISTER(print_spooling) {
  rt::registerFunction("PRINTIT", [](rt::Args a) { return Value(PRINTIT(a[1], a[2], a[3], a[4])); }, 0, 4);
}

}  // namespace vab
