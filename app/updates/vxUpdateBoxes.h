#pragma once
#include <string>

class simGuiDialogBox;

// The message boxes of the updates, all in the collection "currentMessageBoxCollection" with
// the updates' icons, and the reasons of failures collected while a step runs, logged after
// the step's own log line.
namespace vxUpdateBoxes {

// Loads "icon_updates_large.bmp" into the box collection and shows the standard box with the
// title icon "icon_updates.bmp" and that picture; empty button texts leave the button out.
simGuiDialogBox* show(const std::string& title, const std::string& text, const std::string& textA,
                      const std::string& actionA, const std::string& textB = std::string(),
                      const std::string& actionB = std::string());
void noteProblem(const std::string& reason);
// Logs each noted reason on a line of its own ("  <reason>") and forgets them.
void logProblems();

}  // namespace vxUpdateBoxes
