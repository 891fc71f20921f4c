/*
 * Collects what modules register (commands, keywords, functions, auto names, property accessors,
 * images, text ranges) and builds lookup indexes from it. Entries are taken only while
 * ui_registration_open is set; each build function walks the entries of its kind, points its index
 * at the modules' own records and moves the entry to the consumed list. Lookups then go by number,
 * by name or, in cmd_scan_word, by a typed word and its abbreviation. Handlers and prompts can be
 * replaced meanwhile, and cmdreg_free puts the given ones back.
 */
#include "frame/commands/cmdreg.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/prompt_table.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_items.h"
#include "frame/seams.h"

namespace {

// Copied into a table's entry at the moment of registration, so it must be set before the tables
// it is meant for are registered.
std::uint8_t cmdreg_holder = 0;

constexpr int kPromptMax = 256;
constexpr int kLanguageTextMax = 255;

// Given out for an unknown number, so callers of cmd_find get a record and not null.
CMD_RECORD g_fallback_command{-1, "invalid_code", 12, 0, 0, nullptr, 0};
KEYWORD_RECORD g_fallback_keyword{17000, "invalid_code", 12, "invalid_code", 0, 0, -1, -1, nullptr, 0, 12, -1, -1, 0};

// The handler each record came with when an index first listed it: freeing
// the registry gives the modules' tables back as they were given.
std::unordered_map<CMD_RECORD*, CmdHandler> g_given_handlers;
const CMD_RECORD** g_commands = nullptr;
std::int32_t g_command_count = 0;
KEYWORD_RECORD** g_keywords = nullptr;
std::int32_t g_keyword_count = 0;
// A sorted index's records by key, the first of each key: the macro scanner
// asks for several keywords and commands at each word of a line. Empty when
// the keys spread too far for a table; the index is searched then.
template <typename Record>
struct ByKey {
  static constexpr std::int64_t kSpan = 1 << 16;
  std::vector<Record*> table;
  std::int32_t base = 0;

