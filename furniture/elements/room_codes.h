// Small code tables of the room elements and the report runner's template
// loading (CRunFR::LoadTemplate, declared with the runner in
// furniture/reports/run_fr.h).
#pragma once

// The field of text 29104 that a room element's dialog title takes after
// the window's own text: 101 wall 0, 103 1, 106 2, 109 3, 111 4, 113 5,
// any other 6.
int RoomElementTitleField(int code);
// The standard settings record of the element's kind (callers clamp the
// code to 101..116): 103..105 0, 109 and 110 2, 111 and 112 3, 113 4, any
// other 1.
int RoomElementStandardIndex(int code);
