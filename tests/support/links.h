#pragma once

#include <filesystem>

// Symbolic links for tests, made from the Linux side: Wine's CreateSymbolicLinkW reports
// success and makes nothing. Wine shows a Unix link to a folder as a reparse point
// (attributes 0x410); a link to a file looks like a plain file.
//
// Beware: under Wine, Windows deletions follow a link to a folder. RemoveDirectoryW on the
// link removes the target, and std::filesystem::remove_all empties the target first. So a
// link must be removed (remove_symbolic_link, or the holder below) before anything deletes
// the folder that holds it.
namespace zaro::test {

// Makes link a symbolic link to target (which need not exist; the parents of both must).
// Returns once the link exists.
void make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link);

// Removes the link itself, never its target.
void remove_symbolic_link(const std::filesystem::path& link);

// A link that removes itself; declare it after the temporary_folder that holds it.
class symbolic_link {
public:
    symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link);
    symbolic_link(const symbolic_link&) = delete;
    symbolic_link& operator=(const symbolic_link&) = delete;
    ~symbolic_link();
    const std::filesystem::path& path() const { return link_; }

private:
    std::filesystem::path link_;
};

} // namespace zaro::test
