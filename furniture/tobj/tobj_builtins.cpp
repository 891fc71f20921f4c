/*
 * Lets macros read catalogue data: stored properties, favourites, names, fitting values and
 * article prices. The handlers check the argument count and types by peeking, then read the
 * arguments, look the data up through the query helpers and return a result reference, or 0 for
 * failure. Arguments that are still unread have to be released on the way out; once all are read,
 * the failure helpers get a count of 0 so that nothing is released twice. tobj_builtins_install
 * ties the handlers to their built-in numbers.
 */
#include "furniture/tobj/tobj_builtins.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/mac_errors.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix_flat.h"
#include "furniture/options/options_db.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/tobj/tobj_lookup.h"
#include "geom/kernel/vec.h"
#include "macro/builtins.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"

namespace {

// Numbers of message texts. Some texts hold several fields picked by index, so their order must
// match the calls below: kFindFitText has the caption in field 0 and the failures in 1 to 4.
constexpr int kNoStoredValueText = 5866;
constexpr int kFindFitText = 5898;
constexpr int kNameText = 5904;
constexpr int kUnknownKeyText = 5927;
constexpr int kNoFavouriteText = 5940;
constexpr int kFavouriteCountText = 5941;
constexpr int kFavouriteTypeText = 5942;
constexpr int kFavouriteModeText = 5943;
constexpr int kFavouriteKeyMissingText = 5959;
constexpr int kUnknownObjectText = 5961;
constexpr int kPriceFieldText = 5980;
constexpr int kGroupTextMax = 256;

// Looks at the type without reading the value. A reference that cannot be peeked gives 0, which
// the callers' comparisons treat as a wrong type.
std::uint8_t tag_of(MAC_REF ref) {
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  return mac_peek(ref, &tag, &size, nullptr, 0) ? tag : 0;
}

// Built-ins that hand back a second answer write it into an argument with mac_store_value, so that
// argument must be a variable or an element of one, not a computed value.
bool is_variable(MAC_REF ref) {
  const int kind = mac_ref_kind(ref);
  return kind == MAC_KIND_GLOBAL || kind == MAC_KIND_GLOBAL_ELEM || kind == MAC_KIND_LOCAL ||
         kind == MAC_KIND_LOCAL_ELEM;
}

// After a failed read the callers pass the index behind the failed argument, since that one is no
// longer theirs to release.
void release_from(MAC_REF* args, int from, int count) {
  for (int i = from; i < count; ++i) mac_release_temp(args[i]);
}

int fail_error(MAC_REF* args, int count, int code, const char* name) {
  release_from(args, 0, count);
  mac_set_error(code, name);
  return 0;
}

// Message 13001 with the text; the built-in fails.
template <typename... A>
int fail_said(MAC_REF* args, int count, const char* format, A... values) {
  release_from(args, 0, count);
  msg_show(TXT_ID_BARE, plat::c_format(format, values...).c_str(), 0);
  return 0;
}

// Cuts toward zero and clamps before the cast, as casting a double outside the range is undefined:
// 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647. NaN and infinities give 0.
std::int32_t whole(double x) {
  if (!std::isfinite(x)) return 0;
  return static_cast<std::int32_t>(std::fmax(std::fmin(std::trunc(x), 2147483647.0), -2147483648.0));
}

// The numbers of the first n arguments; false (arguments released) when one
// is not a number.
bool numbers(MAC_REF* args, int count, int n, double* out) {
  // All types are checked before the first number is read, so on a type error the arguments are
  // still untouched and can be released together.
  for (int i = 0; i < n; ++i)
    if (tag_of(args[i]) != MAC_NUMBER) {
      release_from(args, 0, count);
      mac_set_error(MAC_ERR_TYPE, nullptr);
      return false;
    }
  for (int i = 0; i < n; ++i)
    if (!mac_get_number(args[i], &out[i])) return false;
  return true;
}

// Text longer than MAC_STRING_MAX is cut to fit a macro string.
MAC_REF stored_result(int kind, double number, const std::string& text) {
  if (kind == TOBJ_KIND_NUMBER) return mac_number_result(number);
  char out[MAC_STRING_MAX + 1];
  std::snprintf(out, sizeof out, "%s", text.c_str());
  return mac_set_result(MAC_STRING, out);
}

// Favourite keys of these types are compared as text, all others as numbers. Among the numbers,
// type 1 is the one that the mode of GetFavourID can loosen.
bool text_kind(int type) { return type == 4 || type == 5 || type == 6; }

// A group of the text list in its order; false when the list has none of it.
struct GroupEntries {
  int count = 0;
  std::int32_t* values = nullptr;
  char** texts = nullptr;
  bool load(std::int32_t group) { return TObjGetStoredParams(group, &count, &values, &texts) && count > 0; }
  // The group owns its arrays and each text in them. It must not be copied, or two destructors
  // would free the same memory.
  ~GroupEntries() {
    for (int i = 0; i < count; ++i) std::free(texts[i]);
    std::free(texts);
    std::free(values);
  }
};

}  // namespace

