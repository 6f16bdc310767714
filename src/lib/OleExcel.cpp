/*
 * Implements the spreadsheet component. It registers the published properties and enumeration
 * types with the class registry, and holds three late-bound objects: Connect fills the
 * application, and NewWorkbook then fills the workbook and sheet. Each write method needs a sheet,
 * can first set the cell's number format, and then puts the value into Cells. NumberFormat builds
 * the number format text from Decimals, ThousandSign and NumberType. Disconnect and the destructor
 * drop all three objects together when an application is held.
 */
#include "src/lib/OleExcel.h"

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "src/server/VelmoraINI.h"

namespace {

constexpr const char* kProgId = "Excel.Application";
constexpr const char* kTextFormat = "@";
constexpr const char* kIntegerFormat = "0_ ";

// These type descriptions let TypedProperty handle the enumerations; each name list repeats its
// enum declaration in the same order.
const TTypeInfo& DateTypeType() {
    static const TTypeInfo t("TDateType", TTypeKind::tkEnumeration,
                             {"tpDate_1", "tpDate_2", "tpDate_3", "tpDate_4", "tpDate_5", "tpDate_6", "tpDate_7",
                              "tpDate_8", "tpDate_9", "tpDate_10", "tpDate_11"});
    return t;
}
const TTypeInfo& TimeTypeType() {
    static const TTypeInfo t("TTimeType", TTypeKind::tkEnumeration,
                             {"tp_Time1", "tp_Time2", "tp_Time3", "tp_Time4", "tp_Time5", "tp_Time6", "tp_Time7",
                              "tp_Time8"});
    return t;
}
const TTypeInfo& DateTimeTypeType() {
    static const TTypeInfo t("TDateTimeType", TTypeKind::tkEnumeration, {"tp_DateTime1", "tp_DateTime2"});
    return t;
}
const TTypeInfo& NumberTypeType() {
    static const TTypeInfo t("TNumberType", TTypeKind::tkEnumeration,
                             {"tp_Number1", "tp_Number2", "tp_Number3", "tp_Number4", "tp_Number5"});
    return t;
}

}  // namespace

const TClassInfo& TOLEExcel::StaticClass() {
    // The lambda runs once, on the first call; the factory it registers creates a new TOLEExcel
    // for a given owner.
    static const TClassInfo info = [] {
        TClassInfo c("TOLEExcel", &TComponent::StaticClass(), [](TComponent* o) { return new TOLEExcel(o); });
        c.Add(Property("AutoCloseExcel", &TOLEExcel::AutoCloseExcel, &TOLEExcel::SetAutoCloseExcel));
        c.Add(Property("ExceptRaise", &TOLEExcel::ExceptRaise, &TOLEExcel::SetExceptRaise));
        c.Add(EventProperty("BeforeConnect", &TOLEExcel::BeforeConnect));
        c.Add(EventProperty("AfterConnect", &TOLEExcel::AfterConnect));
        c.Add(EventProperty("OnOpenBook", &TOLEExcel::OnOpenBook));
        c.Add(EventProperty("OnCloseBook", &TOLEExcel::OnCloseBook));
        c.Add(Property("Decimals", &TOLEExcel::Decimals, &TOLEExcel::SetDecimals));
        c.Add(Property("DecimalSeparator", &TOLEExcel::DecimalSeparator, &TOLEExcel::SetDecimalSeparator));
        c.Add(Property("Visible", &TOLEExcel::Visible, &TOLEExcel::SetVisible));
        c.Add(TypedProperty("DateType", DateTypeType(), &TOLEExcel::DateType, &TOLEExcel::SetDateType));
        c.Add(TypedProperty("TimeType", TimeTypeType(), &TOLEExcel::TimeType, &TOLEExcel::SetTimeType));
        c.Add(TypedProperty("DateTimeType", DateTimeTypeType(), &TOLEExcel::DateTimeType, &TOLEExcel::SetDateTimeType));
        c.Add(TypedProperty("NumberType", NumberTypeType(), &TOLEExcel::NumberType, &TOLEExcel::SetNumberType));
        c.Add(Property("ThousandSign", &TOLEExcel::ThousandSign, &TOLEExcel::SetThousandSign));
        c.Add(Property("UICodePage", &TOLEExcel::UICodePage, &TOLEExcel::SetUICodePage));
        return c;
    }();
    return info;
}

// Every construction replaces the member default "936" with the value from the client
// configuration.
TOLEExcel::TOLEExcel(TComponent* owner) : TComponent(owner) { uiCodePage_ = TVelmoraIniC().UICodePage(); }

TOLEExcel::~TOLEExcel() {
    // A destructor cannot report the application's errors; the objects go anyway.
    try {
        Disconnect();
    } catch (const std::exception&) {
    }
    // Disconnect normally quits and drops the objects already. This second attempt matters only
    // when Disconnect threw before DropObjects ran (for example, Quit failing), so the objects are
    // still held.
    if (autoCloseExcel_ && application_.IsDispatch()) {
        try {
            application_.Call("Quit");
        } catch (const std::exception&) {
        }
        DropObjects();
    }
}

