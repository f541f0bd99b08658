// SPDX-License-Identifier: GPL-2.0-or-later
// keldrav-signal's verbs on files: what they write, and every refusal in one table, each one
// line naming the file and its cause with nothing written; a write that fails on the way
// leaves OUT as it was and nothing beside it.
#include "host/signal_command/signal_command.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/picture_files/png_file.h"
#include "host/signal_formats/signal_samples.h"
#include "source_files.h"
#include "text_helpers.h"

namespace keldrav {
namespace {

namespace fs = std::filesystem;

// Runs the signal command inside the test process and checks its status, both output streams and
// the files it leaves. A test that needs files makes a Folder, has fill() put the sample files in
// it, and calls run() with words in which a leading '@' stands for the folder. Tests of refusals
// and failed writes take entries() before and after the run, so a changed, lost or leftover file
// shows up as a difference. The size limit used for failed writes holds for the whole process, so
// it is kept to the scope of a single run.
class Folder {
 public:
  Folder() {
    std::string pattern = fs::temp_directory_path() / "keldrav-signal-XXXXXX";
    // mkdtemp writes the real name over the X's in place and returns a pointer into that same
    // buffer, so the pattern must be writable and dir_ takes a copy before it goes out of scope.
    dir_ = ::mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(dir_); }
  // A copy would have its destructor remove the directory while the other object still uses it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // a command reads it. An existing file is emptied first.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    // A file that cannot be opened comes back as an empty string, the same as an empty file.
    std::ifstream file(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  // Every entry and its bytes, hidden ones included.
  std::map<std::string, std::string> entries() const {
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in.
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename();
      // A directory is noted only by this mark; what is inside it is not looked at.
      found[name] = entry.is_directory() ? "/" : get(name);
    }
    return found;
  }

