// A panel's parameters unpacked from its group: material, thickness, texture
// direction, outline shape and sizes, placement, bent record, slots, edge
// butts, fixings, face looks, a note and a working copy of its section (the
// body draft). Packed into the group's tag-61 blob, field by field.
//
// A description owns what it holds (its arrays, the note and the draft's
// uses); a shared fill refers to the panel's own section bodies and must not
// outlive the panel. It moves but does not copy. Failures answer 0 silently.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "furniture/panels/draft.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

constexpr std::uint16_t PANEL_BLOB_TAG = 61;
// Byte sizes of the stored records.
constexpr int PANEL_SLOT_BYTES = 61, PANEL_BUTT_BYTES = 65, PANEL_FIXING_BYTES = 32, PANEL_MARK_BYTES = 20;
constexpr int PANEL_BLOB_FIXED = 54;  // L without items and note
constexpr int PANEL_OUTLINE_PARAMS = 288;
constexpr int PANEL_BENT_BYTES = 44;

// Shape kinds.
enum : std::int32_t {
  PANEL_FREE = 1,
  PANEL_RECT = 2,
  PANEL_FOUR_POINTS = 3,
  PANEL_BENT_ARC = 4,
  PANEL_BENT_RUNS = 5,
};

struct PanelSlot {
  std::int32_t item = 0;      // the made slot's item (run time)
  std::int32_t face = 0;      // non-zero: cut from the back face
  std::int32_t position = 0;  // 1, 3, 5, 7 the outline's sides, 9 free
  double across = 0, width = 0, depth = 0, along = 0, length = 0, angle = 0;
  std::uint8_t passes = 0;
  bool operator==(const PanelSlot&) const = default;
};
struct PanelButt {
  std::int32_t body = 0;  // section body id (run time)
  std::int32_t element = 0, part = 0, type = 0;
  double size[3] = {0, 0, 0};
  std::array<std::uint8_t, 24> extra{};
  std::uint8_t option = 0;
  bool operator==(const PanelButt&) const = default;
};
// Fixing flags.
enum : std::int32_t { FIXING_FROM_END = 1, FIXING_OTHER_FACE = 2 };
struct PanelFixing {
  std::int32_t kind = 0;  // 0: dropped when stored
  std::int32_t contour = 0, element = 0, flags = 0;
  double first = 0, second = 0;
  bool operator==(const PanelFixing&) const = default;
};
struct PanelMark {
  std::int32_t first = 0;      // carried unchanged
  std::int32_t reference = 0;  // object whose "N2" gives the look
  std::int32_t face = 0;
  std::int16_t key = 0;
  std::array<std::uint8_t, 2> spare{};
  std::int32_t enabled = 0;
  bool operator==(const PanelMark&) const = default;
};
struct PanelBent {
  std::int32_t shape = 0, axis = 0;  // axis 0: bent along the width
  double chord = 0, rise = 0, run1 = 0, run2 = 0;
  std::int32_t spare = 0;
  bool operator==(const PanelBent&) const = default;
};
// The last 28 bytes of the work area, set by the macro built-in for panel
// parameters (number 14) and read for the bands of bent panels.
struct PanelBandWork {
  double a = 0, b = 0;
  std::int32_t band_id = 0, band_colour = 0, extra = 0;
};

struct PanelDesc {
  std::int32_t material = 0;  // catalogue number ("PriceID")
  std::int32_t material_source = 0;
  std::int32_t colour_mode = 0;  // 2: the panel keeps its own colours
  std::int32_t shape = PANEL_RECT;
  double thickness = 0;
  double direction = 0;  // -1 none, else 0..360
  std::vector<PanelSlot> slots;
  std::vector<PanelButt> butts;
  std::vector<PanelFixing> fixings;
  std::vector<PanelMark> marks;
  bool has_note = false;
  std::string note;
  std::int32_t outline_item = 0;
  std::int32_t outline_kind = 0;
  std::array<std::uint8_t, PANEL_OUTLINE_PARAMS> outline{};
  PanelBandWork band;
  MAT4 placement{};
  PanelBent bent;
  DRAFT section{};

  PanelDesc();
  ~PanelDesc();
  PanelDesc(PanelDesc&& other) noexcept;
  PanelDesc& operator=(PanelDesc&& other) noexcept;
  PanelDesc(const PanelDesc&) = delete;
  PanelDesc& operator=(const PanelDesc&) = delete;

  // The outline's width and height (the first two values of its parameters).
  double width() const;
  double height() const;
  void set_size(double width, double height);
};

// The 288-byte outline parameters read and written as numbers.
double panel_outline_get(const PanelDesc* d, int offset);
void panel_outline_put(PanelDesc* d, int offset, double value);

// Defaults: everything zero, outline 600 by 600, rectangle, empty arrays and
// draft, identity placement. Releases what the description held.
void PanelDescInit(PanelDesc* d);
// The thickness of the description and of its draft.
void PanelDescSetThickness(PanelDesc* d, double thickness);
void PanelDescFree(PanelDesc* d);
// A full copy (its own draft uses); the target's old content is released.
void PanelDescCopy(PanelDesc* to, const PanelDesc& from);
void PanelDescAddFixing(PanelDesc* d, std::int32_t contour, std::int32_t element, std::int32_t kind,
                        std::int32_t flags, double first, double second);

int IsObjBlob61(const ENT_HEADER* object);
ENT_HEADER* FindObjWithBlob61(ENT_HEADER* first);
// Drops the fixings of kind 0, then replaces the object's blob; the old blob
// stays when the new one cannot be made.
int PanelDescToBlob(ENT_HEADER* object, PanelDesc* d);
// Reads the object's tag-61 blob; items are kept only with store_items.
// A failure releases the description (PanelDescFree).
int PanelDescReadBlob61(const ENT_HEADER* object, PanelDesc* d, int store_items);
// The description of a panel group: blob, Panel member's section (shared: no
// uses of its own), "PanDir", outline, bent record and placement.
int PanelDescFromObject(ENT_HEADER* object, PanelDesc* d, int shared);

// The bend record of a panel's working record: the 44 bytes its treatment of
// kind 100 carries; 1 or 0.
int PanelBendRecord(DRAFT* work, PanelBent* out);

// The current panel of the panel commands and dialogs.
extern PanelDesc CurPanelDesc;

// Fills the module frame's panel slots (the tag-61 check, the current panel's
// release); uninstall empties them.
void panel_desc_install();
void panel_desc_uninstall();
