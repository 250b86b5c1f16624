#pragma once
// The host's shared state: made once at start-up, borrowed by every command.
#include <filesystem>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>

namespace korvane {

struct AppState {
    std::filesystem::path settings_path;  // <data folder>/settings.json, fixed at start-up
    std::mutex settings_mutex;            // guards `settings`
    nlohmann::json settings = nlohmann::json::object();  // members ordered by byte order of names
    // The folder of the book the page was last given (opened folder or manual), made absolute;
    // none before any book was read. The book-picture scheme serves pictures from it only.
    std::optional<std::filesystem::path> shown_folder;
};

}  // namespace korvane
