// Writes a constants table for the constants case: make_consts PATH. A dBase
// III table of VarSetID (N 6.1), VarName (C 20), VarType (N 1), VarValue
// (C 40) with rows of sets 0 and 5, written byte by byte.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Field {
  const char* name;
  char type;
  std::uint8_t width, decimals;
};
constexpr Field kFields[] = {{"VARSETID", 'N', 6, 1}, {"VARNAME", 'C', 20, 0}, {"VARTYPE", 'N', 1, 0},
                             {"VARVALUE", 'C', 40, 0}};

struct Row {
  const char* set;
  const char* name;
  const char* type;
  const char* value;
};
// Type 0 rows hold numbers written as text and type 1 rows plain text; "12x" is a type 0 value
// that is not a number.
constexpr Row kRows[] = {
    {"0.0", "Width", "0", "600"},     {"0.0", "Label", "1", "base"},  {"5.0", "Width", "0", "720.5"},
    {"5.0", "Depth", "0", "12.5"},    {"5.0", "Label", "1", "set five"}, {"5.0", "Broken", "0", "12x"},
    {"5.9", "Edge", "0", "2"},        {"2.7", "Other", "0", "9"},
};

// Low byte first: the header length 161 is stored as A1 00.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The text right-aligned (numbers) or left-aligned (texts) in its width.
std::string cell(const char* text, const Field& f) {
  std::string t(text);
  // Cut before padding, as a longer text would make the unsigned subtraction wrap. In the 6-wide
  // set column "0.0" gets three leading spaces.
  if (t.size() > f.width) t.resize(f.width);
  const std::string pad(f.width - t.size(), ' ');
  return f.type == 'N' ? pad + t : t + pad;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_consts PATH\n");
    return 2;
  }
  constexpr std::size_t fields = sizeof kFields / sizeof kFields[0], rows = sizeof kRows / sizeof kRows[0];
  // Starts at 1 for the deletion mark before the fields: 1 + 6 + 20 + 1 + 40 = 68 bytes a record.
  unsigned record = 1;
  for (const Field& f : kFields) record += f.width;
  // 32 bytes of file header, 32 for each of the four fields and the closing 0x0D: 161.
  const unsigned header = 32 + 32 * fields + 1;
  std::vector<std::uint8_t> b(header, 0);
  b[0] = 3;
  b[1] = 126, b[2] = 12, b[3] = 16;  // last update 2026-12-16
  const auto n = static_cast<std::uint32_t>(rows);
  for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<std::uint8_t>(n >> (8 * k));
  put16(b, 8, header);
  put16(b, 10, record);
  b[29] = 0xC9;  // Windows-1251 text
  for (std::size_t i = 0; i < fields; ++i) {
    std::uint8_t* d = b.data() + 32 + 32 * i;
    // Copied without a terminator, which the zeroed buffer supplies; a name may have at most 10
    // characters, as the type stands at byte 11.
    std::memcpy(d, kFields[i].name, std::strlen(kFields[i].name));
    d[11] = static_cast<std::uint8_t>(kFields[i].type);
    d[16] = kFields[i].width;
    d[17] = kFields[i].decimals;
  }
  b[header - 1] = 0x0D;
  for (const Row& r : kRows) {
    // The leading space marks the record as not deleted.
    std::string line = " " + cell(r.set, kFields[0]) + cell(r.name, kFields[1]) + cell(r.type, kFields[2]) +
                       cell(r.value, kFields[3]);
    b.insert(b.end(), line.begin(), line.end());
  }
  b.push_back(0x1A);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first in the condition, so the file is closed even after a short write, and a
  // failed final flush counts as failure.
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
