/*
 * Keeps numbered sets of variables in memory, arranged in named groups, and moves them to and from
 * a text block held in a file or an attribute. scratch_set_variable enforces the rules on names,
 * types and references; scratch_deserialize rebuilds a set line by line through it and
 * scratch_add_subst_group, so loaded data meets the same checks as direct calls. The savers share
 * scratch_serialize and the loaders share scratch_deserialize. All sets live in scratch_store, and
 * pointers to sets, groups or variables last only until the vector holding them grows or shrinks.
 */
#include "macro/scratch/scratch.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "geom/model/o_attr.h"
#include "macro/value.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/drafting/draft_types.h"
#include "scene/undo/undo.h"

// Null exactly while no set exists: scratch_init makes the vector and puts a set in it at once,
// and scratch_delete_set deletes it with the last one. scratch_delete_oldest relies on this when
// it takes front().
static std::vector<SCRATCH_SET>* scratch_store = nullptr;

const std::vector<SCRATCH_SET>* scratch_store_get() { return scratch_store; }

// Named: the unity build joins sources, and their anonymous namespaces with them.
namespace scratch_impl {

// The texts behind kHeader and the type names in kTypeNames are part of the stored format as well:
// they are written into the block and compared on reading. A block written with other wording in
// these texts is refused.
constexpr int kNoSet = 5802, kNoGroup = 5803, kNoVariable = 5804, kObjectRefused = 5808, kEmptySet = 5863,
              kHeader = 5864, kBadData = 5865, kGroupExists = 5913, kTypeDiffers = 5914, kSubstReference = 5915,
              kNotSubst = 5916, kNotAmongValues = 5917, kReferenced = 5918, kGroupLength = 5919, kGroupChar = 5920,
              kVarLength = 5921, kVarChar = 5922, kVarFirst = 5923, kTypeNames = 5851, kAttrTexts = 5933,
              kNoAttrDef = 13237, kNoAttrValue = 13242, kFileShort = 5267, kFileWrite = 5268, kFileLength = 5269;
constexpr int kGroupNameMax = 32, kVarNameMax = 12;

// A language text used as a format, shown as an error through the bare message.
void say_vformat(const char* language_text, va_list args) {
  // The language text supplies the conversions, so the arguments passed must match them in number
  // and type. Text longer than a buffer is cut, with its closing zero kept.
  char format[TXT_BUFFER_SIZE];
  std::snprintf(format, sizeof format, "%s", language_text);
  char text[MSG_TEXT_MAX + 1];
  std::vsnprintf(text, sizeof text, format, args);
  msg_show(13001, text, 0);
}
void say_formatted(int id, ...) {
  va_list args;
  va_start(args, id);
  say_vformat(txt_load(id), args);
  va_end(args);
}
void say_field_formatted(int id, int field, ...) {
  va_list args;
  va_start(args, field);
  say_vformat(txt_res_field(id, field), args);
  va_end(args);
}
void say(int id, const char* argument) { msg_show(id, argument, 0); }

// Case folded as the program's locale folds it: Latin and Cyrillic, Ё with them.
int fold(unsigned char c) {
  if (c == 0xA8) return 0xB8;
  return text_to_lower(c);
}
// Folding maps one byte to one byte, so texts of different length can never match. Group names,
// variable names, text values and the block's header are all compared this way: "Wall" and "WALL"
// name the same group.
bool same(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// In Windows-1251 the Russian letters fill 0xC0 to 0xFF, except for Ё and ё, which sit apart at
// 0xA8 and 0xB8.
bool in_letter_set(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_' || c >= 0xC0 || c == 0xA8 ||
         c == 0xB8;
}

// The pointer goes into the store's vector, so a later scratch_init or scratch_delete_set can
// leave it dangling. With quiet set, a missing set gives null without a message.
SCRATCH_SET* find_set(std::int32_t id, bool quiet) {
  if (scratch_store)
    for (SCRATCH_SET& s : *scratch_store)
      if (s.id == id) return &s;
  if (!quiet) say_formatted(kNoSet, static_cast<int>(id));
  return nullptr;
}

SCRATCH_GROUP* find_group(SCRATCH_SET& set, const std::string& name, bool quiet) {
  for (SCRATCH_GROUP& g : set.groups)
    if (same(g.name, name)) return &g;
  if (!quiet) say_formatted(kNoGroup, static_cast<int>(set.id), name.c_str());
  return nullptr;
}

SCRATCH_VARIABLE* find_variable(const SCRATCH_SET& set, SCRATCH_GROUP& group, const std::string& name, bool quiet) {
  for (SCRATCH_VARIABLE& v : group.variables)
    if (same(v.name, name)) return &v;
  if (!quiet) say_formatted(kNoVariable, static_cast<int>(set.id), group.name.c_str(), name.c_str());
  return nullptr;
}

std::string number_text(double x) { return text_number_slot(x, 0, 3); }

// More than a lookup: a miss also shows the message, so callers just return. The group's type
// decides what is compared: texts without regard to case, numbers by exact equality with no
// tolerance.
bool find_subst_value(const SCRATCH_GROUP& group, double number, const std::string& text) {
  for (const SCRATCH_VARIABLE& v : group.variables)
    if (group.type == SCRATCH_TEXT ? same(v.text, text) : v.number == number) return true;
  const std::string shown = group.type == SCRATCH_TEXT ? text : number_text(number);
  say_formatted(kNotAmongValues, group.name.c_str(), shown.c_str());
  return false;
}

// A substitution group still named by a variable of an ordinary group.
bool referenced(const SCRATCH_SET& set, const std::string& name) {
  for (const SCRATCH_GROUP& g : set.groups) {
    if (g.substitution) continue;
    for (const SCRATCH_VARIABLE& v : g.variables)
      if (!v.reference.empty() && same(v.reference, name)) {
        say(kReferenced, name.c_str());
        return true;
      }
  }
  return false;
}

bool delete_group_at(SCRATCH_SET& set, std::size_t index) {
  if (referenced(set, set.groups[index].name)) return false;
  set.groups.erase(set.groups.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::size_t index_of(const SCRATCH_SET& set, const SCRATCH_GROUP* group) {
  return static_cast<std::size_t>(group - set.groups.data());
}

const char* type_name(int type) { return txt_res_field(kTypeNames, type == SCRATCH_NUMBER ? 1 : 0); }

// --- the text list ---

// Substitution groups first: the reader wants a group before any reference
// to it, and one may be made after the variables that name it.
std::vector<std::string> set_lines(const SCRATCH_SET& set) {
  std::vector<std::string> lines;
  // A substitution group Wood with a="oak", named by w in group Door, comes out as Wood; with its
  // type name, a="oak", Door, w="oak";Wood. The first pass writes the substitution groups, the
  // second the ordinary ones.
  for (const bool substitution : {true, false})
    for (const SCRATCH_GROUP& g : set.groups) {
      if ((g.substitution != 0) != substitution) continue;
      lines.push_back(g.substitution ? g.name + ";" + type_name(g.type) : g.name);
      for (const SCRATCH_VARIABLE& v : g.variables) {
        std::string line = v.name + "=" + (v.type == SCRATCH_TEXT ? "\"" + v.text + "\"" : number_text(v.number));
        if (!v.reference.empty()) line += ";" + v.reference;
        lines.push_back(line);
      }
    }
  return lines;
}

// The next zero-terminated text at pos, inside [0, length); false when the block
// ends before its zero byte.
bool next_text(const char* block, std::int32_t length, std::int32_t* pos, std::string* text) {
  // The search is bounded by length, so a block without a closing zero is never read past its end.
  // On failure pos and text keep their values, which lets the caller show the unread rest.
  const void* end = std::memchr(block + *pos, 0, static_cast<std::size_t>(length - *pos));
  if (!end) return false;
  const std::int32_t n = static_cast<std::int32_t>(static_cast<const char*>(end) - (block + *pos));
  text->assign(block + *pos, static_cast<std::size_t>(n));
  *pos += n + 1;
  return true;
}

// What follows a value: nothing, or ';' and a reference of at least one character.
bool reference_after(const std::string& after, std::string* reference) {
  if (after.empty()) return true;
  if (after[0] != ';' || after.size() < 2) return false;
  *reference = after.substr(1);
  return true;
}

bool read_variable_line(std::int32_t set, const std::string& group, const std::string& line) {
  // The caller has already found a '=' in the line. The first one splits it: names cannot contain
  // '=', so any further one belongs to the value.
  const std::size_t eq = line.find('=');
  const std::string name = line.substr(0, eq), rest = line.substr(eq + 1);
  if (name.empty() || rest.empty()) return false;
  std::string reference;
  if (rest[0] == '"') {
    // The last quote closes the text, so the value may itself hold quotes and semicolons; a
    // reference cannot, as group names bar both. From "5" pipe";Sizes the closing quote is at 8,
    // the value is 5" pipe and the reference is Sizes. A position of 0 means the opening quote is
    // the only one.
    const std::size_t close = rest.rfind('"');
    if (close == 0 || !reference_after(rest.substr(close + 1), &reference)) return false;
    return scratch_set_variable(set, group.c_str(), name.c_str(), SCRATCH_TEXT, 0, rest.substr(1, close - 1).c_str(),
                                reference.c_str()) != 0;
  }
  double x = 0;
  const char* end = text_parse_number(rest.c_str(), &x, 0);
  if (!end || !reference_after(end, &reference)) return false;
  return scratch_set_variable(set, group.c_str(), name.c_str(), SCRATCH_NUMBER, x, "", reference.c_str()) != 0;
}

bool read_subst_line(std::int32_t set, const std::string& line) {
  const std::size_t semi = line.find(';');
  const std::string name = line.substr(0, semi), kind = line.substr(semi + 1);
  int type;
  if (same(kind, type_name(SCRATCH_NUMBER)))
    type = SCRATCH_NUMBER;
  else if (same(kind, type_name(SCRATCH_TEXT)))
    type = SCRATCH_TEXT;
  else
    return false;
  return scratch_add_subst_group(set, name.c_str(), type) != 0;
}

std::int32_t bad_data(const std::string& text) {
  say(kBadData, text.c_str());
  return 0;
}

// --- attributes ---

// The text-list definition of that name, or 0 after saying why not.
std::int32_t list_attr(const char* name) {
  const std::int32_t d = blk_find_by_name(name);
  if (!d) {
    say(kNoAttrDef, name);
    return 0;
  }
  if (blk_at(d)->type != ATTR_LINES) {
    const std::string type = txt_res_field(kTypeNames, 3);
    say_field_formatted(kAttrTexts, 3, name, type.c_str());
    return 0;
  }
  return d;
}

// The block is a copy owned here. It can be freed straight after reading because the set keeps its
// own strings.
std::int32_t load_value(std::int32_t value) {
  std::uint8_t type = 0;
  std::int32_t size = 0;
  void* block = attr_value_copy(value, &type, &size);
  if (!block) return 0;
  const std::int32_t id = scratch_deserialize(block, size);
  VFree(block);
  return id;
}

}  // namespace scratch_impl

using namespace scratch_impl;

// The length is 1 to 32 bytes. The barred characters are the separators of the text list: a group
// named a=b would be read back as a variable line.
int scratch_check_group_name(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || n > kGroupNameMax) {
    say_formatted(kGroupLength, name);
    return 0;
  }
  if (std::strpbrk(name, ";\"=")) {
    say_formatted(kGroupChar, name);
    return 0;
  }
  return 1;
}

// The length is 1 to 12 bytes, and digits are allowed after the first character only: A1 passes,
// 1A does not. scratch_group_to_macro_vars looks up macro variables by these same names.
int scratch_check_var_name(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || n > kVarNameMax) {
    say_formatted(kVarLength, name);
    return 0;
  }
  if (!in_letter_set(static_cast<unsigned char>(name[0]))) {
    say_formatted(kVarFirst, name);
    return 0;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!in_letter_set(c) && !(c >= '0' && c <= '9')) {
      const char one[2] = {name[i], '\0'};
      say_formatted(kVarChar, name, one);
      return 0;
    }
  }
  return 1;
}

