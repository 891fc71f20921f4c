/*
 * Walks a command line from left to right and sorts its words into configuration, macro, document
 * and language. cmdline_parse loops: cmdline_next_switch classifies the word at the current
 * position, then cmdline_take_path or cmdline_language consumes the value and returns the position
 * to go on from, null meaning that the line is bad. One loop serves two passes, told apart by
 * whether lang_index is given. The language pass shows no box, while the file pass hands a bad
 * line to cmdline_error_ask.
 */
#include "core/binding/cmdline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"


namespace {

// The longest path without its terminator, 259 characters.
constexpr std::size_t kPathMax = CMDLINE_PATH_SIZE - 1;

struct Switch {
  const char* word;
  int kind;
};
// The words are matched as prefixes, so a value can follow "c:" directly. No word here begins
// another, so their order does not matter; a new word that did would have to stand before the
// shorter one.
constexpr Switch kSwitches[] = {{"c:", CMDLINE_CONFIG},        {"m:", CMDLINE_MACRO},
                                {"l:", CMDLINE_LANGUAGE},      {"embedding", CMDLINE_EMBEDDING},
                                {"automation", CMDLINE_AUTOMATION}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// The length is tested first, so that the view of n characters never reaches past the end of the
// text.
bool starts_nocase(const char* text, const char* word) {
  const std::size_t n = std::strlen(word);
  return std::strlen(text) >= n && plat::cp1251_equal_nocase(std::string_view(text, n), word);
}

// The switch that text (just after its '-' or '/') begins with, or null.
const Switch* switch_at(const char* text) {
  for (const Switch& s : kSwitches)
    if (starts_nocase(text, s.word)) return &s;
  return nullptr;
}

// Whether a '/' word is an absolute path: it holds a further '/' and is no
// value switch ("c:", "m:", "l:").
bool slash_word_is_path(const char* after_slash) {
  // "/home/a.j7" has a second slash and is a path; "/c:/a.cfg" has one too but stays a switch, and
  // "/embedding" has none. The scan ends at the first blank, so a slash in a later word does not
  // count.
  for (const char* q = after_slash; *q && !is_blank(*q); ++q)
    if (*q == '/') return !(starts_nocase(after_slash, "c:") || starts_nocase(after_slash, "m:") ||
                            starts_nocase(after_slash, "l:"));
  return false;
}

// Whether a blank at p is followed by a switch.
bool switch_follows(const char* p) {
  // Lets an unquoted path hold blanks: in "my file.j7 -m:x" the first blank is followed by no
  // switch and stays in the path, the second ends it. An absolute path after a blank does not end
  // the argument either.
  const char* q = skip_blanks(p);
  if (*q != '-' && *q != '/') return false;
  if (*q == '/' && slash_word_is_path(q + 1)) return false;
  return switch_at(q + 1) != nullptr;
}

bool has_extension(const char* path) {
  // Only the part after the last slash is searched, so a dot in a folder name, as in "/a.d/file",
  // does not count as an extension.
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  return std::strchr(name, '.') != nullptr;
}

void add_extension(char* path, int kind) {
  // When the extension would take the path past 259 characters it is left off, which keeps strcat
  // within the 260-byte buffer.
  if (!has_extension(path) && std::strlen(path) + std::strlen(ftype_ext(kind)) <= kPathMax)
    std::strcat(path, ftype_ext(kind));
}

void clear(CMDLINE_FILES* files) {
  if (files) files->config[0] = files->macro[0] = files->document[0] = '\0';
}

}  // namespace

const char* cmdline_next_switch(const char* text, int* kind, char* switch_copy) {
  const char* p = skip_blanks(text);
  *kind = CMDLINE_NONE;
  if (*p != '-' && *p != '/') return p;
  if (*p == '/' && slash_word_is_path(p + 1)) return p;
  if (const Switch* s = switch_at(p + 1)) {
    *kind = s->kind;
    // p still stands on the dash or slash, so the three characters copied are, for example, "-l:";
    // with the terminator they fill the 4 bytes.
    if (s->kind == CMDLINE_LANGUAGE && switch_copy) {
      std::memcpy(switch_copy, p, 3);
      switch_copy[3] = '\0';
    }
    return p + 1 + std::strlen(s->word);
  }
  // An unknown '-' word is handed back as the start of a file argument, so a file name may begin
  // with a dash. An unknown '/' word has already failed the path test and is bad.
  if (*p == '-') return p;
  *kind = CMDLINE_BAD;
  return text;
}

const char* cmdline_take_path(const char* text, int strict, char* out) {
  // Emptied first, so a null return leaves an empty path behind.
  out[0] = '\0';
  const char* p = skip_blanks(text);
  std::string arg;
  if (*p == '"') {
    // Inside quotes nothing is looked at but the closing quote, so a quoted path may contain text
    // that looks like a switch. Without a closing quote both passes fail.
    const char* close = std::strchr(p + 1, '"');
    if (!close) return nullptr;
    arg.assign(p + 1, close);
    p = close + 1;
  } else {
    const char* start = p;
    while (*p && !(is_blank(*p) && switch_follows(p))) ++p;
    arg.assign(start, p);
  }
  // The length is tested before trailing blanks are dropped, so they count towards the limit.
  if (arg.size() > kPathMax) {
    if (strict) return nullptr;
    arg.resize(kPathMax);
  }
  while (!arg.empty() && is_blank(arg.back())) arg.pop_back();
  // Only the strict pass resolves the path to a full one; the lenient pass needs just the position
  // after it.
  if (strict) {
    char full[260];
    if (arg.empty() || !path_full(arg.c_str(), full)) return nullptr;
    arg = full;
  }
  std::snprintf(out, CMDLINE_PATH_SIZE, "%s", arg.c_str());
  return p;
}

const char* cmdline_language(const char* text, char* name, int* index) {
  const char* p = skip_blanks(text);
  const char* start = p;
  while (*p && !is_blank(*p)) ++p;
  // The copy is cut to 259 characters, but p has passed the whole word, so parsing goes on after
  // it.
  const std::string n(start, std::min<std::size_t>(static_cast<std::size_t>(p - start), kPathMax));
  std::snprintf(name, CMDLINE_PATH_SIZE, "%s", n.c_str());
  // An empty name, or no look-up installed, counts as an unknown language: the index becomes -1
  // and the answer null.
  const int found = app_seams.cmdline_language_lookup && !n.empty() ? app_seams.cmdline_language_lookup(n.c_str()) : -1;
  if (index) *index = found;
  return found >= 0 ? p : nullptr;
}

int cmdline_error_ask(const char* rest, const char* whole, CMDLINE_FILES* files) {
  std::string text;
  if (app_record) text = std::string(app_record->title_line) + "\n" + app_record->build_line + "\n";
  // One text at a time: txt_load hands out one shared buffer.
  text += "\n";
  text += txt_load(4208);
  text += std::string("\n") + (rest ? rest : "") + "\n\n";
  text += txt_load(4210);
  text += std::string("\n") + (whole ? whole : "") + "\n";
  for (int id = 4211; id <= 4217; ++id) {
    text += "\n";
    text += txt_load(id);
  }
  const std::string caption = txt_load(4209);
  // No is the default button, so a hasty Enter ends start-up instead of dropping the named files.
  const int answer = plat::ui().message_box(nullptr, text.c_str(), caption.c_str(),
                                            plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONERROR);
  if (answer != plat::IDYES) return 0;
  // Files accepted before the bad word are dropped too.
  clear(files);
  return 1;
}

int cmdline_parse(const char* line, CMDLINE_FILES* files, char* lang_switch, int* lang_index) {
  const bool language_pass = lang_index != nullptr;
  const int strict = language_pass ? 0 : 1;
  if (lang_index) *lang_index = -1;
  // Stands in when the caller wants no files, so the loop can write its targets without testing
  // for null.
  CMDLINE_FILES scratch;
  if (!files) files = &scratch;
  clear(files);
  const char* whole = line ? line : "";
  const char* p = whole;
  const char* bad = nullptr;
  while (!bad) {
    int kind = CMDLINE_NONE;
    char sw[4] = "";
    const char* next = cmdline_next_switch(p, &kind, sw);
    if (kind == CMDLINE_CONFIG || kind == CMDLINE_MACRO) {
      char* target = kind == CMDLINE_CONFIG ? files->config : files->macro;
      const char* after = cmdline_take_path(next, strict, target);
      if (!after) {
        // Points at the switch itself and not at its value, so the box shows the text from the
        // switch on.
        bad = p;
        break;
      }
      add_extension(target, kind == CMDLINE_CONFIG ? 2 : 3);
      p = after;
    } else if (kind == CMDLINE_LANGUAGE) {
      char name[CMDLINE_PATH_SIZE];
      int index = -1;
      const char* after = cmdline_language(next, name, &index);
      if (language_pass) {
        if (!after) {
          bad = p;
          break;
        }
        // The switch and the name are joined as typed, "/l:" and "xyz" giving "/l:xyz". The pass
        // stops here, so nothing after the first known language is examined.
        if (lang_switch) std::snprintf(lang_switch, CMDLINE_PATH_SIZE, "%s", (std::string(sw) + name).c_str());
        *lang_index = index;
        return 1;
      }
      // The file pass passes over the switch and its name, known or not.
      p = skip_blanks(next);
      while (*p && !is_blank(*p)) ++p;
    } else if (kind == CMDLINE_EMBEDDING || kind == CMDLINE_AUTOMATION) {
      p = next;
    } else if (kind == CMDLINE_BAD) {
      bad = skip_blanks(p);
    } else {
      // The only normal end of the file pass, reached at once for an empty line. In the language
      // pass it means that no language was named, and the index stays -1.
      if (*next == '\0') return 1;
      char path[CMDLINE_PATH_SIZE];
      const char* after = cmdline_take_path(next, strict, path);
      if (!after) {
        bad = next;
        break;
      }
      char ext[261] = "";
      path_get_ext(path, ext);
      // A file with an extension that is neither the configuration's nor the macro's counts as the
      // document. A later file of the same sort replaces an earlier one.
      char* target = files->document;
      if (!ext[0])
        add_extension(path, 1);
      else if (plat::cp1251_equal_nocase(ext, ftype_ext(2)))
        target = files->config;
      else if (plat::cp1251_equal_nocase(ext, ftype_ext(3)))
        target = files->macro;
      std::snprintf(target, CMDLINE_PATH_SIZE, "%s", path);
      p = after;
    }
  }
  // Only a bad line gets here; the language pass reports it by its result alone.
  if (language_pass) return 0;
  return cmdline_error_ask(bad, whole, files);
}
