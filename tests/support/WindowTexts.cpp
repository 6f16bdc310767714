#include "tests/support/WindowTexts.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <set>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/core/Automation.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/PickWindow.h"
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/TreeView.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/ServerSettings.h"
#include "services/workcenter/WorkCenterServices.h"
#include "shell/kestrin/Login.h"
#include "src/controls/ExtPage.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/QvnEdit.h"
#include "src/display/ShowStatusCF.h"
#include "src/host/DLLMTCtrller.h"
#include "src/programs/tovi58/TOVI58CD.h"
#include "src/programs/tovi58/TOVI58CF.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// ---- texts ----

// Published text properties a user reads. "Text" counts only outside
// data-aware controls, where it is the control's own text, not a field's.
const std::set<std::string> kTextProperties = {"Caption", "Hint",  "ButtonHint", "SimpleText", "DisplayLabel",
                                               "Title",   "Text",  "HintWord",   "EditLabel"};
// Published text lists that hold no text for the user.
const std::set<std::string> kHiddenLists = {"Values", "ExcludeControls", "XMLText", "ControlType"};

bool IsDataAware(const TObject& object) { return object.ClassType().FindProp("DataField") != nullptr; }

std::string CaptionOf(const TObject& object) {
    const TPropInfo* caption = object.ClassType().FindProp("Caption");
    return caption && caption->Get ? caption->Get(object).AsString() : std::string();
}

std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

class TTextWalk {
public:
    std::vector<TWindowText> Texts;

    void Component(const TComponent& component, const std::string& path) {
        Object(component, path, 0);
        Structured(component, path);
        for (int i = 0; i < component.ComponentCount(); ++i) {
            const TComponent* child = component.Components(i);
            if (dynamic_cast<const TCustomForm*>(child)) continue;
            const std::string name = child->Name().empty() ? child->ClassType().Name() + "#" + std::to_string(i)
                                                           : child->Name();
            Component(*child, Join(path, name));
        }
    }

private:
    void Add(const std::string& path, const std::string& text) {
        if (!text.empty()) Texts.push_back({path, text});
    }
    void Lines(const TStrings& lines, const std::string& path) {
        for (int i = 0; i < lines.Count(); ++i) Add(path + "[" + std::to_string(i) + "]", lines.Strings(i));
    }
    // The published properties of a component or of an object one of its
    // properties holds (columns, panels, titles).
    void Object(const TObject& object, const std::string& path, int depth) {
        for (const TPropInfo* prop : object.ClassType().Props()) {
            const std::string at = Join(path, prop->Name);
            if (prop->Kind() == TTypeKind::tkString) {
                if (!kTextProperties.count(prop->Name)) continue;
                const std::string text = prop->Get(object).AsString();
                // A control's Text is its caption, or its field's value in a data-aware control.
                if (prop->Name == "Text" && (IsDataAware(object) || CaptionOf(object) == text)) continue;
                Add(at, text);
            } else if (prop->Kind() == TTypeKind::tkClass && prop->GetObject) {
                const TObject* value = prop->GetObject(object);
                if (!value || dynamic_cast<const TComponent*>(value) || dynamic_cast<const TFont*>(value)) continue;
                if (const auto* lines = dynamic_cast<const TStrings*>(value)) {
                    if (!kHiddenLists.count(prop->Name)) Lines(*lines, at);
                } else if (const auto* items = dynamic_cast<const TCollection*>(value)) {
                    for (int i = 0; i < items->Count(); ++i)
                        Object(*items->Items(i), at + "[" + std::to_string(i) + "]", depth + 1);
                } else if (depth < 2) {
                    Object(*value, at, depth + 1);
                }
            }
        }
    }
    // Texts kept outside published properties.
    void Structured(const TComponent& component, const std::string& path) {
        if (const auto* list = dynamic_cast<const TListView*>(&component)) {
            for (int i = 0; i < list->ItemCount(); ++i) {
                const TListItem* item = list->Items(i);
                const std::string at = Join(path, "Items[" + std::to_string(i) + "]");
                Add(at + ".Caption", item->Caption());
                Lines(*item->SubItems(), at + ".SubItems");
            }
        } else if (const auto* tree = dynamic_cast<const TTreeView*>(&component)) {
            for (int i = 0; i < tree->Items()->Count(); ++i)
                Add(Join(path, "Items[" + std::to_string(i) + "].Text"), tree->Items()->Item(i)->Text());
        } else if (const auto* grid = dynamic_cast<const TStringGrid*>(&component)) {
            const auto* aligned = dynamic_cast<const TStringAlignGrid*>(grid);
            for (int r = 0; r < grid->RowCount(); ++r)
                for (int c = 0; c < grid->ColCount(); ++c) {
                    const std::string at = Join(path, "Cells[" + std::to_string(c) + "," + std::to_string(r) + "]");
                    Add(at, grid->Cells(c, r));
                    if (!aligned) continue;
                    Add(at + ".Hint", aligned->HintOf(c, r));
                    if (const TStrings* pick = aligned->PickListOf(c, r)) Lines(*pick, at + ".PickList");
                }
        } else if (const auto* dbGrid = dynamic_cast<const TwwDBGrid*>(&component)) {
            for (int i = 0; i < dbGrid->FieldCount(); ++i)
                if (const TField* field = dbGrid->Fields(i))
                    Add(Join(path, "Columns[" + std::to_string(i) + "].Title"), field->DisplayLabel());
        }
    }
};

}  // namespace