// The new id is one above the largest in use: 1 for an empty store, 4 when sets 1 and 3 exist. The
// id of a deleted last set is therefore given out again. Sets are appended, so ids rise through
// the vector and the front one is the oldest.
std::int32_t scratch_init() {
  if (!scratch_store) scratch_store = new std::vector<SCRATCH_SET>;
  std::int32_t largest = 0;
  for (const SCRATCH_SET& s : *scratch_store) largest = std::max(largest, s.id);
  scratch_store->push_back(SCRATCH_SET{largest + 1, {}});
  return largest + 1;
}

int scratch_delete_set(std::int32_t id) {
  SCRATCH_SET* set = find_set(id, false);
  if (!set) return 0;
  // Last to first; a group still referenced stops the walk and goes with the set.
  while (!set->groups.empty() && delete_group_at(*set, set->groups.size() - 1)) {
  }
  scratch_store->erase(scratch_store->begin() + (set - scratch_store->data()));
  if (scratch_store->empty()) {
    delete scratch_store;
    scratch_store = nullptr;
  }
  return 1;
}

// The 0 for an empty store is what ends the loop in scratch_free_all.
int scratch_delete_oldest() { return scratch_store ? scratch_delete_set(scratch_store->front().id) : 0; }

void scratch_free_all() {
  while (scratch_delete_oldest()) {
  }
}

