// Sampling curves into points for lengths, outlines and crossing tests: the
// process-wide sampling step, one adaptive rule that every sampled curve
// shares, the spline record's walk over its sample points, and the points of
// the Bézier pieces that contours keep.
//
// The step is a chord deviation: between two successive samples the curve
// stays within the step of the chord joining them (tested at the quarter
// points of each interval, halving an interval at most 16 times). Nothing
// reports; a sink that answers 0 stops a sampling, which then answers 0.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/curves_state.h"
#include "geom/curves/spline.h"
#include "geom/kernel/vec.h"

// The point of a curve at parameter t of 0..1.
using CurvePointFn = void (*)(const void* curve, double t, D_POINT* out);
// Receives each sample in order; kind 2 at a break (an end of the curve or of
// one of its parts), 1 inside. 0 stops the sampling.
using CurveSampleSink = int (*)(const D_POINT* p, int kind, void* context);
// The sink that appends every point to the std::vector<D_POINT> its context is.
int curve_sample_collect(const D_POINT* p, int kind, void* points);

// Samples the curve from t = 0 to 1 (breaks: the parameters, increasing from
// 0 to 1, at which a part ends; at least the two ends; each part is first cut
// into min_parts intervals). Every point goes to the sink, both ends included.
int curve_sample(CurvePointFn point, const void* curve, const double* breaks, int break_count, int min_parts,
                 double step, CurveSampleSink sink, void* context);

// The walk over the sample points of a spline record at the step, from its
// start, or with reverse set from its end; begin gives the first point, next
// each further one (1) until the last has been given (0). One walk at a time.
// 0 from begin for a record whose curve cannot be evaluated.
int spline_sample_begin(const SPLINE* s, double step, int reverse, D_POINT* first);
int spline_sample_next(const SPLINE* s, D_POINT* out);

// The point of a rational Bézier piece (Cartesian points with weights) at t.
void bezier_piece_point(const BEZIER_PIECE* piece, double t, D_POINT* out);
// The samples of a run of pieces (block array of BEZIER_PIECE), the piece
// joints as breaks; 0 for an empty run or a piece of a bad degree.
int bezier_run_sample(const BARR* run, double step, CurveSampleSink sink, void* context);
