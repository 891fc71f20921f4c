/*
 * Keeps a table of numbered error definitions and one current error record for the whole process.
 * A report looks up its code, overwrites the current record and then either throws a copy of it as
 * VERROR or returns the definition's flags. Extra text must therefore be added after the record is
 * filled, since filling wipes it. err_kernel_init builds the table in strict code order and sets
 * the raise mask last; err_kernel_free undoes both.
 */
#include "core/msg/kerr.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "platform/text/numfmt.h"

namespace {

ERR_RECORD err_current{0, 4, 0, "", ""};
std::uint8_t err_raise_mask = 0;  // bit 0 set once the kernel tables are set up

struct Definition {
  std::int32_t code;
  std::uint8_t flags;
  std::int32_t parameter;
  std::string text;  // empty: none
};

// The table of definitions keeps to the standard containers: the record
// tables raise their faults through this unit.
struct Tables {
  // Codes are dense and start at 1: err_define hands out size + 1, so code n sits at index n - 1.
  std::vector<Definition> definitions;
  // Raises after the exit's clean-up find no table.
  ~Tables();
};

// A plain bool has no destructor, so it can still be read after g_tables is destroyed;
// find_definition tests it before touching the vector.
bool g_ready = false;
Tables g_tables;

Tables::~Tables() { g_ready = false; }

std::int32_t definition_count() { return static_cast<std::int32_t>(g_tables.definitions.size()); }

void ensure_tables() { g_ready = true; }

const Definition* find_definition(std::int32_t code) {
  if (!g_ready || code < 1 || code > definition_count()) return nullptr;
  const auto& all = g_tables.definitions;
  // Code 5 is expected at index 4; the scan below runs only when that entry carries another code.
  const Definition* d = &all[static_cast<std::size_t>(code - 1)];
  if (d->code == code) return d;
  for (const Definition& each : all)
    if (each.code == code) return &each;
  return nullptr;
}

void append_extra(char* extra, const char* text) {
  if (!text) return;
  const std::size_t have = std::strlen(extra);
  if (have >= static_cast<std::size_t>(ERR_EXTRA_MAX)) return;
  // strncat adds its NUL beyond the count, which is why extra has 128 bytes. With 120 characters
  // present, at most 7 more are added.
  std::strncat(extra, text, ERR_EXTRA_MAX - have);
}

}  // namespace

std::int32_t err_define(std::uint8_t flags, std::int32_t parameter, int text_id, const char* text) {
  ensure_tables();
  Definition d{definition_count() + 1, flags, parameter, {}};
  char buf[ERR_TEXT_SIZE] = "";
  // A non-null text wins over text_id even when it is empty; an empty result makes err_code_text
  // use the numbered wording.
  if (text)
    text_copy_term(buf, text, sizeof buf);
  else if (text_id)
    txt_lang_string(text_id, buf, sizeof buf);
  d.text = buf;
  const std::int32_t code = d.code;
  g_tables.definitions.push_back(std::move(d));
  return code;
}

std::int32_t err_define_checked(std::int32_t expected, std::uint8_t flags, std::int32_t parameter, int text_id,
                                const char* text) {
  ensure_tables();
  if (expected == definition_count() + 1) {
    const std::int32_t code = err_define(flags, parameter, text_id, text);
    if (code == expected) return code;
  }
  // During err_kernel_init the mask is still 0, so error 3 is returned here and not thrown; once
  // the mask is set, its definition makes this throw.
  err_check_raise(3, 0);
  return 0;
}

void err_code_text(ERR_RECORD* record, std::int32_t code) {
  err_reset(record);
  record->code = code;
  const Definition* d = find_definition(code);
  if (!d) {
    // An unknown code counts as raisable, so it throws once the mask is set and is merely returned
    // before that.
    record->flags = ERR_RAISE_BY_MASK;
    record->parameter = 0;
  } else {
    record->flags = d->flags;
    record->parameter = d->parameter;
    if (!d->text.empty()) {
      text_copy_term(record->text, d->text.c_str(), ERR_TEXT_SIZE);
      return;
    }
  }
  plat::c_snprintf(record->text, ERR_TEXT_SIZE, "Internal error #%d", code);
}

