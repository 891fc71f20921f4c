/*
 * Loads and registers the frame's fixed interface resources: fonts, cursors, bitmaps with their
 * menu images, menus, panels, dock entries and status fields. The last function hooks the loaders,
 * the registration and the release into frame_seams, through which the rest of the frame reaches
 * them. Handles are kept in bars_state, where the other bars pick them up. Bitmaps must be loaded
 * before their images are registered, and the window kinds must already be listed when the panels
 * are docked, because kinds are found by position.
 */
#include "frame/bars/named_resources.h"
#include "frame/bars/bars_state.h"
#include "frame/report_preview.h"

#include <cstring>
#include <iterator>

#include "frame/bars/bar_windows.h"
#include "frame/bars/command_panel.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/bars/owner_menus.h"
#include "frame/bars/service_panel.h"
#include "frame/bars/status_bar.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/resources.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"


// A name's position is also its index in named_resources.bitmaps, so the order and
// NAMED_BITMAP_COUNT must stay in step with that array.
const char* const named_bitmap_names[NAMED_BITMAP_COUNT] = {
    "ForOwnDr", "FileBtns", "EditBtns", "ViewBtns", "ViewLD",  "ForLook", "OptBtns",  "WnHlBtns",
    "MedtBtns", "StdGlips", "Snaps",    "Lines",    "Probas",  "Edit_Bo", "Primitiv", "Cinema",
    "Graphix",  "RPreview", "GrdBm",    "LookBtns", "SelVPBtns", "TemplateBtns"};

// The order matters: the handles are stored by the same index, and ui_load_fonts_cursors takes
// entry 8 as the splitter cursor.
const char* const named_cursor_names[NAMED_CURSOR_COUNT] = {
    "PanCur",  "ZoomCur",  "TBTCur",   "TBBCur",   "TBLCur",  "TBRCur", "PointCur",
    "HWideCur", "VWideCur", "ViewRot", "GridSort", "CamPan", "CamMove", "Cross"};

// The null at index 4 keeps its place so that the later names keep their indexes; its handle is
// stored as null.
const char* const named_edge_cursor_names[NAMED_EDGE_CURSORS] = {
    "MswRB", "MswBottom", "MswLB", "MswRight", nullptr, "MswLeft", "MswRT", "MswTop", "MswLT"};

