#pragma once
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/model/vxAircraftState.h"
#include "app/model/vxFlightInformationData.h"
#include "app/model/vxModelNetworking.h"
#include "app/model/vxNodeTransformation.h"
#include "app/model/zarnModelInfo.h"
#include "app/model/zarnModelSelection.h"
#include "engine/core/simColour.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"
#include "engine/physics/simCollisionInfo.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simSceneDynamicVisual.h"
#include "engine/scene/simSceneObject.h"
#include "engine/sound/simSoundHandle.h"

class simGeometry;
class simHeirachyNode;
class simSceneGeometryNode;
class simSceneLeaf;
class simDynamicReactionObject;
class simSoundeffect;
class vxModelSmokeParticle;
class simParticle;
class simParticleType;

// A body and the scene leaves that follow it.
struct vxBodyLeafAttachment {
    simDynamicObjectBody* body = nullptr;
    std::vector<simSceneLeaf*> leaves;
};

// One simulated model flown by one player slot: an update object whose step runs its Lua model
// script, a scene object drawn from the model's geometry, and a physics object made of the
// bodies, shapes, joints and materials that the script's create builds through the object_*
// functions. Deleted through its safe-delete part, after the current update.
class zarnObject : public simUpdateObject,
                   public simSceneObject,
                   public simDynamicObject,
                   public simInputObject,
                   public simSafeDeleteObject {
public:
    zarnObject();
    ~zarnObject() override;

    // 0 ready; 1 version refused; 2 no geometry; 3 mode refused or start position not clear.
    int load(const zarnModelInfo& info);
    void initialise(float scaleFactor);
    // The name of the texture that carries the model's own paint, which a paint scheme replaces.
    std::string basePaintTexture() const;
    // After the script built its bodies: the training undercarriage's four floating wheels.
    void onDynamicsSetup();

    // simUpdateObject: the pilot's reset and pause controls, the control record, the
    // instruments, the stopwatches and kinematics, the script's update and what its outputs
    // drive (rotor animation, ripples), then failures, crash reset and bomb drops.
    void update() override;
    std::string getTypeName() const override { return "zarnObject"; }
    // simSceneObject: leaves follow their bodies.
    void prepareForRender() override;
    // simDynamicObject
    void onCollision(simDynamicReactionObject* other, const simCollisionInfo& info, simDynamicObjectBody* body) override;
    void onComponentImpact(const std::string& componentName, const std::string& flagName) override;
    void onShapeCrash(const std::string& functionName, const std::string& shapeName) override;
    void onBreak() override;
    void onInvalidState() override;
    void preStep() override;
    void postStep() override;
    // simInputObject
    void handleInputEvent(const simInputEvent& event) override {}
    // simSafeDeleteObject
    void release(const std::string& collectionName, bool anyCollection) override {
        simSafeDeleteObject::safeDelete(collectionName, anyCollection);
    }

    // The crash functions of the shapes that crashed during the last physics step, called with
    // (index, shape name) once the step is over.
    void runShapeCrashFunctions();
    std::vector<std::pair<std::string, std::string>> pendingShapeCrashes;

    // Per-step rules: the reset after a crash, the training modes' limits and the timed failures.
    void checkCrashReset();
    void checkTrainingLimits();
    void updateFailures(double dt);
    // Failure slot 0..24: arming it writes the setting's value to the script's failure key;
    // resetting it writes -1 and re-arms it with a new random delay of 10..120 s.
    void setFailure(int slot, float value);
    void resetFailure(int slot);
    static const char* failureKey(int slot);
    // The training gear's world box, appended to the shadow casters.
    void addTrainingGearBounds(std::vector<simBoundingBox>& list) const;
    // Whether this machine handles the model: outside a session always, in one only the local
    // user's network model.
    bool isOwnedHere() const;
    // A report shown only the first time this model gives this text.
    void reportOnce(const std::string& text);

    // Drawing extras: the pilot figure, training gear and streamers in the effects pass and
    // into the shadow map, and the model drawn into the binocular view's inset.
    void drawAttachments(uintptr_t effect);
    void drawAttachmentShadows();
    void drawInBinocularView();
    // What is drawn outside the scene's own passes with the scene's lighting (a played
    // recording's models, the transmitter display's sticks): the scene's lighting effect, 0
    // while it is not compiled; and the paint scheme's bitmap that stands in for a model's base
    // texture, 0 for "Default" or when not loaded.
    static uintptr_t sceneLightingEffect();
    // What drawn extras write their depth into the shadow map with: the shadow pass's effect, 0
    // while it is not compiled.
    static uintptr_t shadowPassEffect();
    static uintptr_t schemeTextureOf(const std::string& model, const std::string& scheme);

    // Rotor animation helpers: the cyclic shaping sign(x) |x|^0.7 and the main rotor's turn in
    // one step of dt ms at rotor speed u with the governor speed G.
    static float shapeCyclic(float x);
    static double mainRotorTurn(double dt, double direction, double u, double governor);
    // A draw in 0..range-1 for ranges beyond one draw's 0..32767 (two draws make 30 bits).
    static int drawBelow(int range);

    // The holds and rotation locks of the hover and torque training modes.
    void applyTrainingLocks();
    void crash(int kind);
    void placeForLaunch(float height);

    int getGeometryCount() const { return geometry ? 1 : 0; }
    simGeometry* getGeometry(int i) const { return i == 0 ? geometry : nullptr; }
    // The physics view of a geometry node, made once per node and kept with the model.
    simSceneGeometryNode* physicsNode(simHeirachyNode* node);
    // The camera target: the first body's position, or the origin without bodies.
    simDynamicMath::vec3 getPosition() const;
    simDynamicMath::vec3 getVelocity() const { return linearVelocity; }

    // Model information and selection.
    zarnModelInfo modelInfo;
    zarnModelSelection modelSelection;
    simGeometry* geometry = nullptr;
    int category = 1;
    int modelClass = 1;
    int index = 0;
    // The pilot of this program (0..7) whose transmitter and profile fly the model: the pilot of
    // its slot, in a session 0 for the local user's model; -1 for another user's model, which no
    // pilot here flies (the network moves it).
    int controlId = 0;
    bool isNetworkModel = false;

    // Pilot figure.
    float pilotPosition[4] = {0, 0, 0, 1};
    int pilotIndex = 0;
    std::string pilotName = "None";
    simGeometry* pilotGeometry = nullptr;

    // Streamers: left wing, right wing, tail.
    struct streamerRecord {
        simColour colour;
        float length = 0;
    };
    // By slot: the right wing's (its tip at the geometry's least x), the left wing's (at its
    // greatest x) and the tail's.
    streamerRecord streamers[3];
    // Makes the streamers of the records whose length is above 0 (through the model host; the
    // streamer objects belong to the competitions).
    void createStreamers();

    float scale = 1.0f;
    float renderScale = 1.0f;
    float trainingGearScale = 1.0f;
    float zoomAddition = 0;
    float cameraTargetDistance = 0;
    bool handLaunched = false;
    bool trainingGearEnabled = false;
    bool outOfFuel = false;
    // The fuel timer, the slower-updates flag and the may-be-launched flag that the state query
    // reports (nothing in the model sets them yet: the training and competition modes will).
    double fuelTimer = 0;
    bool performSlowerUpdates = false;
    bool mayBeLaunched = false;
    bool crashed = false;
    int crashKind = 0;

    // Ground ray: the last hit (y = -10000 when nothing was hit since the last pre-step).
    simDynamicMath::vec3 groundHit{0, -10000, 0};
    simCollisionInfo groundInfo;
    simDynamicMath::vec3 upVector{0, 1, 0};
    simDynamicMath::vec3 visualOffset{0, 0, 0};

    // Start and orientation.
    zarnModelSpot startSpot;
    float yaw = 0, pitch = 0;
    double heading = 0;

    // Kinematics of the first body.
    simDynamicMath::vec3 position{0, 0, 0};
    simDynamicMath::vec3 linearVelocity{0, 0, 0};
    float speed = 0;
    simDynamicMath::vec3 forward{0, 0, 1};
    simDynamicMath::mat4 orientation, inverseOrientation, renderMatrix;

    // Timers and state.
    double creationTime = 0;
    double crashTime = 0;
    double flightTime = 0;
    double creationDynamicsTime = 0;
    struct smokeChannel {
        simDynamicMath::vec3 position;
        double time = 0;
    };
    smokeChannel smoke[8];
    struct failureSlot {
        float elapsed = 0;
        float delay = 0;
        bool active = false;
    };
    failureSlot failures[25];
    enum stopwatchId {
        runningWatch = 0,
        contactWatch = 1,
        airborneWatch = 2,
        waterEffectsWatch = 3,
        splashWatch = 4,
        impactWatch = 5,
        componentImpactWatch = 6,
        bombWatch = 7,
        stopwatchCount = 14
    };
    simStopwatch stopwatches[stopwatchCount];
    bool inContact = false, touched = false, firstFrame = true, stepped = false, streamersCreated = false;

    // Update state: previous readings of the reset and pause controls (-999 none yet), the
    // rotor angles, the cyclic samples, the last ripple's dynamics time and the instrument record.
    float previousReset = -999, previousPause = -999;
    double mainRotorAngle = 0, tailRotorAngle = 0;
    std::deque<float> cyclicPitchSamples, cyclicRollSamples;
    double lastRippleTime = -1e9;
    bool gearDown = false;
    vxFlightInformationData flightInformation;

    // Helpers.
    simDynamicObjectBody* canopyBody = nullptr;
    simDynamicObjectBody* motionBounceBody = nullptr;
    simSceneLeaf* canopyLeaf = nullptr;
    simSceneLeaf* motionBounceLeaf = nullptr;
    dGeomID groundRay = nullptr;
    simDynamicReactionObject* groundRayReaction = nullptr;

    std::vector<vxBodyLeafAttachment> leafAttachments;

    // Sounds: one holder per started sound, in start order; a holder keeps its name, the
    // caller's number and a weak handle to the playing instance (empty once it ends).
    struct soundHolder {
        std::string name;
        int number = 0;
        float distanceScale = 1;
        simSoundHandle handle;
    };
    std::vector<std::unique_ptr<soundHolder>> sounds;
    soundHolder* playSoundEffect(simSoundeffect* effect, const std::string& name, int number, bool loop, bool attach,
                                 float distanceScale);
    // The last holder with this name and number, or none.
    soundHolder* findSound(const std::string& name, int number) const;
    void stopSoundEffect(const std::string& name, int number);
    void alterSoundEffect(const std::string& name, int number, float volume, float pitch);
    // Every playing instance follows the model (positions multiplied by its distance scale).
    void moveSounds();

    // Smoke: a puff from the second emission of a channel on, while emissions follow each
    // other within 250 ms. Answers the puff kept by the smoke list, or none.
    vxModelSmokeParticle* emitParticle(const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity,
                                       float amount, bool dense, const simColour& colour, int channel);
    static constexpr double smokeChannelGapMs = 250;
    // A particle of the model (splash, spray): none when it may be suppressed and the water
    // draws such effects itself.
    simParticle* createParticle(simParticleType* type, const simVector3& position, const simVector3& velocity,
                                bool noSuppress);

    // Node animation.
    std::vector<vxNodeTransformation> nodeTransformations;
    void setNodeTransformation(const std::string& nodeName, const std::string& centreNodeName, float yaw, float pitch,
                               float roll, const float offset[3], bool asLocal);
    void setNodeMatrix(const std::string& nodeName, const simMatrix& matrix, bool asLocal);
    // The node's pivot plus its parents' while the parent is of kind 2 or 5; (0, 0, 0) for none.
    static simVector3 getNodeWorldPosition(const simHeirachyNode* node);
    static simVector3 getNodePivot(const simHeirachyNode* node);
    // The rotation by degrees about the axis from pA towards pB, with pC fixing the roll of the
    // axis frame: T(-pA) . inverse(L) . RotZ . L . T(pA), L the transposed left-handed look-at
    // from the origin towards the axis with the way to pC as up.
    static simMatrix rotateAboutAxisMatrix(const simVector3& pA, const simVector3& pB, const simVector3& pC,
                                           float degrees);
    // The per-frame application of the node transformations.
    void animateNodes();
    void setShadowNode(const std::string& nodeName);

    // Network state.
    vxModelNetworking networking{this};
    vxAircraftState controlState;
    // The sum of the model name's bytes as signed 8-bit values.
    int32_t getModelKey() const;
    static int32_t modelKeyOf(const std::string& name);
    void setCrashed();
    // objectList[index].scriptInputs[1..count] (0 where missing) and setting them.
    void getScriptInputs(float* values, int count) const;
    void setScriptInputs(const float* values, int count);

    simSceneDynamicVisual sceneVisual;

private:
    static void groundRayCallback(intptr_t model, simDynamicReactionObject* other, const simCollisionInfo& info);
    // The model's script table objectType[<name>] pushed on the stack (false: nothing pushed).
    bool _pushTypeTable();
    // Calls objectType[<name>][field] with numbers, protected; false when missing or failing.
    bool _callTypeFunction(const std::string& field, const std::vector<double>& arguments);
    void _refreshKinematics();
    std::vector<std::unique_ptr<simSceneGeometryNode>> physicsNodes;
    bool loaded = false;
    bool updateFailureReported = false;
    std::set<std::string> reportedTexts;
    // Steps 15.5-15.7 of the update: helpers, rotor animation and ripples.
    void _applyScriptOutputs(double dt, double u, bool rotorcraft);
    void _leafMoves();
    void _fillFlightInformation();
    void _readPilotControls(bool& destroyed);
    void _dropBomb();
};
