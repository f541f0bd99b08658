// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing screen: header, plot box, scale labels and grid, built afresh on every entry
// into drawing.
#pragma once

namespace keldrav {

void drawPlotFrame();

}  // namespace keldrav
