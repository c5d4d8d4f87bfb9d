// SPDX-License-Identifier: MIT
#pragma once
// Renders the frames of one catalog entry.
#include "art/catalog.h"

#include <QImage>
#include <QString>
#include <vector>

namespace zunt::art {

// The frames of the list, each entry.width x entry.height; empty when the
// generator has no drawing for that name. captions, when given, gets the
// lettering of each frame ("New Game", "letter A"; empty for a frame without).
std::vector<QImage> RenderList(const ListSpec& entry, std::vector<QString>* captions = nullptr);

} // namespace zunt::art
