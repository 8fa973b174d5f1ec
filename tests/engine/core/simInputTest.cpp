/*
 * Checks how raw key, character and mouse calls become input events and stored state. Each call
 * updates the keyboard or mouse and sends an event through the hub to the registered receivers,
 * newest first; a recorder keeps what arrives. Time comes from a manual clock, and step() marks
 * the boundary between fixed steps, at which held keys are reported again and one-step flags are
 * cleared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "tests/support/testSupport.h"

namespace {

// An application whose mouse capture the test decides, on a manual clock.
struct captureApp : simApplication {
    captureApp() : simApplication(simVersion(1, 0, 'a'), "InputTest", nullptr, true, 100.0f) {}
    bool isMouseCaptured() override { return captured; }
    // Counts the requests and does not end anything, so a test can check them afterwards.
    void quit() override { ++quits; }
    // While this is false, button presses and wheel turns are dropped.
    bool captured = true;
    int quits = 0;
};

// Registers itself as a receiver through its base class, so creating one is enough to get events.
// It notes each event and its place in the order, can delete another receiver in the middle of a
// delivery, and then claims the input.
struct recorder : simInputObject {
    explicit recorder(std::vector<std::string>* order = nullptr, const char* name = "") : order(order), name(name) {}
    void handleInputEvent(const simInputEvent& e) override {
        events.push_back(e);
        if (order) order->push_back(name);
        if (victim) {
            delete victim;
            // Cleared so that the deletion happens once, at the first event.
            victim = nullptr;
        }
        // Read before this receiver makes its own claim, so it shows what the receivers called
        // earlier have done.
        if (g_application) takenSeen.push_back(g_application->getInputTaken());
        if (g_application) g_application->setInputTaken(true);
    }
    std::vector<simInputEvent> events;
    std::vector<bool> takenSeen;
    std::vector<std::string>* order;
    const char* name;
    recorder* victim = nullptr;
};

struct inputFixture {
    inputFixture() {
        // The application takes its settings folder from the command line during construction. It
        // is set just before and emptied right after, so a later application does not inherit it.
        simApplication::setProcessCommandLine("\"/opt/c/CorvaneSim\" -SETTINGSPATH \"" + folder.path() + "/\"");
        app = std::make_unique<captureApp>();
        simApplication::setProcessCommandLine(std::string());
        new simInput();
        keyboard = new simKeyboard();
        mouse = new simMouse();
        rec = new recorder();
    }
    ~inputFixture() {
        // The recorder goes first, while the hub it is registered with still exists.
        delete rec;
        app.reset();  // deletes the input hub with its mouse and keyboard
    }
    std::vector<int> keyStates() const {
        std::vector<int> s;
        for (const auto& e : rec->events)
            if (e.type == simInputEvent::key) s.push_back(e.keyState);
        return s;
    }
    // Starts a fixed step as the main loop does.
    void step() const {
        // Polling comes first: it repeats the events of held keys and ends the one-step flags of
        // the mouse. The keyboard's pressed flags need the separate call after it.
        g_input->poll();
        keyboard->clearPressed();
    }

    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<captureApp> app;
    simKeyboard* keyboard = nullptr;
    simMouse* mouse = nullptr;
    recorder* rec = nullptr;
};

}  // namespace

TEST(Keyboard, KeyStatesAcrossFixedSteps) {
    inputFixture f;
    // The states read 1 for pressed, 3 for still held, 2 for released and 0 for a release without
    // a press. In order: press 1, poll 3, repeat 3, poll 3, release 2, second press 2, release 2,
    // and 0 for Q.
    f.keyboard->onKey('W', true);
    f.step();                     // held: one poll event
    f.keyboard->onKey('W', true);  // auto-repeat
    f.step();
    f.keyboard->onKey('W', false);
    EXPECT_TRUE(f.keyboard->wasKeyPressed('W'));
    EXPECT_FALSE(f.keyboard->isKeyDown('W'));
    f.keyboard->onKey('W', true);  // again within the same step: reported as 2
    f.keyboard->onKey('W', false);
    f.step();
    EXPECT_FALSE(f.keyboard->wasKeyPressed('W'));
    f.keyboard->onKey('Q', false);  // released without having been down
    EXPECT_EQ(f.keyStates(), (std::vector<int>{1, 3, 3, 3, 2, 2, 2, 0}));
    EXPECT_EQ(f.rec->events[0].code, 'W');
}

TEST(Keyboard, NumericPadDigitsAreDigitKeysAndHighCodesAreIgnored) {
    inputFixture f;
    struct padCase { int code; int stored; };
    // Codes 96 to 105 are lowered by 48, so 101 becomes 53. The neighbours 95 and 106 must stay
    // unchanged.
    const padCase cases[] = {{96, 48}, {101, 53}, {105, 57}, {106, 106}, {95, 95}};
    for (const auto& c : cases) {
        f.rec->events.clear();
        f.keyboard->onKey(c.code, true);
        EXPECT_TRUE(f.keyboard->isKeyDown(c.stored)) << c.code;
        ASSERT_EQ(f.rec->events.size(), 1u);
        EXPECT_EQ(f.rec->events[0].code, c.stored);
        f.keyboard->onKey(c.code, false);
    }
    EXPECT_FALSE(f.keyboard->isKeyDown(101));
    f.rec->events.clear();
    // Both codes lie outside the key table, so they must neither be stored nor sent.
    f.keyboard->onKey(300, true);
    f.keyboard->onKey(-1, true);
    EXPECT_TRUE(f.rec->events.empty());
}

TEST(Keyboard, ShiftEscapeQuits) {
    struct quitCase { std::vector<std::pair<int, bool>> keys; int quits; };
    // Code 16 is Shift and 27 is Escape. The request comes when Escape is released, and only if
    // Escape was down and Shift is still held at that moment.
    const quitCase cases[] = {
        {{{16, true}, {27, true}, {27, false}}, 1},
        {{{27, true}, {27, false}}, 0},
        {{{16, true}, {27, true}, {16, false}, {27, false}}, 0},
        {{{16, true}, {27, false}}, 0},  // Esc was never down
    };
    for (const auto& c : cases) {
        // A new fixture for each case starts with no keys down and a count of 0.
        inputFixture f;
        for (const auto& k : c.keys) f.keyboard->onKey(k.first, k.second);
        EXPECT_EQ(f.app->quits, c.quits);
    }
}

TEST(Keyboard, CharactersAltAndModifiers) {
    inputFixture f;
    // Backspace (8), Escape (27) and Enter (13) give no character event, and 0x1E9 is reduced to
    // its low 8 bits, 0xE9.
    for (int ch : {97, 8, 27, 13, 0x1E9}) f.keyboard->onCharacter(ch);
    f.keyboard->onKey(17, true);
    f.keyboard->onCharacter('b');  // Control held: no character
    f.keyboard->onKey(17, false);
    f.keyboard->onKey(16, true);
    // Alt uses the same states as other keys: 1 for the press, 2 for the release, 0 for a release
    // when it was not down.
    f.keyboard->onAlt(true);
    f.keyboard->onAlt(false);
    f.keyboard->onAlt(false);
    std::vector<int> characters, alts;
    for (const auto& e : f.rec->events) {
        if (e.type == simInputEvent::character) characters.push_back(e.code);
        if (e.type == simInputEvent::altKey) {
            alts.push_back(e.keyState);
            EXPECT_TRUE(e.shift);
            EXPECT_FALSE(e.control);
        }
    }
    EXPECT_EQ(characters, (std::vector<int>{'a', 0xE9}));
    EXPECT_EQ(alts, (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(f.keyboard->altDown);
}

TEST(Mouse, ClicksDoubleClicksAndDrags) {
    inputFixture f;
    // Returns the button states so far and also clears the recorded events, so each check sees
    // only what is new.
    auto buttonStates = [&f]() {
        std::vector<int> s;
        for (const auto& e : f.rec->events)
            if (e.type == simInputEvent::mouseButton) s.push_back(e.buttonState);
        f.rec->events.clear();
        return s;
    };
    f.mouse->onMove(100, 100);
    f.mouse->setButton(0, true);
    f.mouse->setButton(0, false);
    EXPECT_TRUE(f.mouse->clicked[0]);
    f.step();
    f.clock.advanceMs(149);
    // A press less than 150 ms after the last click sends 4 before its normal state. The whole
    // list splits into 1 2 for the first click, 4 1 2 and 4 2 2 for the fast ones, and 1 for the
    // late press.
    f.mouse->setButton(0, true);  // double click, then the press
    f.mouse->setButton(0, false);
    f.mouse->setButton(0, true);  // the click of this step is still set: reported as 2
    f.mouse->setButton(0, false);
    f.step();
    f.clock.advanceMs(150);
    f.mouse->setButton(0, true);  // 150 ms: not a double click
    EXPECT_EQ(buttonStates(), (std::vector<int>{1, 2, 4, 1, 2, 4, 2, 2, 1}));

    // The distance from the press at (100, 100) counts per axis: both are 5 here, though the
    // straight line is about 7. Six pixels along x start the drag.
    f.mouse->onMove(105, 95);  // 5 pixels: no drag yet
    EXPECT_FALSE(f.mouse->dragging[0]);
    f.mouse->onMove(106, 100);
    EXPECT_TRUE(f.mouse->dragging[0]);
    f.mouse->setButton(0, false);
    EXPECT_FALSE(f.mouse->dragging[0]);
    // Stays set until the next step, so code that looks once per step can see it.
    EXPECT_TRUE(f.mouse->dragEnded[0]);
    f.step();
    EXPECT_FALSE(f.mouse->dragEnded[0]);
    EXPECT_FALSE(f.mouse->clicked[0]);
    EXPECT_EQ(f.mouse->previousX, 106);
    // Counted from a start at 200: -100 for the first move, then +5 and +1, make -94.
    EXPECT_EQ(f.mouse->totalX, 106 - 200);
    buttonStates();

    // Gives the single 0 expected below; the press and the wheel turn after it are dropped without
    // the capture.
    f.mouse->setButton(2, false);  // released without having been held
    f.app->captured = false;
    f.mouse->setButton(1, true);   // no press without the mouse
    EXPECT_FALSE(f.mouse->held[1]);
    f.mouse->onWheel(true);
    EXPECT_EQ(buttonStates(), (std::vector<int>{0}));
    f.app->captured = true;
    f.mouse->onWheel(true);
    ASSERT_EQ(f.rec->events.size(), 1u);
    EXPECT_EQ(f.rec->events[0].type, simInputEvent::mouseWheel);
    EXPECT_TRUE(f.rec->events[0].wheelBackward);
}

TEST(Mouse, ScalesClientPixelsToRenderPixels) {
    struct scaleCase { int client, clientSize, renderSize, expected; };
    // Scales by render size over client size and truncates towards zero: 799 * 1024 / 800 =
    // 1022.72 gives 1022, and -6.4 gives -6. A client size of 0 returns the value unscaled, as
    // there is nothing to divide by.
    const scaleCase cases[] = {{400, 800, 1024, 512}, {799, 800, 1024, 1022}, {-5, 800, 1024, -6}, {50, 0, 1024, 50}};
    for (const auto& c : cases) EXPECT_EQ(simMouse::toRenderPixels(c.client, c.clientSize, c.renderSize), c.expected);
    inputFixture f;
    f.mouse->onMove(30, 40);  // no window: client pixels are used as they are
    EXPECT_EQ(f.mouse->x, 30);
    ASSERT_EQ(f.rec->events.size(), 1u);
    EXPECT_EQ(f.rec->events[0].dx, 30 - 200);
    // The pointer at (30, 40) lies on the limit itself, which counts as inside; 30 is below 31.5,
    // which does not.
    EXPECT_TRUE(f.mouse->isInside(30, 40, 30, 40));
    EXPECT_FALSE(f.mouse->isInside(31.5f, 0.f, 100.f, 100.f));
}

TEST(InputHub, DeliversNewestFirstAndSurvivesReceiversLeaving) {
    inputFixture f;
    std::vector<std::string> order;
    // Deleted by the newer receiver during the first event, so the test does not delete it again.
    auto* older = new recorder(&order, "older");
    auto* newer = new recorder(&order, "newer");
    newer->victim = older;  // the newest removes an older one while it handles the event
    f.keyboard->onKey('X', true);
    EXPECT_EQ(order, std::vector<std::string>{"newer"});  // the removed receiver is not called
    // Now the newest, so at the next event it claims the input before "newer" is called. That is
    // why "newer" saw no claim the first time and one the second time.
    auto* third = new recorder(&order, "third");
    order.clear();
    f.keyboard->onKey('X', false);
    EXPECT_EQ(order, (std::vector<std::string>{"third", "newer"}));
    delete third;
    // Cleared once before each delivery: the newest receiver's claim is seen by older ones.
    EXPECT_EQ(newer->takenSeen, (std::vector<bool>{false, true}));
    // A disabled hub delivers nothing, so the count stays at the two earlier events.
    g_input->enabled = false;
    f.keyboard->onKey('Y', true);
    EXPECT_EQ(newer->events.size(), 2u);
    delete newer;
}
