/*
 * Maps glyph numbers to image files of an icon theme and reads those files when they are first
 * needed. The built-in table text is parsed once into two maps: Glyphs holds the numbered glyphs
 * and ToolBar holds the image-list order. Image reads a file from the theme folder's nearest size
 * directory at or above the wanted size and caches the result by image name and size. LoadBmp and
 * AddToolBarImages both go through that cache. Changing the folder empties the cache, so later
 * reads come from the new folder.
 */
#include "src/controls/GlyphStore.h"

#include <map>
#include <iterator>
#include <utility>

#include "platform/core/Paths.h"
#include "platform/core/Strings.h"
#include "platform/vcl/ImageList.h"
#include "src/controls/GlyphTable.h"

namespace {

// The icon theme's size folders, smallest first.
constexpr int kThemeSizes[] = {16, 22, 24, 32};

struct TGlyphTable {
    std::map<int, std::string> Glyphs;    // glyph number -> image below a size folder
    std::map<int, std::string> ToolBar;   // image-list index -> image
};

// Reads the table text: "[Glyphs]" and "[ToolBar]" sections of "number=path"
// lines; ";" starts a comment line.
TGlyphTable ParseTable(std::string_view text) {
    TGlyphTable table;
    // Stays null until a known section header appears, so lines before any header or under an
    // unknown header are skipped.
    std::map<int, std::string>* section = nullptr;
    for (const std::string& raw : SplitString(std::string(text), '\n')) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = SameText(line, "[Glyphs]") ? &table.Glyphs : SameText(line, "[ToolBar]") ? &table.ToolBar : nullptr;
            continue;
        }
        // A later line with the same number replaces the earlier one, and a line without '=' is
        // ignored.
        const size_t eq = line.find('=');
        if (!section || eq == std::string::npos) continue;
        (*section)[std::stoi(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return table;
}

const TGlyphTable& Table() {
    // Parsed on the first call only; every later caller shares the same maps.
    static const TGlyphTable table = ParseTable(GlyphTableText());
    return table;
}

struct TStoreState {
    std::string Folder = "/usr/share/icons/Tango";
    std::map<std::pair<std::string, int>, TBitmap> Images;   // (image, size) -> image read
};

TStoreState& State() {
    static TStoreState state;
    return state;
}

// The image at `size` pixels: read from the nearest theme size at or above it.
const TBitmap& Image(const std::string& image, int size) {
    TStoreState& state = State();
    const auto key = std::make_pair(image, size);
    if (auto it = state.Images.find(key); it != state.Images.end()) return it->second;
    // Sizes above the largest folder fall back to it. For example, size 48 reads the 32x32 file
    // scaled to 48, and size 20 picks the 22x22 folder.
    int source = kThemeSizes[std::size(kThemeSizes) - 1];
    for (int s : kThemeSizes)
        if (s >= size) {
            source = s;
            break;
        }
    const std::string file =
        IncludeTrailingPathDelimiter(state.Folder) + std::to_string(source) + "x" + std::to_string(source) + "/" + image;
    TBitmap bitmap;
    LoadPngFile(file, bitmap, TPngLoadOptions{size, size});
    // The entry is made only after the load returns, so a load that throws caches nothing and the
    // next request tries the file again; map references stay valid as entries are added.
    TBitmap& kept = state.Images[key];
    kept.Assign(&bitmap);
    return kept;
}

}  // namespace

int GetMaxBmpID() {
    const auto& glyphs = Table().Glyphs;
    // std::map is ordered by key, so the last entry holds the highest number; an empty table gives
    // 0.
    return glyphs.empty() ? 0 : glyphs.rbegin()->first;
}

bool LoadBmp(TBitmap& bitmap, int number, int size) {
    const auto& glyphs = Table().Glyphs;
    const auto it = glyphs.find(number);
    if (it == glyphs.end()) return false;
    bitmap.Assign(&Image(it->second, size));
    return true;
}

int GlyphSizeFor(int side) {
    // For example, side 25 gives 16, side 14 gives 10, and side 10 gives 6, which is raised to 8.
    if (side >= 28) return 22;
    if (side >= 20) return 16;
    return side - 4 < 8 ? 8 : side - 4;
}

void AddToolBarImages(TImageList& images) {
    // Images are square, so the smaller side wins: a 16 x 24 list gets 16-pixel images.
    const int size = images.Width() < images.Height() ? images.Width() : images.Height();
    // Iterating the map visits the entries in ascending index order, whatever order the lines had
    // in the table text.
    for (const auto& [index, image] : Table().ToolBar) {
        const TBitmap& bitmap = Image(image, size);
        images.AddMasked(bitmap, bitmap.TransparentColor());
    }
}

std::string GlyphFolder() { return State().Folder; }

void SetGlyphFolder(const std::string& folder) {
    State().Folder = folder;
    // The cached images came from the old folder, so they are dropped.
    State().Images.clear();
}
