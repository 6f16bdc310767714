#pragma once
// A query model over an in-memory main dataset shaped like the program's: key
// columns, a select-expression alias, numbers, a date, a year-month, a check box,
// a field with a pick list from the head grid, audit fields and a hidden column.
#include <map>
#include <memory>
#include <string>

#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/StringAlignGrid.h"
#include "src/query/QvQBE.h"

// The data module's formats for date order 1 and the separator "/".
class TFakeFormats : public IQBEFieldFormats {
public:
    std::map<std::string, TQBEFieldFormat> Formats;
    TQBEFieldFormat FormatOf(const TField& field) const override {
        const auto it = Formats.find(field.FieldName());
        return it == Formats.end() ? TQBEFieldFormat::None : it->second;
    }
    std::string DateFieldEditMask() const override { return "9999/99/99;1; "; }
    std::string YMFieldEditMask() const override { return "9999/99;1; "; }
    // Year, then month: the year padded to four digits, the month to two.
    std::string YMText(const std::string& text) const override {
        const size_t slash = text.find('/');
        if (slash == std::string::npos) return {};
        std::string year = Trim(text.substr(0, slash)), month = Trim(text.substr(slash + 1));
        if (year.empty() || month.empty()) return {};
        return std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year +
               std::string(month.size() < 2 ? 2 - month.size() : 0, '0') + month;
    }
};

// Fills a grid row as a user does: the field first (which prepares the value
// cell), then operator, value and logic word. Rows are added as needed.
inline void FillGridRow(TQBEModel& model, int row, const std::string& label, const std::string& op,
                        const std::string& value, const std::string& logic) {
    TStringAlignGrid& grid = model.Grid();
    while (grid.RowCount() <= row) grid.InsertRow(grid.RowCount());
    grid.SetCells(0, row, label);
    model.FieldChosen(row);
    grid.SetCells(1, row, op);
    grid.SetCells(2, row, value);
    grid.SetCells(3, row, logic);
}

// The field box index of a field; -1 when the box does not offer it.
inline int FieldBoxIndex(const TQBEFieldBox& box, const std::string& fieldName) {
    for (int i = 0; i < box.Count(); ++i)
        if (box.FieldName(i) == fieldName) return i;
    return -1;
}

struct TQueryFixture {
    struct TFieldSpec {
        const char* name;
        TFieldType type;
        const char* label;
    };
    static constexpr TFieldSpec kFields[] = {
        {"MB001", TFieldType::ftString, "单别"},          {"MB002", TFieldType::ftString, "单据性质"},
        {"MB002C", TFieldType::ftString, "单据名称"},     {"MB003C", TFieldType::ftString, "凭证名称"},
        {"MB005", TFieldType::ftInteger, "张数"},         {"MB006", TFieldType::ftCurrency, "金额"},
        {"MB010", TFieldType::ftString, "生效日"},        {"MB011", TFieldType::ftString, "期间"},
        {"MB021", TFieldType::ftString, "审核"},          {"MB048", TFieldType::ftString, "生成方式"},
        {"MB099", TFieldType::ftString, "隐藏"},          {"MB100", TFieldType::ftDateTime, "时间"},
        {"CREATOR", TFieldType::ftString, "建立者"},      {"MODI_DATE", TFieldType::ftString, "修改日期"},
        {"XNOTE", TFieldType::ftString, "Note"},
    };
    static constexpr const char* kSelectList = "CMSMQ.MQ002 MB002C, ACTMA.MA003 MB003C";

    std::unique_ptr<TClientDataSet> data = std::make_unique<TClientDataSet>(nullptr);
    std::unique_ptr<TStringAlignGrid> grid = std::make_unique<TStringAlignGrid>(nullptr);
    TFakeFormats formats;
    TStringList generation;   // the head grid's combo box of MB048
    TQBEEnvironment env;
    std::unique_ptr<TQBEModel> model;

    explicit TQueryFixture(int sqlType = 0, std::string table = "AJSMB") {
        for (const TFieldSpec& f : kFields) data->FieldDefs().Add(f.name, f.type, f.type == TFieldType::ftString ? 20 : 0);
        data->CreateDataSet();
        for (const TFieldSpec& f : kFields) data->FieldByName(f.name)->SetDisplayLabel(f.label);
        data->FieldByName("MB099")->SetVisible(false);
        data->ControlType()->Add("MB021;CheckBox;Y;N");
        formats.Formats = {{"MB010", TQBEFieldFormat::Date}, {"MB011", TQBEFieldFormat::YearMonth}};
        generation.SetText("逐张生成\t1\n汇总生成\t2");
        env.Formats = &formats;
        env.HeadPickList = [this](const TField& field) -> const TStrings* {
            return field.FieldName() == "MB048" ? &generation : nullptr;
        };
        env.SqlType = sqlType;
        env.DatabaseName = "DEMO";
        model = std::make_unique<TQBEModel>(*grid, env);
        model->Prepare(data.get(), table, sqlType != 0, kSelectList, "MB001,MB002");
    }

    void SetRow(int row, const std::string& label, const std::string& op, const std::string& value,
                const std::string& logic = "AND") {
        FillGridRow(*model, row, label, op, value, logic);
    }
    int BoxIndex(const std::string& fieldName) const { return FieldBoxIndex(model->FieldBox(), fieldName); }
};
