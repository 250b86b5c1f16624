#pragma once
// The program's picture, taken from the page's compiled-in files, so that it shows wherever the
// program runs from (the build tree has no installed icon theme entry).
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace korvane::gtk {

// The picture scaled to `size` × `size` pixels (a new reference), or null when the page's files
// hold no readable picture.
GdkPixbuf* load_app_icon(int size);

}  // namespace korvane::gtk
