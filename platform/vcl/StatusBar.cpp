/*
 * Implements the status bar and its panel collection: the panels' published properties, setters
 * that report each change to the collection, the layout of the panel rectangles, and painting. A
 * panel change reaches the bar through the collection's OnUpdate hook, which invalidates the bar.
 * Painting lays the panels out from left to right by width, with the last panel filling the rest,
 * or draws only SimpleText when SimplePanel is set. Owner-draw panels go to OnDrawPanel, and the
 * bar's canvas is exposed for the length of the paint.
 */
#include "platform/vcl/StatusBar.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"

namespace {
const TTypeInfo& PanelStyleType() {
    // The enumeration's value names, built once on first use and shared by every TStatusPanel's
    // Style property.
    static const TTypeInfo t("TStatusPanelStyle", TTypeKind::tkEnumeration, {"psText", "psOwnerDraw"});
    return t;
}
const TTypeInfo& PanelBevelKindType() {
    static const TTypeInfo t("TStatusPanelBevel", TTypeKind::tkEnumeration, {"pbNone", "pbLowered", "pbRaised"});
    return t;
}
}  // namespace

const TClassInfo& TStatusPanel::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TStatusPanel", &TCollectionItem::StaticClass());
        // The collection item type has no factory here, unlike TStatusBar below.
        c.Add(Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText));
        c.Add(Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth));
        c.Add(TypedProperty("Alignment", AlignmentType(), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment));
        c.Add(TypedProperty("Style", PanelStyleType(), &TStatusPanel::Style, &TStatusPanel::SetStyle));
        c.Add(TypedProperty("Bevel", PanelBevelKindType(), &TStatusPanel::Bevel, &TStatusPanel::SetBevel));
        return c;
    }();
    return info;
}

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetText(const std::string& t) { text_ = t; Changed(false); }
// Negative widths are clamped to 0. Width is the only setter that passes true to Changed, and a
// width change also moves every later panel (see PanelRect).
void TStatusPanel::SetWidth(int w) { width_ = std::max(w, 0); Changed(true); }
void TStatusPanel::SetAlignment(TAlignment a) { alignment_ = a; Changed(false); }
void TStatusPanel::SetStyle(TStatusPanelStyle s) { style_ = s; Changed(false); }
void TStatusPanel::SetBevel(TStatusPanelBevel b) { bevel_ = b; Changed(false); }

// A source that is not a status panel goes to the base Assign. A panel source is copied field by
// field and reported as a single change.
void TStatusPanel::Assign(const TPersistent* source) {
    auto* p = dynamic_cast<const TStatusPanel*>(source);
    if (!p) {
        TCollectionItem::Assign(source);
        return;
    }
    text_ = p->text_;
    width_ = p->width_;
    alignment_ = p->alignment_;
    style_ = p->style_;
    bevel_ = p->bevel_;
    Changed(true);
}

const TClassInfo& TStatusPanels::StaticClass() {
    // Adds no factory and no properties of its own to TCollection.
    static const TClassInfo info("TStatusPanels", &TCollection::StaticClass());
    return info;
}

const TClassInfo& TStatusBar::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TStatusBar", &TWinControl::StaticClass(), [](TComponent* o) { return new TStatusBar(o); });
        c.Add(ObjectProperty("Panels", &TStatusBar::Panels));
        c.Add(Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel));
        c.Add(Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText));
        c.Add(Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip));
        c.Add(EventProperty("OnDrawPanel", &TStatusBar::OnDrawPanel));
        return c;
    }();
    return info;
}

// The bar owns its panel collection. Its default bounds are 200x19, set quietly, and it docks to
// the bottom.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
    SetBoundsQuiet(0, 0, 200, 19);
    SetAlign(TAlign::alBottom);
    // Any update the collection reports repaints the bar.
    panels_->OnUpdate = [this](TCollection*, TCollectionItem*) { Invalidate(); };
}

// The handler is cleared before panels_ is destroyed after this body, so that destruction cannot
// call Invalidate through the captured `this`.
TStatusBar::~TStatusBar() { panels_->OnUpdate = nullptr; }

// The last panel ignores its own width and takes what is left, or 0 if earlier panels overflow.
// With Width 300 and panel widths 50, 80 and 100, the rects are [0,50), [50,130) and [130,300). An
// index out of range gives an empty rect.
TRect TStatusBar::PanelRect(int index) const {
    int x = 0;
    for (int i = 0; i < panels_->Count(); ++i) {
        const bool last = i == panels_->Count() - 1;
        const int w = last ? std::max(Width() - x, 0) : panels_->Items(i)->Width();
        if (i == index) return Rect(x, 0, x + w, Height());
        x += w;
    }
    return TRect{};
}

void TStatusBar::PaintOn(TCanvas& canvas) {
    canvas_ = &canvas;
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    {
        // Canvas() is valid only while the panels draw; the guard clears it on every exit,
        // including an exception from OnDrawPanel.
        const TScopeGuard restore([&] { canvas_ = nullptr; });
        if (simplePanel_) {
            // SimplePanel draws no panels, only SimpleText, left-justified across the whole client
            // area.
            canvas.AlignedText(ClientRect(), simpleText_, TAlignment::taLeftJustify);
        } else {
            for (int i = 0; i < panels_->Count(); ++i) {
                TStatusPanel* p = panels_->Items(i);
                const TRect r = PanelRect(i);
                // An owner-draw panel with no handler falls back to drawing its text.
                if (p->Style() == TStatusPanelStyle::psOwnerDraw && OnDrawPanel)
                    OnDrawPanel(this, p, r);
                else
                    canvas.AlignedText(r, p->Text(), p->Alignment());
            }
        }
    }
}
