/*
 * Keeps a list of folders and their reading places in memory and mirrors it to disk. Loading fills
 * the list from the file and decides whether that file may be written later; lookups scan the
 * list, and each accepted place rebuilds it with the new entry in front and then saves it. All
 * three functions hold the same mutex for their work on the list, so a save writes a consistent
 * state.
 */
#include "settings/reading_places.h"

#include <ctime>
#include <system_error>

#include "lib/json_text.h"
#include "settings/json_file.h"
#include "settings/kept_file.h"

namespace korvane {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFileName = "reading-places.json";
constexpr std::uint64_t kMaxFileBytes = 4 * 1024 * 1024;

// The key checks come first because `[]` on a const object must not be used with a missing key.
// The place itself may be any JSON value.
bool is_entry(const nlohmann::json& entry) {
    return entry.is_object() && entry.contains("folder") && entry["folder"].is_string() && entry.contains("place");
}

}  // namespace

void load_reading_places(ReadingPlaces& places, const fs::path& data_dir) {
    std::lock_guard lock(places.mutex);
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    places.path = data_dir / kFileName;
    // Reset before the read, so that every early return below leaves a valid empty list.
    places.folders = nlohmann::json::array();
    places.file_held = false;
    remove_stale_temporary_files(data_dir, kFileName);

    std::string text;
    const ReadOutcome outcome = read_json_file_text(places.path, kMaxFileBytes, text);
    if (outcome == ReadOutcome::missing) return;
    if (outcome == ReadOutcome::not_regular) {
        places.file_held = true;
        return;
    }
    if (outcome == ReadOutcome::read) {
        auto file = json_object_from_text(text);
        if (file && file->contains("folders") && (*file)["folders"].is_array()) {
            for (auto& entry : (*file)["folders"]) {
                // File order is most recent first, so the entries beyond the limit are the oldest.
                if (is_entry(entry) && places.folders.size() < kMaxKeptFolders) places.folders.push_back(std::move(entry));
            }
            return;
        }
    }
    // Reached for an unreadable file, for text that is not a JSON object and for an object without
    // a "folders" array. Once the file has been renamed its name is free, and saving can go on.
    places.file_held = !keep_aside(places.path, std::time(nullptr));
}

nlohmann::json reading_place_of(ReadingPlaces& places, const std::string& folder) {
    std::lock_guard lock(places.mutex);
    for (const auto& entry : places.folders) {
        if (entry["folder"] == folder) return entry["place"];
    }
    return nullptr;
}

bool keep_reading_place(ReadingPlaces& places, const std::string& folder, const nlohmann::json& place) {
    // The limit applies to the compact text in bytes, not to the indented form that is saved.
    if (compact_json(place).size() > kMaxPlaceBytes) return false;
    std::lock_guard lock(places.mutex);
    nlohmann::json folders = nlohmann::json::array();
    folders.push_back({{"folder", folder}, {"place", place}});
    for (auto& entry : places.folders) {
        // Skipping the old entry of this folder keeps folders unique. The new entry counts towards
        // the limit: with 100 others stored, the first 99 stay and the last is dropped.
        if (entry["folder"] != folder && folders.size() < kMaxKeptFolders) folders.push_back(std::move(entry));
    }
    places.folders = std::move(folders);
    // With a held file, or before loading has set a path, the place lives in memory only and the
    // result is still true.
    if (!places.file_held && !places.path.empty())
        write_file_atomically(places.path, indented_json(nlohmann::json{{"folders", places.folders}}, 2));
    return true;
}

}  // namespace korvane
