/*
 * Tells the user what an object is and renumbers the faces of a BRep body. The description, layer
 * and colour texts are built by shared helpers and shown as message lines, as a note at the cursor
 * or in a message box, while the objects tree is run through an application pointer that may be
 * null. The objtype command loops over picks in a mode that outlives the command. Face numbering
 * walks a body's pieces into a new stream and then swaps it in; the command does this on a copy,
 * which replaces the body in one undo step.
 */
#include "commands/modelling/objinfo_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/seams.h"
#include "core/containers/barr.h"
#include "core/containers/bstream.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "scene/describe/obj_describe.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/optlist.h"
#include "ui/select/pick_prompt.h"

int objtype_mode = 0;

namespace {

constexpr std::int32_t kObjtypeCommand = 93, kObjectsTreeCommand = 1090, kBrepMapperCommand = 1092;
constexpr std::int32_t kInfoKwTop = 17404, kInfoKwAny = 17405, kInfoKwTree = 17408;
constexpr int kInfoObject = 13257, kInfoNone = 15830, kInfoLayer = 15816, kInfoColour = 15647;
constexpr int kInfoHoverTexts = 5395, kInfoCaption = 6222, kInfoPrompt = 16165, kInfoTreeTexts = 15919;
constexpr int kInfoMsgShow = 13001, kInfoNotAvailable = 5367;
constexpr int kMapperPickTexts = 15760, kMapperPromptNumber = 15927;
constexpr std::uint8_t kColourByLayer = 242;
// Text 15830 is the width prompt of chprop; its second field is the word for
// a value taken from the layer, which names no layer and no colour here.
constexpr int kInfoNoneField = 1;

// Returns a string of its own, so the shared text buffer may be reused by the caller.
std::string colour_text(const ENT_HEADER* object) {
  if (object->colour == kColourByLayer) return txt_res_field(kInfoNone, kInfoNoneField);
  return std::to_string(object->colour);
}

// A null object is allowed and is passed on, as cmd_objectstree does. Gives 3 when the tree
// reports success, 2 when it does not, and 0 with a message when there is no tree.
int run_tree(ENT_HEADER* object, const char* title) {
  if (!app_seams.objects_tree_run) {
    msg_show(kInfoNotAvailable, nullptr, 0);
    return 0;
  }
  return app_seams.objects_tree_run(object, title) ? 3 : 2;
}

}  // namespace

void objinfo_layer_name(ENT_HEADER* object, char* out, int size) {
  // 255 means no layer and must be caught before the table lookup.
  if (object->layer == 255) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s", txt_res_field(kInfoNone, kInfoNoneField));
    return;
  }
  const auto* rec = static_cast<const LAYER_RECORD*>(barr_at(&layer_table, object->layer));
  // At most 31 characters are taken from the record, whatever the size of the output.
  std::snprintf(out, static_cast<std::size_t>(size), "%.31s", rec ? rec->name : "0");
}

// Both lines are cut to the same size, so the two buffers must each hold that many bytes.
void objinfo_texts(int size, char* line1, char* line2, ENT_HEADER* object) {
  char description[256], layer[LAYER_NAME_SIZE + 64];
  obj_describe(description, sizeof description, object);
  std::snprintf(line1, static_cast<std::size_t>(size), "%s: %s", txt_load(kInfoObject), description);
  objinfo_layer_name(object, layer, sizeof layer);
  // The text loads share one buffer: each is copied before the next.
  const std::string layer_label = txt_load(kInfoLayer), colour_label = txt_load(kInfoColour);
  std::snprintf(line2, static_cast<std::size_t>(size), "%s%s; %s%s", layer_label.c_str(), layer,
                colour_label.c_str(), colour_text(object).c_str());
}

