// The picture strip: a scrolling grid of pictures, each with its title below,
// one of them selected by the mouse or by the program, and the parent told of
// clicks. Layout, hit testing and drawing are arithmetic over a Surface2D;
// each host shows it in a widget of its own and posts the notifications as
// commands (the control id, the code in the high word).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace plat {

// Notification codes to the parent.
enum : int { TPN_SELCHANGE = 1, TPN_DBLCLK = 2, TPN_CLICK = 3, TPN_RCLICK = 4 };

// A picture the strip owns: width x height pixels 0x00BBGGRR, row by row from the top.
struct StripPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class CTitledPicsWnd {
 public:
  // What the strip tells its parent (one of the codes above).
  using Notify = std::function<void(int code)>;
  void set_notify(Notify notify) { notify_ = std::move(notify); }

  // -1 in either means automatic: the cells follow the pictures and the width.
  void SetCellSize(int width, int height);
  // 1 pictures at the top left of their cells, 0 centred.
  void SetDisplayOption(int value) { display_option_ = value ? 1 : 0; }
  // The picture is taken over; the new picture's index.
  int AddPicture(StripPicture picture, std::string title);
  // A picture kept as a resource id: loaded through the resource loader when
  // it is measured or drawn, and released again.
  int AddPicture(int resource_id, std::string title);
  // Loads a resource picture by id (false: none, the cell stays empty).
  using ResourceLoader = std::function<bool(int resource_id, StripPicture& out)>;
  void set_resource_loader(ResourceLoader loader);
  // Removes count pictures from index on (the focus leaves the cell at index).
  void RemoveAt(int index, int count);
  void RemoveAll();
  // -1 selects none; an index outside the pictures is ignored. A change is told (code 1).
  void Select(int index);

  // The host's measures: the height of the letter "X" in the title font and
  // the width of a vertical scroll bar (automatic layout only).
  void set_metrics(int letter_height, int scrollbar_width);
  // A new client size: the layout is made again.
  void Resize(int client_width, int client_height);
  void set_scroll(int x, int y) { scroll_x_ = x, scroll_y_ = y; }
  void set_focus(bool focused) { focused_ = focused; }
  // While a scroll is handled the focus rectangle is not drawn.
  void set_scrolling(bool scrolling) { scrolling_ = scrolling; }

  int count() const { return static_cast<int>(pictures_.size()); }
  // Counts the changes of the pictures and the cell size (a widget's scroll
  // ranges follow them).
  int revision() const { return revision_; }
  int selected() const { return selected_; }
  bool focused() const { return focused_; }
  int columns() const { return columns_; }
  int cell_width() const { return cell_w_; }
  int cell_height() const { return cell_h_; }
  const std::string& title(int index) const { return titles_[static_cast<std::size_t>(index)]; }
  // The scrolled area: columns x cell width by rows x cell height (100 x 100
  // before the first layout); a page and a line are one cell.
  void total_size(int* width, int* height) const;

  // The centre of a picture's cell in client coordinates; false for an index outside the pictures.
  bool CellCentre(int index, int* x, int* y) const;
  // The picture under a client point (the scroll position added), or -1.
  int HitTest(int x, int y) const;
  // A click (TPN_CLICK), double click (TPN_DBLCLK) or right click (TPN_RCLICK)
  // at a client point: on a picture it selects it, tells the code and then a
  // change of the selection (code 1), and takes the focus; elsewhere nothing.
  void Click(int x, int y, int code);

  // Draws the clip box (the whole surface when null): background, pictures,
  // titles on the tooltip colour, cell frames and the focus rectangle.
  // `screen`: a surface that shows on the screen, whose background is white.
  void Draw(Surface2D& surface, const UiRect* clip, bool screen) const;

 private:
  void layout();
  UiRect cell_rect(int index) const;  // client coordinates

  // A picture: owned pixels, or a resource id loaded on demand.
  struct Entry {
    bool owned = true;
    int resource_id = 0;
    StripPicture picture;
  };
  // The entry's pixels: its own, or the resource's loaded into `scratch`.
  const StripPicture& picture_of(const Entry& e, StripPicture& scratch) const;

  std::vector<Entry> pictures_;
  std::vector<std::string> titles_;
  ResourceLoader loader_;
  int fixed_w_ = -1, fixed_h_ = -1;
  int display_option_ = 0;
  int margin_ = 0;
  int selected_ = -1;
  int columns_ = 1;
  int cell_w_ = 100, cell_h_ = 100;
  bool laid_out_ = false;
  int client_w_ = 0, client_h_ = 0;
  int letter_h_ = 16, scrollbar_w_ = 16;
  int scroll_x_ = 0, scroll_y_ = 0;
  bool focused_ = false;
  bool scrolling_ = false;
  int revision_ = 0;
  Notify notify_;
};

}  // namespace plat
