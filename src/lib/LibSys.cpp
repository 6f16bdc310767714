/*
 * Supplies the system-facing helpers: the code page in use, appended log files, a formatted
 * exception report and the build id read from an ELF file. Both log writers take the same steps.
 * They find a base folder, make its Log folder, stamp the file name with the date and append one
 * line built by LogLine in a single write. WriteExceptionReport writes its lines one at a time
 * through WriteGeneratorLog, so each line reopens the file. The log and build-id routines catch
 * every exception and report failure by returning false or an empty text, or by writing nothing.
 */
#include "src/lib/LibSys.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <system_error>

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Paths.h"
#include "platform/core/Registry.h"
#include "platform/core/Strings.h"

namespace {
// The system's date and time separators as the date formats apply them.
constexpr char DateSeparator = '/';
constexpr char TimeSeparator = ':';

template <typename... Ints>
std::string FormatNumbers(const char* format, Ints... values) {
    char buf[64];
    // The 64-byte buffer fits the short numeric formats used here; snprintf cuts anything longer.
    std::snprintf(buf, sizeof buf, format, values...);
    return buf;
}

std::string RegistryInstallFolder() {
    TRegistry reg;
    // Without the key the result is empty, which lets each caller pick its own fallback folder.
    if (!reg.OpenKeyReadOnly(VelmoraRegistryKey)) return {};
    std::string folder = reg.ReadString("ClientPath");
    // The server path is used only when the client entry is empty.
    if (folder.empty()) folder = reg.ReadString("ServerPath");
    return NativePath(folder);
}

// Makes the log folder below `base`; empty when it cannot be made.
std::string LogFolder(const std::string& base) {
    const std::string folder = base + "/Log";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories reports errors through ec instead of throwing. The folder counts only if
    // it is a directory afterwards, also when it already existed.
    return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

// One open-append-close cycle; the line goes out in a single write so that
// lines of processes sharing the file do not mix within a line.
bool AppendLine(const std::string& fileName, const std::string& line) {
    // O_APPEND places each write at the current end of the file even with other writers, and
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const ssize_t n = ::write(fd, line.data(), line.size());
    const bool closed = ::close(fd) == 0;
    // A short write and a failed close both count as failure.
    return n == static_cast<ssize_t>(line.size()) && closed;
}

std::string DateStamp(TDateTime now) {
    int y, m, d;
    DecodeDate(now, y, m, d);
    return FormatNumbers("%.4d%.2d%.2d", y, m, d);
}

// One log line: "[date time] text" with CR LF; the alert log adds milliseconds.
std::string LogLine(TDateTime now, bool milliseconds, std::string_view text) {
    int y, m, d, h, n, s, ms;
    DecodeDate(now, y, m, d);
    DecodeTime(now, h, n, s, ms);
    char head[64];
    std::snprintf(head, sizeof head, "[%.4d%c%.2d%c%.2d %.2d%c%.2d%c%.2d", y, DateSeparator, m, DateSeparator, d, h,
                  TimeSeparator, n, TimeSeparator, s);
    std::string line = head;
    // Milliseconds follow another time separator, so an alert line starts "[yyyy/mm/dd
    // hh:nn:ss:zzz] ".
    if (milliseconds) line += FormatNumbers("%c%.3d", TimeSeparator, ms);
    line += "] ";
    line.append(text);
    // Lines end in CR LF on every platform.
    line += "\r\n";
    return line;
}
}  // namespace

int SystemCodePage() {
    if (const auto value = VelmoraRegistryValue("SysCodePage")) {
        const std::string_view v = TrimView(*value);
        int cp = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), cp);
        // The registry value counts only as a whole positive number once trimmed; otherwise the
        // locale decides.
        if (ec == std::errc() && end == v.data() + v.size() && cp > 0) return cp;
    }
    std::string locale;
    // The first non-empty of LC_ALL, LC_CTYPE and LANG wins.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    // Only the first five characters are compared, so "zh_CN.UTF-8" gives 936, and any other or
    // missing locale gives 437.
    const std::string territory = locale.substr(0, 5);
    if (territory == "zh_CN" || territory == "zh_SG") return 936;
    if (territory == "zh_TW" || territory == "zh_HK" || territory == "zh_MO") return 950;
    return 437;
}

bool WriteAlertLog(std::string_view logName, std::string_view text, std::string_view period) noexcept {
    try {
        std::string base = RegistryInstallFolder();
        if (base.empty()) {
            base = ExeFolder();
            if (!base.empty()) base.pop_back();   // without its trailing separator
        }
        const std::string folder = LogFolder(base);
        if (folder.empty()) return false;

        const TDateTime now = Now();
        const std::string day = DateStamp(now);
        // "M" keeps yyyymm and "Y" keeps yyyy, so one file collects a month or a year; any other
        // period keeps the full day.
        const std::string stamp = period == "M" ? day.substr(0, 6) : period == "Y" ? day.substr(0, 4) : day;
        std::string name(logName);
        // Slashes of either kind become underscores, so the log name cannot name a subfolder.
        for (char& c : name)
            if (c == '/' || c == '\\') c = '_';
        std::string fileName = folder + "/Alert_" + name + "_" + stamp;
        // A name containing a dot is taken to carry its own extension.
        if (name.find('.') == std::string::npos) fileName += ".log";
        return AppendLine(fileName, LogLine(now, true, text));
    } catch (...) {
        return false;
    }
}

bool WriteGeneratorLog(std::string_view text) noexcept {
    try {
        std::string base = RegistryInstallFolder();
        // Unlike the alert log, this log falls back to the temporary folder, is always daily and
        // has no milliseconds.
        if (base.empty()) base = TempFolder();
        const std::string folder = LogFolder(base);
        if (folder.empty()) return false;

        const TDateTime now = Now();
        return AppendLine(folder + "/Alert_PravikGenerator_" + DateStamp(now) + ".log", LogLine(now, false, text));
    } catch (...) {
        return false;
    }
}

