/*
 * Runs the cutdraft command from the picks to a saved drawing. CmdCutDraft overrides the drawing
 * defaults under a guard, gets a product and two points, and gives them with a prepared context to
 * SectionDrawProduct. That sets the plane, collects the product, has the cut built in world
 * coordinates, carries it into the drawing's frame, adds dimensions, then shows, saves and
 * destroys the result. The plane has to be set before collecting, because boxes and depths are
 * measured against it. Link slot 0 chains the lists that own objects; slots 1 and 2 are borrowed
 * for saving and cutting and cleared afterwards.
 */
#include "furniture/panels/section_command.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/section_context.h"
#include "furniture/panels/section_export.h"
#include "furniture/state/module_state.h"
#include "furniture/tobj/tobj_create.h"
#include "geom/model/brep_section.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/objops/objops.h"
#include "render/views/view_image.h"
#include "ui/dialogs/vimlist_dlg.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"

SectionDrawSettings section_draw_settings;
std::int32_t section_draw_output = 0;

namespace {

constexpr int kNoCatalogueText = 5831;
constexpr int kProductPrompt = 29451;
constexpr int kPlanePrompt = 15663;
constexpr int kOwnText = 39500;   // 0 the viewer's side prompt, 1 no list window, 2 no drawing program
constexpr int kCaptionText = 27180;  // 0 the list window's template caption, 1 its caption
constexpr int kNothingText = 13508;
constexpr int kNotSavedText = 12560;
// Default width code in force while the drawing is shown and saved; it equals round_code(1.0), the
// code of the default contour width.
constexpr int kLineWidthWhileDrawing = 10;
// Added to the scene's base name, so one scene path gives the same drawing path at each run.
constexpr char kDrawingSuffix[] = "_Последний чертеж разреза";
constexpr char kUnnamedScene[] = "БезИмени";

std::string field(int id, int n) {
  const char* f = txt_res_field(id, n);
  return f ? f : "";
}

// Tenths as an integer code: 1.0 gives 10 and 0.3 gives 3. Rounding instead of truncating keeps a
// product just under a whole number from losing one code.
int round_code(double v) { return static_cast<int>(std::lround(v * 10.0)); }

// The drawing state the command overrides, put back on every path.
class DrawStateGuard {
 public:
  // The copy is taken at construction, so the guard must exist before apply runs. The settings
  // block is copied whole as bytes; when there is none, the destructor restores just the three
  // entity defaults.
  DrawStateGuard()
      : colour_(scene_state.ent_defaults.colour),
        line_type_(scene_state.ent_defaults.line_type),
        width_(scene_state.ent_defaults.line_width),
        has_settings_(drafting_state.draft_settings != nullptr) {
    if (has_settings_) std::memcpy(static_cast<void*>(&settings_), drafting_state.draft_settings, sizeof settings_);
  }
  ~DrawStateGuard() {
    scene_state.ent_defaults.colour = colour_;
    scene_state.ent_defaults.line_type = line_type_;
    scene_state.ent_defaults.line_width = width_;
    // Both tests are needed: a copy must have been taken, and the block must still exist to
    // receive it.
    if (has_settings_ && drafting_state.draft_settings)
      std::memcpy(static_cast<void*>(drafting_state.draft_settings), &settings_, sizeof settings_);
  }
  DrawStateGuard(const DrawStateGuard&) = delete;
  DrawStateGuard& operator=(const DrawStateGuard&) = delete;

  // The section drawing's state: colour, line type 0, width code 10, and the
  // dimension style's text heights, scale, precision and four style values.
  static void apply(const SectionDrawSettings& s) {
    scene_state.ent_defaults.colour = s.colour;
    scene_state.ent_defaults.line_type = 0;
    scene_state.ent_defaults.line_width = static_cast<std::uint8_t>(round_code(s.contour_width));
    DRAFT_SETTINGS* d = drafting_state.draft_settings;
    if (!d) return;
    // The text height shrinks with the scale: 18 stays 18 at scale 1 and would be 9 at scale 2.
    // The scale must not be zero, here and for the gap in SectionDrawProduct.
    for (DIM_TEXT_STYLE& style : d->dim_styles) style.text.height = s.text_height / s.scale;
    d->dim_factor = 1.0;
    d->default_b0 = 4;
    d->dim.ext_gap = s.style_a;
    d->dim.ext_overshoot = s.style_b;
    d->default_w0 = static_cast<std::uint16_t>(s.style_code);
    d->default_w1 = s.style_flag;
  }

