#pragma once
// The host's shared state: made once at start-up, borrowed by every command.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

#include "lib/book_pictures.h"
#include "settings/reading_places.h"

namespace korvane {

struct AppState {
    std::filesystem::path settings_path;  // <data folder>/settings.json, fixed at start-up
    std::mutex settings_mutex;            // guards `settings`
    nlohmann::json settings = nlohmann::json::object();  // members ordered by byte order of names
    // A settings file that could not be read and could not be moved aside either: saves leave
    // it alone and the settings last only until the program ends.
    bool settings_file_held = false;
    // What the page is told once at start-up about the settings file (see settings_store.h);
    // empty when there is nothing to tell.
    std::string settings_notice;
    // The folder of the book the page was last given (opened folder or manual), made absolute;
    // none before any book was read. The book-picture scheme serves pictures from it only.
    std::optional<std::filesystem::path> shown_folder;
    // The pictures of that book load: made anew (the folder opened again, nothing read yet)
    // each time a book is read.
    std::shared_ptr<BookPictures> pictures = std::make_shared<BookPictures>(std::nullopt);
    // Where the reader left each folder's book (reading-places.json beside the settings).
    ReadingPlaces reading_places;
};

}  // namespace korvane
