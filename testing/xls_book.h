// A small Excel workbook written by Python's xlwt (/usr/bin/python3, package
// python3-xlwt) for the tests of Excel sources: sheet "Prices" with the header
// row Name, Price and the rows (Шкаф, 120.5), (Полка, 40); sheet "Notes" with
// the one text "hello".
#pragma once

#include <string>

#include "testing/run_program.h"

namespace ordel_test {

// Empty on success, else why the workbook was not written.
inline std::string write_xls_book(const std::string& path) {
  static const char* const kScript =
      "import sys, xlwt\n"
      "book = xlwt.Workbook(encoding='utf-8')\n"
      "prices = book.add_sheet('Prices')\n"
      "rows = [('Name', 'Price'), ('\\u0428\\u043a\\u0430\\u0444', 120.5), ('\\u041f\\u043e\\u043b\\u043a\\u0430', 40)]\n"
      "for r, row in enumerate(rows):\n"
      "    for c, v in enumerate(row):\n"
      "        prices.write(r, c, v)\n"
      "book.add_sheet('Notes').write(0, 0, 'hello')\n"
      "book.save(sys.argv[1])\n";
  const ProgramRun run = run_program("/usr/bin/python3", {"-c", kScript, path}, {});
  return run.status == 0 ? std::string() : run.output.empty() ? "python3 failed" : run.output;
}

}  // namespace ordel_test