// The name must be free among ordinary and substitution groups alike, since both share one list
// and one lookup.
int scratch_add_subst_group(std::int32_t id, const char* group, int type) {
  if (!scratch_check_group_name(group)) return 0;
  SCRATCH_SET* set = find_set(id, false);
  if (!set) return 0;
  if (find_group(*set, group, true)) {
    say(kGroupExists, group);
    return 0;
  }
  set->groups.push_back(SCRATCH_GROUP{group, {}, 1, type});
  return 1;
}

// Adds the variable or overwrites it in place. In a substitution group the variables are the
// permitted values, so they must have the group's type and may not carry a reference themselves.
// The variable itself is written only after all checks have passed, so a refused call leaves an
// existing one as it was.
int scratch_set_variable(std::int32_t id, const char* group, const char* name, int type, double number,
                         const char* text, const char* reference) {
  if (!scratch_check_group_name(group) || !scratch_check_var_name(name)) return 0;
  SCRATCH_SET* set = find_set(id, false);
  if (!set) return 0;
  SCRATCH_GROUP* g = find_group(*set, group, true);
  if (!g) {
    // An unknown name becomes an ordinary group; a substitution group has to be made beforehand
    // with scratch_add_subst_group. The pointer is taken after push_back, which may move the
    // groups.
    set->groups.push_back(SCRATCH_GROUP{group, {}, 0, SCRATCH_NUMBER});
    g = &set->groups.back();
  }
  const std::string ref = reference ? reference : "";
  const std::string value_text = type == SCRATCH_TEXT && text ? text : "";
  if (g->substitution) {
    if (type != g->type) {
      say(kTypeDiffers, nullptr);
      return 0;
    }
    if (!ref.empty()) {
      say(kSubstReference, nullptr);
      return 0;
    }
  }
  // A reference must name an existing substitution group of the same type that holds the value. If
  // Wood holds "oak" and "pine", then "OAK" with reference Wood is accepted and "elm" is refused.
  if (!ref.empty()) {
    const SCRATCH_GROUP* values = find_group(*set, ref, false);
    if (!values) return 0;
    if (!values->substitution) {
      say(kNotSubst, ref.c_str());
      return 0;
    }
    if (type != values->type) {
      say(kTypeDiffers, nullptr);
      return 0;
    }
    if (!find_subst_value(*values, number, value_text)) return 0;
  }
  SCRATCH_VARIABLE* v = find_variable(*set, *g, name, true);
  if (!v) {
    g->variables.push_back(SCRATCH_VARIABLE{name, {}, 0, 0, {}});
    v = &g->variables.back();
  }
  v->type = type;
  // Only the field that fits the type carries the value; the other is reset, so changing a
  // variable's type leaves no old value behind.
  v->number = type == SCRATCH_TEXT ? 0 : number;
  v->text = value_text;
  v->reference = ref;
  return 1;
}

