/*
 * Lets the user edit the attribute definitions in a working list held apart from the stored table,
 * and writes that list back on request. attrdef_load copies the stored definitions into entries
 * and appends an unnamed one that stands for a new definition. The dialog procedure shows one
 * entry at a time; validate reads the controls back into it before another is selected or the list
 * is applied. attrdef_apply then creates and updates, and deletes last. AttrDefRun holds the state
 * the handlers share; its indexes stay good because entries are appended or marked deleted, not
 * taken out.
 */
#include "ui/dialogs/attrdef.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "geom/model/o_attr.h"
#include "macro/cmdloop.h"
#include "platform/ui/dlg_template.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/attr/attr_values.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/zwarn.h"

namespace {

// These ids leave the checks as a return value or through a message argument, where 0 means
// accepted, so none of them may be 0.
enum : int {
  kMsgEmptyName = 13333,
  kMsgNotIdentifier = 13332,
  kMsgNameTaken = 13236,
  kMsgFirstNotNumber = 13324,
  kMsgDecimalsNotNumber = 13325,
  kMsgLengthNotNumber = 13326,
  kMsgWidth = 13327,
  kMsgDecimals = 13328,
  kMsgLength = 13329,
  kMsgDefaultNumber = 13330,
  kMsgDefaultYesNo = 13331,
};
// The flags that have no control in the dialog and so must survive a read of the fields. The list
// flag is set anew from the check box, and the default flag is settled when the entry is stored.
constexpr std::uint8_t kKeptFlags = ATTR_FLAG_SYSTEM | ATTR_FLAG_COLOUR | ATTR_FLAG_TEXT_OPTION;
// Longer texts are cut without a message: "Available" becomes "Availa".
constexpr std::size_t kYesNoTextMax = 6;

// A whole number filling the text (blanks around it allowed).
bool whole_number(const std::string& text, long* out) {
  // Text of blanks alone is refused here. " 12 " gives 12, while "12a" fails below because
  // something other than blanks follows the digits.
  const char* start = text_skip_blanks(text.c_str());
  if (!*start) return false;
  // strtol reports overflow only through errno and does not clear it on success, so a value left
  // from earlier would look like a failure.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(start, &end, 10);
  if (errno || end == start || *text_skip_blanks(end)) return false;
  *out = v;
  return true;
}

// The empty test comes first because name[0] and begin() + 1 need at least one character. The
// casts keep bytes above 127 from reaching the character tests as negative numbers where char is
// signed.
bool identifier(const std::string& name) {
  if (name.empty() || !text_is_letter_or(static_cast<unsigned char>(name[0]), "_$")) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return text_is_word_char(static_cast<unsigned char>(c), "_$") != 0; });
}

}  // namespace

