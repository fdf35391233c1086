// What the finance acceptance tests share beside the desk: the finance part's tables that an
// installation keeps but a new data directory lacks, the question and entry helpers of the
// finance windows, graphic printing caught into PDF files, and leaving a thread's windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/dict/catalogue.h"
#include "platform/gui/testdriver.h"
#include "platform/print/print_test_util.h"
#include "platform/rt/memvar.h"
#include "platform/table/table.h"
#include "print/pdf/pdf_output.h"
#include "program/desk_test.h"
#include "program/program_driver.h"
#include "ui/entry/xget.h"

namespace vab::testing {

class FinanceDeskTest : public DeskTest {
 protected:
  // A new data directory as `vab --create-data` makes it, with the finance part switched on
  // ("PENZUGY.TXT"), opened, `extra` publics set, and the finance start-up run: its tables made
  // and described.
  void newFinanceFirm(std::initializer_list<std::pair<const char*, rt::Value>> extra = {}) {
    ASSERT_EQ(runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    std::ofstream(dir_ / "PENZUGY.TXT", std::ios::binary) << "";
    openData();
    rt::publics::set("lPenzugy", rt::Value(true));
    for (const auto& [name, value] : extra) rt::publics::set(name, value);
    ASSERT_TRUE(rt::callFunction("FILES_KP").logicalOr(false));
  }

  // The tables of the built-in catalogue named in `names`, made empty where the directory lacks them.
  void makeMissingTables(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const std::filesystem::path file = dir_ / (std::string(name) + ".DBF");
      if (std::filesystem::exists(file)) continue;
      for (const auto& t : db::Catalogue::builtin().tables())
        if (t.file == name) {
          std::vector<table::FieldDef> fields;
          for (const auto& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
          table::createTable(file.string(), fields);
        }
      ASSERT_TRUE(std::filesystem::exists(file)) << name;
    }
  }

  // The thread's top window once it reads and differs from `other`.
  static std::shared_ptr<gui::Window> nextReading(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& other) {
    std::shared_ptr<gui::Window> w;
    if (!gui::test::pumpUntil([&] {
          w = gui::Window::topWindowOf(*t->task());
          return w && w != other && gui::test::readsInput(*t->task());
        }, 30000))
      return nullptr;
    return w;
  }
  // The question on top answered with `letter` once it says `text`.
  static void answer(const FunctionThreadRef& t, const std::shared_ptr<gui::Window>& under, const std::string& text,
                     const std::string& letter) {
    auto q = nextReading(t, under);
    ASSERT_TRUE(q) << onTop(t);
    ASSERT_TRUE(hasSqueezed(allTexts(*q), text)) << allTexts(*q);
    ASSERT_TRUE(gui::test::answer(*t, letter));
    gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != q; }, 20000);
  }
  // The entry that has the focus.
  static std::shared_ptr<entry::TdcXget> focused(gui::Window& w) {
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c); x && x->hasFocus()) return x;
    return nullptr;
  }
  // The trimmed edit buffers of the window's entries, in order.
  static std::vector<std::string> entryTexts(gui::Window& w) {
    std::vector<std::string> out;
    for (auto& c : gui::test::controls(w))
      if (auto x = std::dynamic_pointer_cast<entry::TdcXget>(c)) out.emplace_back(rt::alltrim(x->getEditBuffer()));
    return out;
  }
  // Whatever is left of a thread's windows closed: Esc, "N" to a question, until it ends.
  static void leave(const FunctionThreadRef& t) {
    for (int i = 0; i < 12 && t->running(); ++i) {
      if (!gui::test::waitReading(*t, 10000)) continue;
      auto w = gui::Window::topWindowOf(*t->task());
      const std::string shown = w ? allTexts(*w) : "";
      if (hasSqueezed(shown, "?")) gui::test::answer(*t, "N");
      else gui::test::sendKey(*t, gui::key::Esc);
      gui::test::pumpUntil([&] { return !t->running() || gui::Window::topWindowOf(*t->task()) != w; }, 20000);
    }
    EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
    table::workAreas().closeAll();
  }

  // Printing with graphics into PDF files: each save dialog answered with the next file name
  // `prefix`1.pdf, `prefix`2.pdf … in the data directory.
  void printIntoPdf(const std::string& prefix) {
    rt::publics::set("SMGrafic", rt::Value(true));
    rt::publics::set("SMPdf", rt::Value(true));
    setSaveDialog([this, prefix](const SaveDialogRequest&) -> std::optional<std::string> {
      std::lock_guard lock(pdfMutex_);
      pdfs_.push_back((dir_ / (prefix + std::to_string(pdfs_.size() + 1) + ".pdf")).string());
      return pdfs_.back();
    });
  }
  // The text of the `n`th PDF (from 1) once it is written; empty when none came.
  std::string pdfTextOf(size_t n) {
    std::string file;
    gui::test::pumpUntil([&] {
      std::lock_guard lock(pdfMutex_);
      if (pdfs_.size() < n || !std::filesystem::exists(pdfs_[n - 1])) return false;
      file = pdfs_[n - 1];
      return true;
    }, 30000);
    if (file.empty()) return "";
    gui::test::pumpUntil([&] { return std::filesystem::file_size(file) > 0; }, 10000);
    return print::test::pdfText(file).toStdString();
  }

  std::mutex pdfMutex_;
  std::vector<std::string> pdfs_;
};

}  // namespace vab::testing