int scratch_read_variable(std::int32_t id, const char* group, const char* name, int* type, double* number,
                          std::string* text, std::string* reference) {
  SCRATCH_SET* set = find_set(id, false);
  SCRATCH_GROUP* g = set ? find_group(*set, group, false) : nullptr;
  // The chain stops at the first miss, and that lookup shows its own message. The outputs are
  // written only when the variable was found.
  const SCRATCH_VARIABLE* v = g ? find_variable(*set, *g, name, false) : nullptr;
  if (!v) return 0;
  *type = v->type;
  *number = v->number;
  *text = v->text;
  *reference = v->reference;
  return 1;
}

int scratch_delete_variable(std::int32_t id, const char* group, const char* name) {
  SCRATCH_SET* set = find_set(id, false);
  SCRATCH_GROUP* g = set ? find_group(*set, group, false) : nullptr;
  const SCRATCH_VARIABLE* v = g ? find_variable(*set, *g, name, false) : nullptr;
  if (!v) return 0;
  // Erasing here changes only the group's own vector, so g still points into set->groups and
  // index_of can use it.
  g->variables.erase(g->variables.begin() + (v - g->variables.data()));
  // An emptied group goes, whatever still names it.
  if (g->variables.empty()) set->groups.erase(set->groups.begin() + static_cast<std::ptrdiff_t>(index_of(*set, g)));
  return 1;
}

