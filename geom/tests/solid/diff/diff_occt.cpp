// Open CASCADE's side of the differential tests: the operands sewn from the
// same polygons, its Boolean operations with the driver's tolerance as the
// fuzzy value, its properties, analyser, classifier and distance.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <chrono>

#include "geom/tests/solid/diff/diff_oracles.h"

namespace diff {
namespace {

// Stops an operation that runs past its time: Open CASCADE's fuzzy mode can
// take minutes on some flush holes, and CGAL then decides alone.
class Deadline : public Message_ProgressIndicator {
 public:
  // The time runs from construction, so the object is made right before the operation it limits.
  explicit Deadline(double seconds)
      : end_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(seconds))) {}
  // Open CASCADE polls this while it works. The operation then ends unfinished, which the callers
  // see from IsDone or HasErrors.
  Standard_Boolean UserBreak() override { return std::chrono::steady_clock::now() > end_; }
  // The base class leaves this pure virtual, so it must be defined even though nothing is
  // displayed.
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

 private:
  std::chrono::steady_clock::time_point end_;
};

// Each boolean, section and distance call gets this much for itself.
constexpr double kOcctSeconds = 60;

// Every edge of the shell between two of its faces (BRep_Tool's own test
// needs a header the packaged kit lacks).
bool shell_closed(const TopoDS_Shape& shell) {
  TopTools_IndexedDataMapOfShapeListOfShape faces;
  TopExp::MapShapesAndAncestors(shell, TopAbs_EDGE, TopAbs_FACE, faces);
  // The map counts from 1. One face means a free edge, three or more a non-manifold one; both
  // fail.
  for (int i = 1; i <= faces.Extent(); ++i)
    if (faces(i).Extent() != 2) return false;
  return faces.Extent() > 0;
}

// A compound of one solid a closed shell the sewing made; null when a face or shell failed.
TopoDS_Shape occt_body(const PolyBody& body, double tol) {
  BRepBuilderAPI_Sewing sew(tol);
  for (const PolyFace& f : body) {
    BRepBuilderAPI_MakePolygon poly;
    // Only rings[0] goes into the wire, so operand faces must have an outer ring and no holes.
    for (const D_POINT& p : f.rings[0]) poly.Add(gp_Pnt(p.x, p.y, p.z));
    poly.Close();
    if (!poly.IsDone()) return {};
    // Standard_True accepts planar wires only; a ring too far out of plane fails here and the body
    // comes back null.
    BRepBuilderAPI_MakeFace face(poly.Wire(), Standard_True);
    if (!face.IsDone()) return {};
    sew.Add(face.Face());
  }
  sew.Perform();
  const TopoDS_Shape sewn = sew.SewedShape();
  TopoDS_Builder bb;
  TopoDS_Compound all;
  bb.MakeCompound(all);
  int solids = 0;
  // An operand may hold several separate bodies, such as the prisms of a holes case, so each shell
  // becomes its own solid.
  for (TopExp_Explorer x(sewn, TopAbs_SHELL); x.More(); x.Next()) {
    const TopoDS_Shell& shell = TopoDS::Shell(x.Current());
    if (!shell_closed(shell)) return {};
    BRepBuilderAPI_MakeSolid ms(shell);
    if (!ms.IsDone()) return {};
    TopoDS_Solid solid = ms.Solid();
    // Turns the shell if needed so that the solid is the bounded side; the other way round it
    // would be all of space but the body.
    BRepLib::OrientClosedSolid(solid);
    bb.Add(all, solid);
    ++solids;
  }
  if (!solids) return {};
  return all;
}

// Same sum as topology(): wires beyond one per face are holes, and shared vertices and edges count
// once. A box gives 8 - 12 + 6 - 0 = 2; with a square hole through it, 16 - 24 + 10 - 2 = 0.
int euler_of(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape v, e, f, w;
  TopExp::MapShapes(s, TopAbs_VERTEX, v);
  TopExp::MapShapes(s, TopAbs_EDGE, e);
  TopExp::MapShapes(s, TopAbs_FACE, f);
  TopExp::MapShapes(s, TopAbs_WIRE, w);
  return v.Extent() - e.Extent() + f.Extent() - (w.Extent() - f.Extent());
}

}  // namespace

// ok means both operands were built. result stays null until a boolean has been built, and
// classify reads it.
struct OcctCase::Impl {
  TopoDS_Shape a, b, result;
  double fuzzy = 0;
  bool ok = false;
};

