// The preview control as an object: its eleven methods by dispatch id over
// the material, each followed by a repaint request, and its window, which
// the toolkit half makes. Headless it draws on request (render).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "glimvue/glimvue.h"
#include "libs/glimvue/preview.h"
#include "platform/com/control.h"
#include "platform/com/table_dispatch.h"

namespace glimvue {

class NvxViewCtrl final : public plat::TableDispatch, public plat::IControlWindow, public plat::IControlDraw {
 public:
  // make_window: the toolkit's window over the control (null: it has none).
  explicit NvxViewCtrl(std::function<void*(void* parent, NvxViewCtrl& control)> make_window);

  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return TableDispatch::AddRef(); }
  std::uint32_t Release() override { return TableDispatch::Release(); }
  void* CreateControlWindow(void* parent) override;
  // Headless: the preview at the surface's size.
  void DrawControl(plat::Surface2D& surface) override;

  const Material& material() const { return material_; }
  // The picture at this size (the first paint's fixes GL's), framed.
  bool render(int width, int height, std::vector<std::uint32_t>& pixels) { return preview_->paint(material_, width, height, pixels); }
  const GlProbe& probe() const { return preview_->probe(); }
  // The window repaints (set by the toolkit's window while it lives).
  std::function<void()> repaint;
  // The persisted extent, as the entries "_cx" and "_cy"; the material is not persisted.
  std::uint32_t extent_cx = 0, extent_cy = 0;
  // The entries field by field: per entry a u8 name length, the name, a u32
  // value, little-endian. Loading refuses short bytes or a missing entry
  // (false, extent unchanged) and skips entries it does not know.
  std::vector<std::uint8_t> save_extent() const;
  bool load_extent(const std::vector<std::uint8_t>& bytes);

  static int alive();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  ~NvxViewCtrl() override;
  Material material_;
  std::unique_ptr<Preview> preview_;
  std::function<void*(void*, NvxViewCtrl&)> make_window_;
};

}  // namespace glimvue
