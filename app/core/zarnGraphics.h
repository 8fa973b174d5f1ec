#pragma once
#include <cmath>
#include "app/core/zarnApplicationServices.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/simBoundingBox.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/scene/simProjectedBounds.h"
#include "app/core/zarnViewLayout.h"

class simCamera;
class simVertexBuffer;
class vxFlyingSite;
class vxWeather;
class vxModelSmokeList;
class vxModelSmokeParticle;
class zarnObject;
class zarnCameraTrackingTarget;

// The simulator's graphics object: the engine's frame hooks filled with the application's
// drawing (the flying site, the models' extras, smoke puffs and water wakes, the sun's glow,
// the split-screen viewports, the extra shadow casters) and the owner of the smoke puffs.
// The engine's graphics pointer and g_zarnGraphics name the same object.
class zarnGraphics : public simGraphics {
public:
    static constexpr int smokeVertexCount = 3000;  // 500 puffs of 6 vertices
    static constexpr uint32_t smokeVertexFormat = 850;

    // One smoke vertex: position, normal, colour and three texture-coordinate pairs.
    struct smokeVertex {
        float x, y, z;
        float nx, ny, nz;
        uint32_t colour;
        float uv[3][2];
    };
    static_assert(sizeof(smokeVertex) == 52, "the 52-byte vertex of format 850");

    // What the subsystems that join the flight view later draw through these hooks: each entry
    // is empty until its subsystem fills it (the flight recorder, the streamers, the
    // competition, the quick menu), and an empty entry is skipped.
    struct extraDrawing {
        std::function<void(const simMatrix*)> recorderModelsPass1, recorderModelsPass2;
        std::function<void()> recorderPlayback;
        std::function<void(const simLight*)> recorderPlaybackPass;
        std::function<void(std::vector<const simBoundingBox*>&)> recorderCasters;
        std::function<void()> competitionObjects, competitionShadows;
        std::function<void(std::vector<const simBoundingBox*>&)> competitionCasters;
        // The layout, training and competition modes' ground markings (drawn by the site in its
        // pass, before its flags) and the competition's countdown, target indicator and score
        // over the 3-D view.
        std::function<void()> competitionMarkers, competitionOverlay;
        std::function<void(const simMatrix*)> streamers;
        std::function<void()> streamerShadows;
        std::function<void(std::vector<const simBoundingBox*>&)> streamerCasters;
        std::function<void()> quickMenu;
        // Whether the message bar widget is shown (the message log is drawn only while it is not).
        std::function<bool()> messageBarVisible;
        // The in-flight widgets over the flight view (transmitter display, binoculars, wind
        // compass, variometer, flight information, simulation speed), and later the message bar.
        std::function<void()> instrumentWidgets;
        std::function<void()> messageBarWidget;
        // Whether the flight recorder is playing a recording back (or paused in playback).
        std::function<bool()> recorderPlayingBack;
        // The world boxes of a recorded model that a camera follows (false when the target is
        // none of the recorder's models, or it is not drawn now).
        std::function<bool(const zarnCameraTrackingTarget*, std::vector<simBoundingBox>&)> recordedModelBounds;
    };

    // What the connection prompt knows of one pilot's link.
    struct pilotLink {
        bool hasInterface = false;
        bool hasProfile = false;
        int deviceState = 0;  // 0 no interface, 1 no live transmitter, 2 receiving
    };
    enum connectionPromptKind { noPrompt = 0, connectInterface, selectControlProfile, connectTransmitter };
    // The spectator line of a session: empty unless the local pilot spectates. spectatedUser is
    // an index into the session's pilots (-1: none); cameraFollows: scene camera 0 is missing or
    // follows a target (free look is shown only while it exists and follows nothing).
    static std::string spectatorLine(const std::vector<zarnSessionPilot>& pilots, int spectatedUser, bool cameraFollows,
                                     const std::string& flyKey);
    // A label's top-left corner for a projected point: 25 pixels right of it (offset), a point
    // behind the camera mirrored, kept 3 pixels inside the screen.
    static simVector2 labelPlacement(const simVector3& projected, bool inFront, float offset, float textWidth,
                                     float textHeight, float w, float h);

