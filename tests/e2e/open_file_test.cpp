// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav SIGNAL.TXT: drive C: at the file's folder and the file loaded as a person would load
// it, with a key script's keys or a redirected input's bytes after the typed ones; the names
// the program could not load refused at once; and the folders of a start from the desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/keldrav_run.h"
#include "text_helpers.h"

namespace keldrav::e2e {
namespace {

// A signal file of 299 values and the bytes one pass of it plays.
struct Wave {
  std::string file;
  std::string pass;
};

Wave wave() {
  Wave made;
  for (int index = 0; index < 299; ++index) {
    const int value = (index * 37) % 300 - 20;  // -1 plays as 255, 300 and more wrap
    made.file += (value < 0 ? "" : " ") + std::to_string(value) + " ,";  // as a save writes it
    made.pass.push_back(static_cast<char>(value & 0xFF));
  }
  return made;
}

// The record holds the file's passes alone: the pass of the empty drawing that the way to the
// load screen plays is not heard.
TEST(OpenFileTest, TheFileIsLoadedAndPlayedAndTheKeysThatFollowDriveTheRun) {
  const std::string folder = freshDirectory("signals");
  writeFile(folder + "/wave.txt", wave().file);
  const struct {
    const char* name;
    RunOptions run;
    int passes;
  } cases[] = {
      {"key script",
       {.script = "wait 2 snap loaded Esc wait 1 \"g\" Enter \"saved.txt\" Enter wait 1 Esc Esc "
                  "wait 1 \"s\" Enter",
        .arguments = {folder + "/wave.txt"},
        .record = "port.raw"},
       4},
      {"redirected standard input",
       {.arguments = {folder + "/wave.txt"},
        .input = Input::Text,
        .stdinText = "x\x1b"
                     "g\rsaved.txt\r\x1b\x1bs\r",
        .record = "port.raw"},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder + "/SAVED.TXT");
    const RunResult run = runKeldrav(c.run);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // The file's passes until Esc, and one more after the save's drawing.
    EXPECT_EQ(run.record, repeated(wave().pass, c.passes));
    // Drive C: is the file's folder: the save after the load lands there, in the file's form.
    EXPECT_EQ(readFile(folder + "/SAVED.TXT"), wave().file);
  }
  const RunResult shown = runKeldrav(cases[0].run);
  const Snapshot loaded = shown.snapshot("loaded");
  // The load screen under the playing notice, one row up for the notice's last line break.
  EXPECT_EQ(loaded.graphicsRow(4).substr(0, 18), "nombre del archivo");
  EXPECT_EQ(loaded.graphicsRow(5).substr(0, 11), "? wave.txt ");
  EXPECT_EQ(loaded.graphicsRow(6).substr(0, 18), "Leyendo: wave.txt ");
}

// A name the program cannot load by typing it, or no file at all: one line, status 2, and
// nothing started (the record is not even made).
TEST(OpenFileTest, NamesTheProgramCannotLoadAreRefusedAtOnce) {
  const std::string folder = freshDirectory("signals");
  for (const char* name : {"my signal.txt", "signal.text", "longername.txt", "con.txt", "Wave.txt",
                           "WAVE.TXT", "ok.txt", "€uro.txt", "nul.txt"}) {
    writeFile(folder + "/" + name, wave().file);
  }
  std::filesystem::create_directory(folder + "/DIR.TXT");
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{folder + "/my signal.txt"},
       folder +
           "/my signal.txt: not a DOS file name (up to 8 characters, a dot and up to 3, "
           "no blank first or last), so the program cannot load it; rename or copy it to such a "
           "name"},
      {{folder + "/signal.text"}, folder + "/signal.text: not a DOS file name"},
      {{folder + "/longername.txt"}, folder + "/longername.txt: not a DOS file name"},
      {{folder + "/€uro.txt"}, folder + "/€uro.txt: not a DOS file name"},
      {{folder + "/con.txt"},
       folder + "/con.txt: the name of a DOS device, so the program cannot load it"},
      {{folder + "/nul.txt"},
       folder + "/nul.txt: the name of a DOS device, so the program cannot load it"},
      {{folder + "/Wave.txt"},
       folder + "/Wave.txt: WAVE.TXT in the same folder has the same DOS name and would be "
                "loaded instead"},
      {{folder + "/missing.txt"}, folder + "/missing.txt: no such signal file"},
      {{folder + "/DIR.TXT"}, folder + "/DIR.TXT: not a signal file but a directory"},
      {{"--drive=" + folder, folder + "/ok.txt"},
       "--drive and the signal file " + folder + "/ok.txt both name drive C:; give one of them"},
      {{folder + "/ok.txt", folder + "/WAVE.TXT"},
       "unexpected argument '" + folder + "/WAVE.TXT' (keldrav opens one signal file; see --help)"},
  };
  for (const auto& [arguments, line] : cases) {
    SCOPED_TRACE(line);
    const RunResult run =
        runKeldrav({.script = "\"s\" Enter", .arguments = arguments, .record = "port.raw"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("keldrav: " + line)) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/port.raw"));
  }
}

// Whatever the program saves, keldrav opens by its name: a code page 437 letter typed as that
// letter, a blank inside the name, no extension.
TEST(OpenFileTest, NamesTheProgramSavesAreOpened) {
  const std::string folder = freshDirectory("signals");
  for (const char* name : {"seña.txt", "É.TXT", "MY WAVE", "PRUEBA"}) {
    SCOPED_TRACE(name);
    writeFile(folder + "/" + name, wave().file);
    const RunResult run = runKeldrav({.script = "Esc wait 1 \"s\" Enter",
                                      .arguments = {folder + "/" + name},
                                      .record = "port.raw"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.record, wave().pass);
  }
  // The names the program gives what it saves, opened again.
  const RunResult saves = runKeldrav(
      {.script = kToMenu + "\"g\" Enter \"my wave\" Enter wait 1 Esc Esc wait 1 \"g\" Enter "
                           "\"prueba\" Enter wait 1 Esc Esc wait 1 \"s\" Enter",
       .arguments = {"--drive=" + folder}});
  ASSERT_EQ(saves.status, 0) << saves.err;
  for (const char* name : {"MY WAVE", "PRUEBA"}) {
    SCOPED_TRACE(name);
    const RunResult run =
        runKeldrav({.script = "Esc wait 1 \"s\" Enter", .arguments = {folder + "/" + name}});
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// Started from the desktop menu, drive C: is the documents folder's keldrav (made at once) and
// PrtSc's folder the pictures folder, as the user's directories name them, and a notice says
// so; a terminal start keeps the current directory.
TEST(OpenFileTest, TheDesktopStartUsesTheUsersFolders) {
  const std::string home = freshDirectory("home");
  std::filesystem::create_directory(home + "/.config");
  writeFile(home + "/.config/user-dirs.dirs",
            "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\nXDG_PICTURES_DIR=\"$HOME/Imágenes\"\n");
  const std::vector<std::string> environment = {
      "HOME=" + home, "XDG_CONFIG_HOME=", "XDG_DOCUMENTS_DIR=", "XDG_PICTURES_DIR="};
  const std::string save =
      kToMenu + "\"g\" Enter \"signal.txt\" Enter wait 1 Esc Esc wait 1 \"s\" Enter";
  const RunResult desktop =
      runKeldrav({.script = save, .arguments = {"--desktop"}, .environment = environment});
  EXPECT_EQ(desktop.status, 0) << desktop.err;
  EXPECT_EQ(desktop.err, "keldrav: drive C: is " + home + "/Documentos/keldrav; PrtSc saves into " +
                             home + "/Imágenes\n");
  EXPECT_TRUE(std::filesystem::exists(home + "/Documentos/keldrav/SIGNAL.TXT"));
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Imágenes"));
  EXPECT_FALSE(std::filesystem::exists(desktop.dir + "/SIGNAL.TXT"));

  const RunResult terminal = runKeldrav({.script = save, .environment = environment});
  EXPECT_EQ(terminal.status, 0) << terminal.err;
  EXPECT_EQ(terminal.err, "");
  EXPECT_TRUE(std::filesystem::exists(terminal.dir + "/SIGNAL.TXT"));

  // A file opened from the desktop has its own folder as drive C:.
  const std::string folder = freshDirectory("signals");
  writeFile(folder + "/WAVE.TXT", wave().file);
  const RunResult opened = runKeldrav({.script = "Esc wait 1 \"s\" Enter",
                                       .arguments = {"--desktop", folder + "/WAVE.TXT"},
                                       .environment = environment,
                                       .record = "port.raw"});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.err,
            "keldrav: drive C: is " + folder + "; PrtSc saves into " + home + "/Imágenes\n");
  EXPECT_EQ(opened.record, wave().pass);
}

}  // namespace
}  // namespace keldrav::e2e
