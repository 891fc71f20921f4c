/*
 * Keeps a graph of plane points joined by directed edges, each edge stored with the vertex it
 * leaves. Vertices are looked up by place, within geo_tolerance, while edges refer to them by
 * pointer, so edges must be made between vertices of the same graph. Merge copies another graph in
 * and cuts edges at the vertices lying on them. DepthFirstVisit walks the result and reports to a
 * visitor; the component collector at the end opens a new graph whenever a component starts.
 */
#include "furniture/panels/contour_graph.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "geom/kernel/vec.h"

namespace contour_graph_work {

// Compared axis by axis, and not transitive: of three points in a row 0.8 of the tolerance apart,
// neighbours are the same but the outer two are not.
bool same_point(const GRAPH_POINT& a, const GRAPH_POINT& b) {
  return std::fabs(a.x - b.x) <= geo_tolerance && std::fabs(a.y - b.y) <= geo_tolerance;
}

// Whether c lies inside the segment a -> b: within the tolerance of its line
// and strictly between its ends. The distance, not the raw cross product, is
// held against the tolerance so that long edges are judged as short ones.
bool splits(const GRAPH_POINT& a, const GRAPH_POINT& b, const GRAPH_POINT& c) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 <= geo_tolerance * geo_tolerance) return false;
  const double cx = c.x - a.x, cy = c.y - a.y;
  if (std::fabs(cx * dy - cy * dx) / std::sqrt(length2) >= geo_tolerance) return false;
  // t is c's place along the edge, 0 at a and 1 at b: for (0,0) to (10,0) and c at (4,0) it is 40
  // / 100 = 0.4. Points that count as an end are ruled out too, since a cut there would leave a
  // side of almost no length.
  const double t = (cx * dx + cy * dy) / length2;
  return t > 0 && t < 1 && !same_point(a, c) && !same_point(b, c);
}

// Walks the graph's own list by index, so it must not outlive the graph; past the end the current
// item is null.
class VertexIterator : public Iterator<CVertex*> {
 public:
  explicit VertexIterator(const std::deque<VertList>* list) : list_(list) {}
  void First() override { index_ = 0; }
  void Next() override { ++index_; }
  bool IsDone() const override { return index_ >= list_->size(); }
  CVertex* CurrentItem() const override { return IsDone() ? nullptr : (*list_)[index_].vertex.get(); }

 private:
  const std::deque<VertList>* list_;
  std::size_t index_ = 0;
};

}  // namespace contour_graph_work

bool CPoint2DVertex::IsEqual(const CVertex& other) const {
  return contour_graph_work::same_point(point_, *other.GetPoint());
}

bool CCounturVertex::IsEqual(const CVertex& other) const {
  return contour_graph_work::same_point(point_, *other.GetPoint()) && tag_ == other.GetTag();
}

CGraph::~CGraph() = default;

CSmPtr<Iterator<CVertex*>> CGraph::CreateVertexIterator() const {
  return std::make_unique<contour_graph_work::VertexIterator>(&vertices_);
}

// The iterator runs over the caller's list, which must outlive it. The list is a snapshot:
// removing an edge from the graph leaves a dead pointer in it.
CSmPtr<Iterator<CEdge*>> CGraph::CollectEdges(EdgePtrList& list) const {
  list.clear();
  for (const VertList& entry : vertices_)
    for (const auto& e : entry.edges) list.push_back(e.get());
  return std::make_unique<TListIterator<CEdge*>>(&list);
}

// Gives only the edges that leave v, not those that arrive at it.
CSmPtr<Iterator<CEdge*>> CGraph::CreateEdgeIterator(const CVertex* v) const {
  return std::make_unique<TListIterator<CEdge*, EdgeList>>(EdgesOf(v));
}

VertList* CGraph::entry_at(const GRAPH_POINT& point) {
  for (VertList& entry : vertices_)
    if (contour_graph_work::same_point(*entry.vertex->GetPoint(), point)) return &entry;
  return nullptr;
}

const VertList* CGraph::entry_at(const GRAPH_POINT& point) const {
  return const_cast<CGraph*>(this)->entry_at(point);
}

