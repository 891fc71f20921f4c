// The description functions of the object types.
#include "scene/describe/obj_describe.h"

#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/textutil.h"
#include "geom/curves/contour.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"

namespace {

constexpr int kTextObject = 13258;
// Characters without the terminator; the buffer in objtree_node_text is one larger.
constexpr int kNodeTextSize = 250;

// Writes the words one after the other, a space between, cut to the buffer.
char* describe_words(char* buffer, int size, std::initializer_list<std::string> words) {
  // Empty words are skipped before the space is added, so a missing text in the middle leaves no
  // double space. The cut to size comes last, on the joined text.
  std::string all;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (!all.empty()) all += ' ';
    all += w;
  }
  text_copy_term(buffer, all.c_str(), size);
  return buffer;
}

// A text that cannot be loaded becomes an empty word, which describe_words leaves out.
std::string describe_text(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}

// The name row of the method table holds text numbers where other rows hold functions, hence the
// cast to int. A cell of 0 or less falls back to the general object text.
std::string describe_type_name(int type) {
  const int id = static_cast<int>(omod_method(type, omod_ops.omod_op_name_text));
  return describe_text(id > 0 ? id : kTextObject);
}

}  // namespace

char* type_name_text(int type, char* buffer, int size) {
  return describe_words(buffer, size, {describe_type_name(type)});
}

int obj_desc_type_name(ENT_HEADER* object, char* buffer, int size) {
  type_name_text(object->type, buffer, size);
  return 1;
}

int obj_desc_flags(ENT_HEADER* object, char* buffer, int size) {
  // A path built as a shape describes itself by the way it was built.
  const std::int32_t kind = object->type == OT_PATH ? obj_attr_kind(object) : -1;
  // Only a Path is asked for its kind; a Spline gets -1 and always passes on to the flags below.
  // For kinds 400 and 401 the one text stands alone, without the type name.
  if (kind == 400 || kind == 401) {
    describe_words(buffer, size, {describe_text(kind == 400 ? 12667 : 12668)});
    return 1;
  }
  // The type name is followed by one text for each of three flags, the lower number of a pair when
  // the flag is set: flat and closed but not simple gives 12590, 12592, 12595.
  const std::uint16_t f = object->flags2;
  describe_words(buffer, size,
                 {describe_type_name(object->type), describe_text(f & CURVE_FLAT ? 12590 : 12591),
                  describe_text(f & CURVE_CLOSED ? 12592 : 12593), describe_text(f & CURVE_SIMPLE ? 12594 : 12595)});
  return 1;
}

int obj_desc_style_kind(ENT_HEADER* object, char* buffer, int size) {
  // Bodies keep no style kind of their own here: every body is of kind 0,
  // told apart by its shell (closed, open or neither).
  const std::int16_t shell = ent_data_as<BREP_DATA>(object)->open;
  // Shell 0 gives 13250, 1 gives 13251 and any other value 13252; the type name is not part of the
  // text.
  describe_words(buffer, size, {describe_text(shell == 0 ? 13250 : shell == 1 ? 13251 : 13252)});
  return 1;
}

int obj_desc_named(ENT_HEADER* object, char* buffer, int size) {
  const std::int32_t block = ent_data_as<INSERT_DATA>(object)->block;
  const std::string name = describe_type_name(object->type);
  // The index is checked first because the definition's name is read below without a null test.
  // The type name is written even when the answer is 0, so the buffer stays usable.
  if (block < 0 || block >= scene_state.block_table.count) {
    describe_words(buffer, size, {name});
    return 0;
  }
  const auto* def = static_cast<const BLOCK_DEF*>(barr_at(&scene_state.block_table, block));
  describe_words(buffer, size, {name, "\"" + std::string(def->name) + "\""});
  return 1;
}

int obj_desc_state(ENT_HEADER* object, char* buffer, int size) {
  const std::uint16_t state = ent_data_as<CONTOUR>(object)->flags;
  // Bit 0x01 of the contour's own flags replaces the whole description. Otherwise two flag words
  // are read: 0x20 from the contour, CURVE_SIMPLE from the object's flags2.
  if (state & 0x01) {
    describe_words(buffer, size, {describe_text(13394)});
    return 1;
  }
  describe_words(buffer, size,
                 {describe_type_name(object->type), describe_text(state & 0x20 ? 12718 : 12719),
                  describe_text(object->flags2 & CURVE_SIMPLE ? 12594 : 12595)});
  return 1;
}

char* obj_describe(char* buffer, int size, ENT_HEADER* object) {
  if (size <= 0) return buffer;
  // Emptied first, so a null object leaves a terminated empty text. The result of the description
  // function is not passed on.
  buffer[0] = '\0';
  if (!object) return buffer;
  if (const auto fn = omod_handler<OmodDescribeFn>(omod_method(object->type, omod_ops.omod_op_describe)))
    fn(object, buffer, size);
  else
    type_name_text(object->type, buffer, size);
  return buffer;
}

int objtree_node_text(ENT_HEADER* object, void*, std::string* out) {
  if (!object) {
    *out = "Node";
    return 1;
  }
  char text[kNodeTextSize + 1];
  *out = obj_describe(text, sizeof text, object);
  return 1;
}

namespace {

int describe_provide_cells() {
  const int row = omod_ops.omod_op_describe;
  // The chain stops at the first cell that is refused. Types not named here get no cell from this
  // provider.
  return omod_set_cell(row, OT_PATH, omod_cell(&obj_desc_flags)) &&
         omod_set_cell(row, OT_SPLINE, omod_cell(&obj_desc_flags)) &&
         omod_set_cell(row, OT_BREP, omod_cell(&obj_desc_style_kind)) &&
         omod_set_cell(row, OT_INSERT, omod_cell(&obj_desc_named)) &&
         omod_set_cell(row, OT_POLYLINE, omod_cell(&obj_desc_state));
}

}  // namespace

// Only registers the provider; the cells are set when it is called.
int describe_install() { return omod_add_cell_provider(&describe_provide_cells); }
