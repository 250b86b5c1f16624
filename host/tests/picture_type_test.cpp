/*
 * Checks the rule that decides whether a file is shown as a picture and as which type. The name
 * and the first bytes must both pass: the extension has to be a picture's, and then the bytes
 * alone choose the type. The constants and small builders above the tests hold just enough of each
 * format's header to be recognised. SVG has no fixed leading bytes, so it has a test of its own
 * for the markup that may come before its root element.
 */
#include <gtest/gtest.h>

#include "lib/picture_type.h"

namespace korvane {
namespace {

using namespace std::string_literals;

// The s suffix matters for these samples: it keeps the length of the literal, while building a
// string from a plain char pointer would stop at the first zero byte.
const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
const std::string kJpeg = "\xff\xd8\xff\xe0\0\x10JFIF\0"s;
const std::string kGif = "GIF89a\x01\0\x01\0"s;
const std::string kWebp = "RIFF\x1a\0\0\0WEBPVP8L"s;
// A "ftyp" box of 24 bytes: major brand, minor version, two compatible brands.
std::string ftyp(const std::string& major, const std::string& compatible) {
    // The literal is split after \x18 because "f" is a hex digit and would otherwise be read as
    // part of the escape. 0x18 is 24: four bytes each for size, "ftyp", major brand and minor
    // version, then eight for the two compatible brands.
    return "\0\0\0\x18" "ftyp"s + major + "\0\0\0\0"s + compatible;
}
// header_size lands at offset 14, after "BM" and twelve zeros, and the three zeros after it
// complete a little-endian 32-bit number. The value has to fit a char, which 124 still does.
std::string bmp(char header_size) { return "BM"s + std::string(12, '\0') + header_size + "\0\0\0"s; }
// Two reserved bytes, type 1 and an image count of 1, each little-endian, then room for one
// 16-byte directory entry. The failing sample in the table differs only in its count of 0.
const std::string kIco = "\0\0\1\0\1\0"s + std::string(16, '\0');

TEST(PictureType, JudgesByExtensionAndFirstBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;  // nullptr: not a picture
    };
    // For AVIF a compatible brand is enough: "mif1" with "avis" among the compatible brands
    // passes, while "heic" with "mif1heic" names no AVIF brand. The overlong box claims 0x40, or
    // 64, bytes, but the sample holds only 20. A name such as ".png" is all leading dot and counts
    // as having no extension.
    const Case cases[] = {
        {"a.png", kPng, "image/png"},
        {"a.PNG", kPng, "image/png"},
        {"a.apng", kPng, "image/png"},
        {"a.jpg", kJpeg, "image/jpeg"},
        {"a.JPEG", kJpeg, "image/jpeg"},
        {"a.gif", kGif, "image/gif"},
        {"a.gif", "GIF87a\x01\0"s, "image/gif"},
        {"a.webp", kWebp, "image/webp"},
        {"a.avif", ftyp("avif", "mif1miaf"), "image/avif"},
        {"a.avif", ftyp("mif1", "miafavis"), "image/avif"},
        {"a.bmp", bmp(40), "image/bmp"},
        {"a.bmp", bmp(124), "image/bmp"},
        {"a.ico", kIco, "image/x-icon"},
        // A picture saved under another picture extension shows as what its bytes are.
        {"photo.png", kJpeg, "image/jpeg"},
        {"icon.svg", kPng, "image/png"},
        // Picture bytes under a name that is not a picture's.
        {"photo.txt", kPng, nullptr},
        {"photo", kPng, nullptr},
        {"photo.md", kJpeg, nullptr},
        {".png", kPng, nullptr},
        {"photo.png.txt", kPng, nullptr},
        // A picture's name over bytes that are not a picture's.
        {"fake.png", "just some text", nullptr},
        {"fake.png", "", nullptr},
        {"fake.jpg", "\xff\xd8", nullptr},
        {"fake.webp", "RIFF\x1a\0\0\0WAVEfmt "s, nullptr},
        {"fake.avif", ftyp("heic", "mif1heic"), nullptr},
        {"fake.avif", "\0\0\0\x40" "ftypavif"s + std::string(8, '\0'), nullptr},  // box longer than the file
        {"fake.bmp", bmp(41), nullptr},
        {"fake.bmp", "BM"s, nullptr},
        {"fake.ico", "\0\0\1\0\0\0"s + std::string(16, '\0'), nullptr},  // no images
        // SVG markup only counts under the .svg extension.
        {"diagram.png", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
        {"diagram.xml", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
    };
    for (const Case& c : cases) {
        const auto type = picture_type(c.name, c.bytes);
        // The samples hold zero and control bytes, so failures print them through PrintToString,
        // which escapes them.
        if (c.type == nullptr)
            EXPECT_EQ(type, std::nullopt) << c.name << " " << testing::PrintToString(c.bytes);
        else
            EXPECT_EQ(type, std::optional<std::string>(c.type)) << c.name << " " << testing::PrintToString(c.bytes);
    }
}

TEST(PictureType, SvgMustOpenWithAnSvgElement) {
    struct Case {
        std::string text;
        bool svg;
    };
    // A byte order mark, blanks, an XML declaration, comments and a DOCTYPE may come first, but
    // each must be closed. A ">" inside a comment or inside the DOCTYPE's square brackets does not
    // end it. The element name is case-sensitive and must be followed by a blank, "/" or ">", so
    // "<svgx>" and a bare "<svg" both fail.
    const Case cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", true},
        {"<svg>", true},
        {"<svg/>", true},
        {"\n\t <svg\nwidth=\"1\">", true},
        {"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>", true},
        {"<?xml version=\"1.0\"?><!-- Created with an editor -->\n<!-- a > b --><svg>", true},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg>",
         true},
        {"<!DOCTYPE svg [ <!ENTITY ns \"http://www.w3.org/2000/svg\"> ]>\n<svg>", true},
        {"", false},
        {"<svg", false},
        {"<svgx>", false},
        {"<SVG>", false},
        {"<html><svg></svg></html>", false},
        {"text <svg>", false},
        {"<!-- never closed <svg>", false},
        {"<?xml version=\"1.0\"<svg>", false},
        {"<!DOCTYPE svg [ <svg>", false},
    };
    for (const Case& c : cases) {
        const auto type = picture_type("a.svg", c.text);
        EXPECT_EQ(type, c.svg ? std::optional<std::string>("image/svg+xml") : std::nullopt)
            << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace korvane