std::vector<TWindowText> VisibleTexts(const TComponent& window) {
    TTextWalk walk;
    walk.Component(window, "");
    return std::move(walk.Texts);
}

namespace {

void CollectFonts(const TComponent& component, const std::string& path, std::vector<TWindowFont>& fonts) {
    for (const TPropInfo* prop : component.ClassType().Props()) {
        if (prop->Kind() != TTypeKind::tkClass || !prop->GetObject) continue;
        if (const auto* font = dynamic_cast<const TFont*>(prop->GetObject(component)))
            fonts.push_back({Join(path, prop->Name), font->Name(), static_cast<int>(font->Charset())});
    }
    for (int i = 0; i < component.ComponentCount(); ++i) {
        const TComponent* child = component.Components(i);
        if (dynamic_cast<const TCustomForm*>(child)) continue;
        CollectFonts(*child, Join(path, child->Name().empty() ? child->ClassType().Name() : child->Name()), fonts);
    }
}

}  // namespace

std::vector<TWindowFont> WindowFonts(const TComponent& window) {
    std::vector<TWindowFont> fonts;
    CollectFonts(window, "", fonts);
    return fonts;
}

// ---- the program's windows ----

namespace {

using GetControllerFn = TDLLBaseController* (*)();

// Closes a modal window as a user who changes nothing: a pick window takes
// nothing; a dialog gets Cancel (or No, or its only button).
void Dismiss(TCustomForm& form) {
    if (auto* pick = dynamic_cast<IPickWindow*>(&form)) return pick->CancelPick();
    for (const char* button : {"Cancel", "No", "BBCancel", "btnCancel", "OK", "btnOK", "BBOK"})
        if (dynamic_cast<TControl*>(form.FindComponent(button))) return ClickNamed(form, button);
    form.SetModalResult(mrCancel);
}

// A client installation in a temporary folder: the registry store, the client
// configuration and language files, the server's data folder and the caches.
class TClientFolder {
public:
    explicit TClientFolder(const TInstallation& installation) {
        std::string registry = "[Software\\QVN\\Velmora]\nClientPath=" + dir_.File("client") + "\n";
        if (!installation.SysCodePage.empty()) registry += "SysCodePage=" + installation.SysCodePage + "\n";
        WriteBytes(dir_.File("registry.ini"), registry);
        WriteBytes(dir_.File("client/VelmoraC.ini"),
                   "[CodePage]\nUICodePage=" + installation.UICodePage + "\nDBCodePage=" + installation.DBCodePage +
                       "\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        for (const auto& [name, bytes] : installation.Files) WriteBytes(dir_.File("client/" + name), bytes);
        if (!installation.LanguageFolder.empty())
            std::filesystem::copy(installation.LanguageFolder, dir_.File("client/MultiLanguage"),
                                  std::filesystem::copy_options::recursive);
        if (!installation.TableFile.empty())
            std::filesystem::copy_file(installation.TableFile, dir_.File("client/Language"));
        std::filesystem::create_directories(dir_.File("data"));
        std::filesystem::create_directories(dir_.File("client/c_data"));   // where exports go
    }
    std::string DataFolder() const { return dir_.File("data"); }

private:
    TempDir dir_;
    ScopedEnv registry_{"VELMORA_REGISTRY", dir_.File("registry.ini").c_str()};
    ScopedEnv data_{"VELMORA_DATA_DIR", dir_.File("data").c_str()};
    ScopedEnv cache_{"XDG_CACHE_HOME", dir_.File("cache").c_str()};
    ScopedEnv home_{"HOME", dir_.File("home").c_str()};
};

// One run of the program in a client folder: the in-process server over SQLite
// with the demonstration data, the module loaded and its window opened and
// shown for `user`, as the shell does.
class TProgramRun {
public:
    TProgramRun(const TClientFolder& client, const std::string& user) {
        TServerSettings settings;
        settings.Kind = TStorageKind::SQLite;
        settings.DataFolder = client.DataFolder();
        OpenCompanyDatabase(settings, "DEMO");
        RegisterAppServerClasses([settings] { return settings; });
        RegisterWorkCenterServices({});

        module_ = dlopen(TOVI58_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!module_) throw Exception(std::string("The module cannot be loaded: ") + dlerror());
        auto getController = reinterpret_cast<GetControllerFn>(dlsym(module_, "GetController"));
        if (!getController) throw Exception("The module has no GetController");
        controller_.reset(getController());

        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        workCenter.Set("UserID", user);
        workCenter.Set("CompanyID", "DEMO");
        workCenter.Set("DatabaseName", "DEMO");
        workCenter.Set("Password", "demo");
        workCenter.Call("Connect");
        controller_->WorkCenter = workCenter;
        if (controller_->OpenForm(Variant::ArrayOf({user, "DEMO", "DEMO", Variant(0), "texts"})) != 0)
            throw Exception("The window did not open");
        controller_->SetOpenMode(0, 511, Variant());
        controller_->SetVisible(1);
        window_ = dynamic_cast<TfrmTOVI58*>(static_cast<TDLLMTCtrller&>(*controller_).Form());
        if (!window_) throw Exception("The module opened no entry-property window");
    }
    ~TProgramRun() {
        if (controller_ && !controller_->IsFormFree()) controller_->FreeForm(1);
        controller_.reset();
        if (module_) dlclose(module_);
        UnregisterOleClass("TessmarS.Class1");
        UnregisterOleClass("PikvaloS.Class1");
    }
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    TfrmTOVI58& Window() const { return *window_; }

private:
    void* module_ = nullptr;
    std::unique_ptr<TDLLBaseController> controller_;
    TfrmTOVI58* window_ = nullptr;
};

// Drives one program run through its windows. Each modal window that waits is
// answered by the next step queued for it; a window that waits with no step
// queued fails the walk.
class TWalk {
public:
    TWalk(TfrmTOVI58& window, const TWindowVisitor& visit) : window_(window), visit_(visit) {}

