// The main job on a sample installation, played by the GUI driver: starts the edition's
// launcher, saves a screenshot of the Play / Mods window, presses Play and prints what the
// game runtime received and the launcher's exit code.
// Usage: play_sample_session EDITION SCREENSHOT.bmp REPORT.txt
#include "playmods/play_mods_control_ids.h"
#include "playmods/play_mods_window.h"
#include "session/version_chooser.h"
#include "support/gui_driver.h"
#include "support/process_runner.h"
#include "support/test_paths.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zaro::test;

// The window's pixels as the screen shows them, as a 24-bit BMP file.
bool save_screenshot(HWND window, const std::filesystem::path& file) {
    RECT area{};
    GetWindowRect(window, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
    const DWORD image_size = row * static_cast<DWORD>(height);
    BITMAPFILEHEADER header{
        0x4D42,
        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + image_size), 0, 0,
        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), image_size);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return static_cast<bool>(out);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: play_sample_session EDITION SCREENSHOT.bmp REPORT.txt\n", stderr);
        return 2;
    }
    // Per-monitor aware like the launcher, so that the window's size and pixels are read as
    // they are on the screen at every display scale.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::wstring edition_wide = argv[1];
    const std::string edition(edition_wide.begin(), edition_wide.end());
    const std::filesystem::path report = argv[3];
    std::error_code ignored;
    std::filesystem::remove(report, ignored);

    process_options options;
    options.environment[L"GAME_DOUBLE_REPORT"] = report.native();
    running_process launcher(sample_installation(edition) / launcher_name(edition), options);

    // The remastered-native build first asks for the version: take its default, Remaster.
    if (edition == "remastered-native") {
        if (const HWND chooser = gui::wait_for_window(launcher.id(), gui::dialog_class,
                                                      zaro::version_chooser_title)) {
            gui::press_child(chooser, zaro::version_button_remaster);
        }
    }
    const HWND window = gui::wait_for_window(launcher.id(), zaro::play_mods_window_class);
    if (window == nullptr) {
        std::fputs("the Play / Mods window did not open\n", stderr);
        const process_result result = launcher.wait();
        std::fwrite(result.standard_error.data(), 1, result.standard_error.size(), stderr);
        return 1;
    }
    Sleep(500); // let it paint before the screenshot
    if (!save_screenshot(window, argv[2])) {
        std::fputs("could not save the screenshot\n", stderr);
    }
    gui::press_child(window, zaro::play_command);
    const process_result result = launcher.wait();
    std::printf("launcher exit code: %lu\n", static_cast<unsigned long>(result.exit_code));
    if (!result.standard_error.empty()) {
        std::printf("launcher reported: %s\n", result.standard_error.c_str());
    }
    std::ifstream received(report, std::ios::binary);
    if (!received) {
        std::puts("the game runtime was not started");
        return 1;
    }
    std::printf("the game runtime received:\n%s\n",
                std::string(std::istreambuf_iterator<char>(received), {}).c_str());
    return static_cast<int>(result.exit_code);
}
