// The edge band bodies of a built panel as the model database reads them:
// each body tagged 404 carries its length and band ids (material, colour);
// its treatment is the section body named after those ids, its width and the
// panel's thickness, whose joint record holds the band's height coefficient,
// shift and flags.
#pragma once

#include <cstdint>
#include <vector>

struct ENT_HEADER;
struct MAT4;

// The band body's treatment id (the one of its band ids for the panel's
// thickness, the body's height in the panel frame given), its length, and
// the width of its strip: how far the band stands out of the edge. 0 for an
// object that is no band body, or whose treatment is gone.
int PanelBandStrip(const ENT_HEADER* band, const MAT4* panel_frame, std::int32_t* work_id, double* length,
                   double* width);
// A band treatment's definition: its material id, and the 28-byte block of
// CoeffH, ShiftH (doubles), material id, colour id (32-bit) and flags
// (unsigned 32-bit). 0 for a treatment that is not a band's.
int PanelBandDefinition(std::int32_t work_id, std::int32_t* material_id, std::vector<std::uint8_t>* data);
