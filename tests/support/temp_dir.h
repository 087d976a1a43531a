#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tarvelin::test {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The names in a folder, to show that a job left no stray or partial file behind.
std::set<std::string> FolderListing(const std::filesystem::path& folder);

}  // namespace tarvelin::test
