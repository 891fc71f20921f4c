// The curve services that layers below reach through app_seams: filled when
// the object tables are built, cleared when they are freed.
#pragma once

void curve_seams_install();
void curve_seams_remove();
