// Panels in the scene edited through the current panel description: built
// again from it and swapped in (one undo step, 7070), edited in the property
// sheet on a preview copy, edited value by value from the command line, and
// the command "OBPanel" that offers these.
#pragma once

#include "furniture/panels/panel_desc.h"

struct ENT_HEADER;

// Builds the description's panel. An empty slot takes the new object; an
// existing one hands over its fittings, attributes, colour and layer and is
// replaced (and destroyed), the description read back from the new one. A
// failure keeps the old object, reads the description back from it and says
// 29494 field 1. 1 built, 0 not.
int PanelDescBuildBody(PanelDesc* d, ENT_HEADER** slot, int report);
// The scene's panel built again from CurPanelDesc in its place, one undo
// step (7070): 3, or 0 with the old panel kept (and redrawn).
int PanelRebuild(ENT_HEADER* object);
// The property sheet (a slot of the element seams) on a preview copy of the
// panel; its answer 2 edits the shape item it names in the figure editor and
// opens the sheet again. 1 accepted, 0 not.
int PanelEditInDialog(ENT_HEADER* object, PanelDesc* d, int start_page, std::int32_t* item);
// A shape item edited in the figure editor in restricted mode: the outline
// (item 0 or the outline item) in the panel's frame, another item in its own
// frame on the panel. The figure it gives back becomes a free contour in the
// item's place (the outline: the free outline) and the preview is built
// again. 3 replaced, else the editor's status (0 for an unknown item).
int PanelEditShapeItem(PanelDesc* d, ENT_HEADER** preview, std::int32_t item);
// The panel read into CurPanelDesc and edited in the sheet in its own frame;
// rebuilt when accepted.
int PanelEditInDialogOf(ENT_HEADER* object);
// The description's values by step number (1..50; 0 ends with 3); each
// answered step proposes its successor. A cancelled answer ends with its
// status.
int PanelDescPromptEdit(PanelDesc* d);
// The fittings ("FurnType" 040400 or 800400 with "AutoPlace") of the old
// group: those with "AutoPlace" 0 are copied into the new group; any other
// makes the new group's fittings be placed again. 1 when they were placed
// again, else 0.
int PanelCarryOverFittings(ENT_HEADER* old_group, ENT_HEADER* new_group);
// The step after step (the table of the prompts; the description decides
// the branches); 1 after the last.
int PanelDescNextStep(const PanelDesc* d, int step);
// The command 7070 "OBPanel".
int CmdObPanel();
