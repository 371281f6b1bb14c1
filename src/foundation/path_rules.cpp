#include "foundation/path_rules.h"

#include "foundation/ascii_case.h"
#include "foundation/user_error.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zaro {
namespace {

bool is_separator(wchar_t unit) {
    return unit == L'\\' || unit == L'/';
}

bool is_ascii_letter(wchar_t unit) {
    return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

bool has_drive(std::wstring_view text) {
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == L':';
}

// A drive ("C:") or a network root: exactly two separators and a name ("\\server").
std::size_t root_name_length(std::wstring_view text) {
    if (has_drive(text)) {
        return 2;
    }
    // For "\\server\share" the result is 8, the length of "\\server". A third leading separator
    // means there is no network root, and the result is 0.
    if (text.size() >= 3 && is_separator(text[0]) && is_separator(text[1]) &&
        !is_separator(text[2])) {
        std::size_t end = 2;
        while (end < text.size() && !is_separator(text[end])) {
            ++end;
        }
        return end;
    }
    return 0;
}

// The names between separators; a run of separators counts as one.
std::vector<std::wstring_view> elements_of(std::wstring_view text) {
    std::vector<std::wstring_view> elements;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && !is_separator(text[end])) {
            ++end;
        }
        if (end > at) {
            elements.push_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return elements;
}

// Drive letters name one drive in either letter case.
bool same_drive(std::wstring_view drive, std::wstring_view other_root_name) {
    return other_root_name.size() == 2 && has_drive(other_root_name) &&
           ascii_lower(drive[0]) == ascii_lower(other_root_name[0]);
}

// Counts the separators after the root name too: "C:\games" gives 3, and "\games", which has no
// root name, gives 1.
std::size_t root_length(std::wstring_view text) {
    std::size_t end = root_name_length(text);
    while (end < text.size() && is_separator(text[end])) {
        ++end;
    }
    return end;
}

// The path without its last element and the separators before it; a root is its own parent.
std::wstring_view parent_of(std::wstring_view text) {
    const std::size_t root = root_length(text);
    if (text.size() <= root) {
        return text;
    }
    std::size_t end = text.size();
    // "C:\a\" becomes "C:\a" here, so a trailing separator costs the climb one extra step on the
    // same folder.
    if (is_separator(text[end - 1])) {
        // The last element is empty: only the final separators go.
        while (end > root && is_separator(text[end - 1])) {
            --end;
        }
        return text.substr(0, end);
    }
    while (end > root && !is_separator(text[end - 1])) {
        --end;
    }
    while (end > root && is_separator(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

// Climbs from the path itself to its root, for example "C:\a\b", "C:\a", "C:\", and raises at the
// first reparse point. Elements whose attributes cannot be read, such as a file not created yet,
// pass.
void require_absolute_unlinked(const std::filesystem::path& path, const char* not_absolute,
                               const char* linked) {
    if (!is_absolute_windows_path(path)) {
        throw user_error(not_absolute);
    }
    std::wstring current = path.native();
    for (;;) {
        const DWORD attributes = GetFileAttributesW(current.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            throw user_error(linked);
        }
        const std::wstring_view parent = parent_of(current);
        // A parent is always a leading part of the current text, so equal lengths mean that the
        // root has been reached.
        if (parent.size() == current.size() || parent.empty()) {
            return;
        }
        current.resize(parent.size());
    }
}

// The path that a device-namespace prefix stands before: \\?\C:\x is C:\x and
// \\?\UNC\server\share is \\server\share (\\.\ alike), so containment sees the drive.
std::wstring without_device_prefix(std::wstring text) {
    const bool device = text.size() >= 4 && is_separator(text[0]) && is_separator(text[1]) &&
                        (text[2] == L'?' || text[2] == L'.') && is_separator(text[3]);
    if (!device) {
        return text;
    }
    const std::wstring_view rest = std::wstring_view(text).substr(4);
    if (has_drive(rest)) {
        return std::wstring(rest);
    }
    if (starts_with_ignoring_ascii_case(rest, L"UNC") && rest.size() >= 4 &&
        is_separator(rest[3])) {
        return L"\\\\" + std::wstring(rest.substr(4));
    }
    return text;
}

std::wstring comparable_form(const std::filesystem::path& path) {
    std::wstring text =
        lexically_normal_path(without_device_prefix(made_absolute(path).native())).native();
    std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
    return text;
}

} // namespace

bool is_absolute_windows_path(const std::filesystem::path& path) {
    const std::wstring_view text = path.native();
    const std::size_t root_name = root_name_length(text);
    if (root_name == 0) {
        return false;
    }
    // "C:games" depends on the current folder of drive C, so a drive counts only with a separator
    // after it.
    if (has_drive(text)) {
        return text.size() > 2 && is_separator(text[2]);
    }
    return true;
}

std::filesystem::path parent_by_root_rule(const std::filesystem::path& path) {
    return std::filesystem::path(std::wstring(parent_of(path.native())));
}

std::filesystem::path made_absolute(const std::filesystem::path& path,
                                    const std::filesystem::path& current_directory) {
    if (is_absolute_windows_path(path)) {
        return path;
    }
    const std::wstring_view text = path.native();
    const std::wstring_view current = current_directory.native();
    const std::wstring_view current_root_name = current.substr(0, root_name_length(current));
    const std::size_t drive = root_name_length(text); // only a drive: a network root is absolute
    if (drive != 0 && !same_drive(text.substr(0, drive), current_root_name)) {
        return path; // another drive's relative path: the join keeps it as it is
    }
    const std::wstring_view rest = text.substr(drive);
    if (rest.empty()) {
        return current_directory;
    }
    if (is_separator(rest.front())) {
        return std::wstring(current_root_name) + std::wstring(rest);
    }
    std::wstring joined(current);
    const bool bare_drive = joined.size() == 2 && has_drive(joined);
    if (!joined.empty() && !is_separator(joined.back()) && !bare_drive) {
        joined.push_back(L'\\');
    }
    return joined + std::wstring(rest);
}

std::filesystem::path made_absolute(const std::filesystem::path& path) {
    return made_absolute(path, std::filesystem::current_path());
}

std::filesystem::path lexically_normal_path(const std::filesystem::path& path) {
    const std::wstring_view text = path.native();
    if (text.empty()) {
        return path;
    }
    const std::size_t root_name = root_name_length(text);
    const std::size_t root = root_length(text);
    std::wstring normal(text.substr(0, root_name));
    std::replace(normal.begin(), normal.end(), L'/', L'\\');
    const bool root_directory = root > root_name;
    if (root_directory) {
        normal.push_back(L'\\');
    }

    const std::vector<std::wstring_view> given = elements_of(text.substr(root));
    bool final_separator = text.size() > root && is_separator(text.back());
    std::vector<std::wstring_view> elements;
    for (std::size_t index = 0; index < given.size(); ++index) {
        const std::wstring_view element = given[index];
        const bool last = index + 1 == given.size();
        if (element == L".") {
            final_separator = final_separator || last; // "a\." is "a\"
        } else if (element == L"..") {
            if (!elements.empty() && elements.back() != L"..") {
                elements.pop_back();
                final_separator = final_separator || last; // "a\b\.." is "a\"
            } else if (!root_directory) {
                elements.push_back(element);
            }
        } else {
            elements.push_back(element);
        }
    }
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (index != 0) {
            normal.push_back(L'\\');
        }
        normal += elements[index];
    }
    if (!elements.empty() && final_separator && elements.back() != L"..") {
        normal.push_back(L'\\');
    }
    if (normal.empty()) {
        normal = L".";
    }
    return normal;
}

std::filesystem::path absolute_normal_path(const std::filesystem::path& path) {
    return lexically_normal_path(made_absolute(path));
}

std::filesystem::path joined_with_backslashes(const std::filesystem::path& folder,
                                              const std::filesystem::path& relative) {
    std::wstring joined = folder.native();
    for (const std::wstring_view element : elements_of(relative.native())) {
        if (!joined.empty() && !is_separator(joined.back())) {
            joined.push_back(L'\\');
        }
        joined.append(element);
    }
    return joined;
}

void require_absolute_unlinked_path(const std::filesystem::path& path) {
    require_absolute_unlinked(path, absolute_folder_required_error, linked_folder_error);
}

void require_absolute_unlinked_update_folder(const std::filesystem::path& path) {
    require_absolute_unlinked(path, absolute_update_folder_required_error,
                              linked_update_folder_error);
}

std::vector<std::filesystem::path> path_chain_below_root(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> chain;
    std::wstring current = path.native();
    while (current.size() > root_length(current)) {
        if (!is_separator(current.back())) {
            chain.emplace_back(current);
        }
        current.resize(parent_of(current).size());
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool path_is_same_or_inside(const std::filesystem::path& candidate,
                            const std::filesystem::path& folder) {
    std::wstring folder_text = comparable_form(folder);
    // Both texts end in a separator before they are compared, so "c:\games2\" is not taken as
    // inside "c:\games\", while a folder still counts as inside itself. A drive root such as "c:\"
    // already ends in one and gets no second.
    if (!folder_text.empty() && folder_text.back() != L'\\') {
        folder_text.push_back(L'\\');
    }
    const std::wstring candidate_text = comparable_form(candidate) + L'\\';
    return candidate_text.starts_with(folder_text);
}

} // namespace zaro