 private:
  std::uint8_t colour_, line_type_, width_;
  bool has_settings_;
  DRAFT_SETTINGS settings_{};
};

int accept_all(const ENT_HEADER*, const ENT_HEADER*) { return 1; }

// Prefers the owner TObjFindOwner reports; without one it climbs the owner links to the outermost
// object, which may be the picked object itself.
ENT_HEADER* product_root(ENT_HEADER* picked) {
  if (!picked) return nullptr;
  if (ENT_HEADER* owner = TObjFindOwner(picked)) return owner;
  ENT_HEADER* top = picked;
  while (top->owner) top = top->owner;
  return top;
}

// The selection request is shared state, so it is saved before the reset and restored right after
// the pick, whatever the pick returned. Codes other than 3 go back unchanged; 3 without a product
// becomes 0, so a caller that sees 3 has a non-null product.
int pick_product(ENT_HEADER** product) {
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  sel_req.root_finder = &product_root;
  int type = 0, clicked = 0;
  *product = nullptr;
  const int r = inp_pick_object_same_list(0, field(kProductPrompt, 0).c_str(), nullptr, 0, 0, nullptr, &type,
                                          product, &clicked);
  sel_request_restore(&saved);
  if (r == 3) *product = product_root(*product);
  return r == 3 && !*product ? 0 : r;
}

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The point of the plane and the viewer's side; 3 with the unit direction.
int ask_view(D_POINT* point, D_POINT* direction) {
  int r = inp_get_point(0, 0, nullptr, nullptr, field(kPlanePrompt, 0).c_str(), nullptr);
  if (r != 3) return r;
  *point = answer_point();
  inp_set_last_point(point);
  r = inp_get_point(0, 0, nullptr, nullptr, field(kOwnText, 0).c_str(), nullptr);
  if (r != 3) return r;
  const D_POINT side = answer_point();
  // Side minus plane point, so the direction points towards the viewer: point (0, 0, 500) and side
  // (0, 0, 800) give (0, 0, 300), normalised to (0, 0, 1). Two coinciding points have no direction
  // and end in 0.
  vec3_sub(&side, point, direction);
  return vec3_normalize_tol(direction) ? 3 : 0;
}

// A closed Path of four Lines round the 2D box at z = 0 of the frame, carried by to_world.
ENT_HEADER* outline_of(const D_POINT box[2], const MAT4* to_world) {
  ENT_HEADER* path = path_new(nullptr, nullptr);
  if (!path) return nullptr;
  // The first corner is repeated as the fifth so that line i runs from c[i] to c[i + 1] and the
  // fourth line closes the loop. The box's depth is dropped, which draws a panel behind the plane
  // in the plane itself.
  const D_POINT c[5] = {{box[0].x, box[0].y, 0}, {box[1].x, box[0].y, 0}, {box[1].x, box[1].y, 0},
                        {box[0].x, box[1].y, 0}, {box[0].x, box[0].y, 0}};
  auto* members = &ent_data_as<PATH_DATA>(path)->members;
  for (int i = 0; i < 4; ++i) {
    D_POINT a, b;
    mat4_xform_point(to_world, &c[i], &a);
    mat4_xform_point(to_world, &c[i + 1], &b);
    ENT_HEADER* line = obj_new_line(&a, &b);
    if (!line) {
      obj_destroy(path, nullptr);
      return nullptr;
    }
    lst_append(members, line);
    line->owner = path;
  }
  // Has to follow the loop, since the extents are those of the finished members.
  group_update_extents(path);
  return path;
}

// The bodies of the Panel objects in the tree: the section walk reaches
// bodies and groups only, and a Panel's body is its own data.
void panel_bodies(ENT_HEADER* e, std::vector<ENT_HEADER*>* out) {
  // Recurses through panels and groups; a panel gives its own body, if it has one, before its
  // members are visited. Other types add nothing and end the branch.
  if (e->type == OT_PANEL) {
    if (ENT_HEADER* body = ent_data_as<PANEL_DATA>(e)->body) out->push_back(body);
    for (ENT_HEADER* m = ent_data_as<PANEL_DATA>(e)->members.first; m; m = m->links[0].next) panel_bodies(m, out);
  } else if (e->type == OT_GROUP) {
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(e)->members.first; m; m = m->links[0].next) panel_bodies(m, out);
  }
}

