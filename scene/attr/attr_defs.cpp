/*
 * Keeps the attribute definitions and their values in the shared attr_table, where records are
 * named by number and move between a list in use and a free list. New definitions pass through
 * define, which first looks for the name and adds a copy only when there is none. A type change
 * converts the values in place or drops them, redirecting what referred to them. The stores must
 * be set up by blk_create_stores before anything else here is called.
 */
#include "scene/attr/attr_defs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/textutil.h"
#include "geom/model/o_attr.h"
#include "scene/attr/attr_values.h"

namespace {

// A double argument as a field of 0..limit (NaN and negatives give 0).
int field_of(double value, int limit) { return value > 0 ? static_cast<int>(std::min(value, double(limit))) : 0; }

// blk_define, saying whether the record was added.
int define(const ATTR_DEF* record, std::int32_t* number, std::uint8_t* existing_type, bool* added) {
  *added = false;
  // A name is taken once whatever its type. If definition 7 is a text and the record asks for a
  // number, the answer is 1 with *number -7, and nothing is added.
  if (const std::int32_t found = blk_find_by_name(record->name)) {
    const ATTR_DEF* d = blk_at(found);
    *number = d->type == record->type ? found : -found;
    if (d->type != record->type && existing_type) *existing_type = d->type;
    return 1;
  }
  // The copy drops the links and value list of the caller's record, so the new definition cannot
  // share values with the one it was copied from.
  ATTR_DEF r = *record;
  r.link = {};
  r.list = ATTR_IN_USE;
  r.values = {};
  std::int32_t n = 0;
  if (!blist_insert(&attr_table.defs, &attr_table.free, &attr_table.used, &r, 0, &n)) return 0;
  // These maxima only grow here; deleting a definition does not lower them, and blk_init_lists
  // sets them back to 0.
  attr_table.longest_name = std::max<std::int32_t>(attr_table.longest_name, std::strlen(r.name));
  attr_table.longest_prompt = std::max<std::int32_t>(attr_table.longest_prompt, std::strlen(r.prompt));
  *number = n;
  *added = true;
  return 1;
}

// The yes/no value of a truth among a definition's values, added at the end
// when it has none (*added then says so).
int yesno_item(std::int32_t definition, std::uint8_t truth, std::int32_t* out, bool* added) {
  *added = false;
  ATTR_DEF* d = blk_at(definition);
  // The type test matters during blk_change_type, when the list still holds values of the old
  // type. Truths compare as zero or nonzero, so a stored byte of 2 counts as yes.
  for (std::int32_t v = d->values.first; v; v = attr_value_link(v)) {
    std::uint8_t bytes[ATTR_YESNO_SIZE];
    if (attr_value_record(v)->type == ATTR_YESNO && attr_value_get(v, bytes, sizeof bytes) &&
        (bytes[0] != 0) == (truth != 0)) {
      *out = v;
      return 1;
    }
  }
  ATTR_VALUE r{};
  r.definition = definition;
  r.type = ATTR_YESNO;
  const std::uint8_t bytes[ATTR_YESNO_SIZE] = {truth};
  if (!attr_value_store(&r, bytes)) return 0;
  if (!blist_insert(&attr_table.values, &attr_table.values_free, &d->values, &r, 0, out)) return 0;
  *added = true;
  return 1;
}

// Takes a value out of its definition's list into the free list; what
// referred to it refers to the replacement.
void drop_value(std::int32_t definition, std::int32_t value, std::int32_t replacement) {
  ATTR_DEF* d = blk_at(definition);
  ATTR_VALUE* r = attr_value_record(value);
  // Marked before definition and storage are cleared, since the call learns what to release from
  // the record alone.
  attr_value_mark_free(r);
  if (!blist_unlink(&attr_table.values, &d->values, value)) blk_fatal(r);
  r->definition = 0;
  r->storage = 0;
  blist_append(&attr_table.values, &attr_table.values_free, value);
  // A replacement of 0 leaves the references pointing to no value. The default follows too, but
  // its flag is left for blk_change_type to settle.
  attr_replace_value(value, replacement);
  if (d->default_value == value) d->default_value = replacement;
}

// The value converted to type t into out (its bytes); false when it cannot be.
bool convert(std::int32_t definition, std::int32_t value, int t, std::vector<char>* out) {
  const ATTR_VALUE* r = attr_value_record(value);
  char text[ATTR_TEXT_MAX + 1];
  attr_value_to_text(definition, value, 0, text, sizeof text);
  if (t == ATTR_NUMBER) {
    double x = 0;
    // A yes/no value gives its truth byte, because its display text may be any wording. Other
    // types must read as one number, so "12.5" gives the eight bytes of 12.5.
    if (r->type == ATTR_YESNO) {
      std::uint8_t bytes[ATTR_YESNO_SIZE];
      if (!attr_value_get(value, bytes, sizeof bytes)) return false;
      x = bytes[0];
    } else if (!text_parse_number_only(text, &x, nullptr)) {
      return false;
    }
    out->assign(reinterpret_cast<const char*>(&x), reinterpret_cast<const char*>(&x) + sizeof x);
    return true;
  }
  // The terminating zero belongs to the stored bytes, hence the + 1.
  out->assign(text, text + std::strlen(text) + 1);
  return true;
}

}  // namespace

