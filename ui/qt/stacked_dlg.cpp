#include "ui/qt/stacked_dlg.h"

namespace uiqt {

TStackedDialog::TStackedDialog(int frame_id, int template_id, QWidget* parent)
    : CDialogJ7(template_id, parent), m_nFrameId(frame_id) {}

TStackedDialog::~TStackedDialog() { OnDestroy(); }

bool TStackedDialog::OnInitDialog() {
  CDialogJ7::OnInitDialog();
  return true;
}

void TStackedDialog::OnPageShown(int, bool) {}

TStackedPageInfo* TStackedDialog::AddPage(int id, int user1, int user2, int user3) {
  TStackedPageInfo& info = m_Pages.emplace_back();
  info.nUser1 = user1, info.nUser2 = user2, info.nUser3 = user3;
  info.nId = id;
  info.pOwner = this;
  info.pPage = CreatePage(id);
  TStackedPage* page = info.pPage;
  page->setParent(this, Qt::Widget);
  page->hide();
  page->OnInitDialog();
  QPoint at(0, 0);
  if (QWidget* frame = find_control(this, m_nFrameId)) at = frame->mapTo(this, QPoint(0, 0));
  page->move(at);
  page->setEnabled(true);
  page->OnPageCreated();
  info.bCreated = true;
  return &info;
}

TStackedPageInfo* TStackedDialog::FindPage(int id) {
  for (TStackedPageInfo& info : m_Pages)
    if (info.nId == id) return &info;
  return nullptr;
}

TStackedPageInfo* TStackedDialog::CurrentPage() {
  for (TStackedPageInfo& info : m_Pages)
    if (info.bShown) return &info;
  return nullptr;
}

void TStackedDialog::hide_page(TStackedPageInfo& info, int data) {
  info.pPage->OnPageHide(data);
  info.pPage->OnPageDeactivate();
  info.pPage->hide();
  info.bShown = false;
  OnPageShown(info.nId, false);
}

void TStackedDialog::ShowPage(int id, int data) {
  TStackedPageInfo* target = FindPage(id);
  if (TStackedPageInfo* current = CurrentPage()) hide_page(*current, data);
  if (!target || !target->pPage) return;
  target->pPage->show();
  target->pPage->update();
  target->pPage->OnPageShow(data);
  target->pPage->OnPageActivate();
  target->bShown = true;
  OnPageShown(id, true);
}

void TStackedDialog::HideCurrentPage() {
  if (TStackedPageInfo* current = CurrentPage()) hide_page(*current, 0);
}

void TStackedDialog::OnDestroy() {
  for (TStackedPageInfo& info : m_Pages) {
    if (!info.bCreated || !info.pPage) continue;
    info.pPage->OnPageDeactivate();
    info.pPage->OnPageDestroy();
    delete info.pPage;
    info.pPage = nullptr;
  }
  m_Pages.clear();
}

TStackedPage::TStackedPage(int template_id, QWidget* parent) : CDialogJ7(template_id, parent) {}
TStackedPage::~TStackedPage() = default;

bool TStackedPage::OnInitDialog() {
  CDialogJ7::OnInitDialog();
  return true;
}

void TStackedPage::OnPageActivate() {}
void TStackedPage::OnPageDeactivate() {}
void TStackedPage::OnPageCreated() {}
void TStackedPage::OnPageDestroy() {}
void TStackedPage::OnPageShow(int) {}
void TStackedPage::OnPageHide(int) {}

}  // namespace uiqt
