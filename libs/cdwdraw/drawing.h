// The drawing program's substitute: a control whose document receives lines,
// circles, texts, hatches and dimensions by dispatch id, keeps every call in
// a log (the document it saves) and shows what it received in its window,
// which the toolkit half makes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cdwdraw/cdwdraw.h"
#include "platform/com/control.h"
#include "platform/com/table_dispatch.h"

namespace cdwdraw {

// One thing drawn. v: a line's two ends; a circle's centre and radius; a
// text's point and height; a hatch's base point and spacing; a dimension's
// three points.
struct Item {
  enum Kind { Line, Circle, Text, Hatch, Dimension } kind = Line;
  double v[6] = {};
  int style = 0;                // a dimension's: its orientation (0 horizontal, 1 vertical, 2 aligned)
  std::string text;             // a text's; a dimension's texts joined by "~"
  std::vector<Item> boundary;   // a hatch's lines
};

// One control's drawing: what it received, the call log and the view.
struct Drawing {
  std::vector<std::string> log;  // one call a line: object, dispatch id, arguments
  std::vector<Item> items;
  int open_hatch = -1;           // the hatch whose boundary lines come now
  // The view: its centre and pixels per unit; scale 0 fits the drawing when shown.
  double cx = 0, cy = 0, scale = 0;
  int width = 600, height = 400;  // the window's size, as it last told
  std::function<void()> changed;  // the window repaints

  // The drawing's extents (x0, y0, x1, y1); false when nothing is drawn.
  bool extents(double box[4]) const;
  // Centre and scale that show the whole drawing in the window.
  void fit();
  void view_command(int command);
  // The log as the saved document: a first line, then the calls, CR LF ended.
  std::string document() const;
};

enum class Role { Control, Document, Second, DimensionParam, DrawingPart, SourcePart, TextPart, TextItem, TextItems };

// A control's window: made by the toolkit half, over the control's drawing.
using WindowMaker = void* (*)(void* parent, const std::shared_ptr<Drawing>& drawing);
void set_window_maker(WindowMaker maker);

class Object final : public plat::TableDispatch, public plat::IControlWindow {
 public:
  Object(Role role, std::shared_ptr<Drawing> drawing);

  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return TableDispatch::AddRef(); }
  std::uint32_t Release() override { return TableDispatch::Release(); }
  void* CreateControlWindow(void* parent) override;

  Role role() const { return role_; }
  const std::shared_ptr<Drawing>& drawing() const { return drawing_; }
  // The object behind a dispatch pointer when it is one of these (no reference).
  static Object* of(plat::IDispatch* object);
  // Objects alive in the process (DllCanUnloadNow).
  static int alive();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  ~Object() override;
  Object* part(int index);
  double number(plat::DISPID id) const;
  HRESULT document_call(plat::DISPID id, plat::DISPPARAMS& params, plat::Variant* result);
  HRESULT add_dimension(plat::DISPPARAMS& params, plat::Variant* result);

  Role role_;
  std::shared_ptr<Drawing> drawing_;
  std::map<plat::DISPID, plat::Variant> values_;  // what was put
  std::vector<plat::ComPtr<plat::IDispatch>> parts_;  // a dimension's text, drawing and source parts; the second
                                                      // object; a text part's items
  std::vector<std::string> texts_;                    // an item array's texts
  int flags_ = 0;                                     // a text part's flag bits
};

}  // namespace cdwdraw
