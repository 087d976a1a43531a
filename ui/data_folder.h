#pragma once

#include <filesystem>
#include <stdexcept>

namespace tarvelin::ui {

// A data folder that could not be made or entered; what() names the folder and the reason.
class DataFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The program's own folder for a start from the desktop menu: $XDG_DATA_HOME/tarvelin, or
// ~/.local/share/tarvelin when XDG_DATA_HOME is unset or not an absolute path.
std::filesystem::path DataFolderPath();  // throws DataFolderError without a home folder

// Makes `folder` (0700, its missing parents too) unless it exists, makes it the current folder
// and gives it a staging store made as init-db makes one unless one is there already. An
// existing store is left as it is, so a broken one meets the usual start-up refusal.
void EnterDataFolder(const std::filesystem::path& folder);  // throws DataFolderError

}  // namespace tarvelin::ui