// Takes an object id, a parameter, a key given as number or name, and optionally a default. The
// default answers only for a value that is not stored; an unknown object or key name still fails
// with a message.
int GetPropertyBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count < 3 || count > 4) return fail_error(args, count, MAC_ERR_ARG_COUNT, "GetProperty");
  const std::uint8_t key_tag = tag_of(args[2]);
  const std::uint8_t default_tag = count == 4 ? tag_of(args[3]) : 0;
  if ((key_tag != MAC_NUMBER && key_tag != MAC_STRING) ||
      (count == 4 && default_tag != MAC_NUMBER && default_tag != MAC_STRING))
    return fail_error(args, count, MAC_ERR_TYPE, "GetProperty");
  double head[2] = {};
  if (!numbers(args, count, 2, head)) return 0;
  const std::int32_t id = whole(head[0]), parameter = whole(head[1]);
  double key_number = 0, default_number = 0;
  char key_name[MAC_STRING_MAX + 1] = "", default_text[MAC_STRING_MAX + 1] = "";
  if (!(key_tag == MAC_NUMBER ? mac_get_number(args[2], &key_number) : mac_get_string_arg(args[2], key_name))) {
    release_from(args, 3, count);
    return 0;
  }
  if (count == 4 &&
      !(default_tag == MAC_NUMBER ? mac_get_number(args[3], &default_number) : mac_get_string_arg(args[3], default_text)))
    return 0;
  const TObjIndexEntry* object = tobj_index_find(id);
  if (!object) return fail_said(args, 0, txt_res_field(kUnknownObjectText, 1), static_cast<int>(id));
  // Values are read through the base entry, so an id that is not its own base is replaced by the
  // base's entry first, and that entry must exist as well.
  if (object->base_id != id) {
    const std::int32_t base_id = object->base_id;
    object = tobj_index_find(base_id);
    if (!object) return fail_said(args, 0, txt_res_field(kUnknownObjectText, 1), static_cast<int>(base_id));
  }
  std::int32_t key = whole(key_number);
  if (key_tag == MAC_STRING) {
    // An object without values takes no key at all: a name ends up as an unknown key here, a
    // number as a type error below.
    key = object->kind == TOBJ_KIND_NO_VALUES ? 0 : tobj_key_id(key_name);
    if (!key) return fail_said(args, 0, txt_load(kUnknownKeyText), key_name);
  } else if (object->kind == TOBJ_KIND_NO_VALUES) {
    return fail_error(args, 0, MAC_ERR_TYPE, "GetProperty*");
  }
  int kind = 0;
  double number = 0;
  std::string text;
  const int got = TObjReadStoredValue(object->object_id, parameter, key, &kind, &number, &text);
  // Below 0 the read itself failed and the default must not hide it; 1 means a value was found;
  // anything else falls through to the default or the message.
  if (got < 0) return 0;
  if (got == 1) return stored_result(kind, number, text);
  if (count == 4)
    return default_tag == MAC_NUMBER ? mac_number_result(default_number) : mac_set_result(MAC_STRING, default_text);
  return fail_said(args, 0, txt_load(kNoStoredValueText), static_cast<int>(object->object_id),
                   static_cast<int>(parameter), static_cast<int>(key));
}