namespace {

// Listed in the order of the context menu indexes, since entry i fills context_menus[i].
constexpr const char* kContextMenus[CTX_COUNT] = {"ToolBarMenu", "CmdPanelMenu", "PanelMenu", "AddMenuPanelMenu"};

// One image registration: a menu id, its bitmap, its image and second image
// (-1 none). Runs of ids with runs of images are written out as rows of their own.
struct NamedImageRow {
  // Must be spelled as in named_bitmap_names; any other name resolves to image list 0.
  const char* bitmap;
  std::int32_t menu_id;
  std::int16_t image, image2;
};

// Several ids may share an image: 2001 and 1517 both take images 12 and 13 of "FileBtns". These
// rows are registered first, then the "Probas" runs, then kImagesAfterRuns.
constexpr NamedImageRow kImages[] = {
    {"FileBtns", 2033, 0, 1},   {"FileBtns", 2002, 2, 3},   {"FileBtns", 2133, 4, 5},   {"FileBtns", 2152, 6, 7},
    {"FileBtns", 2097, 8, 9},   {"FileBtns", 2134, 10, 11}, {"FileBtns", 2001, 12, 13}, {"FileBtns", 2087, 14, 15},
    {"FileBtns", 2178, 16, 17}, {"FileBtns", 2179, 18, 19}, {"FileBtns", 2172, 20, 21}, {"FileBtns", 2173, 22, 23},
    {"FileBtns", 2000, 24, 25}, {"FileBtns", 1517, 12, 13}, {"FileBtns", 1557, 6, -1},  {"FileBtns", 1558, 8, -1},
    {"FileBtns", 1571, 3, -1},  {"FileBtns", 1572, 4, -1},  {"FileBtns", 1650, 0, -1},  {"FileBtns", 1651, 3, -1},
    {"FileBtns", 1652, 4, -1},  {"FileBtns", 1653, 9, -1},  {"FileBtns", 1654, 5, -1},  {"FileBtns", 1655, 6, -1},
    {"FileBtns", 1656, 7, -1},  {"FileBtns", 1657, 17, -1}, {"FileBtns", 1300, 16, -1},
    {"EditBtns", 2037, 0, -1},  {"EditBtns", 2038, 1, -1},  {"EditBtns", 2032, 2, -1},  {"EditBtns", 2255, 2, -1},
    {"EditBtns", 1501, 2, -1},  {"EditBtns", 1648, 0, -1},  {"EditBtns", 1649, 1, -1},  {"EditBtns", 1659, 3, -1},
    {"EditBtns", 1643, 4, -1},  {"EditBtns", 1647, 5, -1},  {"EditBtns", 1645, 2, -1},  {"EditBtns", 1658, 6, -1},
    {"ViewBtns", 2174, 0, 28},  {"ViewBtns", 2176, 29, 30}, {"ViewBtns", 2175, 1, 1},   {"ViewBtns", 2305, 1, 1},
    {"ViewBtns", 2034, 2, 2},   {"ViewBtns", 2304, 2, 2},   {"ViewBtns", 2018, 3, 32},  {"ViewBtns", 2020, 4, -1},
    {"ViewBtns", 2019, 5, -1},  {"ViewBtns", 1307, 6, -1},  {"ViewBtns", 2016, 7, 31},  {"ViewBtns", 2015, 8, -1},
    {"ViewBtns", 2204, 9, -1},  {"ViewBtns", 2047, 10, 39}, {"ViewBtns", 2041, 11, 33}, {"ViewBtns", 2044, 12, 36},
    {"ViewBtns", 2042, 13, 34}, {"ViewBtns", 2045, 14, 37}, {"ViewBtns", 2043, 15, 35}, {"ViewBtns", 2046, 16, 38},
    {"ViewBtns", 1314, 17, -1}, {"ViewBtns", 1309, 18, -1}, {"ViewBtns", 1308, 19, -1}, {"ViewBtns", 1315, 25, -1},
    {"ViewBtns", 2330, 26, 40}, {"ViewBtns", 2350, 27, 41}, {"ViewBtns", 1569, 4, -1},  {"ViewBtns", 1570, 5, -1},
    {"ViewLD", 1305, 0, -1},    {"ViewLD", 1306, 1, -1},
    {"ForLook", 1317, 0, -1},   {"ForLook", 2027, 0, -1},   {"ForLook", 1318, 1, -1},   {"ForLook", 2187, 2, -1},
    {"ForLook", 2208, 3, -1},
    {"OptBtns", 2199, 1, -1},   {"OptBtns", 2064, 3, -1},
    {"WnHlBtns", 2221, 0, -1},  {"WnHlBtns", 1009, 18, -1}, {"WnHlBtns", 1205, 18, -1}, {"WnHlBtns", 1321, 1, 19},
    {"WnHlBtns", 1320, 2, 20},  {"WnHlBtns", 1322, 3, 21},  {"WnHlBtns", 1325, 4, -1},  {"WnHlBtns", 1324, 5, -1},
    {"WnHlBtns", 1326, 6, -1},  {"WnHlBtns", 1331, 8, -1},  {"WnHlBtns", 1330, 11, -1}, {"WnHlBtns", 1332, 12, -1},
    {"WnHlBtns", 1336, 13, -1}, {"WnHlBtns", 1334, 16, -1}, {"WnHlBtns", 1335, 17, -1},
    {"LookBtns", 2310, 8, -1},  {"LookBtns", 1319, 11, 12}, {"LookBtns", 2308, 21, 22}, {"LookBtns", 2060, 17, 18},
    {"LookBtns", 2250, 19, 20}, {"LookBtns", 2325, 13, 14}, {"LookBtns", 2328, 15, 16}, {"LookBtns", 2319, 9, -1},
    {"LookBtns", 2320, 5, -1},  {"LookBtns", 2321, 6, -1},
    {"TemplateBtns", 1204, 0, -1},
    {"MedtBtns", 1340, 8, -1},  {"MedtBtns", 1341, 5, -1},  {"MedtBtns", 1342, 13, -1}, {"MedtBtns", 1503, 0, -1},
    {"MedtBtns", 1504, 1, -1},  {"MedtBtns", 1505, 2, -1},  {"MedtBtns", 1506, 3, -1},  {"MedtBtns", 1502, 4, -1},
    {"MedtBtns", 1512, 12, -1}, {"MedtBtns", 1511, 11, -1}, {"MedtBtns", 1513, 10, -1},
    {"StdGlips", 1519, 4, -1},  {"StdGlips", 1559, 4, -1},
    {"Lines", 2003, 0, 1},      {"Lines", 2004, 2, 3},      {"Lines", 2079, 4, 5},      {"Lines", 2005, 6, 7},
    {"Lines", 2073, 8, 9},      {"Lines", 2190, 12, 13},    {"Lines", 2307, 10, 11},
    {"Snaps", 1370, 13, -1},
};
// "Probas" ids 1290..1299 and 1280..1289 take images 0..9 in turn.
constexpr NamedImageRow kImagesAfterRuns[] = {
    {"Probas", 1378, 10, -1},   {"Probas", 1379, 10, -1},   {"Probas", 1382, 11, -1},
    {"Primitiv", 2143, 0, 1},   {"Primitiv", 2157, 3, 2},   {"Primitiv", 2006, 5, 4},   {"Primitiv", 2007, 7, 6},
    {"Primitiv", 2008, 9, 8},   {"Primitiv", 2009, 11, 10}, {"Primitiv", 2070, 13, 12}, {"Primitiv", 2160, 15, 14},
    {"Primitiv", 2161, 17, 16}, {"Primitiv", 2166, 19, 18}, {"Primitiv", 2168, 21, 20},
    {"Cinema", 2074, 1, 0},     {"Cinema", 2075, 3, 2},     {"Cinema", 2076, 5, 4},     {"Cinema", 2077, 7, 6},
    {"Cinema", 2340, 9, 8},
    {"Edit_Bo", 2052, 7, 8},    {"Edit_Bo", 2053, 9, 10},   {"Edit_Bo", 2051, 5, 6},
    {"Graphix", 2193, 0, 1},    {"Graphix", 2194, 2, 3},    {"Graphix", 2195, 4, 5},    {"Graphix", 2196, 6, 7},
    {"Graphix", 2188, 10, 11},  {"Graphix", 2158, 8, 9},
    {"RPreview", 1550, 3, -1},  {"RPreview", 1551, 6, -1},  {"RPreview", 1552, 5, -1},  {"RPreview", 1553, 4, -1},
    {"RPreview", 1554, 1, -1},  {"RPreview", 1555, 0, -1},  {"RPreview", 1556, 2, -1},
};
// The 20 stands for the two "Probas" runs of ten, which ui_load_bitmaps generates in a loop.
// Adding or removing a row without changing NAMED_IMAGE_REGISTRATIONS stops the build.
static_assert(std::size(kImages) + 20 + std::size(kImagesAfterRuns) == NAMED_IMAGE_REGISTRATIONS);

void named_register_image(const NamedImageRow& row) {
  const std::int32_t list = named_bitmap(row.bitmap);
  // A missing second image is passed as list 0 and image 0, not as -1. The row for 1557 therefore
  // gives image 6 and the pair 0, 0, while the row for 2033 gives images 0 and 1 from the same
  // list.
  menucmd_register_images(row.menu_id, list, row.image, row.image2 < 0 ? 0 : list, row.image2 < 0 ? 0 : row.image2);
  // Counts the calls made, whatever menucmd_register_images did with them.
  ++bars_state.named_resources.images_registered;
}

// Returns null when the library lacks the cursor or its data is too short to hold the hot spot.
plat::CursorHandle named_load_cursor(const char* name) {
  const void* data = nullptr;
  int length = 0;
  if (!res_find(res_language_module(), name, LANG_RES_CURSOR, &data, &length) || length < 4) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The data starts with the hot spot as two 16-bit words, low byte first, and the image follows.
  // Bytes 16, 0, 8, 0 put the hot spot at (16, 8).
  const int hot_x = bytes[0] | (bytes[1] << 8), hot_y = bytes[2] | (bytes[3] << 8);
  return plat::ui().create_cursor(bytes + 4, length - 4, hot_x, hot_y);
}

// Makes a new font that the caller owns: ui_free_named_resources deletes both bold copies. Null
// when the source font cannot be described.
plat::FontHandle named_bold_copy(plat::FontHandle font) {
  plat::LogFont description{};
  if (!plat::ui().font_description(font, description)) return nullptr;
  description.weight = 700;
  return plat::ui().create_font(description);
}

// Positions count from 1. A list shorter than the position, or no list at all, gives 0.
std::int32_t named_kind_at(int position) {
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  std::int32_t index = kinds ? kinds->first : 0;
  for (int n = 1; index && n < position; ++n) index = panel_rec<WINDOW_KIND>(index)->next;
  return index;
}

}  // namespace

