#pragma once
#include <string>

#include "engine/core/simStopwatch.h"
#include "engine/gui/simGuiElement.h"

class simTexture;

// The window of the GUI: a framed panel with an optional title bar, icon and title-bar
// buttons, which elements join as children while it is the current dialog form. It can be
// anchored to a side or corner of the screen, dragged by its title bar, and made modal (it
// then darkens the screen behind it and takes all input from the elements behind it).
class simGuiDialogBox : public simGuiElement {
public:
    enum style { titleBar = 0, noTitleBar = 1, minimumTitleBar = 2, divider = 3, invisible = 4 };
    enum buttonKind { helpButton = 0, exitButton = 1, minimiseButton = 2 };

    simGuiDialogBox(const std::string& name, int x, int y, int width, int height, const std::string& title,
                    const std::string& alignmentName, simTexture* icon);
    ~simGuiDialogBox() override;

    std::string getTypeName() const override { return "simGuiDialogBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& text) override { title = text; }
    std::string getText() override { return title; }
    void setAttribute(const std::string& attribute, const std::string& text) override;
    int getX() override { return static_cast<int>(static_cast<float>(x) + alignmentOffsetX); }
    int getY() override { return static_cast<int>(static_cast<float>(y) + alignmentOffsetY); }
    // Alignment placement, every fixed step and at the start of every draw.
    void update() override;
    void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) override {
        if (!oldSkin) return;
        if (icon == oldSkin) icon = newSkin;
        if (backgroundTexture == oldSkin) backgroundTexture = newSkin;
    }

    void setModal(bool isModal);
    void addDialogButton(int kind, const std::string& argument);
    // The alignment that a drag released at the stored position snaps to (unchanged when none).
    int snapAlignment();
    // Keeps the stored position on the screen (5 pixels from the sides, 30 from the top).
    void keepOnScreen();
    // Moves the dialog (through its alignment offset) off the panels docked beside the view, the
    // top-level dialogs shown that are neither modal nor aligned as this one is: it keeps the
    // place its alignment gives it when that is clear of them, else it goes below them (8 pixels
    // apart), or beside them on the right or on the left, whichever is clear first; with none
    // clear it keeps its place. Inside the window: 5 pixels from its edges, below the menu bar.
    void placeClearOfPanels();
    // The opacity 0..100 of the darkening behind a modal dialog.
    int darkeningAlpha() const;

    simTexture* icon = nullptr;
    simTexture* backgroundTexture = nullptr;
    float backgroundRect[4] = {0, 0, 0, 0};
    float grabOffsetX = 0, grabOffsetY = 0;
    std::string title;
    float alignmentOffsetX = 0, alignmentOffsetY = 0;
    int dialogStyle = titleBar;
    int alignment = 0;
    bool dragging = false;
    // The pilot has moved it by its title bar: it stays where he put it.
    bool movedByHand = false;
    bool positionable = false;
    bool modal = false;
    simStopwatch modalClock;
};
