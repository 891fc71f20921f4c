// Two panel elements (kind 1, worktops and the like) meeting at a corner:
// the plain joint cuts each end along the other's edge, the euro joint cuts
// the second panel's edge to a shape the first panel's end fits into.
//
// Each panel keeps its joint code in the number attribute "EuroCut": the
// units digit is its start, the tens digit its end; 0 no euro joint, 1 the
// panel whose end is shaped, 2 the panel that carries the cut-out. A joint
// works on the two codes held in a two-slot record (slot 0 the first panel,
// slot 1 the second) that the caller loads before and stores after.
//
// Points m0..m3 are the crossings of the two panels' front and back edges:
// m0 front x front, m1 first's front x second's back, m2 first's back x
// second's front, m3 back x back (x along the panel, y across it).
#pragma once

#include "furniture/elements/elem_desc.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

extern int euro_cut_slots[2];
void EuroCutLoad(ENT_HEADER* first, ENT_HEADER* second);
// at_start 1 replaces the units digit, 0 the tens digit.
void EuroCutSetDigit(int slot, int digit, int at_start);
int EuroCutStore(int slot, ENT_HEADER* object);

// The four crossings in the first panel's frame; 0 when an edge of one runs
// parallel to an edge of the other.
int CornerCrossings(const ElemDesc* first, const ElemDesc* second, const MAT4* first_place,
                    const MAT4* second_place, D_POINT m[4]);
// Points carried from one panel's frame into another's.
int CornerPointsCarry(const D_POINT in[4], const MAT4* from, const MAT4* to, D_POINT out[4]);

// Shapes one panel's end at the joint: its length or origin shift and the
// corner cuts at that end (type 1 with two legs, or none). side is 1 for the
// first panel, 0 for the second (which sees m1 and m2 exchanged); at_start
// gets 1 when the joint lies at the panel's start. The length is left for the
// caller to add the shift to.
void CornerJointEnd(ElemDesc* d, const D_POINT m[4], int side, double* shift, int* at_start);
// The same for the euro joint; a corner whose leg is within the length
// tolerance is not cut.
void EuroJointEnd(ElemDesc* d, const D_POINT m[4], int side, double* shift, int* at_start);
// Takes the joint code of the slot's panel at that end back to 0 and removes
// the earlier joint's cut-out of that end from the panel's section.
void ClearJointEnd(ElemDesc* d, int slot, int at_start);
// The section's joint cut-out items at that end (keyed 4 at the start, 3 at
// the end).
int JointCutoutKey(int at_start);
int JointCutoutCount(const ElemDesc* d, int at_start);


// The option that makes the euro joint without its cut-out, and the one
// that makes it with.
constexpr int EURO_JOINT_PLAIN = 28646;
constexpr int EURO_JOINT_SHAPED = 28648;
// Joins panel p (the first) and s. 1 with both shaped and their shifts: p
// runs through and s stops at p's edge. Unless the option is the plain one
// (or both meet with the same end), s then reaches r1 into p and the two
// share one joint line: from the inner corner at half the turn, an arc of
// radius r2, then along p's edge r1 inside it. s loses what lies beyond the
// line (code 2 at that end), p gets the recess s fits into (code 1): both
// section cut-outs keyed 4 at a panel's start, 3 at its end, in each
// panel's frame before its shift. 0 after message 13001 when the joint
// cannot be made (the descriptions may be partly changed: the caller then
// builds nothing).
int EuroJoint(ElemDesc* p, ElemDesc* s, const MAT4* p_place, const MAT4* s_place, double* p_shift,
              double* s_shift, int option);
// The same with r1 and r2 given instead of taken from the work options.
int EuroJointSized(ElemDesc* p, ElemDesc* s, const MAT4* p_place, const MAT4* s_place, double* p_shift,
                   double* s_shift, int option, double r1, double r2);

// The euro joint's r1 and r2 from the work options (20 and 10 while the
// options are not loaded).
void EuroJointRadii(double* r1, double* r2);
// The joint option a long-element kind takes when none was chosen yet: the
// work options' switch for panels (kinds 0 and 1) or for kind 5, off giving
// EURO_JOINT_PLAIN and on EURO_JOINT_SHAPED; 0 for other kinds.
int JointDefaultOption(int long_kind);
