#pragma once
#include <memory>
#include <string>

#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxFlightRecorderModel.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/recorder/vxRecordingFile.h"
#include "app/widgets/vxWidgetServices.h"
#include "tools/flightRunner/flightRunner.h"

// The program with the widgets and the recorder, on the staged program folder, at 800 x 600,
// without a transmitter unless the test adds one, drawn every drawEvery frames.
inline flightRunOptions recorderProgram(const std::string& userFolder, const std::string& extraOptions = "",
                                        int drawEvery = 20) {
    installWidgetServices();
    installRecorderServices();
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = userFolder;
    o.width = 800;
    o.height = 600;
    o.drawEvery = drawEvery;
    o.extraOptions = extraOptions;
    return o;
}

// A small recording made by code: one model with two nodes (the second absent) and a sound, three
// frames 100 ms apart moving along x, a smoke puff, a ripple, a flying-site span and a message.
inline std::unique_ptr<vxFlightRecorderModel> recordedModelFixture(int frames = 3) {
    auto m = std::make_unique<vxFlightRecorderModel>();
    m->modelSelection = zarnModelSelection("pittsSpecial", "Default", "Default");
    m->geometryName = "pittsSpecial.geo";
    m->modelKind = 1;
    m->soundNames = {"engine.wav"};
    m->startTime = 0;
    m->endTime = 100.0f * float(frames - 1);
    m->geometryScale = 1;
    for (int i = 0; i < frames; ++i) {
        vxFlightRecorderFrame_modelState f;
        f.time = 100.0f * float(i);
        f.nodes.resize(2);
        f.nodes[0].present = 1;
        f.nodes[0].matrix = simMatrixTranslation(10.0f * float(i), 0, 0);
        f.nodes[0].colour.set(255, 10, 20, 30);
        f.sounds.push_back({0, 80, 100 + i});
        f.objectState.aircraftState.engine = 0.1f * float(i);
        f.objectState.position = simVector3(10.0f * float(i), 100, 0);
        f.objectState.velocity = simVector3(100, 0, 0);
        m->frames.push_back(f);
    }
    vxFlightRecorderParticle p;
    p.startTime = 50;
    p.endTime = 150;
    p.numbers[1] = 3000;
    m->particles.push_back(p);
    vxFlightRecorderWaterEffect w;
    w.startTime = 20;
    w.endTime = 80;
    w.kind = 1;
    m->waterEffects.push_back(w);
    return m;
}

inline vxRecordingBody recordingFixture() {
    vxRecordingBody body;
    body.length = 200;
    body.inPoint = 0;
    body.outPoint = 0;
    body.models.push_back(recordedModelFixture());
    body.flyingSites.push_back({"flyingField", 0, 200});
    vxFlightRecorderMessage message;
    message.text = "Watch the roll";
    message.startTime = 10;
    message.endTime = 90;
    body.messages.push_back(message);
    body.commentaryFolder = "tutorials/English";
    body.commentaryFile = "roll.wav";
    return body;
}

// The live model recorded standing by the recorder's own frame capture (frames at 0, 100 and
// 200 ms), moved by the offset (cm), and paused in playback at 100 ms in the view mode (none:
// as it is): the recorder draws it there from the next frame on.
inline bool playRecordedCopy(zarnObject* live, const simVector3& offset, int viewMode = -1) {
    auto m = std::make_unique<vxFlightRecorderModel>();
    if (!live || !g_flightRecorder || !m->attach(live)) return false;
    m->recording = true;
    for (float t : {0.0f, 100.0f, 200.0f}) m->recordFrame(t);
    m->recording = false;
    m->startTime = 0;
    m->endTime = 200;
    const simMatrix move = simMatrixTranslation(offset.x, offset.y, offset.z);
    for (auto& f : m->frames) {
        for (auto& n : f.nodes) n.matrix = n.matrix * move;
        f.objectState.position = f.objectState.position + offset;
    }
    vxFlightRecorder* r = g_flightRecorder;
    r->models.push_back(std::move(m));
    r->recordingLength = 200;
    if (viewMode >= 0) r->setViewMode(viewMode);
    r->recordingState = vxFlightRecorder::paused;
    r->currentTime = 100;
    r->playStep();
    return true;
}
