/*
 * Checks the store that remembers, for each book folder, where reading stopped. Places pairs a
 * temporary data folder with the loaded state; a test calls load() first, then keeps places, and
 * looks both at the state in memory and at the file written from it. Each accepted keep rewrites
 * the file, with the latest folder at the front. The later tests cover the limit on folders,
 * whole-file replacement, and input that is damaged or too large.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "settings/reading_places.h"
#include "test_support.h"

namespace korvane {
namespace {

using nlohmann::json;
using test::read_file;
using test::TempDir;
using test::write_file;

struct Places {
    TempDir dir;
    ReadingPlaces places;
    fs::path data() const { return dir / "zuz.eravevu.vudozoz"; }
    fs::path file() const { return data() / "reading-places.json"; }
    // The data folder need not exist yet: several tests load before anything has created it and
    // start with no places.
    void load() { load_reading_places(places, data()); }
    std::vector<std::string> folders_in_file() const {
        std::vector<std::string> names;
        // Parses the file on disk instead of looking at places, so the check covers what was
        // really written, including its order.
        const json written = json::parse(read_file(file()));
        for (const auto& entry : written["folders"]) names.push_back(entry["folder"]);
        return names;
    }
    std::vector<std::string> files_in_data() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data())) names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, and the tests compare by position.
        std::sort(names.begin(), names.end());
        return names;
    }
};

json place(const std::string& id, int offset) { return {{"id", id}, {"offset", offset}}; }

TEST(ReadingPlaces, KeptAcrossStartsMostRecentFirstOnePerFolder) {
    Places p;
    p.load();
    // A folder without a kept place gives a JSON null.
    EXPECT_EQ(reading_place_of(p.places, "/b/one"), nullptr);
    ASSERT_TRUE(keep_reading_place(p.places, "/b/one", place("one--intro", 40)));
    keep_reading_place(p.places, "/b/本", place("本--第2章", 0));
    // The second keep for this folder replaces its entry and moves it to the front, so the file
    // lists two folders after three keeps.
    keep_reading_place(p.places, "/b/one", place("one--later", 12));
    EXPECT_EQ(p.folders_in_file(), (std::vector<std::string>{"/b/one", "/b/本"}));

    // Stands for a new start of the program: only the file is carried over, into a fresh folder.
    // copy_file does not create parent folders, hence the line before it.
    Places again;
    fs::create_directories(again.data());
    fs::copy_file(p.file(), again.file());
    again.load();
    EXPECT_EQ(reading_place_of(again.places, "/b/one"), place("one--later", 12));
    EXPECT_EQ(reading_place_of(again.places, "/b/本"), place("本--第2章", 0));
    EXPECT_EQ(reading_place_of(again.places, "/b/other"), nullptr);
}

TEST(ReadingPlaces, KeepsTheHundredMostRecentFolders) {
    Places p;
    p.load();
    // 105 folders go in, /f0 to /f104. The five oldest, /f0 to /f4, fall out, which leaves /f104
    // at the front and /f5 at the back.
    for (int i = 0; i < 105; ++i) keep_reading_place(p.places, "/f" + std::to_string(i), place("x", i));
    const std::vector<std::string> kept = p.folders_in_file();
    ASSERT_EQ(kept.size(), kMaxKeptFolders);
    EXPECT_EQ(kept.front(), "/f104");
    EXPECT_EQ(kept.back(), "/f5");
    EXPECT_EQ(reading_place_of(p.places, "/f4"), nullptr);
    // Reading an old folder again brings it to the front; the oldest then goes.
    keep_reading_place(p.places, "/f5", place("x", 0));
    EXPECT_EQ(p.folders_in_file().front(), "/f5");
    // /f5 was still in the list, so moving it adds no entry and the count stays at the limit.
    EXPECT_EQ(p.folders_in_file().size(), kMaxKeptFolders);
}

// The file is replaced as a whole: a second name of the old file still holds the old text, and
// no temporary file is left.
TEST(ReadingPlaces, WrittenAtomically) {
    Places p;
    p.load();
    keep_reading_place(p.places, "/a", place("a", 1));
    const std::string before = read_file(p.file());
    // A hard link names the same file data, so writing into the existing file would change the
    // text seen under this name too.
    fs::create_hard_link(p.file(), p.data() / "old-name");
    keep_reading_place(p.places, "/b", place("b", 2));
    EXPECT_EQ(read_file(p.data() / "old-name"), before);
    EXPECT_NE(read_file(p.file()), before);
    EXPECT_EQ(p.files_in_data(), (std::vector<std::string>{"old-name", "reading-places.json"}));
}

// A file the program cannot use is moved aside, never lost; the places start empty and the next
// keep writes a new file beside it.
TEST(ReadingPlaces, AnUnusableFileIsKeptAsideAndIgnored) {
    // In turn: JSON cut short, a top level that is not an object, "folders" that is not an array,
    // bytes that are not valid UTF-8, and an empty file.
    for (const std::string damaged : {std::string("{\"folders\": "), std::string("[1]"), std::string("{\"folders\": 3}"),
                                      std::string("\xFF\xFE"), std::string()}) {
        Places p;
        fs::create_directories(p.data());
        write_file(p.file(), damaged);
        p.load();
        EXPECT_EQ(p.places.folders, json::array()) << damaged;
        keep_reading_place(p.places, "/a", place("a", 1));
        const std::vector<std::string> files = p.files_in_data();
        ASSERT_EQ(files.size(), 2u) << damaged;
        // The name set aside begins with the whole of "reading-places.json", so it sorts after it
        // and is always at index 1. The count asserted above keeps this index in range.
        EXPECT_TRUE(files[1].starts_with("reading-places.json.unreadable-")) << files[1];
        EXPECT_EQ(read_file(p.data() / files[1]), damaged);
        EXPECT_EQ(p.folders_in_file(), std::vector<std::string>{"/a"});
    }
}

TEST(ReadingPlaces, BadEntriesAreDroppedAndLargePlacesRefused) {
    Places p;
    fs::create_directories(p.data());
    write_file(p.file(), R"({"folders": [1, {"folder": 2, "place": null}, {"folder": "/ok", "place": {"id": "a"}}, {"folder": "/no place"}]})");
    p.load();
    // One bad entry does not make the file unusable: a non-object, a folder that is not a string
    // and an entry without a place are each dropped. The place that stays has no offset, so its
    // inner keys are not checked here.
    EXPECT_EQ(p.places.folders, json::parse(R"([{"folder": "/ok", "place": {"id": "a"}}])"));
    // The id alone fills kMaxPlaceBytes, so the place with its keys and quotes must be over the
    // limit. A refused keep returns false and leaves no entry behind.
    EXPECT_FALSE(keep_reading_place(p.places, "/big", place(std::string(kMaxPlaceBytes, 'x'), 0)));
    EXPECT_EQ(reading_place_of(p.places, "/big"), nullptr);
}

}  // namespace
}  // namespace korvane