namespace {

// A given key value of a favourite call.
struct Given {
  double number = 0;
  std::string text;
};

// Whether a candidate's type-1 values are all at least as near as those of
// the one taken.
bool nearer_or_equal(const TObjFavourite& f, const std::vector<TObjStoredOut>& candidate,
                     const std::vector<TObjStoredOut>& taken, const std::vector<Given>& given) {
  // One key that is farther off is enough to refuse. With 600 and 400 given and 650 and 450 taken,
  // 620 and 450 wins, but 620 and 460 does not, because 60 is more than 50. Equal distances are
  // accepted, so the later candidate replaces the earlier.
  for (std::size_t k = 0; k < f.keys.size(); ++k)
    if (f.keys[k].type == 1 &&
        std::fabs(candidate[k].number - given[k].number) > std::fabs(taken[k].number - given[k].number))
      return false;
  return true;
}

bool fits(const TObjFavourite& f, const std::vector<TObjStoredOut>& values, const std::vector<Given>& given, int mode) {
  const double tolerance = GEO_LENGTH_TOLERANCE_START;
  // All keys have to fit. Text is compared without regard to case, and numbers within the
  // tolerance. For type 1, mode 1 also accepts larger values and mode 2 smaller ones: with 600
  // given, 650 fits in mode 1 and 550 in mode 2.
  for (std::size_t k = 0; k < f.keys.size(); ++k) {
    const int type = f.keys[k].type;
    const TObjStoredOut& v = values[k];
    if (text_kind(type)) {
      if (v.kind == TOBJ_KIND_NUMBER || text_cmp_nocase(v.text.c_str(), given[k].text.c_str()) != 0) return false;
      continue;
    }
    if (v.kind != TOBJ_KIND_NUMBER) return false;
    const double d = v.number - given[k].number;
    if (type != 1 || mode == 0) {
      if (std::fabs(d) > tolerance) return false;
    } else if (mode == 1 ? d < -tolerance : d > tolerance) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Takes a favourite id, a mode, a variable for the object found, and then one value for each key
// of the favourite. Returns 1 when an object fits and 0 when none does; in that case the variable
// is set to 0.
int GetFavourIDBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count < 3) return fail_error(args, count, MAC_ERR_ARG_COUNT, "GetFavourID");
  if (tag_of(args[0]) != MAC_NUMBER || tag_of(args[1]) != MAC_NUMBER)
    return fail_error(args, count, MAC_ERR_TYPE, "GetFavourID");
  if (!is_variable(args[2])) return fail_error(args, count, MAC_ERR_TYPE, "GetFavourID");
  double head[2] = {};
  if (!mac_get_number(args[0], &head[0]) || !mac_get_number(args[1], &head[1])) return 0;
  const std::int32_t id = whole(head[0]);
  const TObjFavourite* f = tobj_favourite_find(id);
  if (!f) {
    fail_said(args, count, txt_load(kNoFavouriteText), static_cast<int>(id));
    // The message has already told the user, so the error code is set to MAC_ERR_NONE.
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  const int n = static_cast<int>(f->keys.size());
  // The favourite decides how many arguments are right: one with two keys needs five.
  if (count != n + 3) return fail_said(args, count, txt_load(kFavouriteCountText), static_cast<int>(id), n, count);
  std::vector<Given> given(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    // All key types are checked before any key is read. The message counts arguments from 1, so
    // key k, held in args[3 + k], is reported as k + 4.
    const bool want_text = text_kind(f->keys[k].type);
    if (tag_of(args[3 + k]) != (want_text ? MAC_STRING : MAC_NUMBER))
      return fail_said(args, count, txt_load(kFavouriteTypeText), k + 4, static_cast<int>(f->keys[k].key_id),
                       f->keys[k].name.c_str());
  }
  for (int k = 0; k < n; ++k) {
    char text[MAC_STRING_MAX + 1] = "";
    const bool ok = text_kind(f->keys[k].type) ? mac_get_string_arg(args[3 + k], text)
                                               : mac_get_number(args[3 + k], &given[k].number);
    if (!ok) {
      release_from(args, 4 + k, count);
      return 0;
    }
    given[k].text = text;
  }
  const int mode = whole(head[1]);
  // The mode must be a whole number from 0 to 2. A mode of 1.5 is cut to 1, differs from what was
  // given and is refused.
  if (head[1] != mode || mode < 0 || mode > 2) return fail_said(args, 0, txt_load(kFavouriteModeText), mode);
  std::vector<std::int32_t> keys;
  for (const TObjFavouriteKey& k : f->keys) keys.push_back(k.key_id);
  std::int32_t found = 0;
  std::vector<TObjStoredOut> taken;
  // Every stored object of the base is tried. One that lacks a value for a key fails the whole
  // call instead of being passed over. A favourite without keys reads nothing, and each object
  // fits.
  for (const std::int32_t object : tobj_stored_parameters(f->base_id)) {
    std::vector<TObjStoredOut> values(static_cast<std::size_t>(n));
    const int got = n ? TObjReadStoredValues(f->base_id, object, n, keys.data(), values.data()) : 1;
    if (got < 0) return 0;
    if (got == 0)
      return fail_said(args, 0, txt_load(kFavouriteKeyMissingText), static_cast<int>(object),
                       static_cast<int>(f->base_id), static_cast<int>(id));
    if (!fits(*f, values, given, mode)) continue;
    // In mode 0 each fitting object replaces the one before, so the last one wins. In the other
    // modes the first fit is taken and then replaced only by one that is at least as near in all
    // type-1 keys.
    if (mode == 0 || !found || nearer_or_equal(*f, values, taken, given)) {
      found = object;
      taken = values;
    }
  }
  const double answer = found;
  if (!mac_store_value(args[2], MAC_NUMBER, &answer)) return 0;
  return mac_number_result(found ? 1 : 0);
}

// With one argument the id names an object; with two it names a group of the text list, and the
// second number picks the entry whose value equals it.
int GetTObjNameBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count < 1 || count > 2) return fail_error(args, count, MAC_ERR_ARG_COUNT, "GetTObjName");
  double v[2] = {};
  if (!numbers(args, count, count, v)) return 0;
  const std::int32_t id = whole(v[0]);
  char out[kGroupTextMax + 1];
  if (count == 1) {
    const char* name = tobj_object_name(id);
    if (!name) {
      fail_said(args, 0, txt_res_field(kNameText, 2), static_cast<int>(id));
      mac_set_error(MAC_ERR_NONE, nullptr);
      return 0;
    }
    // The precision keeps the text within the length of a macro string; snprintf also limits it to
    // the buffer.
    std::snprintf(out, sizeof out, "%.*s", MAC_STRING_MAX, name);
    return mac_set_result(MAC_STRING, out);
  }
  GroupEntries group;
  if (!group.load(id)) {
    fail_said(args, 0, txt_res_field(kNameText, 0), static_cast<int>(id));
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  const std::int32_t n = whole(v[1]);
  for (int at = 0; at < group.count; ++at)
    if (group.values[at] == n) {
      std::snprintf(out, sizeof out, "%.*s", MAC_STRING_MAX, group.texts[at] ? group.texts[at] : "");
      return mac_set_result(MAC_STRING, out);
    }
  return fail_said(args, 0, txt_res_field(kNameText, 1), static_cast<int>(id), static_cast<int>(n));
}

// Takes a group, a key, a wanted value, a tolerance and a variable. Returns 1 and stores the first
// value within the tolerance, or returns 0 and stores 0.
int TObjFindFitBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  const std::string caption = txt_res_field(kFindFitText, 0);
  if (count != 5) return fail_error(args, count, MAC_ERR_ARG_COUNT, "TObjFindFit");
  const std::uint8_t key_tag = tag_of(args[1]);
  if (key_tag != MAC_NUMBER && key_tag != MAC_STRING) return fail_error(args, count, MAC_ERR_TYPE, caption.c_str());
  if (tag_of(args[0]) != MAC_NUMBER || tag_of(args[2]) != MAC_NUMBER || tag_of(args[3]) != MAC_NUMBER)
    return fail_error(args, count, MAC_ERR_TYPE, "TObjFindFit");
  if (!is_variable(args[4])) return fail_error(args, count, MAC_ERR_TYPE, "TObjFindFit");
  double group = 0, key_number = 0, value = 0, tolerance = 0;
  char key_name[MAC_STRING_MAX + 1] = "";
  if (!mac_get_number(args[0], &group) ||
      !(key_tag == MAC_NUMBER ? mac_get_number(args[1], &key_number) : mac_get_string_arg(args[1], key_name)) ||
      !mac_get_number(args[2], &value) || !mac_get_number(args[3], &tolerance))
    return 0;
  std::int32_t key = whole(key_number);
  const std::string line = caption + "\n";
  // The name has to resolve to a key other than 0; a key given as a number is used unchecked.
  if (key_tag == MAC_STRING && !(key = tobj_key_id(key_name)))
    return fail_said(args, 0, (line + txt_res_field(kFindFitText, 2)).c_str(), key_name);
  const std::int32_t g = whole(group);
  GroupEntries entries;
  if (!entries.load(g)) return fail_said(args, 0, (line + txt_res_field(kFindFitText, 1)).c_str(), static_cast<int>(g));
  // The base of the first entry is used for the whole group, so all its entries are expected to
  // share that base.
  const std::int32_t first_object = entries.values[0];
  const TObjIndexEntry* object = tobj_index_find(first_object);
  if (!object) return fail_said(args, 0, (line + txt_res_field(kFindFitText, 3)).c_str(), static_cast<int>(first_object));
  const std::int32_t base = object->base_id;
  double found = 0;
  int result = 0;
  // The group's own entries only: the numbers of the next groups belong to
  // other bases.
  for (int at = 0; at < entries.count && !result; ++at) {
    int kind = 0;
    double number = 0;
    std::string text;
    const std::int32_t parameter = entries.values[at];
    const int got = TObjReadStoredValue(base, parameter, key, &kind, &number, &text);
    if (got < 0) return 0;
    // An entry without a stored value is skipped, whereas a stored text value fails the call.
    if (got == 0) continue;
    if (kind != TOBJ_KIND_NUMBER)
      return fail_said(args, 0, (line + txt_res_field(kFindFitText, 4)).c_str(), static_cast<int>(base),
                       static_cast<int>(parameter));
    // Both ends of the range count, and list order decides, not nearness: for 600 with tolerance
    // 5, the values 590, 603, 600 give 603.
    if (number >= value - tolerance && number <= value + tolerance) {
      found = number;
      result = 1;
    }
  }
  if (!mac_store_value(args[4], MAC_NUMBER, &found)) return 0;
  return mac_number_result(result);
}

