// The workbench's own small files beside its program: the settings file (an
// ini file named after the program) with the editor's look, and the history of
// SQL texts "Logging.log"; and the text utilities the workbench shares.
// Texts are Windows-1251.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace tesmar {

// The settings file: "<program name>.ini" in the program folder (flag 1) or
// the current folder (flag 0). A call that names a section makes it current.
class CIni {
 public:
  explicit CIni(int in_program_folder = 1);

  std::string GetString(const char* key, const char* by_default, const char* section = nullptr);
  int GetInt(const char* key, int by_default, const char* section = nullptr);
  bool WriteString(const char* key, const char* text, const char* section = nullptr);
  bool WriteInt(const char* key, int value, const char* section = nullptr);

  const std::string& path() const { return path_; }  // UTF-8

 private:
  const char* section(const char* named);

  std::string path_;
  std::string section_ = "Tesmar";
};

// The look of the editors as the settings file keeps it.
struct LookSettings {
  int color_keyword = 16711680;
  int color_comment = 32768;
  int color_string = 255;
  int gui_style = 3;
  plat::LogFont font{};
};
plat::LogFont DefaultEditFont();
// "EditFont": 14 comma-separated pieces (13 numbers and the face). Anything
// else, a face of more than 31 characters included, gives the default font.
plat::LogFont ParseEditFont(std::string_view text);
std::string FormatEditFont(const plat::LogFont& font);
LookSettings ReadLookSettings(CIni& ini);
void WriteLookSettings(CIni& ini, const LookSettings& look);

// The history of executed SQL texts: the last 30 distinct ones, oldest first,
// one a line in "Logging.log" in the program folder; loaded at construction.
class CCirFile {
 public:
  static constexpr std::size_t kLimit = 30;

  CCirFile();
  // 1 when added and written; 0 when already present or when the file cannot
  // be written (the list keeps the text then).
  int Add(std::string_view text);
  std::string GetLine(int index) const;
  int GetCount() const { return static_cast<int>(lines_.size()); }
  const std::string& path() const { return path_; }  // UTF-8

 private:
  void load();

  std::string path_;
  std::vector<std::string> lines_;
};

// Appends the pieces of text between occurrences of separator; empty pieces
// are dropped.
void SplitText(std::string_view text, std::string_view separator, std::vector<std::string>& pieces);

// Splits a path made absolute (against the current folder) into the parts
// asked for: drive ("C:" or empty), the drive and folder without trailing
// separators, name with extension, name, extension without its dot. 0 when the
// absolute path would be longer than 2048 characters.
int SplitPath(std::string_view path, std::string* drive = nullptr, std::string* folder = nullptr,
              std::string* file_name = nullptr, std::string* name = nullptr, std::string* extension = nullptr);

// Line feeds plus one.
int LineCount(std::string_view text);

// Code pages the conversions know: the ANSI one (0, 1251) and UTF-8 (65001).
constexpr unsigned kCpAcp = 0, kCp1251 = 1251, kCpUtf8 = 65001;
// Zero-terminated text into the caller's buffer of `capacity` units, its end
// included. The buffer, or null when a pointer is null, the code page unknown
// or the text does not fit (the buffer then holds an empty text).
char16_t* ToWide(char16_t* buffer, const char* text, int capacity, unsigned code_page = kCpAcp);
char* ToNarrow(char* buffer, const char16_t* text, int capacity, unsigned code_page = kCpAcp);

}  // namespace tesmar
