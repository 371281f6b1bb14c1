#include "session/player_data_checks.h"

#include "foundation/bounded_file_reading.h"
#include "foundation/path_rules.h"
#include "foundation/user_error.h"
#include "startup/process_state.h"

#include <filesystem>
#include <string>

namespace zaro {
namespace {

bool is_blank(char unit) {
    // The carriage return counts as blank, so in a file with CRLF line ends the last token is "1"
    // and not "1" plus a stray character.
    return unit == ' ' || unit == '\t' || unit == '\v' || unit == '\f' || unit == '\r';
}

// The throwing status query: anything other than "nothing there" passes its error on.
bool is_present(const std::filesystem::path& file) {
    return std::filesystem::exists(std::filesystem::status(file));
}

} // namespace

bool is_valid_input_config_header(std::string_view content) {
    while (true) {
        const std::size_t line_end = content.find('\n');
        // Without a further newline line_end is npos, and substr then takes all the remaining
        // text; the same holds below for a line without "#".
        std::string_view line = content.substr(0, line_end);
        line = line.substr(0, line.find('#'));

        std::string_view tokens[3];
        std::size_t count = 0;
        std::size_t position = 0;
        // Up to three tokens are collected although two are wanted: the third only proves that
        // there is too much, so "zaro-input 1 x" ends with count 3 and fails.
        while (count < 3) {
            while (position < line.size() && is_blank(line[position])) {
                ++position;
            }
            if (position == line.size()) {
                break;
            }
            const std::size_t start = position;
            while (position < line.size() && !is_blank(line[position])) {
                ++position;
            }
            tokens[count++] = line.substr(start, position - start);
        }
        // The first line with a token decides and later lines are not read. For "# pad", then
        // "zaro-input 1 # x", the first line is cut to nothing and skipped, and the second yields
        // two tokens and passes.
        if (count > 0) {
            return count == 2 && tokens[0] == "zaro-input" && tokens[1] == "1";
        }
        if (line_end == std::string_view::npos) {
            return false;
        }
        content.remove_prefix(line_end + 1);
    }
}

void check_controller_pak() {
    const std::filesystem::path file = player_data_folder / controller_pak_file_name;
    if (!is_present(file)) {
        return;
    }
    if (read_file_bytes_limited(file, controller_pak_size).size() != controller_pak_size) {
        throw user_error(controller_pak_size_error);
    }
}

void check_input_config_header() {
    const std::filesystem::path file = player_data_folder / input_config_file_name;
    if (!is_present(file)) {
        return;
    }
    const auto content =
        read_whole_file_limited<std::string>(file, input_config_max_bytes, required_file_errors);
    if (!is_valid_input_config_header(content)) {
        throw user_error(input_config_unsupported_error);
    }
}

void check_player_data_present() {
    if (!is_present(player_data_folder / controller_pak_file_name) ||
        !is_present(player_data_folder / input_config_file_name)) {
        throw user_error(player_data_missing_error);
    }
}

void check_player_data() {
    require_absolute_unlinked_path(player_data_folder);
    check_controller_pak();
    check_input_config_header();
    check_player_data_present();
}

} // namespace zaro
