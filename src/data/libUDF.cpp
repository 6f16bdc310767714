/*
 * Reads user-defined field rules from the server and fills their targets into a dataset's current
 * record. LoadUDFRules sends one SQL text through the counter function "SimpleSql" and turns each
 * answer row into a TUDFField that owns its TUDFRelatedField sources. The resolver links each
 * source to a field, and ApplyUDFDefaults reads those fields' texts later. ApplyUDFDefaults makes
 * one "QueryUDFData" call per rule and assigns the first value of the answer. Field references are
 * shared, not owned, so the rules must be dropped before the dataset's fields.
 */
#include "src/data/libUDF.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/SqlLiteral.h"
#include "src/server/Brokers.h"

namespace {

// The first value of the first row of a counter answer, when there is one.
const Variant* FirstValue(const Variant& answer) {
    // Both levels must be one-dimensional and non-empty. The result points into `answer`, so it is
    // valid only while that Variant lives; the caller uses it within the same loop pass.
    if (!answer.IsArray() || answer.DimCount() != 1 || answer.Count() == 0) return nullptr;
    const Variant& row = answer[answer.LowBound()];
    if (!row.IsArray() || row.DimCount() != 1 || row.Count() == 0) return nullptr;
    return &row[row.LowBound()];
}

// The text is placed straight after WHERE and is followed by " AND ...". Any other filter
// therefore gives an always-true condition, which keeps the statement valid.
std::string SourceFilterText(const std::string& sourceFilter) {
    if (sourceFilter == "Y") return " TL012 <> '' ";
    if (sourceFilter == "N") return " TL012 = '' ";
    return " 1=1 ";
}

}  // namespace

// ---- collections ----------------------------------------------------------------

const TClassInfo& TUDFRelatedField::StaticClass() {
    static const TClassInfo info("TUDFRelatedField", &TCollectionItem::StaticClass());
    return info;
}

TUDFRelatedField::TUDFRelatedField(TCollection* collection) : TCollectionItem(collection) {}

TUDFRelatedField* TUDFRelatedFields::FindField(const TField* field) const noexcept {
    // Matches by pointer identity and returns the first source that reads the field. A null query
    // returns nullptr at once, so sources without a field never match it.
    if (!field) return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() == field) return Items(i);
    return nullptr;
}

const TClassInfo& TUDFField::StaticClass() {
    static const TClassInfo info("TUDFField", &TCollectionItem::StaticClass());
    return info;
}

// Each rule creates and owns its own source collection, with the rule as that collection's owner.
// The sources are destroyed together with the rule.
TUDFField::TUDFField(TCollection* collection)
    : TCollectionItem(collection), relatedFields_(std::make_unique<TUDFRelatedFields>(this)) {}

TUDFField::~TUDFField() = default;

// ---- reading and applying ------------------------------------------------------------

std::unique_ptr<TUDFFields> LoadUDFRules(TBrokers& brokers, const std::string& programId, const std::string& kindCode,
                                         const std::string& sourceFilter, const TUDFFieldResolver& resolve) {
    auto rules = std::make_unique<TUDFFields>();
    // The three selected columns are read by position below: target field, expression key, then
    // the ";"-separated sources. ORDER BY TL011 gives the rule order that ApplyUDFDefaults keeps.
    const std::string sql = " SELECT TL006,TL013,TL012 FROM $$ADMTK ADMTK  LEFT JOIN $$ADMTL ADMTL ON TK001 = TL001 "
                            "AND TL010 = 'Y'  WHERE " +
                            SourceFilterText(sourceFilter) + " AND TK003 = 'Y' AND TL005 = " + QuotedStr(kindCode) +
                            " AND TL003 = " + QuotedStr(programId) + " ORDER BY TL011 ";
    const Variant rows = brokers.CallCounter(
        "SimpleSql", Variant::ArrayOf({sql, "TL006,TL013,TL012", brokers.DatabaseName, "N"}));
    // An answer that is not a one-dimensional array returns the empty collection and is not an
    // error.
    if (!rows.IsArray() || rows.DimCount() != 1) return rules;
    for (const Variant& row : rows.Elements()) {
        // Rows with fewer than three values are skipped before any rule is added, so no
        // half-filled rule appears.
        if (!row.IsArray() || row.DimCount() != 1 || row.Count() < 3) continue;
        const int low = row.LowBound();
        TUDFField* rule = rules->Add();
        rule->SetTargetFieldName(row[low].AsString());
        rule->SetExpressionKey(row[low + 1].AsString());
        std::string sources = row[low + 2].AsString();
        // Each pass takes one token off the front of `sources`; "A;B" yields the sources "A" and
        // "B" in that order. An empty TL012 gives a rule with no sources.
        while (!sources.empty()) {
            TUDFRelatedField* source = rule->RelatedFields().Add();
            source->SetSourceName(CutToken(sources, ";"));
            // Without a resolver the field stays nullptr, and ApplyUDFDefaults sends an empty text
            // for that source.
            if (resolve) source->SetField(resolve(source->SourceName()));
        }
    }
    return rules;
}

void ApplyUDFDefaults(TBrokers& brokers, TDataSet* dataSet, const TUDFFields& rules) {
    if (!dataSet) return;
    // Limits the error dialog to the first failing assignment of this call, so a rule set with
    // several mismatched targets shows one message.
    bool shown = false;
    for (int i = 0; i < rules.Count(); ++i) {
        const TUDFField& rule = *rules.Items(i);
        std::vector<Variant> sourceValues;
        for (int s = 0; s < rule.RelatedFields().Count(); ++s) {
            const TField* field = rule.RelatedFields().Items(s)->Field();
            // The texts are sent in the rule's source order, so the server matches them by
            // position.
            sourceValues.emplace_back(field ? field->Text() : std::string());
        }
        // The server is asked before the target is looked up, so a rule whose target is missing
        // still costs one call.
        const Variant answer = brokers.CallCounter(
            "QueryUDFData", Variant::ArrayOf({rule.ExpressionKey(), "", brokers.DatabaseName, "N",
                                              Variant::ArrayOf(std::move(sourceValues))}));
        const Variant* value = FirstValue(answer);
        TField* target = dataSet->FindField(rule.TargetFieldName());
        if (!value || !target) continue;
        try {
            SetFieldValue(target, value->AsString(), false);
        } catch (const EAbort&) {
            // A validation that refused the value has shown its own message.
        } catch (const Exception&) {
            if (shown) continue;
            shown = true;
            // Shown as the window's own copy of this message is: the default converted for display.
            const std::string text =
                ReadLangMessage(TDesignType::dtClient, "TfrmSingle", "sUDFError",
                                brokers.ProgramTextToUI("自定义栏位(%s)赋值错误，可能是类型不匹配！！"));
            brokers.ShowMessageByCode("E", "000032", {FormatMessage(text, {target->DisplayLabel()})});
        }
    }
}