// Only resets the bookkeeping and releases nothing, so arrays that hold data must go through
// blk_clear, which frees them first.
void blk_init_lists() {
  barr_init(&attr_table.defs, sizeof(ATTR_DEF));
  barr_init(&attr_table.values, sizeof(ATTR_VALUE));
  attr_table.used = attr_table.free = attr_table.values_free = BLIST_HEAD{};
  bstream_init(&attr_table.heap);
  attr_table.garbage = attr_table.largest = 0;
  attr_table.longest_name = attr_table.longest_prompt = 0;
  attr_table.chunks.clear();
}

void blk_create_stores() {
  blk_free_stores();
  blk_init_lists();
}

void blk_clear() {
  barr_free(&attr_table.defs);
  barr_free(&attr_table.values);
  bstream_free(&attr_table.heap);
  blk_init_lists();
}

void blk_free_stores() {
  blk_clear();
  // blk_clear empties the chunk vector but keeps its capacity; this asks for that memory back as
  // well.
  attr_table.chunks.shrink_to_fit();
}

void blk_get(std::int32_t number, ATTR_DEF* out) { *out = *blk_at(number); }

// The record's place in the lists stays the table's.
void blk_put(std::int32_t number, const ATTR_DEF* record) {
  ATTR_DEF* d = blk_at(number);
  // Only the links and the list mark are kept. The value list and default come from the record, so
  // putting back a copy read before values were added or dropped would restore an outdated list
  // head.
  const BLIST_LINKS link = d->link;
  *d = *record;
  d->link = link;
  d->list = ATTR_IN_USE;
}

std::int32_t blk_find_by_name(const char* name) {
  if (!name) return 0;
  // Walks the used list only, so deleted slots, whose names are blank, can never match.
  for (std::int32_t n = attr_table.used.first; n; n = blk_next(n))
    if (text_cmp_nocase(blk_at(n)->name, name) == 0) return n;
  return 0;
}

int blk_define(const ATTR_DEF* record, std::int32_t* number, std::uint8_t* existing_type) {
  bool added = false;
  return define(record, number, existing_type, &added);
}

