// A classic initialisation file (sections in square brackets, key=value lines) with the
// semantics of the platform's profile functions: names compared without ASCII case, blanks
// around names and values ignored, the first of duplicate keys wins, keys outside any section
// belong to none. Every line the program does not change is written back as it was read.
// The file is GB18030 text with CR LF line ends; a UTF-8 or UTF-16 file (with a byte-order
// mark, or UTF-8 without one) is read as well and written back as GB18030.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/atomic_file.h"

namespace quillet {

class IniFile {
  public:
    IniFile() = default;
    explicit IniFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }
    void bind(std::filesystem::path file) { file_ = std::move(file); }

    // Reads the file. A missing file is an empty one (ok); a file that cannot be read leaves
    // the contents empty and reports why.
    FileResult load();
    // Writes every line back, replacing the file atomically.
    FileResult save() const;
    // Parses text given as file bytes (what load does after reading).
    void parse(std::string_view bytes);
    // The file's bytes as save writes them.
    std::string bytes() const;

    // The value of the first key of that name in the section, trimmed; nothing when missing.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // A decimal integer (blanks and a sign allowed); anything else gives fallback.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // True for any non-zero integer; a value that is not a number gives fallback.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Sets the first key of that name, or adds it at the end of the section, or adds the
    // section at the end of the file. Line breaks in a value are dropped (they would split it).
    void write(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

  private:
    struct Line {
        std::string text;  // UTF-8
        std::string raw;   // the original bytes when they were not readable text
        bool isRaw = false;
        static Line Text(std::string text) {
            Line line;
            line.text = std::move(text);
            return line;
        }
    };
    std::optional<size_t> findSection(std::string_view section) const;
    size_t sectionEnd(size_t header) const;
    std::optional<size_t> findKey(std::string_view section, std::string_view key) const;

    std::filesystem::path file_;
    std::vector<Line> lines_;
};

}  // namespace quillet
