// One line of information about a scene information record, as the file
// dialogs and the statistics dialog show it.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_time.h"
#include "core/msg/ui_text.h"
#include "scene/file/scene_info.h"

namespace {

constexpr int kItextNoInformation = 4226;
constexpr int kItextProgramPrefix = 4227;
constexpr int kItextDosEdition = 4228;
constexpr int kItextWindowsEdition = 4229;
constexpr int kItextNewerProgram = 4232;
constexpr int kItextProtected = 4233;
constexpr int kItextOpen = 4234;
constexpr int kItextTimeUnknown = 4235;

// The editions of the program that wrote a file without a title line, by its
// first program version number; 0 names none.
constexpr const char* kItextEditionNames[9] = {"",       "Старт",  "Лайт",    "Стандарт", "Профи",
                                               "Мастер", "Студия", "Эксперт", "Максимум"};

// Returns a string of its own, so that two texts can be joined in one expression without leaning
// on how long the loaded one lives.
std::string itext_text_of(int id) { return txt_load_or_unknown(id)->text; }

bool itext_newer_program(const SCENE_INFO* info) {
  const int mine1 = static_cast<std::uint8_t>(prog_version_numbers[0]);
  const int mine2 = static_cast<std::uint8_t>(prog_version_numbers[1]);
  const int theirs1 = info->program_version[0];
  if (theirs1 == 0) return false;
  return theirs1 != mine1 || info->program_version[1] > mine2;
}

}  // namespace

// The default text stands unless the chosen kind finds its field set, so an unknown kind or an
// unset field leaves it. The record must not be null for kinds 0 to 7.
int scene_info_text(const SCENE_INFO* info, int kind, char* out, int size, int no_default, int time_flags) {
  if (!out || size <= 0) return 0;
  std::string text = no_default ? std::string() : itext_text_of(kItextNoInformation);
  char buffer[260];
  switch (kind) {
    case 0: {
      std::uint8_t image[SCENE_INFO_IMAGE];
      scene_info_image(info, image);
      // The newer program is told first and hides the password state. Asking is off, so no dialog
      // opens, and a scene whose password was accepted earlier in this run shows as open.
      text = itext_newer_program(info)        ? itext_text_of(kItextNewerProgram)
             : scene_password_check(image, 0) ? itext_text_of(kItextOpen)
                                              : itext_text_of(kItextProtected);
      break;
    }
    case 1:
      if (info->created) text = time_format("", buffer, static_cast<std::time_t>(info->created), time_flags);
      break;
    case 2:
      if (info->header_value) {
        // The low half comes first: 0x12345678 gives "5678-1234".
        std::snprintf(buffer, sizeof buffer, "%04X-%04X", info->header_value & 0xFFFFu, info->header_value >> 16);
        text = buffer;
      }
      break;
    case 3:
      if (info->file_time)
        text = filetime_format("", buffer, info->file_time, time_flags);
      else if (!no_default)
        text = itext_text_of(kItextTimeUnknown);
      break;
    case 4:
      // The length is bounded because an owner of 32 characters leaves no room for a terminator.
      if (info->owner[0]) text = std::string(info->owner, strnlen(info->owner, sizeof info->owner));
      break;
    case 5:
      if (info->organisation[0])
        text = std::string(info->organisation, strnlen(info->organisation, sizeof info->organisation));
      break;
    case 6:
      if (info->title_line[0]) {
        // The test below 9 keeps the index inside the table of names.
        text = std::string(info->title_line, strnlen(info->title_line, sizeof info->title_line));
      } else if (info->file_version && info->program_version[0] < 9) {
        text = itext_text_of(kItextProgramPrefix) + kItextEditionNames[info->program_version[0]];
        text += info->dos_texts ? itext_text_of(kItextDosEdition) + std::to_string(info->format_code + 5)
                                : itext_text_of(kItextWindowsEdition);
      }
      break;
    case 7:
      if (info->file_version) {
        // A Windows file with file_version 6, format_code 24 and program version 5.2 gives
        // "W176.13638.5.2".
        std::snprintf(buffer, sizeof buffer, "%s%d.%d.%d.%d", info->dos_texts ? "D" : "W", info->file_version + 170,
                      info->format_code + SCENE_BODY_CODE_BASE, info->program_version[0], info->program_version[1]);
        text = buffer;
      }
      break;
    default:
      break;
  }
  // One byte is kept for the terminator: size 10 passes at most 9 characters, and size 1 gives an
  // empty line and returns 0.
  const std::size_t n =
      text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
  text.copy(out, n);
  out[n] = '\0';
  return static_cast<int>(n);
}
