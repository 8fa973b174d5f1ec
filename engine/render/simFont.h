#pragma once
#include <cstdint>
#include <string>

#include "engine/core/simColour.h"
#include "engine/core/simResource.h"
#include "engine/render/simDeviceDependantObject.h"
#include "platform/gfx/gfxTypes.h"

class gfxFont;

// A named screen font of a face, point size, weight and slant: measures a text and draws it
// at a screen position or centred on a point. The resource name is the font's name and its
// options text the face name.
class simFont : public simResource, public simDeviceDependantObject {
public:
    simFont(simResourceParent* parent, const std::string& fontName, const std::string& faceName, float pointSize,
            bool bold, bool italic);
    ~simFont() override;
    std::string getTypeName() const override { return "simFont"; }
    void onDeviceReset() override;
    void onDeviceRestore() override;

    // Starts as (0, 0, 1, 1); right and bottom become the width and height of the first count
    // characters (-1: all), trailing blanks counted by blankWidth each.
    void getTextRect(const std::string& text, int count, gfxRect& out) const;
    void drawText(const std::string& text, float x, float y, uint32_t colour, int count = -1);
    void drawTextCentred(const std::string& text, float cx, float cy, uint32_t colour, int count = -1);
    void drawText(const std::string& text, float x, float y, const simColour& colour, int count = -1) {
        drawText(text, x, y, colour.toD3DColor(), count);
    }
    void drawTextCentred(const std::string& text, float cx, float cy, const simColour& colour, int count = -1) {
        drawTextCentred(text, cx, cy, colour.toD3DColor(), count);
    }
    gfxFont* getFont() const { return font; }

    bool bold = false;
    bool italic = false;
    float pointSize = 0;
    float blankWidth = 0;
    std::string faceName;

private:
    void _draw(const std::string& text, const gfxRect& rect, uint32_t flags, uint32_t colour, int count);
    gfxFont* font = nullptr;
    bool resetDone = false;
};
