#include "scene/files/file_errors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"

namespace {

constexpr int kBase = 5196;
constexpr int kUnknownCode = 5205;
constexpr int kSystemFormat = 5799;

struct CodeText {
  int code;
  int text;
  bool alone;     // the code's text replaces the base
  bool argument;  // ": " and the argument follow
};

// The program's own codes.
constexpr CodeText kOwn[] = {
    {100, 5197, false, false}, {101, 5200, true, true},   {102, 5199, true, false},  {103, 5198, true, false},
    {104, 5202, true, false},  {105, 5203, false, false}, {106, 5204, false, false}, {107, 5201, false, false},
    {108, 5255, false, true},  {109, 5256, false, false}, {110, 5257, false, false}, {111, 5258, false, true},
};

// System errors by their Windows number.
constexpr int kSystem[][2] = {
    {1, 5798},   {2, 5797},   {3, 5796},   {4, 5795},   {5, 5794},   {6, 5793},   {7, 5792},   {8, 5791},
    {9, 5790},   {10, 5789},  {11, 5788},  {12, 5787},  {13, 5786},  {14, 5785},  {15, 5784},  {16, 5783},
    {17, 5782},  {18, 5781},  {19, 5780},  {20, 5779},  {21, 5778},  {22, 5777},  {23, 5776},  {24, 5775},
    {25, 5774},  {26, 5773},  {27, 5772},  {28, 5771},  {29, 5770},  {30, 5769},  {31, 5768},  {32, 5767},
    {33, 5766},  {34, 5765},  {36, 5764},  {38, 5763},  {39, 5762},  {80, 5761},  {82, 5760},  {111, 5759},
    {112, 5758}, {123, 5757}, {145, 5756}, {183, 5755}, {206, 5754}, {266, 5753}, {267, 5752},
};

// Appends src to out, cut to what still fits in FILE_ERROR_TEXT_MAX characters.
void append(char* out, const char* src) {
  const std::size_t len = std::strlen(out);
  const std::size_t room = FILE_ERROR_TEXT_MAX - len;
  const std::size_t n = strnlen(src, room);
  std::memcpy(out + len, src, n);
  out[len + n] = '\0';
}

void append_text(char* out, int id) { append(out, txt_load(id)); }

void append_argument(char* out, const char* arg) {
  if (!arg) return;
  append(out, ": ");
  append(out, arg);
}

}  // namespace

char* file_error_text(int code, const char* arg, char* out) {
  out[0] = '\0';
  append_text(out, kBase);
  append(out, ": ");
  if (code < 200) {
    for (const CodeText& c : kOwn) {
      if (c.code != code) continue;
      if (c.alone) out[0] = '\0';
      append_text(out, c.text);
      if (c.argument) append_argument(out, arg);
      return out;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", code);
    append_text(out, kUnknownCode);
    append(out, number);
    return out;
  }
  const int e = code - 200;
  int text = 0;
  for (const auto& row : kSystem)
    if (row[0] == e) text = row[1];
  if (text) {
    append_text(out, text);
  } else {
    // The language library's format takes the number at its "%d"; nothing else
    // of it is read as a conversion, so a damaged text cannot read past the number.
    const std::string format = txt_load(kSystemFormat);
    const std::size_t at = format.find("%d");
    char number[16];
    std::snprintf(number, sizeof number, "%d", e);
    append(out, (at == std::string::npos ? format + number : format.substr(0, at) + number + format.substr(at + 2))
                    .c_str());
  }
  append_argument(out, arg);
  return out;
}

void file_error_show(int code, const char* arg) {
  char text[FILE_ERROR_TEXT_MAX + 1];
  msg_show(TXT_ID_BARE, file_error_text(code, arg, text), 0);
}
