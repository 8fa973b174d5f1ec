#pragma once
#include <string>

// One input event delivered to the input objects and input-event functions.
struct simInputEvent {
    int type = 0;
    int key = 0;
    bool down = false;
};

class simKeyboard {
public:
    simKeyboard();
    virtual ~simKeyboard();
    void onKey(int key, bool down);
    void onCharacter(int character);
    void onAlt(bool down);
    void clearPressed();
    bool isKeyDown(int key) const { return key >= 0 && key < 512 && keyDown[key]; }
    bool wasKeyPressed(int key) const { return key >= 0 && key < 512 && keyPressed[key]; }

    bool keyDown[512] = {};
    bool keyPressed[512] = {};
};

class simMouse {
public:
    simMouse();
    virtual ~simMouse();
    void onMove(int x, int y);
    void setButton(int button, bool down);
    void onWheel(bool backward);
    void update();

    int x = 0, y = 0;
    bool buttons[3] = {};
    bool takenThisFrame = false;
};

// The input hub: owns the mouse and the keyboard and delivers their events.
class simInput {
public:
    simInput();
    virtual ~simInput();
    virtual void poll();

    simMouse* mouse = nullptr;
    simKeyboard* keyboard = nullptr;
};

extern simInput* g_input;
