#pragma once
// The action glyphs of the add-on pages, drawn in code: image 0 block, 1 unblock, 2 remove.

#include <QIcon>
#include <QList>

namespace glyphs {
constexpr int Block = 0;
constexpr int Unblock = 1;
constexpr int Remove = 2;

// The three glyphs in image-list order, 16 x 16.
QList<QIcon> actionImages();
}  // namespace glyphs