// Stops at the first refusal and returns the control at fault with its message id in *message. The
// entry is replaced only at the very end, so a refused read leaves it as it was; 0 means it was
// taken over.
int attrdef_read_fields(const ATTRDEF_FIELDS& f, ATTR_DEF_EDIT* r, int* message) {
  *message = 0;
  const auto fail = [message](int text, int control) {
    *message = text;
    return control;
  };
  int width = 0, length = 0;
  std::string true_text, false_text;
  if (f.type == ATTR_YESNO) {
    true_text = f.first.substr(0, kYesNoTextMax);
    false_text = f.second.substr(0, kYesNoTextMax);
    // A yes/no definition has no width of its own to type: both measures become the longer text's
    // length, so "Yes" and "No" give 3.
    width = length = static_cast<int>(std::max(true_text.size(), false_text.size()));
  } else {
    long a = 0, b = 0;
    if (!whole_number(f.first, &a)) return fail(kMsgFirstNotNumber, ATTRDEF_FIRST);
    if (!whole_number(f.second, &b))
      return fail(f.type == ATTR_NUMBER ? kMsgDecimalsNotNumber : kMsgLengthNotNumber, ATTRDEF_SECOND);
    if (f.type == ATTR_NUMBER) {
      if (a < 1 || a > 16) return fail(kMsgWidth, ATTRDEF_FIRST);
      // Decimals need room for the point and one digit before it: width 10 allows up to 8. Zero
      // decimals are exempt because width 1 would otherwise compare against -1 and refuse even 0.
      if (b < 0 || (b != 0 && b > a - 2)) return fail(kMsgDecimals, ATTRDEF_SECOND);
    } else {
      if (a < 1 || a > 40) return fail(kMsgWidth, ATTRDEF_FIRST);
      if (b < 0 || b > 256) return fail(kMsgLength, ATTRDEF_SECOND);
    }
    width = static_cast<int>(a), length = static_cast<int>(b);
  }
  const bool colour = (r->flags & ATTR_FLAG_COLOUR) != 0;
  // Text accepts whatever default is typed, and a line type's default is dropped further down, so
  // neither is checked. An empty default means none.
  if (!f.default_text.empty() && (f.type == ATTR_NUMBER || f.type == ATTR_YESNO)) {
    long whole = 0;
    double number = 0;
    std::int16_t error = 0;
    const bool parsed = colour ? whole_number(f.default_text, &whole)
                               : text_parse_number_only(f.default_text.c_str(), &number, &error) != 0;
    if (!parsed) return fail(kMsgDefaultNumber, ATTRDEF_DEFAULT);
    if (colour) number = static_cast<double>(whole);
    // The default of a yes/no definition is typed as 1 or 0, not as one of its two texts.
    if (f.type == ATTR_YESNO && number != 0 && number != 1) return fail(kMsgDefaultYesNo, ATTRDEF_DEFAULT);
  }
  ATTR_DEF_EDIT out;
  // number and default_value have no control, so they are carried over from the old entry. Without
  // the number, attrdef_apply would take a stored definition for a new one and try to create it.
  out.number = r->number;
  out.default_value = r->default_value;
  out.flags = static_cast<std::uint8_t>(r->flags & kKeptFlags);
  out.name = f.name.substr(0, 12);
  out.prompt = f.prompt.substr(0, 30);
  out.type = f.type;
  if (f.value_list || f.type == ATTR_YESNO) out.flags |= ATTR_FLAG_LIST;
  // Runs after the list flag was set above, so a ticked box has no effect on a line type.
  if (f.type == ATTR_LINES) out.flags &= static_cast<std::uint8_t>(~(ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT));
  out.width = static_cast<std::uint8_t>(width);
  out.length = static_cast<std::uint16_t>(length);
  out.default_text = f.type == ATTR_LINES ? std::string() : f.default_text;
  out.true_text = true_text;
  out.false_text = false_text;
  *r = out;
  return 0;
}

// Returns 0 when the name may be used, else the message to show. The name is cut to 12 characters
// before the comparison, so two long names that differ only after the twelfth count as the same.
// Case is ignored too.
int attrdef_name_message(const std::vector<ATTR_DEF_EDIT>& entries, std::size_t self, const std::string& name) {
  const std::string cut = name.substr(0, 12);
  // Only the last entry may stay unnamed, as it is the one waiting for a new definition.
  if (cut.empty()) return self + 1 == entries.size() ? 0 : kMsgEmptyName;
  if (!identifier(cut)) return kMsgNotIdentifier;
  for (std::size_t i = 0; i < entries.size(); ++i)
    // A stored definition deleted in the list keeps its name until the list is applied.
    if (i != self && (!entries[i].deleted || entries[i].number) &&
        text_cmp_nocase(entries[i].name.c_str(), cut.c_str()) == 0)
      return kMsgNameTaken;
  return 0;
}