  template <typename KeyOf>
  void build(Record* const* sorted, std::int32_t n, KeyOf key_of) {
    table.clear();
    // The keys are subtracted in 64 bits, since two 32-bit keys can lie further apart than 32 bits
    // hold.
    if (n <= 0 || std::int64_t{key_of(sorted[n - 1])} - key_of(sorted[0]) >= kSpan) return;
    base = key_of(sorted[0]);
    table.assign(static_cast<std::size_t>(key_of(sorted[n - 1]) - base + 1), nullptr);
    for (std::int32_t i = 0; i < n; ++i) {
      Record*& slot = table[static_cast<std::size_t>(key_of(sorted[i]) - base)];
      // The keys 10, 12, 12 give base 10 and three slots: the first record, null, and the earlier
      // of the two with 12. That is the record the binary search would find too, so both ways of
      // lookup agree.
      if (!slot) slot = sorted[i];
    }
  }
  Record* find(std::int32_t key) const {
    // A key below base gives a negative place, and an empty table has size 0; both end in null.
    const std::int64_t at = std::int64_t{key} - base;
    return at >= 0 && at < static_cast<std::int64_t>(table.size()) ? table[static_cast<std::size_t>(at)] : nullptr;
  }
};
ByKey<KEYWORD_RECORD> g_keyword_by_id;
ByKey<const CMD_RECORD> g_command_by_number;
// One block holds the registered prompts of all indexed keywords. Only texts set later by
// keyword_set_text have memory of their own.
char* g_pool = nullptr;
BUILTIN_ROW** g_functions = nullptr;
std::int16_t g_function_count = 0;
const AUTONAME_RECORD** g_autonames = nullptr;  // 2n: by member id, then by name
std::int32_t g_autoname_count = 0;
const PROP_ACCESSOR** g_accessors = nullptr;  // by property number
std::int32_t g_accessor_count = 0;

// Commands by the folded first two letters a word must share with them, each
// list in number order. A word of one letter can match only a command whose
// abbreviation takes one letter (its list: second letter 0); a longer word
// only a command whose name goes on with the word's second letter.
using LetterLists = std::array<std::vector<const CMD_RECORD*>, 256>;
std::array<std::unique_ptr<LetterLists>, 256> g_by_letters;
unsigned char g_fold[256];

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// Has to run before words are matched or commands listed by letters. Both the command and the
// keyword build call it, so neither depends on the other having run.
void make_fold_table() {
  for (int c = 0; c < 256; ++c) g_fold[c] = static_cast<unsigned char>(text_to_lower(c));
}

// Gives the number of characters matched, or -1. The first min_abbrev letters must all be there;
// after them the word may stop at a separator, but what it does have must follow the name. For
// "LINE" with min_abbrev 2, "li 5" gives 2 and "LINE" gives 4, while "L" and "LINES" give -1.
int match_name(const char* name, int min_abbrev, const char* text) {
  int i = 0;
  for (; i < min_abbrev; ++i) {
    if (name[i] == '\0' || g_fold[byte(text[i])] != g_fold[byte(name[i])]) return -1;
  }
  for (; cmd_separator_index(text[i]) < 0; ++i) {
    if (name[i] == '\0' || g_fold[byte(text[i])] != g_fold[byte(name[i])]) return -1;
  }
  return i;
}

// cmdreg_register_entry goes on to write into the entry it failed to get, so this call must not
// come back.
void fatal_store() { sys_fatal_error(FATAL_REGISTRATION, nullptr); }

REG_ENTRY* entry(std::int32_t index) { return panel_rec<REG_ENTRY>(index); }

// Moves an applied registration to the list of consumed ones.
bool consume(std::int32_t index) {
  BLIST_HEAD* registrations = panel_list(PANEL_LIST_REGISTRATIONS);
  // The record is only unlinked, not deleted. A false result ends the walk in each_entry and with
  // it the build that called.
  if (!registrations || !blist_unlink(&panel_store->records, registrations, index)) return false;
  return blist_append(&panel_store->records, panel_list(PANEL_LIST_CONSUMED), index) != 0;
}

// Calls visit for every registration of a kind, in registration order; false
// when the list cannot be walked or a visit fails.
template <typename F>
bool each_entry(std::int32_t kind, F&& visit) {
  BLIST_HEAD* registrations = panel_list(PANEL_LIST_REGISTRATIONS);
  if (!registrations) return false;
  for (std::int32_t i = registrations->first; i;) {
    REG_ENTRY* e = entry(i);
    if (!e) return false;
    // Read before the visit, because consume moves the entry to another list and its link then no
    // longer leads through this one.
    const std::int32_t next = e->next;
    if (e->kind == kind && !visit(i, *e)) return false;
    i = next;
  }
  return true;
}

std::int32_t total_count(std::int32_t kind) {
  std::int32_t total = 0;
  each_entry(kind, [&](std::int32_t, REG_ENTRY& e) {
    // A negative count adds nothing, as it also lists nothing in the build loops. The sum is the
    // size of the index array.
    total += std::max(e.count, 0);
    return true;
  });
  return total;
}

template <typename T>
T* alloc_array(std::int32_t count) {
  // No records give a null array, so the lookups have to cope with a null index.
  return count > 0 ? static_cast<T*>(VMalloc(static_cast<std::int32_t>(count * sizeof(T)))) : nullptr;
}

// The language text of an id and the 1-based place of its hot letter: the
// first '&' is taken out.
std::string prompt_of(const char* text, std::uint8_t* hot_pos) {
  std::string prompt(text, strnlen(text, kPromptMax));
  *hot_pos = 0;
  // "E&xit" becomes "Exit" with hot letter 2. Without an '&' the place stays 0, and a second '&'
  // remains in the text.
  const std::size_t amp = prompt.find('&');
  if (amp != std::string::npos) {
    prompt.erase(amp, 1);
    *hot_pos = static_cast<std::uint8_t>(std::min<std::size_t>(amp + 1, 255));
  }
  return prompt;
}

std::string language_text(std::int32_t id) {
  char buf[kLanguageTextMax + 1];
  txt_lang_string(id, buf, sizeof buf);
  return buf;
}

KEYWORD_RECORD* keyword_record(std::int32_t id) {
  // Null means unknown here; keyword_find turns that into the fallback record, while the functions
  // that change a keyword do nothing.
  if (!g_keywords) return nullptr;
  if (!g_keyword_by_id.table.empty()) return g_keyword_by_id.find(id);
  KEYWORD_RECORD** end = g_keywords + g_keyword_count;
  KEYWORD_RECORD** at =
      std::lower_bound(g_keywords, end, id, [](const KEYWORD_RECORD* r, std::int32_t key) { return r->id < key; });
  return at != end && (*at)->id == id ? *at : nullptr;
}

CMD_RECORD* command_record(std::int32_t number) {
  if (!g_commands) return nullptr;
  // The index holds const pointers, but they lead to tables registered as writable, which
  // cmd_set_handler changes.
  if (!g_command_by_number.table.empty()) return const_cast<CMD_RECORD*>(g_command_by_number.find(number));
  const CMD_RECORD** end = g_commands + g_command_count;
  const CMD_RECORD** at =
      std::lower_bound(g_commands, end, number, [](const CMD_RECORD* r, std::int32_t key) { return r->number < key; });
  return at != end && (*at)->number == number ? const_cast<CMD_RECORD*>(*at) : nullptr;
}

void free_keywords() {
  for (std::int32_t i = 0; i < g_keyword_count; ++i) {
    KEYWORD_RECORD* k = g_keywords[i];
    // A set default_prompt means that prompt is a separate copy made by keyword_set_text, to be
    // freed by itself; the other prompts lie in g_pool.
    if (k->default_prompt) {
      VFree(const_cast<char*>(k->prompt));
      k->prompt = k->default_prompt;
      k->default_prompt = nullptr;
    }
  }
  mem_free_null(&g_keywords);
  mem_free_null(&g_pool);
  g_keyword_count = 0;
  g_keyword_by_id.table.clear();
}

void free_commands() {
  mem_free_null(&g_commands);
  g_command_count = 0;
  g_command_by_number.table.clear();
  for (auto& lists : g_by_letters) lists.reset();
}

void add_by_letters(unsigned char first, unsigned char second, const CMD_RECORD* command) {
  auto& lists = g_by_letters[first];
  if (!lists) lists = std::make_unique<LetterLists>();
  (*lists)[second].push_back(command);
}

// Lists a command under each pair of letters a word that matches it may begin with.
void index_by_letters(const CMD_RECORD* c) {
  if (!c->name) return;
  const unsigned char first = g_fold[byte(c->name[0])];
  // An empty name has no second character to read, so 0 is taken.
  const unsigned char second = c->name[0] ? g_fold[byte(c->name[1])] : 0;
  if (c->min_abbrev == 0) {
    // Rare: such a command may match a word of any beginning.
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) add_by_letters(static_cast<unsigned char>(a), static_cast<unsigned char>(b), c);
    return;
  }
  // An empty name that demands at least one letter can match no word, so it is listed nowhere.
  if (!first) return;
  if (second) add_by_letters(first, second, c);
  // "LINE" is listed under l and i, and also under l and 0 if one letter is enough. With
  // min_abbrev 2 the word "l" does not even meet it.
  if (c->min_abbrev <= 1) add_by_letters(first, 0, c);
}

