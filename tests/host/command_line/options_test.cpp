// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: both spellings of a value, the refusals and their lines, and the start-up
// checks of the paths the options name.
#include "host/command_line/options.h"
#include "host/command_line/option_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace keldrav {
namespace {

// Feeds literal argument lists to the command-line parser and compares either the options it fills
// in or its refusal, which carries a status and one line of text. The parse helper puts a program
// name in front, because the parser takes a count and an array laid out as for main, so a test
// lists just what follows that name. Longer tests walk a table of cases and name the current row
// in the failure output. The last test leaves the parser aside: it fills Options by hand and gives
// them to checkOptionPaths, whose result tests false when the paths are fine and otherwise holds
// the problem.
StartResult<Options> parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "keldrav");
  // The count includes the inserted name, so parse({}) hands over one argument, not zero.
  return parseOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ParseOptions, ValuesTakeEitherSpellingAndTheLastOneCounts) {
  // --scale comes as a separate 2 and later as a joined 4, so the 4 expected below shows that the
  // later one wins across spellings too. --dir-with-dashes passes as a separate value, whereas
  // --rate=5 after --record is refused further down because it reads as an option.
  const auto parsed = parse({"--scale", "2", "--volume=30", "--keys", "a.keys", "--video", "none",
                             "--audio", "--record=-", "--screenshots", "shots", "--port", "none",
                             "--rate", "8000", "--scale=4", "--drive", "--dir-with-dashes"});
  // A refusal has to stop the test here, since the lines below dereference the parsed options; its
  // line is printed to say why.
  ASSERT_TRUE(parsed) << parsed.error().line;
  EXPECT_EQ(parsed->scale, 4);
  EXPECT_EQ(parsed->volume, 30u);
  EXPECT_EQ(parsed->keysFile, "a.keys");
  EXPECT_EQ(parsed->video, Options::Video::None);
  EXPECT_TRUE(parsed->audio);
  EXPECT_EQ(parsed->recordFile, "-");
  EXPECT_EQ(parsed->screenshotsDir, "shots");
  EXPECT_EQ(parsed->port, "none");
  EXPECT_EQ(parsed->rate, 8000u);
  EXPECT_EQ(parsed->driveDir, "--dir-with-dashes");  // a separate value is taken as it is
}

// The signal file to open may stand before, between or after the options; after "--" a name
// that looks like an option is a file.
TEST(ParseOptions, OneSignalFileAmongTheOptions) {
  // The file name is expected exactly as typed, directory part and case included.
  const struct {
    std::vector<const char*> arguments;
    const char* file;
  } cases[] = {
      {{"SIGNAL.TXT"}, "SIGNAL.TXT"},
      {{"--desktop", "dir/signal.txt"}, "dir/signal.txt"},
      {{"a.txt", "--video=none", "--keys", "k.keys"}, "a.txt"},
      {{"--rate", "8000", "a.txt", "--audio"}, "a.txt"},
      {{"--", "--help"}, "--help"},
  };
  for (const auto& [arguments, file] : cases) {
    SCOPED_TRACE(file);
    const auto parsed = parse(arguments);
    ASSERT_TRUE(parsed) << parsed.error().line;
    EXPECT_EQ(parsed->openFile, file);
    // This matters for the last row: --help after "--" must become the file name without also
    // setting the help flag.
    EXPECT_FALSE(parsed->help);
  }
  // The file stands in the middle, so the flags behind it show that options are still recognised
  // after a plain argument, and 8000 shows that --rate took its own value and left a.txt alone.
  const auto rated = parse({"--rate", "8000", "a.txt", "--audio", "--desktop", "--timing"});
  ASSERT_TRUE(rated);
  EXPECT_EQ(rated->rate, 8000u);
  EXPECT_TRUE(rated->audio);
  EXPECT_TRUE(rated->desktop);
  EXPECT_TRUE(rated->timingReport);
  // With no arguments the report is off, so the true above really comes from --timing.
  EXPECT_FALSE(parse({})->timingReport);
}

