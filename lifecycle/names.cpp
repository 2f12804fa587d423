#include "lifecycle/names.h"

#include "core/helpers.h"

namespace quillet::lifecycle {

namespace {
// The title exists in the sources only in this scrambled GB18030 form.
constexpr char kScrambledTitle[] =
    "\x73\x5e\x5e\x45\x4f\x49\x56\x35\xdc\xfe\xfb\xee\x8c\x83\xdc\x9e\x8b\xb9\x94\x87";
}  // namespace

std::string MainWindowTitle() {
    const std::string bytes =
        ScrambleText(std::string_view(kScrambledTitle, sizeof kScrambledTitle - 1), kTitleKey);
    return DecodeGb18030Lossy(bytes);
}

std::string_view ExecutableSuffix() {
#ifdef _WIN32
    return ".exe";
#else
    return "";
#endif
}

std::string ExecutableFileName(std::string_view baseName) {
    return std::string(baseName) + std::string(ExecutableSuffix());
}

std::string ExecutableBaseName(std::string_view pathOrName) {
    const size_t slash = pathOrName.find_last_of("/\\");
    std::string name =
        LowerAscii(slash == std::string_view::npos ? pathOrName : pathOrName.substr(slash + 1));
    constexpr std::string_view kExe = ".exe";
    if (name.size() > kExe.size() && name.ends_with(kExe)) name.resize(name.size() - kExe.size());
    return name;
}

}  // namespace quillet::lifecycle
