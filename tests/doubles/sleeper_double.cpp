// A program that only runs, built under several names for the process scan: it sleeps for
// the milliseconds given as its argument, or until it is ended.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    Sleep(argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : INFINITE);
    return 0;
}