// Appends the list's sections (the accepted objects only) to out; 0 on failure.
int cut_list(ENT_LIST* objects, const CNTR_PLANE* plane, ENT_LIST* out, SectionCompareFn first,
             SectionCompareFn second) {
  ENT_LIST accepted;
  lst_init(&accepted);
  // Candidates are gathered first and linked afterwards through slot 2, since slot 0 still chains
  // the list being read. A null compare callback accepts the object.
  std::vector<ENT_HEADER*> candidates;
  for (ENT_HEADER* e = objects->first; e; e = e->links[0].next)
    if ((!first || first(e, nullptr)) && (!second || second(e, nullptr))) {
      candidates.push_back(e);
      panel_bodies(e, &candidates);
    }
  for (ENT_HEADER* e : candidates) lst_append_links(2, &accepted, e);
  ENT_LIST made;
  const int ok = sect_bodies_by_plane(&accepted, 2, plane, &made);
  // Slot 2 is cleared after success and failure alike, so the objects keep no links into the local
  // list. The next pointer is read before its link is wiped.
  for (ENT_HEADER* e = accepted.first; e;) {
    ENT_HEADER* next = e->links[2].next;
    e->links[2] = ENT_LINKS{};
    e = next;
  }
  // Whatever was made goes to out even when the cut failed, which leaves its cleanup to the owner
  // of out.
  while (ENT_HEADER* e = made.first) {
    lst_remove(&made, e);
    lst_append(out, e);
  }
  return ok;
}

// The blob starts with a 2-byte size that does not count itself, then a 4-byte tag, so a size
// below 4 has no room for the tag. The fields are copied out because they need not be aligned.
// With an empty print_scale slot no object qualifies.
bool carries_scale_blob(const ENT_HEADER* e) {
  if (!e->blob || !furn_elem_seams.section.print_scale) return false;
  std::uint16_t size = 0;
  std::memcpy(&size, e->blob, 2);
  std::uint32_t tag = 0;
  if (size < 4) return false;
  std::memcpy(&tag, e->blob + 2, 4);
  return tag == furn_elem_seams.section.print_scale();
}

// The blob's plane follows its object into the drawing's frame.
void carry_blob_plane(ENT_HEADER* e, const MAT4* m) {
  std::uint16_t size = 0;
  std::memcpy(&size, e->blob, 2);
  // The size excludes its own two bytes, hence size + 2 for the bytes present. A blob too short
  // for the whole matrix is left as it is.
  if (size + 2 < SECTION_HATCH_MATRIX_AT + static_cast<int>(sizeof(MAT4))) return;
  MAT4 plane;
  std::memcpy(plane.m, e->blob + SECTION_HATCH_MATRIX_AT, sizeof plane.m);
  mat4_premultiply(&plane, m);
  std::memcpy(e->blob + SECTION_HATCH_MATRIX_AT, plane.m, sizeof plane.m);
}

void translate(ENT_HEADER* e, const D_POINT& by) {
  MAT4 m;
  mat4_identity(&m);
  mat4_translate(&m, &by);
  obj_transform_tree(e, &m);
}

// Shows or hands the drawing on; an empty slot leaves it to the saved file.
void show_drawing(ENT_LIST* working) {
  if (section_draw_output <= 0) {
    if (furn_elem_seams.section.list_window)
      furn_elem_seams.section.list_window(working, field(kCaptionText, 1).c_str());
    else
      jou_append(field(kOwnText, 1).c_str(), 1, 0);
    return;
  }
  if (furn_elem_seams.section.export_dialog)
    furn_elem_seams.section.export_dialog(field(kCaptionText, 1).c_str(), &SectionExportWalk);
  else
    jou_append(field(kOwnText, 2).c_str(), 1, 0);
}

