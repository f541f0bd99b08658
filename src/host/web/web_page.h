// SPDX-License-Identifier: GPL-2.0-or-later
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

// Each of these lets the browser run, the canvas drawn first when its picture is old.
// When the program has held the browser for a while, for a turn:
void yieldIfDue();
// Until a key arrives, with no wake-up before:
void waitForKey();
// For the milliseconds, or until a key arrives; true when a key came:
bool pause(int milliseconds);
// Until drive C: holds the files the browser's storage keeps (read while the program starts):
void waitForDrive();

// The sound: samples handed to the player of the page (which also keeps the last of them for
// the page to show and download), and how many are still queued there; nothing when the page
// has no sound running.
void queueSamples(const std::uint8_t* samples, std::size_t count);
std::optional<std::size_t> queuedSamples();
// The port's bytes stopped: what is still queued is not played.
void stopSound();
// The pass being played, for the page's picture of it.
void showPass(const std::uint8_t* samples, std::size_t count);

// A save has put the file at this path of the drive in place: the page lists it, and with
// persists writes it to the browser's storage. Returns once the storage has kept it or
// refused it: a save never fails for the storage, whose refusal the page tells the person.
void fileSaved(const std::string& path, bool persists);

// The name of a file of drive C: to load as `keldrav FILE` does, as the page was opened for
// it (a shared link, a file's name tapped); nothing otherwise.
std::optional<std::string> fileToOpen();

}  // namespace keldrav::page