void WriteExceptionReport(const std::exception* error, std::string_view location,
                          std::string_view programmerMessage) noexcept {
    try {
        const std::string dashes(34, '-');
        std::string header = dashes;
        // The header is 34 dashes, " on <location> " when a location is given, then 34 more
        // dashes.
        if (!TrimView(location).empty()) {
            header += " on ";
            header.append(location);
            header += ' ';
        }
        WriteGeneratorLog(header + dashes);
        // Without an error, only the header and the programmer message are written.
        if (error) {
            WriteGeneratorLog("讯息信息:");
            // Streams' failures are system errors too: test for them first.
            if (const auto* io = dynamic_cast<const std::ios_base::failure*>(error))
                WriteGeneratorLog(FormatNumbers("EInOutError Error %.2d: Code: %d, Message: ", 1, io->code().value()) +
                                  io->what());
            else if (const auto* os = dynamic_cast<const std::system_error*>(error))
                WriteGeneratorLog(FormatNumbers("EWin32Error Error %.2d: Code: %d, Message: ", 1, os->code().value()) +
                                  os->what());
            else {
                // Only exceptions deriving from the framework's Exception report their class name;
                // anything else is logged as "Exception".
                const auto* own = dynamic_cast<const Exception*>(error);
                WriteGeneratorLog(std::string("Exception is ") + (own ? own->ClassName() : "Exception") + "\r\n" +
                                  FormatNumbers("Message %.2d: ", 1) + error->what());
            }
            WriteGeneratorLog("ErrorMessage Count: 1");
        }
        if (const std::string_view note = TrimView(programmerMessage); !note.empty())
            WriteGeneratorLog("Programer Message: " + std::string(note));
    } catch (...) {
    }
}

namespace {

// The build id among the notes of one note segment (bytes as read).
std::string BuildIdOfNotes(const std::string& notes, size_t align) {
    // Rounds n up to the alignment: with align 4, a size of 4 stays 4 and 5 becomes 8.
    auto up = [align](size_t n) { return (n + align - 1) / align * align; };
    size_t pos = 0;
    while (pos + 12 <= notes.size()) {
        uint32_t nameSize, descSize, type;
        std::memcpy(&nameSize, notes.data() + pos, 4);
        std::memcpy(&descSize, notes.data() + pos + 4, 4);
        std::memcpy(&type, notes.data() + pos + 8, 4);
        const size_t name = pos + 12;
        // Sizes are compared with what remains in the buffer, by subtraction, so a huge size read
        // from the file cannot wrap the sum.
        if (nameSize > notes.size() - name) return {};
        const size_t desc = name + up(nameSize);
        if (desc > notes.size() || descSize > notes.size() - desc) return {};
        // A build id note has type NT_GNU_BUILD_ID and the four-byte name "GNU" including its
        // null.
        if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(notes.data() + name, "GNU", 4) == 0) {
            static const char digits[] = "0123456789abcdef";
            std::string hex;
            for (size_t i = 0; i < descSize; ++i) {
                const auto byte = static_cast<unsigned char>(notes[desc + i]);
                hex += digits[byte >> 4];
                hex += digits[byte & 15];
            }
            return hex;
        }
        // The next note starts after the padded descriptor.
        pos = desc + up(descSize);
    }
    return {};
}

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(std::ifstream& file, uint64_t offset, void* out, size_t size) {
    // clear resets the eof and fail flags of an earlier short read; otherwise the seek and read
    // would fail.
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return file.gcount() == static_cast<std::streamsize>(size);
}

template <typename Ehdr, typename Phdr>
std::string BuildIdOf(std::ifstream& file) {
    Ehdr header;
    // A program header entry size other than sizeof(Phdr) means the table does not match this
    // layout, so no id is given.
    if (!ReadAt(file, 0, &header, sizeof header) || header.e_phentsize != sizeof(Phdr)) return {};
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Phdr segment;
        if (!ReadAt(file, header.e_phoff + uint64_t{i} * sizeof(Phdr), &segment, sizeof segment)) return {};
        // A note segment larger than this is no build id's.
        if (segment.p_type != PT_NOTE || segment.p_filesz > (1u << 16)) continue;
        std::string notes(segment.p_filesz, '\0');
        if (!ReadAt(file, segment.p_offset, notes.data(), notes.size())) continue;
        // Notes are aligned to 8 only when the segment says so; any other alignment is read as 4.
        const std::string id = BuildIdOfNotes(notes, segment.p_align == 8 ? 8 : 4);
        if (!id.empty()) return id;
    }
    return {};
}

}  // namespace

std::string ElfBuildId(const std::string& fileName) noexcept {
    try {
        std::ifstream file(fileName, std::ios::binary);
        unsigned char ident[EI_NIDENT];
        // The ELF magic is checked before any header field is used.
        if (!file || !ReadAt(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
        // Only files of this machine's byte order are read.
        const bool littleEndian = ident[EI_DATA] == ELFDATA2LSB;
        if (littleEndian != (std::endian::native == std::endian::little)) return {};
        // The class byte picks the 64- or 32-bit layouts; any other class gives an empty id.
        if (ident[EI_CLASS] == ELFCLASS64) return BuildIdOf<Elf64_Ehdr, Elf64_Phdr>(file);
        if (ident[EI_CLASS] == ELFCLASS32) return BuildIdOf<Elf32_Ehdr, Elf32_Phdr>(file);
    } catch (...) {
    }
    return {};
}
