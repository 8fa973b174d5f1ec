#include <gtest/gtest.h>

#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

TEST(SimWindow, SizeIsLimitedToTheDesktop) {
    fixture f;
    f.createGraphics();
    float w = 4000, h = 3000;
    g_graphics->window->setWindowSize(w, h);
    EXPECT_EQ(w, 1280.0f);
    EXPECT_EQ(h, 1024.0f);
    EXPECT_EQ(g_graphics->window->renderWidth, 1280.0f);
    EXPECT_TRUE(g_graphics->window->sizeChanged);
    f.calls().clear();
    g_graphics->window->applyChanges();
    EXPECT_EQ(f.count("reset 1280x1024"), 1u);
    EXPECT_FALSE(g_graphics->window->hasPendingChanges());
}

TEST(SimWindow, ScreenModeChangesMarkSizeOnlyWhenFullscreen) {
    fixture f;
    f.createGraphics();
    simWindow* w = g_graphics->window;
    w->setScreenMode(1024, 768, 60);
    EXPECT_FALSE(w->sizeChanged);
    EXPECT_EQ(w->renderWidth, 800.0f);
    w->setFullscreen(true);
    EXPECT_TRUE(w->fullscreenChanged);
    EXPECT_EQ(w->renderWidth, 1024.0f);
    w->applyChanges();
    EXPECT_FALSE(f.device()->getPresentParameters().windowed);
    w->setScreenMode(800, 600, 60);
    EXPECT_TRUE(w->sizeChanged);
}

TEST(SimWindow, FullscreenFromMaximisedReturnsMaximised) {
    fixture f;
    f.createGraphics();
    simWindow* w = g_graphics->window;
    w->setWindowState(2);
    w->setFullscreen(true);
    EXPECT_EQ(w->state, 1);
    EXPECT_TRUE(w->wasMaximised);
    w->applyChanges();
    w->setFullscreen(false);
    w->applyChanges();
    EXPECT_TRUE(f.device()->getPresentParameters().windowed);
    EXPECT_EQ(g_options->default_windowState, 1);
}

TEST(SimWindow, StateIsWrittenToTheOptions) {
    fixture f;
    f.createGraphics();
    g_graphics->window->setWindowState(0);
    EXPECT_EQ(g_options->default_windowState, 0);
    g_graphics->window->setWindowState(1);
    EXPECT_EQ(g_options->default_windowState, 1);
}

TEST(SimWindow, SizeMessageWithUnchangedSizeResetsNothing) {
    fixture f;
    f.createGraphics();
    f.calls().clear();
    g_graphics->window->onSizeChanged();
    EXPECT_EQ(f.count("reset "), 0u);
}