CVertex* CGraph::AddVertex(double x, double y, std::int32_t tag) {
  // The place alone decides: a second vertex on a taken point is refused even with another tag,
  // though IsEqual would tell the two apart.
  if (entry_at({x, y})) return nullptr;
  vertices_.push_back({std::make_unique<CCounturVertex>(x, y, tag), {}});
  return vertices_.back().vertex.get();
}

CVertex* CGraph::AddVertexCopy(const CVertex* other) {
  // A taken place gives null and the vertex already there stays, which Merge relies on.
  if (!other || entry_at(*other->GetPoint())) return nullptr;
  const GRAPH_POINT& p = *other->GetPoint();
  CSmPtr<CVertex> copy;
  if (dynamic_cast<const CCounturVertex*>(other))
    copy = std::make_unique<CCounturVertex>(p.x, p.y, other->GetTag());
  else if (dynamic_cast<const CPoint2DVertex*>(other))
    copy = std::make_unique<CPoint2DVertex>(p.x, p.y);
  else
    return nullptr;
  vertices_.push_back({std::move(copy), {}});
  return vertices_.back().vertex.get();
}

CVertex* CGraph::FindVertex(const GRAPH_POINT& point) const {
  const VertList* entry = entry_at(point);
  return entry ? entry->vertex.get() : nullptr;
}

bool CGraph::ContainsVertex(const CVertex* v) const { return v && entry_at(*v->GetPoint()); }

const EdgeList* CGraph::EdgesOf(const CVertex* v) const {
  const VertList* entry = v ? entry_at(*v->GetPoint()) : nullptr;
  return entry ? &entry->edges : nullptr;
}

// A vertex joined to itself would be a side of no length: refused.
CEdge* CGraph::AddEdge(CVertex* from, CVertex* to) {
  // Membership is judged by place, but the edge keeps the very pointers given, and FindEdge
  // compares pointers. A vertex of another graph must therefore first be translated with
  // FindVertex, as Merge does.
  if (!ContainsVertex(from) || !ContainsVertex(to) || from == to) return nullptr;
  // A pair of vertices has at most one edge, whichever way it runs.
  if (FindEdge(from, to) || FindEdge(to, from)) return nullptr;
  EdgeList& list = entry_at(*from->GetPoint())->edges;
  list.push_back(std::make_unique<CEdge>(from, to));
  return list.back().get();
}

CEdge* CGraph::FindEdge(const CVertex* from, const CVertex* to) const {
  if (from == to) return nullptr;
  for (const VertList& entry : vertices_)
    for (const auto& e : entry.edges)
      if (e->GetFrom() == from && e->GetTo() == to) return e.get();
  return nullptr;
}

void CGraph::RemoveEdge(const CVertex* from, const CVertex* to) {
  if (!from) return;
  VertList* entry = entry_at(*from->GetPoint());
  if (!entry) return;
  auto& list = entry->edges;
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& e) { return e->GetFrom() == from && e->GetTo() == to; });
  // This destroys the edge, so other pointers to it must be dropped.
  if (it != list.end()) list.erase(it);
}

void CGraph::RemoveEdge(const CEdge* edge) {
  if (edge) RemoveEdge(edge->GetFrom(), edge->GetTo());
}

// An empty graph still gives 1, with the minimum at 1e35 above the maximum at -1e35.
int CGraph::GetExtents(GRAPH_POINT* min, GRAPH_POINT* max) const {
  *min = {1e35, 1e35};
  *max = {-1e35, -1e35};
  for (const VertList& entry : vertices_) {
    const GRAPH_POINT& p = *entry.vertex->GetPoint();
    min->x = std::min(min->x, p.x);
    min->y = std::min(min->y, p.y);
    max->x = std::max(max->x, p.x);
    max->y = std::max(max->y, p.y);
  }
  return 1;
}

int CGraph::EdgeCount() const {
  int n = 0;
  for (const VertList& entry : vertices_) n += static_cast<int>(entry.edges.size());
  return n;
}