// Gives the price, or -1 when there is no recordset, row, matching column or readable value. Going
// by the code, quiet switches off the recordset's own error display and shows the price field
// message in its place.
double TObjArticlePrice(const char* article, const int* catalogue, const char* field, bool quiet) {
  if (!tobj_state || !tobj_state->rs) return -1;
  CADORecordset* rs = tobj_state->rs;
  const char* name = article ? article : "";
  const std::string wanted = field && *field ? field : "BasePrice";
  std::string sql, shown;
  // The values are bound to the question marks in order, so the article name comes first and the
  // catalogue id second. The variable shown is the same query written out with its values and is
  // used only in the call to tobj_bound_query.
  std::vector<DB_VALUE> values{name};
  if (catalogue) {
    sql = "select c.* from TArticles a, TCatalogItems c where a.Article = c.Article and a.ArticleName = ? and "
          "c.CatalogID = ?";
    values.emplace_back(static_cast<std::int32_t>(*catalogue));
    shown = plat::c_format("select c.%s from TArticles a, TCatalogItems c where a.Article = c.Article and "
                           "a.ArticleName = '%s' and c.CatalogID = %d",
                           wanted.c_str(), name, *catalogue);
  } else {
    // Just two columns can be asked for without a catalogue, so any other field name ends in
    // refuse.
    sql = "select a.BasePrice, a.Immid from TArticles a where a.ArticleName = ?";
    shown = plat::c_format("select a.BasePrice, a.Immid from TArticles a where a.ArticleName = '%s'", name);
  }
  auto refuse = [&] {
    if (quiet) msg_show(TXT_ID_BARE, plat::c_format(txt_load(kPriceFieldText), wanted.c_str()).c_str(), 0);
    return -1.0;
  };
  CADORecordset* open = nullptr;
  if (quiet) {
    ++tobj_statements_opened;
    CADOCommand* command = furn_options_command(sql.c_str(), values);
    // The recordset is the shared one in tobj_state, so closing it ends whatever result was still
    // open on it. Error display is turned back on right after the attempt, whether it worked or
    // not.
    rs->Close();
    rs->SetShowErrors(0);
    if (command && rs->Execute(command)) open = rs;
    rs->SetShowErrors(1);
  } else {
    open = tobj_bound_query(sql.c_str(), values, shown);
  }
  if (!open) return refuse();
  // The field is one of the statement's columns or nothing: it never goes
  // into the statement's text.
  int column = -1;
  for (int i = 0; i < open->GetFieldCount() && column < 0; ++i) {
    RsFieldInfo info{};
    if (open->GetFieldInfo(i, &info) && text_cmp_nocase(info.name, wanted.c_str()) == 0) column = i;
  }
  double price = -1;
  const bool row = open->GetRecordCount() > 0 && open->MoveFirst();
  if (column >= 0 && row && !open->GetFieldValue(column, price)) price = -1;
  open->Close();
  // A missing column is refused even when there are no rows, while a known column without a row
  // gives -1 with no message.
  if (column < 0) return refuse();
  return row ? price : -1;
}

