// How the bodies of two object trees lie to one another: every body of the
// first (Inserts' contents passed over) tested against every body of the
// second by the solid operations' touch test.
#pragma once

struct ENT_HEADER;

// *relation: 0 no pair touches, 2 some touch, 3 some penetrate (one inside
// the other counts); the search ends at the first 3. 1 when every test ran;
// 0 (relation 0) when a test failed or either tree is missing.
int obj_tree_find_pair(ENT_HEADER* a, ENT_HEADER* b, int* relation);

// Fills the application's body-test slots of the macro object references:
// the pair test above and the point-in-body test.
void scene_pair_install();