void CGraph::Merge(const CGraph& other) {
  // Vertices go in first because an edge is accepted only between vertices already present. Edges
  // that exist here in either direction are refused by AddEdge.
  for (const VertList& entry : other.vertices_) AddVertexCopy(entry.vertex.get());
  EdgePtrList theirs;
  other.CollectEdges(theirs);
  for (const CEdge* e : theirs) AddEdge(FindVertex(*e->GetFrom()->GetPoint()), FindVertex(*e->GetTo()->GetPoint()));

  // Edges made by a split are walked too, so an edge over several vertices
  // ends up cut at each of them.
  EdgePtrList walk;
  CollectEdges(walk);
  // Walked by index with the size read anew, as the list grows inside the loop. An edge from 0 to
  // 10 over vertices at 3 and 7, with 3 met first, becomes 0-3 and 3-10; 3-10 is cut at 7 when its
  // turn comes.
  for (std::size_t i = 0; i < walk.size(); ++i) {
    CEdge* e = walk[i];
    // Null stands for a piece AddEdge refused because that edge was already there.
    if (!e) continue;
    // Both ends are fetched now, since the edge is gone by the time its two halves are added.
    CVertex* from = e->GetFrom();
    CVertex* to = e->GetTo();
    for (VertList& entry : vertices_) {
      CVertex* c = entry.vertex.get();
      if (!contour_graph_work::splits(*from->GetPoint(), *to->GetPoint(), *c->GetPoint())) continue;
      walk[i] = nullptr;
      RemoveEdge(e);
      walk.push_back(AddEdge(from, c));
      walk.push_back(AddEdge(c, to));
      break;
    }
  }
}

// Edges are followed only from their start to their end, so a component is whatever can be reached
// that way from its first vertex and was not visited before. An explicit stack replaces recursion,
// which keeps long contours off the call stack.
void CGraph::DepthFirstVisit(CGraphVisitor& visitor) const {
  std::unordered_set<const CVertex*> unvisited;
  for (const VertList& entry : vertices_) unvisited.insert(entry.vertex.get());
  struct Frame {
    CVertex* vertex;
    CSmPtr<Iterator<CEdge*>> walk;
  };
  std::vector<Frame> stack;
  for (const VertList& entry : vertices_) {
    CVertex* start = entry.vertex.get();
    if (!unvisited.contains(start)) continue;
    visitor.StartComponent(start);
    Frame at{start, CreateEdgeIterator(start)};
    at.walk->First();
    unvisited.erase(start);
    visitor.DiscoverVertex(start);
    for (;;) {
      bool descended = false;
      while (!at.walk->IsDone()) {
        CEdge* e = at.walk->CurrentItem();
        // Stepped on before any descent, so that the saved frame resumes at the next edge.
        at.walk->Next();
        CVertex* b = e->GetTo();
        const bool fresh = unvisited.contains(b);
        visitor.ExamineEdge(at.vertex, b, fresh);
        if (!fresh) {
          visitor.EdgeDone(at.vertex, b);
          continue;
        }
        stack.push_back(std::move(at));
        at = Frame{b, CreateEdgeIterator(b)};
        at.walk->First();
        // Marked on discovery rather than on finishing, so an edge closing a loop finds its vertex
        // no longer fresh and the walk ends.
        unvisited.erase(b);
        visitor.DiscoverVertex(b);
        descended = true;
        break;
      }
      if (descended) continue;
      visitor.FinishVertex(at.vertex);
      if (stack.empty()) break;
      CVertex* done = at.vertex;
      at = std::move(stack.back());
      stack.pop_back();
      // The edge into a fresh vertex is reported done only after that vertex is finished; a
      // component's first vertex has no such edge and leaves the loop above.
      visitor.EdgeDone(at.vertex, done);
    }
  }
  visitor.FinishVisit();
}

void CAdjastedComponent::StartComponent(CVertex*) {
  components_.push_back(std::make_unique<CGraph>());
  // A borrowed pointer to the newest graph, which components_ owns; it stays valid when the list
  // grows, as only the owning pointers move.
  current_ = components_.back().get();
}