// Gives the image list stored by ui_load_bitmaps, so it is of use only after the bitmaps are
// loaded; 0 for an unknown name.
std::int32_t named_bitmap(const char* name) {
  for (int i = 0; i < NAMED_BITMAP_COUNT; ++i)
    if (std::strcmp(named_bitmap_names[i], name) == 0) return bars_state.named_resources.bitmaps[i];
  return 0;
}

plat::LogFont ui_small_font_description() {
  plat::LogFont font{};
  // A negative height asks for the height of the characters themselves, without the internal
  // leading.
  font.height = -9;
  font.weight = 500;
  font.char_set = plat::RUSSIAN_CHARSET;
  font.out_precision = 1;   // string precision
  font.clip_precision = 2;  // stroke precision
  font.quality = 1;         // draft
  font.pitch_and_family = 34;  // variable pitch, Swiss
  // Copying one byte less than the field keeps the terminating zero that the empty initialisation
  // put there.
  std::strncpy(font.face_name, "Small Fonts", sizeof font.face_name - 1);
  return font;
}

void ui_make_small_font() {
  bars_state.named_resources.small_font_description = ui_small_font_description();
  // The previous font is deleted first, so repeated calls do not pile up fonts.
  if (bars_state.named_resources.small_font) plat::ui().delete_font(bars_state.named_resources.small_font);
  bars_state.named_resources.small_font = plat::ui().create_font(bars_state.named_resources.small_font_description);
}

