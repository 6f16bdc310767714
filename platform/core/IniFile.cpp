/*
 * Keeps a whole profile file in memory as an ordered list of sections, each an ordered list of
 * key/value entries, and writes the file back whole after every change. The constructor reads the
 * file once, keeps it as UTF-8 or decodes it through GB18030, and hands the text to Data::Parse.
 * Every Read method then searches that list through FindSection and FindEntry, comparing names
 * with SameText. Every Write, DeleteKey or EraseSection edits the list first and then calls
 * UpdateFile, which renders the list with Data::Format and replaces the file through a temporary
 * file beside it, so the object is changed even when that write fails.
 */
#include "platform/core/IniFile.h"

#include <errno.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Strings.h"

namespace {
// Key and value are stored already trimmed; the key keeps the spelling it was first read or
// written with, which is what ReadSection and Format return.
struct Entry {
    std::string Key;
    std::string Value;
};

// Entries keep line order, and a key the file repeats has one entry per line.
struct Section {
    std::string Name;
    std::vector<Entry> Entries;
};

// GB18030 bytes to UTF-8. A byte that does not start a valid sequence becomes
// U+FFFD and decoding goes on: a damaged line must not cost the rest of the file.
std::string DecodeGb18030(std::string_view bytes) {
    // If the converter cannot be opened, the raw bytes are returned unchanged and the text is
    // parsed as it is.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    char buf[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        // iconv advances in, inLeft, o and oLeft itself; whatever it produced before stopping is
        // appended on the next line in every case, and a full buffer (E2BIG) just makes the loop
        // call it again with an empty one.
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        // On any other error exactly one input byte is replaced and skipped, and the converter
        // state is reset, e.g. the bytes {invalid, 'A', 'B'} give U+FFFD followed by "AB".
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            AppendUtf8(out, 0xFFFD);   // EILSEQ or a sequence cut off at the end (EINVAL)
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// A missing or unreadable file yields an empty string, which parses to no sections, so a new file
// starts empty.
std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream f(fileName, std::ios::binary);
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    return std::move(s).str();
}
}  // namespace

struct TIniFile::Data {
    std::string FileName;
    std::vector<Section> Sections;

    // The name is trimmed before comparing, so " Main " finds section "main". The returned pointer
    // is valid only until Sections grows, because emplace_back may move the sections.
    Section* FindSection(std::string_view name) {
        name = TrimView(name);
        for (auto& s : Sections)
            if (SameText(s.Name, name)) return &s;
        return nullptr;
    }
    const Section* FindSection(std::string_view name) const {
        return const_cast<Data*>(this)->FindSection(name);
    }
    // Returns the first matching entry, which is why a repeated key's first line wins.
    const Entry* FindEntry(std::string_view section, std::string_view ident) const {
        const Section* s = FindSection(section);
        if (!s) return nullptr;
        for (const auto& e : s->Entries)
            if (SameText(e.Key, TrimView(ident))) return &e;
        return nullptr;
    }

    void Parse(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        Section* current = nullptr;
        while (!text.empty()) {
            const size_t eol = text.find('\n');
            // Trimming also drops '\r' (TrimView treats every byte up to the space as blank), so
            // CRLF files read like LF files.
            std::string_view line = TrimView(text.substr(0, eol));
            // The last line needs no '\n': with npos the rest of the text is consumed.
            text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[') {
                const size_t close = line.find(']');
                // A '[' line without ']' is skipped and leaves the current section as it was; text
                // after ']' is ignored, so "[Main] ; x" opens section "Main".
                if (close == std::string_view::npos) continue;
                const std::string_view name = TrimView(line.substr(1, close - 1));
                // A header repeating an earlier name reopens that section, so its lines merge into
                // the first one and Sections never holds two sections of the same name.
                current = FindSection(name);
                if (!current) current = &Sections.emplace_back(Section{std::string(name), {}});
                continue;
            }
            const size_t eq = line.find('=');
            // Lines before any header or without '=' are dropped; "a=b=c" gives key "a" and value
            // "b=c".
            if (!current || eq == std::string_view::npos) continue;
            // Every line is kept, repeated keys too, so they survive a rewrite through Format.
            current->Entries.push_back(
                Entry{std::string(TrimView(line.substr(0, eq))), std::string(TrimView(line.substr(eq + 1)))});
        }
    }

    // Sections are separated by one blank line, e.g. "[A]\nx=1\n\n[B]\n"; comments, skipped lines
    // and the file's own spacing are not reproduced.
    std::string Format() const {
        std::string out;
        for (const auto& s : Sections) {
            if (!out.empty()) out += '\n';
            out += '[';
            out += s.Name;
            out += "]\n";
            for (const auto& e : s.Entries) {
                out += e.Key;
                out += '=';
                out += e.Value;
                out += '\n';
            }
        }
        return out;
    }
};

