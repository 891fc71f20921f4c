// Panels built from the parameter set of the parametric object being computed:
// the macro names the module serves itself instead of running a file, the
// panel plate with its edge angles, kerfs and slots, and the panel's face
// materials and edge-band lengths.
//
// Every message goes out as text 13001 with the formatted text. A missing
// parameter ends a build; a kerf or slot that cannot be made is left out.
#pragma once

#include <string>

struct ENT_HEADER;
struct OMOD_WALK;
struct TObjPanelMaterial;

// "r_panNew.mac", "Otdelka" and "Polyline" (any letter case) run natively and
// give their result (3 done, 0 failed); any other name gives 2 so that the
// engine runs the macro file.
int RunMacroNativeHook(const char* name);

// The panel of the current parameter set added to the scene: 3, or 0 after
// its message with nothing added.
int BuildPanelFromParams();

// The edge-band lengths and the face materials of a new panel (a Panel
// object or a panel group): 1, 0 without an object.
int ApplyPanelMaterials(ENT_HEADER* panel, const TObjPanelMaterial* record);
// A Panel object's outline lengths summed by face into "Facer_B" (face 7),
// "Facer_C" (3), "Facer_D" (1, 2, 8) and "Facer_E" (4, 5, 6) on its body
// (the member tagged as the panel's part), each only where defined. 1 when
// the attributes were set.
int SetPanelFacerLengths(ENT_HEADER* object);
// Walk visitor: the bodies of a panel take the record's looks (user[0] the
// TObjPanelMaterial, user[1] the EXT_WORK lent for the walk).
int PanelFaceMaterialWalk(ENT_HEADER* node, OMOD_WALK* walk);

// Slot 49 of the core hooks (the engine asks it before running a macro file)
// and slot 54 (a panel body the engine built from a draft gets its materials).
void param_panel_install();
void param_panel_uninstall();
