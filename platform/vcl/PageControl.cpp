/*
 * Keeps an ordered list of tab sheets in a page control and shows at most one of them, the active
 * page, while the others stay hidden. Sheets and their control edit each other's pages_,
 * pageControl_ and activePage_ directly. InsertPage and RemovePage keep both sides consistent, and
 * ShowOnly switches which page is visible and raises OnHide and OnShow. User-driven changes from a
 * tab click or Ctrl+Tab go through ChangeActivePage, which adds the OnChanging veto and OnChange.
 * Tabs are laid out left to right from their caption widths, and only sheets with a visible tab
 * get a tab.
 */
#include "platform/vcl/PageControl.h"

#include <algorithm>

#include "platform/classes/Collection.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"

const TClassInfo& TTabSheet::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TTabSheet", &TWinControl::StaticClass(), [](TComponent* o) { return new TTabSheet(o); });
        c.Add(ObjectProperty("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl));
        c.Add(Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex));
        // TabIndex is registered read-only.
        c.Add(Property("TabIndex", &TTabSheet::TabIndex));
        c.Add(Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible));
        c.Add(Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex));
        c.Add(EventProperty("OnShow", &TTabSheet::OnShow));
        c.Add(EventProperty("OnHide", &TTabSheet::OnHide));
        return c;
    }();
    return info;
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // The qualified call uses TControl's SetVisible. Sheets start hidden until their control shows
    // them, and fill its client area.
    TControl::SetVisible(false);
    SetAlign(TAlign::alClient);
}

TTabSheet::~TTabSheet() {
    // MarkDestroying comes first so that RemovePage skips SetParent(nullptr) for this sheet.
    MarkDestroying();
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    // InsertPage appends the sheet at the end and sets pageControl_; passing nullptr only
    // detaches.
    if (pc) pc->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& p = pageControl_->pages_;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

// The sheet is removed and then reinserted at the clamped index. With four pages, index 10 becomes
// 3, the last position. The active page does not change.
void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_) return;
    auto& p = pageControl_->pages_;
    p.erase(std::find(p.begin(), p.end(), this));
    index = std::clamp(index, 0, static_cast<int>(p.size()));
    p.insert(p.begin() + index, this);
}

int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    // Counts only visible tabs before this page. For pages A (tab hidden), B, C, the TabIndex of C
    // is 1.
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return n;
        if (p->tabVisible_) ++n;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_) return;
    tabVisible_ = v;
    // Hiding the active page's tab moves to the next page forward that still has a visible tab, or
    // to none. OnChanging and OnChange are not raised.
    if (!v && pageControl_ && pageControl_->activePage_ == this)
        pageControl_->ShowOnly(pageControl_->FindNextPage(this, true, true));
    if (pageControl_) pageControl_->Invalidate();
}

// ---- TPageControl ----

const TClassInfo& TPageControl::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TPageControl", &TWinControl::StaticClass(), [](TComponent* o) { return new TPageControl(o); });
        c.Add(ObjectProperty("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage));
        c.Add(Property("ActivePageIndex", &TPageControl::ActivePageIndex, &TPageControl::SetActivePageIndex));
        c.Add(Property("PageCount", &TPageControl::PageCount));
        c.Add(Property("OwnerDraw", &TPageControl::OwnerDraw, &TPageControl::SetOwnerDraw));
        c.Add(Property("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine));
        c.Add(ObjectProperty("Images", &TPageControl::Images, &TPageControl::SetImages));
        c.Add(EventProperty("OnChanging", &TPageControl::OnChanging));
        c.Add(EventProperty("OnChange", &TPageControl::OnChange));
        c.Add(EventProperty("OnDrawTab", &TPageControl::OnDrawTab));
        return c;
    }();
    return info;
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    // The default size is 289 by 193.
    SetBoundsQuiet(0, 0, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    MarkDestroying();
    // Sheets are not freed here; clearing their back-pointers stops them from calling RemovePage
    // on this control later.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return pages_[static_cast<size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    page->SetParent(this);
    // The first page with a visible tab that is inserted while no page is active becomes the
    // active page; any other page stays hidden.
    if (!activePage_ && page->TabVisible()) ShowOnly(page);
    else page->TControl::SetVisible(false);
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    // The next page is found before the erase, because FindNextPage reads this page's position.
    // When no other page has a visible tab, the search wraps back to this page, which the next
    // check turns into nullptr.
    TTabSheet* next = activePage_ == page ? FindNextPage(page, true, true) : activePage_;
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (next == page) next = nullptr;
    if (!page->Destroying()) page->SetParent(nullptr);
    if (activePage_ == page) {
        // Clearing activePage_ first means ShowOnly sees no old page, so the removed sheet gets no
        // OnHide and no focus move. A control that is being destroyed shows nothing.
        activePage_ = nullptr;
        if (!Destroying()) ShowOnly(next);
    }
}

void TPageControl::ShowOnly(TTabSheet* page) {
    TTabSheet* old = activePage_;
    if (old == page) return;
    // Leaving a page takes the focus out of it first.
    if (old && page) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->ActiveControl() && old->ContainsControl(form->ActiveControl())) form->FocusControl(this);
    }
    // activePage_ is set before OnHide and OnShow run, so both handlers already see the new page
    // as active.
    activePage_ = page;
    if (old) {
        old->TControl::SetVisible(false);
        if (old->OnHide) old->OnHide(old);
    }
    if (page) {
        page->TControl::SetVisible(true);
        // Realign lays out the newly shown alClient sheet.
        Realign();
        if (page->OnShow) page->OnShow(page);
    }
    Invalidate();
}

// Direct assignment bypasses OnChanging and OnChange; nullptr hides every page.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this) throw EInvalidOperation("The page belongs to another page control");
    if (page && !page->TabVisible()) throw EInvalidOperation("Cannot show a page whose tab is hidden");
    ShowOnly(page);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
    // An out-of-range index shows no page.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const {
    const int n = PageCount();
    if (n == 0) return nullptr;
    int start = current ? current->PageIndex() : -1;
    // With no current page, the search starts past the end, so the first forward step lands on
    // index 0; a backward search starts at 0 and steps to n - 1.
    if (start < 0) start = forward ? n - 1 : 0;
    int i = start;
    do {
        // For example, with n = 3, forward from index 2 gives 0. The current page is checked last,
        // and nullptr means no page qualifies.
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        TTabSheet* p = pages_[static_cast<size_t>(i)];
        if (!checkTabVisible || p->TabVisible()) return p;
    } while (i != start);
    return nullptr;
}