int scratch_delete_group(std::int32_t id, const char* group) {
  SCRATCH_SET* set = find_set(id, false);
  const SCRATCH_GROUP* g = set ? find_group(*set, group, false) : nullptr;
  return g && delete_group_at(*set, index_of(*set, g)) ? 1 : 0;
}

// Asks quietly and gives -1 for a missing set, so 0 always means a set without such groups. The
// flag is compared by value, so pass exactly 0 or 1.
int scratch_count_groups(std::int32_t id, int substitution) {
  const SCRATCH_SET* set = find_set(id, true);
  if (!set) return -1;
  int n = 0;
  for (const SCRATCH_GROUP& g : set->groups) n += g.substitution == substitution;
  return n;
}

int scratch_count_variables(std::int32_t id, const char* group) {
  SCRATCH_SET* set = find_set(id, true);
  const SCRATCH_GROUP* g = set ? find_group(*set, group, true) : nullptr;
  return g ? static_cast<int>(g->variables.size()) : -1;
}

int scratch_group_names(std::int32_t id, int substitution, std::vector<std::string>* names) {
  names->clear();
  const SCRATCH_SET* set = find_set(id, false);
  if (!set) return 0;
  for (const SCRATCH_GROUP& g : set->groups)
    if (g.substitution == substitution) names->push_back(g.name);
  return 1;
}

int scratch_variable_names(std::int32_t id, const char* group, std::vector<std::string>* names) {
  names->clear();
  SCRATCH_SET* set = find_set(id, false);
  const SCRATCH_GROUP* g = set ? find_group(*set, group, false) : nullptr;
  if (!g) return 0;
  for (const SCRATCH_VARIABLE& v : g->variables) names->push_back(v.name);
  return 1;
}

// Stops at the first variable that cannot be looked up or stored; the macro variables set before
// it keep their new values.
int scratch_group_to_macro_vars(std::int32_t id, const char* group) {
  SCRATCH_SET* set = find_set(id, false);
  const SCRATCH_GROUP* g = set ? find_group(*set, group, false) : nullptr;
  if (!g) return 0;
  for (const SCRATCH_VARIABLE& v : g->variables) {
    const MAC_REF ref = mac_lookup_var(v.name.c_str(), 0, 0);
    const bool stored = ref && (v.type == SCRATCH_TEXT ? mac_store_value(ref, MAC_STRING, v.text.c_str())
                                                       : mac_store_value(ref, MAC_NUMBER, &v.number));
    if (!stored) return 0;
  }
  return 1;
}