namespace {

enum : int {
  kPlaceholderText = 5321,
  kWidthLabel = 16135,
  kDecimalsLabel = 16136,
  kTrueLabel = 16137,
  kFalseLabel = 16138,
  kLengthLabel = 16160,
  kDeleteCaption = 15680,
  kDeleteText = 16221,
  kDeleteTextEnd = 16222,
  kHelpTopic = 12020,
};
// The type list's rows: the type and the keyword naming it.
constexpr std::uint8_t kTypeOfRow[4] = {ATTR_TEXT, ATTR_LINES, ATTR_NUMBER, ATTR_YESNO};
// Runs parallel to kTypeOfRow: init adds the names in this order and the selected row then indexes
// kTypeOfRow, so both arrays must change together.
constexpr int kTypeNames[4] = {17571, 17566, 17573, 17574};

std::string lang_text(int id) {
  char buf[TXT_BUFFER_SIZE];
  if (!txt_lang_string(id, buf, sizeof buf)) return {};
  return buf;
}

// An unknown type falls back to row 2, the number type; validate uses the same row when nothing is
// selected.
int type_row(std::uint8_t type) {
  for (int i = 0; i < 4; ++i)
    if (kTypeOfRow[i] == type) return i;
  return 2;
}

// A stored yes/no value is one byte for the state followed by its text, hence the + 1. The last
// byte is forced to 0 so that a text filling the buffer still ends. No value, or one that cannot
// be read, gives an empty text.
std::string yesno_text(std::int32_t value) {
  std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
  if (!value || !attr_value_get(value, bytes, sizeof bytes)) return {};
  bytes[ATTR_YESNO_SIZE - 1] = 0;
  return reinterpret_cast<const char*>(bytes + 1);
}

// The width and decimals are the ones type_changed offers for a number, and they pass the limits
// in attrdef_read_fields.
ATTR_DEF_EDIT placeholder() {
  ATTR_DEF_EDIT e;
  e.type = ATTR_NUMBER;
  e.width = 10;
  e.length = 3;
  return e;
}

// The default's bytes for the definition's type: false when there is none
// (an empty default, a text list's, or one that does not parse).
struct DefaultData {
  double number = 0;
  std::uint8_t yesno[ATTR_YESNO_SIZE] = {};
  // Points into the entry's default_text or at number in this same object, so it is good only
  // while both stay in place; a copy of the struct would still point at the old one.
  const void* data = nullptr;
};
// For a yes/no definition the caller reads number and picks one of the two stored values itself,
// since data then holds a plain number and not a yes/no value.
bool default_data(const ATTR_DEF_EDIT& r, DefaultData* out) {
  if (r.default_text.empty() || r.type == ATTR_LINES) return false;
  if (r.type == ATTR_TEXT) {
    out->data = r.default_text.c_str();
    return true;
  }
  if (r.flags & ATTR_FLAG_COLOUR) {
    long whole = 0;
    if (!whole_number(r.default_text, &whole)) return false;
    out->number = static_cast<double>(whole);
  } else {
    std::int16_t error = 0;
    if (!text_parse_number_only(r.default_text.c_str(), &out->number, &error)) return false;
  }
  out->data = &out->number;
  return true;
}

void copy_field(char* field, std::size_t size, const std::string& text) {
  text_copy_term(field, text.c_str(), static_cast<int>(size));
}

}  // namespace

// The entries follow the order of the used list, and a block number of 0 ends the walk.
std::vector<ATTR_DEF_EDIT> attrdef_load() {
  std::vector<ATTR_DEF_EDIT> out;
  for (std::int32_t n = attr_table.used.first; n; n = blk_next(n)) {
    const ATTR_DEF* d = blk_at(n);
    ATTR_DEF_EDIT e;
    e.number = n;
    e.name = d->name;
    e.prompt = d->prompt;
    e.type = d->type, e.flags = d->flags, e.width = d->width, e.length = d->precision;
    e.default_value = d->default_value;
    if (d->type == ATTR_YESNO) {
      if (e.default_value) {
        std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
        // Shown as 1 or 0 to match what attrdef_read_fields accepts; the texts themselves go into
        // true_text and false_text.
        if (attr_value_get(e.default_value, bytes, sizeof bytes)) e.default_text = bytes[0] ? "1" : "0";
      }
      e.false_text = yesno_text(d->values.first);
      e.true_text = yesno_text(d->values.last);
    } else if (e.default_value) {
      char buf[ATTR_TEXT_MAX + 1];
      e.default_text = attr_value_to_text(n, e.default_value, 0, buf, sizeof buf);
    }
    out.push_back(std::move(e));
  }
  out.push_back(placeholder());
  return out;
}

// Returns 1 and fills in the new number, so that a later apply of the same entry updates the
// definition and does not create it again. An empty name or one already in the table gives 0. An
// empty prompt takes the name.
int attrdef_create(ATTR_DEF_EDIT* r) {
  if (r->name.empty() || blk_find_by_name(r->name.c_str())) return 0;
  const std::string prompt = r->prompt.empty() ? r->name : r->prompt;
  DefaultData def;
  const bool has_default = default_data(*r, &def);
  // A yes/no default cannot be passed here: it has to refer to one of the two values, which
  // attr_yesno_values makes only once the definition exists.
  const std::int32_t n = blk_create(r->name.c_str(), prompt.c_str(), r->type, r->width, r->length, r->flags,
                                    r->type == ATTR_YESNO ? nullptr : (has_default ? def.data : nullptr));
  if (n <= 0) return 0;
  if (r->type == ATTR_YESNO) {
    std::int32_t no = 0, yes = 0;
    if (!attr_yesno_values(n, r->false_text.c_str(), r->true_text.c_str(), &no, &yes)) {
      // Without its two values the definition is of no use, so it is taken back before failing.
      blk_delete(n);
      return 0;
    }
    ATTR_DEF* d = blk_at(n);
    d->width = r->width;
    d->precision = r->length;
    if (has_default) {
      d->default_value = def.number != 0 ? yes : no;
      d->flags |= ATTR_FLAG_DEFAULT;
    }
  }
  r->number = n;
  r->default_value = blk_at(n)->default_value;
  return 1;
}