// Writes the list (slot 0) as a scene file through the selection's link slot.
int save_list(ENT_LIST* list, const std::string& path) {
  // The drawing reaches scene_save by way of the global selection: the list head is copied,
  // refilled through slot 1 and put back at the end. Slot 0 goes on chaining the drawing, which is
  // why both loops can still walk it.
  const ENT_LIST kept = scene_state.scene_selection;
  lst_init(&scene_state.scene_selection);
  for (ENT_HEADER* e = list->first; e; e = e->links[0].next) lst_append_links(1, &scene_state.scene_selection, e);
  std::int32_t count = 0;
  const int ok = scene_save(path.c_str(), 1, &count, nullptr, nullptr, nullptr);
  for (ENT_HEADER* e = list->first; e; e = e->links[0].next) e->links[1] = ENT_LINKS{};
  scene_state.scene_selection = kept;
  return ok;
}

void move_all(ENT_LIST* from, ENT_LIST* to, const MAT4* m) {
  // Taking the first object until none is left keeps the order and stays valid while the source
  // shrinks. Ownership passes to the target list; a null matrix moves the objects untransformed.
  while (ENT_HEADER* e = from->first) {
    lst_remove(from, e);
    if (m) obj_transform_tree(e, m);
    lst_append(to, e);
  }
}

const char* current_scene_path() {
  return scene_file_state.scene_info_current ? scene_info_path(scene_file_state.scene_info_current) : "";
}

}  // namespace

int SectionBuildFromContext(SectionDrawContext* context, int, const CNTR_PLANE* plane, ENT_LIST* out,
                            SectionCompareFn first, SectionCompareFn second) {
  // The list starts empty but may hold part of the result when 0 is returned, so the caller must
  // destroy it in that case too.
  lst_init(out);
  if (!cut_list(&context->panel_objects, plane, out, first, second)) return 0;
  ENT_LIST crossing;
  lst_init(&crossing);
  // The copies belong to their items and lie in no list, so slot 0 is free to chain them for this
  // cut. The links are cleared below before the result is tested, so a failed cut leaves none
  // behind.
  for (std::int32_t i = 0; i < context->cut_objects.count; ++i) {
    auto* item = static_cast<SECTION_CUT_ITEM*>(barr_at(&context->cut_objects, i));
    if (item->copy) lst_append_links(0, &crossing, item->copy);
  }
  const int ok = cut_list(&crossing, plane, out, first, second);
  for (std::int32_t i = 0; i < context->cut_objects.count; ++i) {
    auto* item = static_cast<SECTION_CUT_ITEM*>(barr_at(&context->cut_objects, i));
    if (item->copy) item->copy->links[0] = ENT_LINKS{};
  }
  if (!ok) return 0;
  MAT4 to_world;
  // The item boxes are in section coordinates. The inverse brings the outlines to world
  // coordinates, where the cut pieces already are, so the caller can move both with one transform.
  if (!mat4_invert(&context->to_plane, &to_world)) return 0;
  for (std::int32_t i = 0; i < context->panel_sections.count; ++i) {
    const auto* item = static_cast<SECTION_PANEL_ITEM*>(barr_at(&context->panel_sections, i));
    ENT_HEADER* outline = outline_of(item->box, &to_world);
    if (!outline) return 0;
    lst_append(out, outline);
  }
  return 1;
}

// With side +x, a box from 0 to 100, points at x 20 and 60 and gap 27, the offset is 100 - 20 + 27
// = 107 and the lower point lands 27 outside the box. With side -x it is -((60 - 0) + 27) = -87
// and the upper point lands at -27. The first matching axis ends the loop, so at most one
// component is set.
D_POINT SectionDimensionOffset(const D_POINT& side, const D_POINT& p1, const D_POINT& p2, const D_POINT box[2],
                               double gap) {
  const double tol = geo_tolerance;
  D_POINT offset{0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const double s = vec3_coord(&side, k);
    const double a = vec3_coord(&p1, k), b = vec3_coord(&p2, k);
    double v = 0;
    if (s > 1 - tol)
      v = vec3_coord(&box[1], k) - std::min(a, b) + gap;
    else if (s < -1 + tol)
      v = -((std::max(a, b) - vec3_coord(&box[0], k)) + gap);
    else
      continue;
    (k == 0 ? offset.x : k == 1 ? offset.y : offset.z) = v;
    break;
  }
  return offset;
}

