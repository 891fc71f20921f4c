// The command projection: curves of the scene projected onto a plane along
// a direction, the projections added beside the sources or replacing them,
// in one undo step.
#pragma once

// 1: the sources are replaced; 0 (at start): they stay.
extern int projection_replace;

int cmd_projection();
void projection_set_handlers();