// Works in stages on the stored record: name and prompt, type, yes/no values, then measures, flags
// and default. Each stage writes only if something differs, and the document is marked modified
// only then.
int attrdef_update(const ATTR_DEF_EDIT& r) {
  if (!blk_lookup(r.number)) return 0;
  const std::int32_t n = r.number;
  ATTR_DEF rec{};
  blk_get(n, &rec);
  bool changed = false;
  const std::string prompt = r.prompt.empty() ? r.name : r.prompt;
  if (r.name != rec.name || prompt != rec.prompt) {
    copy_field(rec.name, sizeof rec.name, r.name);
    copy_field(rec.prompt, sizeof rec.prompt, prompt);
    // Stored before the type change, which works on the table by number; rec is read again after
    // it so that the final write does not put an outdated record back.
    blk_put(n, &rec);
    changed = true;
  }
  if (r.type != rec.type) {
    if (!blk_change_type(n, r.type)) return 0;
    blk_get(n, &rec);
    changed = true;
  }
  std::int32_t no = 0, yes = 0;
  if (r.type == ATTR_YESNO) {
    // Compared before attr_yesno_values runs, as the old texts are read through rec. Two bytes of
    // the stored size go to the state and the terminator, so only the part that fits is compared;
    // otherwise a longer text would count as changed on each apply.
    if (yesno_text(rec.values.first) != r.false_text.substr(0, ATTR_YESNO_SIZE - 2) ||
        yesno_text(rec.values.last) != r.true_text.substr(0, ATTR_YESNO_SIZE - 2))
      changed = true;
    if (!attr_yesno_values(n, r.false_text.c_str(), r.true_text.c_str(), &no, &yes)) return 0;
    blk_get(n, &rec);
  }
  DefaultData def;
  const bool has_default = default_data(r, &def);
  // Starts from the record just read, so fields the dialog does not edit keep their stored
  // contents.
  ATTR_DEF next = rec;
  next.width = r.width;
  next.precision = r.length;
  next.flags = static_cast<std::uint8_t>((r.flags & ~ATTR_FLAG_DEFAULT) | (rec.flags & ATTR_FLAG_DEFAULT));
  if (has_default) {
    std::int32_t value = 0;
    if (r.type == ATTR_YESNO) {
      value = def.number != 0 ? yes : no;
    } else if (rec.default_value && attr_value_equals(rec.default_value, def.data) == 0) {
      value = rec.default_value;
    } else if (!attr_find_value(n, def.data, &value)) {
      return 0;
    }
    next.default_value = value;
    next.flags |= ATTR_FLAG_DEFAULT;
  } else {
    // An empty default, or one that does not parse, removes the stored default together with its
    // flag.
    next.default_value = 0;
    next.flags &= static_cast<std::uint8_t>(~ATTR_FLAG_DEFAULT);
  }
  if (next.width != rec.width || next.precision != rec.precision || next.flags != rec.flags ||
      next.default_value != rec.default_value) {
    blk_put(n, &next);
    changed = true;
  }
  if (changed) title_mark_modified(1);
  return 1;
}

