#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnViewLayout.h"
#include "app/recorder/vxFlightRecorderModel.h"
#include "app/recorder/vxRecordingFile.h"
#include "engine/core/simBoundingBox.h"
#include "engine/core/simColour.h"
#include "engine/core/simResourceParent.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"
#include "engine/sound/simSoundHandle.h"

class simGuiElement;
class simSoundeffect;
class vxModelSmokeParticle;
class zarnObject;

// The one flight recorder: records the models of the scene, the flying sites flown and the
// smoke and water effects the models make, and plays the recording back over the live scene
// with transport controls, in and out points, looping, a speed, a tint and three view modes.
// Its update runs from the application's fixed-step hook, after the engine's own step.
class vxFlightRecorder : public simResourceParent, public simUpdateObject {
public:
    enum states { idle = 0, recordingState_ = 1, playing = 2, paused = 3 };
    enum panelStates { closed = 0, open_ = 1, minimised = 2 };
    // How long the bars take to fade in or out as the panel opens, minimises, restores and
    // closes, and as the tuition bar follows the mouse pointer (ms).
    static constexpr float panelFadeMs = 250, pointerFadeMs = 500;
    // A recording stops by itself after an hour, or before its body would grow past what a
    // reader inflates (bodyReserve: room kept for what comes between two recording steps).
    static constexpr float maximumLength = 60 * 60 * 1000.0f;
    static constexpr size_t bodyReserve = 1024 * 1024;

    explicit vxFlightRecorder(const std::string& skinName);
    ~vxFlightRecorder() override;
    std::string getTypeName() const override { return "vxFlightRecorder"; }
    void update() override;

    void record();
    void play();
    void pause();
    void stop();
    void clear();
    void seek(float fraction);
    void setIn(float time);
    void setOut(float time);
    void clearIn();
    void clearOut();
    void setSpeed(float factor);
    void setViewMode(int mode);
    // Also sets the panel's loop box, so that it shows whether playback loops.
    void setLoop(bool loop);
    void setColour(const simColour& colour);
    void open(bool tuition, const std::string& title);
    void minimise();
    void restore();
    void close();
    // Builds the panel and the tuition bar (hidden) with the skin of that name.
    void createPanel(const std::string& skinName);
    void toggleColourPanel();
    void toggleSpeedPanel();
    bool load(const std::string& path);
    bool save(const std::string& path, const vxRecordingSaveInfo& info);
    // Reads a header from an open file (the dialogs list recordings with it).
    static bool readHeader(vxRecordingHeader& header, FILE* file) { return header.read(file); }
    bool isPlaybackCameraActive() const;
    bool isPlayingBack() const { return recordingState == playing || recordingState == paused; }
    // The tint the played models are drawn with: the panel's colour, or none (white) for a
    // tuition video, which shows the recorded colours.
    const simColour& drawnTint() const;
    vxFlightRecorderModel* getModel(int index) const;
    int getModelCount() const { return int(models.size()); }
    int getFlyingSiteCount() const { return int(flyingSites.size()); }
    std::string getPilotName() const { return pilotName; }
    std::string getDescription() const { return description; }

    // Hooks of the other subsystems.
    void addModel(zarnObject* model);
    void removeModelObject(zarnObject* model);
    void recordFlyingSite(const std::string& name);
    void recordParticle(vxModelSmokeParticle* puff, const zarnObject* model, const float numbers[4]);
    // A ripple (kind 0) or wake particle (kind 1) of a model; answers what the effect calls as it
    // ends (empty when nothing was recorded).
    std::function<void()> recordWaterEffect(int kind, const void* model, const simVector3& point,
                                            const simVector3& velocity);

    // Commentary and messages.
    void attachCommentary(const std::string& folder, const std::string& file);
    void newMessage(const std::string& text);
    void endMessage();
    void clearMessage();
    // The index of the current message, or -1.
    int currentMessage() const;
    // Starts the commentary at the current time (only at speed 1.0, and only while the sound is
    // longer than the time); stops it.
    void commentaryStart();
    void commentaryStop();

    // The messages over the flight view while playing or paused; the alpha (0..1) of a message
    // at the current time, fading in over 250 ms as its span begins and out as it ends.
    void drawMessages();
    float messageAlpha(vxFlightRecorderMessage& message);
    // What the recorder shows over the view, for the view's placement: the panel (which makes
    // room for a mode's toolbars by minimising as the mode starts), the bar it leaves
    // minimised, and the tuition bar at the bottom centre with the band of the subtitles above
    // it (at the bottom of the view, 10 pixels up, when a recording with messages plays
    // without the bar). Neither bar moves: the instruments step aside for them.
    void reportToLayout(zarnViewLayout::scene& scene);
    void takeLayout(const zarnViewLayout& layout);
    // The height of the subtitles' band: the recorder font's line and 30 pixels.
    float subtitleBandHeight() const;

