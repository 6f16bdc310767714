/*
 * Holds a user-settings XML document and applies it to a form's components and to a grid's fields.
 * Load parses and checks the text before swapping in Document, Root and ComponentsNode together,
 * so a failed load leaves the previous document in place, and the constructor loads EmptyTemplate
 * so these nodes are always valid. ApplyToComponents matches each element under Components to the
 * owner or one of its components by "ID", converts each setting's text with Converter, and hands
 * it to ApplySetting. ApplySetting sets published properties by kind and also handles the settings
 * Parent, DCVisible, DisplayLabel and Items. The getters and SelectFieldList only read.
 */
#include "src/server/MT_Doc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/PageControl.h"
#include "src/data/KnlXML.h"
#include "src/language/CodeConverter.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"

// An MT_User root with empty CompanyID and ProgID and an empty Components element.
const char* const TMT_Doc::EmptyTemplate =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><!-- Pravik用户设置 --><MT_User CompanyID=\"\" ProgID=\"\"><Components "
    "/></MT_User>";

namespace {

// The enumeration rule: "N", "FALSE", "0" and any part of "N||FALSE||0" give 0,
// everything else (the empty value included) 1.
int64_t EnumerationValue(const std::string& value) {
    const std::string upper = UpperCase(value);
    // The test is a substring search: "N", "FALSE", "ALS" and "||" give 0, while "YES" and "" give
    // 1.
    return !upper.empty() && std::string_view("N||FALSE||0").find(upper) != std::string_view::npos ? 0 : 1;
}

std::vector<TXmlNode> ChildElements(const TXmlNode& node) {
    std::vector<TXmlNode> elements;
    // Only element nodes are kept; text and comment nodes are skipped.
    for (const TXmlNode& child : node.ChildNodes())
        if (child.IsElement()) elements.push_back(child);
    return elements;
}

// The first child element called `name` whose attribute "ID" equals `id`.
TXmlNode ElementById(const TXmlNode& parent, std::string_view name, const std::string& id) {
    for (const TXmlNode& child : ChildElements(parent))
        if (child.Name() == name && child.Attribute("ID").Text() == id) return child;
    // An empty node when nothing matches; callers test it as a bool.
    return {};
}

bool IsPackComboBox(const TObject* object) {
    return object && object->ClassType().InheritsFrom(TwwDBComboBox::StaticClass());
}

}  // namespace

TMT_Doc::TMT_Doc() { Load(EmptyTemplate); }

std::unique_ptr<TMT_Doc> TMT_Doc::CreateFromText(const std::string& text) {
    auto document = std::make_unique<TMT_Doc>();
    document->Load(text);
    return document;
}

void TMT_Doc::Load(const std::string& text) {
    TXmlDocument loaded = LoadXMLText(text);
    // Throws before touching any member, so the current document stays usable after a bad text.
    if (loaded.ErrorCode() != 0) throw EXmlError("The settings document cannot be read: " + loaded.Reason());
    TXmlNode root = loaded.DocumentElement();
    if (!root) throw EXmlError("The settings document has no document element");
    TXmlNode components = root.ChildElement("Components");
    // A document without Components gets one appended, so ComponentsNode is never empty.
    if (!components) components = root.AppendElement("Components");
    Document = std::move(loaded);
    Root = root;
    ComponentsNode = components;
}

std::string TMT_Doc::ToUI(const std::string& text) const {
    // Without a converter the text is applied unconverted.
    return Converter ? Converter->ProgramToUI(Variant(text)).AsString() : text;
}

TComponent* TMT_Doc::Target(TComponent* owner, const TXmlNode& element) {
    if (!owner) return nullptr;
    const std::string id = element.Attribute("ID").Text();
    // An ID equal to the owner's Name targets the owner itself; an empty ID matches nothing
    // instead of searching.
    if (id == owner->Name()) return owner;
    return id.empty() ? nullptr : owner->FindComponent(id);
}

void TMT_Doc::ApplySetting(TObject* target, const std::string& name, const std::string& value) {
    if (!target) return;
    try {
        // Property kinds other than integer, string and enumeration, and properties the target
        // lacks, are left alone here.
        switch (GetPropKind(target, name)) {
            case TTypeKind::tkInteger:
                SetOrdPropByName(target, name, StrToInt(value));
                break;
            case TTypeKind::tkString:
                SetStrPropByName(target, name, value);
                break;
            case TTypeKind::tkEnumeration:
                SetOrdPropByName(target, name, EnumerationValue(value));
                break;
            default:
                break;
        }
    } catch (const EConvertError&) {
        // A non-numeric integer value propagates and stops the whole apply loop, unlike any other
        // refusal.
        throw;
    } catch (const Exception&) {
        // A value the component refuses (a "Name" that is taken, a field's
        // "FieldName" while its dataset is open): skipped like a property the
        // component lacks.
    }

    // Runs after the generic set, so the pseudo settings work even when the target has no such
    // property.
    if (name == "Parent") {
        auto* control = dynamic_cast<TControl*>(target);
        TComponent* owner = control ? control->Owner() : nullptr;
        if (!owner) return;
        // A control never moves into itself or into one of its own children:
        // such a move is skipped like a missing target.
        auto moveTo = [control](TComponent* parent) {
            auto* windowed = dynamic_cast<TWinControl*>(parent);
            auto* self = dynamic_cast<TWinControl*>(control);
            if (!windowed || windowed == control || (self && self->ContainsControl(windowed))) return;
            control->SetParent(windowed);
        };
        // The value may be the converted Chinese name or the English word; anything else is looked
        // up among pgHead's pages by Name and by Caption.
        if (value == ToUI("单头") || value == "Header") {
            moveTo(owner->FindComponent("pnlHead"));
        } else if (value == ToUI("单尾") || value == "Tail") {
            moveTo(owner->FindComponent("pnlFoot"));
        } else if (auto* pages = dynamic_cast<TPageControl*>(owner->FindComponent("pgHead"))) {
            for (int i = 0; i < pages->PageCount(); ++i) {
                TTabSheet* page = pages->Pages(i);
                if (page->Name() == value) moveTo(page);
                if (page->Caption() == value) moveTo(page);
            }
        }
    } else if (name == "DCVisible") {
        // Tab sheets are hidden through TabVisible, other components through Visible, using the
        // same Y/N rule.
        SetOrdPropByName(target, dynamic_cast<TTabSheet*>(target) ? "TabVisible" : "Visible", EnumerationValue(value));
    } else if (name == "DisplayLabel") {
        SetStrPropByName(target, "Caption", value);
    } else if (name == "Items") {
        auto* combo = dynamic_cast<TCustomComboBox*>(target);
        // Only pack combo boxes whose Name contains "UDF" take their list from the setting, with
        // each "\r\n" replaced by "\t".
        if (combo && IsPackComboBox(target) && combo->Name().find("UDF") != std::string::npos)
            combo->Items()->SetText(ReplaceAll(value, "\r\n", "\t", false));
    }
}

