// The English interface (code page 437) with the shipped English language pack:
// no window, dialog, menu, status text or message the program shows keeps a
// Chinese character, and every message the program reads from a language file
// has its English text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/core/Strings.h"
#include "src/language/LanguageController.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowTexts.h"

namespace {

// Code points of the CJK blocks: radicals, symbols and punctuation, kana,
// bopomofo, ideographs (with extension A and the compatibility block), the
// full-width forms and the supplementary ideograph planes.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x312F) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// True when the UTF-8 text holds a CJK character.
bool HasCjk(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        if (IsCjk(c)) return true;
        i += length;
    }
    return false;
}

TEST(CjkDetection, FindsChineseAmongOtherScripts) {
    const struct {
        const char* name;
        std::string text;
        bool cjk;
    } cases[] = {
        {"plain English", "Entry Properties - Expense Adjustment", false},
        {"accents and symbols", "Café – 12,5 € ©", false},
        {"simplified", "Browse 浏览", true},
        {"traditional", "瀏覽", true},
        {"full-width parenthesis", "Save（S）", true},
        {"ideographic full stop", "Done。", true},
        {"extension A", "\xE3\x90\x80", true},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasCjk(c.text), c.cjk);
    }
}

// Texts that are data, not interface: they come from the company's tables and
// stay as they are stored. The visits where a part of the window shows them:
struct TDataText {
    const char* state;   // the visited state
    const char* path;    // a prefix of the component path
    const char* why;
};
const TDataText kDataTexts[] = {
    {"pick document type", "Caption", "the title of the company's lookup definition"},
    {"pick document type", "lvRows.", "its column titles and the company's document types"},
    {"pick voucher type", "Caption", "the title of the company's lookup definition"},
    {"pick voucher type", "lvRows.", "its column titles and the company's voucher types"},
    {"pick phrase", "lbPhrases.", "the user's own phrases"},
    {"account tree", "tvAccounts.", "the company's chart of accounts"},
    {"TfrmTOVI58 colour hint", "gdHead.Hint", "the message of the company's colour rule under the mouse"},
};

// Besides these, within any window: the values of data-aware controls, the
// items of the menus that list voucher formats (WARRANT) and saved query
// schemes (DOCUS), the company's colour rules (a check box or menu item each),
// and the program's name with the company's name in brackets as the caption.
class TDataTexts {
public:
    TDataTexts(const std::string& state, const TComponent& window) {
        for (const char* name : {"miVoucherFormats", "miVoucherFormatsPrint"})
            if (auto* item = dynamic_cast<TMenuItem*>(window.FindComponent(name))) dataMenus_.insert(item);
        if (auto* menu = dynamic_cast<TPopupMenu*>(window.FindComponent("mnCondition"))) dataMenus_.insert(menu->Items());
        Walk(window, "");
        for (const TDataText& d : kDataTexts)
            if (state == d.state) prefixes_.push_back(d.path);
    }

    bool IsData(const std::string& path, const std::string& text) const {
        for (const std::string& prefix : prefixes_)
            if (path.rfind(prefix, 0) == 0) return true;
        if (path != "Caption") return false;
        // The program window (and every message it shows) is captioned with the
        // program's name and, in brackets, the company's name.
        const size_t open = text.rfind('[');
        return open != std::string::npos && text.back() == ']' && !HasCjk(text.substr(0, open));
    }

private:
    void Walk(const TComponent& component, const std::string& path) {
        for (int i = 0; i < component.ComponentCount(); ++i) {
            const TComponent* child = component.Components(i);
            const std::string name =
                child->Name().empty() ? child->ClassType().Name() + "#" + std::to_string(i) : child->Name();
            const std::string at = path.empty() ? name : path + "." + name;
            const TPropInfo* field = child->ClassType().FindProp("DataField");
            const auto* form = dynamic_cast<const TCustomForm*>(child);
            const auto* item = dynamic_cast<const TMenuItem*>(child);
            // A field's value; a dialog the window keeps hidden (it is walked
            // when it shows); the colour rules of the company.
            if ((field && field->Get && !field->Get(*child).AsString().empty()) || (form && !form->Visible()) ||
                (item && dataMenus_.count(item->Parent())) || name.rfind("chkColor", 0) == 0 ||
                name.rfind("mnuColor", 0) == 0) {
                prefixes_.push_back(at + ".");
                continue;
            }
            Walk(*child, at);
        }
    }