    // Drawing hooks, each while playing or paused.
    void renderPlayback();
    void renderPlaybackPass(const simLight* light);
    void renderModelsPass1(const simMatrix* extra);
    void renderModelsPass2(const simMatrix* extra);

    // The label text of a time: "[REC: mm:ss:hh]" with the hours dropped.
    static std::string timeLabel(const char* prefix, float ms);
    // The in and out points playback runs between.
    float effectiveIn() const { return inPoint; }
    float effectiveOut() const { return outPoint != 0 ? outPoint : recordingLength; }
    // Whether playback has a range to run through (a recording made while the simulation was
    // held, or a file whose length is 0, has none).
    bool hasSomethingToPlay() const { return effectiveOut() > 0; }

    // The size of the body a save of the recording made so far would write.
    size_t recordedBodySize() const;
    void recordStep();
    void playStep();
    void fastForwardStep(double deltaMs);
    void rewindStep(double deltaMs);

    std::vector<simBoundingBox> nodeBounds;
    std::string currentFileName = "New recording";
    std::string recordingsFolder;
    int recordingState = idle;
    int panelState = closed;
    int viewMode = 1;
    bool loopPlayback = false, fastForwardHeld = false, rewindHeld = false, resumeAfterButton = false;
    bool tuitionMode = false, commentaryOn = true;
    // Whether a mode's toolbar (a competition's or a training's) was shown at the last update:
    // the panel makes room for them as they appear (a panel the pilot opens or brings back
    // during the mode stays open).
    bool toolbarsShown = false;
    // The bottom of the subtitles' band as the view's placement keeps it (none: the view's
    // bottom, 10 pixels up).
    float subtitleBottom = -1;
    std::string pilotName, description, commentaryFolder, commentaryFile, tuitionTitle;
    simColour playbackColour;
    float currentTime = 0, recordingLength = 0, previousTime = 0, playbackSpeed = 1, inPoint = 0, outPoint = 0;
    std::vector<std::unique_ptr<vxFlightRecorderModel>> models;
    std::vector<vxFlightRecorderFlyingSite> flyingSites;
    std::vector<vxFlightRecorderMessage> messages;
    simGuiElement* panelDialog = nullptr;
    std::vector<simGuiElement*> panelElements, tuitionElements, speedDropDown, colourDropDown;
    // The bar a minimised panel (or tuition bar) leaves where it was, with the button that
    // brings it back: the dialog first, then the button.
    std::vector<simGuiElement*> minimisedElements;
    simSoundeffect* commentarySound = nullptr;
    simSoundHandle commentaryInstance;
    simStopwatch stepClock;
    // The flying site of the recording that could not be loaded (reported once).
    std::string failedSite;
    // The bytes of the frames recorded so far, as a body holds them.
    size_t recordedFrameBytes = 0;
    // The largest body the recorder records: what a reader inflates.
    int64_t bodySizeCap = vxRecordingFile::maximumBodySize;

private:
    void _replaySites();
    // The pilot's camera, when it follows a played model, follows the pilot's own model again
    // (the instruments go back to it with it).
    void _cameraBackToPilot();
    // Each recording model takes a frame at the current time.
    void _recordFrames();
    // The standard panel shown with its drop-downs closed, its in and out controls refreshed and
    // the view mode given.
    void _showPanel(int mode);
    // The play boxes of both bars: checked while playing, so that they offer the pause.
    void _showPlaying();
    // Both bars' boxes and labels while recording, at the current time.
    void _showRecording();
    // The speed box's text and the speed slider at the playback speed.
    void _showSpeed();
    // The set and clear buttons of the in point (or the out point) and its marker on the bar.
    void _showPoint(bool in);
    // Sets the in point (or the out point, never below the in point) within the recording.
    void _setPoint(bool in, float time);
    // Fades the hidden elements in, or the shown ones out, over ms; hides them at once.
    void _fade(const std::vector<simGuiElement*>& elements, bool in, float ms);
    void _hide(const std::vector<simGuiElement*>& elements);
    // The recording as a body for the file, and taking a read body over.
    vxRecordingBody _takeBody();
    void _adoptBody(vxRecordingBody&& body);
};

extern vxFlightRecorder* g_flightRecorder;
