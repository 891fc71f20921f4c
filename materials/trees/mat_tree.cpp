/*
 * Keeps a dialog's tree control in step with the material manager's item tree and runs the item
 * commands on the selection. A load, paste or delete first changes the manager. The view then
 * stores the item to select in select_index_ and has Fill build all the nodes again, so node
 * numbers last only until the next fill. The free functions need no tree: they turn an index or a
 * look into texts, a picture and colours for a dialog's controls.
 */
#include "materials/trees/mat_tree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/ftype.h"
#include "materials/manager/manager.h"
#include "frame/helpers/wnd_helpers.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/files/filedlg.h"

int mat_tree_filling = 0;

namespace {

constexpr int kTopNodeText = 6207, kLibraryNodeText = 6252;
constexpr int kFilterCaption = 6270, kOpenTitle = 16347;
constexpr int kDeleteQuestion = 6058, kDeleteCaption = 6049;
constexpr int kNoClipboardPicture = 6280;
constexpr int kLoadPrompt = 15658;
constexpr std::uint32_t kLoadPromptFlags = 8192;

std::string tree_label(int id) {
  const std::string text = txt_load(id);
  return text.empty() ? "?" : text;
}

// Drops a node number that means nothing once the control has been reset; node_of then gives 0 for
// the item.
int forget_node(std::int32_t, void* payload, void*) {
  static_cast<MT_ITEM*>(payload)->tree_handle = nullptr;
  return 1;
}

// The handle holds a small node number, not an address. Null reads as 0, which stands for no node.
int node_of(const MT_ITEM* item) { return static_cast<int>(reinterpret_cast<std::intptr_t>(item->tree_handle)); }

// Takes both kinds of slash and keeps the last one: "wood/oak.jpg" gives "wood/", and a bare
// "oak.jpg" gives an empty folder.
std::string folder_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The picture an item shows: its own, or a material's texture.
MT_PIC* shown_picture(MatLibManager* m, std::int32_t index) {
  MT_ITEM* item = m->ItemAt(index);
  // A texture look that leads to anything but a picture ends as null below, and the caller shows
  // no picture.
  if (item->IsMaterial()) item = m->LookItem(static_cast<MT_MAT*>(item)->texture_look);
  return item->IsPicture() ? static_cast<MT_PIC*>(item) : nullptr;
}

}  // namespace

// Adds the item, then its children depth first, since a child needs its parent's node number. The
// first node that can't be added returns 0 through every level and ends the fill.
int MatTreeView::AddSubtree(std::int32_t index, int parent_node, std::int32_t select_look, std::int32_t select_index) {
  MatLibManager* m = matlib_manager();
  MT_ITEM* item = m->ItemAt(index);
  char text[300];
  item->GetShownText(text, sizeof text);
  const int node = dialog_->tree_add(tree_, parent_node, *text ? text : "?", index);
  if (!node) return 0;
  item->tree_handle = reinterpret_cast<void*>(static_cast<std::intptr_t>(node));
  // Zero or less switches off that way of selecting. Fill hands over its look and the stored
  // index, and a refresh uses only the index, with look 0.
  if ((select_look > 0 && item->look == select_look) || (select_index > 0 && index == select_index))
    dialog_->tree_select(tree_, node);
  if (!item->FolderKind()) return 1;
  std::int32_t child = 0;
  // child is both the place to go on from and the output, so each step moves it to the next
  // sibling.
  for (void* p = m->Tree().first_child(index, &child); p; p = m->Tree().next(child, &child))
    if (!AddSubtree(child, node, select_look, select_index)) return 0;
  return 1;
}

int MatTreeView::Fill(std::int32_t look, int labelled) {
  MatLibManager* m = matlib_manager();
  if (!m || !dialog_) return 0;
  labelled_ = labelled;
  // The old value is put back at the end instead of 0, so a fill begun while the flag is already
  // set leaves it set.
  const int filling = mat_tree_filling;
  mat_tree_filling = 1;
  m->selected = look;
  dialog_->tree_reset(tree_);
  // Has to run before any node is added, because AddSubtree writes the new handles. Items a
  // broken-off fill doesn't reach must not keep old numbers.
  m->Tree().find_first(forget_node, nullptr, true, 0);
  top_node_ = library_node_ = 0;
  int ok = 1;
  if (labelled) {
    top_node_ = dialog_->tree_add(tree_, 0, tree_label(kTopNodeText).c_str(), -1);
    // If the top node fails, the library node isn't tried; ok then becomes 0 and the item loop
    // below doesn't run.
    library_node_ = top_node_ ? dialog_->tree_add(tree_, 0, tree_label(kLibraryNodeText).c_str(), 0) : 0;
    ok = library_node_ != 0;
    if (look == -1 && top_node_) dialog_->tree_select(tree_, top_node_);
  }
  std::int32_t index = 0;
  // The children of tree index 0 go in at parent node 0, so they stand beside the two labelled
  // nodes and not under the library node.
  for (void* p = m->Tree().first_child(0, &index); ok && p; p = m->Tree().next(index, &index))
    ok = AddSubtree(index, 0, look, select_index_);
  // The stored index serves one fill only; a later Fill by look must not select it again.
  select_index_ = 0;
  mat_tree_filling = filling;
  return ok;
}

