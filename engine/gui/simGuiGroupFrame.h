#pragma once
#include <string>

#include "engine/gui/simGuiElement.h"

// A skin frame drawn around a group of controls, in one of the frame kinds of the drawing
// primitives (0 dialog frame, 1 or 2 panel frame, 3 thin border).
class simGuiGroupFrame : public simGuiElement {
public:
    simGuiGroupFrame(const std::string& name, int x, int y, int width, int height, int frameKind);
    ~simGuiGroupFrame() override = default;

    std::string getTypeName() const override { return "simGuiGroupFrame"; }
    void draw() override;
    void setText(const std::string&) override {}
    std::string getText() override { return std::string(); }

    // The frame kind of a style name: "simGuiFrameStyle_dialogBox" 0, "simGuiFrameStyle_thinBorder"
    // 2, anything else 1.
    static int kindOfStyle(const std::string& style);

    int frameKind = 1;
};