// The letter pair a word is looked up by: its second letter, or 0 when the
// word has one letter.
const std::vector<const CMD_RECORD*>* candidates(const char* word) {
  const auto& lists = g_by_letters[g_fold[byte(word[0])]];
  if (!lists) return nullptr;
  // The end of the text is tested first, so nothing behind it is read. "l 5" is looked up under l
  // and 0, "li" under l and i.
  const bool one_letter = word[0] == '\0' || cmd_separator_index(word[1]) >= 0;
  return &(*lists)[one_letter ? 0 : g_fold[byte(word[1])]];
}

}  // namespace

const char* cmdreg_holder_name(int holder) {
  static const char* const kNames[] = {"Unknown", "Cmd_Z", "Cmd_Z(InHome)", "Cmd_EVA",
                                       "Cmd_S",   "Cmd_NB", "Application",  "Cmd_Null"};
  return holder >= 0 && holder <= 7 ? kNames[holder] : kNames[0];
}

std::int32_t cmdreg_register_entry(std::int32_t kind, std::int32_t first, std::int32_t last, std::int32_t id,
                                   std::int16_t value1, std::int16_t value2) {
  // Outside the registration phase nothing is stored, and 0 tells the caller so.
  if (!ui_registration_open) return 0;
  std::int32_t index = 0;
  auto* e = static_cast<REG_ENTRY*>(panel_item_add(panel_list(PANEL_LIST_REGISTRATIONS), 0, &index));
  if (!e) fatal_store();
  e->kind = kind;
  e->first = first;
  e->last = last;
  e->id = id;
  e->value1 = value1;
  e->value2 = value2;
  return index;
}

