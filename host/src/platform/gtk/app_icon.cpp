#include "platform/gtk/app_icon.h"

#include <string_view>

#include "lib/page_files.h"

namespace korvane::gtk {
namespace {

// The page's icon, as the page build names it: the source name followed by a content hash.
constexpr std::string_view kIconPrefix = "/assets-build/korvane-icon-";
constexpr std::string_view kIconSuffix = ".png";

const char* icon_path() {
    for (const PageFile& file : page_files()) {
        std::string_view path = file.path ? file.path : "";
        if (path.starts_with(kIconPrefix) && path.ends_with(kIconSuffix)) return file.path;
    }
    return nullptr;
}

}  // namespace

GdkPixbuf* load_app_icon(int size) {
    const char* path = icon_path();
    if (!path) return nullptr;
    auto file = resolve_page_file(path, page_files());
    if (!file || file->path != path) return nullptr;

    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    bool written = gdk_pixbuf_loader_write(
        loader, reinterpret_cast<const guchar*>(file->body.data()), file->body.size(), nullptr);
    // Closed in every case (closing a loader that a failed write already closed is harmless).
    bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* picture = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    GdkPixbuf* scaled = picture ? gdk_pixbuf_scale_simple(picture, size, size, GDK_INTERP_BILINEAR) : nullptr;
    g_object_unref(loader);
    return scaled;
}

}  // namespace korvane::gtk
