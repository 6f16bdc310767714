#pragma once
// `TMT_Doc`: the settings document of a company and a program ("MT_User",
// handed out by the application server's GetFormat). It adjusts the program's
// window when it opens: properties of components by name (captions,
// visibility, the panel or page a control sits on), required fields, default
// texts of combo boxes, item lists of user-defined combo boxes, the lookup
// definitions of user-defined edits and, per grid, the settings and order of
// its columns. The module only reads the document.
//
// Document (element names case-sensitive):
//   <MT_User CompanyID=".." ProgID="..">
//     <Components>
//       <Component ID="edMB003"><Caption>..</Caption><Required>-1</Required>..</Component>
//       ...
//     </Components>
//     <gdHead><Field ID="MB001"><DisplayLabel>..</DisplayLabel><Index>2</Index></Field>..</gdHead>
//   </MT_User>
// A component element's "ID" names a component of the window (the window's
// own name: the window itself); each child element is a setting: a published
// property's name, or one of the special names of ApplySetting. Texts are
// program texts: applied values pass through the converter's ProgramToUI.
//
// Ownership: the window creates the document, sets Converter (not owned) and
// frees it. Missing components, fields, properties and elements are skipped
// silently, and so are settings a component cannot take: a "Parent" that would
// put a control into itself or one of its children, a value the property's
// setter refuses (a "Name" its owner refuses, a field's "FieldName" while its
// dataset is open).
// A value that is not an integer for an integer property raises EConvertError
// and stops the running Apply... there.
#include <memory>
#include <string>

#include "platform/xml/XmlDocument.h"

class TCodeConverter;
class TComponent;
class TObject;
class TwwDBGrid;

class TMT_Doc {
public:
    // The empty template.
    TMT_Doc();
    // Raises EXmlError when the text does not parse or has no document element.
    static std::unique_ptr<TMT_Doc> CreateFromText(const std::string& text);

    // Members, in order.
    TXmlDocument Document;
    TXmlNode Root;             // the document element
    TXmlNode ComponentsNode;   // Root's "Components" (created when missing)
    TCodeConverter* Converter = nullptr;

    // Every child element of "Components", in document order, applied to the
    // component it names (every child node a setting, its text converted).
    void ApplyToComponents(TComponent* owner);
    // "DEFAULTTEXT" values (not converted) into the fields of the window's
    // visible data-aware combo boxes whose left position is above 0.
    void ApplyDefaultTexts(TComponent* owner);
    // The column settings of element `elementName` applied to the fields of
    // the grid's dataset, then the "Index" positions from the lowest up.
    void ApplyToGrid(TwwDBGrid* grid, const std::string& elementName);
    // The text of a "Component" element's setting (not converted); empty when
    // the component or the setting is absent.
    std::string GetComponentSetting(const std::string& componentId, const std::string& settingName) const;
    std::string GetFieldSetting(const std::string& elementName, const std::string& fieldId,
                                const std::string& settingName) const;
    // The "ID"s of the nodes the XPath query selects from Root, each cut to
    // its last five characters, joined with ",".
    std::string SelectFieldList(const std::string& query) const;
    // Sets the target's published property `name` (integer, text or
    // enumeration) from the value, then acts on the special names "Parent",
    // "DCVisible", "DisplayLabel" and "Items".
    void ApplySetting(TObject* target, const std::string& name, const std::string& value);

    // The empty template's text.
    static const char* const EmptyTemplate;

private:
    void Load(const std::string& text);
    std::string ToUI(const std::string& text) const;
    // The component an element's "ID" names, or nullptr.
    static TComponent* Target(TComponent* owner, const TXmlNode& element);
};
