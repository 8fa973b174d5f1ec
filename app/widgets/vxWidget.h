#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/zarnOptions.h"
#include "engine/core/simColour.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simResourceParent.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simGuiQuad.h"
#include "platform/gfx/math/simVector.h"

class simTexture;
struct simInputEvent;

// Where a widget keeps its settings in the options: its placement record, its show flag and
// the View menu entry that shows the flag.
struct vxWidgetRecord {
    zarnOptionPair* position = nullptr;
    zarnOptionPair* size = nullptr;
    int* dockPosition = nullptr;
    bool* show = nullptr;
    const char* menuItem = "";
};

// The record of a widget in the simulator's options (empty while there are no options).
vxWidgetRecord vxRecordIn(zarnOptionPair zarnOptions::*position, zarnOptionPair zarnOptions::*size,
                          int zarnOptions::*dockPosition, bool zarnOptions::*show, const char* menuItem);

// The base of the in-flight instruments: a rectangular panel over the flight view that keeps
// itself inside the window, docks to its edges and corners, is dragged with the left button and
// resized at its corners, fades a frame with a close (and an options) button in while the mouse
// rests on it, loads its textures while it is shown and releases them while it is hidden, and
// draws seven-segment digits for its read-outs. The subclasses draw the content.
class vxWidget : public simResourceParent, public simUpdateObject, public simInputObject {
public:
    // The record's placement is read (and brought into range) by the constructor.
    vxWidget(const vxWidgetRecord& record, const simVector2& minimumSize, const simVector2& maximumSize);
    ~vxWidget() override;

    std::string getTypeName() const override { return "vxWidget"; }
    // Clears the show flag and unticks the View menu entry.
    virtual void close();
    virtual void showOptions() {}
    virtual void draw() = 0;
    virtual bool isVisible() { return record.show && *record.show; }
    virtual bool canMove() { return true; }
    virtual bool canResize() { return true; }
    virtual void loadResources() = 0;
    virtual void releaseResources() = 0;

    void update() override;
    void handleInputEvent(const simInputEvent& event) override;
    // Once per frame from the flight view's overlay.
    void render();

    // One seven-segment glyph at position (advanced past it), cell (width, height).
    void drawDigit(char c, simVector2& position, const simVector2& cell, const simColour& colour);
    void drawDigits(const std::string& text, simVector2& position, const simVector2& cell, const simColour& colour);

    // The pure rules of placement, for the widgets and their tests. W, H: the window's size.
    // Keeps a rectangle inside the window's margins (5 around, 30 at the top).
    static void clampIntoWindow(simVector2& position, const simVector2& size, float W, float H);
    // The dock position a free widget takes at that place (0 when it touches no edge).
    static int automaticDock(const simVector2& position, const simVector2& size, float W, float H);
    // Moves the widget to its dock position (0 and unknown values leave it).
    static void applyDock(int dock, simVector2& position, const simVector2& size, float W, float H);
    // The resize of a corner (1-4) by a movement; keepRatio keeps height = width x ratio.
    static void resizeFromCorner(int corner, float dx, float dy, bool keepRatio, float ratio, const simVector2& minimum,
                                 const simVector2& maximum, simVector2& position, simVector2& size, float W, float H);
    // How far the seven-segment font advances after a character.
    static float digitAdvance(char c, float cellWidth);
    // The segments (bits A=1 ... G=64) of a character ("+", "%" and "." are drawn apart).
    static int digitSegments(char c);

    // Whether the widgets step aside: the GUI shows a modal dialog, or the pilot chooses the
    // model's start on the view, whose markers they would cover (no widget draws or reacts then).
    static bool widgetsStepAside();
    // Whether a shown element of the GUI (the main menu bar or one of its open menus, a dialog or
    // a control, such as the pause notice) lies over the point: the GUI takes the pointer there,
    // so the widget's title buttons do not.
    static bool guiInFrontAt(float x, float y);
    // A tuition video plays, its subtitles and bar at the bottom of the view: the instruments
    // step aside for it, all but those a lesson shows (the transmitter display, and the
    // binoculars, which follow the played model), which the view's placement moves out of the
    // bar's way.
    static bool lessonShowing;
    virtual bool shownInLessons() const { return false; }
    bool hiddenForTheLesson() const { return lessonShowing && !shownInLessons(); }
    // Not drawn and not taking the pointer now: the GUI or the lesson asks it to step aside,
    // or the view's placement found no room for it.
    bool stepsAside() const { return widgetsStepAside() || hiddenForTheLesson() || hiddenByLayout; }
    static void windowSize(float& W, float& H);
    // The View menu entry of the widget: the name its panel is drawn under.
    const char* menuItem() const { return record.menuItem; }
    // The face of the body frame in the frame art, the centre piece that the body stretches
    // behind the content (texture pixels: left, top, right, bottom).
    static constexpr int bodyFace[4] = {22, 110, 37, 125};
    // A texture of the resource cache by name, or none.
    static simTexture* findTexture(const std::string& name);

