#include "engine/core/simInput.h"

simInput* g_input = nullptr;

simKeyboard::simKeyboard() {
    if (g_input) g_input->keyboard = this;
}
simKeyboard::~simKeyboard() {
    if (g_input && g_input->keyboard == this) g_input->keyboard = nullptr;
}
void simKeyboard::onKey(int key, bool down) {
    if (key < 0 || key >= 512) return;
    if (!down && keyDown[key]) keyPressed[key] = true;
    keyDown[key] = down;
}
void simKeyboard::onCharacter(int) {}
void simKeyboard::onAlt(bool down) { keyDown[0x12] = down; }
void simKeyboard::clearPressed() {
    for (bool& k : keyPressed) k = false;
}

simMouse::simMouse() {
    if (g_input) g_input->mouse = this;
}
simMouse::~simMouse() {
    if (g_input && g_input->mouse == this) g_input->mouse = nullptr;
}
void simMouse::onMove(int nx, int ny) {
    x = nx;
    y = ny;
}
void simMouse::setButton(int button, bool down) {
    if (button >= 0 && button < 3) buttons[button] = down;
}
void simMouse::onWheel(bool) {}
void simMouse::update() {}

simInput::simInput() { g_input = this; }
simInput::~simInput() {
    delete mouse;
    delete keyboard;
    if (g_input == this) g_input = nullptr;
}
void simInput::poll() {
    if (mouse) mouse->update();
}
