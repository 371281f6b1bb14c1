#pragma once

// What the doubles share: they link nothing of the launcher, so its conversions are not at hand.
#include <nlohmann/json.hpp>

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

namespace zaro::doubles {

inline std::string utf8(std::wstring_view wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

inline std::optional<std::wstring> environment_variable(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), 32768);
    if (length == 0 || length >= 32768) {
        return std::nullopt;
    }
    value.resize(length);
    return value;
}

// The process's command line as the system splits it.
inline nlohmann::json arguments() {
    nlohmann::json list = nlohmann::json::array();
    int count = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int index = 0; index < count; ++index) {
            list.push_back(utf8(argv[index]));
        }
        LocalFree(argv);
    }
    return list;
}

} // namespace zaro::doubles