    // The window's scale of the instruments: 1 from 1024 x 768 up; in a smaller window they are
    // drawn smaller by the lesser of its width's and height's share of that size, so that
    // instruments docked beside each other at 1024 x 768 keep apart there too.
    static float windowScale(float W, float H);

    // Where it is drawn and takes the pointer: its own placement, or the one the view's
    // placement chose for it (the message bar narrower, lower or at the top; an instrument
    // moved out of a tuition bar's way).
    simVector2 position, size, minimumSize, maximumSize;
    // Its own placement: where its dock (or the pilot's hand) puts it, at the window's scale
    // and cut to the window. This, and the size the pilot gave, are what the options keep.
    simVector2 ownPosition, ownSize;
    // The size the pilot gave (kept in the options): `ownSize` is it at the window's scale.
    simVector2 pilotSize;
    // The pilot's size for a size drawn at the window's scale, within the least and greatest.
    simVector2 pilotSizeOf(const simVector2& drawn) const;
    // Whether the press that started the drag or resize under way has moved yet.
    bool takenInHand = false;
    // The first move of a press on the body: the widget becomes the pilot's to place.
    void takeInHand();
    // What the view's placement chose (placedByLayout false: nothing, it stands at its own
    // place), and whether it found no room for it.
    bool placedByLayout = false, hiddenByLayout = false;
    simVector2 placedPosition, placedSize;
    // Takes the placement the view's placement chose (none: its own).
    void takePlacement(bool placed, bool shown, const simVector2& at, const simVector2& extent);
    // Its own placement for the window now (the dock, the window's scale, kept inside).
    void placeOwn();
    float appliedScale = 1;
    // Instruments whose texts keep their size (the flight information, the message bar) are
    // not drawn smaller.
    bool scalesWithWindow = true;
    float aspectRatio = 1;
    int dockPosition = 0;
    simTexture* frameTexture = nullptr;
    simTexture* digitsTexture = nullptr;
    simStopwatch fadeStopwatch, idleStopwatch;
    bool hovered = false, dragging = false;
    int resizeCorner = 0;
    int resizeMode = 1;
    int frameStyle = 1;
    bool hasCloseButton = false, hasOptionsButton = false;
    bool overCloseButton = false, overOptionsButton = false;
    bool resourcesLoaded = false;
    std::vector<simGuiQuad> quads;
    // The alpha (0..255) of the frame's fade in the last render.
    float fadeAlpha = 0;

protected:
    // Copies position, size and dock position into the options record (end of every draw).
    void storePlacement();
    // Marks the resources loaded: false when they already were (nothing to do).
    bool beginLoading();
    // Marks them released and destroys the class's collection: false when they were not loaded.
    bool releaseCollection(const std::string& collection);
    // Loads the files into the class's collection (folder below "textures" or "geometry") with
    // the options, keeping "general" current afterwards.
    void loadInto(const std::string& collection, const std::string& folder, const std::vector<std::string>& files,
                  const std::string& options);
    // Whether the mouse's current position lies in the rectangle, edges included.
    static bool mouseIn(float x0, float y0, float x1, float y1);
    static void mousePosition(float& x, float& y);
    // Draws a piece of a texture over a screen rectangle (texture coordinates as fractions).
    static void drawPiece(simTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                          float v1, uint32_t colour);
    vxWidgetRecord record;

private:
    void buildFrame(float alpha);
    void drawArrows(float alpha);
};

// A finite value, or the fallback for NaN and infinities (values from a model, a peer or a
// recording pass through here before they are drawn).
float vxFinite(float value, float fallback = 0);

class zarnCamera;
class zarnCameraTrackingTarget;
class zarnObject;

namespace vxWidgetScene {
// The scene's current (main) camera when it is one of the application's, or none.
zarnCamera* camera();
// What that camera follows, or none.
zarnCameraTrackingTarget* target();
// The player-slot model (slots 0-7) that the camera follows, or none.
zarnObject* followedSlotModel();
}  // namespace vxWidgetScene