void MatTreeView::RefreshItem(std::int32_t index) {
  MatLibManager* m = matlib_manager();
  if (!m) return;
  // An index that is no longer valid becomes 0: the tree is still filled again, but no item is
  // selected.
  select_index_ = m->IsValidItem(index) ? index : 0;
  Fill(0, labelled_);
}

int MatTreeView::NodeOfLook(std::int32_t look) {
  if (look == -1) return top_node_;
  if (look == 0) return library_node_;
  MatLibManager* m = matlib_manager();
  const int node = m ? node_of(m->LookItem(look)) : 0;
  // After an unlabelled fill top_node_ is 0 too, so the result can be 0, meaning no node.
  return node ? node : top_node_;
}

std::int32_t MatTreeView::SelectedIndex() {
  const int node = dialog_ ? dialog_->tree_selection(tree_) : 0;
  return node ? static_cast<std::int32_t>(dialog_->tree_data(tree_, node)) : -1;
}

std::int32_t MatTreeView::SelectedLook() {
  const std::int32_t index = SelectedIndex();
  // The values of the labelled nodes go back unchanged, as Fill and NodeOfLook take the same 0 and
  // -1 for looks.
  if (index <= 0) return index;
  MatLibManager* m = matlib_manager();
  return m && m->IsValidItem(index) ? m->ItemAt(index)->look : -1;
}

std::int32_t mat_load_file(const char* path, int library, int* duplicate) {
  MatLibManager* m = matlib_manager();
  if (!m || !path) return 0;
  // Stored before the load, so the folder changes even when the file can't be loaded.
  m->last_folder = folder_part(path);
  // Cleared so that the flag tells of this load alone. It is copied out only on success; after a
  // failure *duplicate keeps the caller's value.
  m->duplicate_met = 0;
  int error = 0;
  std::string text;
  const std::int32_t index =
      library ? m->LoadFile(path, nullptr, &error, &text) : m->LoadPictureFile(0, path, nullptr, &error, &text);
  if (!index) {
    msg_show_boxed(error, text.c_str(), 0);
    return 0;
  }
  if (duplicate) *duplicate = m->duplicate_met;
  return index;
}

std::int32_t MatTreeView::LoadFileByPath(const char* path, int* duplicate) {
  const std::int32_t index = mat_load_file(path, 1, duplicate);
  if (index) RefreshItem(index);
  return index;
}

int MatTreeView::LoadFileByPrompt(int library) {
  const int r = req_ask(nullptr, nullptr, txt_load(kLoadPrompt), kLoadPromptFlags);
  if (r != REQ_STRING) return r;
  const std::string path = req_answer_text();
  // A view without a dialog still loads the file and only leaves out the refresh.
  if (const std::int32_t index = mat_load_file(path.c_str(), library, nullptr); index && dialog_) RefreshItem(index);
  return 3;
}

std::int32_t MatTreeView::LoadFileByDialog(int library, int* duplicate) {
  MatLibManager* m = matlib_manager();
  if (!m) return 0;
  char path[PATH_BUFFER_SIZE] = {};
  // The buffer works both ways: it goes in holding the last folder and comes back holding the
  // chosen path.
  std::snprintf(path, sizeof path, "%s", MatLibLastFolderGet().c_str());
  const std::string caption = txt_load(kFilterCaption);
  // Type 16 is offered only with library set; 27 to 34 are in both lists.
  const char* filter = library ? ftype_filter_build(caption.c_str(), 1, 16, 27, 28, 29, 30, 31, 32, 33, 34, 0)
                               : ftype_filter_build(caption.c_str(), 1, 27, 28, 29, 30, 31, 32, 33, 34, 0);
  const std::string title = txt_load(kOpenTitle);
  if (!file_dialog_filtered(filter, 1, path, title.c_str(), 0)) return 1;
  m->last_folder = folder_part(path);
  m->duplicate_met = 0;
  int error = 0;
  std::string text;
  const std::int32_t index = library ? m->LoadFile(path, nullptr, &error, &text)
                                     : m->LoadPictureFile(0, path, nullptr, &error, &text);
  if (!index) {
    msg_show_boxed(error, text.c_str(), 0);
    return 0;
  }
  if (duplicate) *duplicate = m->duplicate_met;
  RefreshItem(index);
  return index;
}

