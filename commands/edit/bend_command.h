// The command bend: picked objects bent round the circle through three
// points by the angle the user drags, through the conversion walk.
#pragma once

struct ARC_RECORD;

// The angle last given (radians), kept between runs.
extern double bend_angle;

int cmd_bend();
// The arc of the record drawn as a polyline in the current view.
int arc_preview_draw(const ARC_RECORD* arc, const double centre[3]);
void bend_set_handlers();
