/*
 * Records models, flying sites, smoke, water effects and messages against one clock in
 * milliseconds, and plays them back from that same clock. The update method drives everything: it
 * works out how far currentTime moves, then hands over to recordStep or playStep, while the
 * buttons and the seek call playStep directly. Ending a recording or playback goes through stop,
 * which keeps the data; clear throws the data away, and record and load both pass through it. The
 * panel and tuition bar are written by element name and simply skipped when an element is missing,
 * so the recorder also works without them. Saving and loading move the data through a
 * vxRecordingBody, and the view layout is told each time where the panel and subtitles want to
 * stand.
 */
#include "app/recorder/vxFlightRecorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/kfMouse.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/core/zarnOptions.h"
#include "app/model/vxModelSmokeList.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxRecordingsDialogs.h"
#include "app/widgets/vxWidget.h"
#include "engine/core/simCollection.h"
#include "engine/core/simCollectionObject.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/files/platformFiles.h"

vxFlightRecorder* g_flightRecorder = nullptr;

namespace {

void setValue(const std::string& name, float value) {
    if (simGuiElement* e = guiElement(name)) e->setValue(value);
}
void setText(const std::string& name, const std::string& text) {
    if (simGuiElement* e = guiElement(name)) e->setText(text);
}
void show(const std::string& name, bool visible) {
    if (simGuiElement* e = guiElement(name)) e->setVisible(visible);
}
// The second name is looked up only when the first element does not exist, not when it exists but
// is not pressed.
bool held(const char* a, const char* b) {
    simGuiElement* e = guiElement(a);
    if (!e) e = guiElement(b);
    return e && e->getState() == 2;
}

// The folder of a path without its closing separator, as the recordings folder is kept.
std::string folderOf(const std::string& path) {
    // The size test in the loop below keeps a lone separator, so a path in the root folder does
    // not end up as an empty folder name.
    std::string folder = utils::getFolder(path);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

void tell(const std::string& text) {
    simLog(text + "\n");
    if (g_application) g_application->addMessage(simMessageLogEntry(text, 0));
}

}  // namespace

vxFlightRecorder::vxFlightRecorder(const std::string& skinName) : simUpdateObject(false, false) {
    simLog("Initialising Flight Recorder...");
    // Set before createPanel, so code reached while the panel is built can already find the
    // recorder.
    g_flightRecorder = this;
    // The added x gives folderOf a file name to cut off, so the recordings folder itself is what
    // remains.
    recordingsFolder = folderOf(vxRecordingsDialogs::recordingsFolder() + "x");
    playbackColour.set(255, 255, 255, 255);
    createPanel(skinName);
    simLog("done\n");
}

// The recording is cleared while the global still points here. Callbacks held by smoke puffs and
// water effects may outlive the recorder; they test the global and do nothing once it is null. A
// global that points to another recorder is left alone.
vxFlightRecorder::~vxFlightRecorder() {
    simLog("[~vxFlightRecorder-");
    clear();
    vxWidget::lessonShowing = false;
    if (g_flightRecorder == this) g_flightRecorder = nullptr;
    simLog("-~vxFlightRecorder]");
}

// The last field shows hundredths, which is why the milliseconds are divided by 10: 83456 ms with
// the prefix PLAY gives "[PLAY: 01:23:45]".
std::string vxFlightRecorder::timeLabel(const char* prefix, float ms) {
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    utils::splitMilliseconds(double(ms), &hours, &minutes, &seconds, &milliseconds);
    return utils::format("[%s: %02d:%02d:%02d]", prefix, minutes, seconds, milliseconds / 10);
}

// Runs in a fixed order: panel upkeep, held buttons, the test for stopped time, then the step
// itself. The early returns matter, as everything after them moves currentTime.
void vxFlightRecorder::update() {
    if (tuitionMode && panelState == open_) {
        // The tuition bar hides with the mouse pointer.
        auto* mouse = g_input ? dynamic_cast<kfMouse*>(g_input->mouse) : nullptr;
        bool pointerHidden = mouse && mouse->cursorHidden;
        _fade(tuitionElements, !pointerHidden, pointerFadeMs);
    }
    if (panelState != closed && g_zarnOptions) {
        if (simGuiElement* dialog = guiElement("flightRecorderDialog")) {
            // The stored position (relative to the dock) is what the panel is placed at again.
            g_zarnOptions->default_flightRecorder_position.x = float(dialog->x);
            g_zarnOptions->default_flightRecorder_position.y = float(dialog->y);
            if (auto* box = dynamic_cast<simGuiDialogBox*>(dialog))
                g_zarnOptions->default_flightRecorder_dockPosition = box->alignment;
        }
    }
    updateDeltaTime();
    // The held buttons come before the test for stopped time below, so fast-forward and rewind
    // still work while the simulation is paused. Their step functions put the recorder into the
    // paused state, so the playback step further down does not move the time a second time.
    if (isPlayingBack()) {
        double dt = getDeltaTime();
        if (held("flightRecorder_fastforward", "flightRecorder_tuitionMode_fastforward")) {
            fastForwardStep(dt);
        } else if (fastForwardHeld) {
            // The first update after the button is released. Playback goes on only if it was
            // running when the button went down; a recording that was paused stays paused at the
            // new place.
            fastForwardHeld = false;
            if (resumeAfterButton) play();
        }
        if (held("flightRecorder_rewind", "flightRecorder_tuitionMode_rewind")) {
            rewindStep(dt);
        } else if (rewindHeld) {
            rewindHeld = false;
            if (resumeAfterButton) play();
        }
    }
    bool modal = g_guiManager && g_guiManager->modalDialog;
    // Stopping the clock here, without resetting it, keeps the time spent in a pause or a modal
    // dialog out of the recording and the playback.
    if (modal || (g_application && g_application->isPausedOrHeld())) {
        stepClock.stop();
        // The commentary waits where it is, as the recording does.
        if (commentaryInstance && !commentaryInstance->isPaused()) commentaryInstance->pause();
        return;
    }
    if (recordingState == playing && commentaryOn && commentaryInstance && commentaryInstance->isPaused())
        commentaryInstance->resume();
    if (recordingState == recordingState_) {
        // The clock stood still while time did (above): it runs on from where it stopped, so the
        // recording goes on after a pause, a hold or a modal dialog.
        if (!stepClock.isRunning()) stepClock.start();
        // Returning without a reset lets the clock run on, so frames are recorded at least 100 ms
        // apart however fast the updates come. With updates every 16 ms, the seventh one, at 112
        // ms, takes the step.
        if (stepClock.getElapsed() < 100) return;
        // After a stall the recording moves on by at most 300 ms, so a hitch of 2 seconds does not
        // leave a gap of 2 seconds between two frames.
        if (stepClock.getElapsed() > 300) stepClock.setElapsed(300);
    }
    if (recordingState == recordingState_ || recordingState == playing) {
        if (!stepClock.isRunning()) stepClock.start();
        // Playback steps at every update, without the 100 ms wait, but has the same limit. At
        // speed 2 an update after 16 ms moves the time by 32 ms; after a stall of 450 ms it moves
        // by 600 ms, as the limit applies before the speed.
        double elapsed = std::min(stepClock.getElapsed(), 300.0);
        currentTime += float(recordingState == playing ? elapsed * playbackSpeed : elapsed);
    }
    // Restarted before the step does its work, so the time that work takes counts towards the next
    // step and is not lost.
    stepClock.reset();
    stepClock.start();
    if (recordingState == recordingState_) recordStep();
    else if (recordingState == playing) playStep();
    previousTime = currentTime;
}

// Adds one frame for each model that has something to record and keeps a running total of the
// frame sizes, so that recordedBodySize need not measure the whole recording at every step. The
// count is compared before and after because a model may add no frame, and its old last frame must
// not be counted twice.
void vxFlightRecorder::_recordFrames() {
    recordingLength = currentTime;
    for (auto& m : models) {
        const size_t before = m->frames.size();
        m->recordFrame(currentTime);
        if (m->frames.size() > before) recordedFrameBytes += vxRecordingFile::frameSize(m->frames.back());
    }
}

size_t vxFlightRecorder::recordedBodySize() const {
    return vxRecordingFile::bodySizeWithoutFrames(models, flyingSites.size(), messages.size()) + recordedFrameBytes;
}

// Both limits end the recording through stop and then return. Going on to _showRecording would
// tick the record box again and write a REC label over the idle one.
void vxFlightRecorder::recordStep() {
    if (currentTime > maximumLength) {
        // A step can overshoot the limit by up to its own length, so the time is pulled back and
        // the last frames lie exactly at the maximum.
        currentTime = maximumLength;
        _recordFrames();
        tell("The flight recorder stopped: a recording lasts at most 60 minutes");
        stop();
        return;
    }
    // What is recorded must load again: recording stops before the next frames could take the
    // body past the largest one a reader inflates (the frames of the next step are taken to be
    // twice the last ones, with room for the effects and messages that come between steps).
    size_t next = 0;
    for (auto& m : models)
        if (m->recording && !m->frames.empty()) next += vxRecordingFile::frameSize(m->frames.back());
    // With three models whose last frames took 200 bytes each, next is 600, and 1200 bytes plus
    // bodyReserve must still fit. When they do not, this step's frames are left out and
    // recordingLength stays at the last step recorded.
    if (recordedBodySize() + 2 * next + bodyReserve > size_t(bodySizeCap)) {
        tell("The flight recorder stopped: the recording is as large as a recording file can hold");
        stop();
        return;
    }
    _recordFrames();
    _showRecording();
}

void vxFlightRecorder::_showRecording() {
    setValue("flightRecorder_play", 0);
    setValue("flightRecorder_tuitionMode_play", 0);
    setValue("flightRecorder_record", 1);
    std::string label = timeLabel("REC", currentTime);
    setText("flightRecorder_label", label);
    setText("flightRecorder_tuitionMode_label", label);
}

void vxFlightRecorder::_showPlaying() {
    const float checked = recordingState == playing ? 1.0f : 0.0f;
    setValue("flightRecorder_play", checked);
    setValue("flightRecorder_tuitionMode_play", checked);
}

// Shows the recording at currentTime without advancing it. Callers set the time first: update
// while playing, and play, seek, fast-forward and rewind for a single step at once.
void vxFlightRecorder::playStep() {
    // Rebuilt from all the models at each step, so bounds from the previous time do not linger.
    nodeBounds.clear();
    for (auto& m : models) {
        m->updatePlayback(currentTime);
        nodeBounds.insert(nodeBounds.end(), m->nodeBounds.begin(), m->nodeBounds.end());
    }
    _replaySites();
    // A step shown while paused (a seek, fast-forward or rewind) leaves the boxes on play.
    _showPlaying();
    setValue("flightRecorder_record", 0);
    float fraction = recordingLength > 0 ? currentTime / recordingLength : 0;
    setValue("flightRecorder_status", fraction);
    setValue("flightRecorder_tuitionMode_status", fraction);
    std::string label = timeLabel("PLAY", currentTime);
    setText("flightRecorder_label", label);
    setText("flightRecorder_tuitionMode_label", label);
    if (currentTime >= effectiveOut()) {
        // The stop winds the time back to 0, so a loop starts again through play, which calls this
        // method once more from there. Since that time is before the end of the range, the nested
        // call does not come back to this branch.
        stop();
        // A range that ends at 0 ends again at once: it is not started again.
        if (loopPlayback && hasSomethingToPlay()) play();
        else if (panelState == minimised) restore();
    }
    // Takes effect at the next step. It also runs after the stop above, so playback started later
    // begins at the in point and not at 0.
    if (currentTime < effectiveIn()) currentTime = effectiveIn();
}

void vxFlightRecorder::_replaySites() {
    for (const vxFlightRecorderFlyingSite& s : flyingSites) {
        // A single site applies for the whole recording whatever its span says. With several, the
        // start belongs to the span and the end does not: if one ends at 30000 and the next starts
        // there, only the second applies at 30000.
        bool applies = flyingSites.size() == 1 || (s.startTime <= currentTime && currentTime < s.endTime);
        if (!applies || !g_zarnOptions || s.name == g_zarnOptions->default_flyingSite) continue;
        // A site that cannot be loaded is reported once, not tried again every step.
        if (s.name == failedSite) continue;
        // The name may come from a loaded file, so it is checked before it reaches the loader. A
        // loader that is not set counts as a failure, like one that returns false.
        bool loaded = zarnModelNames::isUsable(s.name) && g_zarnServices.loadFlyingSite &&
                      g_zarnServices.loadFlyingSite(s.name);
        if (!loaded) {
            failedSite = s.name;
            tell("The flying site of this recording could not be loaded: " + s.name);
        }
    }
}

// Called at each update while the button is down. The first call notes whether playback was
// running, which must happen before pause changes the state; fastForwardHeld keeps later calls
// from overwriting that note with the paused state.
void vxFlightRecorder::fastForwardStep(double deltaMs) {
    if (!fastForwardHeld) {
        resumeAfterButton = recordingState == playing;
        pause();
        fastForwardHeld = true;
    }
    // Moves at 2.5 times real time whatever the playback speed is. With an out point at 10000, a
    // time of 9790 and 16 ms gone, it reaches 9830, which is past 9800: looping jumps to 200 ms
    // after the in point, otherwise it waits at 9800. Staying 200 ms short keeps playStep from
    // ending the playback while the button is down.
    currentTime += float(2.5 * deltaMs);
    if (currentTime > effectiveOut() - 200) currentTime = loopPlayback ? effectiveIn() + 200 : effectiveOut() - 200;
    playStep();
}

void vxFlightRecorder::rewindStep(double deltaMs) {
    if (!rewindHeld) {
        resumeAfterButton = recordingState == playing;
        pause();
        rewindHeld = true;
    }
    currentTime -= float(2.5 * deltaMs);
    // The mirror of fast-forward. With a range from 1000 to 9000, a time of 1210 and 20 ms gone,
    // it reaches 1160: looping goes on from 8800, otherwise it stays at 1200.
    if (currentTime < effectiveIn() + 200) currentTime = loopPlayback ? effectiveOut() - 200 : effectiveIn() + 200;
    playStep();
}

// Takes a fraction of the whole recording, not of the in and out range. A value that is not finite
// is refused because the comparisons in min and max do not reliably clamp a NaN.
void vxFlightRecorder::seek(float fraction) {
    if (recordingLength == 0 || !isPlayingBack() || !std::isfinite(fraction)) return;
    currentTime = recordingLength * std::min(std::max(fraction, 0.0f), 1.0f);
    // Dragging to the very end of a 60000 ms recording without an out point lands at 59800, so
    // playStep shows the place and does not end the playback. The in point is applied last and
    // wins when the range is too short for both margins.
    if (currentTime > effectiveOut() - 200) currentTime = effectiveOut() - 200;
    if (currentTime < effectiveIn() + 200) currentTime = effectiveIn() + 200;
    playStep();
}

// Starting a recording discards the one held until now. The state is set before the site and the
// models are added, because recordFlyingSite and addModel ignore calls made outside a recording.
void vxFlightRecorder::record() {
    if (recordingState == recordingState_) return;
    clear();
    recordingState = recordingState_;
    stepClock.start();
    // The boxes and labels say so at once, also while the simulation is held and no step runs.
    _showRecording();
    if (g_zarnOptions) recordFlyingSite(g_zarnOptions->default_flyingSite);
    if (g_zarnApplication)
        for (int i = 0; i < 8; ++i)
            if (zarnObject* m = g_zarnApplication->getModel(i)) addModel(m);
}

// Starts from currentTime, so it resumes after a pause and begins again after a stop. Called
// during a recording, it ends that first and plays what was just recorded.
void vxFlightRecorder::play() {
    if (recordingState == playing) return;
    if (recordingState == recordingState_) stop();
    if (!hasSomethingToPlay()) {
        stop();
        tell("The flight recorder has nothing to play: the recording is empty");
        return;
    }
    for (auto& m : models) m->resumePlayback();
    commentaryStart();
    recordingState = playing;
    stepClock.start();
    // The first step is shown at once instead of at the next update, so the models and the label
    // are right even while time is held.
    playStep();
}

// Unlike stop, this keeps currentTime and leaves the camera alone. The commentary instance is
// given up, and play makes a new one placed at the current time.
void vxFlightRecorder::pause() {
    if (recordingState != playing) return;
    stepClock.stop();
    recordingState = paused;
    _showPlaying();
    for (auto& m : models) m->pausePlayback();
    commentaryStop();
}

// Ends a recording or a playback and keeps the data. Whether it was a playback has to be read
// before the state changes, and the models and the last site take their end from currentTime
// before it is set to 0. The site's end is written only after a recording, so playing does not
// alter the recorded spans.
void vxFlightRecorder::stop() {
    if (recordingState == idle) return;
    bool wasPlaying = isPlayingBack();
    if (wasPlaying) _cameraBackToPilot();
    for (auto& m : models) m->endRecording(currentTime, wasPlaying);
    if (!wasPlaying && !flyingSites.empty()) flyingSites.back().endTime = currentTime;
    currentTime = 0;
    previousTime = 0;
    recordingState = idle;
    for (const char* name : {"flightRecorder_play", "flightRecorder_tuitionMode_play", "flightRecorder_record"})
        setValue(name, 0);
    setText("flightRecorder_label", "[idle]");
    setText("flightRecorder_tuitionMode_label", "[idle]");
    setValue("flightRecorder_status", 0);
    setValue("flightRecorder_tuitionMode_status", 0);
    commentaryStop();
    simLog("-vxFlightRecorder::stop]");
}

// Moves the camera only if it follows one of the recorded models; another target is left as it is.
// The match is made on the models' addresses, so this has to run while they still exist.
void vxFlightRecorder::_cameraBackToPilot() {
    zarnCamera* camera = g_zarnApplication ? g_zarnApplication->playerCameras[0] : nullptr;
    if (!camera) return;
    for (auto& m : models)
        if (camera->getTrackingTarget() == m.get()) {
            camera->setTrackingTarget(g_zarnApplication->cameraTargets[0].get());
            return;
        }
}

// Drops the whole recording and returns to idle. The camera is freed first, as it may be following
// a model destroyed further down. The byte total goes back to 0 along with the models, or the next
// recording would reach its size limit too early.
void vxFlightRecorder::clear() {
    _cameraBackToPilot();
    recordingLength = 0;
    currentTime = 0;
    previousTime = 0;
    recordingState = idle;
    stepClock.stop();
    stepClock.reset();
    clearIn();
    clearOut();
    flyingSites.clear();
    models.clear();
    messages.clear();
    nodeBounds.clear();
    commentaryStop();
    commentarySound = nullptr;
    commentaryFile.clear();
    commentaryFolder.clear();
    failedSite.clear();
    recordedFrameBytes = 0;
}

// A point at 0 means not set: the button to set it is then shown, otherwise the one to clear it.
// The progress bar takes the point as a fraction, so 15000 in a recording of 60000 is marked at
// 0.25.
void vxFlightRecorder::_showPoint(bool in) {
    if (tuitionMode || panelState == closed) return;
    const float point = in ? inPoint : outPoint;
    show(in ? "flightRecorder_clearIn" : "flightRecorder_clearOut", point != 0);
    show(in ? "flightRecorder_setIn" : "flightRecorder_setOut", point == 0);
    if (auto* bar = dynamic_cast<simGuiProgressBar*>(guiElement("flightRecorder_status")))
        (in ? bar->inPoint : bar->outPoint) = recordingLength > 0 ? point / recordingLength : 0;
}

void vxFlightRecorder::_setPoint(bool in, float time) {
    if (!std::isfinite(time)) return;
    float& point = in ? inPoint : outPoint;
    point = std::min(std::max(time, 0.0f), recordingLength);
    // An out point ahead of the in point is moved to 100 ms after it: with the in point at 5000,
    // asking for 3000 gives 5100. An out point of 0 is left alone, since that means none is set.
    if (!in && point != 0 && point < inPoint) point = inPoint + 100;
    if (point > currentTime) currentTime = point;
    _showPoint(in);
}

void vxFlightRecorder::setIn(float time) { _setPoint(true, time); }
void vxFlightRecorder::setOut(float time) { _setPoint(false, time); }

void vxFlightRecorder::clearIn() {
    inPoint = 0;
    _showPoint(true);
}

void vxFlightRecorder::clearOut() {
    outPoint = 0;
    _showPoint(false);
}

// Zero, negative and non-finite factors are ignored, as is the speed already set. The commentary
// is heard at real speed only, so any other speed stops it and a return to 1 picks it up at the
// current time. The new speed is stored first because commentaryStart checks it.
void vxFlightRecorder::setSpeed(float factor) {
    if (!std::isfinite(factor) || factor <= 0 || factor == playbackSpeed) return;
    playbackSpeed = factor;
    _showSpeed();
    for (auto& m : models) m->setPlaybackSpeed(factor);
    if (factor != 1.0f) commentaryStop();
    else if (recordingState == playing) commentaryStart();
}

// A mode outside 0 to 2 falls back to 0. Mode 0 leaves the camera's target as it is, mode 1
// follows a recorded model while playing back, and mode 2 lets go of the target.
void vxFlightRecorder::setViewMode(int mode) {
    if (mode < 0 || mode > 2) mode = 0;
    viewMode = mode;
    if (!tuitionMode && panelState != closed) {
        show("flightRecorder_fly", mode == 0);
        show("flightRecorder_spectate", mode == 1);
        show("flightRecorder_freeLook", mode == 2);
    }
    zarnCamera* camera = g_zarnApplication ? g_zarnApplication->playerCameras[0] : nullptr;
    if (!camera) return;
    if (mode == 1 && isPlayingBack()) {
        // When several models are present at the current time, each in turn becomes the target, so
        // the camera ends on the last of them in the list.
        for (auto& m : models)
            if (m->isInSpan(currentTime) && camera->getTrackingTarget() != m.get()) camera->setTrackingTarget(m.get());
    } else if (mode == 2 && camera->getTrackingTarget()) {
        camera->setTrackingTarget(nullptr);
    }
}

void vxFlightRecorder::_showSpeed() {
    // The label shows the factor and the slider takes it in percent: a speed of 1.5 gives "1.5"
    // and 150.
    setText("flightRecorder_speed", utils::format("%0.1f", playbackSpeed));
    setValue("flightRecorder_slider_speed", playbackSpeed * 100);
}

void vxFlightRecorder::setLoop(bool loop) {
    loopPlayback = loop;
    setValue("flightRecorder_loop", loop ? 1.0f : 0.0f);
}

const simColour& vxFlightRecorder::drawnTint() const {
    // Static because the method returns a reference, which must stay valid after the call.
    static const simColour untinted = [] {
        simColour c;
        c.set(255, 255, 255, 255);
        return c;
    }();
    return tuitionMode ? untinted : playbackColour;
}

void vxFlightRecorder::setColour(const simColour& colour) {
    playbackColour = colour;
    if (simGuiElement* e = guiElement("flightRecorder_colourImage")) e->setColour(colour);
}

// Elements already shown or hidden as wanted, or already on their way there, are skipped. That
// lets update ask for the same fade at every step without starting it over.
void vxFlightRecorder::_fade(const std::vector<simGuiElement*>& elements, bool in, float ms) {
    for (simGuiElement* e : elements) {
        if (!e) continue;
        if (in) {
            // A hidden element, or one still fading out, turns round and fades in.
            if (e->isVisible() && !e->fadingOut) continue;
            e->fadingOut = false;
            e->fadeIn(ms);
        } else {
            // A shown element fades out (one fading in turns round); a hidden one stays hidden.
            if (!e->isVisible() || e->fadingOut) continue;
            e->fadingIn = false;
            e->fadeOut(ms, false);
        }
    }
}

void vxFlightRecorder::_hide(const std::vector<simGuiElement*>& elements) {
    for (simGuiElement* e : elements)
        if (e) e->setVisible(false);
}

// Callers set panelState first, since the in and out buttons and the view mode buttons are not
// touched while the panel is closed. The fade comes first because it brings in everything in
// panelElements; the calls after it hide the drop-downs and leave one button of each group
// showing.
void vxFlightRecorder::_showPanel(int mode) {
    _fade(panelElements, true, panelFadeMs);
    _hide(speedDropDown);
    _hide(colourDropDown);
    setValue("flightRecorder_speed", 0);
    setValue("flightRecorder_colour", 0);
    // Setting a point to its own value refreshes its buttons and its mark on the bar.
    setIn(inPoint);
    setOut(outPoint);
    setViewMode(mode);
}

void vxFlightRecorder::open(bool tuition, const std::string& title) {
    // The standard panel already open stays as the pilot set it (view mode, speed, drop-downs).
    const bool standardOpen = panelState == open_ && !tuitionMode;
    // Overwritten only after standardOpen has been worked out, which depends on the mode the panel
    // was in before this call.
    tuitionMode = tuition;
    tuitionTitle = title;
    if (!tuition && standardOpen) return;
    panelState = open_;
    _hide(minimisedElements);
    vxWidget::lessonShowing = tuition;
    // One bar at a time: a tuition video replaces the standard panel and the other way round.
    if (tuition) {
        // A tuition video plays in real time, as its commentary does, whatever speed the panel
        // was left at (the panel's colour is not used for it either, see drawnTint).
        setSpeed(1.0f);
        _hide(panelElements);
        _fade(tuitionElements, true, panelFadeMs);
        setText("flightRecorder_tuitionMode_title", title);
        return;
    }
    _hide(tuitionElements);
    _showPanel(0);
    setSpeed(1.0f);
}

// Refused during a recording, so the record controls stay in reach until it is stopped.
void vxFlightRecorder::minimise() {
    if (recordingState == recordingState_ || panelState == minimised) return;
    panelState = minimised;
    _fade(panelElements, false, panelFadeMs);
    _fade(tuitionElements, false, panelFadeMs);
    // The bar that brings it back, at the right end of the panel's top edge (the tuition bar's
    // middle).
    if (!minimisedElements.empty()) {
        simGuiElement* bar = minimisedElements.front();
        simGuiElement* from = tuitionMode ? (tuitionElements.empty() ? nullptr : tuitionElements.front()) : panelDialog;
        if (from) {
            // For a panel at x 100 that is 400 wide and a bar 60 wide, the bar goes to 440. Under
            // a tuition bar of the same size it is centred at 270, with its lower edge 5 pixels
            // above the bottom of that bar.
            bar->x = tuitionMode ? from->getX() + (from->getWidth() - bar->getWidth()) / 2
                                 : from->getX() + from->getWidth() - bar->getWidth();
            bar->y = tuitionMode ? from->getY() + from->getHeight() - bar->getHeight() - 5 : from->getY();
        }
        _fade(minimisedElements, true, panelFadeMs);
    }
}

// Keeps the view mode the pilot had, where opening the panel anew goes back to mode 0. It is also
// called by playStep when playback ends without a loop.
void vxFlightRecorder::restore() {
    if (panelState != minimised) return;
    panelState = open_;
    _hide(minimisedElements);
    if (tuitionMode) _fade(tuitionElements, true, panelFadeMs);
    else _showPanel(viewMode);
}

// Closing discards the recording. The state is set to closed before clear runs, so that clearing
// the points does not show their buttons again on a panel that is fading out.
void vxFlightRecorder::close() {
    if (panelState == closed) return;
    panelState = closed;
    _hide(minimisedElements);
    vxWidget::lessonShowing = false;
    stop();
    clear();
    _fade(panelElements, false, panelFadeMs);
    _fade(tuitionElements, false, panelFadeMs);
}

// Opening one drop-down closes the other and releases its button, so the two are not open
// together.
void vxFlightRecorder::toggleColourPanel() {
    for (simGuiElement* e : colourDropDown)
        if (e) e->setVisible(!e->visible);
    _hide(speedDropDown);
    setValue("flightRecorder_speed", 0);
}

void vxFlightRecorder::toggleSpeedPanel() {
    for (simGuiElement* e : speedDropDown)
        if (e) e->setVisible(!e->visible);
    _hide(colourDropDown);
    setValue("flightRecorder_colour", 0);
}

// Also true when stopped or paused, as long as the panel is open or minimised. Only a recording in
// progress, a closed panel or mode 0 turns it off.
bool vxFlightRecorder::isPlaybackCameraActive() const {
    return panelState != closed && recordingState != recordingState_ && (viewMode == 1 || viewMode == 2);
}

// The recorder keeps ownership: the pointer is good only until clear or a save or load moves or
// drops the models.
vxFlightRecorderModel* vxFlightRecorder::getModel(int index) const {
    if (index < 0 || index >= int(models.size())) return nullptr;
    return models[size_t(index)].get();
}

// ---------------------------------------------------------------------------------------------
// Hooks

void vxFlightRecorder::addModel(zarnObject* model) {
    if (recordingState != recordingState_) return;
    auto recorded = std::make_unique<vxFlightRecorderModel>();
    recorded->attach(model);
    if (!recorded->recording) {
        recorded->recording = true;
        // A model that joins during a recording starts at the current time, so playback can leave
        // it out before that.
        recorded->startTime = currentTime;
    }
    models.push_back(std::move(recorded));
}

// Ends the model's span and forgets the live object, while the recorded frames stay. It is to be
// called before the object goes away, as liveModel would otherwise be left pointing at it.
void vxFlightRecorder::removeModelObject(zarnObject* model) {
    for (auto& m : models) {
        if (m->liveModel != model) continue;
        m->endRecording(currentTime, isPlayingBack());
        m->liveModel = nullptr;
        return;
    }
}

// Asking for the site already being recorded changes nothing. A new one closes the span before it
// at the same moment its own begins, so the spans meet without a gap; an end of 0 stays until the
// next site or stop fills it in.
void vxFlightRecorder::recordFlyingSite(const std::string& name) {
    if (recordingState != recordingState_) return;
    if (!flyingSites.empty() && flyingSites.back().name == name) return;
    if (!flyingSites.empty()) flyingSites.back().endTime = currentTime;
    flyingSites.push_back({name, currentTime, 0});
}

void vxFlightRecorder::recordParticle(vxModelSmokeParticle* puff, const zarnObject* model, const float numbers[4]) {
    if (recordingState != recordingState_ || !puff) return;
    for (auto& m : models) {
        if (m->liveModel != model) continue;
        vxFlightRecorderParticle p;
        p.startTime = currentTime;
        p.position = simVector3(puff->position[0], puff->position[1], puff->position[2]);
        p.velocity = simVector3(puff->velocity[0], puff->velocity[1], puff->velocity[2]);
        p.third = simVector3(puff->direction[0], puff->direction[1], puff->direction[2]);
        p.colour = puff->colour;
        for (int i = 0; i < 4; ++i) p.numbers[i] = numbers[i];
        p.livePuff = puff;
        m->particles.push_back(p);
        // The record's span ends when the live puff does.
        vxFlightRecorderModel* owner = m.get();
        size_t index = m->particles.size() - 1;
        auto before = puff->releaseCallback;
        // The record is found again by owner and index because particles is a vector, and adding
        // to it can move its elements. The owner is only compared, not followed, so the callback
        // does no harm when the recording has been cleared meanwhile. A callback the puff already
        // had still runs first.
        puff->releaseCallback = [before, owner, index, puff](vxModelSmokeParticle* gone) {
            if (before) before(gone);
            if (!g_flightRecorder) return;
            for (auto& rm : g_flightRecorder->models) {
                if (rm.get() != owner || index >= rm->particles.size()) continue;
                vxFlightRecorderParticle& record = rm->particles[index];
                if (record.livePuff == puff) {
                    record.livePuff = nullptr;
                    record.endTime = g_flightRecorder->currentTime;
                }
            }
        };
    }
}

// Returns a function for the caller to run when the effect ends, or an empty one when nothing is
// being recorded or the model is not part of the recording, so the caller has to test it.
std::function<void()> vxFlightRecorder::recordWaterEffect(int kind, const void* model, const simVector3& point,
                                                          const simVector3& velocity) {
    if (recordingState != recordingState_) return nullptr;
    for (auto& m : models) {
        if (m->liveModel != model) continue;
        vxFlightRecorderWaterEffect w;
        w.startTime = currentTime;
        // Any kind but 1 is stored as 0. The kind also decides where the velocity goes: in third
        // for 1, in second for 0.
        w.kind = kind == 1 ? 1 : 0;
        w.first = point;
        if (w.kind == 1) w.third = velocity;
        else w.second = velocity;
        w.liveOpen = true;
        m->waterEffects.push_back(w);
        vxFlightRecorderModel* owner = m.get();
        size_t index = m->waterEffects.size() - 1;
        return [owner, index] {
            if (!g_flightRecorder) return;
            for (auto& rm : g_flightRecorder->models) {
                if (rm.get() != owner || index >= rm->waterEffects.size()) continue;
                vxFlightRecorderWaterEffect& record = rm->waterEffects[index];
                // Only the first call closes the effect, and an end time set before then is kept.
                if (record.liveOpen) {
                    record.liveOpen = false;
                    if (record.endTime == 0) record.endTime = g_flightRecorder->currentTime;
                }
            }
        };
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void vxFlightRecorder::renderPlayback() {
    if (!isPlayingBack()) return;
    for (auto& m : models) m->renderOpaque();
}

void vxFlightRecorder::renderPlaybackPass(const simLight* light) {
    if (!isPlayingBack()) return;
    for (auto& m : models) m->renderShadow(light);
}

void vxFlightRecorder::renderModelsPass1(const simMatrix* extra) {
    if (!isPlayingBack()) return;
    for (auto& m : models) m->renderPass1(extra);
}

void vxFlightRecorder::renderModelsPass2(const simMatrix* extra) {
    if (!isPlayingBack()) return;
    for (auto& m : models) m->renderPass2(extra);
}

// ---------------------------------------------------------------------------------------------
// Files

vxRecordingBody vxFlightRecorder::_takeBody() {
    // The models are moved out, not copied, so the recorder has none until the caller gives them
    // back. The sites, messages and commentary names are copies.
    vxRecordingBody body;
    body.length = recordingLength;
    body.inPoint = inPoint;
    body.outPoint = outPoint;
    body.models = std::move(models);
    models.clear();
    body.flyingSites = flyingSites;
    body.messages = messages;
    body.commentaryFolder = commentaryFolder;
    body.commentaryFile = commentaryFile;
    return body;
}

void vxFlightRecorder::_adoptBody(vxRecordingBody&& body) {
    // Clearing comes first, as it resets the points and the length that are filled in next. The
    // commentary names in the body are not taken over here; load attaches them afterwards.
    clear();
    recordingLength = body.length;
    inPoint = body.inPoint;
    outPoint = body.outPoint;
    models = std::move(body.models);
    flyingSites = std::move(body.flyingSites);
    messages = std::move(body.messages);
}

bool vxFlightRecorder::save(const std::string& path, const vxRecordingSaveInfo& info) {
    simLog("Saving recording: " + path + "...");
    vxRecordingBody body = _takeBody();
    std::string bytes;
    simVersion version = g_application ? g_application->getVersion() : simVersion();
    bool composed = false;
    try {
        composed = vxRecordingFile::compose(body, info, version, bytes);
    } catch (const std::bad_alloc&) {
        bytes.clear();
    }
    // The models return before any exit from the method, whether or not composing worked. This is
    // also why running out of memory is caught above: leaving by that exception would lose the
    // recording.
    models = std::move(body.models);
    if (!composed) {
        simLog("ERROR: Compression failed\n");
        tell("The recording could not be saved: " + path);
        return false;
    }
    // Written beside the target and renamed over it: a failed save keeps the old file.
    if (!platformFiles::writeFileAtomically(path, bytes)) {
        simLog("ERROR: File handle not opened\n");
        tell("The recording could not be saved: " + path);
        return false;
    }
    currentFileName = utils::getFileName(path);
    recordingsFolder = folderOf(path);
    simLog("done\n");
    return true;
}

bool vxFlightRecorder::load(const std::string& path) {
    simLog("Loading recording: " + path + "...");
    std::string bytes;
    if (!platformFiles::readFile(path, bytes)) {
        simLog("ERROR: File handle not opened\n");
        tell("The recording could not be opened: " + path);
        return false;
    }
    // Nothing changes until the whole file is read.
    vxRecordingHeader header;
    vxRecordingBody body;
    std::string reason;
    bool parsed = false;
    try {
        parsed = vxRecordingFile::parse(bytes, header, body, reason);
    } catch (const std::bad_alloc&) {
        // What the file asks for is bounded by its size; this is a machine out of memory.
        reason = "not enough memory";
    }
    if (!parsed) {
        // One reason, the same in the log and on the screen.
        std::string logged = reason;
        // The cast is needed because toupper is undefined for a negative char other than EOF.
        if (!logged.empty()) logged[0] = char(std::toupper(static_cast<unsigned char>(logged[0])));
        simLog("ERROR: " + logged + "\n");
        tell("The recording could not be loaded (" + reason + "): " + path);
        return false;
    }
    // Whatever is running ends only now, after the new file has been read in full, so a failed
    // load leaves a running recording or playback as it was.
    stop();
    for (const auto& m : body.models) simLog("Loading model: " + m->modelSelection.modelName + "-done\n");
    std::string folder = body.commentaryFolder, file = body.commentaryFile;
    _adoptBody(std::move(body));
    currentFileName = utils::getFileName(path);
    recordingsFolder = folderOf(path);
    pilotName = header.getPilotName();
    description = header.getDescription();
    // Has to follow both _adoptBody, whose clear empties the commentary fields, and the change of
    // recordingsFolder, which is where the file is looked for.
    if (!file.empty()) attachCommentary(folder, file);
    for (auto& m : models) {
        // The lookup reports a missing file as the text "NULL". The first missing model is logged
        // and the loop ends, so the pilot gets one box however many are missing.
        if (zarnModelNames::findInside("objects/aircraft", m->modelSelection.modelName + ".geo") != "NULL") continue;
        simLog("ERROR: Could not find geometry for model: " + m->getDisplayText() + "\n");
        // The box needs the GUI (a recorder without one only logs).
        if (g_guiManager)
            simGuiMessageBox::showErrorBox(
                "One or more models in this recording could not be loaded and will not be shown.", false,
                "currentErrorCollection");
        break;
    }
    simLog("done\n");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commentary and messages

void vxFlightRecorder::attachCommentary(const std::string& folder, const std::string& file) {
    // The folder is kept to be saved with the recording; the sound itself is looked for in the
    // recordings folder. If the file is not there, a resource already loaded under that name is
    // still used.
    commentaryFolder = folder;
    commentaryFile = file;
    commentaryOn = true;
    commentaryStop();
    commentarySound = nullptr;
    if (!g_resources || !zarnModelNames::isUsable(file)) {
        simLog("ERROR (vxFlightRecorder::attachCommentary): Resource not loaded\n");
        return;
    }
    const std::string path = recordingsFolder + "/" + file;
    if (platformFiles::fileExists(path)) g_resources->loadUnknownResource(this, path, "");
    commentarySound = dynamic_cast<simSoundeffect*>(g_resources->getResource(file, false));
    if (!commentarySound) simLog("ERROR (vxFlightRecorder::attachCommentary): Resource not loaded\n");
}

void vxFlightRecorder::commentaryStart() {
    // Nothing starts once the time is past the end of the sound: a commentary of 30 seconds is not
    // started at 40. When it is turned off, it is started silent, so it keeps its place.
    if (commentarySound && !commentaryInstance && playbackSpeed == 1.0f &&
        commentarySound->getDuration() > currentTime) {
        commentarySound->play(false, 100, 100, simVector3(0, 0, 0), simVector3(0, 0, 0), &commentaryInstance);
        if (commentaryInstance && !commentaryOn) commentaryInstance->setVolume(0);
    }
    if (commentaryInstance) commentaryInstance->setPlayPosition(currentTime);
}

void vxFlightRecorder::commentaryStop() {
    if (commentaryInstance) commentaryInstance->stop();
    // Dropped as well as stopped, because commentaryStart makes a new instance only when there is
    // none.
    commentaryInstance.reset();
}

float vxFlightRecorder::subtitleBandHeight() const {
    simFont* font = g_resources ? dynamic_cast<simFont*>(g_resources->getResource("flightRecorderFont", false)) : nullptr;
    if (!font && g_guiManager) font = g_guiManager->getFontInSlot(0);
    gfxRect rect{};
    if (font) font->getTextRect("Ag", -1, rect);
    return float(rect.bottom - rect.top) + 30;
}

// Tells the view layout where the panel, its minimised bar, the tuition bar and the subtitle band
// want to stand. takeLayout reads the answer, finding the elements again by the same names.
void vxFlightRecorder::reportToLayout(zarnViewLayout::scene& scene) {
    auto rectOf = [](simGuiElement* e) {
        return zarnViewLayout::box{float(e->getX()), float(e->getY()), float(e->getX() + e->getWidth()),
                                   float(e->getY() + e->getHeight())};
    };
    auto shown = [](simGuiElement* e) { return e && e->isVisible() && !e->isQueued(); };
    const float W = scene.width, H = scene.height;
    if (panelState == open_ && !tuitionMode && shown(panelDialog)) {
        // The panel with its title buttons standing out above it; the drop-downs it opens below
        // hang over the view while the pilot uses them.
        zarnViewLayout::element e;
        e.name = panelDialog->getName();
        // Where its dock (or the pilot's hand) puts it, without the placement's shift.
        auto* dialog = dynamic_cast<simGuiDialogBox*>(panelDialog);
        // The position read from the dialog includes the shift of the last placement, so it is
        // taken off again. For a panel docked at 0 and moved down by 40, the place reported is
        // still 0; otherwise the shift would feed back into the next placement.
        const float shift = dialog ? dialog->alignmentOffsetY : 0;
        const int panelBottom = panelDialog->getY() + panelDialog->getHeight();
        zarnViewLayout::box b = rectOf(panelDialog).moved(0, -shift);
        // Elements reaching below the panel's bottom edge are left out, so an open drop-down does
        // not make the panel claim more room. Title buttons above it do extend the box upwards.
        for (simGuiElement* c : panelElements)
            if (shown(c) && c != panelDialog && c->getY() + c->getHeight() <= panelBottom) {
                const zarnViewLayout::box r = rectOf(c).moved(0, -shift);
                b = {std::min(b.x0, r.x0), std::min(b.y0, r.y0), std::max(b.x1, r.x1), b.y1};
            }
        e.own = {b};
        e.makesRoom = true;
        // Out of its dock (dragged there now or at an earlier run) it stands where the pilot put it.
        e.byHand = dialog && dialog->alignment == 0;
        scene.elements.push_back(e);
    }
    // The subtitles' band and the tuition bar: the instruments step aside for them.
    float bandBottom = H - 10;
    if (panelState == minimised && !minimisedElements.empty() && shown(minimisedElements.front())) {
        zarnViewLayout::element e;
        e.name = minimisedElements.front()->getName();
        e.own = {rectOf(minimisedElements.front())};
        scene.elements.push_back(e);
        // A tuition video's bar minimised stands at the bottom centre: the subtitles stand above
        // it, as above the tuition bar.
        if (tuitionMode) bandBottom = std::min(bandBottom, e.own[0].y0 - 10);
    }
    auto* bar =
        tuitionMode && !tuitionElements.empty() ? dynamic_cast<simGuiDialogBox*>(tuitionElements.front()) : nullptr;
    if (bar && panelState == open_) {
        // The bar's place counts whether or not it is faded out with the resting pointer.
        bar->alignmentOffsetX = bar->alignmentOffsetY = 0;
        zarnViewLayout::element e;
        e.name = bar->getName();
        e.own = {rectOf(bar)};
        scene.elements.push_back(e);
        bandBottom = float(bar->getY()) - 10;
        scene.lesson = true;
    }
    // The band is reported for the whole playback when there are messages, not just while one is
    // showing, so the instruments do not jump each time a subtitle comes or goes.
    if ((bar && panelState != closed) || (isPlayingBack() && !messages.empty())) {
        zarnViewLayout::element e;
        e.name = "subtitle bar";
        e.own = {{0, bandBottom - subtitleBandHeight(), W, bandBottom}};
        scene.elements.push_back(e);
        scene.lesson = true;
    }
}

void vxFlightRecorder::takeLayout(const zarnViewLayout& layout) {
    // The panel where the placement put it: at its dock, or below what the pilot placed there.
    if (auto* panel = dynamic_cast<simGuiDialogBox*>(panelDialog)) {
        const zarnViewLayout::element* e = layout.find(panel->getName());
        panel->alignmentOffsetY = 0;
        // The shift is the difference between the place given and the place asked for: asked for 0
        // and placed at 40, the panel moves down by 40. With no answer it stays at its dock.
        if (e && !e->placed.empty() && !e->own.empty()) panel->alignmentOffsetY = e->placed[0].y0 - e->own[0].y0;
    }
    const zarnViewLayout::element* band = layout.find("subtitle bar");
    // A value of -1 means no place was given, and drawMessages then falls back to 10 pixels above
    // the bottom.
    subtitleBottom = band && !band->placed.empty() ? band->placed[0].y1 : -1;
    // A mode's toolbars that find no place clear of the panel as the mode starts: the panel
    // makes room, minimised to its bar (brought back, the panel stays, and they go below it).
    const zarnViewLayout::element* toolbars = layout.find("toolbars");
    // Compared before toolbarsShown is updated, so this is true only when the toolbars first
    // appear. A panel the pilot brings back afterwards is therefore not minimised again.
    const bool modeStarts = toolbars && !toolbarsShown;
    toolbarsShown = toolbars != nullptr;
    if (modeStarts && toolbars->needRoom && panelState == open_ && !tuitionMode && recordingState != recordingState_)
        minimise();
}

// Gives a message's opacity and moves its fade along, so it changes the message it is asked about.
// The fade has its own clock and takes 250 ms at any playback speed: 100 ms after the start it
// gives 0.4, and 100 ms after the end 0.6.
float vxFlightRecorder::messageAlpha(vxFlightRecorderMessage& m) {
    float alpha;
    if (m.startTime <= currentTime && currentTime < m.endTime) {
        if (!m.shown) {
            m.shown = true;
            m.fadeClock.reset();
            m.fadeClock.start();
        }
        alpha = float(m.fadeClock.getElapsed() / 250);
    } else {
        // A message that has not been shown yet has no fade to finish; without this test it would
        // fade out on screen before its time came.
        if (!m.shown && m.fadeClock.isRunning() == false) return 0;
        if (m.shown) {
            m.shown = false;
            m.fadeClock.reset();
            m.fadeClock.start();
        }
        alpha = 1 - float(m.fadeClock.getElapsed() / 250);
    }
    // Only the upper end is limited. Long after the end the value is negative, which drawMessages
    // treats as not visible.
    return std::min(alpha, 1.0f);
}

void vxFlightRecorder::drawMessages() {
    if (!isPlayingBack() || !g_graphics || !g_graphics->renderer || !g_graphics->window) return;
    simFont* font = g_resources ? dynamic_cast<simFont*>(g_resources->getResource("flightRecorderFont", false)) : nullptr;
    if (!font && g_guiManager) font = g_guiManager->getFontInSlot(0);
    float w = g_graphics->window->renderWidth, h = g_graphics->window->renderHeight;
    // The band's bottom where the view's placement keeps it: 10 pixels above the view's bottom,
    // or above the tuition bar in tuition mode.
    const float bottom = subtitleBottom >= 0 ? subtitleBottom : h - 10;
    for (vxFlightRecorderMessage& m : messages) {
        float alpha = messageAlpha(m);
        if (alpha <= 0 || !font) continue;
        gfxRect rect;
        font->getTextRect(m.text, -1, rect);
        float tw = float(rect.right), th = float(rect.bottom);
        float bar = th + 30;
        // The black bar reaches an opacity of 200 out of 255 so the view still shows through,
        // while the text above it goes up to 255.
        uint32_t box = uint32_t(alpha * 200) << 24;
        g_graphics->renderer->drawRectangle({0, bottom - bar}, {w, bottom}, box, nullptr);
        simDrawTrace::add(simDrawTrace::panel, "subtitle bar", 0, bottom - bar, w, bottom);
        uint32_t white = uint32_t(alpha * 255) << 24 | 0xFFFFFF;
        font->drawText(m.text, (w - tw) / 2, bottom - bar / 2 - th / 2, white);
    }
}

// An end time of 0 marks the message as still open, which is how currentMessage finds it for
// endMessage.
void vxFlightRecorder::newMessage(const std::string& text) { messages.push_back({text, currentTime, 0, false, {}}); }

// Returns the first message in the list that is open or spans the current time, or -1. The start
// is excluded, so a finished message is not found at the exact moment it begins.
int vxFlightRecorder::currentMessage() const {
    for (size_t i = 0; i < messages.size(); ++i) {
        const vxFlightRecorderMessage& m = messages[i];
        if ((m.startTime < currentTime && currentTime < m.endTime) || m.endTime == 0) return int(i);
    }
    return -1;
}

void vxFlightRecorder::endMessage() {
    int i = currentMessage();
    if (i >= 0) messages[size_t(i)].endTime = currentTime;
}

void vxFlightRecorder::clearMessage() {
    int i = currentMessage();
    if (i < 0) return;
    // The last message takes the place of the removed one, which saves moving the rest but changes
    // their order, so an index obtained earlier may now name another message.
    messages[size_t(i)] = messages.back();
    messages.pop_back();
}