// A Standard_Failure does not leave the constructor: it clears ok, and the operations then return
// their failure values at once.
OcctCase::OcctCase(const PolyBody& a, const PolyBody& b, double fuzzy) : impl_(std::make_unique<Impl>()) {
  impl_->fuzzy = fuzzy;
  try {
    impl_->a = occt_body(a, fuzzy);
    impl_->b = occt_body(b, fuzzy);
    impl_->ok = !impl_->a.IsNull() && !impl_->b.IsNull();
  } catch (const Standard_Failure&) {
    impl_->ok = false;
  }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
OcctCase::~OcctCase() = default;

bool OcctCase::operands_ok() const { return impl_->ok; }

OracleFacts OcctCase::boolean(int op) {
  OracleFacts out;
  // Cleared before anything can fail, so that classify cannot answer from an earlier operation's
  // result.
  impl_->result.Nullify();
  if (!impl_->ok) return out;
  try {
    TopTools_ListOfShape args, tools;
    args.Append(impl_->a);
    tools.Append(impl_->b);
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> bop;
    if (op == 0)
      bop = std::make_unique<BRepAlgoAPI_Fuse>();
    else if (op == 1)
      bop = std::make_unique<BRepAlgoAPI_Common>();
    else
      bop = std::make_unique<BRepAlgoAPI_Cut>();
    bop->SetArguments(args);
    bop->SetTools(tools);
    bop->SetRunParallel(Standard_False);
    bop->SetFuzzyValue(impl_->fuzzy);
    // The handle keeps the indicator alive while Build uses the range taken from it.
    Handle(Deadline) deadline = new Deadline(kOcctSeconds);
    bop->Build(deadline->Start());
    if (!bop->IsDone() || bop->HasErrors()) return out;
    impl_->result = bop->Shape();
    GProp_GProps vp, sp;
    BRepGProp::VolumeProperties(impl_->result, vp);
    BRepGProp::SurfaceProperties(impl_->result, sp);
    out.volume = vp.Mass();
    out.area = sp.Mass();
    // Validity alone does not rule out an open shell, so the loop below also tests each shell's
    // edges.
    out.closed = BRepCheck_Analyzer(impl_->result).IsValid() == Standard_True;
    for (TopExp_Explorer x(impl_->result, TopAbs_SHELL); x.More(); x.Next()) {
      ++out.shells;
      if (!shell_closed(x.Current())) out.closed = false;
    }
    out.euler = euler_of(impl_->result);
    // Set last: a failure while measuring leaves ok false, whatever numbers are already in.
    out.ok = true;
  } catch (const Standard_Failure&) {
    out.ok = false;
  }
  return out;
}

std::vector<int> OcctCase::classify(const std::vector<D_POINT>& points) const {
  std::vector<int> sides(points.size(), SIDE_OUT);
  // No result gives unknown, whereas a result without solids leaves each point outside.
  if (impl_->result.IsNull()) return std::vector<int>(points.size(), SIDE_UNKNOWN);
  try {
    for (TopExp_Explorer x(impl_->result, TopAbs_SOLID); x.More(); x.Next()) {
      BRepClass3d_SolidClassifier cls(x.Current());
      for (std::size_t i = 0; i < points.size(); ++i) {
        // The first solid that holds the point or touches it settles its class; later ones are not
        // asked.
        if (sides[i] != SIDE_OUT) continue;
        cls.Perform(gp_Pnt(points[i].x, points[i].y, points[i].z), impl_->fuzzy);
        const TopAbs_State s = cls.State();
        if (s == TopAbs_IN)
          sides[i] = SIDE_IN;
        else if (s == TopAbs_ON)
          sides[i] = SIDE_ON;
      }
    }
  } catch (const Standard_Failure&) {
    return std::vector<int>(points.size(), SIDE_UNKNOWN);
  }
  return sides;
}

double OcctCase::section_length() {
  if (!impl_->ok) return -1;
  try {
    // Standard_False holds back the computation, so that the fuzzy value and the deadline are in
    // place when Build runs.
    BRepAlgoAPI_Section sec(impl_->a, impl_->b, Standard_False);
    sec.SetRunParallel(Standard_False);
    sec.SetFuzzyValue(impl_->fuzzy);
    Handle(Deadline) deadline = new Deadline(kOcctSeconds);
    sec.Build(deadline->Start());
    if (!sec.IsDone() || sec.HasErrors()) return -1;
    GProp_GProps lp;
    BRepGProp::LinearProperties(sec.Shape(), lp);
    return lp.Mass();
  } catch (const Standard_Failure&) {
    return -1;
  }
}

double OcctCase::distance() {
  if (!impl_->ok) return -1;
  try {
    Handle(Deadline) deadline = new Deadline(kOcctSeconds);
    // This constructor computes at once, so the deadline has to go in as an argument.
    BRepExtrema_DistShapeShape d(impl_->a, impl_->b, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad, deadline->Start());
    if (!d.IsDone()) return -1;
    // The touch test reads a distance up to the fuzzy value as touching and a larger one as apart,
    // once the common volume has not already shown an overlap.
    return d.Value();
  } catch (const Standard_Failure&) {
    return -1;
  }
}

}  // namespace diff
