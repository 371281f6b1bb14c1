#pragma once

#include <filesystem>
#include <string>

namespace zaro::test {

// A path as a quoted word for the Linux shell.
std::string shell_quoted(const std::filesystem::path& path);

// Runs a script with the Linux shell and returns when it has finished; scratch names a
// file that may be made and removed to tell the end. For what Windows calls cannot set up.
void run_linux_shell(const std::string& script, const std::filesystem::path& scratch);

// A Unix symbolic link made for one test from the Linux side, because Wine's
// CreateSymbolicLinkW reports success without making anything. Wine shows a link to a
// folder as a reparse point (attributes 0x410); a link to a file looks like a plain file.
// The destructor removes the link alone. Declare it after the temporary_folder that holds
// it: removing a folder with a link inside follows the link under Wine, and can delete the
// target's files or never end.
class symbolic_link {
public:
    symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link);
    symbolic_link(const symbolic_link&) = delete;
    symbolic_link& operator=(const symbolic_link&) = delete;
    ~symbolic_link();

private:
    std::filesystem::path link_;
};

} // namespace zaro::test
