#pragma once
// User-defined field rules. A rule gives a user-defined field of the main
// dataset (UDF01..UDF12 texts, UDF51..UDF62 numbers) a value that the server
// computes from an expression key, optionally from the values of other fields
// (its sources). The server keeps the rules in ADMTK (headers, TK003 = 'Y' in
// use) and ADMTL (rule rows, TL010 = 'Y' in use): TL003 program, TL005 kind,
// TL006 target field, TL011 order, TL012 sources separated by ";", TL013
// expression key.
//
// Rules are read anew whenever they are needed and belong to whoever read
// them. A source's field reference is not owned: the fields must outlive the
// rules (the window reads them once its fields exist and keeps both).
#include <functional>
#include <memory>
#include <string>

#include "platform/classes/Collection.h"

class TBrokers;
class TDataSet;
class TField;

class TUDFRelatedField : public TCollectionItem {
    VELMORA_CLASS(TUDFRelatedField)
public:
    explicit TUDFRelatedField(TCollection* collection);

    // The field of the main dataset this source reads, or none.
    TField* Field() const noexcept { return field_; }
    void SetField(TField* field) noexcept { field_ = field; }
    // The source as the rule writes it ("AJSMB.MB006]").
    const std::string& SourceName() const noexcept { return sourceName_; }
    void SetSourceName(const std::string& name) { sourceName_ = name; }

private:
    TField* field_ = nullptr;
    std::string sourceName_;
};

class TUDFRelatedFields : public TCollectionOf<TUDFRelatedField> {
public:
    explicit TUDFRelatedFields(TPersistent* owner) : TCollectionOf<TUDFRelatedField>(owner) {}
    // The source whose field reference is `field`, or nullptr (also for none).
    TUDFRelatedField* FindField(const TField* field) const noexcept;
};

class TUDFField : public TCollectionItem {
    VELMORA_CLASS(TUDFField)
public:
    explicit TUDFField(TCollection* collection);
    ~TUDFField() override;

    // The field of the main dataset that receives the value.
    const std::string& TargetFieldName() const noexcept { return targetFieldName_; }
    void SetTargetFieldName(const std::string& name) { targetFieldName_ = name; }
    // The sources in the rule's order, owned by the rule.
    TUDFRelatedFields& RelatedFields() const noexcept { return *relatedFields_; }
    // The key the server evaluates.
    const std::string& ExpressionKey() const noexcept { return expressionKey_; }
    void SetExpressionKey(const std::string& key) { expressionKey_ = key; }

private:
    std::string targetFieldName_;
    std::unique_ptr<TUDFRelatedFields> relatedFields_;
    std::string expressionKey_;
};

class TUDFFields : public TCollectionOf<TUDFField> {
public:
    TUDFFields() : TCollectionOf<TUDFField>(nullptr) {}
};

// The field of the main dataset a rule's source name stands for, or nullptr.
using TUDFFieldResolver = std::function<TField*(const std::string& sourceName)>;

// The rules of a program and kind, in their order (TL011), read with the
// broker's counter function "SimpleSql". Source filter "Y": only rules with
// sources; "N": only rules without; anything else: all. Each source gets the
// field `resolve` gives for its name (none without a resolver). The program
// id and the kind are sent as quoted SQL texts. Nothing read (no counter, no
// rows, an answer that is not an array) gives an empty collection; errors of
// the counter reach the caller.
std::unique_ptr<TUDFFields> LoadUDFRules(TBrokers& brokers, const std::string& programId, const std::string& kindCode,
                                         const std::string& sourceFilter, const TUDFFieldResolver& resolve = {});

// Fills the targets of the rules into the dataset's current record, in the
// rules' order: for each rule the counter function "QueryUDFData" gets
// [expression key, "", database name, "N", the sources' texts (empty for a
// source without a field)], and the first value of its first row is assigned
// to the target field as text (SetFieldValue). A target the dataset does not
// have, and an answer without a row, are skipped quietly. The first
// assignment that fails shows E/000032 with the language text "sUDFError" of
// "TfrmSingle" and the field's display label; later failures in the same call
// are silent, and so is a silent abort. Errors of the counter reach the caller.
void ApplyUDFDefaults(TBrokers& brokers, TDataSet* dataSet, const TUDFFields& rules);
