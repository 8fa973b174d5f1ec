#pragma once
#include <deque>
#include <string>
#include <utility>

#include "app/model/zarnModelSelection.h"
#include "engine/core/simStopwatch.h"
#include "platform/net/netPeer.h"

// One pilot of a session: its connection as the host sees it (the key of the record), its pilot
// and flying slots, its name and model, whether it spectates, and its ping figures.
class zarnNetworkUser {
public:
    zarnNetworkUser(const netAddress& address, const std::string& pilotName, const zarnModelSelection& selection,
                    bool spectating, int pilotSlot, int modelCategory);
    virtual ~zarnNetworkUser();

    std::string getPilotName() const { return pilotName; }
    zarnModelSelection getModelSelection() const { return modelSelection; }
    zarnModelSelection getPreviousModelSelection() const { return previousModelSelection; }
    std::string getAddressText() const { return addressText; }

    void setPilotName(const std::string& name);
    // Takes each of the three names unless it is "NO_CHANGE" or unchanged; a new model name
    // keeps the previous selection and counts a model change. category is the new model's.
    void applyUpdate(const zarnModelSelection& selection, int category);
    void setSpectator(bool isSpectating);
    void setPing(double sample);
    void setModelState(bool flag) { modelState = flag; }
    void setLastPosition(const float values[3]);
    // Whether the record is at least this old; once it is, the answer is kept (the clock is not
    // read again for it).
    bool isOlderThan(double ms);

    netAddress address;
    std::string addressText;
    std::string pilotName;
    zarnModelSelection modelSelection;
    zarnModelSelection previousModelSelection;
    int modelCategory = 5;
    int pilotSlot = -1;
    int flyingSlot = -1;
    bool spectating = false;

    int pingsSent = 0;
    int lostPings = 0;
    bool pingOutstanding = false;
    double lastPing = 0.0;
    double maxPing = 0.0;
    std::deque<float> pingHistory;
    float averagePing = 0.0f;
    simStopwatch pingIntervalWatch;
    simStopwatch pingTimeoutWatch;
    // The pings out, by the session time they carry, with the client's clock shift
    // (simNetworkClient::getClockShift) when each was sent: the newest few.
    std::deque<std::pair<float, double>> pingsOut;
    // The clock shift to take off the round trip of the ping that carried sentTime (the shift of
    // the newest ping out when it is not known) and forgets that ping and the older ones.
    double takePingClockShift(float sentTime);
    simStopwatch ageWatch;
    // On the host: the user has told who it is (its pilot record, 91, was taken).
    bool announced = false;
    // On a client: the user's leave was told; the record goes when the deferred messages run,
    // and until then the user is not pinged (the host no longer has it).
    bool leaving = false;
    bool ready = false;
    double knownOlderThan = -1.0;
    int modelChanges = 0;
    // True while the user's model is not installed here (an icon is shown in its place).
    bool modelState = false;
    // The client tries to build the user's model at most once a second (started with the
    // record); the model last told to be missing here, so that it is told once.
    simStopwatch modelAttemptWatch;
    std::string notedModelName;
    float lastPosition[3] = {0, 0, 0};
};
