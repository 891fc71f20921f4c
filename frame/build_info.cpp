/*
 * Turns a build date and the product texts into the version with its build number, the date line
 * and the build line, and keeps the version numbers for app_version_numbers. app_init_help sets
 * the help paths first; then, given an application record, it calls app_format_build_date and puts
 * the version and date line into the title. The build number is the count of days from the
 * version's own date to the build date.
 */
#include "frame/build_info.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/msg/txt.h"
#include "frame/help.h"
#include "frame/language.h"
#include "frame/panels/resources.h"
#include "platform/text/numfmt.h"

namespace {

constexpr int kOut = 260;
constexpr int kIconKind = 14;

// Days from 1 January 1980, every fourth year a leap year.
long days_since_1980(int year, int month, int day) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (month < 1 || month > 12) month = 1;
  // The second term counts the leap years already over: 0 for 1980, 1 for 1981 to 1984. The year's
  // own leap day is added below, from March on.
  long days = 365L * (year - 1980) + (year - 1980 + 3) / 4 + kBefore[month - 1] + day - 1;
  if (month > 2 && year % 4 == 0) ++days;
  return days;
}

// The version's parts and the build date, for whoever needs them later.
int g_version_major = 0;
int g_version_minor = 0;
long g_version_build = 0;
char g_build_date[24];

}  // namespace

void app_version_numbers(int* major, int* minor, long* build) {
  *major = g_version_major;
  *minor = g_version_minor;
  *build = g_version_build;
}

void app_format_build_date(const char* build_date, char* version, char* date_line, char* build_line) {
  static constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (strncasecmp(build_date, kMonths + 3 * m, 3) == 0) month = m + 1;
  const std::size_t length = std::strlen(build_date);
  const int day = length > 4 ? std::atoi(build_date + 4) : 1;
  // In "Feb 16 2010" position 6 is the blank before the year, which atoi passes over.
  const int year = length > 6 ? std::atoi(build_date + 7 - 1) : 1980;

  char text[kOut];
  app_product_info(2, text);
  int vy = 1980, vm = 1, vd = 1;
  std::sscanf(text, "%d,%d,%d", &vy, &vm, &vd);
  long build = days_since_1980(year, month, day) - days_since_1980(vy, vm, vd);
  // Keeps the number within the three digits printed below. A version date of 1 January and a
  // build on 16 February of that year give 46, printed as ".046".
  if (build < 0 || build > 999) build = 1;
  g_version_build = build;

  std::snprintf(g_build_date, sizeof g_build_date, "%04d.%02d.%02d", year % 10000, month, day % 100);
  app_product_info(1, text);
  std::sscanf(text, "%d.%d", &g_version_major, &g_version_minor);
  plat::c_snprintf(version, kOut, "%s.%03ld", text, build);

  date_line[0] = '\0';
  // The first letter of each text picks the part and the rest is its format, so the language
  // settles order and wording: "D%d." with day 16 adds "16.".
  for (int id = 4155; id <= 4158; ++id) {
    char piece[kOut];
    txt_lang_string(id, piece, sizeof piece);
    const char* format = piece[0] ? piece + 1 : piece;
    char part[kOut] = "";
    switch (piece[0]) {
      case 'D': std::snprintf(part, sizeof part, format, day); break;
      case 'M': {
        char name[kOut];
        txt_lang_string(4135 + month, name, sizeof name);
        std::snprintf(part, sizeof part, format, name);
        break;
      }
      case 'Y': std::snprintf(part, sizeof part, format, year); break;
      case 'W': break;
      // An unknown first letter, or an empty text, empties the version while the loop goes on.
      default: version[0] = '\0'; break;
    }
    std::strncat(date_line, part, kOut - 1 - std::strlen(date_line));
  }

  char owner[kOut];
  app_product_info(4, owner);
  txt_lang_string(4125, text, sizeof text);
  plat::c_snprintf(build_line, kOut, "%s%d %s", text, year, owner);
}

int app_init_help() {
  const int lang =
      lang_state.lang_current >= 0 && lang_state.lang_current < lang_state.lang_count ? lang_state.lang_current : 0;
  help_set_paths(app_program_path(), lang_state.lang_count ? lang_state.lang_table[lang].stem : "");
  // Without an application record the help paths are set, but neither the lines nor the icon.
  if (!app_record) return 1;
  char version[kOut], date_line[kOut], name[kOut], suffix[kOut], word[kOut], prefix[kOut];
  app_format_build_date("Feb 16 2010", version, date_line, app_record->build_line);
  txt_lang_string(4000, prefix, sizeof prefix);
  app_product_info(0, name);
  app_product_info(19, suffix);
  app_product_info(3, word);
  plat::c_snprintf(app_record->title_line, APP_PATH_SIZE, "%s\"%s %s\" %s %s  %s", prefix, name, suffix, word, version,
                date_line);
  // The program's icon by the name kind 6 gives; the program carries none of
  // its own, so it comes from the language library when that has it.
  char icon[kOut];
  app_product_info(6, icon);
  const void* data = nullptr;
  int length = 0;
  if (ui_record && res_find(res_language_module(), icon, kIconKind, &data, &length)) ui_record->app_icon = data;
  return 1;
}
