// SPDX-License-Identifier: GPL-2.0-or-later
// The save and load steps of the menu: the file name, the signal file through the file
// channel, and closing every channel.
#pragma once

#include <string>

#include "signal/sample_buffer.h"

namespace keldrav {

// Asks for a file name below the menu's answer and writes samples 21 to 319 to it.
void saveSignal(SampleBuffer& buffer, std::string& fileName);

// Clears the screen, asks for a file name and reads samples 21 to 319 from it.
void loadSignal(SampleBuffer& buffer, std::string& fileName);

}  // namespace keldrav
