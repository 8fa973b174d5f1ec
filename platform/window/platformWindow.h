#pragma once
#include <cstdint>
#include <string>

// A top-level window. Created hidden at the given place and size, with a border and no sizing
// frame; the graphics layer shows, sizes, frames and switches it to full screen. nativeHandle()
// is the SDL window for the platform's graphics backends.
class platformWindow {
public:
    platformWindow() = default;
    ~platformWindow();
    platformWindow(const platformWindow&) = delete;
    platformWindow& operator=(const platformWindow&) = delete;

    bool create(const std::string& title, int x, int y, int width, int height, bool openGL);
    void destroy();
    bool exists() const { return handle != nullptr; }
    void* nativeHandle() const { return handle; }
    uint32_t id() const { return windowId; }

    void show();
    void hide();
    void minimise();
    void maximise();
    void restore();
    void raise();
    // Puts the window at the bottom of the desktop's window order, keeping its place and size,
    // so that a window another program opens shows in front of it. False where the window
    // system lets no program do that (Wayland, the offscreen and dummy drivers).
    bool lowerToBottom();
    void setTitle(const std::string& title);
    void setPosition(int x, int y);
    void setSize(int width, int height);
    void setBordered(bool bordered);
    // Whether the pilot can resize the window by its frame (and maximise it).
    void setResizable(bool resizable);
    // Full screen in the given mode (0 width: the desktop); false when the mode was refused.
    bool setFullscreen(bool on, int width = 0, int height = 0, int refreshRate = 0);
    void getSize(int& width, int& height) const;
    void getDrawableSize(int& width, int& height) const;
    bool isMinimised() const;
    bool isMaximised() const;
    bool isFullscreen() const;
    // The window's client rectangle on the desktop; false when the window does not exist.
    bool getScreenRect(int& left, int& top, int& width, int& height) const;

    static platformWindow* fromId(uint32_t id);
    // The first window still open (the one a quit request closes); null when there is none.
    static platformWindow* firstOpen();

private:
    void* handle = nullptr;
    uint32_t windowId = 0;
};
