#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zaro::test {

inline constexpr std::string_view all_editions[] = {"original-native", "remastered-native",
                                                    "original-lus", "remastered-lus"};

// The build folder as Windows sees it (set by the test harness).
std::filesystem::path build_folder();
std::filesystem::path source_folder();

// <build>/sample/<edition>: the installation with its launcher.
std::filesystem::path sample_installation(std::string_view edition);
std::filesystem::path sample_player_data();
std::filesystem::path sample_rom(std::wstring_view extension = L".z64");
std::filesystem::path launcher_name(std::string_view edition);

// \\zaro-server\share, served by Wine from a real folder that the test harness makes.
std::filesystem::path network_share();

// A fresh empty folder for one test, removed again by its destructor; below root when
// given, else in the build folder.
class temporary_folder {
public:
    explicit temporary_folder(std::wstring_view label = L"test",
                              const std::filesystem::path& root = {});
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;
    ~temporary_folder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The folder of drive T: that a network path names once its network root is lost, as
// \\zaro-server\share\x taken for T:\zaro-server\share\x from a current folder on T:.
// Made empty; removed again, with what it holds, by its destructor (its empty parents stay).
class lost_root_namesake {
public:
    explicit lost_root_namesake(const std::filesystem::path& network_path);
    lost_root_namesake(const lost_root_namesake&) = delete;
    lost_root_namesake& operator=(const lost_root_namesake&) = delete;
    ~lost_root_namesake();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Copies a sample installation (with its launcher) into folder; player-data-location.txt
// is written to name player_data.
void copy_installation(std::string_view edition, const std::filesystem::path& folder,
                       const std::filesystem::path& player_data);

// Copies the sample player-data folder, with rom-location.txt naming the sample ROM.
void copy_player_data(const std::filesystem::path& folder);

std::string read_file(const std::filesystem::path& file);
// For a file that another process writes and then renames into place: its name appears while
// the rename still holds it open, a moment before it can be read. Waits until it exists and
// reads; raises when that did not happen within the time.
std::string read_file_when_placed(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view bytes);
// Sets the file's size as SetEndOfFile does, without writing the bytes it adds (the file stays
// sparse). std::filesystem::resize_file first compares the growth with the disk's free space,
// which other jobs on a shared disk change.
void resize_file_sparse(const std::filesystem::path& file, std::uint64_t size);

std::wstring widen(std::string_view ascii);

} // namespace zaro::test
