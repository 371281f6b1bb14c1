// Stands in for the update helper "Quillon.exe".
#include <windows.h>

int wmain(int, wchar_t**) {
    return 0;
}