// Stops with 0 at the first entry that cannot be stored; those before it are already in the table
// by then, and no deletion has been done. Declining the deletion still returns 1, and the
// definitions stay.
int attrdef_apply(std::vector<ATTR_DEF_EDIT>& entries, plat::WindowHandle owner) {
  std::vector<std::int32_t> gone;
  // The last entry is the unnamed one and is left out. i + 1 < size() also holds for an empty
  // list, where size() - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    ATTR_DEF_EDIT& e = entries[i];
    if (e.deleted) {
      // A deleted entry without a number was never stored, so there is nothing to remove.
      if (e.number) gone.push_back(e.number);
      continue;
    }
    if (!(e.number ? attrdef_update(e) : attrdef_create(&e))) return 0;
  }
  if (gone.empty()) return 1;
  const std::string caption = lang_text(kDeleteCaption);
  const std::string text = lang_text(kDeleteText) + std::to_string(gone.size()) + lang_text(kDeleteTextEnd);
  static constexpr std::int32_t kAnswers[] = {17105, 17106, IDLIST_END};
  std::int16_t chosen = 1;
  // chosen is the index of the answer: only the first, 17105, deletes. It starts at 1 so that it
  // does not mean yes before the question is answered.
  if (zwarn_ask(owner, caption.c_str(), text.c_str(), kAnswers, 0, 1, -1, 0, &chosen) != 1 || chosen != 0) return 1;
  attr_drop_definitions(gone.data(), static_cast<int>(gone.size()));
  // The definitions are dropped from use first, while they still exist. Each is looked up again so
  // that one no longer in the table is skipped.
  for (std::int32_t n : gone)
    if (blk_lookup(n)) blk_delete(n);
  title_mark_modified(1);
  return 1;
}