 private:
  std::string dir_;
};

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// The words of a command line, each NAME of the folder's files given as its path.
CommandRun run(const Folder& folder, const std::vector<std::string>& words) {
  std::vector<std::string> arguments;
  // Only an '@' at the start of a word is replaced: "@x.csv" becomes a path in the folder, while
  // "--rate" and "/dev/zero" pass through unchanged.
  for (const std::string& word : words)
    arguments.push_back(word.starts_with("@") ? folder.path(word.substr(1)) : word);
  std::ostringstream out;
  std::ostringstream err;
  const int status = runSignalCommand(arguments, "1.0", out, err);
  return {status, out.str(), err.str()};
}

// The folder of every test: a drawn sine and files other tools made.
void fill(const Folder& folder) {
  folder.put("SINE.TXT", textOf(drawnSine()));
  // One item fewer than the 299 a signal file holds, so reading runs out at the last one.
  folder.put("SHORT.TXT", repeated(" 1 ,", 298));
  // 1E39 is beyond single precision, which ends near 3.4E38. With the 298 items after it the count
  // is a full 299, so the number alone is at fault.
  folder.put("BIG.TXT", " 1E39 ," + repeated(" 1 ,", 298));
  folder.put("MARK.TXT", " 1.5% ," + repeated(" 1 ,", 298));
  SampleBuffer wide = drawnSine();
  // Samples are counted from 0, so this is the "sample 30" the expected messages name.
  wide[30] = 40000;
  folder.put("WIDE.TXT", textOf(wide));
  folder.put("words.csv", "1\n2\nthree\n");
  // A RIFF header alone: the tag, four size bytes and the form type, with no chunk after them.
  folder.put("bad.wav", "RIFF....WAVE");
  folder.put("old.csv", "the old file\n");
  folder.put("READONLY.TXT", "kept\n");
  // Has to come after put(), which needs to write the file. The folder can still be removed, since
  // deleting a file depends on the rights of its directory.
  fs::permissions(folder.path("READONLY.TXT"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(folder.path("dir"));
}

TEST(SignalCommandTest, EveryRefusalIsOneLineNamingTheFileAndWritesNothing) {
  // In these rows status 2 goes with words, inputs and formats the command will not take, and
  // status 1 with an output that cannot be opened for writing. In "too many samples" each number
  // is within its own range, but 33554432 times 2 is 67108864, twice the most allowed.
  const struct {
    const char* name;
    std::vector<std::string> words;
    int status;
    std::string line;  // after "keldrav-signal: ", with @ for the folder
  } cases[] = {
      {"no verb", {}, 2, "a verb is needed: info, convert or plot (keldrav-signal --help)"},
      {"unknown verb",
       {"show", "@SINE.TXT"},
       2,
       "unknown verb 'show': info, convert or plot (keldrav-signal --help)"},
      {"too many files",
       {"info", "@SINE.TXT", "@x.csv"},
       2,
       "info takes one file, not 2 (keldrav-signal --help)"},
      {"too few files",
       {"convert", "@SINE.TXT"},
       2,
       "convert takes two files, not 1 (keldrav-signal --help)"},
      {"unknown option", {"info", "@SINE.TXT", "--loud"}, 2, "unknown option '--loud'"},
      {"option of another verb",
       {"info", "@SINE.TXT", "--passes=2"},
       2,
       "--passes is not an option of info"},
      {"a flag with a value",
       {"info", "@SINE.TXT", "--json=yes"},
       2,
       "option --json takes no value"},
      {"an option without its value",
       {"convert", "@SINE.TXT", "@x.csv", "--rate"},
       2,
       "option --rate needs a value"},
      {"a rate of 0",
       {"info", "@SINE.TXT", "--rate=0"},
       2,
       "--rate must be a whole number from 1 to 10000000, not '0'"},
      {"passes that are not a number",
       {"convert", "@SINE.TXT", "@x.wav", "--passes", "two"},
       2,
       "--passes must be a whole number from 1 to 1000000, not 'two'"},
      {"one point",
       {"convert", "@SINE.TXT", "@x.wav", "--points=1"},
       2,
       "--points must be a whole number from 2 to 33554432, not '1'"},
      {"too many samples",
       {"convert", "@SINE.TXT", "@x.raw", "--points=33554432", "--passes=2"},
       2,
       "@x.raw: --passes times --points may be at most 33554432"},
      {"unknown levels",
       {"convert", "@SINE.TXT", "@x.txt", "--levels=volts"},
       2,
       "--levels must be bytes or drawable, not 'volts'"},
      {"missing file", {"info", "@NONE.TXT"}, 2, "@NONE.TXT: No such file or directory"},
      {"a directory", {"info", "@dir"}, 2, "@dir: Is a directory"},
      {"a device that never ends", {"info", "/dev/zero"}, 2, "/dev/zero: a device, not a file"},
      {"too few items", {"info", "@SHORT.TXT"}, 2, "@SHORT.TXT: Input past end of file (error 62)"},
      {"a number too large", {"convert", "@BIG.TXT", "@x.csv"}, 2, "@BIG.TXT: Overflow (error 6)"},
      {"a mark that does not fit",
       {"plot", "@MARK.TXT", "@x.png"},
       2,
       "@MARK.TXT: Type mismatch (error 13)"},
      {"a sample that plays no byte",
       {"convert", "@WIDE.TXT", "@x.wav"},
       2,
       "@WIDE.TXT: Overflow: sample 30 plays no byte"},
      {"a sample that plays no byte, measured",
       {"info", "@WIDE.TXT"},
       2,
       "@WIDE.TXT: Overflow: sample 30 plays no byte"},
      {"a csv with a word",
       {"convert", "@words.csv", "@x.txt"},
       2,
       "@words.csv: line 3: 'three' is not a number"},
      {"a wav of no format", {"info", "@bad.wav"}, 2, "@bad.wav: its WAV file has no format chunk"},
      {"an output of no format",
       {"convert", "@SINE.TXT", "@x.doc"},
       2,
       "@x.doc: its extension names no format: .txt, .csv, .wav, .raw, .u8 or .arb"},
      {"a plot of no picture",
       {"plot", "@SINE.TXT", "@x.jpg"},
       2,
       "@x.jpg: a plot is a .png or an .svg file"},
      {"passes in a signal file",
       {"convert", "@SINE.TXT", "@x.txt", "--passes=2"},
       2,
       "@x.txt: a signal file holds one pass of 299 samples as they are: --passes, --points and "
       "--normalized are for the other formats"},
      {"normalized bytes",
       {"convert", "@SINE.TXT", "@x.wav", "--normalized"},
       2,
       "@x.wav: --normalized is for .csv files"},
      {"passes in an arb",
       {"convert", "@SINE.TXT", "@x.arb", "--passes=3"},
       2,
       "@x.arb: an .arb file holds one period: --passes is for the other formats"},
      {"an output that is a directory",
       {"convert", "@SINE.TXT", "@dir.csv"},
       1,
       "@dir.csv: not a regular file"},
      {"a read-only output",
       {"convert", "@SINE.TXT", "@READONLY.TXT"},
       1,
       "@READONLY.TXT: Permission denied"},
      {"an output in no folder",
       {"convert", "@SINE.TXT", "@none/x.csv"},
       1,
       "@none/x.csv: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so nothing one case leaves behind can hide or cause a failure in
    // the next.
    const Folder folder;
    fill(folder);
    // The name ends in .csv so that the format is accepted and the refusal comes from its being a
    // directory. It is made before the snapshot, so it counts as already there.
    fs::create_directory(folder.path("dir.csv"));
    const auto before = folder.entries();
    const CommandRun refused = run(folder, c.words);
    EXPECT_EQ(refused.status, c.status);
    std::string line = c.line;
    // path("") is the folder with its closing slash, so "@dir" becomes the folder's path followed
    // by "dir". The search resumes at the start of the text just put in, so the loop needs a
    // folder path without an '@'.
    for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at))
      line.replace(at, 1, folder.path(""));
    // Comparing the whole stream, newline included, also proves that there is no second line.
    EXPECT_EQ(refused.err, "keldrav-signal: " + line + "\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(folder.entries(), before);
  }
}

// A file that may grow no further than a few bytes: the write fails part way, as on a full
// disk, and the save is abandoned.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, because SIGXFSZ by default ends the process;
  // ignored, it lets the write fail with EFBIG instead.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from the saved values keeps the hard limit, and only the soft one is lowered. An
    // unprivileged process may raise its soft limit again up to the hard one, which the destructor
    // depends on.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in the opposite order: the limit goes up first, so the old signal handling is never
  // back in force while the limit is still low.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  // A second object would put the saved limit and handler back a second time, perhaps while
  // another limit is in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int);
};

TEST(SignalCommandTest, AWriteThatFailsLeavesTheOldFileAndNothingBesideIt) {
  // The rows cover an output that already exists and two that do not. A thousand passes of 299
  // samples make 299000 bytes in the WAV file, far past the limit of 100.
  const struct {
    const char* output;
    std::vector<std::string> words;
  } cases[] = {
      {"old.csv", {"convert", "@SINE.TXT", "@old.csv", "--passes=1000"}},
      {"new.wav", {"convert", "@SINE.TXT", "@new.wav", "--passes=1000"}},
      {"pass.png", {"plot", "@SINE.TXT", "@pass.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const Folder folder;
    fill(folder);
    const auto before = folder.entries();
    // Declared outside the block so that the result outlives the limit.
    CommandRun failed;
    {
      // The block ends right after the run, so the checks below, and whatever the test program
      // writes to a file, are free of the limit.
      const FileSizeLimit limit(100);
      failed = run(folder, c.words);
    }
    EXPECT_EQ(failed.status, kSignalOutputFailed);
    EXPECT_EQ(failed.err,
              "keldrav-signal: " + folder.path(c.output) + ": " + std::strerror(EFBIG) + "\n");
    // Hidden entries count too, so a partly written temporary file would fail this, as would an
    // old.csv that no longer holds its first text.
    EXPECT_EQ(folder.entries(), before);
  }
}

TEST(SignalCommandTest, TheVerbsWriteTheirFiles) {
  const Folder folder;
  fill(folder);
  // A pass is 299 samples, so 29900 samples a second give 29900 / 299 = 100 passes a second.
  const CommandRun info = run(folder, {"info", "@SINE.TXT", "--rate", "29900", "--json"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\"pass_frequency\": 100,"), std::string::npos) << info.out;
  const CommandRun text = run(folder, {"info", "@SINE.TXT"});
  // Without --rate the figure rests on 44100 Hz: 44100 / 299 = 147.4916.
  EXPECT_NE(text.out.find("pass: 299 bytes at 44100 Hz, 147.4916 Hz\n"), std::string::npos);
  // Over an old file, and through a link to it.
  fs::create_symlink("old.csv", folder.path("link.csv"));
  EXPECT_EQ(run(folder, {"convert", "@SINE.TXT", "@link.csv"}).status, 0);
  // The link must still be a link and the new bytes must be in the file it points to; a save that
  // put a new file in the link's place would fail both checks.
  EXPECT_TRUE(fs::is_symlink(folder.path("link.csv")));
  EXPECT_EQ(folder.get("old.csv"), exportSignal(drawnSine(), SignalFormat::Csv, {}));
  EXPECT_EQ(run(folder, {"convert", "@old.csv", "@BACK.TXT"}).status, 0);
  // There and back through CSV gives the same bytes, so the CSV form loses nothing of these
  // samples.
  EXPECT_EQ(folder.get("BACK.TXT"), folder.get("SINE.TXT"));
  for (const char* picture : {"pass.png", "pass.svg"})
    EXPECT_EQ(run(folder, {"plot", "@SINE.TXT", std::string("@") + picture}).status, 0);
  const std::optional<RgbPicture> png = readPng(folder.path("pass.png"));
  // Stops here if the picture cannot be read, since the lines below look inside it.
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 800);
  EXPECT_EQ(png->height, 600);
  EXPECT_TRUE(folder.get("pass.svg").starts_with("<?xml"));
  const CommandRun help = run(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, signalCommandHelp());
}

// --help, the manual and the completion name every option the command takes.
TEST(SignalCommandTest, EveryOptionIsDocumented) {
  const std::string manual = sourceFile("data/keldrav-signal.1.in");
  const std::string completion = sourceFile("data/keldrav-signal.bash-completion");
  // Without these two checks an unreadable source would show up as a failure for each option
  // instead of one clear cause.
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(completion.empty());
  for (const std::string& option : signalCommandOptions()) {
    SCOPED_TRACE(option);
    EXPECT_NE(signalCommandHelp().find(option), std::string::npos);
    // The manual's source writes a hyphen as "\-", so "--rate" is looked for there as "\-\-rate";
    // the help and the completion are searched for the plain spelling.
    std::string roff;
    for (const char c : option)
      roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(roff), std::string::npos);
    EXPECT_NE(completion.find(option), std::string::npos);
  }
}

}  // namespace
}  // namespace keldrav
