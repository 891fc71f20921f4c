// Small fixtures the workbench core's tests build on the spot.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tesmar_test {

// What the sqlite3 tool reads from a file: rows by lines, '|' between values.
inline std::string sqlite_read(const std::string& file, const std::string& sql) {
  const std::string command = "sqlite3 -nullvalue NULL '" + file + "' \"" + sql + "\" 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The little-endian 32-bit integer at an offset.
inline std::int32_t i32_at(const std::string& bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// A project description as the workbench writes one.
inline std::string description(const std::string& main, const std::vector<std::string>& modules,
                               const std::string& language = "VBScript", const std::string& function = "Main",
                               const std::string& parameters = "1,2") {
  std::string x = "<?xml version='1.0' encoding='Windows-1251'?>\n<!--Created Tesmar Application-->\n<P>\n"
                  "\t<SIGN>Tesmar V1.0</SIGN>\n\t<LANG>" + language + "</LANG>\n\t<MAIN_MODULS>" + main +
                  "</MAIN_MODULS>\n\t<MAIN_FUNC>" + function + "</MAIN_FUNC>\n\t<MAIN_PARAM>" + parameters +
                  "</MAIN_PARAM>\n\t<MODULS>";
  for (const std::string& m : modules) x += "\n\t\t<Item>" + m + "</Item>";
  return x + "\n\t</MODULS>\n\t<MAIN_COMPILED>\n\t\t<DATE_COMPILED></DATE_COMPILED>\n\t\t<KEY_COMPILED>"
             "</KEY_COMPILED>\n\t\t<TEXT_COMPILED></TEXT_COMPILED>\n\t</MAIN_COMPILED>\n</P>\n";
}

}  // namespace tesmar_test
