/*
 * Feeds hand-made SDL events to platformEvents::translate and checks the messages that peek then
 * returns. The messages wait in a queue shared by the tests, so each test drains what it caused; a
 * leftover would turn up as the first message of the next one. Keys, text, mouse, window and
 * posted messages all go through that queue. The last test is separate: it matches wildcards and
 * writes, reads and lists real files under the home folder.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/files/platformFiles.h"
#include "platform/window/platformKeys.h"
#include "platform/window/platformEvents.h"

namespace {

// Reading takes the messages out, so a second call returns only what has come since.
std::vector<platformMessage> drain() {
    std::vector<platformMessage> out;
    platformMessage m;
    while (platformEvents::peek(m)) out.push_back(m);
    return out;
}

// The event starts zeroed, so fields not named here are 0. Symbol and scancode are given
// separately and must be chosen to match.
SDL_Event key(bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

}  // namespace

TEST(PlatformEvents, KeysBecomeVirtualKeyMessages) {
    struct keyCase {
        SDL_Keycode sym;
        SDL_Scancode sc;
        Uint16 mod;
        uint32_t id;
        int vk;
    };
    // Letters are reported by their capital: SDLK_a is 97, the message carries 65. Keypad 8
    // appears twice because the number lock bit in `mod` decides between digit and arrow.
    static const keyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, pmKeyDown, 'A'},
        {SDLK_5, SDL_SCANCODE_5, 0, pmKeyDown, '5'},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, pmKeyDown, pk::numpad0 + 8},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, pmKeyDown, pk::up},          // number lock off: the arrow
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, pmSysKeyDown, pk::ret},  // Alt+Enter
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, pmSysKeyDown, pk::menu},
        {SDLK_F10, SDL_SCANCODE_F10, 0, pmSysKeyDown, pk::f1 + 9},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, pmKeyDown, pk::shift},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, 0, pmKeyDown, pk::lwin},
    };
    for (const auto& c : cases) {
        SDL_Event e = key(true, c.sym, c.sc, c.mod);
        platformEvents::translate(&e);
        // Drained for each case, so the first message belongs to this key. Only that one is
        // compared, because some keys add a character message after it.
        auto got = drain();
        ASSERT_FALSE(got.empty()) << c.vk;
        EXPECT_EQ(got[0].id, c.id) << c.vk;
        EXPECT_EQ(static_cast<int>(got[0].wParam), c.vk);
    }
}

TEST(PlatformEvents, ControlKeysAlsoTypeTheirCharacter) {
    SDL_Event e = key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    platformEvents::translate(&e);
    auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].id, pmChar);
    EXPECT_EQ(got[1].wParam, 8u);
    SDL_Event up = key(false, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    platformEvents::translate(&up);
    got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, pmKeyUp);
    // Bit 31 marks a release. The 1 is widened to intptr_t before the shift, since shifting a
    // 32-bit int that far would reach its sign bit.
    EXPECT_NE(got[0].lParam & (intptr_t(1) << 31), 0);
}

TEST(PlatformEvents, TextBecomesWindows1252Characters) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    const char text[] = "a\xc3\xa9\xe2\x82\xac\xe4\xb8\xad";  // a, e-acute, euro sign, a character outside the code page
    // The copied size includes the closing zero, 10 bytes in all. Four characters go in and three
    // messages come out: the one without a place in the code page is dropped, not replaced.
    memcpy(e.text.text, text, sizeof text);
    platformEvents::translate(&e);
    auto got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wParam, uintptr_t('a'));
    EXPECT_EQ(got[1].wParam, 0xE9u);
    EXPECT_EQ(got[2].wParam, 0x80u);
    // The way back: byte 0x80 becomes the three bytes of the euro sign, and 0xE9 the two of
    // e-acute.
    EXPECT_EQ(platformEvents::cp1252ToUtf8("\x80\xe9"), "\xe2\x82\xac\xc3\xa9");
}

TEST(PlatformEvents, MouseMessagesCarryTheirWords) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 640;
    // A negative position checks the sign: -3 is stored in 16 bits as 65533, and signedHigh must
    // give -3 again.
    e.motion.y = -3;
    platformEvents::translate(&e);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = -1;
    platformEvents::translate(&w);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    platformEvents::translate(&b);
    auto got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, pmMouseMove);
    EXPECT_EQ(pm::signedLow(got[0].lParam), 640);
    EXPECT_EQ(pm::signedHigh(got[0].lParam), -3);
    EXPECT_EQ(got[1].id, pmMouseWheel);
    // The turn is a signed 16-bit number read here as unsigned, so any negative one appears as
    // 32768 or more.
    EXPECT_GT(pm::highWord(got[1].wParam), 32000);  // a backward turn
    EXPECT_EQ(got[2].id, pmRButtonDown);
}

// The pointer leaving the window is a message of its own (nothing else says it has gone: the
// last move was inside).
TEST(PlatformEvents, ThePointerLeavingTheWindowIsAMessage) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    platformEvents::translate(&e);
    auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, pmMouseLeave);
}

TEST(PlatformEvents, PostedMessagesComeBackInOrder) {
    platformEvents::post({nullptr, pmClose, 0, 0});
    platformEvents::postQuit();
    auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, pmClose);
    EXPECT_EQ(got[1].id, pmQuit);
}

TEST(PlatformFiles, WildcardsAndAtomicWrites) {
    EXPECT_TRUE(platformFiles::wildcardMatch("*.geo", "a.geo"));
    // The pattern must cover the whole name, not just its beginning.
    EXPECT_FALSE(platformFiles::wildcardMatch("*.geo", "a.geox"));
    EXPECT_TRUE(platformFiles::wildcardMatch("a?c*", "abcdef"));
    EXPECT_TRUE(platformFiles::wildcardMatch("*", ""));
    // HOME must be set and writable. A repeated run finds the same two names and leaves the same
    // two.
    std::string folder = std::string(getenv("HOME")) + "/atomic";
    ASSERT_TRUE(platformFiles::createFolder(folder + "/deep"));
    EXPECT_TRUE(platformFiles::writeFileAtomically(folder + "/f.txt", "one"));
    // The second write must replace the existing file, not fail on it or add to it.
    EXPECT_TRUE(platformFiles::writeFileAtomically(folder + "/f.txt", "two"));
    std::string back;
    ASSERT_TRUE(platformFiles::readFile(folder + "/f.txt", back));
    EXPECT_EQ(back, "two");
    // A write that cannot happen fails and leaves the old file and no temporary file behind.
    EXPECT_FALSE(platformFiles::writeFileAtomically(folder + "/missing/f.txt", "x"));
    std::vector<platformFiles::entry> entries;
    ASSERT_TRUE(platformFiles::listFolder(folder, "*", entries));
    // Exactly two entries: a temporary file left by any of the writes would be a third.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "deep");
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].name, "f.txt");
}