std::string SectionDrawingPath(const char* scene_path) {
  const std::string path = scene_path ? scene_path : "";
  const std::size_t cut = path.find_last_of("/\\");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // A new scene's path is only its folder: the unnamed drawing, without one.
  if (name.empty()) return std::string(kUnnamedScene) + kDrawingSuffix + ftype_ext(1);
  // The last dot starts the extension, so plan.old.j7 becomes plan.old. A dot at position 0 counts
  // as part of the name and is kept.
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return path.substr(0, cut == std::string::npos ? 0 : cut + 1) + name + kDrawingSuffix + ftype_ext(1);
}

// Has a single exit that releases the lists and the context on success and failure, so the caller
// must not free the context again. The default line width it changes is put back by the guard in
// CmdCutDraft, not here.
int SectionDrawProduct(SectionDrawContext* context, ENT_HEADER* product, const D_POINT& point,
                       const D_POINT& direction) {
  const SectionDrawSettings& s = section_draw_settings;
  D_POINT normal = direction;
  ENT_LIST list1, list2;
  lst_init(&list1);
  lst_init(&list2);
  obj_destroy_list(&section_working_list);
  int result = 0;
  if (vec3_normalize_tol(&normal)) {
    // Plane points satisfy normal * p + offset = 0. Point (0, 0, 500) with normal (0, 0, 1) gives
    // offset -500, so a point at z 300 has distance -200 and lies behind the plane.
    SectionContextSetPlane(context, &normal, -vec3_dot(&point, &normal));
    const int walked = SectionCollectProduct(context, product);
    const CNTR_PLANE plane{normal.x, normal.y, normal.z, context->plane_offset};
    if ((walked == 1 || walked == 3) &&
        SectionBuildFromContext(context, 1, &plane, &list1, &accept_all, &accept_all)) {
      result = 3;
      if (!list1.first) msg_show(kNothingText, nullptr, 2);
    }
  }
  if (result == 3 && list1.first) {
    // The drawing's box from the panels behind the plane.
    D_POINT box[2] = {{0, 0, 0}, {0, 0, 0}};
    for (std::int32_t i = 0; i < context->panel_sections.count; ++i) {
      const auto* item = static_cast<SECTION_PANEL_ITEM*>(barr_at(&context->panel_sections, i));
      // The first item seeds the box, so the zero start value does not stretch it to the origin.
      // With no panel behind the plane the box stays zero.
      if (i == 0) box[0] = item->box[0], box[1] = item->box[1];
      vec3_bbox_extend(&item->box[0], &box[0], &box[1]);
      vec3_bbox_extend(&item->box[1], &box[0], &box[1]);
    }
    // Into the drawing's frame; drafting blobs of the current scale apart.
    for (ENT_HEADER* e = list1.first; e;) {
      // Read before the move to list2 rewrites the slot 0 link. Objects in list2 get the dimension
      // width here, code 3 for 0.3, and so escape the later loop that gives list1 the contour
      // width.
      ENT_HEADER* next = e->links[0].next;
      obj_transform_tree(e, &context->to_plane);
      if (carries_scale_blob(e)) {
        carry_blob_plane(e, &context->to_plane);
        lst_remove(&list1, e);
        e->line_width = static_cast<std::uint8_t>(round_code(s.dimension_width));
        lst_append(&list2, e);
      }
      e = next;
    }
    // The note's ends stay in world coordinates; just its 2D bounds in the drawing's frame are
    // stored, before the context goes to the dimension generator.
    for (std::int32_t i = 0; i < context->note_lines.count; ++i) {
      auto* item = static_cast<SECTION_NOTE_ITEM*>(barr_at(&context->note_lines, i));
      D_POINT a, b;
      mat4_xform_point(&context->to_plane, &item->start, &a);
      mat4_xform_point(&context->to_plane, &item->end, &b);
      item->box[0] = std::min(a.x, b.x), item->box[1] = std::min(a.y, b.y);
      item->box[2] = std::max(a.x, b.x), item->box[3] = std::max(a.y, b.y);
    }
    std::vector<SectionDimRecord> records;
    if (furn_elem_seams.section.dimensions_generate &&
        furn_elem_seams.section.dimensions_generate(context, &s, &records)) {
      // One and a half scaled text heights: 18 / 1 * 3 * 0.5 = 27.
      const double gap = s.text_height / s.scale * 3 * 0.5;
      for (SectionDimRecord& r : records) {
        if (!r.dimension) continue;
        translate(r.dimension, SectionDimensionOffset(r.side, r.p1, r.p2, box, gap));
        lst_append(&list1, r.dimension);
        // Marks the object as taken by list1; otherwise the loop below would destroy it while it
        // is still linked.
        r.dimension = nullptr;
      }
    }
    // Records not taken still own their objects.
    for (SectionDimRecord& r : records)
      if (r.dimension) obj_destroy(r.dimension, nullptr);
    std::int16_t colour = 0;
    std::uint8_t width = 0;
    // The outlines take the drawing's colour and contour width; their parts inherit them.
    for (ENT_HEADER* e = list1.first; e; e = e->links[0].next)
      if (SectionDrawAttributes(e, nullptr, &colour, &width)) {
        e->colour = static_cast<std::uint8_t>(colour);
        e->line_width = width;
      }
    // Both lists are already in the drawing's frame and move as they are, whereas the created
    // objects still need to_plane on the way.
    move_all(&list1, &section_working_list, nullptr);
    move_all(&list2, &section_working_list, nullptr);
    move_all(&context->created_objects, &section_working_list, &context->to_plane);
    // Must come after SectionDrawAttributes has read the contour width from this same default.
    scene_state.ent_defaults.line_width = kLineWidthWhileDrawing;
    if (section_working_list.first) {
      show_drawing(&section_working_list);
      const std::string path = SectionDrawingPath(current_scene_path());
      // A failed save gives a message but leaves the result at 3, since the drawing was made and
      // handed on.
      if (!save_list(&section_working_list, path)) msg_show(kNotSavedText, path.c_str(), 1);
    }
  }
  obj_destroy_list(&section_working_list);
  obj_destroy_list(&list1);
  obj_destroy_list(&list2);
  SectionDrawContextFree(context);
  return result;
}