int err_check_raise(std::int32_t code, std::uint8_t force) {
  err_code_text(&err_current, code);
  const std::uint8_t flags = err_current.flags;
  // With the mask at 1, code 3 (flags 1) throws and code 1 (flags 4) returns 4; a non-zero force
  // throws in either case.
  if ((flags & err_raise_mask & ERR_RAISE_BY_MASK) || (flags & ERR_ALWAYS_RAISE) || force) throw VERROR(err_current);
  return flags;
}

void err_reset(ERR_RECORD* record) {
  std::memset(record, 0, sizeof *record);
  record->flags = 4;
}

ERR_RECORD* err_reset_ret(ERR_RECORD* record) {
  err_reset(record);
  return record;
}

void err_reset_current() { err_reset(&err_current); }

const ERR_RECORD& err_current_record() { return err_current; }

void err_add_text(ERR_RECORD* record, const char* text) { append_extra(record->extra, text); }

void err_add_text_current(const char* text) { err_add_text(&err_current, text); }

void* err_alloc(std::int32_t size) {
  // With the kernel's definitions error 2 has flags 2 and is returned, so the caller gets null and
  // must test for it.
  if (size <= 0) {
    err_check_raise(2, 0);
    return nullptr;
  }
  return VMalloc(size);
}

void err_report_read_failure(std::int16_t kind) {
  static const struct {
    std::int16_t kind;
    int id;
  } kTexts[] = {{1, 5231}, {3, 5236},  {4, 5237},  {6, 5230},  {7, 5235},
                {8, 5229}, {9, 5232}, {10, 5234}, {11, 5239}, {12, 5240}, {13, 5129}};
  char text[MSG_TEXT_MAX + 1];
  if (kind == 2) {
    // The two loaders use separate buffers, so both texts stay valid for the one call.
    plat::c_snprintf(text, sizeof text, "%s: %s", txt_load(13004), txt_load2(5233));
  } else {
    int id = 0;
    for (const auto& t : kTexts)
      if (t.kind == kind) id = t.id;
    // A kind outside the list, such as 5, shows text 5241 followed by its number.
    if (id)
      text_copy_term(text, txt_load(id), sizeof text);
    else
      plat::c_snprintf(text, sizeof text, "%s%d", txt_load(5241), kind);
  }
  msg_show(13001, text, kind == 8 ? 1 : 0);
}

void err_kernel_init() {
  // Emptying first lets a repeated call start at code 1 again; otherwise the expected codes would
  // not match.
  err_kernel_free();
  ensure_tables();
  err_define_checked(1, 4, 0, 0, nullptr);
  err_define_checked(2, 2, 0, 6500, nullptr);
  for (int c = 3; c <= 9; ++c) err_define_checked(c, 1, 0, 0, nullptr);
  err_define_checked(10, 4, 0, 6501, nullptr);
  err_define_checked(11, 4, 0, 6502, nullptr);
  for (int c = 12; c <= 18; ++c) err_define_checked(c, 1, 0, 0, nullptr);
  // Text ids run along with the codes: 19 takes 6601 and 34 takes 6616; the next line starts again
  // at 6624 for code 35.
  for (int c = 19; c <= 34; ++c) err_define_checked(c, 4, 0, 6601 + (c - 19), nullptr);
  for (int c = 35; c <= 48; ++c) err_define_checked(c, 4, 0, 6624 + (c - 35), nullptr);
  err_raise_mask = 1;
}

void err_kernel_free() {
  if (g_ready) {
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Definition>().swap(g_tables.definitions);
    g_ready = false;
  }
  err_raise_mask = 0;
  err_reset_current();
}

std::int32_t err_definition_count() { return g_ready ? definition_count() : 0; }
