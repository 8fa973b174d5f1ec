#pragma once

// One keyboard or mouse event, passed to the mouse, every input receiver and the application's
// input-event callbacks. Fields a type does not use are 0.
struct simInputEvent {
    enum eventType { none = 0, mouseMove = 1, mouseButton = 2, mouseWheel = 3, key = 4, altKey = 5, character = 6 };

    int type = none;
    bool wheelBackward = false;  // type 3: turned towards the user
    bool shift = false;          // Shift was down when the event was made
    bool control = false;        // Control was down
    int x = 0, y = 0;            // types 1 and 2: position in render pixels
    int dx = 0, dy = 0;          // type 1: movement since the previous position
    int button = 0;              // type 2: 0 left, 1 middle, 2 right
    int buttonState = 0;         // type 2: 1 pressed, 2 click (released after held), 0 released, 4 double click
    int code = 0;                // type 4: virtual-key code; type 6: character code (Windows-1252 byte)
    int keyState = 0;            // type 4: 1 pressed, 3 held, 2 released after down, 0 released; type 5: 1, 2 or 0
};