std::int32_t MatTreeView::PastePicture(const void* dib, std::size_t size, const char* name) {
  MatLibManager* m = matlib_manager();
  if (!m) return 0;
  const std::string base = name && *name ? name : "New";
  const std::int32_t tx = m->KeptFolder(MatLibManager::kRtTx, false);
  // Without the folder the number is simply 1, so an empty name gives "New1".
  const std::string unique = tx ? m->MakeUniqueName(base.c_str(), tx) : base + "1";
  // Tested only after the name is made, because the message shows that name.
  if (!dib || size == 0) {
    msg_show_boxed(kNoClipboardPicture, unique.c_str(), 0);
    return 0;
  }
  int error = 0;
  std::string text;
  const std::int32_t index = m->AddPictureFromDib(dib, size, unique.c_str(), nullptr, &error, &text);
  if (!index) {
    msg_show_boxed(error, text.c_str(), 0);
    return 0;
  }
  RefreshItem(index);
  return index;
}

int MatTreeView::DeleteSelected(int no_confirm) {
  MatLibManager* m = matlib_manager();
  if (!m) return 0;
  const std::int32_t selected = SelectedIndex();
  int flag = 0;
  // Only a positive index is an item, so the labelled nodes and an empty selection end here. What
  // gets deleted is the root the manager returns for the selection.
  const std::int32_t root = selected > 0 ? m->DeletableRoot(selected, &flag) : 0;
  if (!root) return 0;
  if (!no_confirm) {
    std::string name, path, display;
    m->GetItemTexts(selected, &name, &path, &display);
    std::string question = std::string(txt_load(kDeleteQuestion)) + "\n";
    // With display "Oak" and path "Wd.Oak" the second line reads "Oak [Wd.Oak]"; without a display
    // text only the brackets remain.
    if (!display.empty()) question += display + " ";
    question += "[" + path + "]\n";
    const std::string caption = txt_load(kDeleteCaption);
    // The second button, No, is the default, so pressing Enter keeps the item.
    if (ui_message_box(dialog_ ? dialog_->handle() : nullptr, question.c_str(), caption.c_str(),
                       plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONQUESTION, 1) != plat::IDYES)
      return 0;
  }
  // The neighbour has to be found while root is still in the tree. An index of 0 counts as not
  // found, and next is cleared before each further try.
  std::int32_t next = 0;
  if (!m->Tree().next(root, &next) || !next) {
    next = 0;
    if (!m->Tree().previous(root, &next) || !next) {
      next = 0;
      m->Tree().parent(root, &next);
    }
  }
  if (flag) m->list_changed = 1;
  m->DeleteItem(root);
  // Checked after the deletion, so an index the manager no longer accepts is not selected.
  select_index_ = m->IsValidItem(next) ? next : 0;
  Fill(0, labelled_);
  // next is 0 when root had no sibling and no parent item, so the library node takes the
  // selection. library_node_ is nonzero only after a labelled fill.
  if (!select_index_ && !next && library_node_) dialog_->tree_select(tree_, library_node_);
  return 1;
}

void mat_item_texts(std::int32_t index, std::string* path, std::string* shown, std::string* file, std::string* size) {
  MatLibManager* m = matlib_manager();
  const bool valid = m && m->IsValidItem(index);
  // Emptied before the validity test, so an invalid index leaves no old text behind.
  if (path) path->clear();
  if (shown) shown->clear();
  if (file) file->clear();
  if (size) size->clear();
  if (!valid) return;
  MT_ITEM* item = m->ItemAt(index);
  if (path) m->GetItemTexts(index, nullptr, path, nullptr);
  if (shown) {
    char text[300];
    item->GetShownText(text, sizeof text);
    *shown = text;
  }
  if (file && item->FilePath()) *file = item->FilePath();
  // A material gets no size here: its texture is not followed, unlike in shown_picture.
  if (size && item->IsPicture()) {
    auto* picture = static_cast<MT_PIC*>(item);
    picture->EnsurePixels();
    char text[64];
    std::snprintf(text, sizeof text, "%i x %i", static_cast<int>(picture->width), static_cast<int>(picture->height));
    *size = text;
  }
}

