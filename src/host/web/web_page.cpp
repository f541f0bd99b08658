// The program's side of the page: calls into page.js.
#include "host/web/web_page.h"

#include <emscripten.h>

#include <cstdlib>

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
EM_JS(void, pageBell, (), { webPage.bell(); });
EM_JS(void, pageEnded, (int status), { webPage.ended(status); });
EM_JS(void, pageScriptProblem, (const char* line), { webPage.scriptProblem(UTF8ToString(line)); });
EM_ASYNC_JS(void, pageYield, (), { await webPage.yieldOnce(); });
EM_ASYNC_JS(void, pageWaitForKey, (int milliseconds), { await webPage.waitForKey(milliseconds); });
EM_JS(void, pageQueueSamples, (const std::uint8_t* samples, std::size_t count),
      { webPage.queueSamples(HEAPU8.subarray(samples, samples + count)); });
EM_JS(double, pageQueuedSamples, (), { return webPage.queuedSamples(); });
EM_ASYNC_JS(void, pagePersistDrive, (), { await webPage.persistDrive(); });

// The program runs this long at most before the browser gets its turn.
constexpr double kTurnMilliseconds = 12;
double lastTurn = 0;

}  // namespace

namespace keldrav::page {

std::optional<std::string> keyScript() {
  std::size_t length = 0;
  std::uint8_t* bytes = pageKeyScript(&length);
  if (bytes == nullptr)
    return std::nullopt;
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
  pageBell();
}

void ended(int status) {
  pageEnded(status);
}

void scriptProblem(const std::string& line) {
  pageScriptProblem(line.c_str());
}

void yieldIfDue() {
  if (emscripten_get_now() - lastTurn < kTurnMilliseconds)
    return;
  pageYield();
  lastTurn = emscripten_get_now();
}

void waitForKey(int milliseconds) {
  pageWaitForKey(milliseconds);
  lastTurn = emscripten_get_now();
}

void pause(int milliseconds) {
  emscripten_sleep(static_cast<unsigned>(milliseconds));
  lastTurn = emscripten_get_now();
}

void queueSamples(const std::uint8_t* samples, std::size_t count) {
  pageQueueSamples(samples, count);
}

std::size_t queuedSamples() {
  return static_cast<std::size_t>(pageQueuedSamples());
}

void persistDrive() {
  pagePersistDrive();
}

}  // namespace keldrav::page
