// Spreadsheet files with a native chart: the chart module writes its data as a sheet of two
// columns and a column chart over them.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab::office {

struct ChartData {
  std::string title;         // the chart's title
  std::string categoryName;  // heading of column A
  std::string seriesName;    // heading of column B and the series' name
  std::vector<rt::Value> categories;  // column A: texts, numbers or dates
  std::vector<double> values;         // column B
};

// Writes the workbook; empty on success, else what went wrong.
std::string writeChartWorkbook(const std::string& path, const ChartData& data);

}  // namespace vab::office