int CmdCutDraft() {
  if (!furn_module_state.furn_state || !furn_module_state.furn_state->link) {
    msg_show(TXT_ID_BARE, field(kNoCatalogueText, 0).c_str(), 0);
    return 0;
  }
  section_draw_settings = SectionDrawSettings{};
  // The guard must copy the state before apply overrides it; its destructor then covers the early
  // returns below as well.
  const DrawStateGuard state;
  DrawStateGuard::apply(section_draw_settings);
  // Noted before the picks and put back after the drawing, so the temporary objects do not leave
  // the scene or its title marked as modified.
  const std::int32_t changed = app_state.scene_changed;
  ENT_HEADER* product = nullptr;
  int r = pick_product(&product);
  if (r != 3) return r;
  SectionDrawContext context;
  // A failed Init needs no Free here, as it has released what it took. A cancelled view prompt
  // does need one, and after SectionDrawProduct the context is already released.
  if (!SectionDrawContextInit(&context)) return 0;
  D_POINT point{}, direction{};
  r = ask_view(&point, &direction);
  if (r != 3) {
    SectionDrawContextFree(&context);
    return r;
  }
  r = SectionDrawProduct(&context, product, point, direction);
  app_state.scene_changed = changed;
  title_mark_modified(changed);
  return r;
}

namespace {

// The temporary object list window: the drawing (in its plane, z 0) seen from
// above as the one image of the view image list.
void section_list_window(ENT_LIST* objects, const char* caption) {
  CViewImageList list;
  view_image_list_create(&list, 0, 0, 0, 0);
  view_image_list_add(&list, objects, 0, nullptr, 1, 0, caption, 0, nullptr, VIEW_IMAGE_PLAIN);
  view_image_list_show(&list, caption, 0, nullptr);
  view_image_list_free(&list);
}

}  // namespace

// Fills the list window slot alone. The other section slots used in this file are tested before
// their calls, so they may stay empty.
void section_command_install() {
  cmd_set_handler(SECTION_DRAW_COMMAND, &CmdCutDraft);
  furn_elem_seams.section.list_window = &section_list_window;
}