bool TPageControl::ChangeActivePage(TTabSheet* page) {
    // Returns true only when the page actually changes. OnChanging can veto the change by setting
    // allow to false.
    if (!page || page == activePage_ || !page->TabVisible()) return false;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return false;
    ShowOnly(page);
    if (OnChange) OnChange(this);
    return true;
}

bool TPageControl::SelectNextPage(bool forward) { return ChangeActivePage(FindNextPage(activePage_, forward, true)); }

int TPageControl::TabCount() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->TabVisible(); }));
}

TTabSheet* TPageControl::TabPage(int tabIndex) const {
    for (TTabSheet* p : pages_)
        if (p->TabVisible() && tabIndex-- == 0) return p;
    return nullptr;
}

// The font height may be negative, hence the absolute value.
int TPageControl::TabHeight() const { return std::abs(Font()->Height()) + 8; }

// Each tab is its caption width + 12, placed from x = 2 using a canvas with the control's font. An
// index out of range gives an empty rect.
TRect TPageControl::TabRect(int tabIndex) const {
    TCanvas measure;
    measure.Font()->Assign(Font());
    int x = 2;
    for (int i = 0; i < TabCount(); ++i) {
        const int w = measure.TextWidth(TabPage(i)->Caption()) + 12;
        if (i == tabIndex) return Rect(x, 0, x + w, TabHeight());
        x += w;
    }
    return TRect{};
}

void TPageControl::AdjustClientRect(TRect& r) const {
    // The client area is inset by 4 and pushed below the tab strip. The max calls keep right >=
    // left and bottom >= top in a control that is too small.
    r = Rect(r.Left + 4, r.Top + TabHeight() + 2, std::max(r.Left + 4, r.Right - 4),
             std::max(r.Top + TabHeight() + 2, r.Bottom - 4));
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    for (int i = 0; i < TabCount(); ++i)
        if (TabRect(i).Contains({x, y})) {
            // Going through ChangeActivePage lets OnChanging veto a tab click.
            ChangeActivePage(TabPage(i));
            return;
        }
}

bool TPageControl::ContainerDialogKey(uint16_t key, TShiftState shift) {
    if (key != VK_TAB || !shift.Contains(TShiftStateItem::ssCtrl)) return false;
    // Ctrl+Tab moves forward and Ctrl+Shift+Tab moves back. The key is consumed even when the
    // change is vetoed.
    SelectNextPage(!shift.Contains(TShiftStateItem::ssShift));
    return true;
}

void TPageControl::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
    TWinControl::Notification(component, operation);
}

void TPageControl::PaintOn(TCanvas& canvas) {
    // DrawTab's default drawing uses canvas_, which is set only for the duration of this paint.
    canvas_ = &canvas;
    canvas.Font()->Assign(Font());
    for (int i = 0; i < TabCount(); ++i) DrawTab(i, TabRect(i), TabPage(i) == activePage_);
    canvas_ = nullptr;
}

void TPageControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    // Owner drawing needs both the OwnerDraw flag and a handler.
    if (ownerDraw_ && OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    TCanvas& canvas = *canvas_;
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect(rect);
    if (images_) images_->Draw(canvas, rect.Left + 2, rect.Top + 2, TabPage(tabIndex)->ImageIndex());
    // Over the tab's face and image, without erasing them.
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    canvas.AlignedText(rect, TabPage(tabIndex)->Caption(), TAlignment::taCenter);
}
