// SPDX-License-Identifier: GPL-2.0-or-later
// The window run under a virtual X display with real key events: the keypad with Num Lock on
// and off, typing an answer, Alt+Enter, PrtSc and F12 belonging to the host, the title's hints.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/keldrav_run.h"
#include "host/picture_files/png_file.h"
#include "text_helpers.h"

#ifdef KELDRAV_WITH_X11
#include <X11/Xlib.h>
#endif

namespace keldrav::e2e {
namespace {

bool have(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

int run(const std::string& command) {
  const int waited = std::system(command.c_str());
  return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool"))
      GTEST_SKIP() << "needs Xvfb and xdotool";
    // Xvfb picks a free display number itself and writes it once the display is ready.
    dir_ = freshDirectory("display");
    const std::string number = dir_ + "/display.txt";
    run("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>" + number +
        " >/dev/null 2>&1 & echo $! >" + dir_ + "/xvfb.pid");
    for (int tries = 0; tries < 200 && !readFile(number).ends_with('\n'); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const std::string written = readFile(number);
    ASSERT_TRUE(written.ends_with('\n')) << "Xvfb gave no display";
    display_ = ":" + written.substr(0, written.size() - 1);
  }
  void TearDown() override {
    if (dir_.empty())
      return;
    keldrav_.reset();
    run("kill $(cat " + dir_ + "/xvfb.pid) 2>/dev/null");
  }

  // Starts keldrav in its window and waits for the window to be there; the options given
  // change those of the run.
  void startKeldrav(RunOptions options = {.record = "port.raw"}) {
    options.environment.push_back("DISPLAY=" + display_);
    options.video = "window";
    options.timeLimit = std::chrono::seconds(40);
    keldrav_.emplace(std::move(options));
    ASSERT_EQ(run("DISPLAY=" + display_ +
                  " timeout 20 xdotool search --sync --name Generador >/dev/null 2>&1"),
              0)
        << readFile(keldrav_->dir() + "/stderr.txt");
    std::this_thread::sleep_for(settle_);
  }

  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  void closeWindow() {
#ifdef KELDRAV_WITH_X11
    ASSERT_EQ(
        run("DISPLAY=" + display_ + " xdotool search --name Generador >" + dir_ + "/window.txt"),
        0);
    const Window window = std::stoul(readFile(dir_ + "/window.txt"));
    Display* display = XOpenDisplay(display_.c_str());
    ASSERT_NE(display, nullptr);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XCloseDisplay(display);
#else
    GTEST_SKIP() << "closing the window needs X";
#endif
  }

  // Real key events, one after the other, with time for the program to take each.
  void keys(const std::string& names) {
    ASSERT_EQ(run("DISPLAY=" + display_ + " xdotool key --delay " + std::to_string(keyDelay_) +
                  " " + names),
              0);
    std::this_thread::sleep_for(settle_);
  }

  // The window's title as the desktop shows it.
  std::string title() {
    run("DISPLAY=" + display_ + " xdotool search --name Generador getwindowname >" + dir_ +
        "/title.txt");
    std::string shown = readFile(dir_ + "/title.txt");
    if (shown.ends_with('\n'))
      shown.pop_back();
    return shown;
  }

  // What read gives once it is as awaited, or its last reading after five seconds (or `tries`
  // readings 50 ms apart): the window sets its title and changes its size a moment after it
  // shows or takes a key, which under an emulator can take a while.
  template <typename Read>
  static std::string onceItIs(Read read, const std::string& awaited, int tries = 100) {
    std::string shown = read();
    for (; tries > 0 && shown != awaited; --tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = read();
    }
    return shown;
  }
  void expectTitle(const std::string& awaited, int tries = 100) {
    EXPECT_EQ(onceItIs([this] { return title(); }, awaited, tries), awaited);
  }
  void expectGeometry(const std::string& awaited) {
    EXPECT_EQ(onceItIs([this] { return geometry(); }, awaited), awaited);
  }

  // The window's place and size as xdotool reports them: "X,Y WxH".
  std::string geometry() {
    run("DISPLAY=" + display_ + " xdotool search --name Generador getwindowgeometry --shell >" +
        dir_ + "/geometry.txt");
    std::map<std::string, std::string> values;
    std::istringstream lines(readFile(dir_ + "/geometry.txt"));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos)
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values["X"] + "," + values["Y"] + " " + values["WIDTH"] + "x" + values["HEIGHT"];
  }

  // Time for the program to take a key, in milliseconds, and to settle after a batch of keys;
  // longer when an emulator runs it.
  const int keyDelay_ = throughLauncher() ? 300 : 60;
  const std::chrono::milliseconds settle_{throughLauncher() ? 1500 : 300};
  std::string display_;
  std::string dir_;  // the display's own
  std::optional<Started> keldrav_;
};

// X keycodes of the keypad (the same with Num Lock on or off): 6, 2.
constexpr const char* kKeypad6 = "85";
constexpr const char* kKeypad2 = "88";

TEST_F(WindowTest, TheKeypadDrawsWithNumLockOnAndAnAnswerEndsTheProgram) {
  // The first port bytes need the pen to pass between two real key events; under qemu-user on
  // a busy machine the emulated window can hold the program back past them.
  if (throughLauncher())
    GTEST_SKIP() << "under qemu-user the pen's passes between real key events are not assured";
  startKeldrav();
  keys("Escape Num_Lock");
  keys(std::string(kKeypad6) + " " + kKeypad6 + " " + kKeypad6 + " " + kKeypad2);
  keys(std::string("Num_Lock ") + kKeypad6 + " " + kKeypad6 + " " + kKeypad2);  // Num Lock off
  keys("Escape");
  keys("Escape");
  // Alt+Enter and PrtSc belong to the host: the answer stays "d" then "d", which selects
  // nothing, and "s" ends the program.
  keys("d alt+Return d Print Return s Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  const std::string& played = ended.record;
  ASSERT_GE(played.size(), 299u);
  EXPECT_EQ(played.size() % 299, 0u);
  EXPECT_EQ(played.substr(0, 4), std::string("\x64\x64\x65\x00", 4));
  EXPECT_TRUE(std::filesystem::exists(ended.dir + "/keldrav-1.png"));
  EXPECT_NE(ended.err.find("keldrav: saved the screen as ./keldrav-1.png\n"), std::string::npos)
      << ended.err;
}

// The title says for a few seconds what the host did or saw, and then again where the bytes go:
// a keypad key with Num Lock off (as a fresh X display has it), which still reaches the program,
// here leaving its title; F12, the screenshot key that window managers leave alone, and where
// its picture went; a file the program saved, named on standard error with its folder.
TEST_F(WindowTest, TheTitleSaysForAWhileWhatTheHostDidOrSaw) {
  const std::string drive = freshDirectory("drive");
  startKeldrav({.arguments = {"--screenshots", "snapshots"}, .drive = drive, .record = "port.raw"});
  expectTitle("Generador de señales - record");
  keys(kKeypad6);
  expectTitle("Generador de señales - Num Lock is off: the keypad draws with Num Lock on");
  expectTitle("Generador de señales - record", 400);  // a few seconds later
  keys("F12");
  expectTitle("Generador de señales - saved the screen as snapshots/keldrav-1.png");
  keys("Escape Escape g Return");
  keys("p r u e b a Return");
  expectTitle("Generador de señales - saved PRUEBA");
  keys("Escape Escape");
  keys("s Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err, "keldrav: saved the screen as snapshots/keldrav-1.png\nkeldrav: saved " +
                           drive + "/PRUEBA\n");
  EXPECT_TRUE(std::filesystem::exists(ended.dir + "/snapshots/keldrav-1.png"));
  EXPECT_EQ(ended.driveNames(), std::vector<std::string>{"PRUEBA"});
}

// The default window is the picture at the largest whole prescale that fits the 1024x768
// display (640x480 and its border); with no window manager Alt+Enter covers the whole display
// and gives the window back where it was. PrtSc writes into --screenshots, the picture at 4:3
// as the window shows it.
TEST_F(WindowTest, AltEnterCoversTheDisplayWithoutAWindowManagerAndPrtScNamesItsFile) {
  startKeldrav({.arguments = {"--screenshots", "snapshots"}});
  const std::string windowed = geometry();
  EXPECT_TRUE(windowed.ends_with(" 672x504")) << windowed;
  keys("alt+Return");
  expectGeometry("0,0 1024x768");
  keys("alt+Return Print");
  expectGeometry(windowed);
  keys("Escape Escape Escape");
  keys("s Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  const auto saved = readPng(ended.dir + "/snapshots/keldrav-1.png");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 1280);
  EXPECT_EQ(saved->height, 960);
  EXPECT_EQ(ended.err, "keldrav: saved the screen as snapshots/keldrav-1.png\n");
}

// With no port at all and nothing chosen, the window plays the drawn signal on the sound card
// (SDL's disk driver stands in for one) at the default volume, and one calm notice says so;
// with no sound card either, the one notice names the choices. The title says where the bytes
// go, and while the program plays, the pass frequency.
TEST_F(WindowTest, WithoutAPortTheWindowPlaysOnTheSoundCard) {
  if (std::filesystem::exists("/dev/parport0"))
    GTEST_SKIP() << "this machine has a parallel port";
  startKeldrav({.environment = {"SDL_AUDIODRIVER=no-such-driver"}, .port = ""});
  expectTitle("Generador de señales - nowhere");
  keys("Escape Escape Escape");
  keys("s Return");
  const RunResult silent = keldrav_->wait();
  EXPECT_EQ(silent.status, 0) << silent.err;
  EXPECT_TRUE(silent.err.starts_with("keldrav: no parallel port and no sound card ("))
      << silent.err;
  EXPECT_TRUE(silent.err.ends_with(
      "): the signal goes nowhere, 147.5 Hz a pass at 44100 bytes a second; --port=DEVICE for a "
      "DAC, --record=FILE keeps the bytes\n"))
      << silent.err;
  EXPECT_EQ(silent.err.find('\n'), silent.err.size() - 1) << silent.err;

  startKeldrav({.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=card.raw"}, .port = ""});
  expectTitle("Generador de señales - sound card");
  keys("Escape Num_Lock");
  keys(std::string(kKeypad6) + " " + kKeypad6 + " " + kKeypad6 + " " + kKeypad2);
  keys("Num_Lock Escape");
  expectTitle("Generador de señales - sound card, 147.5 Hz");
  keys("Escape");
  expectTitle("Generador de señales - sound card");
  keys("s Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err,
            "keldrav: no parallel port: playing on the sound card, 147.5 Hz a pass at 44100 bytes "
            "a second; --port=DEVICE for a DAC\n");
  // The port bytes 100, 100, 101, 0 (as in the test above) at half volume.
  const std::string card = readFile(ended.dir + "/card.raw");
  EXPECT_NE(card.find("\x72\x72\x72\x40"), std::string::npos) << card.size();
  EXPECT_GE(card.size(), 299u * 10);  // the card paced many passes
}

// A port stream that nothing paces, as fast as the machine goes: the title measures its pass
// frequency while it plays.
TEST_F(WindowTest, TheTitleMeasuresAnUnpacedStream) {
  startKeldrav({.arguments = {"--record=/dev/null"}});
  expectTitle("Generador de señales - record");
  keys("Escape Escape");
  // The frequency shows once the first second of playing is measured.
  std::string playing = title();
  for (int tries = 0; tries < 100 && !playing.ends_with(" Hz"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    playing = title();
  }
  EXPECT_TRUE(playing.starts_with("Generador de señales - record, ")) << playing;
  EXPECT_TRUE(playing.ends_with(" Hz")) << playing;
  keys("Escape");
  expectTitle("Generador de señales - record");
  keys("s Return");
  EXPECT_EQ(keldrav_->wait().status, 0);
}

// As the desktop entry starts it for a file opened in the file manager: the file plays at
// once, PrtSc saves into the pictures folder, and the window's class is the one the entry
// names, so that a dock ties the window to the entry.
TEST_F(WindowTest, TheDesktopEntryOpensAFileInTheWindow) {
  const std::string entry = readFile(KELDRAV_SOURCE_DIR "/data/org.keldrav.keldrav.desktop");
  ASSERT_NE(entry.find("\nExec=keldrav --desktop %f\n"), std::string::npos) << entry;
  const std::size_t classAt = entry.find("\nStartupWMClass=");
  ASSERT_NE(classAt, std::string::npos) << entry;
  const std::size_t classStart = classAt + std::string("\nStartupWMClass=").size();
  const std::string windowClass =
      entry.substr(classStart, entry.find('\n', classStart) - classStart);

  const std::string home = freshDirectory("home");
  const std::string folder = freshDirectory("signals");
  std::string file;
  std::string pass;
  for (int index = 0; index < 299; ++index) {
    file += " " + std::to_string(index % 200) + " ,";
    pass.push_back(static_cast<char>(index % 200));
  }
  writeFile(folder + "/WAVE.TXT", file);
  startKeldrav({.arguments = {"--desktop", folder + "/WAVE.TXT", "--rate=8000"},
                .environment = {"HOME=" + home, "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR=",
                                "XDG_PICTURES_DIR=" + home + "/Pictures"},
                .record = "port.raw"});
  expectTitle("Generador de señales - record, 26.8 Hz");
  run("DISPLAY=" + display_ + " xdotool search --name Generador > " + dir_ + "/window.txt");
  std::string window = readFile(dir_ + "/window.txt");
  window = window.substr(0, window.find('\n'));
  run("xprop -display " + display_ + " -id " + window + " WM_CLASS > " + dir_ + "/class.txt");
  EXPECT_EQ(readFile(dir_ + "/class.txt"),
            "WM_CLASS(STRING) = \"" + windowClass + "\", \"" + windowClass + "\"\n");
  keys("Print Escape");
  keys("s Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_TRUE(std::filesystem::exists(home + "/Pictures/keldrav-1.png"));
  EXPECT_TRUE(ended.err.starts_with("keldrav: drive C: is " + folder + "; PrtSc saves into " +
                                    home + "/Pictures\n"))
      << ended.err;
  // The file's passes alone, from the first byte.
  ASSERT_GE(ended.record.size(), pass.size());
  EXPECT_EQ(ended.record.size() % pass.size(), 0u);
  EXPECT_EQ(ended.record.substr(0, pass.size()), pass);
}

// A run asked to end ends within a second; an emulated processor (qemu-user, many tests at
// once) is given five.
int endsWithinMs() {
  return throughLauncher() ? 5000 : 1000;
}

// A run whose keys come from a script ends in the window too: on a termination signal while
// it plays on the sound card, by the signal; on the window's close while a pass is paced at a
// byte a second, with status 0. Each within a second.
TEST_F(WindowTest, AScriptedRunEndsOnATerminationSignalOrTheClose) {
  const std::string keys = "Esc wait 1 Esc wait 100000 Esc \"s\" Enter";
  for (const bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "signal" : "close");
    if (signal) {
      startKeldrav({.script = keys,
                    .arguments = {"--audio"},
                    .environment = {"SDL_AUDIODRIVER=dummy"},
                    .record = "port.raw"});
      ASSERT_TRUE(keldrav_->sendSignal(SIGTERM));
    } else {
      startKeldrav({.script = keys, .arguments = {"--rate=1"}, .record = "port.raw"});
      closeWindow();
    }
    pollfd ended{keldrav_->endedFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, endsWithinMs()), 1) << "still running a second later";
    const RunResult run = keldrav_->wait();
    EXPECT_EQ(run.signal, signal ? SIGTERM : 0) << run.err;
    EXPECT_EQ(run.status, signal ? -1 : 0);
    EXPECT_FALSE(run.record.empty());
  }
}

// Started from the desktop menu with a file the program cannot load, the problem is shown in
// a message box too, as nobody sees standard error there; closing the box ends the run.
TEST_F(WindowTest, ADesktopStartShowsItsProblemInAMessageBox) {
  if (!have("xwininfo"))
    GTEST_SKIP() << "needs xwininfo";
  const std::string folder = freshDirectory("signals");
  writeFile(folder + "/my signal.txt", "");
  RunOptions options{.arguments = {"--desktop", folder + "/my signal.txt"},
                     .environment = {"DISPLAY=" + display_, "HOME=" + folder}};
  options.video = "window";
  options.timeLimit = std::chrono::seconds(40);
  keldrav_.emplace(std::move(options));
  // The box: a window of the display's root named keldrav.
  std::string box;
  for (int tries = 0; tries < 100 && box.empty(); ++tries) {
    run("DISPLAY=" + display_ + " xwininfo -root -tree | awk '/\"keldrav\"/ {print $1; exit}' >" +
        dir_ + "/box.txt");
    box = readFile(dir_ + "/box.txt");
    if (box.ends_with('\n'))
      box.pop_back();
    if (box.empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(box.empty()) << "no message box";
  run("DISPLAY=" + display_ + " xdotool key --window " + box + " Return");
  const RunResult ended = keldrav_->wait();
  EXPECT_EQ(ended.status, 2);
  EXPECT_TRUE(ended.err.starts_with("keldrav: " + folder + "/my signal.txt: not a DOS file name"))
      << ended.err;
}

// A termination signal in the middle of the load of a file of 8 GB (sparse) that the window
// opened ends the run by the signal, long before the load would have ended.
TEST_F(WindowTest, ATerminationSignalEndsTheLoadOfAHugeFile) {
  const std::string huge = freshDirectory("signals") + "/HUGE.TXT";
  writeFile(huge, "");
  if (::truncate(huge.c_str(), 8LL << 30) != 0)
    GTEST_SKIP() << "cannot make a sparse file of 8 GB here";
  startKeldrav({.arguments = {"--port=none", huge}});
  ASSERT_TRUE(keldrav_->waitUntil([&] { return keldrav_->readPosition(huge) > 0; }));
  ASSERT_TRUE(keldrav_->sendSignal(SIGTERM));
  // A hang guard only: the load alone takes most of a minute.
  pollfd ended{keldrav_->endedFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, 10'000), 1) << "still loading ten seconds after the signal";
  EXPECT_EQ(keldrav_->wait().signal, SIGTERM);
}

// The window's keyboard waits at the title with no timeout; a hang-up (which the window does not
// take as its close, as it does SIGINT and SIGTERM) still ends that wait, and the run by it.
TEST_F(WindowTest, AHangUpEndsAWindowWaitingForItsKeys) {
  startKeldrav({.arguments = {"--port=none"}});
  ASSERT_TRUE(keldrav_->sendSignal(SIGHUP));
  pollfd ended{keldrav_->endedFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, endsWithinMs()), 1) << "still running a second later";
  EXPECT_EQ(keldrav_->wait().signal, SIGHUP);
}

// The display goes away in the middle of a run (its X server ends): the run ends by keldrav's
// own way, one line of its own and 255, and a record is closed whole, its WAV header right.
struct LostDisplay {
  const char* name;
  RunOptions run;
  std::size_t played;  // the record's bytes at least, once the display goes
};

void PrintTo(const LostDisplay& c, std::ostream* out) {
  *out << c.name;
}

class DisplayLossTest : public WindowTest, public testing::WithParamInterface<LostDisplay> {};

TEST_P(DisplayLossTest, EndsTheRunWithALineOfItsOwn) {
  const LostDisplay& c = GetParam();
  startKeldrav(c.run);
  ASSERT_TRUE(keldrav_->waitUntil(
      [&] { return readFile(keldrav_->dir() + "/port.wav").size() >= 44 + c.played; }));
  run("kill $(cat " + dir_ + "/xvfb.pid)");
  // A hang guard only.
  pollfd ended{keldrav_->endedFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ended, 1, 10'000), 1) << "still running ten seconds after the display went";
  const RunResult lost = keldrav_->wait();
  EXPECT_EQ(lost.status, 255) << "signal " << lost.signal << ": " << lost.err;
  EXPECT_EQ(lost.err, "keldrav: the window's display (DISPLAY=" + display_ +
                          ") went away; the run ended with it\n");
  expectWholeWav(lost.record, c.played);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DisplayLossTest,
    testing::Values(LostDisplay{"WaitingForAKey", {.record = "port.wav"}, 0},
                    LostDisplay{"PlayingPaced",
                                {.script = "Esc wait 1 Esc wait 100000 Esc \"s\" Enter",
                                 .arguments = {"--rate=8000"},
                                 .record = "port.wav"},
                                299}),
    CaseName{});

}  // namespace
}  // namespace keldrav::e2e
