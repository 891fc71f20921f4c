/*
 * Builds the fixed-size name fields and header records of the cutting file and writes them to a
 * stream, and answers small questions for the cutting exports through dialogs, the scene path and
 * object attributes. A name field is filled first, then copied whole into a zeroed record, which
 * goes out in one write. The dialog functions turn button results into the codes callers expect.
 */
#include "furniture/panels/cut2_services.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/files/bfs_le.h"
#include "furniture/attrs/attr_defs.h"
#include "geom/model/o_attr.h"
#include "platform/files/paths.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "core/msg/txt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/choice_dlg.h"
#include "ui/dialogs/dlgrun.h"

namespace {

// The drawing colour of the header records: black, as the core starts.
constexpr std::uint32_t CUT2_HEADER_COLOUR = 0;

// The title takes bytes 0 to 51 and the unit bytes 104 to 155, so the second name field ends
// exactly at the record's 156 bytes.
CutRecord header(const char* title, const char* unit) {
  CutRecord r{};
  CutName name;
  CutNameSet(&name, title);
  std::copy(name.begin(), name.end(), r.begin());
  // 52..83: sizes and counts, all 0.
  for (int i = 84; i < 88; ++i) r[static_cast<std::size_t>(i)] = 1;
  // Four colour values, at offsets 88, 92, 96 and 100, fill the gap up to the unit field.
  for (int i = 0; i < 4; ++i) sf::image_put(r.data(), static_cast<std::size_t>(88 + 4 * i), CUT2_HEADER_COLOUR);
  CutNameSet(&name, unit);
  std::copy(name.begin(), name.end(), r.begin() + 104);
  return r;
}

}  // namespace

void CutNameClear(CutName* name) {
  (*name)[0] = 0;
  std::memset(name->data() + 1, ' ', CUT_NAME_CHARS);
  (*name)[CUT_NAME_BYTES - 1] = 0;
}

void CutNameSet(CutName* name, const char* text) {
  CutNameClear(name);
  // Null counts as empty text. A 60-character text is cut to 50, so the copy never reaches the
  // terminating 0 in byte 51; a shorter one keeps the spaces behind it.
  const std::size_t n = std::min<std::size_t>(text ? std::strlen(text) : 0, CUT_NAME_CHARS);
  (*name)[0] = static_cast<std::uint8_t>(n);
  if (n) std::memcpy(name->data() + 1, text, n);
}

std::string CutNameGet(const CutName& name) {
  // The length byte is not consulted: the text ends at the first 0 within the 50 characters, then
  // loses its trailing spaces. Spaces that ended the original text are therefore lost too.
  std::string text(reinterpret_cast<const char*>(name.data() + 1), CUT_NAME_CHARS);
  text.resize(std::strlen(text.c_str()));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

CutRecord Cut2MaterialHeader() { return header("CuttingMaterial", "mm."); }
CutRecord Cut2DetailHeader() { return header("CuttingDetail", ""); }

int CutWriteRecord(BFS* stream, const CutRecord& record) {
  return bfs_write(stream, CUT_RECORD_BYTES, record.data());
}
int WriteCut2MaterialHeader(BFS* stream) { return CutWriteRecord(stream, Cut2MaterialHeader()); }
int WriteCut2DetailHeader(BFS* stream) { return CutWriteRecord(stream, Cut2DetailHeader()); }

namespace {

// The context is the caller's 12-byte buffer: it supplies the initial text and is rewritten only
// on OK, so cancelling or closing leaves it as it was.
std::intptr_t order_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  char* order = static_cast<char*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.set_caption(txt_load(29330));
      d.set_text(100, txt_load(29349));
      d.set_text(1, txt_load(17201));
      d.set_text(2, txt_load(17001));
      d.set_text(101, order);
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        // The buffer holds 12 bytes; the order keeps 9 characters.
        const std::string text = d.text(101).substr(0, 9);
        // Clearing all 12 bytes first leaves at least three zeros after the 9 characters, which
        // terminates the text.
        std::memset(order, 0, 12);
        std::memcpy(order, text.data(), text.size());
        d.end(3);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(2);
        return 1;
      }
      return 0;
    }
    case plat::WM_CLOSE:
      d.end(2);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int AskCuttingOrderNumber(char order[12]) {
  const int r = dlg_run_template("CUT_ORDER", plat::ui().main_window(), &order_proc, order, 1);
  // Any result other than 3 counts as cancelled.
  return r == 3 ? 3 : 2;
}

std::string ScenePathBaseName() {
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  if (!info) return std::string();
  // The length is bounded by the array, so a path filling it without a terminating 0 is not read
  // past its end.
  const std::string path(info->path, strnlen(info->path, sizeof info->path));
  return plat::path_without_extension(plat::path_file_name(path));
}

int IsFurnitureUnitObject(const ENT_HEADER* object) {
  if (!object) return 0;
  if (furn_attrs[FA_UnitCode] && obj_get_attr(furn_attrs[FA_UnitCode], object, nullptr)) return 1;
  if (!furn_attrs[FA_ObjType]) return 0;
  // Looking the attribute up first separates an object without it (0) from one whose value cannot
  // be read (1).
  if (obj_attr_find(furn_attrs[FA_ObjType], object) < 0) return 0;
  std::vector<char> value(ATTR_VALUE_MAX + 1);
  if (!obj_get_attr(furn_attrs[FA_ObjType], object, value.data())) return 1;  // there but unreadable
  double v = 0;
  // The value is read as a double: 9 gives 1, 9.5 gives 0.
  std::memcpy(&v, value.data(), sizeof v);
  return v <= 9 ? 1 : 0;
}

int CutExportVariant() {
  switch (choice_dialog_run("CUT2_VARIANT", 29330, 29331, 17201, 17001)) {
    case 1: return 3;
    case 2: return 2;
    default: return 0;
  }
}
