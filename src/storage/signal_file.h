// SPDX-License-Identifier: GPL-2.0-or-later
// The signal file: samples 21 to 319 as 299 records in the number text form, each followed
// by a comma, on one unterminated line; and the reader that cuts items and parses them.
#pragma once

#include "console/number_text.h"
#include "signal/sample_buffer.h"
#include "storage/byte_stream.h"

namespace keldrav {

// Writes formatNumber of each sample 21 to 319 followed by ",", and nothing else.
void writeSignalFile(ByteSink& out, const SampleBuffer& buffer);

// Cuts the next number item of the source and feeds its bytes to the parser one at a time,
// so that an item of any length is never held whole. Ends the program with error 62 when the
// data end before the item begins.
void readNumberItem(ByteSource& in, NumberParser& parser);

// Reads 299 items into samples 21 to 319, storing each as soon as it is read; the source is
// read no further than the 299th item.
void readSignalFile(ByteSource& in, SampleBuffer& buffer);

}  // namespace keldrav