    // The next modal window is visited as `state`, then dismissed.
    void VisitNext(const std::string& state) {
        answerer_.Then([this, state](TCustomForm& form) {
            visit_(state, form);
            Dismiss(form);
        });
    }
    // The next modal window is visited as `state`, then `answer` acts on it.
    void VisitNext(const std::string& state, std::function<void(TCustomForm&)> answer) {
        answerer_.Then([this, state, answer](TCustomForm& form) {
            visit_(state, form);
            answer(form);
        });
    }
    void Visit(const std::string& state, TComponent& component) { visit_(state, component); }
    void Key(uint16_t key, TShiftState shift = {}) { PressKey(window_, key, shift); }
    // Every queued step was used: each window the walk expected did come up.
    void Expect(const std::string& what) {
        if (answerer_.Pending() != 0) throw Exception("The walk did not reach " + what);
    }
    TfrmTOVI58& Window() { return window_; }

private:
    TfrmTOVI58& window_;
    const TWindowVisitor& visit_;
    TDialogAnswerer answerer_;
};

void Answer(TCustomForm& form, const char* button) { ClickNamed(form, button); }
// Chooses a combo box's item as a user does with the mouse.
void Choose(TCustomComboBox& combo, int index) {
    Click(combo);
    DeliverInput([&combo, index] {
        combo.SetDroppedDown(true);
        combo.ChooseItem(index);
        combo.SetDroppedDown(false);
    });
}
// Moves the mouse over the browse grid's cell of the record with that MB002
// and of that field.
void HoverOver(TfrmTOVI58& window, const char* mb002, const char* field, TShiftState shift) {
    if (!window.Data()->cdsMain->Locate("MB002", mb002, {})) throw Exception(std::string("No record ") + mb002);
    TwwDBGrid& grid = *window.gdHead;
    int column = -1;
    for (int i = 0; i < grid.FieldCount(); ++i)
        if (grid.Fields(i)->FieldName() == field) column = i;
    if (column < 0) throw Exception(std::string("The grid shows no ") + field);
    const int col = column + grid.IndicatorOffset(), row = grid.FixedRows() + grid.ActiveRow();
    // A column right of the visible ones (wider columns under another
    // language) is scrolled into view first, as the user would.
    if (grid.CellRect(col, row).Width() == 0) grid.SetLeftCol(col);
    const TRect cell = grid.CellRect(col, row);
    if (cell.Width() == 0) throw Exception(std::string("The grid cannot show ") + field + " of " + mb002);
    MouseMove(grid, cell.Left + 2, cell.Top + 2, shift);
}
// Agrees to a question: Yes where it asks so, else OK.
void Agree(TCustomForm& form) { ClickNamed(form, form.FindComponent("Yes") ? "Yes" : "OK"); }

void WalkMainWindow(TWalk& walk) {
    TfrmTOVI58& window = walk.Window();
    walk.Visit("TdmTOVI58", *window.DataModule);
    DeliverInput([&window] { window.pgHead->SetActivePage(window.tbsBrowse); });
    walk.Visit("TfrmTOVI58 browse", window);
    // The link hint the grid sets when Ctrl is held over a linked cell.
    HoverOver(window, "K502", "MB002", TShiftState{TShiftStateItem::ssCtrl});
    walk.Visit("TfrmTOVI58 link hint", window);
    DeliverInput([&window] { window.pgHead->SetActivePage(window.tbsHead1); });
    walk.Visit("TfrmTOVI58 record", window);

    if (!window.Data()->cdsMain->Locate("MB002", "K502", {})) throw Exception("The demonstration record K502 is missing");
    walk.Key(VK_F7);
    if (window.EditState() != 1) throw Exception("The window is not editing a record");
    walk.Visit("TfrmTOVI58 editing", window);
    walk.VisitNext("message: cancel the change", Agree);
    walk.Key(VK_ESCAPE);
    walk.Expect("the question before cancelling a change");

    walk.VisitNext("message: delete the record");
    walk.Key(VK_F8);
    walk.Expect("the question before deleting");

    // The query dialog, and from it the scheme dialog.
    walk.VisitNext("TQBEForm", [&walk](TCustomForm& form) {
        walk.VisitNext("TfrmDocuCondition");
        Click(*dynamic_cast<TControl*>(form.FindComponent("btnInsert")));
        Answer(form, "BBCancel");
    });
    Click(*window.btnQuery);
    walk.Expect("the query and scheme dialogs");
    // The window keeps its query dialog: shown again, it is the same window.
    walk.VisitNext("TQBEForm again");
    Click(*window.btnQuery);
    walk.Expect("the query dialog shown again");

    walk.VisitNext("TfrmOptions");
    DeliverInput([&window] { window.miOptions->Click(); });
    walk.Expect("the options dialog");

    DeliverInput([&window] { window.pgHead->SetActivePage(window.tbsBrowse); });
    Click(*window.gdHead);
    // The find dialog, and what it says about an empty search and a value it does not find.
    walk.VisitNext("TfrmSearchDlg", [&walk](TCustomForm& form) {
        walk.VisitNext("message: nothing to find");
        ClickNamed(form, "btnNext");
        walk.VisitNext("message: not found");
        Click(*dynamic_cast<TControl*>(form.FindComponent("cbbText")));
        TypeText(form, "ZZZ");
        ClickNamed(form, "btnNext");
        Dismiss(form);
    });
    walk.Key('F', TShiftState{TShiftStateItem::ssCtrl});
    walk.Expect("the find dialog and its messages");

    // The file-properties window, twice (closing it may free it).
    for (const char* state : {"TfrmFileProperties", "TfrmFileProperties again"}) {
        walk.Key('V', TShiftState{TShiftStateItem::ssCtrl, TShiftStateItem::ssAlt});
        auto* properties = dynamic_cast<TCustomForm*>(window.FindComponent("frmFileProperties"));
        if (!properties || !properties->Visible()) throw Exception("The file-properties window did not open");
        walk.Visit(state, *properties);
        DeliverInput([properties] { properties->Close(); });   // as the window's close button does
    }

    // The status window shows while the export runs; the export then asks
    // whether to open the document.
    bool statusSeen = false;
    auto previous = Application()->OnRepaint;
    Application()->OnRepaint = [&walk, &statusSeen](TControl* control) {
        if (auto* status = dynamic_cast<TfrmShowStatus*>(control); status && !statusSeen) {
            statusSeen = true;
            walk.Visit("TfrmShowStatus", *status);
        }
    };
    walk.VisitNext("message: open the exported document");
    DeliverInput([&window] { window.miTable2Excel2->Click(); });
    Application()->OnRepaint = previous;
    walk.Expect("the question after an export");
    if (!statusSeen) throw Exception("The status window did not show during the export");

    // Adding comes last, as it empties the browse list (the main dataset is
    // opened for the new record only). The document type is picked with F2: one
    // that has its setting already, so that saving meets the duplicate check.
    walk.Key(VK_F5);
    if (window.EditState() != 2) throw Exception("The window is not adding a record");
    walk.Visit("TfrmTOVI58 adding", window);
    walk.VisitNext("pick document type", [](TCustomForm& form) {
        auto& pick = dynamic_cast<IPickWindow&>(form);
        const auto rows = pick.ListedRows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (!rows[r].empty() && rows[r][0] == "K501") return pick.PickRows({static_cast<int>(r)});
        pick.CancelPick();
    });
    Click(*window.edMB002);
    walk.Key(VK_F2);
    walk.Expect("the document-type lookup");

    // The expense account from this setting (the source's second item) opens the account tree.
    DeliverInput([&window] { window.pgHead->SetActivePage(window.TabSheet1); });
    walk.Visit("TfrmTOVI58 adding accounts", window);
    Choose(*window.cboMB034, 1);
    walk.VisitNext("account tree");
    Click(*window.edMB006);
    walk.Key(VK_F2);
    walk.Expect("the account tree");
    Choose(*window.cboMB034, 0);
    DeliverInput([&window] { window.pgHead->SetActivePage(window.tbsHead1); });

    walk.VisitNext("pick summary source");
    Click(*window.edMB018);
    walk.Key(VK_F2);
    walk.Expect("the summary-source pick");

    walk.VisitNext("pick phrase");
    Click(*window.edMB019);
    walk.Key(VK_F2);
    walk.Expect("the phrase list");

    walk.VisitNext("pick voucher type");
    Click(*window.edMB003);
    walk.Key(VK_F2);
    walk.Expect("the voucher-type lookup");

    // Saving without the required voucher type: the program says what is missing.
    walk.VisitNext("message: required field");
    walk.Key(VK_F12);
    walk.Expect("the required-field message");

    // With it, the document type's setting exists already.
    Click(*window.edMB003);
    TypeText(window, "9101");
    walk.Key(VK_TAB);
    walk.VisitNext("message: duplicate record");
    walk.Key(VK_F12);
    walk.Expect("the duplicate message");

    walk.VisitNext("message: cancel the addition", Agree);
    walk.Key(VK_ESCAPE);
    walk.Expect("the question before cancelling an addition");
    if (window.EditState() != 0) throw Exception("The addition was not cancelled");
}

void WalkColourDialog(TWalk& walk) {
    TfrmTOVI58& window = walk.Window();
    // The grid's hint over a record is the colour rule it meets.
    DeliverInput([&window] { window.pgHead->SetActivePage(window.tbsBrowse); });
    HoverOver(window, "K503", "MB019", {});
    walk.Visit("TfrmTOVI58 colour hint", window);
    walk.VisitNext("TColorQBEForm");
    Click(*window.btnColorQuery);
    walk.Expect("the colour dialog");
}

}  // namespace

void OpenEveryWindow(const TInstallation& installation, const TWindowVisitor& visit) {
    const TClientFolder client(installation);
    {
        TProgramRun run(client, "DS");
        TWalk walk(run.Window(), visit);
        WalkMainWindow(walk);
    }
    {
        TProgramRun run(client, "U1");
        TWalk walk(run.Window(), visit);
        WalkColourDialog(walk);
    }
    // The shell's login dialog (it asks before any program window exists).
    TDialogAnswerer answerer;
    answerer.Then([&visit](TCustomForm& form) {
        visit("TfrmLogin", form);
        Dismiss(form);
    });
    TFormPtr<TfrmLogin> login(NewForm<TfrmLogin>(nullptr, std::string("127.0.0.1:211"), std::string("DS"),
                                                 std::string()));
    std::string user, password;
    login->Execute(user, password);
    if (answerer.Pending() != 0) throw Exception("The login dialog did not show");
}