    std::set<const TMenuItem*> dataMenus_;
    std::vector<std::string> prefixes_;
};

// The placeholders of a message text in order ("%s", "%d"), which the caller
// fills with its arguments in that order.
std::string Placeholders(const std::string& text) {
    std::string found;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%') {
            const char c = text[i + 1];
            if (c == 's' || c == 'd') found += c;
            ++i;
        }
    return found;
}

// Every message the program reads from a language file: its package, its
// identifier and the Chinese text the program shows without the file.
struct TMessage {
    const char* package;
    const char* id;
    const char* chinese;
};
const TMessage kMessages[] = {
    {"TdmRadical", "sCompany", "公司编号"},
    {"TdmRadical", "sCreator", "录入者"},
    {"TdmRadical", "sGroup", "组编号"},
    {"TdmRadical", "sCreateDate", "录入日期"},
    {"TdmRadical", "sModifier", "更改者"},
    {"TdmRadical", "sModiDate", "更改日期"},
    {"TdmRadical", "sFlag", "标识"},
    {"TdmSingle", "sFailedSave", "保存失败"},
    {"TdmSingle", "sReconcileChanged", "记录已被其他用户更改或删除，请重新查询后再修改"},
    {"TdmSingle", "sReconcileDuplicate", "资料重复，此键值已存在"},
    {"TdmSingle", "sFailedCreateExcell", "创建新的 EXCEL 文件"},
    {"TdmSingle", "sConvertStat", "查询结果转 Excel 文件进度"},
    {"TdmSingle", "sCreateDirError", "创建目录%s失败!"},
    {"TdmSingle", "sOpenDoc", "转出文档: \r%s\r\r是否打开文档?"},
    {"TdmSingle", "sSaveAsError", "保存为----> %s 失败!"},
    {"TfrmBase", "sStateBrowse", "浏览"},
    {"TfrmBase", "sStateEdit", "更改"},
    {"TfrmBase", "sStateInsert", "新增"},
    {"TfrmSingle", "sQuery", "%s查询"},
    {"TfrmSingle", "sNoFormat", "<无格式>"},
    {"TfrmSingle", "sCancelDefaultFormat", "是否要取消本机默认格式?"},
    {"TfrmSingle", "sSetDefaultFormat", "将格式[%s]设为本机默认格式?"},
    {"TfrmSingle", "sUpdError", "更新失败!"},
    {"TfrmSingle", "sUdfFieldDisplay", "自定义项%d"},
    {"TfrmSingle", "sUDFError", "自定义栏位(%s)赋值错误，可能是类型不匹配！！"},
    {"TfrmSingle", "sHINT_PHRASE", "常用语查询"},
    {"TfrmSingle", "sGridHint", "按住CTRL并单击鼠标以跟踪链接"},
    {"TfrmSingle", "sColorQuery", "颜色筛选"},
    {"TfrmSingle", "sCalculator", "计算器"},
    {"TfrmSingle", "sImportEmpty", "导入文档是空的"},
    {"TfrmSingle", "sImportMalformed", "导入文档格式错误(第%d行): %s"},
    {"TfrmSingle", "sImportRoot", "导入文档的根元素不是 dataimport"},
    {"TfrmSingle", "sImportNoRecords", "导入文档没有资料"},
    {"TfrmSingle", "sImportHeadField", "导入文档的表头栏位%s不存在"},
    {"TfrmSingle", "sImportBodyField", "导入文档的表身栏位%s不存在"},
    {"TfrmSingle", "sImportTooLong", "栏位%s的值超过%d个字符"},
    {"TfrmSingle", "sImportSaveFailed", "保存失败"},
    {"TfrmSingle", "sImportCheckFailed", "资料检查未通过"},
    {"TfrmSingle", "sImportRecordFailed", "第%d笔资料导入失败: %s; 已保存%d笔"},
    {"TQBEForm", "Cells00", "查询字段"},
    {"TQBEForm", "Cells10", "操作符"},
    {"TQBEForm", "Cells20", "条件"},
    {"TfrmDocuCondition", "sProjNameEmpty", "方案名不可空白!"},
    {"TfrmDocuCondition", "sReplaceProj", "此方案名已存在！是否将原来的方案替换为此方案?"},
    {"TColorQBEForm", "sColorFilterError", "颜色筛选出错！！"},
    {"TfrmFileProperties", "sBytes", "字节"},
    {"TfrmLogin", "sCaption", "登录 %s"},
    {"TfrmLogin", "sWrongPassword", "用户名或密码错误"},
    {"TfrmLogin", "sServerBusy", "服务器忙，请稍后再登录"},
    {"TfrmLogin", "sLoginThrottled", "登录失败次数过多，请在 %s 秒后再试"},
    {"TfrmSearchDlg", "sCaption", "快速定位"},
    {"TfrmSearchDlg", "BtnClose", "关闭(&O)"},
    {"TfrmSearchDlg", "BtnNext", "下一个(&N)"},
    {"TfrmSearchDlg", "ChkCaseSentitive", "区分大小写(&C)"},
    {"TfrmSearchDlg", "ChkWholeWords", "全字匹配(&W)"},
    {"TfrmSearchDlg", "GrpDirection", "方向"},
    {"TfrmSearchDlg", "GrpFields", "字段(&S)"},
    {"TfrmSearchDlg", "GrpOptions", "选项"},
    {"TfrmSearchDlg", "GrpOrigin", "区域"},
    {"TfrmSearchDlg", "LblSearchText", "查找的值(&T)"},
    {"TfrmSearchDlg", "RbBackward", "向上(&B)"},
    {"TfrmSearchDlg", "RbForward", "向下(&D)"},
    {"TfrmSearchDlg", "RbFromCursor", "从当前位置查找(&F)"},
    {"TfrmSearchDlg", "RbFromBeginning", "从头开始查找(&E)"},
    {"TfrmSearchDlg", "SearchedTextBlank", "查找的值不可为空。"},
    {"TfrmSearchDlg", "SearchedTextNotFound", "\"%s\"没有找到"},
    {"TGSpeedButton", "sReadBmpError", "读取 BMP 发生错误"},
    {"TBrokers", "sContinue", "是否继续?"},
    {"TBrokers", "sUpdateLookup", "请更新PikvaloC.dll"},
    {"TBrokers", "sExecWork1", "[%s]作业程序文档不存在!"},
    {"TBrokers", "sExecWork2", "[%s]作业程序文档装入失败!"},
    {"TBrokers", "sExecWork3", "[%s]作业程序启动时无法录入公用元件!"},
    {"TBrokers", "sExecWork4", "[%s]作业程序启动时取作业权限错误!"},
    {"TBrokers", "sExecWork5", "[%s]作业程序无运行作业权限!"},
    {"TBrokers", "sExecWork6", "[%s]作业程序起始化错误!"},
    {"TBrokers", "sExecWork7", "[%s]作业程序发生不可预知的错误!"},
};