TEST(ParseOptions, DefaultsAndTheUnambiguousAbbreviation) {
  const auto none = parse({});
  ASSERT_TRUE(none);
  // A scale that was not given tests false and cannot be confused with a chosen one, as accepted
  // values start at 1.
  EXPECT_FALSE(none->scale);  // the window picks the largest size that fits
  EXPECT_EQ(none->volume, 50u);
  EXPECT_FALSE(none->screenshotsDir);  // the current directory, or the pictures folder
  EXPECT_FALSE(none->driveDir);
  EXPECT_FALSE(none->desktop);
  EXPECT_FALSE(none->openFile);
  // --vol and --full each begin a single option name and stand for --volume and --fullscreen,
  // while --s in the refusals below fits several and is refused. Volume 0 is the low end of the
  // range and differs from the default 50, so it must have been read from the argument.
  const auto short_ = parse({"--vol", "0", "-h", "--full"});
  ASSERT_TRUE(short_) << short_.error().line;
  EXPECT_EQ(short_->volume, 0u);
  EXPECT_TRUE(short_->help);
  EXPECT_TRUE(short_->fullscreen);
}

TEST(ParseOptions, TheGpioFormOfThePortAndItsChipNode) {
  // The last colon separates the chip from eight comma-separated line numbers. In
  // ./my:chip:5,6,... the first colon therefore stays in the chip's name, and the slash keeps that
  // name as it is, while gpiochip4 has none and becomes /dev/gpiochip4.
  const struct {
    const char* port;
    const char* chip;
  } cases[] = {
      {"--port=/dev/gpiochip0:5,6,13,19,26,16,20,21", "/dev/gpiochip0"},
      {"--port=gpiochip4:5,6,13,19,26,16,20,21", "/dev/gpiochip4"},  // a bare name is in /dev
      {"--port=./my:chip:5,6,13,19,26,16,20,21", "./my:chip"},       // the last colon splits
  };
  for (const auto& [port, chip] : cases) {
    SCOPED_TRACE(port);
    const auto parsed = parse({port});
    ASSERT_TRUE(parsed) << parsed.error().line;
    ASSERT_TRUE(parsed->gpioPort);
    EXPECT_EQ(parsed->gpioPort->chip, chip);
    // The order is part of the value: the first number is the line for D0 and the last the line
    // for D7, so the array must keep them as typed and unsorted.
    EXPECT_EQ(parsed->gpioPort->offsets,
              (std::array<std::uint32_t, 8>{5, 6, 13, 19, 26, 16, 20, 21}));
  }
  // The last --port counts, whichever form.
  const auto replaced = parse({"--port=gpiochip0:0,1,2,3,4,5,6,7", "--port=/dev/parport1"});
  ASSERT_TRUE(replaced);
  // The GPIO form given first has to be cleared, or the options would describe a chip and a device
  // path at once.
  EXPECT_FALSE(replaced->gpioPort);
  EXPECT_EQ(replaced->port, "/dev/parport1");
  // 4294967295 is the largest value a 32-bit offset can hold; the refusals below include the next
  // number, 4294967296.
  const auto largest = parse({"--port=gpiochip0:0,1,2,3,4,5,6,4294967295"});
  ASSERT_TRUE(largest) << largest.error().line;
  EXPECT_EQ(largest->gpioPort->offsets[7], 4294967295u);
}

