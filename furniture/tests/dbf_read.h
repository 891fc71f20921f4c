// A dBase table's records read back through the record files: each field's
// text (character fields without their blanks at the end, numbers as
// std::to_string gives them, `blank` for an empty number).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/records/rcd.h"

namespace furn_test {

using DbfRow = std::map<std::string, std::string>;
inline std::vector<DbfRow> read_dbf(const std::string& path, int* field_count = nullptr,
                                    const std::string& blank = "blank") {
  std::vector<DbfRow> out;
  RCD h{};
  if (!rcd_open(&h, nullptr, path.c_str(), nullptr, 1)) return out;
  if (field_count) *field_count = rcd_field_count(&h);
  for (int ok = rcd_first(&h); ok && !rcd_eof(&h); ok = rcd_skip_fwd(&h)) {
    DbfRow row;
    for (int n = 0; n < rcd_field_count(&h); ++n) {
      RCD_FIELD f{};
      rcd_field_info(&h, n, &f);
      std::string value;
      if (f.type == 'C') {
        char text[300] = {};
        rcd_get(&h, n, text, sizeof text);
        value = text;
        while (!value.empty() && value.back() == ' ') value.pop_back();
      } else {
        double v = 0;
        value = rcd_get(&h, n, &v, sizeof v) ? std::to_string(v) : blank;
      }
      row[f.name] = value;
    }
    out.push_back(row);
  }
  rcd_close(&h);
  return out;
}

}  // namespace furn_test