// A client installation with the English interface and the shipped language files.
class EnglishInstallation {
public:
    EnglishInstallation() {
        WriteBytes(dir_.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir_.File("client") + "\n");
        WriteBytes(dir_.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=437\n");
        std::filesystem::copy(VELMORA_SOURCE_DIR "/data/MultiLanguage", dir_.File("client/MultiLanguage"),
                              std::filesystem::copy_options::recursive);
    }

private:
    TempDir dir_;
    ScopedEnv registry_{"VELMORA_REGISTRY", dir_.File("registry.ini").c_str()};
};

// Each message has its English text in its package's file, with the same
// placeholders in the same order as the Chinese one (the caller fills them
// by position); a message missing from the file would come back Chinese.
TEST(EnglishMessages, EveryMessageTheProgramReadsHasItsEnglishText) {
    const EnglishInstallation installation;
    for (const TMessage& m : kMessages) {
        SCOPED_TRACE(std::string(m.package) + "/" + m.id);
        const std::string text = ReadLangMessage(TDesignType::dtClient, m.package, m.id, m.chinese);
        EXPECT_FALSE(HasCjk(text)) << text;
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(Placeholders(text), Placeholders(m.chinese)) << text;
    }
}

// The list messages: the operator table keeps its ten operators in order, and
// the query dialog's message lines keep their twelve places.
TEST(EnglishMessages, ListMessagesKeepTheirLinesAndOperators) {
    const EnglishInstallation installation;
    const std::string operators = ReadLangMessage(TDesignType::dtClient, "TQBEForm", "C_Operators", "");
    std::vector<std::string> ops;
    for (const std::string& line : SplitString(operators, '\n'))
        if (!Trim(line).empty()) ops.push_back(Trim(line.substr(line.find('\t') + 1)));
    EXPECT_EQ(ops, (std::vector<std::string>{"=", ">=", "<=", ">", "<", "<>", "LLIKE", "RLIKE", "ILIKE", "IN"}));
    EXPECT_FALSE(HasCjk(operators));

    const std::string lines = ReadLangMessage(TDesignType::dtClient, "TQBEForm", "moMsgLngLines", "");
    int count = 0;
    for (const std::string& line : SplitString(lines, '\n')) count += Trim(line).empty() ? 0 : 1;
    EXPECT_EQ(count, 12);
    EXPECT_FALSE(HasCjk(lines));
}

struct TSystem {
    const char* name;
    const char* sysCodePage;
};
void PrintTo(const TSystem& system, std::ostream* out) { *out << system.name; }

class EnglishInterface : public ::testing::TestWithParam<TSystem> {};

// Every window and dialog of the program, opened with the English interface,
// shows no Chinese character. A Chinese system (936) with the English interface
// is the harder case: texts chosen by the system's code page must come from the
// language files too.
TEST_P(EnglishInterface, NoWindowShowsAChineseCharacter) {
    TInstallation installation;
    installation.UICodePage = "437";
    installation.SysCodePage = GetParam().sysCodePage;
    installation.LanguageFolder = VELMORA_SOURCE_DIR "/data/MultiLanguage";

    std::set<std::string> states;
    std::ostringstream chinese;
    int texts = 0;
    OpenEveryWindow(installation, [&](const std::string& state, TComponent& window) {
        states.insert(state);
        const TDataTexts data(state, window);
        for (const TWindowText& t : VisibleTexts(window)) {
            ++texts;
            if (HasCjk(t.Text) && !data.IsData(t.Path, t.Text))
                chinese << state << ": " << t.Path << " = " << t.Text << "\n";
        }
    });
    EXPECT_EQ(chinese.str(), "");
    EXPECT_GT(texts, 200);
    for (const char* state : {"TfrmTOVI58 browse", "TfrmTOVI58 link hint", "TfrmTOVI58 colour hint",
                              "TfrmTOVI58 record", "TfrmTOVI58 adding", "TdmTOVI58", "pick document type",
                              "pick summary source", "pick phrase", "account tree", "TQBEForm", "TfrmDocuCondition",
                              "TfrmOptions", "TfrmSearchDlg", "TfrmFileProperties", "TfrmShowStatus", "TColorQBEForm",
                              "TfrmLogin"})
        EXPECT_TRUE(states.count(state)) << state << " was not visited";
}

INSTANTIATE_TEST_SUITE_P(Systems, EnglishInterface,
                         ::testing::Values(TSystem{"EnglishSystem", "437"}, TSystem{"ChineseSystem", "936"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
