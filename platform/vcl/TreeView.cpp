/*
 * Keeps a tree of text nodes and a view that shows, selects, expands and collapses them. Nodes are
 * owned by their parent's child list, or by the TTreeNodes root list, through unique_ptr, and the
 * raw pointers handed out stay valid until the node is deleted. Walks use GetNext, which goes
 * depth first through every node whether open or not; the view instead builds VisibleNodes,
 * skipping children of collapsed nodes, and uses that list for keys, mouse hits and painting
 * alike. The view holds the selected node; OnChanging and the expand and collapse events can veto
 * a change, while OnChange and OnDeletion report one.
 */
#include "platform/vcl/TreeView.h"

#include <algorithm>

#include "platform/vcl/ImageList.h"

// ---- TTreeNode ----

const TClassInfo& TTreeNode::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TTreeNode", &TPersistent::StaticClass());
        c.Add(Property("Text", &TTreeNode::Text, &TTreeNode::SetText));
        c.Add(Property("ImageIndex", &TTreeNode::ImageIndex, &TTreeNode::SetImageIndex));
        c.Add(Property("SelectedIndex", &TTreeNode::SelectedIndex, &TTreeNode::SetSelectedIndex));
        c.Add(Property("Expanded", &TTreeNode::Expanded, &TTreeNode::SetExpanded));
        return c;
    }();
    return info;
}

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

TTreeNode::~TTreeNode() = default;

// A node reaches its view through its TTreeNodes; nullptr once the view has detached its nodes.
TTreeView* TTreeNode::TreeView() const { return owner_ ? owner_->owner_ : nullptr; }

void TTreeNode::SetText(const std::string& t) {
    text_ = t;
    if (TTreeView* tv = TreeView()) tv->Invalidate();
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError("Tree node index out of range (" + std::to_string(index) + ")");
    return children_[static_cast<size_t>(index)].get();
}

// A linear search through the node's siblings; -1 if the node is not among them.
int TTreeNode::Index() const {
    auto& siblings = owner_->SiblingsOf(parent_);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Position in the depth-first order of all nodes, collapsed ones included; counts from the first
// root.
int TTreeNode::AbsoluteIndex() const {
    int n = 0;
    for (TTreeNode* node = owner_->GetFirstNode(); node; node = node->GetNext(), ++n)
        if (node == this) return n;
    return -1;
}

int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    auto& siblings = owner_->SiblingsOf(parent_);
    const int i = Index();
    return i + 1 < static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
    const int i = Index();
    return i > 0 ? owner_->SiblingsOf(parent_)[static_cast<size_t>(i - 1)].get() : nullptr;
}

// Depth first: the first child, else the next sibling of this node or of its nearest ancestor that
// has one; nullptr after the last node.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

void TTreeNode::SetExpanded(bool v) {
    if (v == expanded_) return;
    TTreeView* tv = TreeView();
    bool allow = true;
    // Both events share the allow flag; a handler that sets it false leaves the node as it was.
    if (tv && v && tv->OnExpanding) tv->OnExpanding(tv, this, allow);
    if (tv && !v && tv->OnCollapsing) tv->OnCollapsing(tv, this, allow);
    if (!allow) return;
    expanded_ = v;
    // Collapsing over the selected node moves the selection up to this node.
    if (!v && tv && tv->selected_ && tv->selected_ != this)
        for (TTreeNode* p = tv->selected_->parent_; p; p = p->parent_)
            if (p == this) {
                tv->SetSelected(this);
                break;
            }
    if (tv) tv->Invalidate();
}

// This node opens before its children, so each child's OnExpanding sees its parent open.
void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    if (recurse)
        for (auto& c : children_) c->Expand(true);
}

// Children close before this node, so a selection deep inside climbs one level at a time and ends
// on this node.
void TTreeNode::Collapse(bool recurse) {
    if (recurse)
        for (auto& c : children_) c->Collapse(true);
    SetExpanded(false);
}

bool TTreeNode::Selected() const {
    TTreeView* tv = TreeView();
    return tv && tv->selected_ == this;
}

// Clearing selection only acts when this node is the selected one.
void TTreeNode::SetSelected(bool v) {
    TTreeView* tv = TreeView();
    if (!tv) return;
    if (v)
        tv->SetSelected(this);
    else if (tv->selected_ == this)
        tv->SetSelected(nullptr);
}

