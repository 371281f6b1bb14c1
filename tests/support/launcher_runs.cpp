/*
 * Prepares launcher installations for a test and judges how a run ended. The expected paths are
 * scanned out of a generated table, and folders are filled from an edition's sample installation,
 * whose files can then be altered by one bit. Failed preparation throws, while the verdict
 * functions return assertion results that describe the mismatch.
 */
#include "support/launcher_runs.h"

#include "foundation/text_conversion.h"
#include "support/test_paths.h"

#include <windows.h>

#include <stdexcept>

namespace zaro::test {
namespace {

// MinGW's std::filesystem::copy_file takes any two files of one drive for the same file
// (its file status has no file ids) and refuses to overwrite.
void copy_over(const std::filesystem::path& source, const std::filesystem::path& target) {
    // FALSE lets CopyFileW replace a target that already exists.
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + source.string());
    }
}

} // namespace

std::vector<std::wstring> listed_files(std::string_view edition) {
    // Each row reads {number, L"relative/path", "digest"}; the paths are plain ASCII.
    const std::string table =
        read_file(build_folder() / L"generated" / (L"manifest-" + widen(edition) + L".inc"));
    std::vector<std::wstring> paths;
    // In {1, L"bin/a.dat", "ab12"} the match is at L", the path starts two characters later and
    // runs to the next quote. The digest has no L before its quote and is passed over.
    for (std::size_t at = table.find("L\""); at != std::string::npos; at = table.find("L\"", at)) {
        const std::size_t end = table.find('"', at + 2);
        paths.push_back(widen(std::string_view(table).substr(at + 2, end - at - 2)));
        at = end;
    }
    // Without this, a test that loops over the paths would pass without checking anything.
    if (paths.empty()) {
        throw std::runtime_error("the generated installed-files table is empty");
    }
    return paths;
}

void copy_launcher_only(std::string_view edition, const std::filesystem::path& folder,
                        const std::filesystem::path& player_data) {
    std::filesystem::create_directories(folder);
    copy_over(sample_installation(edition) / launcher_name(edition),
              folder / launcher_name(edition));
    write_file(folder / L"player-data-location.txt", wide_to_utf8(player_data.native()));
}

void copy_sample_file(std::string_view edition, std::wstring_view relative_path,
                      const std::filesystem::path& installation) {
    const std::filesystem::path target = installation / relative_path;
    std::filesystem::create_directories(target.parent_path());
    copy_over(sample_installation(edition) / relative_path, target);
}

void change_one_byte(const std::filesystem::path& file) {
    std::string bytes = read_file(file);
    if (bytes.empty()) {
        throw std::runtime_error("cannot change a byte of an empty file");
    }
    // The size stays the same, so only a check of the content can notice. In a file of 5 bytes,
    // index 2 changes, for example from 0x41 to 0x40; a second call restores it.
    bytes[bytes.size() / 2] ^= 0x01;
    write_file(file, bytes);
}

testing::AssertionResult passed(const process_result& result) {
    if (result.exit_code == 0 && result.standard_error.empty() && result.standard_output.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "exit code " << result.exit_code << ", standard error \""
                                       << result.standard_error << "\"";
}

testing::AssertionResult refused_with(const process_result& result, std::string_view sentence) {
    if (result.exit_code == fatal_error_exit_code && result.standard_error == sentence &&
        result.standard_output.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "exit code " << result.exit_code << ", standard error \"" << result.standard_error
           << "\", standard output \"" << result.standard_output << "\"; expected 65 and \""
           << sentence << "\"";
}

testing::AssertionResult ended_with(const process_result& result, const char* sentence) {
    // The null test has to come first, because a string_view must not be built from a null
    // pointer.
    return sentence == nullptr ? passed(result) : refused_with(result, sentence);
}

} // namespace zaro::test
