#include "platform/office/xlsx_chart.h"

#include <xlsxwriter.h>

#include <algorithm>

#include "platform/rt/safe_write.h"

namespace vab::office {

std::string writeChartWorkbook(const std::string& path, const ChartData& data) {
  // Written beside the target and renamed over it; a link planted at the target is refused.
  rt::FileReplacement out(path);
  std::string why;
  if (!out.begin(&why)) return why;
  lxw_workbook* wb = workbook_new(out.tempPath().c_str());
  if (!wb) return "cannot create " + path;
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  worksheet_write_string(ws, 0, 0, data.categoryName.c_str(), nullptr);
  worksheet_write_string(ws, 0, 1, data.seriesName.c_str(), nullptr);
  const size_t rows = std::min(data.categories.size(), data.values.size());
  for (size_t i = 0; i < rows; ++i) {
    const auto r = static_cast<lxw_row_t>(i + 1);
    const rt::Value& c = data.categories[i];
    if (c.isNumeric()) worksheet_write_number(ws, r, 0, c.asNumber(), nullptr);
    else if (c.isDate()) worksheet_write_string(ws, r, 0, c.asDate().dtos().c_str(), nullptr);
    else worksheet_write_string(ws, r, 0, c.isString() ? c.asString().c_str() : "", nullptr);
    worksheet_write_number(ws, r, 1, data.values[i], nullptr);
  }
  lxw_chart* chart = workbook_add_chart(wb, LXW_CHART_COLUMN);
  const std::string last = std::to_string(std::max<size_t>(rows, 1) + 1);
  lxw_chart_series* series = chart_add_series(chart, ("=Data!$A$2:$A$" + last).c_str(), ("=Data!$B$2:$B$" + last).c_str());
  chart_series_set_name(series, data.seriesName.c_str());
  chart_title_set_name(chart, data.title.c_str());
  worksheet_insert_chart(ws, 1, 3, chart);
  const lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) return std::string(lxw_strerror(err)) + ": " + path;
  return out.commit(&why) ? std::string() : why;
}

}  // namespace vab::office
