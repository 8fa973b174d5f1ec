#pragma once
#include <string>
#include <vector>

// The engine's free helpers: compression, files and folders, texts, numbers and dates.
namespace utils {

// Compression through zlib. The buffer comes back to the caller (delete[]), also after a failure.
bool compress(const unsigned char* input, unsigned long inputLength, unsigned char*& out,
              unsigned long& outLength, int level);
bool uncompress(const unsigned char* input, unsigned long inputLength, unsigned char*& out,
                unsigned long& expectedLength);
// The out buffer's size for compress: large enough for any input, incompressible input too.
unsigned long compressBound(unsigned long inputLength);

void createFolder(const std::string& path);
bool deleteFile(const std::string& path);
bool fileExists(const std::string& path);
bool changeFolder(const std::string& path);
void copyFolder(const std::string& source, const std::string& target, const std::string& pattern, bool recursive);
void deleteFolder(const std::string& folder, const std::string& pattern, bool recursive);

std::string getFileName(std::string path);
std::string getFolder(std::string path);
std::string removeExtension(std::string name);
std::string getExtension(std::string name);
std::string changeCase(std::string text, int mode);
std::string underscoresToSpaces(std::string text);
std::string newlinesToSpaces(std::string text);
// Control bytes (below 32, and 127) as blanks: a text from a file or a peer stays on one line of
// the log and cannot pass for lines of the program's own.
std::string blankControlBytes(std::string text);
std::string replaceCharacter(std::string text, char character, char replacement);
std::string cutString(std::string text, int n, bool keepStart);
std::string filterCharacters(std::string text, bool extended, bool replaceOthers);
std::string filterWords(std::string text, const std::vector<std::string>* extraWords = nullptr);
std::string makeCopyName(std::string name, const std::vector<std::string>& existing);
char keyToCharacter(int key, bool shift);

std::string toText(const char* text);
std::string toText(float value);
std::string toText(double value);
std::string toText(int value);
std::string toText(float x, float y);
std::string floatToText(float value);
std::string formatForRange(float value, float minimum, float maximum);
bool isValidNumber(float value);
std::string getDate();
std::string getTime();
void splitMilliseconds(float ms, int* hours, int* minutes, int* seconds, int* milliseconds);
void splitMilliseconds(double ms, int* hours, int* minutes, int* seconds, int* milliseconds);

// printf-style formatting into a text, in the C locale.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace utils

// Tells the user that something went badly wrong, without stopping: logs
// "SERIOUS ERROR: " and the text, then shows a task-modal error box. An empty text does nothing.
void reportSeriousError(const std::string& text);