// A path with a colon is a device, colons and all, unless only a list of numbers follows its
// last colon; a bare name with a colon is always the GPIO form, its slips told as such.
TEST(ParseOptions, APathWithAColonIsADeviceUnlessALineListFollows) {
  // In /dev/ports:5,6,x the x spoils the list, so the whole text names a device; ./a: has nothing
  // behind its colon and is a device too.
  const struct {
    const char* port;
    bool gpio;
  } cases[] = {
      {"--port=./a:b", false},
      {"--port=/dev/odd:name", false},
      {"--port=./a:", false},
      {"--port=/dev/ports:5,6,x", false},
      {"--port=./a:5,6,13,19,26,16,20,21", true},
  };
  for (const auto& [port, gpio] : cases) {
    SCOPED_TRACE(port);
    const auto parsed = parse({port});
    ASSERT_TRUE(parsed) << parsed.error().line;
    EXPECT_EQ(parsed->gpioPort.has_value(), gpio);
    // port keeps the argument's text in both forms, so putting the prefix back must give what was
    // typed. An unset port turns into an empty text here and shows up as a mismatch.
    EXPECT_EQ("--port=" + parsed->port.value_or(""), port);
  }
  // Three numbers are still a list of numbers, so this path is read as the GPIO form and refused
  // for its count. The 27 characters compared end at the semicolon; the advice behind it is
  // checked in full in the refusals below.
  const auto shortList = parse({"--port=/dev/gpiochip0:5,6,13"});
  ASSERT_FALSE(shortList);
  EXPECT_EQ(shortList.error().line.substr(0, 27), "--port: 3 GPIO lines given;");
  // Without a slash the name cannot be a device path, so 'name' is judged as a line number,
  // although ./a:b above, with a similar tail, is accepted.
  const auto bare = parse({"--port=odd:name"});
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().line,
            "--port: 'name' is not a GPIO line number (a whole number from 0 to 4294967295)");
}

TEST(ParseOptions, RefusalsAreOneUsageLine) {
  const struct {
    std::vector<const char*> arguments;
    std::string line;
  } cases[] = {
      {{"--help=x"}, "option --help takes no value"},
      {{"--audio=1"}, "option --audio takes no value"},
      {{"--fullscreen="}, "option --fullscreen takes no value"},
      {{"--keys"}, "option --keys needs a value"},
      {{"--keys="}, "option --keys needs a value"},
      {{"--drive", ""}, "option --drive needs a value"},
      {{"--scale", "0"}, "--scale must be a whole number from 1 to 16, not '0'"},
      {{"--scale=2x"}, "--scale must be a whole number from 1 to 16, not '2x'"},
      {{"--volume=101"}, "--volume must be a whole percentage from 0 to 100, not '101'"},
      {{"--volume=-1"}, "--volume must be a whole percentage from 0 to 100, not '-1'"},
      {{"--rate=fast"}, "--rate must be a whole number of bytes per second, not 'fast'"},
      {{"--video=tv"}, "--video must be window or none, not 'tv'"},
      {{"--s=1"},
       "option '--s' is ambiguous: --snapshots, --screenshots, --stdout-console, "
       "--scale"},
      {{"--bogus"}, "unknown option '--bogus' (keldrav takes no arguments; see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"a.txt", "--audio", "b.txt"},
       "unexpected argument 'b.txt' (keldrav opens one signal file; see --help)"},
      {{"--record", "--rate=5"},
       "option --record needs a value, not the option '--rate=5' (--record=VALUE takes it as a "
       "value)"},
      {{"--keys", "--aud"},
       "option --keys needs a value, not the option '--aud' (--keys=VALUE takes it as a value)"},
      {{"--drive", "-h"},
       "option --drive needs a value, not the option '-h' (--drive=VALUE takes it as a value)"},
      {{"--audio", "--", "--help", "-h"},
       "unexpected argument '-h' (keldrav opens one signal file; see --help)"},
      {{"--port=gpiochip0:5,6,13,19,26,16,20"},
       "--port: 7 GPIO lines given; eight lines are needed, D0 to D7, comma separated (for "
       "example gpiochip0:5,6,13,19,26,16,20,21)"},
      {{"--port=gpiochip0:5"},
       "--port: 1 GPIO line given; eight lines are needed, D0 to D7, comma separated (for "
       "example gpiochip0:5,6,13,19,26,16,20,21)"},
      {{"--port=gpiochip0:0,1,2,3,4,5,6,7,8"},
       "--port: 9 GPIO lines given; eight lines are needed, D0 to D7, comma separated (for "
       "example gpiochip0:5,6,13,19,26,16,20,21)"},
      {{"--port=gpiochip0:"},
       "--port: no GPIO lines after 'gpiochip0:'; eight lines are needed, D0 to D7, comma "
       "separated (for example gpiochip0:5,6,13,19,26,16,20,21)"},
      {{"--port=gpiochip0:5,6,,19,26,16,20,21"},
       "--port: item 3 of the GPIO line list is empty; eight lines are needed, D0 to D7, comma "
       "separated (for example gpiochip0:5,6,13,19,26,16,20,21)"},
      {{"--port=gpiochip0:5,6,13,19,26,16,20,"},
       "--port: item 8 of the GPIO line list is empty; eight lines are needed, D0 to D7, comma "
       "separated (for example gpiochip0:5,6,13,19,26,16,20,21)"},
      {{"--port=gpiochip0:5,6,13,19,5,16,20,21"},
       "--port: GPIO line 5 is given twice, as D0 and D4; each bit needs a line of its own"},
      {{"--port=gpiochip0:5,6,13,19,26,16,20,x"},
       "--port: 'x' is not a GPIO line number (a whole number from 0 to 4294967295)"},
      {{"--port=gpiochip0:5,6,13,19,26,16,20, 21"},
       "--port: ' 21' is not a GPIO line number (a whole number from 0 to 4294967295)"},
      {{"--port=gpiochip0:5,6,13,19,26,16,20,4294967296"},
       "--port: '4294967296' is not a GPIO line number (a whole number from 0 to 4294967295)"},
      {{"--port=:5,6,13,19,26,16,20,21"},
       "--port: no GPIO chip before the ':' (for example gpiochip0:5,6,13,19,26,16,20,21)"},
  };
  for (const auto& [arguments, line] : cases) {
    // Each row has at least one argument, which front() needs; a row added with an empty list
    // would break this.
    SCOPED_TRACE(arguments.front());
    const auto parsed = parse(arguments);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().status, 2);
    // The line is compared whole, so rewording a message or changing the order in which ambiguous
    // options are listed means updating the table.
    EXPECT_EQ(parsed.error().line, line);
  }
  // A refusal leaves no trace on the next parse.
  EXPECT_TRUE(parse({"--audio"}));
}

