/*
 * Checks the work the application puts off to a point in the frame: deleting queued objects,
 * running deferred messages and calling update functions. node writes its name to deleted when
 * destroyed, and countCall adds its argument to calls, so both the order and the amount of work
 * can be read afterwards. These two are shared between tests and must be reset before use. The
 * harness owns the application, so it has to exist before objects are queued or messages posted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/simResourceParent.h"
#include "engine/core/simResources.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateFunction.h"
#include "tests/support/headlessHarness.h"

namespace {

std::vector<std::string> deleted;

struct node : simSafeDeleteObject {
    explicit node(std::string n, node* queueOnDeletion = nullptr) : name(std::move(n)), other(queueOnDeletion) {}
    ~node() override {
        deleted.push_back(name);
        // The name is recorded before the other node is queued, so the list shows the order of
        // destruction.
        if (other) other->safeDelete();
    }
    std::string name;
    node* other;
};

struct countingMessage : simDeferredMessage {
    countingMessage(std::vector<std::string>& log, std::string tag, bool postAnother)
        : simDeferredMessage("countingMessage"), out(log), name(std::move(tag)), post(postAnother) {}
    void execute() override {
        out.push_back(name);
        // The follow-up is built with false so that the chain ends after one more message. Its "+"
        // tells it apart from the first.
        if (post) g_application->postDeferredMessage(new countingMessage(out, name + "+", false));
    }
    std::vector<std::string>& out;
    std::string name;
    bool post;
};

int calls = 0;
// Adding the argument instead of 1 lets a single total show which function ran how often.
void countCall(simFunctionArguments* a) { calls += a->number[0]; }
void otherCall(simFunctionArguments*) {}
void inputCall(const simInputEvent&, simFunctionArguments*) {}

}  // namespace

TEST(SafeDeletion, QueuedTwiceIsDeletedOnce) {
    testSupport::headlessHarness h;
    deleted.clear();
    auto* n = new node("a");
    n->safeDelete();
    // The second call must not add another entry, or the pass would delete the same object twice.
    n->safeDelete();
    EXPECT_TRUE(n->isQueued());
    h.app().deletePendingObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a"}));
}

TEST(SafeDeletion, ObjectsQueuedDuringThePassAreDeletedInIt) {
    testSupport::headlessHarness h;
    deleted.clear();
    auto* second = new node("second");
    auto* first = new node("first", second);
    // Only first is queued here. Its destructor queues second while the pass is running, so the
    // pass must go on until the queue is empty.
    first->safeDelete();
    h.app().deletePendingObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"first", "second"}));
}

TEST(SafeDeletion, DirectlyDeletedQueuedObjectIsSkipped) {
    testSupport::headlessHarness h;
    deleted.clear();
    auto* n = new node("direct");
    n->safeDelete();
    // The destructor has to take the object out of the queue; otherwise the pass below would use a
    // dangling pointer.
    delete n;
    h.app().deletePendingObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"direct"}));
}

TEST(SafeDeletion, DestroyingACollectionQueuesItsMembersForTheEndOfTheUpdate) {
    testSupport::headlessHarness h;
    deleted.clear();
    // Objects made from here on join "screen", the update function as well as the node, so
    // destroying that collection reaches both.
    g_resources->setCurrentCollection("screen");
    new node("button");
    simFunctionArguments args;
    args.number[0] = 1;
    calls = 0;
    auto* f = new simUpdateFunction(&countCall, 1000, &args);
    h.app().addUpdateFunction(f);
    g_resources->setCurrentCollection("");
    g_resources->destroyCollection("screen");
    EXPECT_TRUE(f->isQueued());
    EXPECT_TRUE(deleted.empty());
    // This makes the function due, so a count of 0 can only come from its being queued.
    h.clock().advanceMs(1000);
    h.frame(10);
    EXPECT_EQ(calls, 0);  // queued functions no longer run
    EXPECT_EQ(deleted, (std::vector<std::string>{"button"}));
    EXPECT_EQ(h.app().findUpdateFunction(&countCall), nullptr);
}

TEST(EngineDeferredMessages, RunInArrivalOrderIncludingThosePostedMeanwhile) {
    testSupport::headlessHarness h;
    std::vector<std::string> log;
    h.app().postDeferredMessage(new countingMessage(log, "a", true));
    h.app().postDeferredMessage(new countingMessage(log, "b", false));
    h.frame(1);
    // "a" posts "a+" while it runs, which lands behind the waiting "b" but still runs in the same
    // frame. The second frame must then find nothing left.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a+"}));
    h.frame(1);
    EXPECT_EQ(log.size(), 3u);
}

namespace {
struct countedMessage : simDeferredMessage {
    explicit countedMessage(int& destroyed) : simDeferredMessage("countedMessage"), destroyed(destroyed) {}
    ~countedMessage() override { ++destroyed; }
    void execute() override {}
    int& destroyed;
};
}  // namespace

TEST(EngineDeferredMessages, ThoseStillQueuedAtTheEndAreDeletedWithTheApplication) {
    // The counter is declared outside the block because the messages write to it while the harness
    // is being destroyed.
    int destroyed = 0;
    {
        testSupport::headlessHarness h;
        h.app().postDeferredMessage(new countedMessage(destroyed));
        h.app().postDeferredMessage(new countedMessage(destroyed));
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(UpdateFunctions, RunWhenTheirIntervalHasPassed) {
    testSupport::headlessHarness h;
    simFunctionArguments args;
    args.number[0] = 1;
    calls = 0;
    auto* every = new simUpdateFunction(&countCall, 0, &args);
    h.app().addUpdateFunction(every);
    // The same arguments object is used again, so the first function must have kept its own value
    // of 1. If both shared it, the total would be 400 instead of 103.
    args.number[0] = 100;
    auto* slow = new simUpdateFunction(&countCall, 25, &args);
    h.app().addUpdateFunction(slow);
    h.runFrames(3, 10);  // three steps at 10, 20 and 30 ms: the slow one is due only at 30
    EXPECT_EQ(calls, 3 + 100);
    delete every;
    delete slow;
}

TEST(UpdateFunctions, FindSkipsQueuedUpdateFunctionsButNotInputFunctions) {
    testSupport::headlessHarness h;
    auto* f = new simUpdateFunction(&otherCall, 0, nullptr);
    h.app().addUpdateFunction(f);
    auto* i = new simInputEventFunction(&inputCall, nullptr);
    h.app().addInputEventFunction(i);
    EXPECT_EQ(h.app().findUpdateFunction(&otherCall), f);
    f->safeDelete();
    i->safeDelete();
    EXPECT_EQ(h.app().findUpdateFunction(&otherCall), nullptr);
    // A queued input function can still be found until the deletion pass has run, so a caller may
    // get one that is about to go.
    EXPECT_EQ(h.app().findInputEventFunction(&inputCall), i);
    h.app().deletePendingObjects();
    EXPECT_EQ(h.app().findInputEventFunction(&inputCall), nullptr);
}
