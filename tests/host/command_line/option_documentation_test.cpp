// SPDX-License-Identifier: GPL-2.0-or-later
// The parser's option table is the one list of options: --help, the man page, the bash
// completion and the README must each name every option in it and no other, so that an option
// added to the parser and left out of a text (or removed and left in one) fails here by name.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/command_line/options.h"
#include "source_files.h"

namespace keldrav {
namespace {

using Names = std::set<std::string>;

// The option names ("--video", "--stdout-console"...) written in a text, and with keepEquals
// the "=" that follows a name directly ("--video=").
Names optionsNamedIn(const std::string& text, bool keepEquals = false) {
  static const std::regex name("--[a-z][a-z0-9-]*[a-z0-9]=?");
  Names names;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), name);
       match != std::sregex_iterator(); ++match) {
    std::string found = match->str();
    if (!keepEquals && found.ends_with('='))
      found.pop_back();
    names.insert(found);
  }
  return names;
}

// The parser's options as "--name", or as "--name=" for those that take a value.
Names parserOptions() {
  Names names;
  for (const OptionSpelling& option : knownOptions())
    names.insert("--" + std::string(option.name));
  return names;
}

Names parserOptionsMarkingValues() {
  Names names;
  for (const OptionSpelling& option : knownOptions())
    names.insert("--" + std::string(option.name) + (option.takesValue ? "=" : ""));
  return names;
}

Names parserOptionsTakingValues() {
  Names names;
  for (const OptionSpelling& option : knownOptions()) {
    if (option.takesValue)
      names.insert("--" + std::string(option.name) + "=");
  }
  return names;
}

// The lines of a text from the one that starts with `first` up to the next that starts with
// `next`, or nothing when no line starts with `first`.
std::string section(const std::string& text, const std::string& first, const std::string& next) {
  std::istringstream lines(text);
  std::string line;
  std::string taken;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (inside && line.starts_with(next))
      break;
    if (line.starts_with(first))
      inside = true;
    if (inside)
      taken += line + "\n";
  }
  return taken;
}

// The lines of a text that start with `prefix`.
std::string linesStartingWith(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  std::string line;
  std::string taken;
  while (std::getline(lines, line)) {
    if (line.starts_with(prefix))
      taken += line + "\n";
  }
  return taken;
}

std::string unescapedRoff(std::string text) {
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// What a text names against the parser's table: the options it lacks and those the parser does
// not know, in one message that says where and what to do.
std::string mismatch(const std::string& where, const Names& named, const Names& known,
                     bool mustNameAll) {
  std::string message;
  for (const std::string& option : known) {
    if (mustNameAll && !named.contains(option))
      message += "\n  " + where + " lacks " + option;
  }
  for (const std::string& option : named) {
    if (!known.contains(option))
      message += "\n  " + where + " names " + option + ", which the parser does not take";
  }
  if (!message.empty())
    message += "\n(the options are those of kLongOptions in src/host/command_line/options.cpp)";
  return message;
}

struct Document {
  const char* name;
  const char* where;             // the text, as the failure names it
  std::function<Names()> named;  // what the text names
  Names (*known)();              // what the parser's table says it may name
  bool mustNameAll;              // every one of those must be there, not only known ones
};

const Document kDocuments[] = {
    {"HelpOptionLines", "the --help text (usageText in src/host/command_line/options.cpp)",
     [] { return optionsNamedIn(linesStartingWith(usageText(), "  -")); }, parserOptions, true},
    {"ManPageOptions", "the OPTIONS section of data/keldrav.1.in",
     [] {
       return optionsNamedIn(
           section(unescapedRoff(sourceFile("data/keldrav.1.in")), ".SH OPTIONS", ".SH "));
     },
     parserOptions, true},
    {"ManPageAnywhere", "data/keldrav.1.in",
     [] { return optionsNamedIn(unescapedRoff(sourceFile("data/keldrav.1.in"))); }, parserOptions,
     false},
    // The words offered after "--": with "=" exactly for the options that take a value.
    {"CompletionOffers", "the words offered by data/keldrav.bash-completion",
     [] {
       const std::string script = sourceFile("data/keldrav.bash-completion");
       static const std::regex wordList("compgen -W '([^']*)'");
       Names offered;
       for (auto match = std::sregex_iterator(script.begin(), script.end(), wordList);
            match != std::sregex_iterator(); ++match) {
         offered.merge(optionsNamedIn((*match)[1].str(), true));
       }
       return offered;
     },
     parserOptionsMarkingValues, true},
    // Each option that takes a value has a case of its own for completing that value (or for
    // offering nothing, as for a number).
    {"CompletionValueCases", "the value cases ('case $prev') of data/keldrav.bash-completion",
     [] {
       const std::string script = sourceFile("data/keldrav.bash-completion");
       static const std::regex casePattern(R"(\n\s*(--[a-z0-9 |-]+)\))");
       Names cased;
       for (auto match = std::sregex_iterator(script.begin(), script.end(), casePattern);
            match != std::sregex_iterator(); ++match) {
         cased.merge(optionsNamedIn((*match)[1].str()));
       }
       Names marked;
       for (const std::string& option : cased)
         marked.insert(option + "=");
       return marked;
     },
     parserOptionsTakingValues, true},
    {"ReadmeOptionTable", "the option table of README.md",
     [] {
       const std::string options = section(sourceFile("README.md"), "## Options", "#");
       return optionsNamedIn(linesStartingWith(options, "| `-"));
     },
     parserOptions, true},
    {"ReadmeExamples", "the examples of README.md",
     [] { return optionsNamedIn(linesStartingWith(sourceFile("README.md"), "keldrav ")); },
     parserOptions, false},
};

void PrintTo(const Document& document, std::ostream* out) {
  *out << document.name;
}

class OptionDocumentationTest : public testing::TestWithParam<Document> {};

TEST_P(OptionDocumentationTest, NamesTheParsersOptionsAndNoOther) {
  const Document& document = GetParam();
  const Names named = document.named();
  ASSERT_FALSE(named.empty()) << document.where << " names no option: has the text moved?";
  const std::string problems =
      mismatch(document.where, named, document.known(), document.mustNameAll);
  EXPECT_TRUE(problems.empty()) << problems;
}

INSTANTIATE_TEST_SUITE_P(Texts, OptionDocumentationTest, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<Document>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace keldrav