int objinfo_hover(int x, int y, void* candidates, int count) {
  // With several candidates it is undecided which object is meant, so no note is drawn, but the
  // pick goes on.
  if (count != 1 || !candidates) return 1;
  ENT_HEADER* object = static_cast<ENT_HEADER**>(candidates)[0];
  if (!object) return 1;
  char description[256], layer[LAYER_NAME_SIZE + 64];
  obj_describe(description, sizeof description, object);
  objinfo_layer_name(object, layer, sizeof layer);
  // Three fields of one text are needed together, so each is copied into its own string before the
  // next load.
  const std::string f0 = txt_res_field(kInfoHoverTexts, 0), f1 = txt_res_field(kInfoHoverTexts, 1),
                    f2 = txt_res_field(kInfoHoverTexts, 2);
  char text[512];
  // The precision limits keep a long description from crowding out the layer and colour lines.
  std::snprintf(text, sizeof text, "%s%.79s\r\n%s%.31s\r\n%s%s", f0.c_str(), description, f1.c_str(), layer,
                f2.c_str(), colour_text(object).c_str());
  // Moves the note clear of the pick box: a size of 10 gives 10 / 2 + 3 = 8 on both axes.
  const int h = view_coords_state.pick_size / 2 + 3;
  // The note is a help only: an object whose note cannot be drawn stays pickable.
  view_draw_overlay_text(x + h, y + h, 0, text);
  return 1;
}

int objinfo_tree_box(ENT_HEADER* object, int show) {
  if (!object || !show) return 1;
  char a[256], b[256];
  objinfo_texts(sizeof a, a, b, object);
  const std::string text = std::string(a) + "\r\n" + b;
  const std::string caption = txt_load(kInfoCaption);
  ui_message_box(plat::ui().main_window(), text.c_str(), caption.c_str(), plat::MB_ICONINFORMATION, 1);
  return 1;
}

// Reports one object after another until the prompt ends. Done or Enter counts as success; other
// codes are handed to the caller.
int cmd_objtype() {
  const std::int32_t options[] = {kInfoKwTop, kInfoKwAny, kInfoKwTree, IDLIST_END};
  for (;;) {
    keyword_set_checked(kInfoKwTop, objtype_mode == 0);
    keyword_set_checked(kInfoKwAny, objtype_mode == 1);
    keyword_set_checked(kInfoKwTree, objtype_mode == 2);
    // The filter and root finder are part of the request, so they are set after every reset.
    sel_reset_request();
    sel_set_pick_filter(&objinfo_hover);
    // Only mode 1 keeps the exact object picked; modes 0 and 2 climb to its root.
    sel_req.root_finder = objtype_mode == 1 ? &sel_accept_picked : &obj_root;
    const char* prompt = objtype_mode == 2 ? txt_res_field(kInfoTreeTexts, 0) : txt_load(kInfoPrompt);
    ENT_HEADER* object = nullptr;
    int type = 0, picked = 0;
    const int r = inp_pick_object(0, prompt, options, options, 0, PICK_HIGHLIGHT, nullptr, &type, &object, &picked);
    for (std::int32_t k : {kInfoKwTop, kInfoKwAny, kInfoKwTree}) keyword_set_checked(k, 0);
    if (r == 3 && object) {
      obj_unhighlight_redraw(object);
      if (objtype_mode == 2) {
        const int t = run_tree(object, txt_load(kInfoCaption));
        // A tree that was cancelled or is unavailable ends the command instead of asking for
        // another pick.
        if (t != 3) return t;
        continue;
      }
      char a[256], b[256];
      objinfo_texts(sizeof a, a, b, object);
      msg_show(kInfoMsgShow, a, 1);
      msg_show(kInfoMsgShow, b, 1);
      continue;
    }
    if (r != REQ_KEYWORD) return r == REQ_DONE || r == REQ_EMPTY ? 3 : r;
    // Takes effect on the next turn, where the check marks, root finder and prompt follow the new
    // mode.
    objtype_mode = inp_answer.chosen_id == kInfoKwAny ? 1 : inp_answer.chosen_id == kInfoKwTree ? 2 : 0;
  }
}

int cmd_objectstree() { return run_tree(nullptr, txt_res_field(kInfoTreeTexts, 5)); }

namespace {

// What the walk callback gathers: the rewritten pieces, how many there are and the number to give.
struct MapperWalk {
  BSTREAM stream;
  std::int16_t pieces = 0;
  int number = 0;
};

// Called for the walk's elements with the current piece in the shared work contour. It numbers the
// faces there and appends the piece to the new stream, so the body's stored stream is not altered.
int mapper_piece(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type != OT_BREP) return 0;
  auto* m = reinterpret_cast<MapperWalk*>(walk->user[0]);
  CNTR* r = solid_state.cntr_work;
  if (!r || !r->faces) return 0;
  // Faces are counted from 1 up to and including nf.
  for (int f = 1; f <= r->nf; ++f) r->faces[f].material = static_cast<std::uint8_t>(m->number);
  if (!cntr_stream_put(&m->stream, r, r->type)) return 0;
  ++m->pieces;
  return 1;
}

}  // namespace

