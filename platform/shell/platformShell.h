#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// Starting another program.
namespace platformShell {

// Starts the program file at an absolute path with the arguments (without the program name),
// in a session of its own so that it outlives this process and its terminal. False with the
// reason when it could not be started; startedProcess (optional) receives its process id.
bool startProgram(const std::string& path, const std::vector<std::string>& arguments, std::string& error,
                  pid_t* startedProcess = nullptr);

// The absolute path of the first executable file of that name in the folders of PATH; empty
// when there is none or the name holds a '/'.
std::string findProgram(const std::string& name);

// Collects the exit of a started program on a thread of its own, so that it leaves no zombie
// and the caller never waits for it.
void reapInBackground(pid_t process);

// Whether a started program has ended, without waiting for it: true once it has, with its exit
// status (-1 when a signal ended it, or when it is not a child of this process); false while it
// runs. A program once reported as ended is collected and not reported again.
bool hasEnded(pid_t process, int& exitStatus);

}  // namespace platformShell
