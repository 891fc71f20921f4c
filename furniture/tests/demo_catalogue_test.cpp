// The demo files the build writes into the program folder, read back with
// python3-dbfread: every table holds the fields and rows of its text source.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "testing/build_paths.h"
#include "testing/run_program.h"

namespace {

// Strips carriage returns too, so a source with CRLF line ends reads alike. A text of blanks only
// gives an empty string.
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// An empty part in the middle is kept, but nothing follows a final '|': \"a||b\" gives three
// parts, \"a|\" only one.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, '|')) out.push_back(trim(part));
  return out;
}

// The text a table source expects from the reader: the field names, then one
// line a row, numbers written with %g, blanks empty.
std::string expected_of(const std::filesystem::path& source, std::string* file) {
  std::ifstream in(source);
  std::string line, out;
  std::vector<char> types;
  // Lines are told apart by their prefix and others are ignored. The columns line must come before
  // the rows, which take their width from it.
  while (std::getline(in, line)) {
    if (line.rfind("file:", 0) == 0) *file = trim(line.substr(5));
    if (line.rfind("columns:", 0) == 0) {
      std::string names;
      for (const std::string& c : split(line.substr(8))) {
        std::istringstream col(c);
        std::string name;
        char type = 0;
        col >> name >> type;
        names += (names.empty() ? "" : "|") + name;
        types.push_back(type);
      }
      out += names + "\n";
    }
    if (line.rfind("row:", 0) == 0) {
      const std::vector<std::string> values = split(line.substr(4));
      std::string row;
      // Runs over the columns, not the values: missing values become empty and surplus ones are
      // dropped.
      for (std::size_t i = 0; i < types.size(); ++i) {
        std::string v = i < values.size() ? values[i] : "";
        if (types[i] != 'C' && !v.empty()) {
          char n[64];
          // The script prints numbers with %g as well, so \"16.0\" in the source and 16 in the
          // table both become \"16\".
          std::snprintf(n, sizeof n, "%g", std::strtod(v.c_str(), nullptr));
          v = n;
        }
        row += (i ? "|" : "") + v;
      }
      out += row + "\n";
    }
  }
  return out;
}

// Each source is turned into the expected text and compared with what an independent reader prints
// for the built file. Python passes the file as argv[1], since \"-c\" itself takes argv[0].
TEST(DemoCatalogue, TablesReadBackWithDbfread) {
  const char* script =
      "import sys\nfrom dbfread import DBF\n"
      "t = DBF(sys.argv[1], encoding='cp866')\n"
      "print('|'.join(t.field_names))\n"
      "for r in t:\n"
      "    print('|'.join('' if v is None else ('%g' % v if isinstance(v, (int, float)) else v.strip()) "
      "for v in r.values()))\n";
  int tables = 0;
  for (const auto& e : std::filesystem::directory_iterator(ordel_test::build_path(CATMEM_DEMO_SOURCES))) {
    if (e.path().extension() != ".table") continue;
    std::string file;
    const std::string expected = expected_of(e.path(), &file);
    const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, plat::program_folder() + file}, {});
    // Stops at the first reader failure and shows its output, for example when the dbfread module
    // can't be imported.
    ASSERT_EQ(run.status, 0) << file << ": " << run.output;
    EXPECT_EQ(run.output, expected) << file;
    ++tables;
  }
  // Keeps the loop from passing on an empty folder; a table source added or removed has to change
  // this number.
  EXPECT_EQ(tables, 9);
}

}  // namespace