void TMT_Doc::ApplyToComponents(TComponent* owner) {
    for (const TXmlNode& element : ChildElements(ComponentsNode)) {
        TComponent* target = Target(owner, element);
        if (!target) continue;
        for (const TXmlNode& setting : ChildElements(element)) ApplySetting(target, setting.Name(), ToUI(setting.Text()));
    }
}

void TMT_Doc::ApplyDefaultTexts(TComponent* owner) {
    for (const TXmlNode& element : ChildElements(ComponentsNode)) {
        auto* combo = dynamic_cast<TwwDBCustomComboBox*>(Target(owner, element));
        // Skips combos that are hidden, sit at Left <= 0, or have no data source or dataset to
        // write to.
        if (!combo || !IsPackComboBox(combo) || !combo->Visible() || combo->Left() <= 0 || !combo->DataSource() ||
            !combo->DataSource()->DataSet())
            continue;
        for (const TXmlNode& setting : ChildElements(element)) {
            const std::string text = setting.Text();
            // The setting name is matched case-insensitively, and an empty default is never
            // written.
            if (UpperCase(setting.Name()) != "DEFAULTTEXT" || text.empty()) continue;
            if (TField* field = combo->DataSource()->DataSet()->FindField(combo->DataField()))
                SetFieldValue(field, text, true);
        }
    }
}

void TMT_Doc::ApplyToGrid(TwwDBGrid* grid, const std::string& elementName) {
    const TXmlNode container = Root.ChildElement(elementName);
    TDataSet* dataSet = grid ? grid->DataSet() : nullptr;
    if (!container || !dataSet) return;

    // Setting a position reorders the fields: walk snapshots, never the live list.
    std::vector<std::string> names;
    for (int i = 0; i < dataSet->FieldCount(); ++i) names.push_back(dataSet->Fields(i)->FieldName());
    for (const std::string& name : names) {
        TField* field = dataSet->FindField(name);
        const TXmlNode settings = ElementById(container, "Field", name);
        // Memo fields and fields without a Field element are skipped in this first pass.
        if (!field || !settings || field->DataType() == TFieldType::ftMemo) continue;
        for (const TXmlNode& setting : ChildElements(settings)) ApplySetting(field, setting.Name(), ToUI(setting.Text()));
    }

    std::vector<std::pair<std::string, TField*>> positions;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields(i);
        // Collects the Index settings in the field order left after the first pass.
        for (const TXmlNode& setting : ChildElements(ElementById(container, "Field", field->FieldName())))
            if (setting.Name() == "Index") positions.emplace_back(setting.Text(), field);
    }
    std::vector<std::pair<long long, std::pair<std::string, TField*>>> ordered;
    for (auto& position : positions) ordered.emplace_back(StrToInt(position.first), position);
    // Stable sort keeps the current field order among equal indexes: fields A (Index 2) and B
    // (Index 0) are applied B first, then A.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, position] : ordered) ApplySetting(position.second, "Index", position.first);
}

std::string TMT_Doc::GetComponentSetting(const std::string& componentId, const std::string& settingName) const {
    const TXmlNode component = ElementById(ComponentsNode, "Component", componentId);
    return component ? component.ChildElement(settingName).Text() : std::string();
}

std::string TMT_Doc::GetFieldSetting(const std::string& elementName, const std::string& fieldId,
                                     const std::string& settingName) const {
    const TXmlNode field = ElementById(Root.ChildElement(elementName), "Field", fieldId);
    return field ? field.ChildElement(settingName).Text() : std::string();
}

std::string TMT_Doc::SelectFieldList(const std::string& query) const {
    std::string list;
    for (const TXmlNode& node : Root.SelectNodes(query)) {
        const std::string id = node.Attribute("ID").Text();
        // Keeps only the last five characters of each ID: "COPTC.TC001" gives "TC001", and shorter
        // IDs stay whole, joined by commas in query order.
        list += (list.empty() ? "" : ",") + (id.size() > 5 ? id.substr(id.size() - 5) : id);
    }
    return list;
}