void TTreeNode::Delete() { owner_->Delete(this); }

// Deletes from the back through TTreeNodes::Delete, so each descendant raises OnDeletion, deepest
// nodes first.
void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back().get());
}

// ---- TTreeNodes ----

const TClassInfo& TTreeNodes::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TTreeNodes", &TPersistent::StaticClass());
        c.Add(Property("Count", &TTreeNodes::Count));
        return c;
    }();
    return info;
}

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() = default;

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
    return parent ? parent->children_ : roots_;
}

int TTreeNodes::Count() const {
    int n = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext()) ++n;
    return n;
}

TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
    if (absoluteIndex < 0) return nullptr;
    TTreeNode* node = GetFirstNode();
    while (node && absoluteIndex-- > 0) node = node->GetNext();
    return node;
}

// A position past the end is clamped, so the node is appended; ownership passes into the sibling
// list and the returned pointer is a borrowed one.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, size_t pos, const std::string& text) {
    auto& siblings = SiblingsOf(parent);
    auto node = std::make_unique<TTreeNode>(this, parent);
    node->text_ = text;
    TTreeNode* raw = node.get();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(pos, siblings.size())), std::move(node));
    if (owner_) owner_->Invalidate();
    return raw;
}

// Appends after the last sibling of `sibling`; a null sibling appends a root.
TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    return InsertAt(parent, SiblingsOf(parent).size(), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& text) {
    return InsertAt(sibling ? sibling->parent_ : nullptr, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
    return InsertAt(parent, SiblingsOf(parent).size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text) { return InsertAt(parent, 0, text); }

// Takes the index of `before`, so the new node lands in front of it; a null `before` appends a
// root.
TTreeNode* TTreeNodes::Insert(TTreeNode* before, const std::string& text) {
    if (!before) return InsertAt(nullptr, roots_.size(), text);
    return InsertAt(before->parent_, static_cast<size_t>(before->Index()), text);
}

// Null nodes and nodes of another TTreeNodes are ignored. Children go first, then the view is told
// while the node is still in the tree, and the erase destroys it; its index is read only after the
// children are gone.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this) return;
    node->DeleteChildren();
    if (owner_) owner_->NodeRemoving(node);
    auto& siblings = SiblingsOf(node->parent_);
    siblings.erase(siblings.begin() + node->Index());
    if (owner_) owner_->Invalidate();
}

void TTreeNodes::Clear() {
    while (!roots_.empty()) Delete(roots_.back().get());
}

// Only the call that brings the count to zero repaints; a call at zero changes nothing.
void TTreeNodes::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && owner_) owner_->Invalidate();
}

// ---- TTreeView ----

