// The page around the program: what it asks for (a key script, where standard output goes),
// what it is told (snapshots, bells, the end), and the browser's turn to run between the
// program's steps. The other side is page.js.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace keldrav::page {

// The key script of the page's ?keys= address, fetched before the start; nothing without one.
std::optional<std::string> keyScript();
// Whether standard output is the page's screen; with ?stdout=page it is a text box of its own.
bool stdoutIsScreen();
// Whether drive C: is kept in the browser's storage (and so needs saving there after a change).
bool drivePersists();

// Adds <pre class="snapshot" data-name="NAME"> holding the text.
void addSnapshot(const std::string& name, const std::string& text);
// Rings the page's bell.
void bell();
// Tells the page that the program has ended with this status.
void ended(int status);
// Tells the page that the key script cannot be used, and why.
void scriptProblem(const std::string& line);

// Lets the browser run (events, frames, sound) when the program has held it for a while.
void yieldIfDue();
// Lets the browser run until a key arrives or the milliseconds have passed.
void waitForKey(int milliseconds);
// Lets the browser run for the milliseconds.
void pause(int milliseconds);

// The sound: samples handed to the player of the page, and how many are still queued
// there; nothing is queued while the page has no sound running.
void queueSamples(const std::uint8_t* samples, std::size_t count);
std::size_t queuedSamples();

// Writes the drive's files to the browser's storage; returns once they are there.
void persistDrive();

}  // namespace keldrav::page