// The table is not copied: the indexes point into it and the builds write to the records of
// several kinds, so it must outlive the registry.
std::int32_t cmdreg_register_table(std::int32_t kind, void* table, std::int32_t count) {
  const std::int32_t index = cmdreg_register_entry(kind, 0, 0, 0, 0, 0);
  if (!index) return 0;
  REG_ENTRY* e = entry(index);
  e->table = table;
  e->count = count;
  e->holder = cmdreg_holder;
  return index;
}

std::int32_t cmdreg_register_text_range(std::int32_t first, std::int32_t last) {
  // Text ids are 16-bit: a range past them would alias other texts.
  if (first < 0 || last > 32767 || first > last) return 0;
  return cmdreg_register_entry(REG_TEXT_RANGE, first, last, 0, 0, 0);
}

std::int32_t text_range_register(std::int32_t first, std::int32_t last) {
  return cmdreg_register_text_range(first, last);
}

int cmdreg_build_prompt_table() {
  std::vector<TEXT_RANGE> ranges;
  const bool walked = each_entry(REG_TEXT_RANGE, [&](std::int32_t index, REG_ENTRY& e) {
    ranges.push_back({e.first, e.last});
    return consume(index);
  });
  // Ranges visited before the failure are already consumed, but a partial table is not built from
  // them.
  if (!walked) {
    prompt_table_free();
    return 0;
  }
  return prompt_table_load(ranges.data(), static_cast<int>(ranges.size()));
}