namespace {

struct AttrDefRun {
  std::vector<ATTR_DEF_EDIT> entries;  // the list's item data is the index here
  std::size_t current = 0;             // the entry shown
  // The type the controls are laid out for. It can differ from the entry's own type until validate
  // reads the fields.
  std::uint8_t current_type = ATTR_NUMBER;
  // Set while the code itself writes to the controls; the dialog procedure then ignores commands,
  // which would otherwise count as the user's edits.
  bool filling = false;
  // name_modified: the name was typed in and is not yet accepted. name_dirty: the focus has left
  // such a name, so a check is due. fields_modified: another text field was edited or the type
  // switched. These three start afresh with each entry shown, while changed lasts for the whole
  // run and makes cancelling ask.
  bool name_modified = false, name_dirty = false, fields_modified = false, changed = false;
  // The name as typed was refused: asked again only once it is edited.
  bool name_refused = false;
};

// Rows and indexes drift apart once an entry is deleted, because its row goes but the entry stays.
// The index is therefore searched for in the item data; -1 when no row carries it.
int list_row_of(plat::TmplDialog& d, std::size_t index) {
  for (int row = 0, n = d.list_count(ATTRDEF_LIST); row < n; ++row)
    if (static_cast<std::size_t>(d.list_data(ATTRDEF_LIST, row)) == index) return row;
  return -1;
}

void show_labels(plat::TmplDialog& d, std::uint8_t type) {
  const bool yesno = type == ATTR_YESNO;
  d.set_text(ATTRDEF_FIRST_LABEL, lang_text(yesno ? kTrueLabel : kWidthLabel).c_str());
  d.set_text(ATTRDEF_SECOND_LABEL,
             lang_text(yesno ? kFalseLabel : type == ATTR_NUMBER ? kDecimalsLabel : kLengthLabel).c_str());
}

void show_entry(plat::TmplDialog& d, AttrDefRun& run, std::size_t index) {
  run.filling = true;
  run.current = index;
  const ATTR_DEF_EDIT& e = run.entries[index];
  d.set_text(ATTRDEF_NAME, e.name.c_str());
  d.set_text(ATTRDEF_PROMPT, e.prompt.c_str());
  d.list_select(ATTRDEF_TYPE, type_row(e.type));
  show_labels(d, e.type);
  if (e.type == ATTR_YESNO) {
    d.set_text(ATTRDEF_FIRST, e.true_text.c_str());
    d.set_text(ATTRDEF_SECOND, e.false_text.c_str());
  } else {
    d.set_int(ATTRDEF_FIRST, e.width);
    d.set_int(ATTRDEF_SECOND, e.length);
  }
  d.set_check(ATTRDEF_VALUE_LIST, (e.flags & ATTR_FLAG_LIST) ? 1 : 0);
  d.enable(ATTRDEF_VALUE_LIST, e.type == ATTR_TEXT || e.type == ATTR_NUMBER);
  d.set_text(ATTRDEF_DEFAULT, e.default_text.c_str());
  d.enable(ATTRDEF_DEFAULT, e.type != ATTR_LINES);
  const bool own = (e.flags & ATTR_FLAG_SYSTEM) != 0;
  d.enable(ATTRDEF_NAME, !own);
  d.enable(ATTRDEF_TYPE, !own);
  // System definitions cannot be deleted, nor can the last entry, which is not a definition yet.
  d.enable(ATTRDEF_DELETE, !own && index + 1 != run.entries.size());
  run.current_type = e.type;
  run.name_modified = run.name_dirty = run.fields_modified = run.name_refused = false;
  run.filling = false;
}

void show_message(int id) { msg_show(id, nullptr, 0); }

// The edited name taken over (a named last entry makes a new last one): 1,
// or 0 after a message.
int check_name(plat::TmplDialog& d, AttrDefRun& run) {
  run.name_dirty = false;
  if (!run.name_modified) return 1;
  if (run.name_refused) return 0;
  const std::string name = d.text(ATTRDEF_NAME).substr(0, ATTR_NAME_MAX);
  // A refused name is reported once. Until the next edit further checks fail silently, so moving
  // between controls does not repeat the message.
  if (const int message = attrdef_name_message(run.entries, run.current, name)) {
    show_message(message);
    run.name_refused = true;
    return 0;
  }
  run.name_modified = false;
  ATTR_DEF_EDIT& e = run.entries[run.current];
  // This also covers the last entry left unnamed: empty equals empty, so no further entry is
  // added.
  if (name == e.name) return 1;
  e.name = name;
  const bool was_last = run.current + 1 == run.entries.size();
  const int row = list_row_of(d, run.current);
  run.filling = true;
  if (row >= 0) {
    // The row is replaced to change its text, and the new row needs the entry's index set again.
    d.list_delete(ATTRDEF_LIST, row);
    d.list_insert(ATTRDEF_LIST, row, name.c_str());
    d.list_set_data(ATTRDEF_LIST, row, static_cast<std::intptr_t>(run.current));
    d.list_select(ATTRDEF_LIST, row);
  }
  // With three entries, naming index 2 turns it into a real one and appends index 3 as the new
  // unnamed entry. Deleting becomes possible now that the shown entry is no longer the last.
  if (was_last) {
    const bool system = (e.flags & ATTR_FLAG_SYSTEM) != 0;  // e dies with the push below
    run.entries.push_back(placeholder());
    const int added = d.list_add(ATTRDEF_LIST, lang_text(kPlaceholderText).c_str());
    if (added >= 0) d.list_set_data(ATTRDEF_LIST, added, static_cast<std::intptr_t>(run.entries.size() - 1));
    d.enable(ATTRDEF_DELETE, !system);
  }
  run.filling = false;
  return 1;
}

// attrdef_validate: the fields read into the entry shown; 0, or the control
// to put the focus on after a message.
int validate(plat::TmplDialog& d, AttrDefRun& run) {
  // Noted before the checks, so cancelling still asks even if the flags of this entry are cleared
  // later.
  if (run.fields_modified || run.name_modified) run.changed = true;
  // Must come before the fields are read: the name is taken from the entry, where check_name puts
  // it, and not from the control.
  if (!check_name(d, run)) return ATTRDEF_NAME;
  ATTRDEF_FIELDS f;
  const int row = d.list_selection(ATTRDEF_TYPE);
  f.type = kTypeOfRow[row >= 0 && row < 4 ? row : 2];
  f.name = run.entries[run.current].name;
  f.prompt = d.text(ATTRDEF_PROMPT);
  f.first = d.text(ATTRDEF_FIRST);
  f.second = d.text(ATTRDEF_SECOND);
  f.default_text = d.text(ATTRDEF_DEFAULT);
  f.value_list = d.check(ATTRDEF_VALUE_LIST) == 1;
  int message = 0;
  const int control = attrdef_read_fields(f, &run.entries[run.current], &message);
  if (control) show_message(message);
  return control;
}

void type_changed(plat::TmplDialog& d, AttrDefRun& run) {
  const int row = d.list_selection(ATTRDEF_TYPE);
  if (row < 0 || row >= 4) return;
  const std::uint8_t type = kTypeOfRow[row];
  if (type == run.current_type) return;
  run.changed = true;
  const ATTR_DEF_EDIT& e = run.entries[run.current];
  // Going back to the entry's own type restores its own values. A number of width 12 switched to
  // text and back shows 12 again, not the 10 offered below.
  if (type == e.type) {
    const bool named = run.name_modified;
    const std::string name = d.text(ATTRDEF_NAME);
    show_entry(d, run, run.current);
    // What was typed into the name stays for its check.
    if (named) d.set_text(ATTRDEF_NAME, name.c_str()), run.name_modified = true;
    return;
  }
  run.current_type = type;
  run.fields_modified = true;
  run.filling = true;
  show_labels(d, type);
  if (type == ATTR_YESNO) {
    d.set_text(ATTRDEF_FIRST, "");
    d.set_text(ATTRDEF_SECOND, "");
    d.set_check(ATTRDEF_VALUE_LIST, 1);
    d.enable(ATTRDEF_VALUE_LIST, false);
  } else {
    // Starting values within the limits of attrdef_read_fields, as the old ones may mean something
    // else: the second field is decimals for a number but a length for text and lines.
    d.set_int(ATTRDEF_FIRST, type == ATTR_NUMBER ? 10 : type == ATTR_LINES ? 30 : 15);
    d.set_int(ATTRDEF_SECOND, type == ATTR_NUMBER ? 3 : 80);
    d.enable(ATTRDEF_VALUE_LIST, type != ATTR_LINES);
    if (type == ATTR_LINES) d.set_check(ATTRDEF_VALUE_LIST, 0);
  }
  d.enable(ATTRDEF_DEFAULT, type != ATTR_LINES);
  const std::string def = d.text(ATTRDEF_DEFAULT);
  double number = 0;
  std::int16_t error = 0;
  const bool is_number = !def.empty() && text_parse_number_only(def.c_str(), &number, &error);
  // A default is kept where it still fits: "1" survives a switch to yes/no, "5" is cleared there
  // but stays for a number, and "abc" stays only for text.
  if (type == ATTR_LINES || (type == ATTR_NUMBER && !is_number) ||
      (type == ATTR_YESNO && !(is_number && (number == 0 || number == 1))))
    d.set_text(ATTRDEF_DEFAULT, "");
  run.filling = false;
}

// Only marks the entry and removes its row, so the indexes held by the other rows stay right; the
// table is untouched until attrdef_apply. What was typed into the entry is not checked.
void delete_entry(plat::TmplDialog& d, AttrDefRun& run) {
  ATTR_DEF_EDIT& e = run.entries[run.current];
  if (run.current + 1 == run.entries.size() || (e.flags & ATTR_FLAG_SYSTEM)) return;
  e.deleted = true;
  if (e.number) run.changed = true;
  const int row = list_row_of(d, run.current);
  if (row < 0) return;
  run.filling = true;
  d.list_delete(ATTRDEF_LIST, row);
  // The row that moves up is selected, or the new last one. Deleting row 1 of three leaves two
  // rows, and min(1, 1) selects the unnamed entry, which always keeps its row.
  const int next = std::min(row, d.list_count(ATTRDEF_LIST) - 1);
  d.list_select(ATTRDEF_LIST, next);
  run.filling = false;
  show_entry(d, run, static_cast<std::size_t>(d.list_data(ATTRDEF_LIST, next)));
}

void apply_and_end(plat::TmplDialog& d, AttrDefRun& run) {
  if (const int control = validate(d, run)) {
    d.set_focus(control);
    return;
  }
  attrdef_apply(run.entries, d.handle());
  d.end(3);
}

// The unnamed entry is selected at the start, so the dialog opens ready for a new definition.
void init(plat::TmplDialog& d, AttrDefRun& run) {
  run.entries = attrdef_load();
  run.filling = true;
  d.list_reset(ATTRDEF_LIST);
  for (std::size_t i = 0; i < run.entries.size(); ++i) {
    const bool last = i + 1 == run.entries.size();
    const int row = d.list_add(ATTRDEF_LIST, last ? lang_text(kPlaceholderText).c_str() : run.entries[i].name.c_str());
    if (row < 0) break;
    d.list_set_data(ATTRDEF_LIST, row, static_cast<std::intptr_t>(i));
  }
  d.list_reset(ATTRDEF_TYPE);
  for (int id : kTypeNames) {
    std::string name = lang_text(id);
    // '&' marks a shortcut key in labels but would appear as a character in a list, so "A&B" is
    // added as "AB".
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    d.list_add(ATTRDEF_TYPE, name.c_str());
  }
  const int last = d.list_count(ATTRDEF_LIST) - 1;
  d.list_select(ATTRDEF_LIST, last);
  run.filling = false;
  show_entry(d, run, static_cast<std::size_t>(d.list_data(ATTRDEF_LIST, last)));
}

// The controls whose use depends on an accepted name. Close, delete, help and cancel are left out,
// so a bad name cannot hold the user in the dialog. The range test needs the ids from
// ATTRDEF_PROMPT to ATTRDEF_DEFAULT to stay together.
bool checks_name_first(int id) {
  return (id >= ATTRDEF_PROMPT && id <= ATTRDEF_DEFAULT) || id == ATTRDEF_APPLY || id == ATTRDEF_VALUE_LIST ||
         id == ATTRDEF_LIST || id == ATTRDEF_TYPE;
}

std::intptr_t attrdef_dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                  void* context) {
  auto& run = *static_cast<AttrDefRun*>(context);
  if (message == plat::WM_INITDIALOG) {
    init(d, run);
    return 1;
  }
  if (message == plat::WM_CLOSE) {
    // Closing the window takes the same path as cancel, so unsaved changes are asked about there
    // too.
    d.post(plat::WM_COMMAND, plat::IDCANCEL, 0);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = static_cast<int>(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (run.filling) return 1;
  if (id == ATTRDEF_NAME) {
    if (code == plat::EN_CHANGE) run.name_modified = true, run.name_refused = false;
    // The check waits for a command from another control. Checking here would show a message even
    // when the user is on the way to cancel.
    if (code == plat::EN_KILLFOCUS && run.name_modified) run.name_dirty = true;
    return 1;
  }
  if (run.name_dirty && checks_name_first(id) && !check_name(d, run)) {
    d.set_focus(ATTRDEF_NAME);
    return 1;
  }
  switch (id) {
    case ATTRDEF_PROMPT:
    case ATTRDEF_FIRST:
    case ATTRDEF_SECOND:
    case ATTRDEF_DEFAULT:
      if (code == plat::EN_CHANGE) run.fields_modified = true;
      return 1;
    case ATTRDEF_VALUE_LIST: run.changed = true; return 1;
    case ATTRDEF_LIST: {
      if (code != plat::LBN_SELCHANGE) return 1;
      const int row = d.list_selection(ATTRDEF_LIST);
      if (row < 0) return 1;
      const auto index = static_cast<std::size_t>(d.list_data(ATTRDEF_LIST, row));
      if (index == run.current) return 1;
      // The list has already moved its selection by now. If the entry being left is refused, the
      // selection is put back under filling and the focus goes to the field at fault.
      if (const int control = validate(d, run)) {
        run.filling = true;
        d.list_select(ATTRDEF_LIST, list_row_of(d, run.current));
        run.filling = false;
        d.set_focus(control);
        return 1;
      }
      show_entry(d, run, index);
      return 1;
    }
    case ATTRDEF_TYPE:
      if (code == plat::CBN_SELCHANGE) type_changed(d, run);
      return 1;
    case ATTRDEF_DELETE: delete_entry(d, run); return 1;
    case ATTRDEF_APPLY: apply_and_end(d, run); return 1;
    case ATTRDEF_CLOSE: d.end(0); return 1;
    case ATTRDEF_HELP: help_show_topic(kHelpTopic); return 1;
    case plat::IDOK: {
      // Enter presses a button that has the focus, elsewhere moves on.
      const int focused = d.focus();
      if (focused == ATTRDEF_APPLY || focused == ATTRDEF_CLOSE || focused == ATTRDEF_DELETE || focused == ATTRDEF_HELP)
        d.post(plat::WM_COMMAND, static_cast<std::uintptr_t>(focused), 0);
      else
        d.focus_next(false);
      return 1;
    }
    case plat::IDCANCEL: {
      // The flags are tested besides changed because typing alone does not set it; that happens in
      // validate.
      if (!run.changed && !run.fields_modified && !run.name_modified) {
        d.end(0);
        return 1;
      }
      // 0 applies and ends, 1 ends without applying. With another answer the dialog stays open,
      // and the fields are checked so that the focus lands on one that needs correcting.
      const int answer = zwarn_ask_default(d.handle());
      if (answer == 0) {
        apply_and_end(d, run);
      } else if (answer == 1) {
        d.end(0);
      } else if (const int control = validate(d, run)) {
        d.set_focus(control);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// Returns 3 when the dialog ended through apply; every other ending is reported as 0.
int attrdef_dialog_run() {
  AttrDefRun run;
  const int result = dlg_run_template("Attr_Define", plat::ui().main_window(), &attrdef_dialog_proc, &run, 1);
  return result == 3 ? 3 : 0;
}
