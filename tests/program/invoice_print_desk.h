// What the invoice print acceptance tests share: a data directory made by `vab --create-data` for
// "Demo Kft." on 14 March 2025, the seller's site record (12345678-2-42), the payer "Árvíztűrő
// Kft." (partner 5, 87654321-2-13; 1 and 190 are the cash customers) paying in cash ("KP"), the
// VAT rates 27 and 5, the finance helpers' own cash rounding to 5, the print command of a
// finished PDF noted instead of run, the way through the list of invoices to print, and the
// outside tools that read a PDF.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/menu/dispatch.h"
#include "app/menu/proclog.h"
#include "db/access/access.h"
#include "finance/tables/money.h"
#include "master/prices/decimals.h"
#include "platform/gui/testdriver.h"
#include "platform/os/windows_api.h"
#include "platform/print/printer_device.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/desk_test.h"
#include "program/program_driver.h"

namespace vab::testing {

// An outside program's standard output; it must end well within 30 s.
inline std::string tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether a word of a PDF is printed bold: 1 bold, 0 not, -1 not found (the first text element of
// `pdftohtml -xml` that holds it).
inline int boldIn(const std::string& pdfFile, const std::string& word) {
  const std::string xml = tool("pdftohtml", {"-xml", "-i", "-stdout", QString::fromStdString(pdfFile)});
  for (size_t at = 0; (at = xml.find(word, at)) != std::string::npos; ++at) {
    const size_t open = xml.rfind("<text", at);
    const size_t close = xml.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string element = xml.substr(open, close - open);
    if (has(element, word)) return has(element, "<b>") ? 1 : 0;
  }
  return -1;
}

// The seller's site record of "Demo Kft." (1051 Budapest, Fő tér 1., 12345678-2-42), as the
// firm's set-up leaves it in a data directory whose tables are described.
inline void sellerSiteRecord() {
  const rt::Value site = rt::publics::get("tphely");
  ASSERT_TRUE(DBSELECT(site, rt::Value(false), rt::Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  ASSERT_FALSE(w->eof());
  ASSERT_TRUE(DB_IO(site, DBIO_RLOCK));
  w->fieldPut("TPCEGNEV", rt::Value("Demo Kft."));
  w->fieldPut("TPCIM", rt::Value("1051 Budapest, Fő tér 1."));
  w->fieldPut("TPADOSZAM", rt::Value::number(12345678242.0));
  DB_IO(site, DBIO_COMMIT);
  DB_IO(site, DBIO_UNLOCK);
}

class InvoicePrintDesk : public DeskTest {
 protected:
  // The data directory with the firm, its payer and rates; the test seeds its documents after.
  void prepare(const std::string& name) {
    begin(name, 2025, 3, 14);
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "KEREKIT.TXT", std::ios::binary) << "0\r\n";
    std::ofstream(dir_ / "SZLAPDF.TXT", std::ios::binary) << "";
    std::filesystem::create_directories(dir_ / "PDFDIR");
    openData();
    ASSERT_NO_FATAL_FAILURE(sellerSiteRecord());
    seedFields("fizmod", {{{"FIKOD", rt::Value("KP")}, {"FINEV", rt::Value("Készpénz")}}});
    seedFields("partner", {{{"PSZAM", rt::Value(5)}, {"PNEV", rt::Value("Árvíztűrő Kft.")}, {"PRNEV", rt::Value("Árvíztűrő")},
                            {"PORSZ", rt::Value("HU")}, {"PCIM", rt::Value("Budapest|1111|Fő utca 1.")},
                            {"PADO", rt::Value("87654321-2-13")}, {"PFIZMOD", rt::Value("KP")}}});
    seedFields("Fado", {{{"FAKOD", rt::Value("27")}, {"FASZAZ", rt::Value::number(27, 2)}},
                        {{"FAKOD", rt::Value(" 5")}, {"FASZAZ", rt::Value::number(5, 2)}}});
  }

  // After the test's own seeds: the settings of the session, the stand-ins and the menu bar.
  void open() {
    table::workAreas().closeAll();
    rt::callFunction("SETKEREKIT");
    rt::publics::set("nIllKulcs", rt::Value(9));
    rt::publics::set("nTphKod", rt::Value(1));
    rt::publics::set("SMGrafic", rt::Value(true));
    rt::callFunction("TETELAFA", {rt::Value(true)});
    // The cash rounding of the finance helpers decides afresh for this session, by today's date.
    finance::money_detail::forgetCaches();
    os::setCommandStarter([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return true;
    });
    desk_.open();
  }

  // "Számlák nyomtatása" from the menu, the cursor onto invoice `number` and Enter: the thread,
  // `list` the list.
  FunctionThreadRef printFromList(std::shared_ptr<gui::Window>& list, const std::string& number) {
    std::shared_ptr<gui::BrowseControl> grid;
    FunctionThreadRef t = listFromMenu("Számlák nyomtatása", "", list, grid);
    if (!grid) return t;
    gui::Browse& b = grid->browse();
    EXPECT_TRUE(gui::test::pumpUntil([&] { return b.filledRows() >= 1; })) << allTexts(*list);
    EXPECT_TRUE(cursorOnto(grid, number, gui::key::Up)) << allTexts(*list);
    gui::test::sendKey(grid, gui::key::Enter);
    return t;
  }

  // The print type box over `below`, its texts in `shown`; `letter` chooses. The box.
  std::shared_ptr<gui::Window> choosePrintType(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& below,
                                               const std::string& letter, std::string* shown = nullptr) {
    auto box = top(t, "Számla nyomtatás", below);
    if (!box) {
      ADD_FAILURE() << "no print type box; on top: " << onTop(t);
      return box;
    }
    if (shown) *shown = allTexts(*box);
    gui::test::sendKey(*t, letter[0]);
    return box;
  }

  // After a print: the totals box the clerk leaves with Esc, then the list, left with Esc.
  void closeAfterPrint(const FunctionThreadRef& t, const std::string& listTitle) {
    auto box = top(t, "Összesítés");
    ASSERT_TRUE(box) << "no totals box: " << onTop(t);
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(top(t, listTitle, box)) << onTop(t);
    gui::test::sendKey(*t, gui::key::Esc);
    ASSERT_TRUE(gui::test::waitThreadEnd(*t, 30000)) << onTop(t);
  }

  void restore() override {
    os::setCommandStarter(nullptr);
  }

  std::vector<std::vector<std::string>> started;
};

}  // namespace vab::testing
