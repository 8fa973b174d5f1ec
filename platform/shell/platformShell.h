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

}  // namespace platformShell