// Takes an article name and a kind, then a catalogue and a field where they apply. A price that
// was not found is no failure here: the macro receives -1 as the result.
int TObjGetpriceBuiltin(int, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  if (count < 2 || count > 4 || tag_of(args[0]) != MAC_STRING || tag_of(args[1]) != MAC_NUMBER ||
      (count >= 3 && tag_of(args[2]) != MAC_NUMBER) || (count == 4 && tag_of(args[3]) != MAC_STRING))
    return fail_error(args, count, MAC_ERR_TYPE, "TObjGetPrice");
  char article[MAC_STRING_MAX + 1] = "", field[MAC_STRING_MAX + 1] = "";
  double kind = 0, catalogue = 0;
  if (!mac_get_string_arg(args[0], article) || !mac_get_number(args[1], &kind)) {
    release_from(args, 2, count);
    return 0;
  }
  if (count >= 3 && !mac_get_number(args[2], &catalogue)) {
    release_from(args, 3, count);
    return 0;
  }
  if (count == 4 && !mac_get_string_arg(args[3], field)) return 0;
  // Kinds 0 and 3 need a catalogue and the others must not have one: kind 1 with two arguments is
  // accepted, while kind 1 with three or kind 0 with two is a type error.
  const bool by_catalogue = kind == 0 || kind == 3;
  if (by_catalogue != (count >= 3)) {
    mac_set_error(MAC_ERR_TYPE, "TObjGetPrice");
    return 0;
  }
  const int catalogue_id = whole(catalogue);
  // Giving a field as fourth argument also selects the quiet way of reporting.
  return mac_number_result(
      TObjArticlePrice(article, by_catalogue ? &catalogue_id : nullptr, count == 4 ? field : nullptr,
                       count == 4));
}

void tobj_builtins_install() {
  // Each list holds the number of one built-in and ends with -1, as the calls pass no length.
  const std::int16_t property[] = {471, -1}, favourite[] = {472, -1}, name[] = {474, -1}, fit[] = {475, -1},
                     price[] = {479, -1};
  mac_builtin_set_handler(&GetPropertyBuiltin, property);
  mac_builtin_set_handler(&GetFavourIDBuiltin, favourite);
  mac_builtin_set_handler(&GetTObjNameBuiltin, name);
  mac_builtin_set_handler(&TObjFindFitBuiltin, fit);
  mac_builtin_set_handler(&TObjGetpriceBuiltin, price);
}
