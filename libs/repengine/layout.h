// Preparing a report: the template's bands filled in and laid out on pages of
// kLinesPerPage lines. "[name]" is a variable (or Page, the page's number;
// Row, the data row's number from 1), "[table.field]" a field of the current
// row of the data band of that table; "[[" is a bracket of its own. A name
// nobody knows fails the preparation.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "libs/repengine/template.h"

namespace repengine {

// A report variable: a text, or a number (written with up to 15 significant
// digits, '.' always).
struct VarValue {
  bool is_text = false;
  std::string text;
  double number = 0;
};
std::string var_value_text(const VarValue& v);

struct PreparedReport {
  std::string title;
  std::vector<std::vector<std::string>> pages;  // lines, trailing blanks cut
};

// The rows of a data band: for each row the values of the fields asked for,
// in that order. False with the reason when the rows cannot be read.
using RowReader = std::function<bool(const Band& band, const std::vector<std::string>& fields,
                                     std::vector<std::vector<std::string>>* rows, std::string* error)>;

// Variables are found without regard to case. At most kMaxPages pages.
constexpr int kMaxPages = 10000;
bool layout_report(const Template& tpl, const std::map<std::string, VarValue>& variables, const RowReader& rows,
                   PreparedReport* out, std::string* error);

}  // namespace repengine
