#pragma once
#include <cstdio>
#include <string>

// The program's log: every text goes to the diagnostic log file (flushed after each text) and,
// when one was asked for, to the console window (the process's standard output here).
class simConsole {
public:
    simConsole(bool showWindow, const std::string& fileName);
    virtual ~simConsole();

    void print(const char* text);
    void print(const std::string& text);
    void print(float value);
    void print(double value);
    void print(int value);
    void print(float x, float y);

    // Draws a labelled panel (a GUI frame with its label centred) on screen; writes nothing.
    // The GUI system draws it; without one nothing is drawn.
    void drawDebugLine(const std::string& label, int x, int y, int width, int height);

    // Writes to the console window only (never to the log file).
    void printWindowOnly(const std::string& text);

    bool hasFile() const { return file != nullptr; }
    const std::string& getPath() const { return path; }
    // True when nothing has been written yet or the last text written ended a line.
    bool atLineStart() const { return lineStart; }

    bool showWindow = false;

private:
    void _write(const std::string& text);
    FILE* file = nullptr;
    std::string path;
    bool lineStart = true;
};

extern simConsole* g_console;

// Logs through the console when it exists.
void simLog(const std::string& text);
// Logs a whole line: a line that another message left open is ended first.
void simLogLine(const std::string& line);