    // The corners of the placeholder of a model that is not installed here: a square of the
    // given size centred at the point and turned to face the camera whose view matrix is given
    // (its sides along the camera's right and up axes), in the order top-left, top-right,
    // bottom-right, bottom-left as the camera sees it.
    static void placeholderCorners(const simVector3& at, const simMatrix& view, float size, simVector3 corners[4]);
    // Whether a session pilot is shown by a placeholder: another pilot, flying a model that is
    // not installed here.
    static bool placeholderShown(const zarnSessionPilot& pilot) {
        return !pilot.spectating && !pilot.local && !pilot.modelInstalled;
    }

    // One line of the message log as the overlay draws it.
    struct logLine {
        float y = 0;
        float boxAlpha = 0, textAlpha = 0;
        uint32_t colour = 0xFFFFFF;  // red, green, blue
        bool secondFont = false;
        std::string text;
    };

    // Runs one drawer of the flight view (nothing when it is an empty entry) inside a renderer
    // state block: the states and transforms it sets for itself are put back when it is done,
    // so that what is drawn after it looks as it would without it.
    template <class F, class... A>
    static void keepingStates(const F& draw, A&&... args) {
        if (!drawerPresent(draw)) return;
        simRendererStateBlock block;
        draw(std::forward<A>(args)...);
    }

    zarnGraphics();
    ~zarnGraphics() override;
    void printTypeName() const;

    // Steps the smoke puffs every fixed step unless the application is paused or held.
    void update() override;
    void onCameraPassStart(const simMatrix* passMatrix) override;     // the flying site
    void onNodePassEnd(const simMatrix* passMatrix) override;         // recorded models, first pass
    void onOpaquePassEnd(const simMatrix* passMatrix) override;       // models' extras, smoke, wakes
    void onSortedPassEnd(const simMatrix* passMatrix) override;       // recorded models, second pass
    void onShadowCastersEnd() override;                               // extras into the shadow map
    void onPlanarShadowsMarked(const simLight* light) override;       // recorder playback pass
    void onGlowSourcesStart() override;                               // the sun's glow
    void onShadowCastersCollected(const std::vector<const simBoundingBox*>& casterBoxes) override;
    void redraw() override;
    void onGuiRenderStart() override;  // the 2-D overlay (renderOverlay)
    // The aircraft quick-select bar; nothing while it is closed.
    void drawQuickSelect();
    // The placeholders of the session's pilots who fly models not installed here.
    void drawPlaceholders(const std::vector<zarnSessionPilot>& pilots);
    void onGuiRenderEnd() override;    // the quick menu
    void arrangeViewports() override;

    // Takes a puff (the smoke list owns it from here) and answers it, or answers none when the
    // particle quality is "Disabled" (the puff is destroyed).
    vxModelSmokeParticle* addSmokeParticle(vxModelSmokeParticle* puff);
    // Every puff of that owner goes, and the flying site's wakes and ripples of it.
    void removeParticlesOf(const void* owner);
    vxModelSmokeList& smokeParticles() const;

    // The viewport (x, y, width, height; a size of 0 is the whole width or height) of camera i
    // of n for a render size; false when n is not 1 to 4 (the viewports stay as they are).
    static bool splitScreenViewport(int i, int n, bool sideBySide, float w, float h, float out[4]);
    // The six vertices of one puff seen by a camera (view and its inverse); dark sites draw at
    // a quarter of the brightness.
    static void buildSmokeVertices(const vxModelSmokeParticle& puff, const simMatrix& view, const simMatrix& inverseView,
                                   bool dark, smokeVertex out[6]);
    // Draws every puff in one batch for the current camera; nothing without puffs or texture.
    void renderSmoke();

    // The 2-D overlay of the flight view: the chat notice and the message log.
    void renderOverlay();