void mat_look_texts(std::int32_t look, std::string* path, std::string* shown, std::string* file, std::string* size) {
  MatLibManager* m = matlib_manager();
  mat_item_texts(m ? m->LookItem(look)->own_index : 0, path, shown, file, size);
}

void mat_show_item(std::int32_t index, const MatShowWindows& w) {
  MatLibManager* m = matlib_manager();
  const bool valid = m && m->IsValidItem(index);
  std::string path, shown, file;
  // The size is left out because it depends on the preview, and is set further down.
  mat_item_texts(index, &path, &shown, &file, nullptr);
  if (w.dialog) {
    if (w.path) w.dialog->set_text(w.path, path.c_str());
    if (w.shown) w.dialog->set_text(w.shown, shown.c_str());
    if (w.file) w.dialog->set_text(w.file, file.c_str());
    int flag = 0;
    if (w.delete_button) w.dialog->enable(w.delete_button, valid && m->DeletableRoot(index, &flag) != 0);
    if (w.edit_button) w.dialog->enable(w.edit_button, valid && m->EditableLibrary(index) != 0);
    if (w.preview) {
      MT_PIC* picture = valid ? shown_picture(m, index) : nullptr;
      if (w.surface) {
        const plat::UiRect r = w.dialog->rect(w.preview);
        // The whole control is painted first, so the picture or the cross lands on a fresh
        // background.
        w.surface->fill_rect(r, w.background);
        int dw = 0, dh = 0;
        std::string size;
        // The size text uses the dw and dh that Draw fills in. If there is no picture or Draw
        // fails, the cross appears and the size is emptied.
        if (picture && picture->Draw(w.surface, r, w.angle, w.background, &dw, &dh)) {
          char text[64];
          std::snprintf(text, sizeof text, "%i x %i", dw, dh);
          size = text;
        } else {
          panel_draw_cross_bitmap(w.surface, r);
        }
        if (w.size) w.dialog->set_text(w.size, size.c_str());
      } else {
        w.dialog->invalidate();
      }
    } else if (w.size) {
      // With no preview control nothing is drawn, so the size comes from the picture's own width
      // and height, once its pixels are there.
      MT_PIC* picture = valid ? shown_picture(m, index) : nullptr;
      std::string size;
      if (picture && picture->EnsurePixels()) {
        char text[64];
        std::snprintf(text, sizeof text, "%i x %i", static_cast<int>(picture->width),
                      static_cast<int>(picture->height));
        size = text;
      }
      w.dialog->set_text(w.size, size.c_str());
    }
  }
  if (w.colours) {
    MaterialColors colours;
    // Defaults go in first, so the callback gets a filled structure even for an invalid item or
    // one without colours.
    MaterialColorsDefault(&colours);
    const int have = valid && m->ItemAt(index)->GetColours(&colours);
    // The flag is the reverse of have: 0 with the item's own colours, 1 without them.
    w.colours(&colours, have ? 0 : 1, w.colours_data);
  }
}

void mat_show_look(std::int32_t look, const MatShowWindows& windows) {
  MatLibManager* m = matlib_manager();
  mat_show_item(m ? m->LookItem(look)->own_index : 0, windows);
}

namespace {
// Carries the caller's function and its context together through the single data pointer of
// MatShowWindows.
struct MatSwatchColours {
  void (*colours)(const float* values, int reset, void* context);
  void* context;
};
}  // namespace

void mat_show_look_swatch(std::int32_t look, plat::TmplDialog* dialog, int control, plat::Surface2D* surface,
                          std::uint32_t background, double angle,
                          void (*colours)(const float* values, int reset, void* context), void* context) {
  if (!matlib_manager()) return;
  // May live on the stack, because mat_show_item calls the colour callback before it returns and
  // doesn't keep the pointer.
  MatSwatchColours pass{colours, context};
  MatShowWindows w;
  w.dialog = dialog;
  w.preview = dialog && surface ? control : 0;  // without a surface the dialog would be asked to paint again
  w.surface = surface;
  w.background = background;
  w.angle = angle;
  if (colours) {
    // A lambda turns into a plain function pointer only if it captures nothing, so the caller's
    // function arrives through data.
    w.colours = [](const MaterialColors* c, int none, void* data) {
      // Stops the build if the structure is no longer exactly 17 floats, as the copy below relies
      // on that layout.
      static_assert(sizeof(MaterialColors) == 17 * sizeof(float));
      float values[17];
      std::memcpy(values, c, sizeof values);
      const auto* p = static_cast<const MatSwatchColours*>(data);
      p->colours(values, none, p->context);
    };
    w.colours_data = &pass;
  }
  mat_show_look(look, w);
}
