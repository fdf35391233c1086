// What the invoice-print tests share: a data directory with invoice and delivery-note tables, a
// domestic partner and an article; the stages of the layout-1 print that other modules supply
// stood in by recorders that print a little and note what they saw; the message boxes noted.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "master/master_fixture.h"
#include "platform/gui/taskstate.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_object.h"
#include "sales/helpers/box_menu_recorder.h"
#include "sales/helpers/named_stand_in.h"
#include "sales/helpers/page_defaults.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_switches.h"

namespace vab::testing {

using rt::Value;
using Fields = std::vector<std::pair<const char*, Value>>;

// One call of a stage as the stand-in saw it.
struct StageCall {
  std::string stage;
  int page = 0;        // pages started so far
  double row = 0;      // the print row when it was called
  std::string what;    // the line's article; the print type of a header
};

class InvoicePrintTest : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("invprint");
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    sales::variants_detail::reset();
    sales::page_defaults_detail::reset();
    sales::print_switches_detail::reset();
    printState() = PrintTaskState{};
    rt::publics::set("SMGrafic", Value(true));
    rt::publics::set("SMPdf", Value(true));
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("H")}}});
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A27")}, {"AAFA", Value("27")}}});
    stand("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("I"); });
    stand("PRNTJELZ", [](rt::Args) { return Value(); });
    stand("QPdfN", [this](rt::Args) {
      auto p = std::make_shared<QPdf>("A4");
      if (pdfRows > 0) p->nMaxSorPdf = pdfRows;
      return Value(rt::ObjectPtr(p));
    });
    // The print-type choice answers a test print, and a choice box is left with Esc, unless a
    // test asks otherwise.
    stand("SZLANYTIP", [](rt::Args a) {
      if (a.count() >= 1) a.ref(1) = Value(table::workAreas().currentArea()->fieldPos("SZLAPLD"));
      return Value(1);
    });
    stand("BOXMENU", [](rt::Args) { return Value(0); });
    standInStages();
  }
  void TearDown() override {
    // The last stand-in first: a name stood in twice gets back what it had before the first.
    while (!standIns_.empty()) standIns_.pop_back();
    print::PrinterDevice::close();
    printState() = PrintTaskState{};
    sales::variants_detail::reset();
    sales::page_defaults_detail::reset();
    sales::print_switches_detail::reset();
    rt::clock::setFixed(std::nullopt);
    closeDataDir();
  }

  void stand(std::string name, rt::NativeFn fn) { standIns_.push_back(std::make_unique<NamedStandIn>(std::move(name), std::move(fn))); }

  // A choice box stood in: what it was offered last, how often it showed, and its answer.
  struct ChoiceBox {
    int answer = 0, shown = 0, start = 0;
    std::vector<std::string> entries, helps;
    std::string title;
    std::vector<double> place;  // top row, left column, right column, kind (9: radio buttons)
  };
  void standInChoiceBox(ChoiceBox& box) {
    stand("BOXMENU", [&box](rt::Args a) {
      ++box.shown;
      const BoxMenuCall c = boxMenuCall(a);
      box.entries = c.entries;
      box.helps = c.helps;
      box.title = c.title;
      box.start = c.start;
      box.place = {c.top, c.left, c.right, c.kind};
      return Value(box.answer);
    });
  }

  // The stages: the header starts a page (graphic: closes the one before) and ends at K_ROW + 12;
  // a line takes two rows and adds its net value to the sums; the payable block pays the total;
  // the closing block counts an official copy as the copy counter does.
  void standInStages() {
    using sales::PrintJob;
    stand(sales::kHeaderStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[6]);
      EXPECT_NE(job, nullptr);
      const int page = static_cast<int>(a[1].numberOr(0));
      if (page > 0 && rt::publics::get("SMGrafic").logicalOr(false)) {
        RPAGECLOSE();
        RPAGEINIT(Value(page + 1));
      }
      calls.push_back({"header", page, R_P_ROW().numberOr(0), std::to_string(static_cast<int>(a[2].numberOr(0)))});
      Value kRow, kPos;
      rt::findVar("K_ROW", kRow);
      rt::findVar("K_POS", kPos);
      R_SAY(kRow.numberOr(0) + 12, kPos.numberOr(0), Value("fej"));
      a.ref(1) = Value(page + 1);
      return Value();
    });
    stand(sales::kLineStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      EXPECT_NE(job, nullptr);
      if (!job) return Value();
      table::WorkArea* t = table::workAreas().currentArea();
      const std::string art(rt::rtrim(t->fieldGet("CIKKSZAM").stringOr("")));
      calls.push_back({"line", job->nLap, R_P_ROW().numberOr(0), art});
      R_SAY(R_P_ROW().numberOr(0) + 2, 5, Value(art));
      job->aAfaKulcs.push_back("27");
      job->aAfaNetto.push_back(job->nNetto);
      job->aAfaAdo.push_back(0);
      if (lineHook) lineHook(*job);
      return Value();
    });
    stand(sales::kTotalsStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      calls.push_back({"totals", job ? job->nLap : -1, R_P_ROW().numberOr(0), job ? rt::fixedText(job->Ossz, 2) : ""});
      return Value();
    });
    stand(sales::kPayableStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      if (job) job->nFizetendo = job->Ossz;
      calls.push_back({"payable", job ? job->nLap : -1, R_P_ROW().numberOr(0), ""});
      return Value();
    });
    stand(sales::kClosingStage, [this](rt::Args a) {
      PrintJob* job = sales::printJobOf(a[1]);
      calls.push_back({"closing", job ? job->nLap : -1, R_P_ROW().numberOr(0), ""});
      if (job && !job->lSzall && job->nNyTip > 1 && job->nPldPos > 0) {
        table::WorkArea* h = table::workAreas().currentArea();
        h->rlock();
        h->fieldPut(job->nPldPos, Value::number(h->fieldGet(job->nPldPos).numberOr(0) + 1));
        h->commit();
        h->unlockAll();
      }
      if (rt::publics::get("SMGrafic").logicalOr(false)) {
        RPAGECLOSE();
        RPRINTCLOSE();
      }
      return Value();
    });
  }

  // Text output: the print goes to the text printer, into "out.prn" in the data directory.
  void textOutput() {
    rt::publics::set("SMGrafic", Value(false));
    stand("PRINTTESZT", [](rt::Args) { return Value(true); });
    const std::string out = (dir_ / "out.prn").string();
    stand("SETDEVICEP", [out](rt::Args) {
      print::PrinterDevice::setPrintFile(out);
      return Value();
    });
  }

  // Appends a record to a dictionary table.
  void add(const char* table, const Fields& fields, bool deleted = false) {
    appendRecord(table, fields, deleted);
  }
  void invoice(const char* number, Fields more = {}, const char* table = "szlafej", bool deleted = false) {
    Fields f{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(rt::Date::fromYmd(2025, 3, 10))},
             {"SZAMLDAT", Value(rt::Date::fromYmd(2025, 3, 10))}, {"VEVOKOD", Value(1)}, {"FIZETOKOD", Value(1)},
             {"LKESZ", Value(2)}};
    f.insert(f.end(), more.begin(), more.end());
    add(table, f, deleted);
  }
  void line(const char* number, const char* article, double qty, double price, const char* table = "szlatet",
            bool deleted = false, const std::string& note = {}) {
    Fields f{{"SZAMLSZM", Value(number)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value(qty, 2)},
             {"ELEGYSAR", Value(price, 2)}, {"SZTAFA", Value("27")}};
    if (!note.empty()) f.push_back({"TMEGJ", Value(note)});
    add(table, f, deleted);
  }
  // The header table selected and standing on the document, as the callers leave it.
  // Another station: a child process that locks invoice `number`'s header, writes `counter` into
  // its copy counter and holds the record 300 ms more; returns once the child holds it (-1 when
  // the child could not lock it). The caller waits for the child (`waitpid`).
  pid_t counterHeldElsewhere(const char* number, double counter) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      table::workAreas().closeAll();
      table::WorkArea* h = standOn(number);
      bool ok = h->rlock();
      if (ok) {
        h->fieldPut("SZLAPLD", Value::number(counter));
        h->commit();
      }
      char c = ok ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      ::usleep(300 * 1000);
      h->unlockAll();
      ::_exit(ok ? 0 : 1);
    }
    char c = 0;
    const bool held = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
    return held ? child : -1;
  }
  table::WorkArea* standOn(const char* number, const char* table = "szlafej") {
    EXPECT_TRUE(DBSELECT(rt::publics::get(table), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    rt::currentTask().settings.deleted = false;
    EXPECT_TRUE(w->seek(Value(rt::padr(number, 10)), false)) << number;
    rt::currentTask().settings.deleted = true;
    return w;
  }
  Value headerField(const char* number, const char* field, const char* table = "szlafej") {
    return standOn(number, table)->fieldGet(field);
  }
  void marker(const char* name, const std::string& text) { std::ofstream(data_ / name, std::ios::binary) << text; }

  std::vector<StageCall> of(const std::string& stage) const {
    std::vector<StageCall> out;
    for (const auto& c : calls)
      if (c.stage == stage) out.push_back(c);
    return out;
  }

  std::vector<StageCall> calls;
  std::vector<std::string> boxes;
  double pdfRows = 0;  // rows of the PDF page, 0: its own
  std::function<void(sales::PrintJob&)> lineHook;

 private:
  std::vector<std::unique_ptr<NamedStandIn>> standIns_;
};

}  // namespace vab::testing
