#pragma once
// Renders the frames of one catalog entry.
#include "art/catalog.h"

#include <QImage>
#include <vector>

namespace zunt::art {

// The frames of the list, each spec.width x spec.height; empty when the
// generator has no drawing for that name.
std::vector<QImage> RenderList(const ListSpec& spec);

} // namespace zunt::art