int brep_set_face_numbers(ENT_HEADER* body, int number) {
  if (!body || body->type != OT_BREP) return 0;
  MapperWalk m;
  bstream_init(&m.stream);
  // Only the low byte is kept, as the face field holds 8 bits: 300 becomes 44.
  m.number = number & 0xff;
  OMOD_WALK w;
  omod_walk_init(&w);
  // The walk carries plain integers for its user, so the pointer travels as one and is cast back
  // in mapper_piece. m must outlive the walk.
  w.user[0] = reinterpret_cast<std::intptr_t>(&m);
  w.element = &mapper_piece;
  // The pieces are read in the body's own frame: no transform of the walk.
  const int walked = omod_walk_object(body, &w);
  if (walked != 1 || m.pieces == 0) {
    bstream_free(&m.stream);
    return 0;
  }
  // The entry takes over the stream's chunks. Once it has been added they must not be freed here;
  // until then a failure still frees them.
  BREP_STREAM entry{};
  entry.pieces = m.pieces;
  entry.chunks = m.stream.chunks;
  std::int32_t index = -1;
  if (!brep_stream_add(&entry, &index)) {
    bstream_free(&m.stream);
    return 0;
  }
  auto* d = ent_data_as<BREP_DATA>(body);
  // The old stream is released only after the new one is registered, so every failure above leaves
  // the body with its data intact.
  brep_stream_release(d->stream);
  d->stream = index;
  return 1;
}

int cmd_brepmapper() {
  sel_reset_request();
  OMOD_TYPESET types{};
  bitset_add(&types, OT_BREP);
  sel_req.allowed_types = types;
  // Refuses, by returning null, a root that is no BRep, is already selected or has open equal to
  // 2.
  sel_req.root_finder = [](ENT_HEADER* e) -> ENT_HEADER* {
    ENT_HEADER* r = obj_root(e);
    if (!r || r->type != OT_BREP || (r->flags2 & ENT2_SELECTED) || ent_data_as<BREP_DATA>(r)->open == 2)
      return nullptr;
    return r;
  };
  ENT_HEADER* body = nullptr;
  int type = 0, picked = 0;
  int r = inp_pick_object(0, txt_res_field(kMapperPickTexts, 1), nullptr, nullptr, 0, 10, nullptr, &type, &body,
                          &picked);
  if (r != 3 || !body) return r;
  int number = 0;
  // The check limits the answer to 0 to 254, so the masking in brep_set_face_numbers changes
  // nothing here.
  r = req_ask_int(0, nullptr, nullptr, &number, txt_load(kMapperPromptNumber), &chk_0_254, 0, nullptr);
  obj_unhighlight_redraw(body);
  if (r != 3) return r;
  // A copy takes the numbered faces; the body itself leaves in the same step.
  ENT_HEADER* copy = ent_create_like(body, OT_BREP, ent_data(body));
  if (!copy) return 0;
  // The copied data names the same stream as the body. The extra reference is the one that
  // brep_set_face_numbers releases, which leaves the body's own reference for undo.
  if (!brep_stream_add_ref(ent_data_as<BREP_DATA>(copy)->stream) || !brep_set_face_numbers(copy, number)) {
    obj_destroy(copy, nullptr);
    return 0;
  }
  // Opened only when the copy is complete, so no path has to cancel the step.
  undo_begin_step(kBrepMapperCommand);
  obj_delete_from_scene(body);
  obj_set_modified(copy);
  obj_add_to_scene(copy);
  undo_note_added(copy);
  undo_commit_step();
  return 3;
}

void objinfo_commands_set_handlers() {
  cmd_set_handler(kObjtypeCommand, &cmd_objtype);
  cmd_set_handler(kObjectsTreeCommand, &cmd_objectstree);
  cmd_set_handler(kBrepMapperCommand, &cmd_brepmapper);
}
