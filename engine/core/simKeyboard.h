#pragma once

struct simInputEvent;

// The keyboard's state tables, indexed by virtual-key code, and the key, Alt and character
// events built from the window's messages. Owned by the input hub.
class simKeyboard {
public:
    simKeyboard();
    ~simKeyboard();
    simKeyboard(const simKeyboard&) = delete;
    simKeyboard& operator=(const simKeyboard&) = delete;

    void onKey(int code, bool isDown);
    void onCharacter(int character);
    void onAlt(bool isDown);
    // A key event with state 3 (held) for every key that is down, in code order.
    void poll();
    // Forgets which keys were released; at the start of each fixed step, after the poll.
    void clearPressed();

    bool isKeyDown(int code) const { return code >= 0 && code < 512 && down[code] != 0; }
    bool wasKeyPressed(int code) const { return code >= 0 && code < 512 && pressed[code] != 0; }

    unsigned char down[512] = {};     // the key is down
    unsigned char pressed[512] = {};  // released after being down since the fixed step began
    bool altDown = false;
    // The same tables under the names the application's code uses.
    unsigned char (&keyDown)[512] = down;
    unsigned char (&keyPressed)[512] = pressed;

private:
    void _post(simInputEvent& event) const;
};
