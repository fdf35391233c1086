// Shared helpers of the print tests: a QApplication, a temp folder per test, PDF read-back.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/gui/testdriver.h"
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vab::print::test {

// The GUI layer's one QApplication of the process (offscreen).
inline QApplication& app() { return gui::test::app(); }

// A fresh folder, unique per test and process, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "print";
    for (auto& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() /
            ("vab-print-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline QString runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(20000)) << program.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF as pdftotext reads it, pages separated by form feeds.
inline QString pdfText(const std::string& pdf) {
  return runTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
}

inline int pdfPageCount(const std::string& pdf) {
  QString info = runTool("pdfinfo", {QString::fromStdString(pdf)});
  auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A word of a PDF page with its box in points from the page's top-left corner.
struct PdfWord {
  int page = 0;
  QString text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::vector<PdfWord> pdfWords(const std::string& pdf) {
  QString html = runTool("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
  std::vector<PdfWord> words;
  int page = 0;
  QRegularExpression pageRe(R"(<page )");
  QRegularExpression wordRe(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (const QString& line : html.split('\n')) {
    if (pageRe.match(line).hasMatch()) ++page;
    auto m = wordRe.match(line);
    if (!m.hasMatch()) continue;
    QString t = m.captured(5);
    t.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
    words.push_back({page, t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble()});
  }
  return words;
}

}  // namespace vab::print::test