std::int32_t blk_create(const char* name, const char* prompt, int type, int width, int precision, int options,
                        const void* default_value) {
  ATTR_DEF r{};
  // Cut before copying: the record's fields hold 12 and 30 characters.
  text_copy_term(r.name, name ? name : "", sizeof r.name);
  text_copy_term(r.prompt, prompt ? prompt : "", sizeof r.prompt);
  r.type = static_cast<std::uint8_t>(type);
  // Clamped to what the fields can hold: a width of 300 becomes 255 instead of wrapping to 44.
  r.width = static_cast<std::uint8_t>(std::clamp(width, 0, 255));
  r.precision = static_cast<std::uint16_t>(std::clamp(precision, 0, 65535));
  // Options are filtered by type. Yes/no is a list whatever the caller passes, and text lists keep
  // nothing but the system flag.
  if (type == ATTR_YESNO) {
    r.flags |= ATTR_FLAG_LIST;
    r.precision = 0;
  } else if (type == ATTR_TEXT || type == ATTR_NUMBER) {
    r.flags |= options & ATTR_FLAG_LIST;
  }
  if (type == ATTR_TEXT) r.flags |= options & ATTR_FLAG_TEXT_OPTION;
  if (type == ATTR_NUMBER) r.flags |= options & ATTR_FLAG_COLOUR;
  r.flags |= options & ATTR_FLAG_SYSTEM;
  std::int32_t n = 0;
  bool added = false;
  if (!define(&r, &n, nullptr, &added)) return 0;
  // A definition that already existed is returned as it stands, and the default passed in is
  // ignored.
  if (!added || !default_value || type == ATTR_LINES) return n;
  std::int32_t value = 0;
  bool found = false;
  if (type == ATTR_YESNO) {
    double truth = 0;
    std::memcpy(&truth, default_value, sizeof truth);
    std::int32_t no = 0, yes = 0;
    bool added_no = false, added_yes = false;
    // Both values are made, no before yes, whichever is the default. A default of 0.5 picks yes,
    // 0.0 picks no.
    found = yesno_item(n, 0, &no, &added_no) && yesno_item(n, 1, &yes, &added_yes);
    value = truth != 0 ? yes : no;
  } else {
    found = attr_find_value(n, default_value, &value);
  }
  if (!found) {
    // Takes back the new definition along with a value already added to it, so a failure leaves no
    // definition without its default.
    blk_delete(n);
    return 0;
  }
  ATTR_DEF* d = blk_at(n);
  d->flags |= ATTR_FLAG_DEFAULT;
  d->default_value = value;
  return n;
}

std::int32_t attr_def_create(const char* name, const char* title, int type, double width, double precision,
                             int flags, const void* default_value) {
  // field_of limits the doubles before they become integers: 300 gives 255, 2.9 gives 2, and a
  // negative or NaN gives 0.
  return blk_create(name, title, type, field_of(width, 255), field_of(precision, 65535), flags, default_value);
}

int attr_yesno_values(std::int32_t definition, const char* no_text, const char* yes_text, std::int32_t* no,
                      std::int32_t* yes) {
  std::int32_t values[2] = {};
  // A null text counts as empty, so it also clears a text the value already has.
  const char* texts[2] = {no_text ? no_text : "", yes_text ? yes_text : ""};
  for (std::uint8_t truth = 0; truth < 2; ++truth) {
    bool added = false;
    if (!yesno_item(definition, truth, &values[truth], &added)) return 0;
    std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
    if (!attr_value_get(values[truth], bytes, sizeof bytes)) return 0;
    std::uint8_t wanted[ATTR_YESNO_SIZE] = {truth};
    text_copy_term(reinterpret_cast<char*>(wanted + 1), texts[truth], ATTR_YESNO_SIZE - 1);
    // Compares truth byte, text and zero padding together; only a value that differs is rewritten.
    // It keeps its number, so references to it stay valid.
    if (std::memcmp(bytes, wanted, sizeof bytes) == 0) continue;
    ATTR_VALUE r{};
    if (!attr_value_fetch(values[truth], &r)) return 0;
    attr_value_mark_free(&r);
    if (!attr_value_store(&r, wanted)) return 0;
    attr_value_put(values[truth], &r);
  }
  if (no) *no = values[0];
  if (yes) *yes = values[1];
  return 1;
}

