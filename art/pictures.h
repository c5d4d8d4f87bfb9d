#pragma once
// Renders the frames of one catalog entry.
#include "art/catalog.h"

#include <QImage>
#include <vector>

namespace zunt::art {

// The frames of the list, each entry.width x entry.height; empty when the
// generator has no drawing for that name.
std::vector<QImage> RenderList(const ListSpec& entry);

} // namespace zunt::art