// Valid UTF-8, plain ASCII included, is parsed as it is; only otherwise is the whole file decoded
// as GB18030.
TIniFile::TIniFile(std::string fileName) : d_(std::make_unique<Data>()) {
    d_->FileName = std::move(fileName);
    const std::string raw = ReadWholeFile(d_->FileName);
    if (IsValidUtf8(raw))
        d_->Parse(raw);
    else
        d_->Parse(DecodeGb18030(raw));
}

TIniFile::~TIniFile() = default;

const std::string& TIniFile::FileName() const noexcept { return d_->FileName; }

// A key present with an empty value returns "" rather than the default.
std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    const Entry* e = d_->FindEntry(section, ident);
    return e ? e->Value : std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    const Entry* e = d_->FindEntry(section, ident);
    if (!e || e->Value.empty()) return def;
    const char* first = e->Value.data();
    const char* last = first + e->Value.size();
    // from_chars takes no leading '+', so it is skipped here. Overflow, "1.5" or "0x10" leave ec
    // set or end short of last, and give def.
    if (*first == '+') ++first;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // "2" or "-1" read as true, while "yes" or "true" give the default because they are not
    // integers.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const { return d_->FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return d_->FindEntry(section, ident) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    names.reserve(d_->Sections.size());
    for (const auto& s : d_->Sections) names.push_back(s.Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = d_->FindSection(section))
        for (const auto& e : s->Entries) keys.push_back(e.Key);
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    if (const Section* s = d_->FindSection(section))
        for (const auto& e : s->Entries) lines.push_back(e.Key + "=" + e.Value);
    return lines;
}

namespace {

// A value as it is stored: trimmed, and without line breaks, which would split
// it into lines that read back differently.
std::string StoredValue(std::string_view value) {
    // E.g. "  a\r\nb " is stored as "a  b".
    std::string v(TrimView(value));
    for (char& c : v)
        if (c == '\n' || c == '\r') c = ' ';
    return v;
}

}  // namespace

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    // Only the first matching entry is updated; later lines of a repeated key keep their values
    // and are written back too.
    const std::string_view key = TrimView(ident);
    Section* s = d_->FindSection(section);
    if (!s) s = &d_->Sections.emplace_back(Section{std::string(TrimView(section)), {}});
    Entry* found = nullptr;
    for (auto& e : s->Entries)
        if (SameText(e.Key, key)) {
            found = &e;
            break;
        }
    if (!found) found = &s->Entries.emplace_back(Entry{std::string(key), {}});
    found->Value = StoredValue(value);
    // The entry is already changed when UpdateFile throws.
    UpdateFile();
}

void TIniFile::WriteSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) {
    Section* s = d_->FindSection(section);
    if (!s) s = &d_->Sections.emplace_back(Section{std::string(TrimView(section)), {}});
    // Clearing drops every old line, repeated ones included; an empty list leaves the section in
    // place with no keys.
    s->Entries.clear();
    for (const auto& [ident, value] : values) {
        const std::string_view key = TrimView(ident);
        const bool repeated = std::any_of(s->Entries.begin(), s->Entries.end(),
                                          [key](const Entry& e) { return SameText(e.Key, key); });
        if (!repeated) s->Entries.push_back(Entry{std::string(key), StoredValue(value)});
    }
    UpdateFile();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    Section* s = d_->FindSection(section);
    if (!s) return;
    const size_t before = s->Entries.size();
    // Removes every line of the key; the file is rewritten only when something was removed.
    std::erase_if(s->Entries, [&](const Entry& e) { return SameText(e.Key, TrimView(ident)); });
    if (s->Entries.size() != before) UpdateFile();
}

void TIniFile::EraseSection(std::string_view section) {
    const size_t before = d_->Sections.size();
    // Same as DeleteKey: the file is rewritten only when a section was removed.
    std::erase_if(d_->Sections, [&](const Section& s) { return SameText(s.Name, TrimView(section)); });
    if (d_->Sections.size() != before) UpdateFile();
}

void TIniFile::UpdateFile() const {
    const std::string text = d_->Format();
    // The temporary sits in the same directory so that rename replaces the file in one step;
    // mkstemp fills in the XXXXXX with unique characters and creates the file exclusively.
    std::string temp = d_->FileName + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw EFileError("Cannot create a file beside \"" + d_->FileName + "\"");
    // The new file keeps the old one's permissions (a new file gets 0644).
    struct stat old {};
    // stat fails when the file does not exist yet, which gives 0644; the 07777 mask keeps the
    // permission, setuid, setgid and sticky bits and drops the file type bits.
    fchmod(fd, stat(d_->FileName.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at done; a result of 0 or -1
    // stops it with done short.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // fsync runs only after a complete write and before the rename, so the data is on disk before
    // the name points to it.
    const bool written = done == text.size() && fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // The rename happens only when writing and closing succeeded; on any failure the temporary is
    // removed and the original file stays as it was.
    if (!written || !closed || std::rename(temp.c_str(), d_->FileName.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EFileError("Cannot write file \"" + d_->FileName + "\"");
    }
}