// May be called again: the menu, message and bold fonts and the context menus are made only where
// their slot is empty, while the small font and the cursors are made anew each time.
void ui_load_fonts_cursors() {
  NAMED_RESOURCES& r = bars_state.named_resources;
  r.program_font = plat::ui().dialog_font();
  r.fixed_font = nullptr;
  // The menu font is the system's; the message font is made only once.
  if (!r.menu_font) {
    // The bold copy is made under the same test as the menu font, so both are renewed together or
    // not at all.
    r.menu_font = plat::ui().dialog_font();
    r.menu_bold_font = named_bold_copy(r.menu_font);
  }
  if (!r.message_font) r.message_font = plat::ui().message_font();
  // Needs program_font, which is set at the top of the function.
  if (!r.program_bold_font) r.program_bold_font = named_bold_copy(r.program_font);
  ui_make_small_font();
  // Only empty slots are filled, so a menu loaded earlier keeps its handle.
  for (int i = 0; i < CTX_COUNT; ++i)
    if (!bars_state.bar_resources.context_menus[i])
      bars_state.bar_resources.context_menus[i] = menu_load(res_language_module(), kContextMenus[i]);
  r.wait_cursor = plat::ui().wait_cursor();
  // A cursor the library lacks stays empty; the others still load.
  for (int i = 0; i < NAMED_CURSOR_COUNT; ++i) r.cursors[i] = named_load_cursor(named_cursor_names[i]);
  for (int i = 0; i < NAMED_EDGE_CURSORS; ++i)
    r.edge_cursors[i] = named_edge_cursor_names[i] ? named_load_cursor(named_edge_cursor_names[i]) : nullptr;
  // Copied after the cursor loop has filled the slot; if the library lacks this cursor, the
  // splitter's is null too.
  bars_state.bar_resources.splitter_cursor = r.cursors[8];  // "VWideCur"
}

