// SPDX-License-Identifier: GPL-2.0-or-later
// The spine of the program: the title, the endless cycle of drawing, playing and the menu,
// and the end of the program.
#pragma once

#include <optional>
#include <string>

namespace keldrav {

enum class Stage { Title, Drawing, Playing, Menu, Saving, Loading, Ended };

enum class MenuChoice { Draw, Save, Exit, Load };

// Shows the title and waits for a key; the key that ends the wait goes into titleKey.
void runTitle(std::string& titleKey);

// Shows the menu and reads answers until one selects something.
MenuChoice runMenu(std::string& menuAnswer);

// The choice a menu answer selects, compared byte for byte in the menu's order; nothing for an
// answer that selects nothing.
std::optional<MenuChoice> menuChoiceOf(const std::string& answer);

// The cycle from the title on; returns on the exit answer. Every other end of the program
// arrives as a thrown ProgramEnd.
void runProgram();

// The program entry: the cycle, then the closing (closing prompt when asked for and both
// streams are the console, the start's screen mode restored). Gives the exit status.
int programMain();

}  // namespace keldrav