void TOLEExcel::DropObjects() noexcept {
    application_ = Variant();
    workbook_ = Variant();
    sheet_ = Variant();
}

void TOLEExcel::Connect() {
    if (ComponentState().Contains(TComponentStateItem::csDesigning)) return;
    // A creation error reaches the caller, and connected_ then keeps its previous value.
    application_ = CreateOleObject(kProgId);
    connected_ = application_.IsDispatch();
}

void TOLEExcel::Disconnect() {
    if (application_.IsDispatch()) {
        // If Quit raises, DropObjects and the reset of connected_ are both skipped, so the objects
        // stay held and Connected stays as it was.
        if (autoCloseExcel_) application_.Call("Quit");
        DropObjects();
    }
    connected_ = false;
}

void TOLEExcel::SetVisible(bool visible) {
    if (!application_.IsDispatch()) return;
    // visible_ changes only when an application exists, so it always equals the last value
    // actually sent.
    visible_ = visible;
    application_.Set("Visible", Variant(visible));
}

void TOLEExcel::SetDecimalSeparator(const std::string& v) {
    // Utf8Left counts characters rather than bytes, so a multi-byte separator stays whole; an
    // empty text stays empty.
    decimalSeparator_ = v.empty() ? v : std::string(Utf8Left(v, 1));
}

void TOLEExcel::NewWorkbook() {
    if (!application_.IsDispatch()) return;
    // This is set before Add so the new workbook starts with a single sheet, which becomes sheet_.
    application_.Set("SheetsInNewWorkbook", 1);
    workbook_ = application_.Get("WorkBooks").Call("Add");
    // When Add returns no object, sheet_ keeps whatever sheet it held before.
    if (workbook_.IsDispatch()) sheet_ = workbook_.Get("ActiveSheet");
}

void TOLEExcel::SetSheetName(const std::string& name) {
    if (sheet_.IsDispatch()) sheet_.Set("Name", name);
}

void TOLEExcel::SaveWorkbook(const std::string& fileName) {
    if (workbook_.IsDispatch()) workbook_.Call("SaveAs", fileName);
}

Variant TOLEExcel::Cell(int row, int column) const { return sheet_.Call("Cells", row, column); }

void TOLEExcel::PutCell(int row, int column, const Variant& value) {
    // Cells is written with a property put carrying row, column and value. The sheet must hold an
    // object, which every caller checks before calling here.
    OleArgs args{row, column, value};
    sheet_.AsDispatch()->Invoke("Cells", InvokeKind::PropertyPut, args);
}

void TOLEExcel::SelectCell(int row, int column) {
    if (sheet_.IsDispatch()) Cell(row, column).Call("Select");
}

void TOLEExcel::FormatCell(int row, int column, const std::string& numberFormat) {
    // Cell (1, 1) is selected before each format, whichever cell is being formatted.
    SelectCell(1, 1);
    Cell(row, column).Set("NumberFormatLocal", numberFormat);
}

void TOLEExcel::WriteText(int row, int column, bool format, const std::string& text) {
    if (!sheet_.IsDispatch()) return;
    if (format) FormatCell(row, column, kTextFormat);
    PutCell(row, column, text);
}

void TOLEExcel::WriteInteger(int row, int column, bool format, int value) {
    if (!sheet_.IsDispatch()) return;
    if (format) FormatCell(row, column, kIntegerFormat);
    PutCell(row, column, value);
}

void TOLEExcel::WriteNumber(int row, int column, bool format, double value) {
    if (!sheet_.IsDispatch()) return;
    if (format) FormatCell(row, column, NumberFormat());
    PutCell(row, column, value);
}

std::string TOLEExcel::NumberFormat() const {
    // Example with Decimals 2 and ThousandSign ",": d is "0.00", g is "#,##" and n is "#,##0.00".
    // tp_Number1 then gives "#,##0.00_);(#,##0.00)" and tp_Number5 gives "#,##0.00_ ;-#,##0.00 ".
    // With Decimals 0, d is just "0".
    const std::string d = decimals_ == 0 ? "0" : "0." + std::string(decimals_, '0');
    const std::string g = thousandSign_.empty() ? "" : "#" + thousandSign_ + "##";
    const std::string n = g + d;
    switch (numberType_) {
        case TNumberType::tp_Number1:
        case TNumberType::tp_Number2: return n + "_);(" + n + ")";
        case TNumberType::tp_Number3: return n + ";" + n;
        case TNumberType::tp_Number4: return n + "_ ";
        case TNumberType::tp_Number5: return n + "_ ;-" + n + " ";
    }
    // This is reached only for a value outside the five enumerators, and it gives the same text as
    // tp_Number4.
    return n + "_ ";
}