void ui_load_bitmaps() {
  // All bitmaps go in before the first image row, because named_register_image looks their lists
  // up by name.
  for (int i = 0; i < NAMED_BITMAP_COUNT; ++i)
    bars_state.named_resources.bitmaps[i] = panel_add_image(res_language_module(), named_bitmap_names[i]);
  // Reset so that a reload counts from 0 again and ends at NAMED_IMAGE_REGISTRATIONS.
  bars_state.named_resources.images_registered = 0;
  for (const NamedImageRow& row : kImages) named_register_image(row);
  // Both runs use the same ten images: ids 1293 and 1283 each get image 3.
  for (std::int32_t first : {1290, 1280})
    for (std::int16_t n = 0; n < 10; ++n) named_register_image({"Probas", first + n, n, -1});
  for (const NamedImageRow& row : kImagesAfterRuns) named_register_image(row);
}

// Goes from menus to panels to dock entries and status fields, as the later steps use the panel
// handles that the earlier ones return.
void ui_register_named_resources() {
  static constexpr struct {
    const char* name;
    int text;
  } kMenus[] = {{"SceneMenu", 6033},       {"SceneFileMenu", 6106},  {"SceneEditMenu", 6102},
                {"SceneViewMenu", 6103},   {"SceneObjMenu", 6099},   {"SceneOptionsMenu", 6104},
                {"SceneToolsMenu", 6105},  {"StdWindowMenu", 6034},  {"StdHelpMenu", 6035},
                {"StdViewMenu", 6059},     {"MenuEditorMenu", 6060}, {"TextEditorMenu", 6124},
                {"PrePrintMenu", 6114}};
  for (const auto& m : kMenus) ui_register_menu(m.name, m.text);
  static constexpr const char* kUserMenus[] = {
      "UserScene",           "UserSceneFile",          "UserSceneEdit",          "UserSceneView",
      "UserSceneObjects",    "UserSceneObjectsCreate", "UserSceneObjectsStruct", "UserSceneObjectsEdit",
      "UserSceneObjectsVisual", "UserSceneObjectsInfo", "UserSceneObjectsAttr",  "UserSceneObjectsLib",
      "UserSceneOptions",    "UserSceneTools",         "UserWindow",             "UserHelp"};
  // The text numbers run on with the list, from 6180 for "UserScene" to 6195 for "UserHelp". The
  // number advances whether or not a menu was registered, so a name inserted in the middle would
  // shift all those after it.
  int text = 6180;
  for (const char* name : kUserMenus) ui_register_menu_optional(name, text++);

  NAMED_RESOURCES& r = bars_state.named_resources;
  r.command_panel = ui_register_handler_panel(1, 3840, &cmdpanel_handler);
  r.status_panel = ui_register_handler_panel(65, 964, &status_panel_proc);
  r.service_panel = ui_register_handler_panel(3, 3890, &servpanel_handler);
  // Each bar keeps its own copy of its panel handle, beside the one in named_resources.
  bars_state.cmdpanel.panel = r.command_panel;
  bars_state.status_bar.panel = r.status_panel;
  bars_state.servpanel.panel = r.service_panel;
  r.menu_subpanel = ui_register_subpanel(4, &subpan_handler);
  // When the registration gives 0, the service panel keeps its current sub-panel.
  if (r.menu_subpanel) bars_state.servpanel.current = r.menu_subpanel;

  static constexpr struct {
    const char* name;
    int text;
  } kItemPanels[] = {{"SceneFile6", 6015},     {"SceneEdit6", 6307},      {"SceneView6", 6308},
                     {"SceneColouring", 13951}, {"SceneSimpleObjects", 6100}, {"MenuEditorPanel", 6016},
                     {"TextEditorPanel", 6125}, {"HelpTools", 6101},       {"RerPreviewPanel", 6111}};
  // Handles are stored in the order of kItemPanels, and the dock entries below pick them by index,
  // so reordering that table means changing those indexes.
  std::int32_t item_panels[std::size(kItemPanels)] = {};
  for (std::size_t i = 0; i < std::size(kItemPanels); ++i)
    item_panels[i] = ui_register_item_panel(kItemPanels[i].name, kItemPanels[i].name, kItemPanels[i].text, 720, 0);

  // The kinds are known here by position only: scene, menu editor, text editor and preview must be
  // the first four of the list, in this order. A missing one comes out as 0.
  const std::int32_t scene = named_kind_at(1), menu_editor = named_kind_at(2), text_editor = named_kind_at(3), preview = named_kind_at(4);
  // Only the scene passes a second menu name; the other kinds have null there.
  ui_set_kind_texts(scene, "SceneMenu", "SceneObjMenu");
  ui_set_kind_texts(menu_editor, "MenuEditorMenu", nullptr);
  ui_set_kind_texts(text_editor, "TextEditorMenu", nullptr);
  ui_set_kind_texts(preview, "PrePrintMenu", nullptr);

  // The first four item panels, "SceneFile6" to "SceneColouring", share place 0, and
  // "SceneSimpleObjects" goes to place 2. The status panel is docked in all four kinds, the
  // service and command panels only in the scene.
  for (int i = 0; i < 4; ++i) ui_register_dock_entry(scene, item_panels[i], 0);
  ui_register_dock_entry(scene, item_panels[4], 2);
  ui_register_dock_entry(scene, r.service_panel, 3);
  ui_register_dock_entry(scene, r.status_panel, 1);
  ui_register_dock_entry(scene, r.command_panel, 1);
  ui_register_dock_entry(menu_editor, item_panels[5], 0);
  ui_register_dock_entry(menu_editor, r.status_panel, 1);
  ui_register_dock_entry(text_editor, item_panels[6], 0);
  ui_register_dock_entry(text_editor, r.status_panel, 1);
  ui_register_dock_entry(preview, item_panels[8], 0);
  ui_register_dock_entry(preview, r.status_panel, 1);

  // Each call adds one status field to a kind and names the function that serves it. The scene has
  // six fields, the text editor two, and the menu editor and preview one each.
  ui_register_kind_extra(scene, 70, 0, 0, 6024, &status_item_duration);
  ui_register_kind_extra(scene, 100, 2199, 0, 6025, &status_item_colour);
  ui_register_kind_extra(scene, 38, 2252, 0, 5014, &status_item_scale2);
  ui_register_kind_extra(scene, 38, 2226, 0, 5009, &status_item_scale1);
  ui_register_kind_extra(scene, 28, 2200, 0, 6026, &status_item_weight);
  ui_register_kind_extra(scene, 100, 2221, 0, 5008, &status_item_layer);
  // The menu editor's field is drawn by its own window.
  ui_register_kind_extra(menu_editor, 50, 0, 0, 0, nullptr);
  ui_register_kind_extra(text_editor, 100, 0, 0, 0, &status_item_editor_place);
  ui_register_kind_extra(text_editor, 40, 0, 0, 0, &status_item_editor_mode);
  ui_register_kind_extra(preview, 120, 0, 0, 0, &report_preview_status_item);
}