    // The model the overlay reports on: slot 0's outside a session; in one the local user's, or
    // while it spectates the spectated user's; none while a modal dialog is open.
    static zarnObject* followedModel();
    // The failure panel down the right edge for the followed model, while any failure setting is
    // armed: out of fuel, crashed (when a crash waits for a click) and the first five failures.
    void drawFailurePanel(zarnObject* model, float w, float h);
    // A picture of the failure panel that takes a click, as last drawn.
    enum failureAction { refuelModel = 0, removeCrashedModel = 1, resetModelFailure = 2 };
    struct failureTarget {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        failureAction action = refuelModel;
        int failure = 0;
        const zarnObject* model = nullptr;
    };
    std::vector<failureTarget> failureTargets;
    // A left click at (x, y) on the failure panel: refuels, removes the crashed model (the
    // application builds it again) or re-arms the failure under it. False when none was there.
    bool clickFailurePanel(int x, int y);
    // Which prompt the eight pilots' links call for: pilot 1's interface first, then a missing
    // control profile, then a transmitter that is not sending.
    static connectionPromptKind connectionPrompt(const pilotLink pilots[8]);
    // The visibility (0..1) of a log message of that age (ms): full for 5 s, gone a second later.
    static float messageLogFade(double ageMs);
    // The alpha (0..255) of the chat notice of that age (ms): in over 0.5 s, out over the last
    // 0.5 s of its 10 s.
    static int chatAlpha(double ageMs);
    // The newest messages (given oldest first) laid out from the bottom of a render of height h
    // up, at most six lines; now is the multimedia timer. With a wrap function (a message's
    // text and whether it is drawn in the second font, to the rows it takes), a message too
    // long for its box takes several lines, its last at the bottom.
    static std::vector<logLine> messageLogLayout(
        const std::vector<std::pair<std::string, std::pair<int, double>>>& messages, double now, float h,
        const std::function<std::vector<std::string>(const std::string&, bool)>& wrap = nullptr);
    // A text as rows no wider than the width (measure gives a text's width): broken between
    // words, and a word wider than a row (a long path) between its characters.
    static std::vector<std::string> wrapText(const std::string& text, float width,
                                             const std::function<float(const std::string&)>& measure);
    // The longest beginning of the text (whole characters) whose width fits; width(text, count)
    // measures the first count characters.
    static std::string cutToField(const std::string& text, float field,
                                  const std::function<float(const std::string&, int)>& width);

    // The loaded flying site, or none.
    vxFlyingSite* flyingSite() const;
    vxWeather* weather() const;

    simVertexBuffer* smokeVertexBuffer = nullptr;
    extraDrawing extras;
    // The one placement of everything over the flight view, run as the overlay begins.
    zarnViewLayout viewLayout;

    // A notice the overlay shows over the view, as it reports it for placement and draws it.
    struct overlayPrompt {
        std::string name;   // as the view's placement knows it
        std::string text;
        std::string icon;   // a prompt frame's icon; none for the spectator line and the hint
        float cx = 0, cy = 0;
        int alpha = 255;
        bool band = false;  // the glider-launch hint: a dark band, not a frame
        zarnViewLayout::box area;  // what it covers at its own place
    };
    // The notices shown now: the connection prompt, the glider-launch hint, the spectator line
    // and the chat notice, each at its own place.
    std::vector<overlayPrompt> currentPrompts(float w, float h);
    // What the overlay shows over the view, for the view's placement: the window, the pilots'
    // views with what they follow, and the notices (kept for this frame's drawing).
    void reportOverlay(zarnViewLayout::scene& scene);
    std::vector<overlayPrompt> prompts;
    // The screen rectangle that a model's drawn parts cover through that view and projection in
    // the viewport, where the scene last placed them (its collision, shadow-only and helper
    // parts left out).
    static simProjectedBounds drawnBounds(const zarnObject& model, const simMatrix& view, const simMatrix& projection,
                                          const simViewport& viewport);
    // The screen rectangle of what a camera follows (a model in its slot or a recorded one),
    // from its drawn parts as the scene last placed them; false when it follows nothing drawn.
    bool followedRectangle(int cameraIndex, zarnViewLayout::box& out);

private:
    template <class F>
    static bool drawerPresent(const F&) { return true; }
    template <class S>
    static bool drawerPresent(const std::function<S>& f) { return bool(f); }

public:
    // The models' training-gear boxes handed to the shadow pass's caster list this frame.
    std::vector<simBoundingBox> trainingGearBoxes;
};

extern zarnGraphics* g_zarnGraphics;
