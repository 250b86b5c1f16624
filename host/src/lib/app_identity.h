#pragma once
// Fixed at build time (see CMakeLists.txt).
namespace korvane {
inline constexpr const char* kProductName = "Korvane";
inline constexpr const char* kVersion = KORVANE_VERSION;
inline constexpr const char* kWindowTitle = "Korvane — RE Divozu";
inline constexpr const char* kDescription = "Korvane — MD ファイルビューワー";
inline constexpr const char* kDefaultUpdateBaseUrl = KORVANE_UPDATE_BASE_URL;
// The page's dark background (theme.css --kv-bg): the window and the web view show it before
// the page paints, so that nothing flashes light.
inline constexpr const char* kDarkBackground = "#212121";
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 720;
inline constexpr int kWindowMinHeight = 500;
}  // namespace korvane