void ui_free_named_resources() {
  NAMED_RESOURCES& r = bars_state.named_resources;
  // Only fonts created here are deleted. Clearing each handle matters, as the loader would
  // otherwise take a deleted bold font for a usable one.
  for (plat::FontHandle* font : {&r.menu_bold_font, &r.program_bold_font, &r.small_font})
    if (*font) plat::ui().delete_font(*font), *font = nullptr;
  // The cleared slots let a later load fill the context menus again.
  for (HMENU& menu : bars_state.bar_resources.context_menus) menu_destroy(menu), menu = nullptr;
  // These two came from the interface layer and are only forgotten, not deleted. The menu font
  // must be cleared along with its bold copy, since the loader tests the menu font alone before
  // making both.
  r.menu_font = r.message_font = nullptr;
}

// Has to run before the frame calls any of these through frame_seams. The last three entries link
// the menu marks, the status text and the command panel's relayout rather than resources.
void named_resources_install_seams() {
  frame_seams.resources.fonts_cursors_load = &ui_load_fonts_cursors;
  frame_seams.resources.bitmaps_load = &ui_load_bitmaps;
  frame_seams.resources.named_register = &ui_register_named_resources;
  frame_seams.resources.named_free = &ui_free_named_resources;
  frame_seams.menus.mark_current = &menu_mark_current;
  frame_seams.panels.status_text_show = &status_show_text;
  frame_seams.menuid.gl_panel_relayout = &cmdpanel_relayout_shown;
}