int scratch_serialize(std::int32_t id, void** block, std::int32_t* length) {
  *block = nullptr;
  *length = 0;
  const SCRATCH_SET* set = find_set(id, false);
  if (!set) return 0;
  std::vector<std::string> lines = set_lines(*set);
  if (lines.empty()) {
    say_formatted(kEmptySet, static_cast<int>(id));
    return 0;
  }
  lines.insert(lines.begin(), txt_load(kHeader));
  // The 2 stands for the opening and closing marks, and each line adds its length and a zero byte.
  // A header of 5 characters with the lines Door and w="oak" makes 2 + 6 + 5 + 8 = 21. The sum is
  // 64 bits wide so the limit is tested before it is narrowed.
  std::int64_t n = 2;
  for (const std::string& l : lines) n += static_cast<std::int64_t>(l.size()) + 1;
  if (n > INT32_MAX) return 0;
  // On success the block passes to the caller, who releases it with VFree.
  auto* out = static_cast<char*>(VMalloc(static_cast<std::int32_t>(n)));
  std::int32_t at = 0;
  out[at++] = DRAFT_TEXT_LIST_MARK;
  for (const std::string& l : lines) {
    std::memcpy(out + at, l.c_str(), l.size() + 1);
    at += static_cast<std::int32_t>(l.size()) + 1;
  }
  out[at++] = DRAFT_TEXT_LIST_MARK;
  *block = out;
  *length = at;
  return 1;
}

std::int32_t scratch_deserialize(const void* data, std::int32_t length) {
  const std::int32_t id = scratch_init();
  // A refused block takes its half-read set with it.
  const auto bad_data = [id](const std::string& text) {
    scratch_delete_set(id);
    return scratch_impl::bad_data(text);
  };
  const auto* block = static_cast<const char*>(data);
  std::int32_t pos = 1;
  std::string text;
  // The length is tested before the first byte is read. The message shows at most the first 16
  // bytes.
  if (length < 1 || block[0] != DRAFT_TEXT_LIST_MARK)
    return bad_data(std::string(block, static_cast<std::size_t>(std::min<std::int32_t>(std::max(length, 0), 16))));
  if (!next_text(block, length, &pos, &text)) return bad_data(text);
  if (!same(text, txt_load(kHeader))) return bad_data(text);
  std::string group;
  for (;;) {
    if (pos >= length) return bad_data(std::string());
    // The closing mark is the only successful end; bytes after it are not looked at.
    if (block[pos] == DRAFT_TEXT_LIST_MARK) return id;
    if (!next_text(block, length, &pos, &text)) return bad_data(std::string(block + pos, static_cast<std::size_t>(length - pos)));
    const std::size_t semi = text.find(';');
    // The '=' is tested first because a variable line such as w="oak";Wood holds a semicolon too.
    // Without '=', a semicolon marks a substitution group, and a line with neither names an
    // ordinary group.
    if (text.find('=') != std::string::npos) {
      if (!read_variable_line(id, group, text)) return bad_data(text);
    } else if (semi != std::string::npos) {
      if (semi == 0 || !read_subst_line(id, text)) return bad_data(text);
      // Its values follow as its variables.
      group = text.substr(0, semi);
    } else if (!text.empty()) {
      // Only the name is remembered; the group is made by its first variable. A variable line
      // before any group line is refused, because scratch_set_variable rejects the empty group
      // name.
      group = text;
    } else {
      return bad_data(text);
    }
  }
}

