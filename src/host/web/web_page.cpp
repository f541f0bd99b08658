// SPDX-License-Identifier: GPL-2.0-or-later
// The program's side of the page: calls into page.js.
#include "host/web/web_page.h"

#include <emscripten.h>

#include <cstdlib>

#include "host/machine/bell.h"
#include "host/web/web_screen.h"

namespace {

// The script's bytes, in memory the program frees; null for none.
EM_JS(std::uint8_t*, pageKeyScript, (std::size_t * length), {
  const bytes = webPage.keyScript();
  if (!bytes)
    return 0;
  const copy = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, copy);
  HEAPU32[length >> 2] = bytes.length;
  return copy;
});
EM_JS(int, pageStdoutIsScreen, (), { return webPage.stdoutIsScreen() ? 1 : 0; });
EM_JS(int, pageDrivePersists, (), { return webPage.drivePersists() ? 1 : 0; });
EM_JS(void, pageAddSnapshot, (const char* name, const char* text),
      { webPage.addSnapshot(UTF8ToString(name), UTF8ToString(text)); });
EM_JS(void, pageBell, (int hertz, int milliseconds), { webPage.bell(hertz, milliseconds); });
EM_JS(void, pageEnded, (int status), { webPage.ended(status); });
EM_JS(void, pageScriptProblem, (const char* line), { webPage.scriptProblem(UTF8ToString(line)); });
// EM_ASYNC_JS suspends the C++ stack until the promise settles. Meanwhile the page's events can
// call exported functions such as keldrav_key, so state the keyboard shares with them may differ
// when the call returns.
EM_ASYNC_JS(void, pageYield, (), { await webPage.yieldOnce(); });
EM_ASYNC_JS(void, pageWaitForKey, (), { await webPage.waitForKey(); });
EM_ASYNC_JS(int, pageSleep, (int milliseconds),
            { return (await webPage.sleep(milliseconds)) ? 1 : 0; });
EM_ASYNC_JS(void, pageDriveReady, (), { await webPage.driveReady(); });
EM_JS(void, pageRequestFrame, (), { webPage.requestFrame(); });
// The view lies on the program's own memory, and WebAudio clears and refills that block after the
// call: samples needed later have to be copied during it.
EM_JS(void, pageQueueSamples, (const std::uint8_t* samples, std::size_t count),
      { webPage.queueSamples(HEAPU8.subarray(samples, samples + count)); });
// A double, so that a negative number can say that no sound is running.
EM_JS(double, pageQueuedSamples, (), { return webPage.queuedSamples(); });
EM_JS(void, pageStopSound, (), { webPage.stopSound(); });
EM_JS(void, pageShowPass, (const std::uint8_t* samples, std::size_t count),
      { webPage.showPass(HEAPU8.subarray(samples, samples + count)); });
EM_ASYNC_JS(void, pageFileSaved, (const char* path, int persists),
            { await webPage.fileSaved(UTF8ToString(path), persists != 0); });
// The name in memory the program frees; null for none.
EM_JS(char*, pageFileToOpen, (), {
  const name = webPage.fileToOpen();
  if (name == null)
    return 0;
  const size = lengthBytesUTF8(name) + 1;
  const copy = _malloc(size);
  stringToUTF8(name, copy, size);
  return copy;
});

// The program runs this long at most before the browser gets its turn.
constexpr double kTurnMilliseconds = 12;
// When the browser last handed control back after a turn, a wait or a pause, on the clock of
// emscripten_get_now.
double lastTurn = 0;

// The canvas is drawn only when the browser gets its turn and the picture is old, so that a
// still screen costs nothing.
void drawIfOld() {
  // This only asks for a frame; the picture is refreshed when keldrav_frame is called.
  if (keldrav::page::pictureIsOld(emscripten_get_now()))
    pageRequestFrame();
}

}  // namespace

namespace keldrav::page {

std::optional<std::string> keyScript() {
  std::size_t length = 0;
  std::uint8_t* bytes = pageKeyScript(&length);
  // An empty script still comes as a non-null pointer with length 0, so it stays distinct from
  // having no script.
  if (bytes == nullptr)
    return std::nullopt;
  // Built from the length rather than up to a zero byte, and copied before the page's allocation
  // is freed.
  std::string script(reinterpret_cast<const char*>(bytes), length);
  std::free(bytes);
  return script;
}

bool stdoutIsScreen() {
  return pageStdoutIsScreen() != 0;
}

bool drivePersists() {
  return pageDrivePersists() != 0;
}

void addSnapshot(const std::string& name, const std::string& text) {
  pageAddSnapshot(name.c_str(), text.c_str());
}

void bell() {
  pageBell(kBeep.hertz, kBeep.milliseconds);
}

void ended(int status) {
  pageEnded(status);
}

void scriptProblem(const std::string& line) {
  pageScriptProblem(line.c_str());
}

void yieldIfDue() {
  // With the last turn ended at 1000 ms, a call at 1008 returns at once and one at 1013 yields.
  // That keeps the call cheap enough for every key check.
  if (emscripten_get_now() - lastTurn < kTurnMilliseconds)
    return;
  drawIfOld();
  pageYield();
  // The clock is read again, so the time the browser took is not counted against the program's
  // next 12 ms.
  lastTurn = emscripten_get_now();
}

void waitForKey() {
  drawIfOld();
  pageWaitForKey();
  lastTurn = emscripten_get_now();
}

bool pause(int milliseconds) {
  drawIfOld();
  const bool keyCame = pageSleep(milliseconds) != 0;
  lastTurn = emscripten_get_now();
  return keyCame;
}

void waitForDrive() {
  drawIfOld();
  pageDriveReady();
  lastTurn = emscripten_get_now();
}

void queueSamples(const std::uint8_t* samples, std::size_t count) {
  pageQueueSamples(samples, count);
}

std::optional<std::size_t> queuedSamples() {
  const double queued = pageQueuedSamples();
  // Zero is a real answer, a running sound with nothing queued; only a negative count becomes
  // nothing, on which WebAudio::handOn paces by its own clock.
  if (queued < 0)
    return std::nullopt;
  return static_cast<std::size_t>(queued);
}

void stopSound() {
  pageStopSound();
}

void showPass(const std::uint8_t* samples, std::size_t count) {
  pageShowPass(samples, count);
}

void fileSaved(const std::string& path, bool persists) {
  // The save suspends the program, so a changed picture is asked for first and can appear during
  // the wait.
  drawIfOld();
  pageFileSaved(path.c_str(), persists ? 1 : 0);
}

std::optional<std::string> fileToOpen() {
  char* name = pageFileToOpen();
  if (name == nullptr)
    return std::nullopt;
  std::string opened(name);
  std::free(name);
  return opened;
}

}  // namespace keldrav::page