const TClassInfo& TTreeView::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TTreeView", &TWinControl::StaticClass(), [](TComponent* o) { return new TTreeView(o); });
        c.Add(ObjectProperty("Items", &TTreeView::Items));
        c.Add(Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly));
        c.Add(Property("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines));
        c.Add(Property("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot));
        c.Add(Property("AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand));
        c.Add(ObjectProperty("Images", &TTreeView::Images, &TTreeView::SetImages));
        c.Add(EventProperty("OnChange", &TTreeView::OnChange));
        c.Add(EventProperty("OnChanging", &TTreeView::OnChanging));
        c.Add(EventProperty("OnExpanding", &TTreeView::OnExpanding));
        c.Add(EventProperty("OnCollapsing", &TTreeView::OnCollapsing));
        c.Add(EventProperty("OnDeletion", &TTreeView::OnDeletion));
        return c;
    }();
    return info;
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
    SetBoundsQuiet(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
}

TTreeView::~TTreeView() {
    MarkDestroying();
    // With owner_ nulled, nodes destroyed together with items_ raise no view calls, and
    // MarkDestroying keeps OnDeletion silent as well.
    items_->owner_ = nullptr;   // no events while the nodes go
    selected_ = nullptr;
}

// The selection is cleared without OnChange.
void TTreeView::NodeRemoving(TTreeNode* node) {
    if (selected_ == node) selected_ = nullptr;
    if (OnDeletion && !Destroying()) OnDeletion(this, node);
}

// Raises no OnChanging; the parents are opened through the field, so OnExpanding is not raised for
// them.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_) return;
    selected_ = node;
    // A selected node is shown: its parents open.
    for (TTreeNode* p = node ? node->Parent() : nullptr; p; p = p->Parent()) p->expanded_ = true;
    Invalidate();
    if (OnChange) OnChange(this, node);
}

// Returns false when OnChanging vetoes; selecting the current node again returns true and raises
// nothing. AutoExpand opens only one level.
bool TTreeView::ChangeSelection(TTreeNode* node) {
    if (node == selected_) return true;
    bool allow = true;
    if (OnChanging) OnChanging(this, node, allow);
    if (!allow) return false;
    SetSelected(node);
    if (autoExpand_ && node) node->Expand(false);
    return true;
}

void TTreeView::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
}

void TTreeView::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
    TWinControl::Notification(component, operation);
}

// A font height of -13 gives rows of 18 pixels.
int TTreeView::RowHeight() const { return std::abs(Font()->Height()) + 5; }

// Gives the nodes in the order their rows are painted; a collapsed node's children are skipped,
// however deep.
std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
    std::vector<TTreeNode*> out;
    for (TTreeNode* node = items_->GetFirstNode(); node;) {
        out.push_back(node);
        if (node->Expanded() && node->HasChildren()) {
            node = node->GetFirstChild();
            continue;
        }
        // The next sibling of this node or of the nearest ancestor that has one.
        TTreeNode* next = nullptr;
        for (TTreeNode* n = node; n && !next; n = n->Parent()) next = n->GetNextSibling();
        node = next;
    }
    return out;
}

void TTreeView::KeyDown(uint16_t& key, TShiftState) {
    const auto visible = VisibleNodes();
    if (visible.empty()) return;
    const auto it = std::find(visible.begin(), visible.end(), selected_);
    // When the selected node is not visible, at is -1: Down then selects the first visible node
    // and Up does nothing.
    const int at = it == visible.end() ? -1 : static_cast<int>(it - visible.begin());
    switch (key) {
        case VK_UP: if (at > 0) ChangeSelection(visible[static_cast<size_t>(at - 1)]); break;
        case VK_DOWN: if (at + 1 < static_cast<int>(visible.size())) ChangeSelection(visible[static_cast<size_t>(at + 1)]); break;
        case VK_HOME: ChangeSelection(visible.front()); break;
        case VK_END: ChangeSelection(visible.back()); break;
        case VK_RIGHT: if (selected_) selected_->Expand(false); break;
        // Left closes an open node that has children, otherwise moves to the parent.
        case VK_LEFT:
            if (selected_ && selected_->Expanded() && selected_->HasChildren()) selected_->Collapse(false);
            else if (selected_ && selected_->Parent()) ChangeSelection(selected_->Parent());
            break;
        default: return;
    }
    // Handled keys are cleared; other keys returned earlier unchanged.
    key = 0;
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    const auto visible = VisibleNodes();
    // With 18-pixel rows, a click at y 40 hits row 2, the third visible node; clicks below the
    // last row select nothing.
    const int row = y / RowHeight();
    if (row >= 0 && row < static_cast<int>(visible.size())) ChangeSelection(visible[static_cast<size_t>(row)]);
}

void TTreeView::PaintOn(TCanvas& canvas) {
    canvas.Font()->Assign(Font());
    int y = 0;
    for (TTreeNode* node : VisibleNodes()) {
        // Each level indents 19 pixels; a root is indented 19 with ShowRoot and 0 without.
        const int indent = (node->Level() + (showRoot_ ? 1 : 0)) * 19;
        const TRect r = Bounds(indent, y, Width() - indent, RowHeight());
        canvas.Brush()->SetColor(node == selected_ ? clHighlight : Color());
        canvas.FillRect(r);
        // The text stands beside the node's image, not over it.
        TRect textRect = r;
        if (images_) {
            // The selected node draws its SelectedIndex image, the others their ImageIndex.
            images_->Draw(canvas, r.Left, r.Top, node == selected_ ? node->SelectedIndex() : node->ImageIndex());
            textRect.Left += images_->Width();
        }
        canvas.AlignedText(textRect, node->Text(), TAlignment::taLeftJustify);
        y += RowHeight();
    }
}
