// Stands in for the game runtime "ZaroWindowsRT64.exe".
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int, wchar_t**) {
    std::puts("game runtime double: started");
    wchar_t code[32] = {};
    if (GetEnvironmentVariableW(L"GAME_DOUBLE_EXIT_CODE", code, 32) > 0) {
        return static_cast<int>(std::wcstoul(code, nullptr, 0));
    }
    return 0;
}
