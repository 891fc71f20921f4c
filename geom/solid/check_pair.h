// The self-intersection check of a closed faceted body on the solid
// operations' flat faces: the body is both operands. Every piece is
// intersected with itself and with each piece whose box meets it; the faces
// of one pair that may meet without a fault are passed over (the same face, a
// lower-numbered one and one sharing an edge within a piece; faces whose
// edges coincide across the border of two pieces; faces in parallel planes).
// Every overlap longer than the length tolerance goes into both its faces.
//
// The repair cuts each face along its overlaps and keeps the parts that bound
// the body's union: a part is kept when the body winds round a point just
// behind it and not round a point just in front of it (of parts lying on one
// another facing the same way, the first face's). Faces nothing cut take the
// decision of the faces they hang together with across uncut edges.
//
// Failures answer 0 with the reason shown: a broken ring (1001), a link to a
// piece missing from the id index (13004 "no_index"), a face that could not
// be cut (13004), no decision possible at all (13511, a warning) or for some
// faces (13512). All at the working length tolerance; main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "geom/solid/bool_classify.h"
#include "geom/solid/bool_section.h"

struct CHECK_BORDER {
  D_POINT p0, p1;
  std::int16_t piece;  // the id of the piece the other side continues in
};

// One face of the checked body.
struct CHECK_FACE {
  BOOL_FACE face;
  std::int32_t piece;                  // its piece in CHECK_BODY::pieces
  std::int16_t number;                 // its face number in the piece record
  std::vector<std::int16_t> adjacent;  // faces of the same piece sharing an edge with it
  std::vector<CHECK_BORDER> border;    // its edges whose other side is another piece's
  std::vector<BOOL_SEG> segs;          // the overlaps found on it
  std::vector<D_POINT> ends;           // its uses' ends in pairs, for the ray test
};

struct CHECK_PIECE {
  std::int16_t id;
  std::int32_t first_face, face_count;  // in CHECK_BODY::faces
  D_POINT box[2];
  std::int16_t state;  // 2 when an overlap was found on it, else 0
};

struct CHECK_BODY {
  std::vector<CHECK_FACE> faces;
  std::vector<CHECK_PIECE> pieces;
  std::vector<std::pair<std::int16_t, std::int32_t>> ids;  // {id, piece} sorted by id
  int clean = 1;             // cleared by the first overlap
  std::int64_t overlaps = 0;
  // Told of every overlap found (the check draws them); null: nothing.
  void (*overlap_found)(const BOOL_SEG& s) = nullptr;
};

// Appends the record's faces as a piece of the body. 1, or 0 for a broken ring (1001).
int check_read_piece(const CNTR* r, CHECK_BODY* body);
// Sorts the id index of the pieces read. 1.
int check_id_index(CHECK_BODY* body);
// The piece of the id; -1 (13004 "no_index" shown) when it is not indexed.
std::int32_t check_piece_of(const CHECK_BODY& body, std::int16_t id);
// 1 when face j of the same piece shares an edge with face i.
int check_faces_adjacent(const CHECK_FACE& i, std::int16_t j);
// 1 when an edge of b that continues in a's piece coincides (within the
// tolerance, either way round) with an edge of a that continues in b's.
int check_faces_share_edge(const CHECK_FACE& b, std::int16_t b_id, const CHECK_FACE& a, std::int16_t a_id,
                           double tol);
// Piece a against piece b (a == b: against itself). 1, or 0 after a failure.
int check_pair_intersect(CHECK_BODY* body, std::int32_t a, std::int32_t b);

// The winding number of the body round the point: 1 with *w set, 0 when the
// point lies on a face within t (no answer).
int check_winding(const CHECK_BODY& body, const D_POINT& p, double t, int* w);
// The repair: the kept parts of every face, cut faces part by part and the
// others spread. 1, 0 with the reason shown, 2 after a user break.
int check_settle_cut(CHECK_BODY* body, std::vector<BOOL_FACE>* kept);