int blk_delete(std::int32_t number) {
  ATTR_DEF* d = blk_at(number);
  for (std::int32_t v = d->values.first; v;) {
    const std::int32_t next = attr_value_link(v);
    ATTR_VALUE* r = attr_value_record(v);
    attr_value_mark_free(r);
    r->definition = 0;
    r->storage = 0;
    v = next;
  }
  // The whole value list moves to the free list in one step, which is why the loop above resets
  // the records without unlinking them.
  if (!blist_splice(&attr_table.values, &attr_table.values_free, 0, &d->values)) blk_fatal(d);
  if (!blist_unlink(&attr_table.defs, &attr_table.used, number)) blk_fatal(d);
  // Saved across the reset because the link fields are the list's to manage; blist_append then
  // places the slot in the free list.
  const BLIST_LINKS link = d->link;
  *d = ATTR_DEF{};
  d->link = link;
  d->list = ATTR_IN_FREE;
  blist_append(&attr_table.defs, &attr_table.free, number);
  return 1;
}

int blk_change_type(std::int32_t number, int t) {
  if (t < ATTR_TEXT || t > ATTR_LINES) return 0;
  // Kept for the failure path, which puts it back before any old value has been touched.
  const ATTR_DEF old = *blk_at(number);
  if (old.type == t) return 1;
  std::int32_t no = 0, yes = 0;
  if (t == ATTR_YESNO) {
    blk_at(number)->flags |= ATTR_FLAG_LIST;
    bool added_no = false, added_yes = false;
    if (!yesno_item(number, 0, &no, &added_no) || !yesno_item(number, 1, &yes, &added_yes)) {
      // Only the no value can need removing: if the yes value failed, it was never added. With it
      // gone the list matches the saved head again.
      if (added_no) drop_value(number, no, 0);
      blk_put(number, &old);
      return 0;
    }
  }
  std::vector<char> bytes;
  for (std::int32_t v = blk_at(number)->values.first; v;) {
    // Read before the value is handled, since drop_value relinks it into the free list and the
    // walk would continue there.
    const std::int32_t next = attr_value_link(v);
    if (v == no || v == yes) {
      v = next;
      continue;
    }
    ATTR_VALUE* r = attr_value_record(v);
    if (t == ATTR_YESNO) {
      double x = 0;
      const bool number_value = r->type == ATTR_NUMBER && attr_value_get(v, &x, sizeof x);
      // Numbers merge into the two values: 2.5 and 7 both lead to yes, 0 to no, and attribute sets
      // that held them now refer to that value. Other types lead to none.
      drop_value(number, v, number_value ? (x != 0 ? yes : no) : 0);
    } else if (convert(number, v, t, &bytes)) {
      attr_value_mark_free(r);
      r->type = static_cast<std::uint8_t>(t);
      if (!attr_value_store(r, bytes.data())) drop_value(number, v, 0);
    } else {
      drop_value(number, v, 0);
    }
    v = next;
  }
  // Type, width and precision change only after the loop, because convert makes display texts
  // through this definition and needs its old settings.
  ATTR_DEF* d = blk_at(number);
  d->type = static_cast<std::uint8_t>(t);
  static constexpr std::uint8_t kWidth[] = {15, 10, 0, 30};
  static constexpr std::uint16_t kPrecision[] = {80, 3, 0, 80};
  d->width = kWidth[t];
  d->precision = kPrecision[t];
  if (t == ATTR_YESNO) d->flags |= ATTR_FLAG_LIST;
  if (t == ATTR_LINES) {
    d->flags &= static_cast<std::uint8_t>(~(ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT));
    d->default_value = 0;
  }
  // Holds the rule that a set default flag comes with a nonzero default value, also when the
  // default was dropped above.
  if (!d->default_value) d->flags &= static_cast<std::uint8_t>(~ATTR_FLAG_DEFAULT);
  return 1;
}

// The find answers a position, so 0 is a hit and a negative result means no pair.
int obj_has_subobject(const ENT_HEADER* object, std::int32_t item) { return obj_attr_find(item, object) >= 0 ? 1 : 0; }
