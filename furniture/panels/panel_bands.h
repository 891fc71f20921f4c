// Edge bands of panels: the band treatments' routines of the panel build.
// Before the sheet is extruded the outline is taken in on every element that
// carries a band by what of the band's section stands out of the edge, and
// each band becomes its own body: the strip between the element and its
// offset, as high as the panel, tagged with its length and its band ids
// (material, colour) for the group's naming and colours.
//
// Failures: an offset that gives no outline or several shows the band
// message and leaves the outline and its bodies as they were; a band body
// that cannot be made is left out.
#pragma once

#include <cstdint>

struct CONTOUR;
struct PNL_WORK;

// The band treatment on the outline element of this code (item + 1000 x
// side) and how far it stands out of the edge; 0 without one.
std::int32_t panel_band_on_element(const PNL_WORK* w, std::int32_t code, double* top);

// The build's first phase (body class 2, phase 1): the offset and the band
// bodies, prepended to the record's attached objects. 0: nothing changed.
int band_offset(void* work, void* outline, void* corners, int mode);
// The second phase (body classes 1 and 2, phase 2): a 12-byte record left by
// the first phase is taken and the buffer emptied; 0 without one.
int band_bodies_apply(void* work, void* body, void* corners, int mode);

// Fills the band slots of the panel build's body classes.
void panel_bands_install();
void panel_bands_uninstall();
