#pragma once
// reading-places.json beside settings.json: where the reader left the book of each folder, so
// that it opens there the next time. The page says what a place is; the host keeps it as given.
// At most kMaxKeptFolders folders, the one read most recently first; the oldest go.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <nlohmann/json.hpp>

namespace korvane {

constexpr std::size_t kMaxKeptFolders = 100;
// A place is a few ids and a number; anything larger is not one the page made.
constexpr std::size_t kMaxPlaceBytes = 4096;

struct ReadingPlaces {
    std::filesystem::path path;  // <data folder>/reading-places.json
    std::mutex mutex;            // guards `folders`
    // {"folder": path, "place": the page's place}, the most recent first.
    nlohmann::json folders = nlohmann::json::array();
    // A file that could not be read nor moved aside: it is never written over.
    bool file_held = false;
};

// Reads the file; never fails. A file that cannot be used is moved aside (as the settings file
// is) and the places start empty; entries that are not a folder with its place are dropped.
void load_reading_places(ReadingPlaces& places, const std::filesystem::path& data_dir);

// The place kept for `folder`, or null.
nlohmann::json reading_place_of(ReadingPlaces& places, const std::string& folder);

// Keeps `place` for `folder` as the most recent and rewrites the file as a whole. False (and
// nothing kept) when the place is too large.
bool keep_reading_place(ReadingPlaces& places, const std::string& folder, const nlohmann::json& place);

}  // namespace korvane