TEST(CheckOptionPaths, MissingDirectoriesAndUnreadableScriptsAreUsageErrors) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("keldrav-options-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "a.keys").string();
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before any check looks at it.
  std::ofstream(file) << "Esc";
  // This path is only named and never created, for the rows that expect something missing.
  const std::string missing = (dir / "missing").string();

  // Options that name no path leave nothing to complain about.
  EXPECT_FALSE(checkOptionPaths(Options{}));
  Options good;
  good.driveDir = good.snapshotsDir = dir.string();
  good.screenshotsDir = dir.string();
  good.keysFile = file;
  EXPECT_FALSE(checkOptionPaths(good));

  const struct {
    // The lambdas capture nothing and so convert to this plain function pointer; each one replaces
    // a single path.
    void (*change)(Options&, const std::string&);
    std::string path;
    std::string line;
  } cases[] = {
      {[](Options& o, const std::string& p) { o.driveDir = p; }, missing,
       "--drive: " + missing + ": no such directory"},
      {[](Options& o, const std::string& p) { o.snapshotsDir = p; }, file,
       "--snapshots: " + file + " is not a directory"},
      {[](Options& o, const std::string& p) { o.screenshotsDir = p; }, missing,
       "--screenshots: " + missing + ": no such directory"},
      {[](Options& o, const std::string& p) { o.keysFile = p; }, missing,
       "cannot read the key script " + missing},
      {[](Options& o, const std::string& p) { o.keysFile = p; }, dir.string(),
       "--keys: " + dir.string() + " is a directory, not a key script"},
      {[](Options& o, const std::string& p) { o.recordFile = p; }, (dir / "." / "a.keys").string(),
       "--record: " + (dir / "." / "a.keys").string() + " is the key script"},
  };
  for (const auto& [change, path, line] : cases) {
    SCOPED_TRACE(line);
    // Each row starts from a fresh copy of the accepted options, so the changed path is the only
    // possible cause of its line. In the --record row the path has an extra "." and differs as
    // text from the key script's, yet it must be recognised as the same file.
    Options options = good;
    change(options, path);
    const auto problem = checkOptionPaths(options);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->status, 2);
    EXPECT_EQ(problem->line, line);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace keldrav
