#include "foundation/path_rules.h"

#include "foundation/user_error.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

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
        if (parent.size() == current.size() || parent.empty()) {
            return;
        }
        current.resize(parent.size());
    }
}

std::wstring comparable_form(const std::filesystem::path& path) {
    std::wstring text = made_absolute(path).lexically_normal().native();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    for (wchar_t& unit : text) {
        if (unit >= L'A' && unit <= L'Z') {
            unit = static_cast<wchar_t>(unit - L'A' + L'a');
        }
    }
    return text;
}

} // namespace

bool is_absolute_windows_path(const std::filesystem::path& path) {
    const std::wstring_view text = path.native();
    const std::size_t root_name = root_name_length(text);
    if (root_name == 0) {
        return false;
    }
    if (has_drive(text)) {
        return text.size() > 2 && is_separator(text[2]);
    }
    return true;
}

std::filesystem::path made_absolute(const std::filesystem::path& path) {
    return is_absolute_windows_path(path) ? path : std::filesystem::current_path() / path;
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
    if (!folder_text.empty() && folder_text.back() != L'\\') {
        folder_text.push_back(L'\\');
    }
    const std::wstring candidate_text = comparable_form(candidate) + L'\\';
    return candidate_text.starts_with(folder_text);
}

} // namespace zaro
