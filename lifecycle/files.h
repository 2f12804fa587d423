// File work of the shell: the program folder (with the per-user fallback for a read-only
// installation), the version files of the update, and small whole-file helpers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillet::lifecycle {

struct ProgramFolders {
    std::filesystem::path exeFolder;   // where vq and newvq lie
    std::filesystem::path dataFolder;  // where every data file lives (the program folder)
    bool perUser = false;              // the installation was read-only
    bool shared = false;               // ... or marked as shared by all users
    bool movedNow = false;             // this start moved to the per-user folder: say so once
    std::vector<std::string> copied;   // the user's files taken along (user.cds, vq.ini, ...)
    std::string error;                 // non-empty when the per-user folder could not be made
};

// A writable executable folder is the program folder as it is, unless the installation marked
// it as shared by all users (kSharedInstallMarker). Otherwise the per-user folder
// ($XDG_DATA_HOME/Quillet, else ~/.local/share/Quillet) is used, and every installation file
// it lacks is copied in: vq.wav, field_load.cds, vqdown/, vq.ini, and user.cds with
// user_bak.cds when the per-user folder holds neither (the first move; later, an installation
// user.cds would hide the user's own backup). Nothing the per-user folder holds is replaced.
// The shipped lunar year list and holiday data are not copied (ShippedFile); a copy of the list
// an earlier version made, still equal to the installation's, is removed. A folder marked as
// shared is never written, not even to find out whether it could be.
ProgramFolders ResolveProgramFolders(const std::filesystem::path& exeFolder);
// A shipped file the program reads in place: the data folder's own when the user put one
// there, else the installation's (the same folder for a writable installation).
std::filesystem::path ShippedFile(const std::filesystem::path& dataFolder,
                                  const std::filesystem::path& exeFolder,
                                  const std::filesystem::path& relative);
// The message of the first move: where the program now keeps its files.
std::string MovedFolderMessage(const ProgramFolders& folders);
bool IsWritableFolder(const std::filesystem::path& folder);
std::filesystem::path PerUserDataFolder();

// Lines of a GB18030 text file, decoded; nothing when the file cannot be read or is not a
// regular file.
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path);
// Writes lines (each followed by CR LF) as GB18030 through a temporary file and a rename.
bool WriteTextLines(const std::filesystem::path& path, const std::vector<std::string>& lines);
// Copies a file over another through a temporary file and a rename.
bool CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);
bool FileExists(const std::filesystem::path& path);
// Deletes a file; true when it is gone afterwards (and was there before).
bool DeleteFileIfThere(const std::filesystem::path& path);

// Promotes vqdown/新版本.txt to vqdown/版本.txt (deleting the new file once copied), then
// returns the first line of vqdown/版本.txt, if that file has one.
std::optional<std::string> PromoteAndReadVersion(const std::filesystem::path& downFolder);
std::optional<std::string> ReadVersion(const std::filesystem::path& downFolder);

}  // namespace quillet::lifecycle