int scratch_save_file(std::int32_t id, const char* path) {
  void* block = nullptr;
  std::int32_t length = 0;
  if (!scratch_serialize(id, &block, &length)) return 0;
  // A new file renamed over the old one: a failed write keeps the old.
  BFS s{};
  if (!bfs_open_replace(&s, path)) {
    VFree(block);
    return 0;
  }
  std::uint8_t head[4];
  // The length goes out lowest byte first, whatever the machine's own order: 300 becomes 2C 01 00
  // 00.
  for (int i = 0; i < 4; ++i) head[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
  const bool written = bfs_write(&s, 4, head) && bfs_write(&s, static_cast<std::uint32_t>(length), block);
  VFree(block);
  if (!written) {
    say(kFileWrite, path);
    bfs_abandon(&s);
    return 0;
  }
  return bfs_close(&s) != 0 ? 1 : 0;
}

std::int32_t scratch_load_file(const char* path) {
  struct stat st{};
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  BFS s{};
  if (!bfs_open(&s, path, 1)) return 0;
  s.quiet_eof = 1;
  std::uint8_t head[4];
  std::int32_t id = 0;
  if (bfs_read(&s, head, 4) < 4) {
    say(kFileShort, path);
  } else {
    const std::uint32_t n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    // The file must be exactly the four length bytes plus the block: with a length of 300 it has
    // 304 bytes. Testing this before the allocation keeps a damaged length from asking for more
    // memory than the file could fill.
    if (static_cast<std::int64_t>(n) + 4 != static_cast<std::int64_t>(st.st_size)) {
      say(kFileLength, path);
    } else if (n < 2 || n > static_cast<std::uint32_t>(INT32_MAX)) {
      // Too short to hold even the list's two marks.
      say(kBadData, path);
    } else {
      auto* block = static_cast<char*>(VMalloc(static_cast<std::int32_t>(n)));
      if (bfs_read(&s, block, n) < n)
        say(kFileShort, path);
      else
        id = -1;
      // The -1 only marks that the whole block was read; scratch_deserialize replaces it with the
      // new set's id, or 0.
      if (id == -1) id = scratch_deserialize(block, static_cast<std::int32_t>(n));
      VFree(block);
    }
  }
  bfs_close(&s);
  return id;
}

int scratch_save_object_attr(std::int32_t id, const char* attribute, ENT_HEADER* object) {
  const std::int32_t d = list_attr(attribute);
  void* block = nullptr;
  std::int32_t length = 0;
  // An unsuitable attribute ends here before anything is serialized, so there is no block to free.
  // Undo data is saved only once the block is ready, just before the object changes.
  if (!d || !scratch_serialize(id, &block, &length)) return 0;
  undo_save_object_data(UNDO_KIND_ATTR_SET, object);
  const int done = obj_set_attr(d, object, static_cast<const char*>(block));
  if (!done) say(kObjectRefused, attribute);
  VFree(block);
  return done ? 1 : 0;
}

int scratch_save_scene_attr(std::int32_t id, const char* attribute) {
  const std::int32_t d = list_attr(attribute);
  void* block = nullptr;
  std::int32_t length = 0;
  if (!d || !scratch_serialize(id, &block, &length)) return 0;
  undo_save_block_attr_set(-1);
  const int done = scene_set_attr(d, static_cast<const char*>(block));
  VFree(block);
  return done ? 1 : 0;
}

std::int32_t scratch_load_object_attr(const char* attribute, const ENT_HEADER* object) {
  const std::int32_t d = list_attr(attribute);
  if (!d) return 0;
  const std::int32_t value = obj_attr_find0(d, object);
  if (!value) {
    say(kNoAttrValue, nullptr);
    return 0;
  }
  return load_value(value);
}

std::int32_t scratch_load_scene_attr(const char* attribute) {
  const std::int32_t d = list_attr(attribute);
  // A scene without an attribute set, or without this attribute in it, gives 0 with no message,
  // while scratch_load_object_attr reports a missing value.
  if (!d || !attr_state.scene_set) return 0;
  ATTR_SET_REC head{};
  ATTR_PAIR* pairs = attr_load_pairs(attr_state.scene_set, &head);
  if (!pairs) return 0;
  std::int32_t value = 0;
  for (int i = 0; i < head.count; ++i)
    if (pairs[i].definition == d) value = pairs[i].value;
  VFree(pairs);
  return value ? load_value(value) : 0;
}