std::int32_t cmdreg_register_image_pair(std::int32_t kind, std::int32_t id, std::int32_t list_a, std::int32_t index_a,
                                        std::int32_t list_b, std::int32_t index_b) {
  // A list of 0 means no image, which is stored as -1.
  auto image = [](std::int32_t list, std::int32_t n) { return list ? panel_image_index(list, n) : -1; };
  std::int32_t a = image(list_a, index_a), b = image(list_b, index_b);
  // A single image goes into the first place: -1 and 7 become 7 and -1.
  if (a == -1 && b != -1) std::swap(a, b);
  return cmdreg_register_entry(kind, 0, 0, id, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
}

std::int32_t cmdreg_register_keyword_images(std::int32_t keyword_id, std::int32_t list_a, std::int32_t index_a,
                                            std::int32_t list_b, std::int32_t index_b) {
  return cmdreg_register_image_pair(REG_KEYWORD_IMAGES, keyword_id, list_a, index_a, list_b, index_b);
}

int cmdreg_build_command_index() {
  // The old index goes first, and the new one is made only from entries still in the registration
  // list. Consumed ones are not walked again, so a second build does not bring the earlier
  // commands back.
  free_commands();
  make_fold_table();
  const std::int32_t total = total_count(REG_COMMANDS);
  g_commands = alloc_array<const CMD_RECORD*>(total);
  std::int32_t n = 0;
  const bool walked = each_entry(REG_COMMANDS, [&](std::int32_t index, REG_ENTRY& e) {
    auto* table = static_cast<CMD_RECORD*>(e.table);
    for (std::int32_t i = 0; i < e.count && n < total; ++i) {
      // Only the first handler noted for a record is kept, so one listed again after
      // cmd_set_handler still gets back the handler it came with.
      g_given_handlers.try_emplace(&table[i], table[i].handler);
      table[i].holder = e.holder;
      g_commands[n++] = &table[i];
    }
    return consume(index);
  });
  if (!walked) {
    free_commands();
    return 0;
  }
  g_command_count = n;
  // The sort is stable, so among equal numbers the command registered first stays in front and is
  // the one found.
  std::stable_sort(g_commands, g_commands + n,
                   [](const CMD_RECORD* a, const CMD_RECORD* b) { return a->number < b->number; });
  g_command_by_number.build(g_commands, n, [](const CMD_RECORD* c) { return c->number; });
  // Runs after the sort, so that each letter list comes out in number order and a word fitting
  // several commands picks the lowest number.
  for (std::int32_t i = 0; i < n; ++i) index_by_letters(g_commands[i]);
  g_fallback_command.name = "invalid_code";
  if (frame_seams.menucmd.mark_cancel_items) frame_seams.menucmd.mark_cancel_items();
  return 1;
}

int cmdreg_build_keyword_index() {
  free_keywords();
  make_fold_table();
  std::int32_t total = 0, pool_size = 0;
  // The first pass only measures: it counts the keywords and the bytes of their texts with
  // terminators, and consumes nothing, so the second pass meets the same entries.
  const bool measured = each_entry(REG_KEYWORDS, [&](std::int32_t, REG_ENTRY& e) {
    auto* table = static_cast<KEYWORD_RECORD*>(e.table);
    total += std::max(e.count, 0);
    for (std::int32_t i = 0; i < e.count; ++i)
      pool_size += static_cast<std::int32_t>(language_text(table[i].id).size()) + 1;
    return true;
  });
  if (!measured) return 0;
  g_keywords = alloc_array<KEYWORD_RECORD*>(total);
  g_pool = alloc_array<char>(2 * pool_size);
  char* at = g_pool;
  char* const pool_end = g_pool + 2 * pool_size;
  std::int32_t n = 0;
  bool ok = each_entry(REG_KEYWORDS, [&](std::int32_t index, REG_ENTRY& e) {
    auto* table = static_cast<KEYWORD_RECORD*>(e.table);
    for (std::int32_t i = 0; i < e.count && n < total; ++i) {
      KEYWORD_RECORD& k = table[i];
      // A rebuild starts each keyword afresh: images, tick and changed prompt are cleared, and the
      // default fields take the values keyword_restore will bring back.
      k.image1 = k.image2 = k.default_image1 = k.default_image2 = -1;
      k.state = 0;
      k.default_prompt = nullptr;
      k.default_min_abbrev = k.min_abbrev;
      k.holder = e.holder;
      const std::string prompt = prompt_of(language_text(k.id).c_str(), &k.hot_pos);
      k.default_hot_pos = k.hot_pos;
      // The texts are fetched a second time in this pass, so each is checked against the room left
      // in the pool before it is copied.
      if (at + prompt.size() + 1 > pool_end) return false;
      std::memcpy(at, prompt.c_str(), prompt.size() + 1);
      k.prompt = at;
      at += prompt.size() + 1;
      g_keywords[n++] = &k;
    }
    return consume(index);
  });
  if (ok) {
    g_keyword_count = n;
    std::stable_sort(g_keywords, g_keywords + n,
                     [](const KEYWORD_RECORD* a, const KEYWORD_RECORD* b) { return a->id < b->id; });
    g_keyword_by_id.build(g_keywords, n, [](const KEYWORD_RECORD* k) { return k->id; });
    // Comes after the count, the sort and the key table, since keyword_record needs them to find
    // anything. A pair for an unknown keyword is consumed without effect, and for a keyword with
    // several pairs the last one stays.
    ok = each_entry(REG_KEYWORD_IMAGES, [&](std::int32_t index, REG_ENTRY& e) {
      if (KEYWORD_RECORD* k = keyword_record(e.id)) {
        k->image1 = k->default_image1 = e.value1;
        k->image2 = k->default_image2 = e.value2;
      }
      return consume(index);
    });
  }
  g_fallback_keyword.keyword = g_fallback_keyword.prompt = "invalid_code";
  // The auto names and the property accessors are built as part of this step. If they or the
  // settings fail, the keyword index is dropped as well.
  if (ok) ok = cmdreg_build_autoname_index() != 0;
  if (ok && frame_seams.rendering.settings_prepare) ok = frame_seams.rendering.settings_prepare() != 0;
  if (!ok) {
    free_keywords();
    return 0;
  }
  return 1;
}

int cmdreg_build_function_index() {
  mem_free_null(&g_functions);
  g_function_count = 0;
  const std::int32_t total = total_count(REG_FUNCTIONS);
  g_functions = alloc_array<BUILTIN_ROW*>(total);
  std::int32_t n = 0;
  const bool walked = each_entry(REG_FUNCTIONS, [&](std::int32_t index, REG_ENTRY& e) {
    auto* table = static_cast<BUILTIN_ROW*>(e.table);
    for (std::int32_t i = 0; i < e.count && n < total; ++i) {
      table[i].holder = e.holder;
      // A function's number is its place in registration order. Unlike the other indexes this one
      // is not sorted, so changing the order of registration changes the numbers.
      table[i].number = n;
      table[i].zero[0] = table[i].zero[1] = 0;
      g_functions[n++] = &table[i];
    }
    return consume(index);
  });
  // The count is kept in 16 bits, so a larger index is refused as a whole.
  if (!walked || n > 32767) {
    mem_free_null(&g_functions);
    return 0;
  }
  g_function_count = static_cast<std::int16_t>(n);
  return 1;
}

namespace {

// The accessors of every registration, by property number (the first
// registered wins among equal numbers).
bool build_accessor_index() {
  mem_free_null(&g_accessors);
  g_accessor_count = 0;
  const std::int32_t total = total_count(REG_PROP_ACCESSORS);
  g_accessors = alloc_array<const PROP_ACCESSOR*>(total);
  std::int32_t n = 0;
  const bool walked = each_entry(REG_PROP_ACCESSORS, [&](std::int32_t index, REG_ENTRY& e) {
    auto* table = static_cast<const PROP_ACCESSOR*>(e.table);
    for (std::int32_t i = 0; i < e.count && n < total; ++i) g_accessors[n++] = &table[i];
    return consume(index);
  });
  if (!walked) {
    mem_free_null(&g_accessors);
    return false;
  }
  g_accessor_count = n;
  std::stable_sort(g_accessors, g_accessors + n,
                   [](const PROP_ACCESSOR* a, const PROP_ACCESSOR* b) { return a->property < b->property; });
  return true;
}

}  // namespace

int cmdreg_build_autoname_index() {
  mem_free_null(&g_autonames);
  g_autoname_count = 0;
  if (!build_accessor_index()) return 0;
  const std::int32_t total = total_count(REG_AUTONAMES);
  g_autonames = alloc_array<const AUTONAME_RECORD*>(2 * total);
  std::int32_t n = 0;
  const bool walked = each_entry(REG_AUTONAMES, [&](std::int32_t index, REG_ENTRY& e) {
    auto* table = static_cast<const AUTONAME_RECORD*>(e.table);
    for (std::int32_t i = 0; i < e.count && n < total; ++i) {
      // Each record is entered in both halves. With three names, slots 0 to 2 are later sorted by
      // member id and slots 3 to 5 by name.
      g_autonames[n] = g_autonames[total + n] = &table[i];
      ++n;
    }
    return consume(index);
  });
  if (!walked) {
    mem_free_null(&g_autonames);
    return 0;
  }
  // After a complete walk n equals total. autoname_find_name depends on it, because it expects the
  // half sorted by name to begin at g_autoname_count.
  g_autoname_count = n;
  std::stable_sort(g_autonames, g_autonames + n,
                   [](const AUTONAME_RECORD* a, const AUTONAME_RECORD* b) { return a->member_id < b->member_id; });
  // The order must come from the same comparison that autoname_find_name searches with, or its
  // binary search would miss names.
  std::stable_sort(g_autonames + total, g_autonames + total + n, [](const AUTONAME_RECORD* a, const AUTONAME_RECORD* b) {
    return text_cmp_nocase(a->name, b->name) < 0;
  });
  return 1;
}

void cmdreg_free() {
  free_keywords();
  free_commands();
  // Writes into the modules' records, so their tables must still exist when the registry is freed.
  for (const auto& [record, handler] : g_given_handlers) record->handler = handler;
  g_given_handlers.clear();
  mem_free_null(&g_functions);
  g_function_count = 0;
  mem_free_null(&g_autonames);
  g_autoname_count = 0;
  mem_free_null(&g_accessors);
  g_accessor_count = 0;
  prompt_table_free();
}

const CMD_RECORD* cmd_find(std::int32_t number) {
  const CMD_RECORD* r = command_record(number);
  return r ? r : &g_fallback_command;
}

std::uint16_t cmd_get_flags(std::int32_t number) {
  const CMD_RECORD* r = command_record(number);
  return r ? r->flags : 0;
}

// Changes the module's own record, so whoever holds a pointer to it sees the new handler at once.
// An unknown number gives the fallback, whose handler stays as it was.
const CMD_RECORD* cmd_set_handler(std::int32_t number, CmdHandler handler) {
  CMD_RECORD* r = command_record(number);
  if (!r) return &g_fallback_command;
  r->handler = handler;
  return r;
}

const KEYWORD_RECORD* keyword_find(std::int32_t id) {
  const KEYWORD_RECORD* k = keyword_record(id);
  return k ? k : &g_fallback_keyword;
}

// The text can be freed by the next keyword_set_text or keyword_restore for this keyword, so the
// pointer should not be kept across them.
const char* keyword_text(std::int32_t id) { return keyword_find(id)->prompt; }

void keyword_set_checked(std::int32_t id, int on) {
  // optlist_set_enabled stores a disabled option as its negative id; the tick belongs to the
  // keyword either way. Only bit 0 of the state is touched.
  if (KEYWORD_RECORD* k = keyword_record(std::abs(id))) {
    if (on) k->state |= 1;
    else k->state &= static_cast<std::uint8_t>(~1);
  }
}

void keyword_set_checked_list(int on, ...) {
  va_list ids;
  va_start(ids, on);
  // The arguments must be 32-bit integers closed by IDLIST_END, the only thing that stops the
  // loop.
  for (std::int32_t id = va_arg(ids, std::int32_t); id != IDLIST_END; id = va_arg(ids, std::int32_t))
    keyword_set_checked(id, on);
  va_end(ids);
}

void keyword_set_checked_ids(int on, const std::int32_t* ids) {
  for (; ids && *ids != IDLIST_END; ++ids) keyword_set_checked(*ids, on);
}

void keyword_set_text(std::int32_t id, const char* text, int min_abbrev, int image1, int image2) {
  KEYWORD_RECORD* k = keyword_record(id);
  if (!k) return;
  k->image1 = static_cast<std::int16_t>(image1);
  k->image2 = static_cast<std::int16_t>(image2);
  if (min_abbrev != 0) k->min_abbrev = static_cast<std::uint8_t>(min_abbrev);
  // The images are set by now, and the abbreviation unless it was given as 0. Without a text the
  // current prompt and its hot letter stay.
  if (!text || !*text) return;
  // Copied before the old prompt is freed, so text may be that very prompt.
  const std::string prompt = prompt_of(text, &k->hot_pos);
  // The first change puts the registered prompt aside in default_prompt. From the second on,
  // prompt is a copy made here and is freed, while default_prompt still holds the registered one.
  if (!k->default_prompt) k->default_prompt = k->prompt;
  else VFree(const_cast<char*>(k->prompt));
  char* copy = static_cast<char*>(VMalloc(static_cast<std::int32_t>(prompt.size() + 1)));
  std::memcpy(copy, prompt.c_str(), prompt.size() + 1);
  k->prompt = copy;
}

void keyword_set_text_id(std::int32_t id, int text_id, int min_abbrev, int image1, int image2) {
  // Text id 0 passes an empty text, which changes only images and abbreviation. The temporary
  // string lives until the call returns.
  keyword_set_text(id, text_id ? language_text(text_id).c_str() : "", min_abbrev, image1, image2);
}

void keyword_restore(std::int32_t id) {
  KEYWORD_RECORD* k = keyword_record(id);
  if (!k) return;
  k->image1 = k->default_image1;
  k->image2 = k->default_image2;
  k->hot_pos = k->default_hot_pos;
  k->min_abbrev = k->default_min_abbrev;
  // Without default_prompt the registered prompt is still in use and must not be freed. The tick
  // is not part of what is restored.
  if (k->default_prompt) {
    VFree(const_cast<char*>(k->prompt));
    k->prompt = k->default_prompt;
    k->default_prompt = nullptr;
  }
}

void keyword_restore_list(const std::int32_t* ids) {
  for (; ids && *ids != IDLIST_END; ++ids)
    if (*ids != IDLIST_SEPARATOR) keyword_restore(*ids);
}

const AUTONAME_RECORD* autoname_find(std::int32_t member_id) {
  // Without an index both ends are null, so the search comes to the end at once and the result is
  // null.
  const AUTONAME_RECORD** end = g_autonames ? g_autonames + g_autoname_count : nullptr;
  const AUTONAME_RECORD** at = std::lower_bound(
      g_autonames, end, member_id, [](const AUTONAME_RECORD* r, std::int32_t key) { return r->member_id < key; });
  return at != end && (*at)->member_id == member_id ? *at : nullptr;
}

const AUTONAME_RECORD* autoname_find_name(const char* name) {
  if (!g_autonames || !name) return nullptr;
  const AUTONAME_RECORD** begin = g_autonames + g_autoname_count;
  const AUTONAME_RECORD** end = begin + g_autoname_count;
  const AUTONAME_RECORD** at = std::lower_bound(
      begin, end, name, [](const AUTONAME_RECORD* r, const char* key) { return text_cmp_nocase(r->name, key) < 0; });
  return at != end && text_cmp_nocase((*at)->name, name) == 0 ? *at : nullptr;
}

const PROP_ACCESSOR* prop_accessor_find(std::int32_t property) {
  const PROP_ACCESSOR** end = g_accessors ? g_accessors + g_accessor_count : nullptr;
  const PROP_ACCESSOR** at = std::lower_bound(
      g_accessors, end, property, [](const PROP_ACCESSOR* r, std::int32_t key) { return r->property < key; });
  return at != end && (*at)->property == property ? *at : nullptr;
}

std::int32_t cmdreg_accessor_count() { return g_accessor_count; }

const CMD_RECORD** cmdreg_copy_command_index(std::int32_t* count) {
  *count = g_command_count;
  // The caller owns the copied array, which comes from VMalloc, but the records in it stay shared.
  // An empty index gives null with a count of 0.
  const CMD_RECORD** copy = alloc_array<const CMD_RECORD*>(g_command_count);
  if (copy) std::copy(g_commands, g_commands + g_command_count, copy);
  return copy;
}

const KEYWORD_RECORD** cmdreg_copy_keyword_index(std::int32_t* count) {
  *count = g_keyword_count;
  const KEYWORD_RECORD** copy = alloc_array<const KEYWORD_RECORD*>(g_keyword_count);
  if (copy) std::copy(g_keywords, g_keywords + g_keyword_count, copy);
  return copy;
}

BUILTIN_ROW** cmdreg_copy_function_index(std::int32_t* count) {
  *count = g_function_count;
  BUILTIN_ROW** copy = alloc_array<BUILTIN_ROW*>(g_function_count);
  if (copy) std::copy(g_functions, g_functions + g_function_count, copy);
  return copy;
}

std::int32_t cmdreg_command_count() { return g_command_count; }
std::int32_t cmdreg_keyword_count() { return g_keyword_count; }
std::int32_t cmdreg_function_count() { return g_function_count; }
std::int32_t cmdreg_autoname_count() { return g_autoname_count; }

int cmd_separator_index(char c) {
  switch (c) {
    // The end of the text counts as a separator, which is what stops match_name at the last word.
    // Any result from 0 up means a separator.
    case '\0': return 0;
    case ' ': return 1;
    case ',': return 2;
    case '\t': return 3;
    case ';': return 4;
    default: return -1;
  }
}

int cmd_match_word(const CMD_RECORD* record, const char* text) {
  return record && record->name ? match_name(record->name, record->min_abbrev, text) : -1;
}

int keyword_match_word(const KEYWORD_RECORD* record, const char* text) {
  return record && record->keyword ? match_name(record->keyword, record->min_abbrev, text) : -1;
}

std::int32_t cmd_scan_word(const char* text, std::int16_t* position, const std::int32_t* option_list) {
  // Leading blanks are not skipped, so the position must stand on the word's first character.
  const char* word = text + *position;
  if (!option_list) {
    const std::vector<const CMD_RECORD*>* list = candidates(word);
    if (!list) return CMD_NO_MATCH;
    for (const CMD_RECORD* c : *list) {
      const int n = match_name(c->name, c->min_abbrev, word);
      if (n < 0) continue;
      *position = static_cast<std::int16_t>(*position + n);
      return c->number;
    }
    return CMD_NO_MATCH;
  }
  for (const std::int32_t* id = option_list; *id != IDLIST_END; ++id) {
    // Disabled options, stored as negative ids, and separators cannot be typed. Among the rest the
    // first match in list order wins, so the order settles which keyword a shared abbreviation
    // means.
    if (*id < 0 || *id == IDLIST_SEPARATOR) continue;
    const KEYWORD_RECORD* k = keyword_record(*id);
    const int n = k ? keyword_match_word(k, word) : -1;
    if (n < 0) continue;
    *position = static_cast<std::int16_t>(*position + n);
    return *id;
  }
  return CMD_NO_MATCH;
}

int idlist_contains(const std::int32_t* list, std::int32_t id) { return idlist_index(list, id) >= 0 ? 1 : 0; }

int idlist_index(const std::int32_t* list, std::int32_t id) {
  for (int i = 0; list && list[i] != IDLIST_END; ++i)
    if (list[i] == id) return i;
  return -1;
}

void optlist_set_enabled(int enable, std::int32_t* list, std::int32_t id) {
  const std::int32_t magnitude = std::abs(id);
  // These two values carry the list's structure; negating one would lose the end or a separator.
  if (magnitude == IDLIST_END || magnitude == IDLIST_SEPARATOR) return;
  for (; list && *list != IDLIST_END; ++list) {
    // Compared without the sign, so enabling twice does no harm. Disabling 7 in the list 5, 7
    // leaves 5, -7, and only the first entry with the id is changed.
    if (std::abs(*list) != magnitude) continue;
    *list = enable ? magnitude : -magnitude;
    return;
  }
}

void cmdreg_set_holder(std::uint8_t holder) { cmdreg_holder = holder; }
