// SPDX-License-Identifier: GPL-2.0-or-later
// The host's rules that the page's script asks for rather than keeping copies of them: the
// port's samples (their rate, a WAV file's header, their level at a volume), the names the
// load screen finds a file by, and what an exit status means.
#pragma once

#include <cstdint>

extern "C" {

// The port bytes' sample rate.
unsigned keldrav_sample_rate();
// The header of a WAV file of that many port bytes.
const std::uint8_t* keldrav_wav_header(std::uint32_t bytes);
// The sample each of the 256 port bytes plays at volume percent.
const std::uint8_t* keldrav_sample_levels(unsigned volume);
// Why the load screen never finds a file of this name (UTF-8), as the rest of a sentence that
// starts with the name; "" when it does.
const char* keldrav_name_problem(const char* name);
// The file of the drive's directory that the load screen finds by this name, ignoring case as
// it does; "" when none does.
const char* keldrav_drive_entry(const char* directory, const char* name);
// The end of a run with this exit status, in a sentence for the page.
const char* keldrav_end_sentence(int status);
}
