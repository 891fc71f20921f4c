/*
 * Keeps the list of sinks listening on one source interface. Advise stores a sink's dispatch
 * pointer under a fresh cookie, Unadvise finds it by that cookie, and sinks() copies the pointers
 * out for firing.
 */
#include "platform/com/connection.h"

#include <algorithm>

namespace plat {

SourcePoint::~SourcePoint() {
  for (const Sink& s : sinks_) s.sink->Release();
}

HRESULT SourcePoint::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
  *out = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT SourcePoint::GetConnectionInterface(IID* out) {
  if (out == nullptr) return E_POINTER;
  *out = source_;
  return S_OK;
}

HRESULT SourcePoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (out == nullptr) return E_POINTER;
  *out = &container_;
  container_.AddRef();
  return S_OK;
}

HRESULT SourcePoint::Advise(IUnknown* sink, std::uint32_t* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  void* found = nullptr;
  // Whichever query succeeds hands over the reference the list then owns, so no AddRef follows.
  // The source interface is dispatch-only, which lets either answer be kept as an IDispatch.
  if (FAILED(sink->QueryInterface(source_, &found)) && FAILED(sink->QueryInterface(IID_IDispatch, &found)))
    return CONNECT_E_CANNOTCONNECT;
  *cookie = next_cookie_++;
  sinks_.push_back({*cookie, static_cast<IDispatch*>(found)});
  return S_OK;
}

HRESULT SourcePoint::Unadvise(std::uint32_t cookie) {
  const auto it = std::find_if(sinks_.begin(), sinks_.end(), [cookie](const Sink& s) { return s.cookie == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = it->sink;
  // Erased before the Release, because releasing may run the sink's own code, and that code must
  // not find the entry still listed.
  sinks_.erase(it);
  sink->Release();
  return S_OK;
}

HRESULT SourcePoint::EnumConnections(void** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// The pointers carry no reference of their own; the list's references keep them alive.
std::vector<IDispatch*> SourcePoint::sinks() const {
  std::vector<IDispatch*> out;
  for (const Sink& s : sinks_) out.push_back(s.sink);
  return out;
}

}  // namespace plat
