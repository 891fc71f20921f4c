// End shapes and end models of panel-type elements: a side whose attachment
// carries an extra shape (flag 4) names a catalogue article whose text
// parameters give a contour file, cut into the panel's section at that end,
// and a model file, placed at that end of the built element and given the
// article's look. Failures are silent and leave that end without them.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/elements/elem_desc.h"

struct ENT_HEADER;

// The end contours of sides 0 and 1 added to the panel section. 0 when an
// attached article has no contour file or the section refuses a contour.
int ElemAddEndShapes(ElemDesc* d);
// Removes the section's items whose class equals `cls` (match 1) or differs
// from it (match 0). 1.
int SectionRemoveItems(PNL_WORK* section, int match, std::int32_t cls);
// How many items the same choice selects.
int SectionCountItems(const PNL_WORK* section, int match, std::int32_t cls);
// The end models of sides 0 and 1 loaded, given their looks, placed at
// their ends, cut to the panel's outline and attached. 1 when both sides
// were handled, 0 at the first failure (its model destroyed).
int ElemAttachEndModels(ENT_HEADER* element);
// The look number resolved by the material library, applied to every face.
int ObjApplyLook(ENT_HEADER* object, std::int32_t look);
// The article's end contour file ("S2") and end model file ("S3"); 1 when it has one.
int ArticleTextS2(std::int32_t article, std::string* out);
int ArticleTextS3(std::int32_t article, std::string* out);
// The article an attachment's extra shape names (its last four bytes).
std::int32_t ElemAttachArticle(const ElemAttach& a);
