#include "startup/launch_options.h"

#include "foundation/path_rules.h"
#include "foundation/user_error.h"
#include "startup/process_state.h"

#include <filesystem>
#include <string_view>

namespace zaro {

void parse_launch_options(int argc, const wchar_t* const* argv, launch_options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::wstring_view option = argv[index];
        const bool takes_value = option == L"--edition" || option == L"--rom" ||
                                 option == L"--directory" || option == L"--data-dir";
        if (takes_value) {
            if (index + 1 >= argc) {
                throw user_error(unknown_launch_option_error);
            }
            const std::wstring_view value = argv[++index];
            if (option == L"--edition") {
                if (value == L"original") {
                    edition_choice = edition_original;
                } else if (value == L"remaster") {
                    edition_choice = edition_remastered;
                } else {
                    throw user_error(choose_edition_error);
                }
            } else if (option == L"--rom") {
                absolute_normal_path(value); // accepted and resolved like every path; unused
            } else if (option == L"--directory") {
                application_folder = absolute_normal_path(value);
            } else {
                player_data_folder = absolute_normal_path(value);
                options.data_dir_given = true;
            }
        } else if (option == L"--install") {
            unattended = true;
        } else if (option == L"--preflight") {
            unattended = true;
            options.preflight = true;
        } else if (option == L"--no-shortcut") {
            // accepted; no effect
        } else if (option == L"--verify-application") {
            unattended = true;
            options.verify_application = true;
        } else if (option == L"--verify-rollback-helper") {
            unattended = true;
            options.verify_rollback_helper = true;
        } else {
            throw user_error(unknown_launch_option_error);
        }
    }
}

} // namespace zaro
